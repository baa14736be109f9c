/*
 * Turns touches and computer keys into note or mute events for the pad module and draws the tiles
 * from what the module reports. HandleTouch and HandleKey keep an accepted press in a pool node,
 * with its last event and the mode it began in; the later slide, release or cancel works from that
 * node, not from the mode of the moment. The mute mask is shared: OnStateChange reloads it from
 * the module, ToggleMute changes it at once and Draw reads it. The owner supplies the module, the
 * velocity and the choice between playing and selecting.
 */
#include "instruments/pads/ui/TriggerPadWidget.h"

#include <cmath>

#include "audio/Transport.h"
#include "base/ProjectModified.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr int32_t kGridSize = 4;
constexpr int32_t kNoPad = -1;
// Scan codes of the rows, top row first: 1-4, then the first four letters
// of the top, middle and bottom letter rows.
constexpr int32_t kRowScanCodes[kGridSize] = {2, 16, 30, 44};

// The mute word covers all pads in one value, so its id has a kind but no pad or parameter.
constexpr uint32_t kMuteWordId = cTriggerPad::kClassSet | (cTriggerPadSet::kKindMuteWord << 8);
constexpr uint32_t kSoundingPadsId = cTriggerPad::kClassSoundingPads;
constexpr int32_t kMutedAlpha = 255;
constexpr int32_t kMuteModeAlpha = 70;
constexpr uint32_t kPhoneOutline = 0x00646464;
constexpr uint32_t kOutline = 0xff969696;
constexpr uint32_t kEditedOutline = 0xff202020;

uint32_t PadSetId(uint32_t kind, int32_t pad, int32_t parameter)
{
    return cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(kind, pad, parameter));
}

// Rows count from the bottom here: column 2 of row 1 is pad 6.
int32_t PadOfCell(int32_t column, int32_t row) { return column + kGridSize * row; }

// A captured finger may leave the grid, and the clamp keeps it on the border cell: 4.3 gives 3 and
// -1.7 gives 0.
int32_t ClampCell(float value) { return ClampTo(int32_t(value), 0, kGridSize - 1); }
} // namespace

int32_t cTriggerPadWidget::PadOfScanCode(int32_t scanCode)
{
    if (scanCode < 0 || scanCode >= kKeyMapSize)
        return kNoPad;
    for (int32_t rowFromTop = 0; rowFromTop < kGridSize; ++rowFromTop)
    {
        // The four keys of a row have consecutive scan codes, so the difference is the column.
        // Code 17 is column 1 of the second row from the top, which is row 2 from the bottom: pad
        // 9.
        const int32_t column = scanCode - kRowScanCodes[rowFromTop];
        if (column >= 0 && column < kGridSize)
            return PadOfCell(column, kGridSize - 1 - rowFromTop);
    }
    return kNoPad;
}

cTriggerPadWidget::cTriggerPadWidget(cTriggerPadUI* owner)
    : mOwner(owner)
    , mHeldTouches(kHeldCapacity)
    , mHeldKeys(kHeldCapacity)
{
    SetName("Pads");
    ModifyFlags(kWidgetAcceptsKeys, 0, false);
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
    {
        mTiles[pad].padIndex = pad;
        // Labels count from 1 while pad indices count from 0.
        mTiles[pad].numberText.Printf("%d", int(pad + 1));
    }
}

cTriggerPadWidget::~cTriggerPadWidget() = default;

cTriggerPad* cTriggerPadWidget::Module() const { return mOwner ? mOwner->GetModule() : nullptr; }

// ------------------------------------------------------------------- events

void cTriggerPadWidget::PostNoteOn(cAudioEvent& event, int32_t pad)
{
    // Needs a module, which HandleTouch and HandleKey check for before a press or slide gets here.
    // The event is built in the held node so that PostNoteOff can send it again later.
    cTriggerPadInstrument* instrument = mOwner->GetInstrument();
    event = cAudioEvent();
    event.type = kAudioEventNoteOn;
    event.slot = uint8_t(instrument ? instrument->GetSlot() : 0);
    // Pads 0 to 15 become notes 48 to 63. The velocity is read at each note on, so a change
    // applies from the next press or slide.
    event.SetNote(uint8_t(kFirstNote + pad), uint8_t(mOwner->GetVelocity()));
    event.wordB = MakeVoiceId(kVoiceSourceUser);
    Module()->PostEvent(event);
}

