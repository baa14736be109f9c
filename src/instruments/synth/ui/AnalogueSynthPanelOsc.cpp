/*
 * Lays out the oscillator mode button, the two oscillator strips with a knob beside each, and the
 * sample layer, which shares the strips' place. The mode button's value decides which of the two
 * is shown. A click posts the new mode and rearranges at once through ApplyMode; a state refresh
 * reads the parameters back into the widgets and ends in the same call. The knobs depend on the
 * second oscillator's wave as well, so Draw checks their visibility again on each pass.
 */
#include "instruments/synth/ui/AnalogueSynthPanelOsc.h"

#include <algorithm>
#include <utility>

#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthPanelSampler.h"
#include "instruments/synth/ui/AnalogueSynthStripOsc.h"
#include "render/FontHandle.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/LayoutStacked.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// These ids double as widget tags: OnStateChange reads each knob's parameter through the tag it
// carries.
constexpr uint32_t kModeId = MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 2);
constexpr uint32_t kDetuneId = MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 3);
constexpr uint32_t kMixId = MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 4);
constexpr uint32_t kSecondWaveId = MakeSynthParamId(kSynthParamSingle, kSingleGroupOsc, 1);
constexpr uint32_t kModeFlags = 0x10022;
constexpr uint32_t kMixStyle = 9;
// Between an LED, or the body, and the name beside it.
constexpr float kModeNameGap = 3.0f;

struct cModeItem
{
    // The mode the LED stands for, which is not its position: LED 0 carries 4 and LED 4 carries 0.
    int32_t value;
    const char* text;
};
// From the highest mode down, as the LEDs list them.
constexpr cModeItem kModeItems[] = {{4, "SAMPLE"}, {3, "SYNC"}, {2, "RING2"}, {1, "RING1"}, {0, "MIX"}};

// Leaves the widget alone when nothing changes, because UpdateKnobs comes through here on every
// draw.
void ShowIfChanged(cWidget* widget, bool visible)
{
    if (widget->IsVisible() != visible)
        widget->SetVisible(visible);
}

// A strip, a gap, a knob, a gap.
cLayoutLinear* StripRow(cWidget* strip, cWidget* knob)
{
    // The count given to each linear layout matches the items added to it, here strip, gap, knob
    // and gap; keep the two in step.
    auto* row = new cLayoutLinear(kAxisX, 4);
    AddWidgetItem(row, strip, kPolicyExpand, kPolicyPref);
    AddGapItem(row, 0.2f);
    AddWidgetItem(row, knob, kPolicyFixed, kPolicyPref)->itemFlags |= cLayoutItem::kItemVisibleOnly;
    AddGapItem(row, 0.1f);
    return row;
}
} // namespace

cAnalogueSynthPanelOsc::cAnalogueSynthPanelOsc(cAnalogueSynthUI* owner) : cAnalogueSynthPanel(owner, 0)
{
    mMode = CreateSynthLEDButton(kModeSample, kModeFlags);
    mMode->SetName("MOD");
    mMode->SetTag(int32_t(kModeId));
    mMode->SetLEDCount(int32_t(std::size(kModeItems)));
    for (int32_t i = 0; i < int32_t(std::size(kModeItems)); ++i)
        mMode->SetLED(i, kModeItems[i].value, kModeItems[i].text);
    // The names stand right of their LEDs and of the body: above them they
    // would sit on the column's line and its LEDs.
    for (cTextStyle* style : {&mMode->GetLEDTextStyle(), &mMode->labelStyle})
    {
        style->alignment = kTextAlignOutsideRight | kTextAlignCentreY;
        style->offsetX = kModeNameGap;
        style->offsetY = 0.0f;
    }
    // The mode has a handler of its own because it rearranges the panel, while the knobs only
    // report a float to the shared one.
    mMode->clickDelegate.Bind(this, &cAnalogueSynthPanelOsc::OnModeChanged);
    mDetune = CreateSynthKnob("DETUNE", 0);
    mDetune->SetTag(int32_t(kDetuneId));
    mDetune->valueDelegate.Bind(this, &cAnalogueSynthPanel::OnFloatChanged);
    mMix = CreateSynthKnob("MIX", kMixStyle);
    mMix->SetTag(int32_t(kMixId));
    mMix->valueDelegate.Bind(this, &cAnalogueSynthPanel::OnFloatChanged);
    mStrips[0] = new cAnalogueSynthStripOsc(owner, 0);
    mStrips[1] = new cAnalogueSynthStripOsc(owner, 1);
    mSampler = new cAnalogueSynthPanelSampler(owner);
    AddChild(mMode);
    AddChild(mDetune);
    AddChild(mMix);
    AddChild(mStrips[0]);
    AddChild(mStrips[1]);
    AddChild(mSampler);
    BuildLayout();
}

cAnalogueSynthPanelOsc::~cAnalogueSynthPanelOsc()
{
    // Gives up the widgets made in the constructor. The layout is not freed here, since it was
    // handed to SetLayout.
    mStrips[0]->Release();
    mStrips[1]->Release();
    mMode->Release();
    mSampler->Release();
    mDetune->Release();
    mMix->Release();
}

