/*
 * Runs the preset chooser, the COMPARE and WRITE buttons and the write dialogue, in one of two
 * arrangements built once and swapped by SetWide. Choices are posted to the module as parameter
 * events, and the editor is then marked for refresh so that OnStateChange reads the result back.
 * The button lamps are read from the module on each draw instead. The dialogue belongs to neither
 * arrangement: OnLayout centres it, and it receives the touches while it is visible.
 */
#include "instruments/synth/ui/AnalogueSynthPanelPreset.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioEvent.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthPresetWrite.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/WidgetBankPreset.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/AtlasProfiles.h"
#include "render/DrawList.h"
#include "ui/ControlHelpers.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetPanelScroller.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr int32_t kLogoSprite = 1; // of the mono atlas
// Both tables are in the order of eButton, because the constructor uses one number as index, tag
// and button.
constexpr const char* kButtonNames[cAnalogueSynthPanelPreset::kButtonCount] = {"SINGLE", "MULTI", "COMPARE", "WRITE"};
constexpr int32_t kButtonStyles[cAnalogueSynthPanelPreset::kButtonCount] = {0, 0, 3, 3};
constexpr float kBandMarginMillimetres = 2.0f;
constexpr float kCaptionRoom = 28.0f;
// The logo keeps clear of the buttons above it.
constexpr float kLogoGap = 8.0f;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float Round(float value) { return std::floor(value + 0.5f); }

void MarkProjectModified()
{
    // Does nothing without a project list or a current project.
    cProjectList* projects = cProjectList::GetInstance();
    if (cProject* project = projects ? projects->GetCurrentProject() : nullptr)
        project->SetModified(true);
}
} // namespace

cAnalogueSynthPanelPreset::cAnalogueSynthPanelPreset(cAnalogueSynthUI* owner) : cAnalogueSynthPanel(owner, 0)
{
    mChooser = new cWidgetBankPreset();
    mChooser->changedDelegate.Bind(this, &cAnalogueSynthPanelPreset::OnChooserChanged);
    AddChild(mChooser);
    for (int32_t tag = 0; tag < kButtonCount; ++tag)
    {
        cWidgetButton* button = CreateSynthButton(kButtonPush, kButtonStyles[tag]);
        button->SetName(kButtonNames[tag]);
        // OnButton tells the buttons apart by this tag.
        button->SetTag(tag);
        button->clickDelegate.Bind(this, &cAnalogueSynthPanelPreset::OnButton);
        AddChild(button);
        mButtons[tag] = button;
    }
    // Single and multi mode are not switched here.
    mButtons[kSingle]->SetVisible(false);
    mButtons[kMulti]->SetVisible(false);
    // The lit image blinks, and Draw lights it while the module reports the preset as modified.
    mButtons[kWrite]->litBackground.state = kImageBlinking;
    // Kept before any levelling moves the captions. COMPARE's offset serves for WRITE too, as both
    // are made in the same style.
    mButtonCaptionOffset = mButtons[kCompare]->labelStyle.offsetY;
    mWrite = new cAnalogueSynthPresetWrite(owner);
    AddChild(mWrite);

    mLogo.SetSprites(&gTex8AtlasTable[kLogoSprite], nullptr, nullptr);
    mLogo.colour = SynthColour::kDarkRed;
    // Both arrangements need the chooser and buttons to exist, and the full page also needs the
    // logo's sprites for its size. The full page is installed first, in line with mWide starting
    // false.
    BuildFullPage();
    BuildTopBand();
    SetLayout(mFullPage);
}

cAnalogueSynthPanelPreset::~cAnalogueSynthPanelPreset()
{
    // The layout not installed is ours; the widget deletes the other.
    delete (mWide ? mFullPage : mTopBand);
    mChooser->Release();
    for (cWidgetButton* button : mButtons)
        button->Release();
    mWrite->Release();
}

void cAnalogueSynthPanelPreset::BuildFullPage()
{
    mFullPage = new cLayoutLinear(kAxisY, 3);
    AddGapItem(mFullPage, 1.0f);
    auto* row = AddLayoutItem(mFullPage, new cLayoutLinear(kAxisX, 5), kPolicyExpand, kPolicyPref);
    // The row shares the height with a gap of 1.0 on either side, which keeps it near the middle
    // of the page.
    row->stretch.Y = 0.7f;
    AddGapItem(mFullPage, 1.0f);
    AddGapItem(row, 0.25f);
    auto* side = AddLayoutItem(row, new cLayoutLinear(kAxisY, 2), kPolicyFixed, kPolicyFixed);
    side->itemSpacing = kLogoGap;
    auto* buttons = AddLayoutItem(side, new cLayoutLinear(kAxisX, 2), kPolicyFixed, kPolicyFixed);
    buttons->itemSpacing = kCaptionRoom;
    AddWidgetItem(buttons, mButtons[kCompare], kPolicyFixed, kPolicyFixed);
    AddWidgetItem(buttons, mButtons[kWrite], kPolicyFixed, kPolicyFixed);
    cVector2 minimum, size;
    mLogo.GetSize(minimum, size);
    // The logo is an image and not a widget, so a spacer of its size holds its place and OnLayout
    // puts the image into the spacer's rectangle.
    mLogoSlot = new cLayoutItemSpacer(kPolicyFixed, kPolicyFixed, {size.X, kUnitPixels}, {size.Y, kUnitPixels});
    side->AddItem(mLogoSlot);
    AddGapItem(row, 0.05f);
    AddWidgetItem(row, mChooser, kPolicyPref, kPolicyPref);
    AddGapItem(row, 0.25f);
}

