/*
 * Edits the audition player's effect rack and renders the current sample through it. The
 * constructor creates the child widgets, OnLayout splits the panel into a strip of controls above
 * the rack editor, and OnStateChange points the editor at the player's rack. A click on the
 * process button turns the toggles and the knob into render settings and starts a job behind the
 * host's progress overlay. The overlay then calls FinishEffectRender, which hands the rendered
 * file to the sample editor or reports a failure, and deletes the job. It uses a result only while
 * mRenderRunning is 1.
 */
#include "sampler/WidgetSamplerPanelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/JobQueue.h"
#include "base/PathUtils.h"
#include "base/RootPaths.h"
#include "mixer/AuditionPlayer.h"
#include "mixer/ui/EffectRackUI.h"
#include "platform/DisplayMetrics.h"
#include "project/ui/FileBrowserHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "sampler/EffectPanelEndCheeks.h"
#include "sampler/SampleEditor.h"
#include "sampler/SampleRender.h"
#include "sampler/SamplerEffectsSprites.h"
#include "sampler/SamplerPage.h"
#include "ui/HouseColours.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetNavButtonUpDown.h"

namespace
{
// Indexed by tag, so the order must match kTagPreroll, kTagTail and kTagMono: BuildStrip uses one
// counter for the label, the tag and the slot in mToggles.
const char* const kToggleLabels[] = {"Preroll", "Tail", "Mono"};
constexpr const char* kTitle = "Apply effects to sample";
// The overlay with a "Cancel" button and its bar shown at once.
constexpr int32_t kRenderOverlay = 0x10002;
constexpr int32_t kAlertStyle = 0x604;
constexpr uint32_t kRackBackground = 0xff282828u;
// The mixer's volume curve: a square law below 0.2 meeting the
// 12 dB-per-quarter law above it.
constexpr float kCurveKnee = 0.2f;
// Makes the two laws meet at the knee: at 0.2 the scaled square is 1, leaving this factor, and the
// upper law gives 2^-3.2, also about 0.1088. A change to the knee or to either law needs a new
// factor, or the gain jumps there.
constexpr float kCurveLowScale = 0.10881881f;
constexpr float kProcessIconGap = 6.0f;
// The effect knob's caption stands 0.4 of its line above the knob, the line
// itself above that; a few pixels keep both off the strip's edges.
constexpr float kCaptionRise = 1.4f;
constexpr float kStripMargin = 4.0f;
constexpr float kProcessMargins[4] = {10.0f, 10.0f, 10.0f, 8.0f};
constexpr int32_t kMaximumLength = 32; // MB, the render's cap

// Drops the creator's reference once the parent has the child, so the parent owns the button and
// the returned pointer is only borrowed.
cWidgetButton* Adopt(cWidget* parent, cWidgetButton* button)
{
    parent->AddChild(button);
    button->Release();
    return button;
}
} // namespace

cWidgetSamplerPanelEffects::cWidgetSamplerPanelEffects(cSamplerPage& page)
    : mEndCheeks(new cEffectPanelEndCheeks())
    , mRackEditor(new cEffectRackUI())
    , mPage(page)
{
    SetName("Process Sample");
    // The row of controls is laid into the strip, not over the whole panel.
    ModifyFlags(kWidgetNoAutoLayout, 0, false);
    // Unlike the children that go through Adopt, these two keep the reference they were created
    // with until the destructor releases it.
    AddChild(mEndCheeks);
    AddChild(mRackEditor);
    cWidgetNavButtonUpDown* pageButton = mEndCheeks->GetPageButton();
    pageButton->repeatDelegate = cDelegate(this, &cWidgetSamplerPanelEffects::OnPageRepeat);
    pageButton->swipeDelegate = cDelegate(this, &cWidgetSamplerPanelEffects::OnPageSwipe);
    BuildStrip();
}

// The rack belongs to the audition player, so the editor lets go of it before its own reference is
// dropped.
cWidgetSamplerPanelEffects::~cWidgetSamplerPanelEffects()
{
    mRackEditor->SetRack(nullptr);
    mRackEditor->Release();
    mEndCheeks->Release();
}

