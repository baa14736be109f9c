/*
 * Builds the panel for the sample layer and carries its buttons' requests out and back. The
 * constructor tags the three buttons with an operation number and the other controls with a
 * parameter id. OnStateChange pulls the module's values into the widgets; the user's changes go
 * the other way through OnIntChanged and OnFloatChanged. A button click passes through Carry to
 * the file browser or the sampler page, and a completion handler later installs the path that
 * comes back. mPending names the request awaiting an answer, while mDeferred holds a click that
 * Draw has still to carry out.
 */
#include "instruments/synth/ui/AnalogueSynthPanelSampler.h"

#include <algorithm>
#include <cstdio>

#include "audio/AudioEvent.h"
#include "audio/AudioManager.h"
#include "audio/Sample.h"
#include "base/CriticalSection.h"
#include "base/Delegate.h"
#include "base/PathUtils.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthSampleManager.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/AnalogueSynthUIHost.h"
#include "instruments/synth/ui/WidgetLoopDirection.h"
#include "project/ProjectList.h"
#include "render/DrawList.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// Places of the parameters within the sample group. SampleId turns each into the full id that a
// widget carries as its tag and OnStateChange reads by, so both directions depend on the same
// number.
constexpr int32_t kTransposeIndex = 0;
constexpr int32_t kPitchIndex = 1;
constexpr int32_t kLevelIndex = 2;
constexpr int32_t kDirectionIndex = 3;
constexpr int32_t kLoopIndex = 4;
constexpr int32_t kNoteSliceIndex = 5;
// Each limit feeds both a spin button's range and the clamp in its handler, so a change here keeps
// the two in step.
constexpr int32_t kHighestTranspose = 24;
constexpr int32_t kHighestPitch = 50;
constexpr int32_t kHighestNoteSlice = 64;
constexpr uint32_t kSpinStyle = 16;
constexpr uint32_t kLoopFlags = 0x60021;
constexpr uint32_t kRecordRed = 0xff4040ffu;
// Open a file, offer "Load Copy" into the project, let WAV files be heard.
constexpr uint32_t kBrowserFlags = 25;
// The order must follow eOperation, since the constructor uses one index for the label, the button
// and its tag.
const char* const kButtonLabels[] = {"LOAD", "REC", "EDIT"};

uint32_t SampleId(int32_t index) { return MakeSynthParamId(kSynthParamSingle, kSingleGroupSample, index); }

// The result is null while there is no audio manager, so a caller must not use it unchecked.
cCriticalSection* AudioLock()
{
    cAudioManager* manager = cAudioManager::Get();
    return manager ? manager->GetLock() : nullptr;
}

bool HasProject()
{
    cProjectList* projects = cProjectList::GetInstance();
    return projects && projects->GetCurrentProject();
}

// Text and value are set separately, which lets a caller replace the text afterwards and keep the
// number, as note slice does with "OFF". The longest int32_t, -2147483648, takes 11 characters and
// a terminator, so 16 bytes are enough.
void ShowNumber(cWidgetSpinButton* spin, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    spin->SetText(text);
    spin->SetValue(value);
}

cWidgetSpinButton* MakeSpin(const char* label, int32_t minimum, int32_t maximum, uint32_t id)
{
    cWidgetSpinButton* spin = CreateSynthSpin(kSpinStyle);
    spin->SetName(label);
    spin->minimum = minimum;
    spin->maximum = maximum;
    spin->SetTag(int32_t(id));
    return spin;
}

// A column with a small margin, so the box drawn behind it frames it.
cLayoutLinear* BoxColumn()
{
    auto* column = new cLayoutLinear(kAxisY, 3);
    column->margins[0].value = column->margins[2].value = MillimetresToPixels(1.0f);
    column->margins[1].value = MillimetresToPixels(2.0f);
    return column;
}
} // namespace

