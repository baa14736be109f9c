/*
 * Keeps the song roll's view and brings it up to date each frame. The view is held in mTimeline as
 * two axes, ticks across and rows down, each with a shown start and span and the targets they ease
 * towards. Scrolling and zooming set the targets, and Update eases the shown values before it
 * follows playback or flings, scrolls at the edges and places the handles. Limits and scroll bar
 * ranges come from the track count, the song's length, the loop and the selection, so they must be
 * refreshed when those change.
 */
#include <algorithm>
#include <cmath>

#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "editors/SongRoll.h"
#include "platform/FrameTiming.h"
#include "render/AtlasSprite.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetScrollBar.h"

namespace
{
constexpr float kHandleFade = 1000.0f;   // alpha a second
constexpr float kRowsMargin = 0.2f;      // of the rows shown below the last track
constexpr float kPinchWidthLimit = 1.2f; // of the largest of the minimum width, song and loop
} // namespace

// --- Coordinates ---

float cSongRoll::TickToX(float tick) const { return GetViewInfo().TickToX(tick); }

float cSongRoll::RowToY(float row) const { return GetViewInfo().RowToY(row); }

// The target is where a running animation will end, the other what is on the screen now. Code that
// sets a new start should reckon from the target, or it works from a value that is still moving.
cSongRoll::cView cSongRoll::ViewOf(bool target) const
{
    const cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
    const cTimeline::cAxis& rows = mTimeline.Axis(kDown);
    if (target)
        return {ticks.targetStart, rows.targetStart, ticks.targetSpan, rows.targetSpan};
    return {ticks.start, rows.start, ticks.span, rows.span};
}

cSongViewInfo cSongRoll::GetViewInfo() const
{
    const cView view = GetView();
    cSongViewInfo info;
    info.rect = mRollArea;
    info.leftTick = view.left;
    info.widthTicks = view.width;
    info.topRow = view.top;
    info.rows = view.rows;
    return info;
}

// --- The view ---

void cSongRoll::SetStart(int32_t axis, float start, bool animate)
{
    mTimeline.SetTargetStart(axis, start);
    if (!animate)
        mTimeline.ShowStart(axis);
}

void cSongRoll::ZoomToRange(float start, float length, float margin, bool animate)
{
    mTimeline.ZoomTo(kAcross, start, length, margin, animate);
    UpdateScrollRanges();
}

void cSongRoll::ZoomRows(float top, float rows, float margin, bool animate)
{
    mTimeline.ZoomTo(kDown, top, rows, margin, animate);
    UpdateScrollRanges();
}

// The rows reach a fifth of what is shown past the last track.
void cSongRoll::UpdateLimits(int32_t axis)
{
    if (axis != kDown)
        return;
    const float tracks = float(mModel.GetTrackCount());
    cTimeline::cAxis& rows = mTimeline.Axis(kDown);
    // The max keeps the largest span from falling below the smallest when there are few tracks.
    mTimeline.SetSpanLimits(kDown, kMinimumRows, std::max(kMinimumRows, tracks));
    // rows is a reference, so targetSpan is read as SetSpanLimits left it. Ten tracks with 8 rows
    // shown give round(10 + 1.6), a limit of 12.
    mTimeline.SetLimits(kDown, mLowestRow, std::round(tracks + kRowsMargin * rows.targetSpan));
    SetStart(kDown, rows.targetStart, false);
    UpdateScrollRanges();
}

void cSongRoll::GetPinchLimits(float limits[2]) const
{
    // With a minimum width of 4000, a song of 10000 and a loop ending at 12000, a pinch can widen
    // the view to 14400 ticks.
    limits[kAcross] = kPinchWidthLimit *
                      std::max({kMinimumWidth, mModel.GetSongLength(), float(gTransport.loopEnd.load())});
    limits[kDown] = mTimeline.Axis(kDown).maximumSpan;
}

void cSongRoll::UpdateScrollRanges()
{
    const cView view = GetView();
    // Counting the view's right edge keeps the bar's range around a view scrolled past the song,
    // and counting the selection's end makes room for parts dragged beyond it.
    const float end =
        std::max({kMinimumWidth, mModel.GetSongLength(), view.left + view.width, float(gTransport.loopEnd.load()),
                  mModel.GetSelectedCount() ? mModel.GetBounds().latestEnd : 0.0f});
    const cTimeline::cAxis& rows = mTimeline.Axis(kDown);
    mTimeline.ShowRangeOnBar(kAcross, 0.0f, end);
    mTimeline.ShowWindowOnBar(kAcross, false);
    // The range is never shorter than the window: limits 0 to 6 with 8 rows shown give 0 to 8.
    mTimeline.ShowRangeOnBar(kDown, rows.lower, std::max(rows.upper, rows.lower + view.rows));
    mTimeline.ShowWindowOnBar(kDown, false);
}

// Scrolls no further than needed. With rows 0 to 8 in view, row 10 moves the start to 3, which
// puts it last; a row already in view changes nothing.
void cSongRoll::BringRowIntoView(float row)
{
    const cView target = GetTargetView();
    if (row < target.top)
        SetStart(kDown, row, true);
    else if (row + 1.0f > target.top + target.rows)
        SetStart(kDown, row + 1.0f - target.rows, true);
}

