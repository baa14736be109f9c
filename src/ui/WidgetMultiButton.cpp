/*
 * Lays out, draws and takes touches for a grid of items that share one normal and one lit look. A
 * layout copies the template looks into the items, fits the grid rect, hands it to the touch
 * helper and assigns items to cells. The helper reports cells through OnCell, which finds the item
 * in the map made by PlaceItems, updates the selection and calls the delegate. Drawing reads the
 * placed rects and the helper's touch state. A layout must therefore come first: until then the
 * cell map holds -1 and OnCell chooses nothing.
 */
#include "ui/WidgetMultiButton.h"

#include <algorithm>
#include <cmath>

#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"

namespace
{
constexpr int32_t kCaptionAlignment = kTextAlignAbove;
constexpr int32_t kPaintRecords = 4;

float SpriteWidth(const cImage& image) { return image.sprite ? image.sprite->width : 0.0f; }
float SpriteHeight(const cImage& image) { return image.sprite ? image.sprite->height : 0.0f; }

// Where a span of a length sits between low and high by an alignment code.
float AlignedStart(uint32_t alignment, float low, float high, float length)
{
    if (alignment == kAlignStart)
        return low;
    if (alignment == kAlignEnd)
        return high - length;
    // Any other code centres the span: low 10, high 110 and length 40 give 60 - 20 = 40.
    return (low + high) * 0.5f - length * 0.5f;
}

// The template's look without its laid-out rects.
void CopyLook(cImage& item, const cImage& look)
{
    // The assignment below overwrites the whole image, so the placed rects and the type are saved
    // around it. Without this a state change, which does no layout of its own, would lose the
    // item's place.
    const cRect layoutRect = item.layoutRect, drawRect = item.drawRect;
    const int32_t type = item.type;
    item = look;
    item.layoutRect = layoutRect;
    item.drawRect = drawRect;
    item.type = type;
}

float SnapIcon(float value) { return std::floor(value + 0.5f); }
} // namespace

// Columns and rows are raised to at least 1, so the layout's divisions and the use of
// items.front() hold for any arguments.
cWidgetMultiButton::cWidgetMultiButton(int32_t columns, int32_t rows, uint32_t flags)
    : mFlags(flags)
    , mColumns(std::max(columns, 1))
    , mRows(std::max(rows, 1))
    , mHelper(this, this)
{
    // One entry per cell. The entries also serve as the cell map, so the vector must not become
    // shorter than columns times rows.
    items.resize(size_t(mColumns) * size_t(mRows));
    captionStyle.alignment = kCaptionAlignment;
    // The paint flag is the same bit as toggle mode, so a toggle grid walks with four touch
    // records while single select and command grids get one.
    const uint32_t mode = ((flags & kMultiPaint) ? kGridWalk : 0u) | ((flags & kMultiTrack) ? kGridTrack : 0u);
    mHelper.SetGrid(mColumns, mRows, (flags & kMultiPaint) ? kPaintRecords : 1, mode);
}

cWidgetMultiButton::~cWidgetMultiButton() = default;

void cWidgetMultiButton::SetFirstItemVisible(bool visible)
{
    cItem& first = items.front();
    if (first.visible == uint8_t(visible))
        return;
    first.visible = uint8_t(visible);
    // When hidden items keep their places no rect changes, and the visibility test in Draw is
    // enough.
    if (!(mFlags & kMultiKeepHiddenPlaces))
        ModifyFlags(kWidgetLayoutDirty, 0, false);
}

void cWidgetMultiButton::OnCell(int32_t column, int32_t row)
{
    // Cell and item numbers differ once an item is hidden. With 3 columns and item 0 hidden,
    // column 1 of row 1 is cell 4, which holds item 5.
    const int32_t index = items[size_t(row * mColumns + column)].itemAtPosition;
    // Cells left over after the last placed item hold -1.
    if (index < 0 || !items[size_t(index)].enabled)
        return;
    cItem& item = items[size_t(index)];
    switch (SelectionMode())
    {
    case kMultiSingleSelect:
        item.on = 0;
        // Single select keeps its choice in selectedItem alone. It is stored before the delegate
        // runs, so a handler that reads it sees the new choice, or -1 after a deselect.
        selectedItem = (mFlags & kMultiDeselect) && selectedItem == index ? -1 : index;
        selectionDelegate.Invoke(selectedItem, this);
        break;
    case kMultiToggle:
        item.on = !item.on;
        // In toggle mode this only records the last item toggled; the lit look comes from the
        // item's own on state.
        selectedItem = index;
        selectionDelegate.Invoke(index, this);
        break;
    case kMultiCommand:
        // selectedItem is left alone here, so an item the owner has put there stays lit in command
        // mode.
        item.on = 0;
        selectionDelegate.Invoke(index, this);
        break;
    default:
        break;
    }
}

