/*
 * Shows one child panel at a time and scrolls vertically between the visible ones. Callers only
 * choose a target; Draw calls Update, which eases an offset towards it and changes the current
 * panel on the way. After each update the offset is a fraction from 0 to below 1 of the way from
 * the current panel to the next visible one, so drawing needs those two panels at most. Panels can
 * be removed at any time, so the stored pointers are checked against the child list before use.
 */
#include "ui/WidgetPanelScroller.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "platform/FrameTiming.h"
#include "render/DrawList.h"

namespace
{
// Distances this small count as arrived, which lets the scroll end and the frame requests stop.
constexpr float kAtRest = 0.000001f;
// Per frame at 60 frames per second the offset moves a tenth of the
// remaining distance plus 0.005: the frame period times 30 times these.
constexpr float kEaseRate = 30.0f;
constexpr float kEaseConstant = 0.01f;
constexpr float kEaseProportion = 0.2f;

// The shift sits in the fourth row; the rest is the identity.
cMatrix44 VerticalShift(float dy) { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, dy, 0, 1}}; }
} // namespace

// The search includes the given child itself, so callers pass its neighbour to leave it out. Null
// gives null.
cWidget* cWidgetPanelScroller::FirstVisibleFrom(cWidget* child) const
{
    while (child && !child->IsVisible())
        child = child->GetNext();
    return child;
}

cWidget* cWidgetPanelScroller::LastVisibleFrom(cWidget* child) const
{
    while (child && !child->IsVisible())
        child = child->GetPrev();
    return child;
}

bool cWidgetPanelScroller::HoldsChild(const cWidget* widget) const
{
    for (const cWidget* child = GetFirstChild(); child; child = child->GetNext())
        if (child == widget)
            return true;
    return false;
}

// Compares addresses only: a removed panel may already be gone.
void cWidgetPanelScroller::ForgetRemovedPanels()
{
    if (mCurrent && !HoldsChild(mCurrent))
        mCurrent = nullptr;
    if (mTarget && !HoldsChild(mTarget))
        mTarget = nullptr;
}

void cWidgetPanelScroller::SetCurrentPanel(cWidget* panel)
{
    ForgetRemovedPanels();
    if (panel == mCurrent)
        return;
    // The old panel drops its touches before it loses its place, since HandleTouch passes touches
    // only to the current panel.
    if (mCurrent)
        mCurrent->CancelInputRecursive(true);
    mCurrent = panel;
    if (panel)
        panel->ModifyFlags(kWidgetStateDirty, 0, true);
}

void cWidgetPanelScroller::JumpToPanel(cWidget* panel)
{
    // The offset is kept, so a jump during a scroll eases the rest away: at 0.4 the new panel
    // starts shifted and settles to 0.
    SetCurrentPanel(panel);
    mTarget = panel;
    RequestFrame();
}

// A new target starts the scroll in the next frame.
void cWidgetPanelScroller::ScrollToPrevious()
{
    RequestFrame();
    ForgetRemovedPanels();
    if (!mCurrent || !mCurrent->IsVisible())
    {
        mTarget = FirstVisibleFrom(GetFirstChild());
        return;
    }
    // The step is taken from the target, not the current panel, so quick repeated calls add up:
    // two calls at the fourth of four visible panels aim at the second. With nothing before it the
    // target stays.
    if (cWidget* previous = LastVisibleFrom(mTarget ? mTarget->GetPrev() : GetLastChild()))
        mTarget = previous;
}

void cWidgetPanelScroller::ScrollToNext()
{
    RequestFrame();
    ForgetRemovedPanels();
    if (!mCurrent || !mCurrent->IsVisible())
    {
        mTarget = LastVisibleFrom(GetLastChild());
        return;
    }
    if (cWidget* next = FirstVisibleFrom(mTarget ? mTarget->GetNext() : GetFirstChild()))
        mTarget = next;
}

void cWidgetPanelScroller::GoToFirst(bool animate) { GoTo(FirstVisibleFrom(GetFirstChild()), animate); }

void cWidgetPanelScroller::GoToLast(bool animate) { GoTo(LastVisibleFrom(GetLastChild()), animate); }

void cWidgetPanelScroller::GoTo(cWidget* panel, bool animate)
{
    RequestFrame();
    if (animate)
    {
        mTarget = panel;
        return;
    }
    SetCurrentPanel(panel);
    // Clearing the offset makes the change immediate; otherwise Update would still ease out what
    // was left of the old scroll.
    mOffset = 0.0f;
    mTarget = mCurrent;
}

bool cWidgetPanelScroller::IsAtFirst() const
{
    // This asks about the target, so it is already true while the scroll towards the first panel
    // is running. The child check comes before GetPrev because a removed panel must not be
    // touched.
    return !mTarget || !HoldsChild(mTarget) || !LastVisibleFrom(mTarget->GetPrev());
}

