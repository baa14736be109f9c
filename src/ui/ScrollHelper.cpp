/*
 * Turns touches and frame updates into a fractional row position for a list. HandleTouch steps
 * from idle to pressed to dragging, and MoveTo is the one place that changes the position,
 * clamping it and telling the listener. During a drag, Update takes the rows gained since its last
 * call as the velocity; when the state is idle again, it spends that velocity as a glide. Update
 * therefore has to run during the drag as well as after it.
 */
#include "ui/ScrollHelper.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"
#include "ui/Widget.h"

namespace
{
constexpr float kTiny = 0.000001f;
} // namespace

cScrollHelper::cListener::~cListener() = default;

bool cScrollHelper::cListener::OnRowTouched(cScrollHelper*, int32_t, const cRect&, const cVector2&) { return true; }

void cScrollHelper::cListener::OnScroll(cScrollHelper*, float) {}

// With 10 rows and 4.5 visible this gives 5.5, which leaves the last row whole at the bottom.
float cScrollHelper::GetMaximumPosition() const { return std::fmax(float(mRowCount) - visibleRows, 0.0f); }

void cScrollHelper::MoveTo(float position)
{
    position = ClampTo(position, 0.0f, GetMaximumPosition());
    // Compared after clamping, so a drag pushing against either end does not call the listener
    // again.
    if (position == mPosition)
        return;
    mPosition = position;
    if (listener)
        listener->OnScroll(this, mPosition);
}

void cScrollHelper::SetRowCount(int32_t count)
{
    mRowCount = count;
    if (mSelectedRow >= count)
    {
        // An empty list leaves -1 here, and the listener is told -1 too. Adding rows later does
        // not select one.
        mSelectedRow = count - 1;
        if (listener)
            listener->OnRowSelected(this, mSelectedRow);
    }
    // Fewer rows can lower the maximum, so the old position is clamped again.
    MoveTo(mPosition);
    mPreviousPosition = mPosition;
    mVelocity = 0.0f;
}

void cScrollHelper::SetPosition(float position, bool stop)
{
    if (!std::isfinite(position))
        return;
    MoveTo(position);
    if (!stop)
        return;
    // With both positions equal, the next velocity measured in a drag starts from here rather than
    // counting the jump.
    mPreviousPosition = mPosition;
    mVelocity = 0.0f;
}

float cScrollHelper::GetRowHeight() const
{
    if (visibleRows < kTiny)
        return 0.0f;
    return (area.yMax - area.yMin - insets[1] - insets[3]) / visibleRows;
}

cRect cScrollHelper::GetRowRect(int32_t row) const
{
    const float height = GetRowHeight();
    // At position 2.5, row 3 starts half a row below the area's top.
    const float top = (float(row) - mPosition) * height + area.yMin;
    return {area.xMin, top, area.xMax, top + height};
}

const cScrollHelper::cVisibleRange& cScrollHelper::GetVisibleRows()
{
    const float height = GetRowHeight();
    mVisible.firstRow = int32_t(mPosition);
    // One row more than fits, as the first may be cut: at position 2.5 with 4 visible, rows 2 to
    // 6. An empty list gives a last row of -1, below the first.
    mVisible.lastRow = std::min(mVisible.firstRow + int32_t(std::ceil(visibleRows)), mRowCount - 1);
    mVisible.rowHeight = height;
    mVisible.x0 = area.xMin + insets[0];
    mVisible.x1 = area.xMax - insets[2];
    mVisible.y0 = area.yMin + insets[1] + (float(mVisible.firstRow) - mPosition) * height;
    mVisible.y1 = mVisible.y0 + height;
    return mVisible;
}

bool cScrollHelper::CanScroll() const
{
    // Keeps out the zero sizes and row counts that the divisions in the touch handling cannot
    // take.
    return area.xMax - area.xMin >= kTiny && area.yMax - area.yMin >= kTiny && mRowCount > 0 && visibleRows >= kTiny;
}

// Rows are found over the whole area, insets included.
void cScrollHelper::SelectAt(const cTouch* touch)
{
    const float areaHeight = area.yMax - area.yMin;
    if (areaHeight < 1.0f)
        return;
    // In a 200 pixel area with 4 rows visible at position 1.5, a touch 50 pixels down gives 2.5,
    // so row 2. Below a short list the row is past the count and nothing is selected.
    const int32_t row = int32_t((touch->position.Y - area.yMin) / areaHeight * visibleRows + mPosition);
    if (row < 0 || row >= mRowCount || !listener)
        return;
    const cRect rowRect = GetRowRect(row);
    cVector2 point = touch->position;
    rowRect.ClampPoint(point);
    if (!listener->OnRowTouched(this, row, rowRect, point))
        return;
    mSelectedRow = row;
    listener->OnRowSelected(this, row);
}

bool cScrollHelper::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!CanScroll())
    {
        state = kIdle;
        return false;
    }
    // With the owner as captor, the finger is followed even outside the area.
    if (captor != owner && !area.Contains(touch->position))
        return false;
    switch (state)
    {
    case kIdle:
        if (type != kTouchDown)
            return true;
        if (AllRowsFit())
            SelectAt(touch);
        else
        {
            if (owner)
                owner->CaptureTouch(touch->id);
            // This point stays put while pressed, so slow movement adds up to the threshold, and
            // the first dragging move also makes up the distance travelled before it.
            mLastTouch = touch->position;
            state = kPressed;
        }
        return true;
    case kPressed:
        // Holds a running glide still, and gives a drag that starts here a fresh base for its
        // velocity.
        mPreviousPosition = mPosition;
        mVelocity = 0.0f;
        if (type == kTouchMove && std::fabs(touch->position.Y - mLastTouch.Y) > kDragThreshold)
            state = kDragging;
        else if (type == kTouchUp)
        {
            SelectAt(touch);
            state = kIdle;
        }
        return true;
    default:
        if (type == kTouchMove)
        {
            // The row count may have shrunk during the drag.
            if (AllRowsFit())
                SetPosition(0.0f, true);
            else
            {
                const float areaHeight = area.yMax - area.yMin;
                // A finger moving 30 pixels up in a 300 pixel area with 6 rows visible advances
                // 0.6 rows.
                MoveTo(mPosition + (mLastTouch.Y - touch->position.Y) * visibleRows / areaHeight);
                mLastTouch = touch->position;
            }
        }
        else if (type == kTouchUp)
            state = kIdle;
        return true;
    }
}

void cScrollHelper::Update()
{
    if (state == kDragging)
    {
        // A finger that rests before letting go measures 0 here, so no glide follows.
        mVelocity = mPosition - mPreviousPosition;
        mPreviousPosition = mPosition;
    }
    else if (state == kIdle)
    {
        // A fling glides on while it still moves the rows.
        const float before = mPosition;
        // Decay comes after the cap, so the fastest glide opens with 0.675 rows. At either end the
        // position stops changing and no further frame is requested.
        mVelocity = ClampTo(mVelocity, -kMaximumVelocity, kMaximumVelocity) * kDecay;
        MoveTo(mPosition + mVelocity);
        if (mPosition != before)
            RequestFrame();
    }
}
