/*
 * Keeps the piano roll's visible window, scroll bars and selection handles in step. Zoom calls set
 * a target on the timeline, which is either shown at once or approached frame by frame in
 * StepView. StepView also runs the fling, the scrolling at the edges and the zoom of a held draw.
 * Whatever moves the window has to mark the event geometry dirty, and usually refreshes the bars
 * or handles as well.
 */
#include <algorithm>
#include <cmath>

#include "editors/PianoRoll.h"
#include "editors/PianoRollSprites.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "ui/WidgetScrollBar.h"

namespace
{
constexpr float kDrawZoomStep = 1.0f / 30.0f;
constexpr float kScrollRoom = 0.1f;    // of the span past the content
constexpr float kNoteFloorRoom = 0.2f; // of the visible span below the lowest note

// What the part holds: at least 256 ticks, the loop and the last event's end.
float ContentLength(const cPatternEditModel& model)
{
    float length = cPianoRoll::kMinimumTickSpan;
    if (const cPattern* pattern = model.GetPattern())
    {
        length = std::max(length, float(pattern->loopLength));
        if (pattern->tail)
            length = std::max(length, float(pattern->tail->time + pattern->tail->length));
    }
    return length;
}
} // namespace

cPianoRoll::cView cPianoRoll::GetView() const
{
    // These are the values on screen now, which differ from the targets while the view glides.
    const cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
    const cTimeline::cAxis& values = mTimeline.Axis(kDown);
    return {ticks.start, ticks.span, values.start, values.span};
}

// --- Limits ---

float cPianoRoll::ScrollFloor() const
{
    if (mModel.GetLane() != cPatternEditModel::kLaneNotes)
        return mRangeLow;
    // Leaves some empty rows below the lowest note: with 24 rows visible, 0.2 * 24 is 4.8, rounded
    // to 5. Other lanes stop at their range.
    return mRangeLow - std::round(kNoteFloorRoom * mTimeline.Axis(kDown).targetSpan);
}

float cPianoRoll::ScrollRangeEnd() const
{
    const cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
    float end = std::max(ContentLength(mModel), ticks.targetStart + ticks.targetSpan);
    if (mModel.GetSelectionCount() > 0)
        end = std::max(end, mModel.GetSelectionBounds().latestEnd);
    // Room is added only when there is something to scroll. Content of 1000 ticks in a span of 400
    // from 0 ends at 1000 + 40; content of 300 ends at the view's own 400 and gets none.
    if (end > ticks.targetSpan)
        end += kScrollRoom * ticks.targetSpan;
    return end;
}

// A pinch never shows more than 1.05 times what the part plays: a shared
// pattern's loop (or, without one, the view's end), a private part's length.
void cPianoRoll::GetPinchLimits(float limits[2]) const
{
    const cPatternInstance* part = GetPart();
    const cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
    float length = ticks.start + ticks.span;
    if (part && part->pattern && part->IsShared())
    {
        if (part->pattern->loopLength > 0)
            length = float(part->pattern->loopLength);
    }
    else if (part)
        length = float(part->length);
    // A loop of 1000 ticks allows 1050. One of 200 would allow 210, which is raised to the
    // smallest span.
    limits[kAcross] = std::clamp(1.05f * length, kMinimumTickSpan, kSongEnd);
    limits[kDown] = mTimeline.Axis(kDown).maximumSpan;
}

// --- Zoom ---

void cPianoRoll::ZoomToTicks(float start, float length, float margin, bool glide)
{
    mTimeline.ZoomTo(kAcross, start, length, margin, true);
    ApplyTarget(glide);
}

void cPianoRoll::ZoomToValues(float start, float length, float margin, bool glide)
{
    mTimeline.ZoomTo(kDown, start, length, margin, true);
    ApplyTarget(glide);
}

void cPianoRoll::ApplyTarget(bool glide)
{
    // Without a glide both axes jump to their targets here. With one, StepView's easing brings
    // them there over the next frames.
    if (!glide)
    {
        mTimeline.Show(kAcross);
        mTimeline.Show(kDown);
    }
    OnViewMoved();
}