// The destructor releases each widget created here, so a new one needs a Release there as well as
// an AddChild here. BuildLayout comes last because it places widgets that must already exist.
cAnalogueSynthPanelSampler::cAnalogueSynthPanelSampler(cAnalogueSynthUI* owner) : cAnalogueSynthPanel(owner, 0)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        mButtons[i] = CreateSynthButton(kButtonPush, 0);
        mButtons[i]->SetName(kButtonLabels[i]);
        // The tag is the eOperation value that OnButtonClicked reads back: 0 for LOAD, 1 for REC,
        // 2 for EDIT.
        mButtons[i]->SetTag(i);
        mButtons[i]->clickDelegate.Bind(this, &cAnalogueSynthPanelSampler::OnButtonClicked);
        mButtons[i]->ModifyFlags(kWidgetDisabledImages | kWidgetDisabledLabel, 0, false);
    }
    mButtons[kRecord]->labelStyle.colour = kRecordRed;
    // REC and EDIT are neighbours in the top row. The margin drops from 15 to 4 on the sides where
    // they face each other, so that one touch area reaches less far into the other.
    SetTouchMargins(mButtons[kRecord], 15.0f, 15.0f, 4.0f, 15.0f);
    SetTouchMargins(mButtons[kEdit], 4.0f, 15.0f, 15.0f, 15.0f);
    mName = CreateSynthValueLabel();
    mTranspose = MakeSpin("TRANSPOSE", -kHighestTranspose, kHighestTranspose, SampleId(kTransposeIndex));
    mTranspose->valueDelegate.Bind(this, &cAnalogueSynthPanelSampler::OnTransposeChanged);
    mPitch = MakeSpin("PITCH", -kHighestPitch, kHighestPitch, SampleId(kPitchIndex));
    mPitch->valueDelegate.Bind(this, &cAnalogueSynthPanelSampler::OnPitchChanged);
    mNoteSlice = MakeSpin("NOTE SLICE", 0, kHighestNoteSlice, SampleId(kNoteSliceIndex));
    mNoteSlice->valueDelegate.Bind(this, &cAnalogueSynthPanelSampler::OnNoteSliceChanged);
    mLevel = CreateSynthKnob("LEVEL", 0);
    mLevel->SetTag(int32_t(SampleId(kLevelIndex)));
    // Level, direction and loop go straight to the base panel's handlers. The three spin buttons
    // have handlers of their own because their text must be rewritten and their value clamped
    // first.
    mLevel->valueDelegate.Bind(this, &cAnalogueSynthPanel::OnFloatChanged);
    mDirection = CreateSynthLoopDirection();
    mDirection->SetName("DIRECTION");
    mDirection->SetTag(int32_t(SampleId(kDirectionIndex)));
    mDirection->clickDelegate.Bind(this, &cAnalogueSynthPanel::OnIntChanged);
    mLoop = CreateSynthLEDButton(1, kLoopFlags);
    mLoop->SetName("LOOP");
    mLoop->SetTag(int32_t(SampleId(kLoopIndex)));
    mLoop->clickDelegate.Bind(this, &cAnalogueSynthPanel::OnIntChanged);
    for (cWidgetButton* button : mButtons)
        AddChild(button);
    for (cWidget* child :
         {static_cast<cWidget*>(mName), static_cast<cWidget*>(mTranspose), static_cast<cWidget*>(mPitch),
          static_cast<cWidget*>(mNoteSlice), static_cast<cWidget*>(mLevel), static_cast<cWidget*>(mDirection),
          static_cast<cWidget*>(mLoop)})
        AddChild(child);
    BuildLayout();
}

// The two box columns are not released here: they went to SetLayout as part of the layout tree,
// and the panel only keeps pointers to them for Draw.
cAnalogueSynthPanelSampler::~cAnalogueSynthPanelSampler()
{
    for (cWidgetButton* button : mButtons)
        button->Release();
    mName->Release();
    mTranspose->Release();
    mPitch->Release();
    mNoteSlice->Release();
    mLevel->Release();
    mDirection->Release();
    mLoop->Release();
}

