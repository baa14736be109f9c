/*
 * Shows the items of a data source as scrolling rows and keeps track of which are selected. A new
 * source or a reload request only sets a flag; the next Draw reads the rows again before it uses
 * any item. The scroll helper owns the position, counted in rows, and reports touches, selections
 * and movement back to the list, which turns row numbers into items by walking the source. An
 * optional scroll bar is told the position on each Draw and sends its own moves back through a
 * delegate.
 */
#include "ui/WidgetList.h"

#include <cmath>

#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"
#include "ui/WidgetScrollBar.h"

namespace
{
constexpr float kTiny = 0.000001f;
constexpr float kCaptionTextSize = 8.0f;
constexpr uint32_t kCaptionColour = 0xffc8c8c8u;
// The bar's touch rect reaches further into the rows than out of the list.
constexpr float kScrollBarMargins[4] = {15.0f, 5.0f, 10.0f, 5.0f};

using cItem = cWidgetList::cItem;
using cDataSource = cWidgetList::cDataSource;

// Visits the rows in order (an expanded item's children after it) until the
// visitor returns true; row counts the rows passed.
template <class F>
bool WalkRows(cDataSource& source, cItem* parent, int32_t& row, F&& visit)
{
    // The counter is shared by all levels of the recursion. With A expanded over A1 and A2 and
    // followed by B, the rows are A 0, A1 1, A2 2 and B 3. It stops at the row the visitor
    // accepted, or ends as the number of rows.
    for (cItem* item = source.GetFirstChild(parent); item; item = source.GetNext(item))
    {
        if (visit(item, row))
            return true;
        ++row;
        if ((item->flags & cWidgetList::kItemExpanded) && WalkRows(source, item, row, visit))
            return true;
    }
    return false;
}
} // namespace

cWidgetList::cDataSource::~cDataSource() = default;

cItem* cWidgetList::cDataSource::GetLastChild(cItem*) { return nullptr; }

// With this default a source has no top-level items, so the list is empty.
cItem* cWidgetList::cDataSource::GetFirstChild(cItem*) { return nullptr; }

cItem* cWidgetList::cDataSource::GetNext(cItem*) { return nullptr; }

void cWidgetList::cDataSource::DrawItem(cItem*, cDrawList&, const cRect&) {}

cWidgetList::cListener::~cListener() = default;

bool cWidgetList::cListener::OnItemTapped(cWidgetList*, cItem*, const cRect&, const cVector2&) { return true; }

cWidgetList::cWidgetList()
{
    mScroll.owner = this;
    mScroll.listener = this;
    mScroll.visibleRows = mVisibleRows;
    backgroundImage.alignment = 0x33;
    evenRowImage.alignment = 0x22;
    oddRowImage.alignment = 0x22;
    captionStyle.colour = kCaptionColour;
    captionStyle.font.SetSize(kCaptionTextSize);
    captionStyle.alignment = kTextAlignAbove;
}

cWidgetList::~cWidgetList()
{
    if (mScrollBar)
        mScrollBar->Release();
}

// The item last selected may be gone with the old items: until the rows
// are read again, a selection clears the bits of the top-level items instead.
void cWidgetList::SetDataSource(cDataSource* source)
{
    mDataSource = source;
    mReloadPending = true;
    mLastSelected = nullptr;
}

void cWidgetList::MarkForReload()
{
    mReloadPending = true;
    mLastSelected = nullptr;
}

void cWidgetList::SetRowHeight(float rowHeight, int32_t minimumRows)
{
    mRowHeight = rowHeight;
    mMinimumRows = minimumRows;
    // The visible rows depend on both values and are worked out again in OnStateChange.
    ModifyFlags(kWidgetStateDirty, 0, true);
}

void cWidgetList::SetScrollBar(cWidgetScrollBar* bar)
{
    // Setting the same bar again must stop here, or the Release below could drop the last
    // reference to the bar about to be kept.
    if (bar == mScrollBar)
        return;
    if (mScrollBar)
    {
        RemoveChild(mScrollBar);
        mScrollBar->Release();
    }
    mScrollBar = bar;
    if (!bar)
        return;
    // The list holds its own reference, given back in the destructor or when another bar takes its
    // place.
    bar->AddRef();
    bar->windowMovedDelegate = cDelegate(this, &cWidgetList::OnScrollBarMoved);
    for (int edge = 0; edge < 4; ++edge)
        bar->touchMargins[edge] = kScrollBarMargins[edge];
    AddChild(bar);
    ModifyFlags(kWidgetLayoutDirty, 0, true);
}

