/*
 * Lays out, draws and handles touches for two rows of instrument cells. OnLayout sets the cell
 * geometry and OnStateChange reads names and icons from the slots, while levels are read afresh at
 * each draw. A touch sets the pressed slot and starts a hold; Draw advances that hold by a frame
 * period, so time passes only as frames are drawn and each step asks for the next one. Taps and
 * long presses both leave through clickDelegate.
 */
#include "app/WidgetInstrumentGrid.h"

#include <algorithm>
#include <cmath>

#include "app/MainScreenSprites.h"
#include "app/SlotInstrument.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "base/FrameRequest.h"
#include "mixer/MixerChannel.h"
#include "platform/FrameTiming.h"
#include "project/ProjectHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/HouseColours.h"
#include "ui/InputManager.h"
#include "ui/UIMetrics.h"

namespace
{
constexpr int32_t kThreePatchAcross = 0x13;
constexpr float kLevelInsetX = 3.0f;
constexpr float kLevelInsetY = 2.0f;
constexpr float kNumberOffset = -10.0f;
constexpr float kIconOffset = 10.0f;
constexpr float kNameLift = 5.0f;
constexpr float kNameShare = 0.8f;
constexpr float kHighlightGrowth = 3.0f;
constexpr float kMarkInset = 1.0f;
constexpr float kMarkTop = 3.0f;
constexpr float kMarkBottom = 5.0f;
constexpr uint32_t kZoomGrey = 0x00c8c8c8;
constexpr float kZoomAlpha = 120.0f;
constexpr float kZoomPower = 5.0f;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

float CellSpriteHeight() { return Sprite(MainScreenSprite::kGridCell)->height; }

bool IsOccupied(int32_t slot) { return GetSlotInstrument(slot) != nullptr; }

// The loudest output of the instrument's mixer channels, 0..1.
float InstrumentLevel(int32_t slot)
{
    const cInstrument* instrument = GetSlotInstrument(slot);
    if (!instrument)
        return 0.0f;
    float level = 0.0f;
    // Channels that are not mixer channels are skipped. Peaks of 0.4 left and 0.7 right give 0.7,
    // and a peak of 1.3 is cut to 1 below, so the level bar cannot outgrow its sprite.
    for (int32_t i = 0; i < instrument->GetChannelCount(); ++i)
        if (const auto* channel = dynamic_cast<const cMixerChannel*>(instrument->GetChannel(i)))
            level = std::max({level, channel->meterLeft, channel->meterRight});
    return ClampTo(level, 0.0f, 1.0f);
}

// Moves each edge on its own: t of 0 gives from, 1 gives to. t is not limited here, so the caller
// must keep it in range.
cRect Lerp(const cRect& from, const cRect& to, float t)
{
    return {from.xMin + (to.xMin - from.xMin) * t, from.yMin + (to.yMin - from.yMin) * t,
            from.xMax + (to.xMax - from.xMax) * t, from.yMax + (to.yMax - from.yMax) * t};
}
} // namespace

cWidgetInstrumentGrid::cWidgetInstrumentGrid()
{
    SetName("InstrumentGrid");
    for (int32_t row = 0; row < 2; ++row)
    {
        mRowImages[row].SetSprites(Sprite(row == 0 ? MainScreenSprite::kGridRow0 : MainScreenSprite::kGridRow1),
                                   nullptr, nullptr);
        mRowImages[row].alignment = kThreePatchAcross;
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        mCells[slot].slot = slot;
        // Slot 0 keeps an empty number, which is why its icon can sit in the centre of the cell
        // instead of beside the number.
        if (slot > 0)
            mCells[slot].number.Printf("%d", slot);
    }
    mNumberFont.Select(GetTextSize(kTextSizeAlert));
    mNameFont.Select(GetTextSize(kTextSizeSmall));
}

cWidgetInstrumentGrid::~cWidgetInstrumentGrid() = default;

// The member serves drawing, the global atomic serves readers elsewhere. Relaxed order is enough
// because the slot number alone is handed over.
void cWidgetInstrumentGrid::SetSelectedSlot(int32_t slot)
{
    mSelectedSlot = slot;
    gSelectedInstrumentSlot.store(slot, std::memory_order_relaxed);
}