// The number given to each cLayoutLinear equals the items added to it, gaps included: the top row
// has 7, four widgets and three gaps. Keep the two in step when adding an item.
void cAnalogueSynthPanelSampler::BuildLayout()
{
    auto* top = new cLayoutLinear(kAxisX, 7);
    AddWidgetItem(top, mButtons[kLoad], kPolicyFixed, kPolicyPref);
    AddGapItem(top, 1.0f);
    // The only widget in this row with an expanding width; ShowName trims the text to the width it
    // receives.
    AddWidgetItem(top, mName, kPolicyExpand, kPolicyPref);
    AddGapItem(top, 1.0f);
    AddWidgetItem(top, mButtons[kRecord], kPolicyFixed, kPolicyPref);
    AddGapItem(top, 1.0f);
    AddWidgetItem(top, mButtons[kEdit], kPolicyFixed, kPolicyPref);

    // Both columns are kept in members because Draw needs their rectangles for the boxes behind
    // them.
    mColumns[0] = BoxColumn();
    AddWidgetItem(mColumns[0], mTranspose, kPolicyPref, kPolicyPref);
    AddGapItem(mColumns[0], 0.2f);
    AddWidgetItem(mColumns[0], mPitch, kPolicyPref, kPolicyPref);
    mColumns[1] = BoxColumn();
    auto* loopRow = new cLayoutLinear(kAxisX, 2);
    AddWidgetItem(loopRow, mLoop, kPolicyPref, kPolicyPref);
    AddWidgetItem(loopRow, mDirection, kPolicyPref, kPolicyPref);
    AddLayoutItem(mColumns[1], loopRow, kPolicyPref, kPolicyPref);
    AddGapItem(mColumns[1], 0.2f);
    AddWidgetItem(mColumns[1], mNoteSlice, kPolicyPref, kPolicyPref);
    auto* levelColumn = new cLayoutLinear(kAxisY, 1);
    AddWidgetItem(levelColumn, mLevel, kPolicyFixed, kPolicyPref);

    auto* main = new cLayoutLinear(kAxisX, 5);
    AddLayoutItem(main, mColumns[0], kPolicyPref, kPolicyPref);
    AddGapItem(main, 0.2f);
    AddLayoutItem(main, mColumns[1], kPolicyPref, kPolicyPref);
    AddGapItem(main, 0.1f);
    AddLayoutItem(main, levelColumn, kPolicyPref, kPolicyPref);

    auto* panel = new cLayoutLinear(kAxisY, 3);
    panel->margins[1].value = MillimetresToPixels(1.5f);
    panel->margins[3].value = 1.0f;
    AddLayoutItem(panel, top, kPolicyExpand, kPolicyPref);
    AddGapItem(panel, 0.2f);
    AddLayoutItem(panel, main, kPolicyExpand, kPolicyPref);
    SetLayout(panel);
}

// The text is renewed at once, without waiting for the next OnStateChange. The value sent on is
// held within -24 to 24, so 30 would go out as 24.
void cAnalogueSynthPanelSampler::OnTransposeChanged(int32_t value, cWidget* sender)
{
    ShowNumber(mTranspose, value);
    OnIntChanged(std::clamp(value, -kHighestTranspose, kHighestTranspose), sender);
}

void cAnalogueSynthPanelSampler::OnPitchChanged(int32_t value, cWidget* sender)
{
    ShowNumber(mPitch, value);
    OnIntChanged(std::clamp(value, -kHighestPitch, kHighestPitch), sender);
}

// Zero is the lowest setting and reads "OFF". ShowNumber has already written "0" by then, so the
// replacement must follow it; OnStateChange repeats the same two steps.
void cAnalogueSynthPanelSampler::OnNoteSliceChanged(int32_t value, cWidget* sender)
{
    ShowNumber(mNoteSlice, value);
    if (value == 0)
        mNoteSlice->SetText("OFF");
    OnIntChanged(std::clamp(value, 0, kHighestNoteSlice), sender);
}

// Either manager, the module's own or the preview's, counts as busy. Without a module nothing can
// be loading, so the answer is false.
bool cAnalogueSynthPanelSampler::IsSampleLoading() const
{
    cAnalogueSynth* module = GetModule();
    return module && (module->GetSampleManager().IsLoadQueued() || module->GetPreviewSampleManager().IsLoadQueued());
}