// The controls stand centred above the band's bottom margin, their captions
// above them. Where the skin's controls are tall for the band (a tablet's),
// the margin gives way first, then the controls move down until their
// captions are inside the band.
void cAnalogueSynthPanelPreset::BuildTopBand()
{
    mTopBand = new cLayoutLinear(kAxisX, 3);
    mTopBand->policy[kAxisY] = kPolicyFixed;
    const float band = cAnalogueSynthUI::kTopBandHeight;
    const float controls = TallestBandControl(), reach = BandCaptionReach();
    // The bottom margin is what the band has left after control and caption, up to the usual
    // margin. For a band of 60, controls of 40, a reach of 12 and a usual margin of 10, it is 60 -
    // 40 - 12 = 8.
    const float bottom = std::clamp(band - controls - reach, 0.0f, MillimetresToPixels(kBandMarginMillimetres));
    // The reach counts twice because a centred control moves down by only half of what is added on
    // top. The same numbers give 24 + 40 + 8 - 60 = 12, so the control starts at 12 and its
    // caption just reaches the band's top edge at 0.
    const float top = std::max(0.0f, 2.0f * reach + controls + bottom - band);
    mTopBand->margins[1] = {top, kUnitPixels};
    mTopBand->margins[3] = {bottom, kUnitPixels};
    // The lamp buttons' captions are wider than the lamps.
    mTopBand->itemSpacing = kCaptionRoom;
    // Half the spacing goes before COMPARE, whose caption overhangs its lamp on the left as well.
    mTopBand->margins[0] = {kCaptionRoom * 0.5f, kUnitPixels};
    AddWidgetItem(mTopBand, mButtons[kCompare], kPolicyFixed, kPolicyFixed);
    AddWidgetItem(mTopBand, mButtons[kWrite], kPolicyFixed, kPolicyFixed);
    AddWidgetItem(mTopBand, mChooser, kPolicyExpand, kPolicyPref)->stretch.X = 6.0f;
}

float cAnalogueSynthPanelPreset::TallestBandControl() const
{
    // The chooser is represented by its bank spin, whose caption is also the one the buttons are
    // levelled with.
    float tallest = 0.0f;
    for (cWidget* control : {static_cast<cWidget*>(mButtons[kCompare]), static_cast<cWidget*>(mButtons[kWrite]),
                             static_cast<cWidget*>(mChooser->GetBankSpin())})
    {
        cVector2 minimum, preferred;
        control->GetSizePreferences(&minimum, &preferred);
        tallest = std::max(tallest, preferred.Y);
    }
    return tallest;
}

// A caption stands above its control, raised by its offset.
float cAnalogueSynthPanelPreset::BandCaptionReach() const
{
    // Y grows downwards, so a negative offset raises the caption and adds to the reach: a font
    // size of 8 with an offset of -4 reaches 12.
    const auto reach = [](const cTextStyle& style) { return FontSizeOf(style.font) - style.offsetY; };
    return std::max(reach(mButtons[kCompare]->labelStyle), reach(mChooser->GetBankSpin()->captionStyle));
}

void cAnalogueSynthPanelPreset::SetWide(bool wide)
{
    // The arrangement taken out is kept for switching back, which is why the destructor deletes
    // whichever is not installed.
    if (wide != mWide)
    {
        mWide = wide;
        SetLayout(wide ? mTopBand : mFullPage);
        ModifyFlags(kWidgetLayoutDirty, 0, true);
    }
    // Told on each call, even when the panel's own arrangement stays the same.
    mChooser->SetSideBySide(wide);
}

void cAnalogueSynthPanelPreset::RefreshEditor()
{
    // A preset or mode change concerns the other panels too, so the whole editor is marked;
    // without an owner only this panel can be.
    if (mOwner)
        mOwner->ModifyFlags(kWidgetStateDirty, 0, true);
    else
        ModifyFlags(kWidgetStateDirty, 0, true);
}

void cAnalogueSynthPanelPreset::OnChooserChanged(int32_t id, cWidget*)
{
    PostToModule(kAudioEventSetIntParam, int32_t(MakeSynthParamId(kSynthParamPreset)), id);
    RefreshEditor();
    MarkProjectModified();
}