void cTriggerPadWidget::PostNoteOff(cAudioEvent& event)
{
    // Only the type changes. Slot, note and voice id stay those of the note on, so the release
    // names the same voice even if the owner's settings have changed since.
    event.type = kAudioEventNoteOff;
    if (cTriggerPad* module = Module())
        module->PostEvent(event);
}

void cTriggerPadWidget::ToggleMute(int32_t pad)
{
    MarkProjectModified();
    // Flipped here first, so the next Draw shows the change without asking the module. With a mask
    // of 5, pad 2 gives 1 and the event below carries 0.
    mMuteMask ^= 1u << pad;
    const bool muted = (mMuteMask >> pad) & 1u;
    // Sends the resulting state rather than a request to flip, so the module's bit ends up equal
    // to this one.
    if (cTriggerPad* module = Module())
        module->PostEvent(MakeSetIntEvent(PadSetId(cTriggerPadSet::kKindMuteBit, pad, 0), muted ? 1 : 0));
}

// --------------------------------------------------------------------- touch

void cTriggerPadWidget::CellAt(const cVector2& point, int32_t& column, int32_t& row)
{
    const cRect& rect = GetRect();
    // Rows are measured upwards from yMax, the bottom edge. In a grid 400 high, a point 250 above
    // the bottom comes to 2.5 and lies in row 2.
    row = ClampCell((rect.yMax - point.Y) / (rect.yMax - rect.yMin) * float(kGridSize));
    column = ClampCell((point.X - rect.xMin) / (rect.xMax - rect.xMin) * float(kGridSize));
}

cTriggerPadWidget::tTouchNode* cTriggerPadWidget::FindTouch(int32_t id) const
{
    for (tTouchNode* node = mHeldTouches.First(); node; node = node->next)
        if (node->value.touchId == id)
            return node;
    return nullptr;
}

cTriggerPadWidget::tKeyNode* cTriggerPadWidget::FindKey(int32_t scanCode) const
{
    for (tKeyNode* node = mHeldKeys.First(); node; node = node->next)
        if (node->value.scanCode == scanCode)
            return node;
    return nullptr;
}

bool cTriggerPadWidget::PressTouch(cTouch* touch, int32_t column, int32_t row)
{
    // Captured before the owner is asked, so that the moves and the release come here even when
    // the press only selects a pad.
    CaptureTouch(touch->id);
    const int32_t pad = PadOfCell(column, row);
    // A press that selects takes no node, so the rest of its gesture finds nothing to move or
    // release.
    if (!mOwner->HandlePadSelect(pad))
        return true;
    // A finger beyond the pool is held but plays nothing.
    tTouchNode* node = mHeldTouches.Take();
    if (!node)
        return true;
    cHeldTouch& held = node->value;
    held.touchId = touch->id;
    held.column = column;
    held.row = row;
    held.pad = pad;
    // Fixed for the whole gesture: if mute mode changes under the finger, a note already begun
    // still gets its note off, and a muting slide goes on muting.
    held.muteMode = mOwner->IsMuteMode() ? 1 : 0;
    if (held.muteMode)
        ToggleMute(pad);
    else
        PostNoteOn(held.event, pad);
    return true;
}