void cWidgetInstrumentGrid::OnLayout()
{
    const cRect& rect = GetRect();
    const float cellHeight = CellSpriteHeight();
    mCellWidth = (rect.xMax - rect.xMin) / float(kColumns);
    mRowHeight = (rect.yMax - rect.yMin) / 2.0f;
    // Puts the second row's bottom on the grid's bottom edge. A grid 200 high with cells 80 high
    // gets a pitch of 120: rows at 0 to 80 and 120 to 200, with a gap of 40 between them.
    // mRowHeight is 100 there, half the grid and not the cell's height.
    mRowPitch = std::round(rect.yMax - rect.yMin - cellHeight);
    // Slots run along the rows: slot 11 is row 1, column 3. The row images below take their edges
    // from these cells, so the cells must be placed first.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        LayoutCell(mCells[slot], slot / kColumns, slot % kColumns);
    for (int32_t row = 0; row < 2; ++row)
    {
        const cRect& first = mCells[row * kColumns].rect;
        const cRect& last = mCells[row * kColumns + kColumns - 1].rect;
        mRowImages[row].Layout({first.xMin, first.yMin, last.xMax, first.yMax}, {0.0f, 0.0f});
    }
}

void cWidgetInstrumentGrid::LayoutCell(cCell& cell, int32_t row, int32_t column)
{
    const cRect& rect = GetRect();
    const float x = rect.xMin + float(column) * mCellWidth;
    const float y = rect.yMin + float(row) * mRowPitch;
    // One unit wider than its column, so neighbouring cells overlap by that much.
    cell.rect = {x, y, x + mCellWidth + 1.0f, y + CellSpriteHeight()};
    const cAtlasSprite* bar = Sprite(MainScreenSprite::kGridLevelBar);
    cell.levelRect = {x + kLevelInsetX, y + kLevelInsetY, x + kLevelInsetX + bar->width,
                      y + kLevelInsetY + bar->height};
    const cVector2 centre = RectCentre(cell.rect);
    cell.numberPosition = {centre.X + kNumberOffset, centre.Y};
    cell.namePosition = {centre.X, cell.rect.yMin - kNameLift};
    // The icon is placed here and in OnStateChange, so it follows both a new size and a new
    // instrument.
    if (cell.icon)
        cell.iconRect = SpriteRectAt(cell.icon, cell.slot == 0 ? centre.X : centre.X + kIconOffset, centre.Y);
}

// Drops any press or hold, since the slot under the finger may now hold something else, then reads
// every cell's instrument again.
void cWidgetInstrumentGrid::OnStateChange()
{
    mPressedSlot = mLongPressedSlot = mHoldCell = -1;
    mHoldTime = 0.0f;
    for (cCell& cell : mCells)
    {
        const cInstrument* instrument = GetSlotInstrument(cell.slot);
        const int32_t icon = instrument ? instrument->GetPackage()->GetGridIconSprite() : -1;
        cell.name.AssignCStr(instrument ? instrument->GetName() : "");
        // The cut depends on mCellWidth, so a layout has to come first: a cell 100 wide allows a
        // name of 80.
        if (instrument)
            mNameFont.TruncateEnd(cell.name, kNameShare * mCellWidth);
        // A negative sprite number means no icon; drawing and layout then skip it.
        cell.icon = icon >= 0 ? Sprite(icon) : nullptr;
        cell.iconRect = {0.0f, 0.0f, 0.0f, 0.0f};
        if (cell.icon)
        {
            const cVector2 centre = RectCentre(cell.rect);
            cell.iconRect = SpriteRectAt(cell.icon, cell.slot == 0 ? centre.X : centre.X + kIconOffset, centre.Y);
        }
    }
}