void cWidgetMultiButton::OnStateChange()
{
    // Both looks are overwritten for all items, hidden ones too. A sprite or colour set directly
    // on an item's image is lost here, so lasting changes belong in the templates.
    for (cItem& item : items)
    {
        CopyLook(item.litImage, litTemplate);
        CopyLook(item.normalImage, normalTemplate);
    }
}

void cWidgetMultiButton::OnLayout()
{
    // The looks must be in place first, because PlaceItems lays out the images with the sprites
    // copied here. The dirty flag is then cleared, as its work is done.
    OnStateChange();
    ModifyFlags(0, kWidgetStateDirty, false);
    FitGridRect();
    mHelper.SetRect(mGridRect);

    const float gridWidth = mGridRect.xMax - mGridRect.xMin, gridHeight = mGridRect.yMax - mGridRect.yMin;
    const float columns = float(mColumns), rows = float(mRows);
    cVector2 cell, gaps;
    if (mFlags & kMultiSpriteWidth)
    {
        cell.X = SpriteWidth(litTemplate);
        // The space left over is shared between the gaps, and a negative gap overlaps the cells:
        // width 100 with three 40-wide sprites gives (100 - 120) / 2 = -10, so cells start at 0,
        // 30 and 60. The lower limit keeps the pitch from going negative, and a single column
        // avoids a division by zero.
        gaps.X = mColumns > 1 ? std::max((gridWidth - columns * cell.X) / (columns - 1.0f), -cell.X) : 0.0f;
    }
    else
    {
        gaps.X = gap.X;
        // Here the gap is fixed and the cells share the rest: width 320, three columns and gap 10
        // give (320 - 20) / 3 = 100.
        cell.X = (gridWidth - (columns - 1.0f) * gaps.X) / columns;
    }
    if (mFlags & kMultiSpriteHeight)
    {
        cell.Y = SpriteHeight(litTemplate);
        gaps.Y = mRows > 1 ? (gridHeight - rows * cell.Y) / (rows - 1.0f) : 0.0f;
        // Rows are made shorter where columns would overlap: height 90 with three 40-high sprites
        // and gap 0 would need a gap of -15, so the gap stays 0 and each cell becomes 30 high.
        if (gaps.Y < gap.Y)
        {
            gaps.Y = gap.Y;
            cell.Y = gridHeight / rows;
        }
    }
    else
    {
        gaps.Y = gap.Y;
        cell.Y = (gridHeight - (rows - 1.0f) * gaps.Y) / rows;
    }
    // PlaceItems reads the pitch, so it has to be set before that call.
    mPitch = {cell.X + gaps.X, cell.Y + gaps.Y};
    PlaceItems(cell, gaps);

    mGridOrigin = {mGridRect.xMin - RoundAway(gaps.X) * 0.5f, mGridRect.yMin - RoundAway(gaps.Y) * 0.5f};
    mCaptionRect = mGridRect;
    MoveRect(mCaptionRect, captionStyle.offsetX, captionStyle.offsetY);
    mTouchRect = mGridRect;
    mTouchRect.Grow(touchMargins[0], touchMargins[1], touchMargins[2], touchMargins[3]);
}

// The background's sprite gives the grid; without one, a single column
// (row) of sprite-sized cells is narrowed (shortened) to the sprite.
void cWidgetMultiButton::FitGridRect()
{
    const cRect& rect = GetRect();
    if (background.sprite)
    {
        background.Layout(rect, {0.0f, 0.0f});
        mGridRect = background.layoutRect;
        return;
    }
    mGridRect = rect;
    // Bits 16 to 19 of the anchor word choose the horizontal alignment, bits 20 to 23 the vertical
    // one.
    const uint32_t anchors = GetAnchorWord();
    if (mColumns == 1 && (mFlags & kMultiSpriteWidth))
    {
        const float width = std::max(SpriteWidth(litTemplate), SpriteWidth(normalTemplate));
        // Only the start is rounded; the end is derived from it, so the grid keeps the exact width
        // of the wider sprite.
        mGridRect.xMin = RoundAway(AlignedStart((anchors >> 16) & 0xf, rect.xMin, rect.xMax, width));
        mGridRect.xMax = mGridRect.xMin + width;
    }
    if (mRows == 1 && (mFlags & kMultiSpriteHeight))
    {
        const float height = std::max(SpriteHeight(litTemplate), SpriteHeight(normalTemplate));
        mGridRect.yMin = RoundAway(AlignedStart((anchors >> 20) & 0xf, rect.yMin, rect.yMax, height));
        mGridRect.yMax = mGridRect.yMin + height;
    }
}