void cPianoRoll::OnViewMoved()
{
    mModel.eventGeometryDirty = true;
    UpdateScrollBars();
    UpdateHandles();
}

void cPianoRoll::ZoomOut(bool glide)
{
    ZoomToTicks(0.0f, ContentLength(mModel), 0.05f, glide);
    ZoomToValues(mRangeLow, mRangeHigh - mRangeLow, 0.0f, glide);
}

// --- Scroll bars ---

void cPianoRoll::UpdateScrollBars()
{
    mTimeline.ShowRangeOnBar(kAcross, 0.0f, ScrollRangeEnd());
    mTimeline.ShowWindowOnBar(kAcross, true);
    // The bar counts from 0, so the range is shifted by the floor: a high of 127 and a floor of -5
    // give a length of 132.
    mTimeline.ShowRangeOnBar(kDown, 0.0f, mRangeHigh - ScrollFloor());
    mTimeline.ShowWindowOnBar(kDown, true);
}

intptr_t cPianoRoll::OnScrollBar(float start, cWidgetScrollBar* bar)
{
    // A running fling would pull against the bar. The bars are not refreshed in this call, because
    // it comes from one of them.
    mTimeline.StopFling();
    const int32_t axis = bar == GetScrollBar(true) ? kDown : kAcross;
    mTimeline.ScrollBarMoved(axis, start);
    mTimeline.ShowStart(axis == kAcross ? kDown : kAcross);
    mModel.eventGeometryDirty = true;
    UpdateHandles();
    return 0;
}

// --- The per-frame update ---

// Glide, fling, edge scrolling and the zoom of a held draw.
void cPianoRoll::StepView()
{
    if (mTimeline.Ease())
        mModel.eventGeometryDirty = true;
    // A fling waits for the idle state, so it cannot move the view under a new gesture.
    if (mGesture == kIdle && mTimeline.Fling())
    {
        mModel.eventGeometryDirty = true;
        UpdateScrollBars();
    }
    EdgeScroll();
    // A held draw zooms in on the pressed row after a pause, and springs
    // back once released. Stepped by a fixed frame so it looks the same at
    // any rate.
    cTimeline::cAxis& values = mTimeline.Axis(kDown);
    float origin = values.start, span = values.span;
    if (mDrawZoom.GetState() == cZoomEasing::kIdle || !mDrawZoom.Step(kDrawZoomStep, &origin, &span))
        return;
    // Start and span are written to the targets too; otherwise the next Ease would pull the view
    // back to the old ones. The limits follow because the span has changed.
    values.targetStart = values.start = origin;
    values.targetSpan = values.span = span;
    UpdateLimits(kDown);
    mModel.eventGeometryDirty = true;
    UpdateScrollBars();
}

void cPianoRoll::EdgeScroll()
{
    const int32_t state = mGesture;
    // Each gesture scrolls along the axes it can use: the ruler and resizing in time, value shifts
    // in value, and drawing, moving and the rubber band in both.
    const bool horizontal = state == kDrawing || state == kRuler || state == kMoving || state == kResizing ||
                            state == kRubberBand;
    const bool vertical = state == kDrawing || state == kMoving || state == kRubberBand || state == kNoteShift ||
                          state == kVelocityShift || state == kControllerShift;
    if (!horizontal && !vertical)
        return;
    mTimeline.ArmEdges();
    const cTimeline::cEdgeStep ticks = horizontal ? mTimeline.EdgeScroll(kAcross) : cTimeline::cEdgeStep();
    const cTimeline::cEdgeStep values = vertical ? mTimeline.EdgeScroll(kDown) : cTimeline::cEdgeStep();
    if (ticks.moved == 0.0f && values.moved == 0.0f)
        return;
    mModel.eventGeometryDirty = true;
    // A moved or resized selection keeps pace with the scrolling.
    if (state == kMoving || state == kResizing)
    {
        const float follow = cTimeline::kEdgeFollow * ticks.fullPace;
        // FingerMoved measures the offset from the down position, so lowering that by the scrolled
        // ticks increases the offset. The step is limited in both directions: 12 ticks moved with
        // a limit of 8 shift it by 8.
        mTimeline.SetDownUnits(kAcross, mTimeline.DownUnits(kAcross) - std::clamp(ticks.moved, -follow, follow));
    }
    UpdateScrollBars();
}