// -1 outside the two rows: far above or below the grid, or in the gap
// between the rows' cells.
int32_t cWidgetInstrumentGrid::SlotAt(const cVector2& point)
{
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    // Guards the divisions below while the grid has no size.
    if (width <= 0.0f || height <= 0.0f)
        return -1;
    // Presses count up to half a row above or below the grid, so a finger that strays a little
    // keeps its cell.
    const float halfRow = mRowHeight * 0.5f;
    if (point.Y < rect.yMin - halfRow || point.Y > rect.yMax + halfRow)
        return -1;
    const float cellHeight = CellSpriteHeight();
    if (point.Y > rect.yMin + cellHeight && point.Y < rect.yMin + mRowPitch)
        return -1;
    // The clamps give points beyond an edge to the nearest cell. In a grid 800 by 200, the point
    // 350, 150 from the corner gives row 1 and column 3, so slot 11.
    const int32_t row = ClampTo(int32_t((point.Y - rect.yMin) / height * 2.0f), 0, 1);
    const int32_t column = ClampTo(int32_t((point.X - rect.xMin) / width * float(kColumns)), 0, kColumns - 1);
    return row * kColumns + column;
}

// Slot 0, empty cells and points outside change the pressed slot but leave the last instrument
// slot as it was.
void cWidgetInstrumentGrid::TakePress(const cVector2& point)
{
    mPressedSlot = SlotAt(point);
    if (mPressedSlot > 0 && IsOccupied(mPressedSlot))
        mLastInstrumentSlot = mPressedSlot;
}

bool cWidgetInstrumentGrid::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Until the grid has captured the touch, it takes only a press that begins inside its margin.
    // After that it follows the finger anywhere.
    if (captor != this)
    {
        cRect reach = GetRect();
        reach.Grow(kTouchMargin, kTouchMargin, kTouchMargin, kTouchMargin);
        if (type != kTouchDown || !reach.Contains(touch->position))
            return false;
    }
    switch (type)
    {
    case kTouchDown:
        TakePress(touch->position);
        CaptureTouch(touch->id);
        mHoldCell = mPressedSlot;
        mHoldTime = 0.0f;
        break;
    case kTouchMove:
        TakePress(touch->position);
        // Sliding to another cell starts the hold again, so the full time must be spent on one
        // cell. The time of 0 also removes the ghost.
        if (mPressedSlot != mHoldCell)
        {
            mHoldCell = mPressedSlot;
            mHoldTime = 0.0f;
        }
        break;
    case kTouchUp:
        TakePress(touch->position);
        // A long press has already been reported: its release is not a tap.
        if (mPressedSlot != -1 && mLongPressedSlot == -1)
            clickDelegate.Invoke(int32_t(kTap), mPressedSlot);
        // Cleared after the report, which still needs the pressed slot.
        mPressedSlot = mLongPressedSlot = -1;
        mHoldTime = 0.0f;
        break;
    default:
        break;
    }
    return true;
}

// Ends the press without reporting a tap; the hold cell goes too, so no ghost is left to draw.
void cWidgetInstrumentGrid::CancelInput()
{
    mPressedSlot = -1;
    mHoldTime = 0.0f;
    mHoldCell = -1;
}

void cWidgetInstrumentGrid::AdvanceHold()
{
    // A finished hold stops here: it counts no further, asks for no more frames and reports
    // nothing again.
    if (mPressedSlot == -1 || mHoldTime >= kLongPressSeconds)
        return;
    mHoldTime += gFramePeriod;
    RequestFrame();
    // Frame periods summed in floats fall a hair short of the hold.
    if (mHoldTime < kLongPressSeconds - 1e-4f)
        return;
    // Set to the exact limit so that the test at the top ends the hold; the sum itself may lie
    // just below it. The slot is recorded before the delegate runs, and the release then sees that
    // this press was not a tap.
    mHoldTime = kLongPressSeconds;
    mLongPressedSlot = mPressedSlot;
    clickDelegate.Invoke(int32_t(kLongPress), mPressedSlot);
}