// There is one slot for a kept click, so the last one wins: LOAD and then EDIT during the same
// load leaves only EDIT. Clicks can still arrive here after a load has begun, as the buttons are
// disabled only when UpdateButtons next runs.
void cAnalogueSynthPanelSampler::OnButtonClicked(int32_t, cWidget* sender)
{
    const int32_t operation = sender->GetTag();
    if (IsSampleLoading())
        mDeferred = operation;
    else
        Carry(operation);
}

// Reached directly from a click or later from Draw, so it tests for the sampler page itself
// instead of relying on the button's state. REC and EDIT are dropped when there is no such page.
void cAnalogueSynthPanelSampler::Carry(int32_t operation)
{
    WaitForModule();
    if (operation == kLoad)
        StartLoad();
    else if (GetAnalogueSynthUIHost().HasSampler())
        StartSampler(operation);
}

// Does nothing without a current project, as the browser is asked to offer a copy into it.
void cAnalogueSynthPanelSampler::StartLoad()
{
    if (!HasProject())
        return;
    cSynthBrowserRequest request;
    request.title = "Load Sample";
    request.rootFolder = "User";
    // The browser starts from the current sample's path, or from the last folder used when no
    // sample is set.
    request.path.AssignCStr(mSamplePath.IsEmpty() ? GetAnalogueSynthUIHost().GetLastFolder() : mSamplePath.CStr());
    request.fileType = "wav";
    request.fileIcon = SynthSprite(kSynthSampleIcon);
    request.flags = kBrowserFlags;
    // mPending is set only if the browser opened, and only after the call returns. The answer must
    // therefore come later: one delivered from inside the call would find mPending unset and be
    // ignored.
    if (GetAnalogueSynthUIHost().ShowFileBrowser(request,
                                                 cDelegate(this, &cAnalogueSynthPanelSampler::OnLoadCompleted)))
        mPending = kLoad;
}

void cAnalogueSynthPanelSampler::StartSampler(int32_t operation)
{
    // EDIT hands the page the sample in slot 0, REC hands it null; without a module EDIT passes
    // null too.
    cAnalogueSynth* module = GetModule();
    cSample* current = module ? module->GetSampleManager().GetSample(0) : nullptr;
    // The program drives no record input, so the sampler is never offered one.
    GetAnalogueSynthUIHost().ShowSampler(operation == kEdit ? current : nullptr, false,
                                         cDelegate(this, &cAnalogueSynthPanelSampler::OnSamplerCompleted));
    mPending = operation;
}

// Common end of LOAD, REC and EDIT. The path is copied before the lock is taken, so the audio
// thread is held up only for SetSamplePath. mSamplePath is left alone here, because OnStateChange
// reads it back from the module.
void cAnalogueSynthPanelSampler::InstallSample(const char* path)
{
    cAnalogueSynth* module = GetModule();
    if (!module)
        return;
    cGenStringFixed<260> chosen(path);
    {
        cScopedLockIfAny lock(AudioLock());
        module->SetSamplePath(chosen);
    }
    ModifyFlags(kWidgetStateDirty, 0, true);
}

// A result other than 1 or a null path keeps the current sample and the remembered folder.
// mPending is cleared in either case, so one request accepts one answer.
void cAnalogueSynthPanelSampler::OnLoadCompleted(int32_t result, const char* path)
{
    if (mOwner)
        mOwner->ModifyFlags(kWidgetStateDirty, 0, true);
    if (mPending == kLoad && result == 1 && path)
    {
        InstallSample(path);
        GetAnalogueSynthUIHost().SetLastFolder(path);
    }
    mPending = kNone;
}

// Only the sample's path is used: the module gets a file name, as after LOAD, and not this object.
// The operation check drops an answer to a request that is no longer pending.
void cAnalogueSynthPanelSampler::OnSamplerCompleted(int32_t result, cSample* sample)
{
    if (mOwner)
        mOwner->ModifyFlags(kWidgetStateDirty, 0, true);
    if (sample && result == 1 && (mPending == kRecord || mPending == kEdit))
        InstallSample(sample->GetPath());
    mPending = kNone;
}