// A finger sliding in mute mode toggles each pad it passes along its row or
// column once; a diagonal step toggles only the pad it lands on.
void cTriggerPadWidget::ToggleAlong(const cHeldTouch& held, int32_t column, int32_t row)
{
    if (column == held.column && row != held.row)
    {
        const int32_t step = row > held.row ? 1 : -1;
        // Starts one step past the old cell, which was toggled when the finger reached it, and
        // ends on the new one. From row 0 to row 3 in column 1 this toggles pads 5, 9 and 13, but
        // not pad 1.
        for (int32_t r = held.row + step; r != row + step; r += step)
            ToggleMute(PadOfCell(column, r));
    }
    else if (row == held.row && column != held.column)
    {
        const int32_t step = column > held.column ? 1 : -1;
        for (int32_t c = held.column + step; c != column + step; c += step)
            ToggleMute(PadOfCell(c, row));
    }
    else
    {
        // Both column and row have changed here, because MoveTouch returns before this when the
        // cell is the same.
        ToggleMute(PadOfCell(column, row));
    }
}

void cTriggerPadWidget::MoveTouch(tTouchNode* node, int32_t column, int32_t row)
{
    cHeldTouch& held = node->value;
    const int32_t pad = PadOfCell(column, row);
    // Movement inside one pad must neither restart its note nor flip its mute again.
    if (pad == held.pad)
        return;
    if (held.muteMode)
    {
        ToggleAlong(held, column, row);
    }
    else
    {
        // The note off has to go first, because PostNoteOn overwrites the event that describes the
        // old note.
        PostNoteOff(held.event);
        PostNoteOn(held.event, pad);
    }
    // The old cell is replaced only now, since ToggleAlong needs it as the start of its path.
    held.pad = pad;
    held.column = column;
    held.row = row;
}

bool cTriggerPadWidget::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!Module() || !HasFlags(kWidgetShown))
        return false;
    // Only a press inside the grid can start a gesture. Once captured, the finger is followed
    // outside as well.
    if (captor != this && (type != kTouchDown || !GetRect().Contains(touch->position)))
        return false;
    int32_t column = 0, row = 0;
    CellAt(touch->position, column, row);
    if (type == kTouchDown)
        return PressTouch(touch, column, row);
    tTouchNode* node = FindTouch(touch->id);
    // This finger selected a pad or found the pool full. Its events are still consumed.
    if (!node)
        return true;
    if (type == kTouchMove)
    {
        MoveTouch(node, column, row);
    }
    else if (type == kTouchUp)
    {
        // A muting gesture has posted no note on, so it owes no note off. The node goes back to
        // the pool only after its event has been used.
        if (!node->value.muteMode)
            PostNoteOff(node->value.event);
        mHeldTouches.Release(node);
    }
    return true;
}

// ----------------------------------------------------------------------- keys

bool cTriggerPadWidget::HandleKey(const cKeyEvent* event)
{
    if (!HasFlags(kWidgetTakesKeys) || !Module() || event->character != -1)
        return false;
    const int32_t pad = PadOfScanCode(event->scanCode);
    if (pad == kNoPad)
        return false;
    // Action 1 presses and action 0 releases. Any other action on a pad key is consumed without
    // effect.
    if (event->action == 1)
    {
        // Keys do not ask HandlePadSelect, so they play or mute even while the EDIT tab makes
        // touches select. With the pool full the key is consumed silently.
        if (tKeyNode* node = mHeldKeys.Take())
        {
            cHeldKey& held = node->value;
            held.scanCode = event->scanCode;
            held.pad = pad;
            held.muteMode = mOwner->IsMuteMode() ? 1 : 0;
            if (held.muteMode)
                ToggleMute(pad);
            else
                PostNoteOn(held.event, pad);
        }
    }
    else if (event->action == 0)
    {
        if (tKeyNode* node = FindKey(event->scanCode))
        {
            if (!node->value.muteMode)
                PostNoteOff(node->value.event);
            mHeldKeys.Release(node);
        }
    }
    return true;
}

// No pad keeps sounding for a release that will never come.
void cTriggerPadWidget::CancelInput()
{
    // Taking the first node each time empties the list without stepping through nodes that are
    // being removed. Mutes already toggled stay as they are.
    while (tTouchNode* node = mHeldTouches.First())
    {
        if (!node->value.muteMode)
            PostNoteOff(node->value.event);
        mHeldTouches.Release(node);
    }
    while (tKeyNode* node = mHeldKeys.First())
    {
        if (!node->value.muteMode)
            PostNoteOff(node->value.event);
        mHeldKeys.Release(node);
    }
}