// Items take the grid's cells in row-major order, skipping hidden ones
// unless they keep their places; edges are rounded so neighbours meet.
void cWidgetMultiButton::PlaceItems(const cVector2& cell, const cVector2& gaps)
{
    // Both numbers are reset first, or cells past the last placed item would still point at items
    // from an earlier layout.
    for (cItem& item : items)
        item.itemAtPosition = item.position = -1;
    const float roundedGapX = RoundAway(gaps.X), roundedGapY = RoundAway(gaps.Y);
    const float x0 = mGridRect.xMin, y0 = mGridRect.yMin;
    float runningX = x0, runningY = y0;
    int32_t position = 0;
    for (size_t index = 0; index < items.size(); ++index)
    {
        cItem& item = items[index];
        if (!item.visible && !(mFlags & kMultiKeepHiddenPlaces))
            continue;
        const int32_t column = position % mColumns, row = position / mColumns;
        // This entry belongs to the cell, not to the item being placed. The position never runs
        // ahead of the index, so the entry exists.
        items[size_t(position)].itemAtPosition = int32_t(index);
        item.position = position;
        cRect rect;
        if (mFlags & kMultiSpriteWidth)
        {
            // Sprite-wide cells round their start and keep the exact sprite width, so the image is
            // not stretched by rounding.
            rect.xMin = RoundAway(float(column) * mPitch.X + x0);
            rect.xMax = rect.xMin + cell.X;
        }
        else
        {
            // Stretched cells start where the previous one ended plus the rounded gap. Width 100
            // in three columns puts the unrounded ends near 33.3 and 66.7, and the next cell
            // reuses the rounded value, leaving no seam.
            rect.xMin = runningX;
            rect.xMax = RoundAway(float(column) * mPitch.X + x0 + cell.X);
        }
        if (mFlags & kMultiSpriteHeight)
        {
            rect.yMin = runningY;
            rect.yMax = RoundAway(float(row) * mPitch.Y + y0 + cell.Y);
        }
        else
        {
            rect.yMin = RoundAway(float(row) * mPitch.Y + y0);
            rect.yMax = rect.yMin + cell.Y;
        }
        // Both images are laid out in the same cell, so lighting an item needs no new layout.
        item.litImage.Layout(rect, {0.0f, 0.0f});
        item.normalImage.Layout(rect, {0.0f, 0.0f});
        const cRect& lit = item.litImage.layoutRect;
        // The anchor follows the lit image whichever one is drawn, so the text does not move when
        // the item lights up.
        item.textAnchor = {(lit.xMin + lit.xMax) * 0.5f, (lit.yMin + lit.yMax) * 0.5f};
        runningX = rect.xMax + roundedGapX;
        if (column == mColumns - 1)
        {
            runningX = x0;
            runningY = rect.yMax + roundedGapY;
        }
        ++position;
    }
}

bool cWidgetMultiButton::IsItemLit(int32_t index) const
{
    const cItem& item = items[size_t(index)];
    const bool touched = mHelper.IsCellTouched(item.position);
    switch (SelectionMode())
    {
    case kMultiSingleSelect:
    case kMultiCommand:
        return touched || selectedItem == index;
    case kMultiToggle:
        // A held toggle previews its next state, unless tracking.
        return (!(mFlags & kMultiTrack) && touched) ? !item.on : item.on != 0;
    default:
        return false;
    }
}

bool cWidgetMultiButton::Draw(cDrawList& list)
{
    const bool widgetDisabled = !IsEnabled();
    const bool allDim = (mFlags & kMultiDimWhenDisabled) && widgetDisabled;
    background.Draw(background.drawRect, list, allDim);
    for (size_t index = 0; index < items.size(); ++index)
        if (items[index].visible)
            DrawItem(list, items[index], int32_t(index), allDim);

    uint32_t captionColour = captionStyle.colour;
    // The caption is darkened only when the dimming applies and the widget also has the disabled
    // images flag.
    if (allDim && (GetFlags() & kWidgetDisabledImages))
        captionColour = HalveColour(captionColour);
    list.fontHandle = captionStyle.font;
    list.GetTextBatch().DrawTextInRect(mCaptionRect, captionStyle.font, list.depth, captionColour,
                                       uint32_t(captionStyle.alignment), GetName());
    return false;
}

