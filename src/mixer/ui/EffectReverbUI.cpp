/*
 * Connects three controls to the reverb's parameters through their tags, which hold the parameter
 * ids. Changes go out through the base class's handlers, and OnStateChange copies the effect's
 * values back into the controls. Whether the effect is on decides if a preset step is sent and if
 * the window shows a name, so OnSwitch has the controls read again after each change.
 */
#include "mixer/ui/EffectReverbUI.h"

#include <algorithm>

#include "mixer/EffectReverb.h"
#include "render/DrawList.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr uint32_t kSwitchLabelColour = 0xff202020;
constexpr uint32_t kKnobCaptionColour = 0xffdcdcdc;
constexpr uint32_t kMixValueColour = 0xc83232ff;
constexpr uint32_t kPanelColour = 0xff4a4a4a;
constexpr int32_t kLastPreset = cReverbParams::kPresetCount - 1;
constexpr float kNameSize = 16.0f;
constexpr float kSelectorWidth = 80.0f;
} // namespace

cEffectReverbUI::cEffectReverbUI(cEffectPackage* package) : cEffectUI(package)
{
    SetName("ReverbUI");
    mSwitch = CreateEffectButton("ON", kButtonCycle, nullptr, kSwitchLabelColour);
    mSwitch->SetTag(int32_t(cEffectReverb::kParamEnable));
    mSwitch->clickDelegate = cDelegate(this, &cEffectReverbUI::OnSwitch);
    mPreset = CreateSpinButton("");
    // Its arrows alone: the preset's name shows in the display window.
    mPreset->valueBoxImage.SetSprites(nullptr, nullptr, nullptr);
    mPreset->minimum = 0;
    mPreset->maximum = kLastPreset;
    mPreset->SetTag(int32_t(cEffectReverb::kParamPreset));
    mPreset->valueDelegate = cDelegate(this, &cEffectReverbUI::OnPresetChanged);
    mMix = CreateEffectKnob({"Dry/Wet Mix", kKnobContinuous, 0, 0, nullptr, 0, 0}, kKnobCaptionColour);
    mMix->highlightColour = kMixValueColour;
    mMix->SetTag(int32_t(cEffectReverb::kParamDryWet));
    // The mix goes straight to the base handler, so unlike the preset it is also sent while the
    // reverb is off.
    mMix->valueDelegate = cDelegate(this, &cEffectUI::OnFloatControlChanged);
    for (cWidget* widget :
         {static_cast<cWidget*>(mSwitch), static_cast<cWidget*>(mPreset), static_cast<cWidget*>(mMix)})
        AddChild(widget);
}

cEffectReverbUI::~cEffectReverbUI()
{
    mSwitch->Release();
    mPreset->Release();
    mMix->Release();
}

bool cEffectReverbUI::IsEffectOn() const
{
    // Asks the effect, not the switch widget, and gives false while no effect is bound.
    return mEffect && mEffect->GetParamInt(MakeParamId(cEffectReverb::kParamEnable)) != 0;
}

void cEffectReverbUI::OnPresetChanged(int32_t preset, cWidgetSpinButton* selector)
{
    // While off, the selector moves alone. If the effect is at preset 2 and the selector is
    // stepped to 5, switching on sets it back to 2.
    if (IsEffectOn())
        OnIntControlChanged(preset, selector);
}

void cEffectReverbUI::OnSwitch(int32_t on, cWidgetButton* button)
{
    // The new state is sent before the refresh is requested, as the refresh reads it back from the
    // effect.
    OnIntControlChanged(on, button);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cEffectReverbUI::OnStateChange()
{
    if (!mEffect)
        return;
    WaitForEffect();
    // The ids from MakeParamId replace the plain numbers set in the constructor, and the reads
    // below already use them.
    mSwitch->SetTag(int32_t(MakeParamId(cEffectReverb::kParamEnable)));
    mPreset->SetTag(int32_t(MakeParamId(cEffectReverb::kParamPreset)));
    mMix->SetTag(int32_t(MakeParamId(cEffectReverb::kParamDryWet)));
    mSwitch->value = IsEffectOn() ? 1 : 0;
    // The clamp keeps the selector in range, since GetShownPresetName uses its value to look up
    // the name.
    mPreset->SetValue(std::clamp(mEffect->GetParamInt(uint32_t(mPreset->GetTag())), 0, kLastPreset));
    mMix->SetValue(mEffect->GetParamFloat(uint32_t(mMix->GetTag())));
}

// The switch, the display window with the selector at its right, the knob.
void cEffectReverbUI::OnLayout()
{
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    PlaceAtOwnSize(mSwitch, 12.0f, height * 0.5f - 16.0f);
    mWindow = {rect.xMin + 90.0f, rect.yMin + 12.0f, rect.xMin + width - 110.0f, rect.yMax - 12.0f};
    // mWindow is in absolute coordinates and Place takes offsets from this widget, so xMin is
    // subtracted. At width 400 the window runs from 90 to 290 and the selector starts at 206.
    Place(mPreset, mWindow.xMax - rect.xMin - kSelectorWidth - 4.0f, 16.0f, kSelectorWidth, height - 32.0f);
    Place(mMix, width - 90.0f, (height - 52.0f) * 0.5f + 6.0f, 52.0f, 52.0f);
}

const char* cEffectReverbUI::GetShownPresetName() const
{
    return IsEffectOn() ? cEffectReverb::GetPresetName(mPreset->GetValue()) : "";
}

// Nothing at all while unbound; the window is dimmed and nameless while off.
bool cEffectReverbUI::Draw(cDrawList& list)
{
    if (!mEffect)
        return true;
    list.FillRect(GetRect(), kPanelColour);
    const bool on = IsEffectOn();
    list.FillRect(mWindow, on ? kWindowOn : kWindowOff);
    // The name is centred in the part of the window left of the selector: for a window from 90 to
    // 290 that is (90 + 290 - 80) / 2 = 150.
    if (on)
        list.DrawTextSized((mWindow.xMin + mWindow.xMax - kSelectorWidth) * 0.5f, (mWindow.yMin + mWindow.yMax) * 0.5f,
                           kPresetNameColour, 0x11, GetShownPresetName(), kNameSize);
    return false;
}