cItem* cWidgetList::GetItemAtRow(int32_t row) const
{
    if (!mDataSource || row < 0)
        return nullptr;
    cItem* found = nullptr;
    int32_t counter = 0;
    // Walks from the first row each time, so the cost grows with the row number; a row past the
    // end gives null. OnScroll keeps its result to spare Draw this walk.
    WalkRows(*mDataSource, nullptr, counter, [&](cItem* item, int32_t at) {
        if (at != row)
            return false;
        found = item;
        return true;
    });
    return found;
}

int32_t cWidgetList::CountRows() const
{
    if (!mDataSource)
        return 0;
    int32_t rows = 0;
    // The visitor never stops the walk, so the counter ends as the total.
    WalkRows(*mDataSource, nullptr, rows, [](cItem*, int32_t) { return false; });
    return rows;
}

// Every item counts, whether its parent is expanded or not.
int32_t cWidgetList::CountSelected(cItem* parent) const
{
    // Needs a data source; Reload checks for one before calling.
    int32_t count = 0;
    for (cItem* item = mDataSource->GetFirstChild(parent); item; item = mDataSource->GetNext(item))
    {
        if (item->flags & kItemSelected)
            ++count;
        count += CountSelected(item);
    }
    return count;
}

void cWidgetList::Reload()
{
    if (!mDataSource || !mReloadPending)
        return;
    mReloadPending = false;
    mLastSelected = nullptr;
    mFirstVisibleItem = nullptr;
    // No real row is -1, so the OnScroll call at the end can't take the old row for the current
    // one and skip looking up its item.
    mFirstVisibleRow = -1;
    const int32_t rows = CountRows();
    // The helper learns the new number of rows before BringToTop asks it for a position among
    // them.
    mScroll.SetRowCount(rows);
    if (mScrollBar)
        mScrollBar->SetRange(0.0f, float(rows));
    mSelectedCount = CountSelected(nullptr);
    if (mSelectedCount > 0)
    {
        // Brings the first selected row to the top. A selected item under a collapsed parent is
        // counted above but has no row, so the walk may find nothing and leave the position alone.
        int32_t row = 0;
        WalkRows(*mDataSource, nullptr, row, [&](cItem* item, int32_t at) {
            if (!(item->flags & kItemSelected))
                return false;
            BringToTop(item, at);
            return true;
        });
    }
    OnScroll(&mScroll, mScroll.GetPosition());
}

void cWidgetList::BringToTop(cItem* item, int32_t row)
{
    mFirstVisibleItem = item;
    mFirstVisibleRow = row;
    mScroll.SetPosition(float(row), true);
}

void cWidgetList::ClearSelectedBits()
{
    if (!mDataSource)
        return;
    for (cItem* item = mDataSource->GetFirstChild(nullptr); item; item = mDataSource->GetNext(item))
        item->flags &= ~kItemSelected;
}

void cWidgetList::ClearSelection() { ClearSelectedBits(); }

bool cWidgetList::OnRowTouched(cScrollHelper*, int32_t row, const cRect& rowRect, const cVector2& point)
{
    // Without a listener no row accepts a touch; with one, its answer decides.
    if (!mDataSource || row < 0 || !mListener)
        return false;
    cItem* item = GetItemAtRow(row);
    return item && mListener->OnItemTapped(this, item, rowRect, point);
}

void cWidgetList::OnRowSelected(cScrollHelper*, int32_t row)
{
    cItem* item = GetItemAtRow(row);
    if (!item)
    {
        mSelectedCount = 0;
        return;
    }
    // GetItemAtRow gives null when there is no source, so the source exists from here on.
    if (mDataSource->flags & cDataSource::kMultipleSelection)
    {
        // A second tap on the same item takes its selection away again, and the count follows.
        item->flags ^= kItemSelected;
        if (item->flags & kItemSelected)
            ++mSelectedCount;
        else if (mSelectedCount > 0)
            --mSelectedCount;
    }
    else
    {
        // The old bit is cleared before the new one is set, so tapping the selected item again
        // leaves it selected.
        if (mLastSelected)
            mLastSelected->flags &= ~kItemSelected;
        else
            ClearSelectedBits();
        item->flags |= kItemSelected;
        mSelectedCount = 1;
    }
    // Stored before the listener is told, so that a listener calling MarkForReload leaves this
    // null and not pointing at an item that may go away.
    mLastSelected = item;
    if (mListener)
        mListener->OnItemSelected(this, item);
}

