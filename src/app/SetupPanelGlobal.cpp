/*
 * Builds the controls for the application-wide settings and keeps them in step with the stored
 * values. OnStateChange copies the settings into the controls; in the other direction
 * OnSpinChanged and OnToggle store each change and pass it on where something must react. Most
 * values live in gSettings, but knob control and sensitivity live in the widget manager. The
 * constructor must create the controls before BuildLayout, which places them in two columns, and
 * the gap between those columns is kept so that Draw can put the divider in its middle.
 */
#include "app/SetupPanelGlobal.h"

#include <cmath>

#include "app/GlobalSettings.h"
#include "audio/AudioManager.h"
#include "base/Serialise.h"
#include "platform/GlobalSettingValues.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// The standard button's height: switch rows and the column-levelling gaps.
constexpr int kStandardButtonSprite = 12;
constexpr float kTopMargin = 18.0f;
constexpr float kSideStretch = 0.15f;
constexpr float kDividerStretch = 0.4f;
constexpr float kEndStretch = 0.1f;

float StandardButtonHeight() { return gTex8888AtlasTable[kStandardButtonSprite].height; }

void AddSpinItem(cLayoutLinear* column, cWidgetSpinButton* spin)
{
    AddWidgetItem(column, spin, kPolicyPref, kPolicyFixed);
}

// Minimum and maximum height are both the standard button's height, so the switch cannot grow or
// shrink vertically when the column is stretched.
void AddSwitchItem(cLayoutLinear* column, cWidgetButton* button)
{
    cLayoutItemWidget* item = AddWidgetItem(column, button, kPolicyPref, kPolicyPref);
    item->minimum[kAxisY] = {StandardButtonHeight(), kUnitPixels};
    item->maximum[kAxisY] = {StandardButtonHeight(), kUnitPixels};
}
} // namespace

cSetupPanelGlobal::cSetupPanelGlobal()
{
    BuildAlert();
    // The second argument is the highest value the control offers, counted from 0: Key Width runs
    // from 0 to 3, four choices. The same number is looked up in the setting's name table, so a
    // table that gains an entry needs a larger maximum here.
    mKeyWidth = AddSpin("Key Width", 3);
    mKnobControl = AddSpin("Knob Control", 1);
    mSensitivity = AddSpin("Control Sensitivity", 2);
    mBufferLatency = AddSpin("Buffer Latency", 4);
    mAudioQuality = AddSpin("Audio Quality", 2);
    AddSwitch("Lock orientation", kLockOrientation);
    AddSwitch("Stop samples when song stops", kStopSamples);
    AddSwitch("Always start on project page", kStartOnProjectPage);
    AddSwitch("Maximize audio CPU", kDynamicCPUBoost);
    AddSwitch("Play audio when in background", kBackgroundAudio);
    BuildLayout();
    // Nothing on this platform needs them; they keep their stored values.
    for (cWidget* hidden :
         {static_cast<cWidget*>(mSwitches[kLockOrientation]), static_cast<cWidget*>(mAudioQuality),
          static_cast<cWidget*>(mSwitches[kDynamicCPUBoost]), static_cast<cWidget*>(mSwitches[kBackgroundAudio])})
        hidden->SetVisible(false);
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
}

// Every pointer is released without a null test, so the constructor must have created all the spin
// buttons, the alert and a switch for each tag.
cSetupPanelGlobal::~cSetupPanelGlobal()
{
    for (cWidget* widget :
         {static_cast<cWidget*>(mKeyWidth), static_cast<cWidget*>(mKnobControl), static_cast<cWidget*>(mSensitivity),
          static_cast<cWidget*>(mBufferLatency), static_cast<cWidget*>(mAudioQuality)})
        widget->Release();
    for (cWidgetButton* button : mSwitches)
        button->Release();
    mBackgroundAudioAlert->Release();
}

void cSetupPanelGlobal::BuildAlert()
{
    mBackgroundAudioAlert = new cWidgetAlert();
    mBackgroundAudioAlert->Reset(kAlertIconOnOK);
    mBackgroundAudioAlert->SetName("Play Audio When In Background");
    mBackgroundAudioAlert->firstLine = "Enabling this feature will increase battery drain when";
    mBackgroundAudioAlert->secondLine = "Quilwright is running in the background.";
    mBackgroundAudioAlert->SetButton(kAlertOK, "OK");
}

