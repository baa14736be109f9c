/*
 * Runs the pop-up editor of a single pad, adding an exit button, a bus button and a playable
 * picture of the pad to the inherited controls. A state change copies the selected pad's bus, name
 * and number into the button and the tile. Drawing then lays the tile over the invisible audition
 * button and lights or dims it from the module's bit masks. Pressing that button posts a note-on
 * that is kept in a member, and letting go turns the same event into its note-off.
 */
#include "instruments/pads/ui/TriggerPadEditPopup.h"

#include <algorithm>

#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/ui/TriggerPadButtons.h"
#include "instruments/pads/ui/TriggerPadLayout.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "instruments/pads/ui/TriggerPadWidget.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/ControlHelpers.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSpinButton.h"

using namespace TriggerPadLayout;

namespace
{
constexpr float kTileAspect = 1.1f;
constexpr float kSideWidth = 130.0f;
constexpr int32_t kAuditionVelocity = 100;
} // namespace

cTriggerPadEditPopup::cTriggerPadEditPopup(cTriggerPadUI* owner) : cTriggerPadEditControls(owner)
{
    SetName("PadEditPopup");
    mDone = new cTriggerPadButton("DONE");
    mDone->clickDelegate = cDelegate(this, &cTriggerPadEditPopup::OnDone);
    // This button has no images, since Draw paints the tile where it lies; it just supplies the
    // touch area and the rectangle.
    mAudition = new cWidgetButton(kButtonMomentary, nullptr, nullptr);
    mAudition->ModifyFlags(kWidgetTouchWholeRect, 0, false);
    mAudition->clickDelegate = cDelegate(this, &cTriggerPadEditPopup::OnAudition);
    mBus = new cTriggerPadButton("BUS 1");
    // The value counts from zero while the caption counts from one, so value 0 reads "BUS 1".
    mBus->minimum = 0;
    mBus->maximum = cTriggerPad::kBusCount - 1;
    mBus->labelStyle.font.Select(GetTextSize(kTextSizeToggle));
    mBus->clickDelegate = cDelegate(this, &cTriggerPadEditPopup::OnBusButton);
    for (cWidget* widget :
         {static_cast<cWidget*>(mDone), static_cast<cWidget*>(mAudition), static_cast<cWidget*>(mBus)})
    {
        AddChild(widget);
        // The parent's reference keeps the widget alive from here on, so the member pointers own
        // nothing.
        widget->Release();
    }
    BuildLayout();
}

cTriggerPadEditPopup::~cTriggerPadEditPopup() = default;

// The controls on the left in rows, DONE and the pad to audition on the right.
void cTriggerPadEditPopup::BuildLayout()
{
    auto row = [](std::initializer_list<cLayoutItem*> items) {
        cLayoutLinear* layout = Row(uint32_t(items.size()));
        SetMargins(layout, 4.0f, 12.0f, 4.0f, 2.0f);
        for (cLayoutItem* item : items)
            layout->AddItem(item);
        return layout;
    };
    // The gaps share the spare room 1 to 5, which holds the selector near the left: of 60 spare
    // pixels, 10 go before it and 50 after.
    cLayoutLinear* selectorRow = row({Gap(0.2f), Item(mPadSelector), Gap(1.0f)});
    cLayoutLinear* buttonRow = row({Item(mActions[kActionClear]), Gap(0.2f), Item(mActions[kActionCopy]), Gap(0.2f),
                                    Item(mActions[kActionPaste]), Gap(0.5f), Item(mActions[kActionLoad]), Gap(0.2f),
                                    Item(mActions[kActionEdit]), Gap(0.2f), Item(mActions[kActionRecord]), Gap(0.2f),
                                    Item(mActions[kActionAutoBpm])});
    cLayoutLinear* modeRow = row({Item(GetKeyModeButton()), Gap(0.5f), Item(GetDirectionButton()), Gap(0.5f),
                                  Item(GetGroupButton()), Gap(0.5f), Item(mBus)});
    cLayoutLinear* knobRow = row({Item(GetKnob(kKnobVolume)), Gap(0.2f), Item(GetKnob(kKnobPan)), Gap(0.2f),
                                  Item(GetKnob(kKnobAttack)), Gap(0.2f), Item(GetKnob(kKnobRelease)), Gap(0.5f),
                                  Item(GetTransposeSpin()), Gap(0.2f), Item(GetPitchSpin())});
    // Seven places hold four rows and the three gaps between them; another row needs two more.
    cLayoutLinear* controls = Column(7);
    for (cLayoutLinear* each : {selectorRow, buttonRow, modeRow, knobRow})
    {
        if (each != selectorRow)
            controls->AddItem(Gap(0.1f));
        controls->AddItem(each);
    }
    cLayoutLinear* side = Column(3);
    SetMargins(side, 4.0f, 8.0f, 4.0f, 8.0f);
    // Room enough for the pad to be played with a thumb.
    side->minimum[kAxisX] = {kSideWidth, kUnitPixels};
    side->AddItem(Item(mDone));
    side->AddItem(Gap(0.1f));
    side->AddItem(Filling(mAudition, 1.0f));
    cLayoutLinear* whole = Row(2);
    whole->AddItem(Stretched(controls, 3.0f));
    whole->AddItem(Stretched(side, 1.5f));
    SetLayout(whole);
    // The selector row takes no part in the separators. The count must stay within kMaxSeparators.
    cLayout* separated[] = {buttonRow, modeRow, knobRow};
    SetSeparatorRows(separated, 3);
}