bool cWidgetPanelScroller::IsAtLast() const
{
    return !mTarget || !HoldsChild(mTarget) || !FirstVisibleFrom(mTarget->GetNext());
}

// The result counts visible panels, negative for earlier ones. With A, hidden B, C and D, A to D
// is 2 and D to A is -2. A panel that is not found gives 0.
float cWidgetPanelScroller::GetPanelDistance(cWidget* from, cWidget* to) const
{
    if (from == to || !from)
        return 0.0f;
    float count = 0.0f;
    for (cWidget* panel = LastVisibleFrom(from->GetPrev()); panel; panel = LastVisibleFrom(panel->GetPrev()))
    {
        count -= 1.0f;
        if (panel == to)
            return count;
    }
    count = 0.0f;
    for (cWidget* panel = FirstVisibleFrom(from->GetNext()); panel; panel = FirstVisibleFrom(panel->GetNext()))
    {
        count += 1.0f;
        if (panel == to)
            return count;
    }
    return 0.0f;
}

// Eases the offset towards the target, and changes the current panel at
// each whole panel passed: at once when scrolling back (the offset then falls
// from just below 1), when the offset reaches 1 when scrolling on.
void cWidgetPanelScroller::Update()
{
    ForgetRemovedPanels();
    if (!mCurrent || !mCurrent->IsVisible())
    {
        SetCurrentPanel(FirstVisibleFrom(GetFirstChild()));
        mTarget = mCurrent;
    }
    // A target two panels on with an offset of 0.25 leaves 1.75 to go.
    const float distance = GetPanelDistance(mCurrent, mTarget) - mOffset;
    if (std::fabs(distance) > kAtRest)
    {
        const float sign = distance > 0.0f ? 1.0f : -1.0f;
        // The constant part keeps the last stretch from slowing to nothing. At 60 frames per
        // second a distance of 1 moves the offset by 0.5 * (0.01 + 0.2) = 0.105.
        mOffset += gFramePeriod * kEaseRate * (kEaseConstant * sign + kEaseProportion * distance);
        if (std::fabs(mOffset) < kAtRest)
            mOffset = 0.0f;
        // The code below changes the current panel by one at most, so a long frame must not carry
        // the offset past one panel.
        mOffset = std::clamp(mOffset, -1.0f, 1.0f);
    }
    else
        mOffset = 0.0f;

    if (!mCurrent)
    {
        mTarget = nullptr;
        mOffset = 0.0f;
        return;
    }
    if (!mTarget)
        mTarget = mCurrent;
    if (mOffset < 0.0f)
    {
        cWidget* previous = LastVisibleFrom(mCurrent->GetPrev());
        if (!previous)
        {
            mOffset = 0.0f;
            return;
        }
        SetCurrentPanel(previous);
        // The picture stays the same: -0.1 from the old panel is 0.9 from the previous one.
        mOffset += 1.0f;
    }
    else if (mOffset > 0.0f)
    {
        cWidget* next = FirstVisibleFrom(mCurrent->GetNext());
        if (!next)
            mOffset = 0.0f;
        else if (mOffset >= 1.0f)
        {
            SetCurrentPanel(next);
            mOffset -= 1.0f;
        }
    }
}

bool cWidgetPanelScroller::Draw(cDrawList& list)
{
    Update();
    if (!mCurrent)
        return true;
    // Still easing towards the target panel.
    if (mTarget != mCurrent || mOffset != 0.0f)
        RequestFrame();
    // At rest the panel is drawn without a shift or clipping.
    if (mOffset == 0.0f)
    {
        mCurrent->DrawTree(list);
        return true;
    }
    const cRect bounds = GetRect();
    const float height = bounds.yMax - bounds.yMin;
    // The next panel's shift is added to this one: with height 200 and offset 0.25 the current
    // panel moves by -50 and the next by -50 + 200 = 150.
    list.PushTransform(VerticalShift(-height * mOffset));
    DrawPanelClipped(mCurrent, list, bounds);
    if (cWidget* next = FirstVisibleFrom(mCurrent->GetNext()))
    {
        list.PushTransform(VerticalShift(height));
        DrawPanelClipped(next, list, bounds);
        list.PopMatrix();
    }
    list.PopMatrix();
    return true;
}

// Each panel is clipped to its own rect as moved, within the scroller.
void cWidgetPanelScroller::DrawPanelClipped(cWidget* panel, cDrawList& list, const cRect& bounds)
{
    list.PushMovedClipRect(panel->GetRect(), bounds);
    panel->DrawTree(list);
    list.PopClipRect();
}

bool cWidgetPanelScroller::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    ForgetRemovedPanels();
    // Touches are refused while the panels are moving, captured ones included, so input reaches
    // only a panel at rest.
    if (!HasFlags(kWidgetShown) || mOffset != 0.0f || !mCurrent)
        return false;
    return mCurrent->HandleTouch(type, touch, captor);
}