cWidgetSpinButton* cSetupPanelGlobal::AddSpin(const char* label, int32_t maximum)
{
    cWidgetSpinButton* spin = CreateSpinButton(label);
    spin->valueDelegate = cDelegate(this, &cSetupPanelGlobal::OnSpinChanged);
    // The limits belong to this page; what a value means is decided in OnSpinChanged, which tells
    // the controls apart by pointer.
    spin->minimum = 0;
    spin->maximum = maximum;
    spin->SetValue(spin->GetValue());
    AddChild(spin);
    return spin;
}

// The tag is the index into mSwitches and also selects the setting in SwitchSetting. Each tag from
// 0 to kSwitchCount - 1 needs one switch, because OnStateChange and the destructor go through the
// whole array.
cWidgetButton* cSetupPanelGlobal::AddSwitch(const char* label, int32_t tag)
{
    cWidgetButton* button = CreateToggleButton(label);
    button->SetTag(tag);
    button->clickDelegate = cDelegate(this, &cSetupPanelGlobal::OnToggle);
    AddChild(button);
    mSwitches[tag] = button;
    return button;
}

// Two columns whose rows stay level, the divider between them.
void cSetupPanelGlobal::BuildLayout()
{
    // The number given to a layout matches the items added to it: four rows and three stretching
    // gaps here. The hidden controls are not placed in either column.
    auto* left = new cLayoutLinear(kAxisY, 7);
    AddSpinItem(left, mKeyWidth);
    AddGapItem(left, 1.0f);
    AddSpinItem(left, mKnobControl);
    AddGapItem(left, 1.0f);
    AddSpinItem(left, mSensitivity);
    AddGapItem(left, 1.0f);
    AddSwitchItem(left, mSwitches[kStartOnProjectPage]);

    auto* right = new cLayoutLinear(kAxisY, 7);
    AddSpinItem(right, mBufferLatency);
    AddGapItem(right, 1.0f);
    AddSwitchItem(right, mSwitches[kStopSamples]);
    AddGapItem(right, 1.0f);
    // This fixed gap and the next one stand in for the two rows that have no control on the right.
    // They keep the item count and the stretching gaps equal to the left column's, so the rows
    // stay level.
    AddFixedGapItem(right, StandardButtonHeight());
    AddGapItem(right, 1.0f);
    AddFixedGapItem(right, StandardButtonHeight());

    auto* row = new cLayoutLinear(kAxisX, 5);
    AddGapItem(row, kSideStretch);
    row->AddItem(left);
    // Kept because its rectangle, known once the layout has run, is where Draw puts the divider
    // line.
    mDivider = AddGapItem(row, kDividerStretch);
    row->AddItem(right);
    AddGapItem(row, kSideStretch);

    // The equal gaps above and below share the spare height, while the top margin keeps a fixed 18
    // pixels clear.
    auto* outer = new cLayoutLinear(kAxisY, 3);
    AddGapItem(outer, kEndStretch);
    outer->AddItem(row);
    AddGapItem(outer, kEndStretch);
    outer->margins[1] = {kTopMargin, kUnitPixels};
    SetLayout(outer);
}

cRect cSetupPanelGlobal::GetDividerGapRect() const { return mDivider->GetRect(); }

// Updates text and number together from one value, so the label cannot name a different choice
// than the control holds. It changes only the control; storing the setting is left to the caller.
void cSetupPanelGlobal::ShowSettingValue(cWidgetSpinButton* spin, const Base::cEnumTable& names, int32_t value)
{
    spin->SetText(cGlobalSettings::FindName(names, value));
    spin->SetValue(value);
}

