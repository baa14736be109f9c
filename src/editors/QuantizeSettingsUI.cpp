/*
 * Puts a set of controls over one settings record and keeps the two in step. Values from outside
 * go through SetSettings, which stores the record and marks the widget's state dirty;
 * OnStateChange then writes the record to the controls. Values from the user arrive in the On...
 * handlers, which write one field of the record and call Changed to report it or hold it back. The
 * type spin and the "Quantize" button exist only if the style asks for them, so their pointers can
 * be null for the widget's whole life.
 */
#include "editors/QuantizeSettingsUI.h"

#include <algorithm>

#include "base/GenString.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr uint32_t kSkinStyle = 37; // small square buttons, stretched across
constexpr float kDepth = 0.2f;
constexpr float kTopMargin = 10.0f;
constexpr int kDottedIcon = 186;
constexpr int kTripletIcon = 220;
constexpr int kQuantizeIcon = 222;
constexpr int32_t kFirstType = 1;
constexpr int32_t kLastType = 3;
constexpr int32_t kFullSwing = 100; // percent

constexpr const char* kIntervalLabels[cQuantizeSettings::kIntervalCount] = {"OFF", "1/1",  "1/2",  "1/4",
                                                                            "1/8", "1/16", "1/32", "1/64"};
constexpr const char* kTypeNames[] = {"None", "Event Position", "Note Length", "Note End"};

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

int32_t SwingPercent(float swing) { return int32_t(swing * 100.0f + 0.5f); }

cLayoutItem* Gap(int32_t axis, float stretch)
{
    // The stretch is set on the given axis only, so pass the axis of the linear layout that takes
    // the gap.
    auto* gap = new cLayoutItemSpacer(kPolicyPref, kPolicyPref, cLayoutValue(), cLayoutValue());
    AxisOf(gap->stretch, axis) = stretch;
    return gap;
}

cLayoutItem* Item(cWidget* widget, int32_t policyY = kPolicyPref)
{
    return new cLayoutItemWidget(widget, kPolicyPref, policyY);
}
} // namespace

cQuantizeSettingsUI::cQuantizeSettingsUI(int32_t style) : mStyle(style)
{
    ModifyFlags(kWidgetAbsoluteDepth, 0, false);
    SetDepth(kDepth);

    mInterval = CreateMultiButton("Interval", 4, 2, kMultiSpriteHeight, kSkinStyle);
    for (int32_t i = 0; i < cQuantizeSettings::kIntervalCount; ++i)
        mInterval->items[size_t(i)].text.AssignCStr(kIntervalLabels[i]);
    // Hiding "OFF" does not renumber the cells: a cell's index is the interval stored in the
    // record, so 3 is "1/4" in either style.
    mInterval->SetFirstItemVisible((style & kShowOff) != 0);
    mInterval->selectionDelegate.Bind(this, &cQuantizeSettingsUI::OnInterval);

    // The deselect flag goes with OnFeel, which reads a negative cell as the straight feel; there
    // is no cell for straight itself.
    mFeel = CreateMultiButton("", 2, 1, kMultiSpriteHeight | kMultiDeselect, kSkinStyle);
    mFeel->items[0].icon = Sprite(kDottedIcon);
    mFeel->items[1].icon = Sprite(kTripletIcon);
    mFeel->selectionDelegate.Bind(this, &cQuantizeSettingsUI::OnFeel);

    if (style & kTypeSpin)
    {
        mType = CreateSpinButton("Type");
        // The range starts at 1, so the user cannot pick "None", though a record may hold 0.
        mType->minimum = kFirstType;
        mType->maximum = kLastType;
        mType->valueDelegate.Bind(this, &cQuantizeSettingsUI::OnType);
    }
    mSwing = CreateSpinButton("Swing");
    mSwing->minimum = 0;
    mSwing->maximum = kFullSwing;
    mSwing->valueDelegate.Bind(this, &cQuantizeSettingsUI::OnSwing);

    if (style & kQuantizeButton)
    {
        mQuantize = CreateButton("Quantize", kButtonPush, kSkinStyle);
        SetButtonIconBeside(mQuantize, Sprite(kQuantizeIcon));
        mQuantize->clickDelegate.Bind(this, &cQuantizeSettingsUI::OnQuantize);
    }

    // The parent holds the controls' references from here on.
    for (cWidget* control :
         {static_cast<cWidget*>(mInterval), static_cast<cWidget*>(mFeel), static_cast<cWidget*>(mType),
          static_cast<cWidget*>(mSwing), static_cast<cWidget*>(mQuantize)})
        if (control)
        {
            // Adding comes before releasing, so the count cannot fall to zero in between. The
            // member pointers stay plain pointers without a reference of their own.
            AddChild(control);
            control->Release();
        }
    // Must come last: the layout takes the control pointers as they are now and leaves out the
    // null ones.
    BuildLayout();
}