void cAnalogueSynthPanelSampler::OnStateChange()
{
    // Gives up a request still waiting: the completion handlers compare mPending, so an answer
    // arriving after this installs nothing.
    mPending = kNone;
    // Must precede the reads below, so that they see changes already sent to the module.
    WaitForModule();
    ShowNumber(mTranspose, ReadParamInt(SampleId(kTransposeIndex)));
    ShowNumber(mPitch, ReadParamInt(SampleId(kPitchIndex)));
    ShowNumber(mNoteSlice, ReadParamInt(SampleId(kNoteSliceIndex)));
    if (mNoteSlice->GetValue() == 0)
        mNoteSlice->SetText("OFF");
    mLoop->value = ReadParamInt(SampleId(kLoopIndex));
    // The stored number is limited to the directions that exist, so one outside the range cannot
    // reach the widget.
    mDirection->value =
        std::clamp(ReadParamInt(SampleId(kDirectionIndex)), 0, cWidgetLoopDirection::kDirectionCount - 1);
    mLevel->SetValue(ReadParamFloat(SampleId(kLevelIndex)));
    if (cAnalogueSynth* module = GetModule())
    {
        // The path is copied under the lock; ShowName, StartLoad and GetSamplePath then use the
        // copy without it.
        cScopedLockIfAny lock(AudioLock());
        mSamplePath.Assign(module->GetCurrentSamplePath());
    }
    else
        mSamplePath.AssignCStr("");
    ShowName();
    UpdateButtons();
}

// Works on a copy, so mSamplePath stays whole for the browser. "User/Kick.wav" becomes "Kick.wav",
// then "Kick", and is then cut to fit: a label 200 wide leaves 175 for the text after the inset of
// 25.
void cAnalogueSynthPanelSampler::ShowName()
{
    cGenStringFixed<260> name(mSamplePath.CStr());
    PathStripToFileName(name);
    PathRemoveExtension(name);
    // A stale rectangle would give the wrong width to cut to, so it is brought up to date first.
    if (mName->GetFlags() & kWidgetRectDirty)
        mName->UpdateRect();
    const cRect& rect = mName->GetRect();
    mName->textStyle.font.TruncateEnd(name, rect.xMax - rect.xMin - kLabelInset);
    mName->SetText(name.CStr());
}

// While a sample loads no button takes a click; EDIT needs a sample, REC
// and EDIT a sampler page.
void cAnalogueSynthPanelSampler::UpdateButtons()
{
    cAnalogueSynth* module = GetModule();
    const bool idle = !IsSampleLoading();
    const bool sampler = GetAnalogueSynthUIHost().HasSampler();
    const bool hasSample = module && module->GetSampleManager().GetSample(0) != nullptr;
    // Indexed by eOperation. With nothing loading, a sampler page and no sample, this gives true,
    // true, false.
    const bool enabled[3] = {idle, idle && sampler, idle && sampler && hasSample};
    // Runs on each Draw, so SetEnabled is called only when the state differs.
    for (int32_t i = 0; i < 3; ++i)
        if (mButtons[i]->IsEnabled() != enabled[i])
            mButtons[i]->SetEnabled(enabled[i]);
}

// Also serves as the panel's poll: a kept click is taken up here once both managers are idle.
bool cAnalogueSynthPanelSampler::Draw(cDrawList& list)
{
    if (mDeferred != kNone && !IsSampleLoading())
    {
        const int32_t operation = mDeferred;
        // Cleared before Carry, so the click is carried out once and a new one can be kept from
        // then on.
        mDeferred = kNone;
        Carry(operation);
    }
    UpdateButtons();
    if (GetFlags() & kWidgetRectDirty)
        UpdateRect();
    // Only the two columns in mColumns get a box; the level knob's column stands without one.
    for (cLayoutLinear* column : mColumns)
        list.DrawNinePatch(column->GetRect(), SynthSprite(kSynthStripBox), nullptr, SynthColour::kWhite, true);
    return false;
}