void cSetupPanelGlobal::OnStateChange()
{
    const cWidgetManager* ui = cWidgetManager::GetInstance();
    ShowSettingValue(mBufferLatency, cGlobalSettings::GetBufferLatencyNames(), gSettings.bufferLatency);
    ShowSettingValue(mAudioQuality, cGlobalSettings::GetAudioQualityNames(), gSettings.audioQuality);
    ShowSettingValue(mKeyWidth, cGlobalSettings::GetKeyWidthNames(), gSettings.keyWidth);
    // These two values come from the widget manager; without one the page shows 0 and 1 in their
    // place.
    ShowSettingValue(mKnobControl, cGlobalSettings::GetKnobControlNames(), ui ? ui->knobControl : 0);
    ShowSettingValue(mSensitivity, cGlobalSettings::GetSensitivityNames(), ui ? ui->sensitivity : 1);
    for (int32_t tag = 0; tag < kSwitchCount; ++tag)
        mSwitches[tag]->value = *SwitchSetting(tag) != 0 ? 1 : 0;
}

// The single mapping from tag to stored field, used for reading in OnStateChange and for writing
// in OnToggle. It never returns null: any tag without a case of its own, kDynamicCPUBoost
// included, gets the CPU boost field. A new switch therefore needs its own case, or it would
// change that one.
int32_t* cSetupPanelGlobal::SwitchSetting(int32_t tag)
{
    switch (tag)
    {
    case kLockOrientation:
        return &gSettings.lockOrientation;
    case kStopSamples:
        return &gSettings.stopSamples;
    case kStartOnProjectPage:
        return &gSettings.startOnProjectPage;
    case kBackgroundAudio:
        return &gSettings.backgroundAudio;
    default:
        return &gSettings.dynamicCPUBoost;
    }
}

void cSetupPanelGlobal::OnSpinChanged(int32_t value, cWidgetSpinButton* spin)
{
    cWidgetManager* ui = cWidgetManager::GetInstance();
    if (spin == mBufferLatency)
    {
        ShowSettingValue(spin, cGlobalSettings::GetBufferLatencyNames(), value);
        // Stored even when there is no audio manager to tell; the same holds for the audio quality
        // below.
        gSettings.bufferLatency = value;
        // The audio thread keeps the new depth queued from its next buffer on.
        if (cAudioManager* audio = cAudioManager::Get())
            audio->SetLatencyIndex(value);
    }
    else if (spin == mAudioQuality)
    {
        ShowSettingValue(spin, cGlobalSettings::GetAudioQualityNames(), value);
        gSettings.audioQuality = value;
        if (cAudioManager* audio = cAudioManager::Get())
            audio->SetQuality(value);
    }
    else if (spin == mKeyWidth)
    {
        gSettings.keyWidth = value;
        ShowSettingValue(spin, cGlobalSettings::GetKeyWidthNames(), value);
    }
    else if (spin == mKnobControl)
    {
        // Not written to gSettings: the widget manager holds the value, so without one only the
        // control itself changes.
        if (ui)
            ui->knobControl = value;
        ShowSettingValue(spin, cGlobalSettings::GetKnobControlNames(), value);
    }
    else if (spin == mSensitivity)
    {
        if (ui)
            ui->sensitivity = value;
        ShowSettingValue(spin, cGlobalSettings::GetSensitivityNames(), value);
    }
}

void cSetupPanelGlobal::OnToggle(int32_t lit, cWidgetButton* button)
{
    const int32_t tag = button->GetTag();
    *SwitchSetting(tag) = lit != 0 ? 1 : 0;
    // Shown only on switching on, after the setting is already stored. The alert has a single OK
    // button and no callback, so it informs and cannot undo the choice.
    if (tag == kBackgroundAudio && lit != 0)
        mBackgroundAudioAlert->Show(cDelegate());
}

bool cSetupPanelGlobal::Draw(cDrawList& list)
{
    DrawBackground(list);
    const cRect gap = mDivider->GetRect();
    // Rounds the middle of the gap to a whole pixel so the line covers exactly one pixel column. A
    // gap from 100 to 141 has its middle at 120.5, which becomes 121, and the line runs from 121
    // to 122.
    const float x = std::floor((gap.xMin + gap.xMax) * 0.5f + 0.5f);
    list.FillRect({x, gap.yMin, x + 1.0f, gap.yMax}, kDividerColour);
    SetStatusTitle("Global Settings");
    return false;
}