bool cWidgetInstrumentGrid::Draw(cDrawList& list)
{
    // Comes first so that the highlight and the ghost show this frame's state, including a long
    // press that completes now.
    AdvanceHold();
    for (const cImage& image : mRowImages)
        image.Draw(image.drawRect, list, false);
    // A long-pressed cell wins over a pressed one, and that over the selected one. Only one cell
    // is lit at a time.
    const int32_t highlighted = mLongPressedSlot != -1 ? mLongPressedSlot
                                                       : (mPressedSlot != -1 ? mPressedSlot : mSelectedSlot);
    for (const cCell& cell : mCells)
        DrawCell(list, cell, highlighted);
    // The setter takes any number, so the range is checked before it indexes the cells; 0 means no
    // mark.
    if (mLastInstrumentSlot >= 1 && mLastInstrumentSlot < kSlotCount)
    {
        const cRect& cell = mCells[mLastInstrumentSlot].rect;
        list.FillRect({cell.xMin + kMarkInset, cell.yMax + kMarkTop, cell.xMax - kMarkInset, cell.yMax + kMarkBottom},
                      HouseColour::kLit);
    }
    if (mHoldTime > 0.0f)
        DrawZoom(list);
    return false;
}

void cWidgetInstrumentGrid::DrawCell(cDrawList& list, const cCell& cell, int32_t highlighted)
{
    // The highlight is drawn before the cell and reaches 3 units beyond it on each side, so it
    // shows as a rim around it.
    if (cell.slot == highlighted)
    {
        cRect glow = cell.rect;
        glow.Grow(kHighlightGrowth, kHighlightGrowth, kHighlightGrowth, kHighlightGrowth);
        list.DrawNinePatch(glow, Sprite(MainScreenSprite::kGridCellHighlight), nullptr, HouseColour::kWhite, true);
    }
    list.DrawNinePatch(cell.rect, Sprite(MainScreenSprite::kGridCell), nullptr, HouseColour::kWhite, true);
    DrawLevel(list, cell);
    if (cell.icon)
        DrawSprite(list, cell.icon, cell.iconRect, HouseColour::kWhite);
    cTextBatch& text = list.GetTextBatch();
    text.DrawTextAligned(cell.numberPosition.X, cell.numberPosition.Y, list.depth, mNumberFont,
                         HouseColour::kLightLabel, kTextAlignCentreX | kTextAlignCentreY, cell.number.CStr());
    text.DrawTextAligned(cell.namePosition.X, cell.namePosition.Y, list.depth, mNameFont, HouseColour::kDarkText,
                         kTextAlignCentreX | kTextAlignBottom, cell.name.CStr());
}

void cWidgetInstrumentGrid::DrawLevel(cDrawList& list, const cCell& cell)
{
    const float level = InstrumentLevel(cell.slot);
    if (level <= 0.0f)
        return;
    const cAtlasSprite* bar = Sprite(MainScreenSprite::kGridLevelBar);
    const cRect& full = cell.levelRect;
    // The quad and its texture are cut by the same share, which uncovers the bar from the bottom
    // without squeezing it. At a level of 0.25 a bar 40 high draws its lowest 10 units with the
    // lowest quarter of the sprite.
    const float top = full.yMax - (full.yMax - full.yMin) * level;
    const float v0 = bar->v1 - (bar->v1 - bar->v0) * level;
    list.DrawQuad({full.xMin, top, full.xMax, full.yMax}, {bar->u0, v0}, {bar->u1, bar->v1}, HouseColour::kWhite, 0);
}

void cWidgetInstrumentGrid::DrawZoom(cDrawList& list)
{
    if (mHoldCell < 0)
        return;
    // The factor 4/3 is one over kLongPressSeconds and must change with it. Halfway, at 0.375 s, f
    // is 0.5, t about 0.03 and alpha 60: the ghost has barely left its cell. At 0.75 s it fills
    // the dialogue's rectangle with alpha 120.
    const float f = mHoldTime * 4.0f / 3.0f;
    const float t = std::pow(f, kZoomPower);
    const uint32_t alpha = uint32_t(ClampTo(f * kZoomAlpha, 0.0f, 255.0f));
    // The grey leaves its top byte zero, so the alpha can be merged in there.
    list.FillRect(Lerp(mCells[mHoldCell].rect, mDialogueRect, t), (alpha << 24) | kZoomGrey);
}