void cSongRoll::ScrollToSelection()
{
    const float centre = mModel.GetSelectionCentreTick();
    const cView view = GetView();
    if (centre >= view.left && centre <= view.left + view.width)
        return;
    // Whether to scroll is judged by what is shown, but the centring uses the target width, so it
    // comes out right if a zoom is still running.
    SetStart(kAcross, centre - 0.5f * GetTargetView().width, true);
}

// --- The frame ---

void cSongRoll::Update()
{
    mTimeline.Ease();
    // The ranges are left alone while a bar is dragged, so that its scale does not change under
    // the finger.
    if (!GetScrollBar(false)->IsDragging() && !GetScrollBar(true)->IsDragging())
        UpdateScrollRanges();
    mTimeline.StepPinchCooldown(mGesture == kPinching);
    // Following and flinging would fight a finger that holds the view, so they wait for kIdle.
    // Follow takes the place of the fling.
    if (mGesture == kIdle)
    {
        if (mFollowToggle->value != 0)
            FollowPlayback();
        else
            mTimeline.Fling();
    }
    if (mGesture == kScrolling || mGesture == kHeaderDrag)
        mTimeline.MeasureFlingPerFrame(mGesture == kScrolling ? 3u : 1u << kDown);
    EdgeScroll();
    UpdateHandles();
}

void cSongRoll::FollowPlayback()
{
    const int32_t state = gTransport.state.load();
    if (state != cTransport::kPlaying && state != cTransport::kRecording)
        return;
    const float position = float(gTransport.position.load());
    const cView target = GetTargetView();
    // Keeps the position in the middle half of the view. With left 1000 and width 400, position
    // 1050 sets the start to 950, and 1310 moves it on to 1200. A position far ahead is reached
    // over several frames, half a width at a time.
    if (position < target.left + 0.25f * target.width)
        SetStart(kAcross, position - 0.25f * target.width, false);
    else if (position > target.left + 0.75f * target.width)
        SetStart(kAcross, target.left + 0.5f * target.width, false);
}

void cSongRoll::EdgeScroll()
{
    const int32_t mode = mGesture;
    const bool across = mode == kDrawing || mode == kRubberBand || mode == kLoopMarker || mode == kMoving ||
                        mode == kResizing;
    const bool down = mode == kDrawing || mode == kRubberBand || mode == kTrackMoving;
    if (!across && !down)
        return;
    mTimeline.ArmEdges();
    // Both axes are stepped before the results are joined; a single || would skip the rows
    // whenever the ticks had scrolled, and a corner would not scroll both ways.
    const bool scrolledAcross = across && mTimeline.EdgeScroll(kAcross).factor != 0.0f;
    const bool scrolledDown = down && mTimeline.EdgeScroll(kDown).factor != 0.0f;
    if (scrolledAcross || scrolledDown)
        ReapplyDrag();
}

void cSongRoll::UpdateHandles()
{
    const bool selected = mModel.GetSelectedCount() > 0;
    // kTapped counts as resting so that the handles appear while the finger is still on a part it
    // has just selected.
    const bool resting = mGesture == kIdle || mGesture == kLoopMarker || mGesture == kTapped;
    const cVector2 bottomCentre = {0.5f * (mRollArea.xMin + mRollArea.xMax), mRollArea.yMax};
    const cVector2& finger = mTimeline.Point();
    for (int32_t i = 0; i < kHandleCount; ++i)
    {
        cHandle& handle = mHandles[i];
        const float w = handle.sprite->width, h = handle.sprite->height;
        if (i == kHandleMove)
            handle.home = {bottomCentre.X - w, bottomCentre.Y - 0.5f * h - 4.0f};
        else if (i == kHandleResize)
            handle.home = {bottomCentre.X + w, bottomCentre.Y - 0.5f * h - 4.0f};
        else
            handle.home = {mRollArea.xMax - 0.5f * w - 4.0f, 0.5f * (mRollArea.yMin + mRollArea.yMax)};
        const bool dragged = mGesture == kMoving + i;
        handle.visible = selected && (resting || dragged);
        // The dragged handle follows the finger but stays wholly inside the roll, which must be at
        // least as large as the sprite for the clamp to hold.
        if (dragged)
            handle.position = {std::clamp(finger.X, mRollArea.xMin + 0.5f * w, mRollArea.xMax - 0.5f * w),
                               std::clamp(finger.Y, mRollArea.yMin + 0.5f * h, mRollArea.yMax - 0.5f * h)};
        else
            handle.position = handle.home;
        handle.touchRect = {handle.position.X - 0.5f * w, handle.position.Y - 0.5f * h, handle.position.X + 0.5f * w,
                            handle.position.Y + 0.5f * h};
        // At 60 frames a second the step is about 16.7, so a full fade takes 16 frames.
        const float step = kHandleFade * gFramePeriod;
        handle.alpha = std::clamp(handle.alpha + (handle.visible ? step : -step), 0.0f, 255.0f);
        // Asks for another frame just until the fade reaches its end.
        if (handle.visible ? handle.alpha < 255.0f : handle.alpha > 0.0f)
            RequestFrame();
    }
}