void cWidgetMultiButton::DrawItem(cDrawList& list, const cItem& item, int32_t index, bool allDim)
{
    const bool dim = allDim || !item.enabled;
    const cImage& image = IsItemLit(index) ? item.litImage : item.normalImage;
    image.Draw(image.drawRect, list, dim);

    const cVector2& anchor = item.textAnchor;
    // A text hides the icon; an item with neither shows just its image.
    if (item.text.IsEmpty())
    {
        if (!item.icon)
            return;
        const cAtlasSprite& icon = *item.icon;
        cRect rect;
        // The centred icon is snapped to whole units: anchor 50.5 and width 32 give 34.5, which
        // becomes 35, with the right edge at 67.
        rect.xMin = SnapIcon(anchor.X - icon.width * 0.5f);
        rect.yMin = SnapIcon(anchor.Y - icon.height * 0.5f);
        rect.xMax = SnapIcon(rect.xMin + icon.width);
        rect.yMax = SnapIcon(rect.yMin + icon.height);
        list.DrawQuad(rect, {icon.u0, icon.v0}, {icon.u1, icon.v1}, 0xffffffffu, 0);
        return;
    }

    uint32_t colour = itemStyle.colour;
    // An item disabled on its own dims its image but keeps its text colour; the text is darkened
    // only when the whole widget is disabled.
    if (dim && (GetFlags() & kWidgetDisabledImages) && !IsEnabled())
        colour = HalveColour(colour);
    list.fontHandle = itemStyle.font;
    const char* text = item.text.CStr();
    // The low four bits hold the horizontal alignment and the next four the vertical one. Codes
    // not tested below leave the text starting at the anchor.
    const uint32_t horizontal = uint32_t(itemStyle.alignment) & 0x0f, vertical = uint32_t(itemStyle.alignment) & 0xf0;
    const float size = FontSizeOf(itemStyle.font);
    float x = anchor.X, y = anchor.Y;
    if (horizontal == kTextAlignRight)
        x -= itemStyle.font.GetTextWidth(text);
    else if (horizontal == kTextAlignCentreX)
        x -= itemStyle.font.GetTextWidth(text) * 0.5f;
    if (vertical == kTextAlignBottom)
        y -= size;
    else if (vertical == kTextAlignCentreY)
        y -= size * 0.5f;
    list.GetTextBatch().DrawText(x, y, list.depth, itemStyle.font, colour, text);
}

void cWidgetMultiButton::CancelInput() { mHelper.ReleaseAll(); }

bool cWidgetMultiButton::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // A captured touch is followed wherever it goes; otherwise only a touch down inside the
    // enlarged touch rect is taken.
    if (captor == this || (type == kTouchDown && mTouchRect.Contains(touch->position)))
        return mHelper.HandleTouch(type, touch);
    return false;
}

void cWidgetMultiButton::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    const float columns = float(mColumns), rows = float(mRows);
    cVector2 spriteMinimum, spriteSize;
    litTemplate.GetSize(spriteMinimum, spriteSize);
    *preferredSize = {columns * spriteMinimum.X + (columns - 1.0f) * gap.X,
                      rows * spriteMinimum.Y + (rows - 1.0f) * gap.Y};

    // The height starts at one line of text, so a grid of empty items still has a minimum.
    // Unplaced items are skipped. Three columns with a widest text of 40 and gap 5 need 3 * 40 + 2
    // * 5 = 130.
    cVector2 cell = {0.0f, FontSizeOf(itemStyle.font)};
    for (const cItem& item : items)
    {
        if (item.position < 0)
            continue;
        cell.X = std::max(cell.X, itemStyle.font.GetTextWidth(item.text.CStr()));
        if (item.icon)
        {
            cell.X = std::max(cell.X, item.icon->width);
            cell.Y = std::max(cell.Y, item.icon->height);
        }
    }
    *minimumSize = {columns * cell.X + (columns - 1.0f) * gap.X, rows * cell.Y + (rows - 1.0f) * gap.Y};
}