void cWidgetSamplerPanelEffects::BuildStrip()
{
    // The nine items are a gap, three toggles, a gap, the knob's column, a gap, the process button
    // and a gap. Keep the count in step when adding a control.
    auto* row = new cLayoutLinear(kAxisX, 9);
    AddGapItem(row, 0.6f);
    for (int32_t tag = 0; tag < kToggleCount; ++tag)
    {
        cWidgetButton* toggle = Adopt(this, CreateToggleButton(kToggleLabels[tag]));
        toggle->labelStyle.colour = HouseColour::kLightLabel;
        toggle->SetTag(tag);
        mToggles[tag] = toggle;
        AddWidgetItem(row, toggle, kPolicyPref, kPolicyPref);
    }
    AddGapItem(row, 0.3f);
    mLevel = CreateEffectKnob({"REC LEVEL", kKnobContinuous, 0, 0, nullptr, 0, 0}, HouseColour::kLightLabel);
    mLevel->SetValue(kDefaultLevel);
    AddChild(mLevel);
    mLevel->Release();
    // The knob's caption stands above it inside the strip, not over the tabs.
    auto* column = AddLayoutItem(row, new cLayoutLinear(kAxisY, 3), kPolicyPref, kPolicyPref);
    // The knob must exist by now, because the room is worked out from its caption font.
    AddFixedGapItem(column, LevelCaptionRoom());
    AddWidgetItem(column, mLevel, kPolicyPref, kPolicyPref);
    AddGapItem(column, 1.0f);
    AddGapItem(row, 0.3f);
    mProcess = Adopt(this, CreateButton("", kButtonPush, 0));
    SetButtonIconBeside(mProcess, &gTex8888AtlasTable[SamplerEffectsSprite::kProcessIcon]);
    mProcess->SetIconTextGap(kProcessIconGap);
    std::copy(std::begin(kProcessMargins), std::end(kProcessMargins), mProcess->touchMargins);
    mProcess->SetTag(kTagProcess);
    mProcess->clickDelegate = cDelegate(this, &cWidgetSamplerPanelEffects::StartEffectRender);
    AddWidgetItem(row, mProcess, kPolicyPref, kPolicyPref);
    AddGapItem(row, 0.6f);
    SetLayout(row);
}

// A font size of 10 gives 10 x 1.4 + 4 = 18. Without a size entry only the margin of 4 is left.
float cWidgetSamplerPanelEffects::LevelCaptionRoom() const
{
    const cFontHandle& font = mLevel->captionStyle.font;
    return (font.sizeEntry ? font.sizeEntry->size : 0.0f) * kCaptionRise + kStripMargin;
}

float cWidgetSamplerPanelEffects::VolumeCurve(float value)
{
    // At 0.1 the scaled value is 0.5, its square 0.25 and the result about 0.027. The square law
    // brings the gain down to a true 0, where the upper law would still give 0.0625.
    if (value < kCurveKnee)
    {
        const float scaled = 5.0f * value;
        return scaled * scaled * kCurveLowScale;
    }
    return std::exp2(-4.0f * (1.0f - value));
}

float cWidgetSamplerPanelEffects::GetRenderGain() const { return 2.0f * VolumeCurve(mLevel->GetValue()); }

// ---------------------------------------------------------------- layout

void cWidgetSamplerPanelEffects::OnLayout()
{
    const cRect& rect = GetRect();
    const float cheek = cEffectPanelEndCheeks::GetCheekWidth();
    const float partHeight = GetDisplayMetrics().deviceClass == kDeviceClassTablet ? kTabletStripHeight : kStripHeight;
    // Taller where the knob and its caption need it: a legible caption does
    // not fit with the knob into the 50 px strip.
    const float height = std::max(partHeight, std::ceil(LevelCaptionRoom() + PreferredSizeOf(mLevel).Y + kStripMargin));
    // A panel narrower than its two cheeks gets a strip of zero width rather than a negative one.
    // The strip's bottom is held to the panel's in the same way, which leaves the editor a height
    // of 0 when there is no room below.
    const float left = rect.xMin + cheek;
    const float right = std::max(left, rect.xMax - cheek);
    mStrip = {left, rect.yMin, right, std::min(rect.yMax, rect.yMin + height)};
    SetLayoutRect(mStrip);
    mEndCheeks->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    mEndCheeks->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    mRackEditor->SetAnchors(kAnchorsAbsoluteRect, left, mStrip.yMax, right - left,
                            std::max(0.0f, rect.yMax - mStrip.yMax));
    // Laid out at once, so the page button knows the editor's rows.
    mRackEditor->UpdateRect();
    mRackEditor->OnLayout();
    mRackEditor->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    UpdatePageButtons();
}