void cAnalogueSynthPanelPreset::OnButton(int32_t, cWidget* sender)
{
    // The sender's tag decides, not the value the button passes.
    switch (sender->GetTag())
    {
    // These two tags are also the mode values posted: 0 for SINGLE and 1 for MULTI.
    case kSingle:
    case kMulti:
        RefreshEditor();
        PostToModule(kAudioEventSetIntParam, int32_t(MakeSynthParamId(kSynthParamMode)), sender->GetTag());
        break;
    case kCompare:
        // The value posted is 0 on every press. The lamp is not set here but follows the module's
        // compare parameter in Draw.
        PostToModule(kAudioEventSetIntParam, int32_t(MakeSynthParamId(kSynthParamCompare)), 0);
        RefreshEditor();
        break;
    case kWrite:
        OpenWriteDialogue();
        break;
    default:
        break;
    }
}

void cAnalogueSynthPanelPreset::OpenWriteDialogue()
{
    // Once the dialogue is visible HandleTouch sends it every touch, so input still held by the
    // panel's controls is ended first.
    CancelInputRecursive(true);
    mWrite->SetVisible(true);
    mWrite->ModifyFlags(kWidgetStateDirty | kWidgetLayoutDirty, 0, true);
}

void cAnalogueSynthPanelPreset::OnLayout()
{
    // The dialogue is centred on the editor's scroller where there is one, not on this panel,
    // which may be just the narrow top band.
    cWidget* scroller = mOwner ? mOwner->GetScroller() : nullptr;
    const cRect area = scroller ? scroller->GetRect() : GetRect();
    const float centreX = 0.5f * (area.xMin + area.xMax);
    const float centreY = 0.5f * (area.yMin + area.yMax);
    // Edges are rounded to whole pixels: a centre of 100 and a width of 51 give 74.5, which
    // becomes 75.
    const float left = Round(centreX - 0.5f * cAnalogueSynthPresetWrite::kWidth);
    const float top = Round(centreY - 0.5f * cAnalogueSynthPresetWrite::kHeight);
    const float right = Round(left + cAnalogueSynthPresetWrite::kWidth);
    const float bottom = Round(top + cAnalogueSynthPresetWrite::kHeight);
    mWrite->SetAnchors(kAnchorsAbsoluteRect, left, top, right - left, bottom - top);
    mWrite->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
    // The slot belongs to the full page and has no valid place while the top band is installed.
    if (!mWide)
        mLogo.Layout(mLogoSlot->GetRect(), {0.0f, 0.0f});
    LevelButtonCaptions();
}

// In the top band COMPARE's and WRITE's captions stand on the line of the
// chooser's beside them; in the full page the buttons stand over the logo,
// their captions just over them. A change of arrangement lays the buttons
// out again.
void cAnalogueSynthPanelPreset::LevelButtonCaptions()
{
    // Starting from the stored offset keeps the top band's levelling from carrying over into the
    // full page.
    for (int32_t tag : {kCompare, kWrite})
        mButtons[tag]->labelStyle.offsetY = mButtonCaptionOffset;
    if (!mWide)
        return;
    // The chooser and then its spin are laid out here, ahead of their turn, so that the caption
    // rectangle read below is current.
    mChooser->SetLayoutRect(mChooser->GetRect());
    cWidgetSpinButton& bank = *mChooser->GetBankSpin();
    bank.OnLayout();
    for (int32_t tag : {kCompare, kWrite})
        LevelCaption(*mButtons[tag], bank.GetCaptionRect());
}

void cAnalogueSynthPanelPreset::OnStateChange()
{
    // Any state refresh of this panel closes the write dialogue.
    mWrite->Close();
    WaitForModule();
    const int32_t mode = ReadParamInt(MakeSynthParamId(kSynthParamMode));
    // Any mode other than single counts as multi, so exactly one of the two is lit.
    mButtons[kSingle]->value = mode == cAnalogueSynth::kModeSingle ? 1 : 0;
    mButtons[kMulti]->value = mode != cAnalogueSynth::kModeSingle ? 1 : 0;
    // The kind is set first so that it is already in place when the chooser receives the id.
    mChooser->kind = mode;
    mChooser->SetPresetId(ReadParamInt(MakeSynthParamId(kSynthParamPreset)));
}

bool cAnalogueSynthPanelPreset::Draw(cDrawList& list)
{
    cAnalogueSynthPanel::Draw(list);
    if (!mWide)
    {
        // Flushing before and after confines the mono material to the logo, since batched vertices
        // are drawn with the material in force at the flush.
        list.FlushVertexBatch();
        cScopedMaterial mono(list, mOwner ? mOwner->GetTextMaterial() : nullptr);
        mLogo.Draw(mLogo.drawRect, list, false);
        list.FlushVertexBatch();
    }
    // Read on each draw, so the lamps follow the module without waiting for a state refresh.
    mButtons[kCompare]->value = ReadParamInt(MakeSynthParamId(kSynthParamCompare)) != 0 ? 1 : 0;
    mButtons[kWrite]->value = ReadParamInt(MakeSynthParamId(kSynthParamModified)) != 0 ? 1 : 0;
    mWrite->SaveWrittenBank();
    return false;
}

bool cAnalogueSynthPanelPreset::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    // The dialogue's answer is final: a touch it declines does not fall through to the controls
    // behind it.
    if (mWrite->IsVisible())
        return mWrite->HandleTouch(type, touch, captor);
    return cAnalogueSynthPanel::HandleTouch(type, touch, captor);
}