cQuantizeSettingsUI::~cQuantizeSettingsUI() = default;

// The interval (and the type) on the left, the swing and feel (and the
// button) on the right.
void cQuantizeSettingsUI::BuildLayout()
{
    // The 3 is the most items this column can get: interval, gap and type. The 5 and the 3 of the
    // layouts below match their own items in the same way.
    auto* first = new cLayoutLinear(kAxisY, 3);
    first->AddItem(Item(mInterval));
    if (mType)
    {
        first->AddItem(Gap(kAxisY, 2.0f));
        first->AddItem(Item(mType));
    }
    auto* second = new cLayoutLinear(kAxisY, 5);
    second->AddItem(Item(mSwing, kPolicyFixed));
    second->AddItem(Gap(kAxisY, 1.0f));
    second->AddItem(Item(mFeel));
    if (mQuantize)
    {
        second->AddItem(Gap(kAxisY, 2.0f));
        second->AddItem(Item(mQuantize));
    }
    auto* row = new cLayoutLinear(kAxisX, 3);
    row->margins[1].value = kTopMargin;
    row->AddItem(first);
    row->AddItem(Gap(kAxisX, 0.5f));
    row->AddItem(second);
    SetLayout(row);
}

void cQuantizeSettingsUI::SetSettings(const cQuantizeSettings& shown)
{
    // Replaces edits still waiting for the "Quantize" button. Nothing is reported from here.
    settings = shown;
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cQuantizeSettingsUI::OnStateChange()
{
    // Indexes outside the tables (a damaged song) show as none chosen.
    const bool knownInterval = settings.interval >= 0 && settings.interval < cQuantizeSettings::kIntervalCount;
    mInterval->selectedItem = knownInterval ? settings.interval : -1;
    const bool shaped = settings.type == cQuantizeSettings::kDotted || settings.type == cQuantizeSettings::kTriplet;
    // The reverse of the sum in OnFeel: type 1 is cell 0, type 2 is cell 1, and a straight or
    // unknown type shows no cell.
    mFeel->selectedItem = shaped ? settings.type - 1 : -1;
    ShowType();
    ShowSwing();
}

void cQuantizeSettingsUI::ShowSwing()
{
    const int32_t percent = SwingPercent(settings.swing);
    cGenStringFixed<16> text;
    if (percent == 0)
        text.AssignCStr("OFF");
    else
        text.Printf("%d%%", int(percent));
    mSwing->SetText(text.CStr());
    // Only the spin's value is limited, not its text or the record: a swing of 1.2 reads "120%"
    // with the spin at 100.
    mSwing->SetValue(std::clamp(percent, 0, kFullSwing));
    // The record keeps its swing while the spin is disabled, so the old value is back when the
    // feel returns to straight.
    mSwing->SetEnabled(settings.type == cQuantizeSettings::kStraight);
}

void cQuantizeSettingsUI::ShowType()
{
    if (!mType)
        return;
    // Limits the index into the names. A record with 0 shows as "Event Position" but keeps its 0
    // until the user turns the spin.
    const int32_t type = std::clamp(settings.on, kFirstType, kLastType);
    mType->SetText(kTypeNames[type]);
    mType->SetValue(type);
}

void cQuantizeSettingsUI::Changed()
{
    // With a "Quantize" button the edit just stays in the record, and OnQuantize reports it later.
    if (!mQuantize)
        changeDelegate.Invoke(&settings, this);
}

void cQuantizeSettingsUI::OnInterval(int32_t cell, cWidgetMultiButton*)
{
    // No cell chosen leaves the interval as it was.
    if (cell < 0)
        return;
    settings.interval = cell;
    Changed();
}

void cQuantizeSettingsUI::OnFeel(int32_t cell, cWidgetMultiButton*)
{
    settings.type = cell < 0 ? cQuantizeSettings::kStraight : cell + 1;
    // Done here as well as in ShowSwing, since a change by the user does not mark the state dirty.
    mSwing->SetEnabled(settings.type == cQuantizeSettings::kStraight);
    Changed();
}

void cQuantizeSettingsUI::OnSwing(int32_t value, cWidgetSpinButton*)
{
    // The spin counts in percent, the record in parts of one: 35 is stored as 0.35 and shown again
    // as "35%".
    settings.swing = std::clamp(float(value) * 0.01f, 0.0f, 1.0f);
    ShowSwing();
    Changed();
}

void cQuantizeSettingsUI::OnType(int32_t value, cWidgetSpinButton*)
{
    settings.on = std::clamp(value, kFirstType, kLastType);
    ShowType();
    Changed();
}

// Goes to the delegate directly, because Changed stays silent while this button exists. It reports
// on every press, changed or not.
void cQuantizeSettingsUI::OnQuantize(int32_t, cWidgetButton*) { changeDelegate.Invoke(&settings, this); }