// The player's rack is looked up afresh on each state change, and without a player the editor is
// left with none. The page buttons are refreshed after that, since they depend on the editor's
// rows.
void cWidgetSamplerPanelEffects::OnStateChange()
{
    mRackEditor->SetRack(gAuditionPlayer ? &gAuditionPlayer->GetRack() : nullptr);
    UpdatePageButtons();
}

bool cWidgetSamplerPanelEffects::Draw(cDrawList& list)
{
    if (cStatusBarHost* statusBar = GetStatusBarHost())
        statusBar->SetTitleText(kTitle);
    // The meters are scaled by the render gain, so the cheeks follow the level knob: a meter value
    // of 0.4 shows as 0.8 with the knob at the top.
    const float gain = GetRenderGain();
    if (gAuditionPlayer)
        mEndCheeks->SetLevels(gAuditionPlayer->GetMeterLeft() * gain, gAuditionPlayer->GetMeterRight() * gain);
    else
        mEndCheeks->SetLevels(0.0f, 0.0f);
    list.DrawNinePatch(mStrip, &gTex8888AtlasTable[SamplerEffectsSprite::kStrip], nullptr, 0xffffffffu, true);
    list.FillRect(mRackEditor->GetRect(), kRackBackground);
    return false;
}

// ---------------------------------------------------------------- pages

void cWidgetSamplerPanelEffects::UpdatePageButtons()
{
    // With a single row both values are 0, neither direction is enabled and the button goes
    // inactive.
    const int32_t page = mRackEditor->GetTargetRow();
    const int32_t last = mRackEditor->GetLastRow();
    cWidgetNavButtonUpDown* button = mEndCheeks->GetPageButton();
    button->upEnabled = page > 0;
    button->downEnabled = page < last;
    button->SetActive(button->upEnabled || button->downEnabled);
}

// Up leads towards row 0. The limits are checked here too, so a step at either end leaves the row
// as it is.
void cWidgetSamplerPanelEffects::OnPageStep(bool up)
{
    const int32_t page = mRackEditor->GetTargetRow();
    if (up && page > 0)
        mRackEditor->SetTargetRow(page - 1);
    else if (!up && page < mRackEditor->GetLastRow())
        mRackEditor->SetTargetRow(page + 1);
    UpdatePageButtons();
}

void cWidgetSamplerPanelEffects::OnPageJump(bool up)
{
    mRackEditor->SetTargetRow(up ? 0 : mRackEditor->GetLastRow());
    UpdatePageButtons();
}

intptr_t cWidgetSamplerPanelEffects::OnPageRepeat(bool up, cWidgetNavButtonUpDown*)
{
    OnPageStep(up);
    return 0;
}

intptr_t cWidgetSamplerPanelEffects::OnPageSwipe(bool up, cWidgetNavButtonUpDown*)
{
    OnPageJump(up);
    return 0;
}

// ---------------------------------------------------------------- the render

bool cWidgetSamplerPanelEffects::MakeOutputPath(char* out, int32_t capacity) const
{
    // Prefers the root of the registered "Tmp" file system and falls back to the platform's
    // temporary folder.
    File::cFileSystem* temp = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Tmp") : nullptr;
    cGenStringFixed<260> path(temp ? temp->GetRootPath()->CStr() : GetTempFolderPath());
    // The length must stay below the capacity to leave room for the terminator: 260 bytes hold at
    // most 259 characters. A longer path is refused, because a shortened one would name a
    // different file.
    if (!PathAppend(path, cGenString(kRenderFile)) || path.Length() >= capacity)
        return false;
    std::snprintf(out, size_t(capacity), "%s", path.CStr());
    return true;
}