void cAnalogueSynthPanelOsc::BuildLayout()
{
    auto* oscillators = new cLayoutLinear(kAxisY, 4);
    AddLayoutItem(oscillators, StripRow(mStrips[0], mMix), kPolicyExpand, kPolicyPref);
    AddGapItem(oscillators, 0.2f);
    AddLayoutItem(oscillators, StripRow(mStrips[1], mDetune), kPolicyExpand, kPolicyPref);
    AddGapItem(oscillators, 0.1f);
    auto* modeColumn = new cLayoutLinear(kAxisY, 3);
    modeColumn->stretch.X = 0.4f;
    AddGapItem(modeColumn, 0.1f);
    AddWidgetItem(modeColumn, mMode, kPolicyPref, kPolicyPref);
    AddGapItem(modeColumn, 0.1f);
    // The strips and the sample layer fill the same cell on top of each other, so ApplyMode must
    // leave only one of them visible.
    auto* source = new cLayoutStacked();
    source->policy[kAxisX] = source->policy[kAxisY] = kPolicyExpand;
    source->AddItem(oscillators);
    source->AddItem(new cLayoutItemWidget(mSampler, kPolicyExpand, kPolicyExpand));
    auto* row = new cLayoutLinear(kAxisX, 3);
    // The margins run left, top, right, bottom.
    row->margins[0].value = MillimetresToPixels(4.0f);
    row->margins[1].value = MillimetresToPixels(1.0f);
    row->margins[2].value = MillimetresToPixels(3.0f);
    row->margins[3].value = MillimetresToPixels(1.0f);
    AddLayoutItem(row, modeColumn, kPolicyPref, kPolicyExpand);
    // The names hang outside the mode button to its right, so this gap has to hold them: a widest
    // name of 40 pixels asks for 43.
    AddGapItem(row, 0.3f, WidestModeName() + kModeNameGap);
    row->AddItem(source);
    SetLayout(row);
}

float cAnalogueSynthPanelOsc::WidestModeName() const
{
    // Measures in the LED text's font, the button's own name included, since that name stands on
    // the same side as the LED names.
    const cFontHandle& font = mMode->GetLEDTextStyle().font;
    float widest = font.GetTextWidth(mMode->GetName());
    for (const cModeItem& item : kModeItems)
        widest = std::max(widest, font.GetTextWidth(item.text));
    return widest;
}

void cAnalogueSynthPanelOsc::OnModeChanged(int32_t value, cWidget* sender)
{
    // The module gets the argument, while ApplyMode reads the button's own value.
    OnIntChanged(value, sender);
    ApplyMode();
}

void cAnalogueSynthPanelOsc::ApplyMode()
{
    // The shown mode starts at -1, which no LED carries, so the first call gets past this test and
    // sets the visibility.
    const int32_t mode = mMode->value;
    if (mode == mShownMode)
        return;
    const bool sample = mode == kModeSample;
    ShowIfChanged(mStrips[0], !sample);
    ShowIfChanged(mStrips[1], !sample);
    ShowIfChanged(mSampler, sample);
    UpdateKnobs();
    mShownMode = mode;
}

void cAnalogueSynthPanelOsc::UpdateKnobs()
{
    // Outside SAMPLE, a silent second oscillator (wave 0) hides both knobs, except that SYNC keeps
    // MIX. With wave 2, RING1 shows both knobs and SYNC shows MIX alone.
    const int32_t mode = mMode->value;
    const int32_t secondWave = ReadParamInt(kSecondWaveId);
    if (mode == kModeSample)
    {
        // The strips beside the knobs are hidden in this mode, so both knobs go whatever the
        // second wave is.
        ShowIfChanged(mMix, false);
        ShowIfChanged(mDetune, false);
        return;
    }
    ShowIfChanged(mMix, mode == kModeSync || secondWave != 0);
    ShowIfChanged(mDetune, mode != kModeSync && secondWave != 0);
}

// Each knob's caption stands on the line of the spins' captions of the
// oscillator beside it. The strips are laid out first, as they are drawn
// after the knobs.
void cAnalogueSynthPanelOsc::OnLayout()
{
    // The pairs must match the rows made in BuildLayout: MIX beside the first strip, DETUNE beside
    // the second.
    const std::pair<cAnalogueSynthStripOsc*, cWidgetKnob*> rows[] = {{mStrips[0], mMix}, {mStrips[1], mDetune}};
    for (const auto& [strip, knob] : rows)
    {
        // The order matters: the strip's layout comes first, then the spin's own, and only then is
        // its caption rectangle current enough to level the knob against.
        strip->SetLayoutRect(strip->GetRect());
        cWidgetSpinButton& transpose = *strip->GetTranspose();
        transpose.OnLayout();
        LevelCaption(*knob, transpose.GetCaptionRect());
    }
}

void cAnalogueSynthPanelOsc::OnStateChange()
{
    WaitForModule();
    mDetune->SetTag(int32_t(kDetuneId));
    mMix->SetTag(int32_t(kMixId));
    for (cWidgetKnob* knob : {mDetune, mMix})
    {
        const float value = ReadParamFloat(uint32_t(knob->GetTag()));
        // A knob is marked dirty only if its value really moved, so a refresh without changes
        // leaves it as it is.
        if (value != knob->GetValue())
        {
            knob->SetValue(value);
            knob->ModifyFlags(kWidgetStateDirty, 0, false);
        }
    }
    // Writing the field directly bypasses OnModeChanged, so a mode read from the module is not
    // posted back to it.
    mMode->value = ReadParamInt(kModeId);
    ApplyMode();
}

bool cAnalogueSynthPanelOsc::Draw(cDrawList& list)
{
    cAnalogueSynthPanel::Draw(list);
    // No handler of this panel is bound to the second oscillator's wave, so a change to it is
    // picked up here.
    UpdateKnobs();
    return false;
}