// ------------------------------------------------------------------ refresh

void cTriggerPadWidget::OnStateChange()
{
    cTriggerPad* module = Module();
    if (!module)
        return;
    // Lets events already posted take effect before the read, so that a mute just sent by
    // ToggleMute is not replaced by its older value.
    module->WaitForEvents();
    mMuteMask = uint32_t(module->GetParamInt(kMuteWordId));
    const cTriggerPadSet& set = module->GetActiveSet();
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
    {
        cTriggerPadTile& tile = mTiles[pad];
        tile.bus = module->GetParamInt(PadSetId(cTriggerPadSet::kKindPad, pad, cTriggerPadData::kParamBus));
        tile.glow = 0.0f;
        tile.SetName(set.pads[pad].name.CStr(), module->GetSample(pad) == nullptr);
    }
}

// Each tile sits 4 pixels below its cell.
void cTriggerPadWidget::OnLayout()
{
    const cRect& rect = GetRect();
    const float width = (rect.xMax - rect.xMin) / float(kGridSize);
    const float height = (rect.yMax - rect.yMin) / float(kGridSize);
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
    {
        const float x = rect.xMin + float(pad % kGridSize) * width;
        // The row is counted up from the bottom edge, and the extra 1 gives the tile's top. Pad 6
        // starts two widths from the left and two heights above the bottom, less the shift.
        const float y = rect.yMax - float(pad / kGridSize + 1) * height + 4.0f;
        mTiles[pad].SetRect(x, y, x + width, y + height, cTriggerPadTile::OutlineReach());
    }
}

bool cTriggerPadWidget::Draw(cDrawList& list)
{
    cTriggerPad* module = Module();
    if (!module)
        return true;
    // One bit per pad, read once so that all tiles of a frame show the same moment.
    const uint32_t sounding = uint32_t(module->GetParamInt(kSoundingPadsId));
    uint32_t outline = kOutline;
    int32_t edited = kNoPad;
    if (GetDisplayMetrics().deviceClass == kDeviceClassPhone)
    {
        const int32_t blink = cWidgetManager::GetInstance() ? cWidgetManager::GetInstance()->GetBlinkAlpha() : 0;
        // The phone colour has no alpha of its own, so the blink is put into the top byte. Blink 0
        // gives 80 and 255 gives 250: the outline never vanishes.
        outline = kPhoneOutline | (uint32_t(blink * 170 / 255 + 80) << 24);
    }
    else
    {
        // Asked only off the phone, where the edit panel can be showing a pad; on the phone no
        // tile gets the edited outline.
        edited = mOwner->GetEditedPad();
    }
    const bool editTab = mOwner->IsEditTabOn(), muteMode = mOwner->IsMuteMode();
    const cAtlasSprite* frame = &gTex8888AtlasTable[TriggerPadSprite::kPadOutline];
    const float grow = cTriggerPadTile::OutlineReach();
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
    {
        cTriggerPadTile& tile = mTiles[pad];
        if (editTab)
        {
            cRect around = tile.GetLitImage().layoutRect;
            around.Grow(grow, grow, grow, grow);
            // Drawn before the tile, so the tile lies over its outline.
            list.DrawNinePatch(around, frame, nullptr, pad == edited ? kEditedOutline : outline, false);
        }
        const bool muted = (mMuteMask >> pad) & 1u;
        // A muted pad gets 255 whatever the mode, the others get 70 while mute mode is on and 0
        // otherwise.
        tile.Draw(list, (sounding >> pad) & 1u, muted ? kMutedAlpha : muteMode ? kMuteModeAlpha : 0);
    }
    // Relaxed order is enough, since the value only decides whether the marker is drawn.
    if (gTransport.eraseKeys.load(std::memory_order_relaxed))
    {
        const cRect& rect = GetRect();
        DrawRecordBlinkMarker(list, rect.xMin + 5.0f, rect.yMin + 10.0f);
    }
    return false;
}