intptr_t cWidgetSamplerPanelEffects::StartEffectRender(intptr_t, cWidgetButton* button)
{
    if (!button || button->GetTag() != kTagProcess)
        return 0;
    char path[260];
    if (!MakeOutputPath(path, sizeof(path)))
    {
        ShowAlert("Effect Render Failed", "Couldn't open file", "");
        return 0;
    }
    // The range is the whole sample, from frame 0 to the model's frame count. Mono gives one
    // channel instead of two, and without an audition player the rack is null.
    cSampleRender::Settings settings;
    settings.sample = mPage.GetSample();
    settings.rack = gAuditionPlayer ? &gAuditionPlayer->GetRack() : nullptr;
    settings.startFrame = 0;
    settings.endFrame = mPage.GetSampleEditor().GetModel().GetFrames();
    settings.preRoll = mToggles[kTagPreroll]->value != 0;
    settings.tail = mToggles[kTagTail]->value != 0 ? 1 : 0;
    settings.rate = 44100;
    settings.channels = mToggles[kTagMono]->value != 0 ? 1 : 2;
    settings.gain = GetRenderGain();

    cWidgetProgress* overlay = mPage.GetHost().GetProgress();
    overlay->Setup(kRenderOverlay);
    overlay->SetName("Rendering Effects");
    // Must be 1 before the overlay starts, because FinishEffectRender discards a result when it
    // finds another value.
    mRenderRunning = 1;
    // Blocks the calling thread until earlier jobs are done, so none of them is still at work when
    // this render is created.
    if (JobQueue::gJobQueue)
        JobQueue::gJobQueue->WaitUntilIdle();
    auto* job = new cSampleRender::cJob(settings, path);
    // The job and the overlay are given each other before Start, which sets the render going.
    job->SetOverlay(overlay);
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cWidgetSamplerPanelEffects::FinishEffectRender));
    return 0;
}

// The overlay passes back the job that StartEffectRender gave it, which is what makes the cast
// valid. The job is deleted on every path, and only after its result and output path have been
// read.
intptr_t cWidgetSamplerPanelEffects::FinishEffectRender(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* render = static_cast<cSampleRender::cJob*>(job);
    if (mRenderRunning != 1)
        mRenderRunning = 0;
    else if ((render->GetResult() & cSampleRender::kErrorMask) != 0)
        ReportFailure(render->GetResult());
    else if (!mPage.GetSampleEditor().ReplaceSampleFromFile(render->GetOutputPath()))
        // The editor refused the file (and deleted it): nothing changed.
        ShowAlert("Effect Render Failed", mPage.GetSampleEditor().GetModel().GetErrorText(), "");
    else
        ReportSuccess(render->GetResult());
    delete render;
    ModifyFlags(kWidgetStateDirty, 0, true);
    return 0;
}

// A cancelled render ends silently, whatever other bits are set. Otherwise the first match decides
// the text, so a result with both the write and the open bit is reported as a write failure.
void cWidgetSamplerPanelEffects::ReportFailure(int32_t result)
{
    if (result & cSampleRender::kCancelled)
        return;
    const char* reason = (result & cSampleRender::kWriteFailed)      ? "Couldn't write to file"
                         : (result & cSampleRender::kOpenFailed)     ? "Couldn't open file"
                         : (result & cSampleRender::kSampleEmpty)    ? "Sample empty"
                         : (result & cSampleRender::kSampleTooShort) ? "Sample too short"
                                                                     : "Unknown error";
    ShowAlert("Effect Render Failed", reason, "");
}

void cWidgetSamplerPanelEffects::ReportSuccess(int32_t result)
{
    mRenderRunning = 0;
    mPage.MarkModified();
    mPage.SelectEditTab();
    // At most one alert appears: a render that both clipped and was truncated reports only the
    // clipping.
    if (result & cSampleRender::kClipping)
        ShowAlert("Clipping Detected", "If the sample sounds distorted, reduce the", "gain control and try again.");
    else if (result & cSampleRender::kTruncated)
    {
        cGenStringFixed<64> title;
        title.Printf("Sample truncated to %dMB", kMaximumLength);
        ShowAlert(title.CStr(), "You may need to shorten your sample before applying effects.",
                  "Alternatively, try disabling the tail or enabling mono mode.");
    }
}

// Without a host alert the message is dropped. The empty delegate means that nothing in this panel
// is called back when the alert closes.
void cWidgetSamplerPanelEffects::ShowAlert(const char* title, const char* firstLine, const char* secondLine)
{
    cWidgetAlert* alert = mPage.GetHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(kAlertStyle);
    alert->SetButton(kAlertOK, "OK");
    alert->SetName(title);
    alert->firstLine.AssignCStr(firstLine);
    alert->secondLine.AssignCStr(secondLine);
    alert->Show(cDelegate());
}