// Changes the looks alone: neither the button's value nor the module's parameter is touched, so
// callers see to those.
void cTriggerPadEditPopup::ShowBus(int32_t bus)
{
    cGenStringFixed<16> label;
    label.Printf("BUS %d", int(bus + 1));
    mBus->SetName(label.CStr());
    mBus->labelStyle.colour = cTriggerPadTile::BusCaptionColour(bus);
    mTile.bus = bus;
}

void cTriggerPadEditPopup::OnStateChange()
{
    Refresh();
    cTriggerPad* module = Module();
    // Without a module the bus button and the tile keep what they last showed.
    if (!module)
        return;
    mOwner->StopNoteRepeat();
    mOwner->SetVelocity(cTriggerPadUI::kDefaultVelocity);
    const int32_t pad = GetPad();
    const uint32_t id = PadParamId(pad, cTriggerPadData::kParamBus);
    // The identifier depends on the pad, so a tag left from the previous pad would name that pad's
    // bus.
    mBus->SetTag(int32_t(id));
    // Holding the stored value to the button's range also keeps the bus number given to the colour
    // lookup valid.
    mBus->value = ClampTo(module->GetParamInt(id), 0, cTriggerPad::kBusCount - 1);
    ShowBus(mBus->value);
    mTile.padIndex = pad;
    mTile.numberText.Printf("%d", int(pad + 1));
    // The second argument is true for a pad that has no sample.
    mTile.SetName(module->GetActiveSet().pads[pad].name.CStr(), module->GetSample(pad) == nullptr);
}

// The pad is drawn over the audition button, a little wider than high.
void cTriggerPadEditPopup::PlaceTile()
{
    // This runs at every draw, so the tile is placed anew only when the button's rectangle differs
    // from the one last used.
    const cRect button = mAudition->GetRect();
    if (button.xMin == mTileButtonRect.xMin && button.yMin == mTileButtonRect.yMin &&
        button.xMax == mTileButtonRect.xMax && button.yMax == mTileButtonRect.yMax)
        return;
    mTileButtonRect = button;
    // The shorter side sets the height: a button of 100 by 80 gets a tile of 88 by 80, while one
    // of 60 by 100 gets 66 by 60, which stands out 3 pixels on either side.
    const float height = std::min(button.xMax - button.xMin, button.yMax - button.yMin);
    const cRect tile = CentredRect(RectCentre(button), height * kTileAspect, height);
    mTile.SetRect(tile.xMin, tile.yMin, tile.xMax, tile.yMax);
    // Only the width needs clipping, as the height never exceeds the button's.
    mTileGround = {std::max(tile.xMin, button.xMin), tile.yMin, std::min(tile.xMax, button.xMax), tile.yMax};
}

void cTriggerPadEditPopup::OnDone(int32_t, cWidget*) { mOwner->CloseEditPopup(); }

void cTriggerPadEditPopup::OnAudition(int32_t value, cWidget*)
{
    cTriggerPad* module = Module();
    // A repeated value is dropped, so one press posts one note-on and its release one note-off.
    if (!module || (value != 0) == mHeld)
        return;
    mHeld = value != 0;
    if (mHeld)
    {
        cTriggerPadInstrument* instrument = mOwner->GetInstrument();
        // The event outlives the press, so the note-off carries the slot, note and voice
        // identifier of its note-on even if another pad has been selected meanwhile.
        mAuditionNote = cAudioEvent();
        mAuditionNote.type = kAudioEventNoteOn;
        mAuditionNote.flags = kAuditionFlags;
        mAuditionNote.slot = uint8_t(instrument ? instrument->GetSlot() : 0);
        mAuditionNote.SetNote(uint8_t(cTriggerPadWidget::kFirstNote + GetPad()), kAuditionVelocity);
        mAuditionNote.wordB = MakeVoiceId(kVoiceSourceUser);
    }
    else
    {
        mAuditionNote.type = kAudioEventNoteOff;
        mAuditionNote.flags = kAuditionOffFlags;
    }
    module->PostEvent(mAuditionNote);
}

void cTriggerPadEditPopup::OnBusButton(int32_t value, cWidget* button)
{
    // The caption and the tile take the new bus at once, without waiting for a state change.
    ShowBus(value);
    OnIntControl(value, button);
}

bool cTriggerPadEditPopup::Draw(cDrawList& list)
{
    cTriggerPadEditControls::Draw(list);
    // The children go first, as the tile has to lie on top of the audition button.
    DrawChildren(list);
    PlaceTile();
    cTriggerPad* module = Module();
    // Bit n stands for pad n, counted from zero: a mask of 5 means that pads 1 and 3 are sounding.
    const uint32_t sounding = module ? uint32_t(module->GetParamInt(cTriggerPad::kClassSoundingPads)) : 0u;
    cTriggerPadWidget* grid = mOwner->GetPadGrid();
    // Without a grid there is no mute mask, and the pad is shown as not muted.
    const bool muted = grid && ((grid->GetMuteMask() >> GetPad()) & 1u);
    // The pad stands on the pad grid's own ground, on which its name reads.
    list.DrawNinePatch(mTileGround, &gTex8888AtlasTable[TriggerPadSprite::kEditorBackground], nullptr, 0xffffffffu,
                       true);
    mTile.Draw(list, (sounding >> GetPad()) & 1u, muted ? 255 : 0);
    return true;
}