void cPianoRoll::UpdateHandles()
{
    const bool selected = mModel.GetSelectionCount() > 0;
    const bool controllers = mModel.GetLane() == cPatternEditModel::kLaneController;
    mHandles[kHandleMove].visible = selected;
    mHandles[kHandleLength].visible = selected && !controllers;
    mHandles[kHandleValue].visible = selected;
    // Without a selection the old rectangles remain, but hidden handles are not hit-tested.
    if (!selected)
        return;
    const cPatternEditModel::cSelectionBounds& b = mModel.GetSelectionBounds();
    // Every handle image has the size of the move handle's.
    const float size = gTex8888AtlasTable[PianoRollSprite::kMoveHandle].width;
    // Centres a handle on a point and pushes it back inside the area: size 40 at x 110 would start
    // at 90, so with a left edge of 100 it starts at 100. The area must be at least one handle
    // wide and high, as std::clamp needs ordered bounds.
    const auto inside = [&](float x, float y) {
        return cRect{std::clamp(x - size * 0.5f, mEditArea.xMin, mEditArea.xMax - size),
                     std::clamp(y - size * 0.5f, mEditArea.yMin, mEditArea.yMax - size), 0.0f, 0.0f};
    };
    const float left = TickToX(b.earliestStart), right = TickToX(b.latestEnd);
    const float top = ValueToY(b.highestTop), bottom = ValueToY(b.lowestBottom);
    // In the order of the handle indices: below the start, after the end and above the middle of
    // the selection.
    const cRect places[kHandleCount] = {inside(left, bottom + size * 0.5f),
                                        inside(right + size * 0.5f, (top + bottom) * 0.5f),
                                        inside((left + right) * 0.5f, top - size * 0.5f)};
    for (int32_t i = 0; i < kHandleCount; ++i)
    {
        cRect rect = places[i];
        rect.xMax = rect.xMin + size;
        rect.yMax = rect.yMin + size;
        mHandles[i].rect = rect;
        // The handle being held keeps its dragged place, which DragHandle sets; the others return
        // to rest. The value handle serves three gestures, so their states must stay consecutive.
        if (mGesture != kMoving + i && !(i == kHandleValue && mGesture >= kNoteShift && mGesture <= kControllerShift))
            mHandles[i].dragged = rect;
    }
}

// The dragged handle follows the finger along its axis, inside the area.
void cPianoRoll::DragHandle()
{
    const cVector2& point = mTimeline.Point();
    const cVector2& down = mTimeline.DownPoint();
    const float dx = point.X - down.X, dy = point.Y - down.Y;
    const auto shifted = [&](const cRect& r, float x, float y) {
        const float w = r.xMax - r.xMin, h = r.yMax - r.yMin;
        const float left = std::clamp(r.xMin + x, mEditArea.xMin, mEditArea.xMax - w);
        const float top = std::clamp(r.yMin + y, mEditArea.yMin, mEditArea.yMax - h);
        return cRect{left, top, left + w, top + h};
    };
    // The finger's whole movement is added to the resting rectangle, not to the last dragged one,
    // so a handle stopped at the edge returns in step with the finger.
    if (mGesture == kMoving || mGesture == kResizing)
        mHandles[mGesture - kMoving].dragged = shifted(mHandles[mGesture - kMoving].rect, dx, 0.0f);
    else
        mHandles[kHandleValue].dragged = shifted(mHandles[kHandleValue].rect, 0.0f, dy);
}
