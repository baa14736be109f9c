/*
 * Builds and runs the common part of an effect editor: two switches and a row of knobs, each tied
 * to a parameter through its tag. The constructor tags controls with bare parameters;
 * OnStateChange replaces the tags with full ids and loads the effect's values. User changes come
 * back through the delegates, which find the parameter from the tag.
 */
#include "mixer/ui/EffectKnobPanel.h"

#include "mixer/Effect.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetKnob.h"

cEffectKnobPanel::cEffectKnobPanel(cEffectPackage* package, const cControl (&switches)[kSwitches],
                                   const cControl* knobs, int32_t knobCount)
    : cEffectUI(package)
{
    for (int32_t i = 0; i < kSwitches; ++i)
    {
        mSwitchParameters[i] = switches[i].parameter;
        mSwitches[i] = CreateEffectButton(switches[i].label, kButtonCycle, nullptr, kSwitchLabelColour);
        mSwitches[i]->SetTag(int32_t(switches[i].parameter));
        mSwitches[i]->clickDelegate = cDelegate(this, &cEffectUI::OnIntControlChanged);
        AddChild(mSwitches[i]);
    }
    // Entries past kMaxKnobs are dropped, which keeps every later loop inside the fixed arrays.
    mKnobCount = knobCount < kMaxKnobs ? knobCount : kMaxKnobs;
    for (int32_t i = 0; i < mKnobCount; ++i)
    {
        mKnobParameters[i] = knobs[i].parameter;
        // The panel writes each knob's text itself, in the unit's terms.
        const cWidgetKnob::cParameter description = {knobs[i].label,  kKnobContinuous, 0, 0, nullptr, 0,
                                                     kKnobNoValueText};
        mKnobs[i] = CreateEffectKnob(description, kKnobCaptionColour);
        mKnobs[i]->SetTag(int32_t(knobs[i].parameter));
        mKnobs[i]->valueDelegate = cDelegate(this, &cEffectKnobPanel::OnKnobChanged);
        AddChild(mKnobs[i]);
    }
}

// The panel holds one reference of each control besides its children list's.
cEffectKnobPanel::~cEffectKnobPanel()
{
    for (cWidgetButton* button : mSwitches)
        button->Release();
    for (int32_t i = 0; i < mKnobCount; ++i)
        mKnobs[i]->Release();
}

void cEffectKnobPanel::OnKnobChanged(float value, cWidgetKnob* knob)
{
    char text[96];
    // With a nonzero instance the parameter sits above the tag's low eight bits, so a tag of
    // 0x0300 means parameter 3. DescribeKnob then sees the same bare parameter for every instance.
    if (DescribeKnob(uint32_t(knob->GetTag()) >> (mInstance == 0 ? 0 : 8), value, text, int32_t(sizeof(text))))
        ShowStatusText(text);
    // Runs whether or not there was text, so a knob without a description still changes its
    // parameter.
    OnFloatControlChanged(value, knob);
}

void cEffectKnobPanel::OnStateChange()
{
    if (!mEffect)
        return;
    // Must come before the parameters are read below.
    WaitForEffect();
    for (int32_t i = 0; i < kSwitches; ++i)
    {
        const uint32_t id = MakeParamId(mSwitchParameters[i]);
        mSwitches[i]->SetTag(int32_t(id));
        // Any nonzero parameter becomes 1, the switch's on state.
        mSwitches[i]->value = mEffect->GetParamInt(id) != 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < mKnobCount; ++i)
    {
        const uint32_t id = MakeParamId(mKnobParameters[i]);
        mKnobs[i]->SetTag(int32_t(id));
        mKnobs[i]->SetValue(mEffect->GetParamFloat(id));
    }
}

// Switches one above the other at the left, knobs spread over the rest.
void cEffectKnobPanel::OnLayout()
{
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    // The two switches meet at the middle, a pixel either side of it.
    PlaceAtOwnSize(mSwitches[0], 8.0f, height * 0.5f - mSwitches[0]->GetAnchorValue(3) - 1.0f);
    PlaceAtOwnSize(mSwitches[1], 8.0f, height * 0.5f + 1.0f);
    const float left = KnobRowLeft();
    // Each knob is centred in an equal share of the row. For the compressor at 480 px wide, the
    // pitch is (480 - 210 - 8) / 5 = 52.4, leaving 0.4 px between 52 px knobs.
    const float pitch = mKnobCount > 0 ? (width - left - 8.0f) / float(mKnobCount) : 0.0f;
    for (int32_t i = 0; i < mKnobCount; ++i)
        Place(mKnobs[i], left + pitch * float(i) + (pitch - kKnobSize) * 0.5f, (height - kKnobSize) * 0.5f + 6.0f,
              kKnobSize, kKnobSize);
}