void cWidgetList::OnScroll(cScrollHelper*, float position)
{
    // The fraction is dropped: at position 3.7 row 3 is still partly in view and is the first to
    // be drawn.
    const int32_t row = int32_t(position);
    if (row == mFirstVisibleRow)
        return;
    mFirstVisibleRow = row;
    mFirstVisibleItem = GetItemAtRow(row);
}

void cWidgetList::OnScrollBarMoved(float start, cWidgetScrollBar*) { mScroll.SetPosition(start, true); }

void cWidgetList::OnLayout()
{
    const cRect rect = GetRect();
    backgroundImage.Layout(rect, {0.0f, 0.0f});
    cVector2 offset;
    GetAlignedOffset(&offset, backgroundImage.layoutRect);
    MoveImage(backgroundImage, offset.X, offset.Y);
    mCaptionRect = backgroundImage.layoutRect;
    MoveRect(mCaptionRect, captionStyle.offsetX, captionStyle.offsetY);

    float rowsRight = rect.xMax;
    if (mScrollBar)
    {
        // The bar takes its track's width off the right side: in a list from 0 to 200 a track of
        // 12 puts the bar at 188, where the rows end. Without a track sprite the width is 0.
        const float width = mScrollBar->trackSprite ? mScrollBar->trackSprite->width : 0.0f;
        mScrollBar->SetAnchors(kAnchorsAbsoluteRect, rect.xMax - width, rect.yMin, width, rect.yMax - rect.yMin);
        rowsRight = rect.xMax - width;
    }
    mScroll.area = {rect.xMin, rect.yMin, rowsRight, rect.yMax};
    // The height may have changed, and with it the number of visible rows.
    ModifyFlags(kWidgetStateDirty, 0, true);
}

void cWidgetList::OnStateChange()
{
    const cRect& rect = GetRect();
    // Only whole rows count: a height of 100 with rows of 24 gives 4, which a minimum of 6 raises
    // to 6. A row height of 0 or less gives 0 rows instead of a division by it.
    const float rows = mRowHeight < kTiny ? 0.0f : std::trunc((rect.yMax - rect.yMin) / mRowHeight);
    mVisibleRows = std::fmax(rows, float(mMinimumRows));
    mScroll.visibleRows = mVisibleRows;
}

void cWidgetList::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    *minimum = {0.0f, mRowHeight * float(mMinimumRows)};
    *preferred = *minimum;
}

bool cWidgetList::Draw(cDrawList& list)
{
    // Comes first, because the item pointers kept from the last reading may no longer be valid
    // once a reload is pending.
    Reload();
    if (mScrollBar)
    {
        const float position = mScroll.GetPosition();
        mScrollBar->SetWindow(position, position + mVisibleRows);
    }
    mScroll.Update();
    list.GetTextBatch().DrawTextInRect(mCaptionRect, captionStyle.font, list.depth, captionStyle.colour,
                                       uint32_t(captionStyle.alignment), GetName());
    backgroundImage.Draw(backgroundImage.drawRect, list, false);
    DrawRows(list);
    return false;
}

// Rows alternate their backgrounds by absolute index, so scrolling by one
// row swaps the shades on screen.
void cWidgetList::DrawRows(cDrawList& list)
{
    const cScrollHelper::cVisibleRange& visible = mScroll.GetVisibleRows();
    cRect row = {visible.x0, visible.y0, visible.x1, visible.y1};
    evenRowImage.Layout(row, {0.0f, 0.0f});
    oddRowImage.Layout(row, {0.0f, 0.0f});
    if (!mDataSource || !mFirstVisibleItem)
        return;
    // The first and last rows may reach past the area while the list stands between two rows, so
    // they are cut off at its edges.
    cScopedClipRect clip(list, mScroll.area);
    int32_t index = visible.firstRow;
    float drop = 0.0f;
    for (cItem* item = mFirstVisibleItem; item && row.yMin < mScroll.area.yMax; item = mDataSource->GetNext(item))
    {
        const cImage& image = (index & 1) ? oddRowImage : evenRowImage;
        // Both images were laid out at the first visible row, so a copy of the rect is moved down
        // by the height of the rows already drawn.
        cRect background = image.drawRect;
        MoveRect(background, 0.0f, drop);
        image.Draw(background, list, false);
        mDataSource->DrawItem(item, list, row);
        MoveRect(row, 0.0f, visible.rowHeight);
        drop += visible.rowHeight;
        ++index;
    }
}

void cWidgetList::CancelInput() { mScroll.Cancel(); }

// A touch the scroll bar takes is not offered to what lies beneath.
bool cWidgetList::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    if (OfferTouchToChildren(type, touch, captor))
        return true;
    return mScroll.HandleTouch(type, touch, captor);
}
