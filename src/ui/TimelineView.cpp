/*
 * Maps pixels to units and back on two axes, and moves the shown window by scrolls, flings,
 * pinches, edge scrolling and easing. An axis has a shown start and span and a target pair:
 * changes are clamped into the target, then Show or ShowStart copies it at once or Ease approaches
 * it over frames. The target span has to be set before the target start, whose clamp depends on
 * it. Scrolls and pinches are measured from origins stored by TouchDown, BeginScroll and
 * BeginPinch, so one of these comes first. The settings choose between variants of easing,
 * flinging and pinching.
 */
#include "ui/TimelineView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "base/FrameRequest.h"
#include "ui/InputManager.h"
#include "ui/WidgetScrollBar.h"

namespace
{
// Where a view ends that maps a point into its last whole unit.
constexpr double kLastUnitInset = 0.0001;

// Unlike std::clamp, this allows an upper bound below the lower one and then returns the lower: a
// value of 5 with bounds 0 and -3 gives 0.
template <typename T>
T LowerWins(T value, T lower, T upper)
{
    return std::max(lower, std::min(value, upper));
}
} // namespace

template <typename T>
cTimelineView<T>::cTimelineView(const cSettings& settings, cOwner* owner) : mSettings(settings)
                                                                          , mOwner(owner)
{
}

template <typename T>
float cTimelineView<T>::Size(int32_t axis) const
{
    return axis == kAcross ? mArea.xMax - mArea.xMin : mArea.yMax - mArea.yMin;
}

// Pixels into the area from the edge its units grow from.
template <typename T>
float cTimelineView<T>::Offset(int32_t axis, float pixel) const
{
    // The across axis counts from the left, whatever its upward setting.
    if (axis == kAcross)
        return pixel - mArea.xMin;
    return mSettings.upward[axis] ? mArea.yMax - pixel : pixel - mArea.yMin;
}

// Whole units are truncated toward zero, within the range of a 32-bit count.
template <typename T>
T cTimelineView<T>::Whole(T value) const
{
    if (!mSettings.wholeUnits)
        return value;
    // Clamped as a double before the cast: converting a value outside int32_t is undefined, and a
    // float cannot hold INT_MAX exactly.
    return T(int32_t(std::clamp(double(value), double(INT_MIN), double(INT_MAX))));
}

// --- Mapping ---

template <typename T>
T cTimelineView<T>::ToUnits(int32_t axis, float pixel) const
{
    const cAxis& a = mAxes[axis];
    const float size = Size(axis);
    // An area without a size maps any pixel to the start instead of dividing by zero.
    if (!(size > 0.0f))
        return a.start;
    // With start 100 and span 400 over 200 pixels, a point 50 pixels in gives 50 / 200 * 400 + 100
    // = 200.
    const T units = Whole(T(Offset(axis, pixel)) / T(size) * a.span + a.start);
    // With lastUnit set, the far edge of a view from 0 to 4 gives 3.9999, so truncating it names
    // unit 3 rather than 4.
    const T end = mSettings.lastUnit[axis] ? a.start + a.span - T(kLastUnitInset) : a.start + a.span;
    return std::max(a.start, std::min(units, end));
}

// The reverse of ToUnits but without its clamp, so units outside the view give pixels outside the
// area. The shown span must not be zero. The start is subtracted before narrowing to float, which
// keeps precision far along the timeline.
template <typename T>
float cTimelineView<T>::ToPixel(int32_t axis, T units) const
{
    const cAxis& a = mAxes[axis];
    const float offset = float((units - a.start) / a.span * T(Size(axis)));
    if (axis == kAcross)
        return mArea.xMin + offset;
    return mSettings.upward[axis] ? mArea.yMax - offset : mArea.yMin + offset;
}

// A fixed pixel radius in units at the shown span, so it covers more units as the view zooms out.
template <typename T>
T cTimelineView<T>::HitRadius(int32_t axis) const
{
    return T(kHitRadius) * mAxes[axis].span / T(std::max(Size(axis), 1.0f));
}

// --- The view ---

template <typename T>
void cTimelineView<T>::SetLimits(int32_t axis, T lower, T upper)
{
    // Targets already set are not clamped again; the new limits take hold at the next
    // SetTargetStart.
    mAxes[axis].lower = lower;
    mAxes[axis].upper = upper;
}

// These too apply from the next SetTargetSpan on. If the two contradict each other, the minimum
// wins there.
template <typename T>
void cTimelineView<T>::SetSpanLimits(int32_t axis, T minimum, T maximum)
{
    mAxes[axis].minimumSpan = minimum;
    mAxes[axis].maximumSpan = maximum;
}

template <typename T>
T cTimelineView<T>::ClampStart(int32_t axis, T start) const
{
    const cAxis& a = mAxes[axis];
    // With limits 0 and 100, a target span of 30 holds the start to 0..70. A span of 120 would put
    // the upper bound at -20, and the view then starts at 0.
    return LowerWins(start, a.lower, a.upper - a.targetSpan);
}

template <typename T>
void cTimelineView<T>::SetTarget(int32_t axis, T start, T span)
{
    // In the other order the start would be clamped against the old span: within 0..100, going
    // from span 80 to 20 with start 60 would stop at 20.
    SetTargetSpan(axis, span);
    SetTargetStart(axis, start);
}

// Leaves the target start alone, so a start has to be set afterwards to fit the new span.
template <typename T>
void cTimelineView<T>::SetTargetSpan(int32_t axis, T span)
{
    cAxis& a = mAxes[axis];
    a.targetSpan = LowerWins(span, a.minimumSpan, a.maximumSpan);
    // Lets the owner adjust limits that depend on the span before a start is clamped against them.
    // Calling SetTargetSpan from there would come back here.
    if (mOwner)
        mOwner->UpdateLimits(axis);
}

template <typename T>
void cTimelineView<T>::SetTargetStart(int32_t axis, T start)
{
    mAxes[axis].targetStart = ClampStart(axis, start);
}

template <typename T>
void cTimelineView<T>::Show(int32_t axis)
{
    mAxes[axis].start = mAxes[axis].targetStart;
    mAxes[axis].span = mAxes[axis].targetSpan;
}

// Leaves the shown span as it is, so a zoom still easing carries on while the start jumps.
template <typename T>
void cTimelineView<T>::ShowStart(int32_t axis)
{
    mAxes[axis].start = mAxes[axis].targetStart;
}

// Freezes the view where it is shown, even halfway through an animated zoom.
template <typename T>
void cTimelineView<T>::StopEasing()
{
    for (cAxis& a : mAxes)
    {
        a.targetStart = a.start;
        a.targetSpan = a.span;
    }
}

// Whole units halve separately, so a cut span stays about the asked centre.
template <typename T>
void cTimelineView<T>::ZoomTo(int32_t axis, T start, T length, float margin, bool animate)
{
    // A reference, so a.targetSpan below is already the span cut to its limits, while asked is the
    // uncut one.
    const cAxis& a = mAxes[axis];
    if (mSettings.wholeUnits)
    {
        const T room = Whole(length * T(margin));
        const T asked = std::clamp(length + T(2) * room, T(0), T(INT_MAX));
        SetTargetSpan(axis, asked);
        // Start 100, length 50 and margin 0.1 ask for 95..155. If the span is cut to 40, the start
        // becomes 100 + 30 - 20 - 5 = 105, and 105..145 keeps the centre at 125.
        SetTargetStart(axis, Whole(start + std::trunc(asked / T(2)) - std::trunc(a.targetSpan / T(2)) - room));
    }
    else
    {
        const T asked = length + T(2) * length * T(margin);
        SetTargetSpan(axis, asked);
        // Half of what the limits took off the span is added to the start. Start 10, length 100
        // and margin 0.25 ask for 150 units; cut to 100, the view starts at 10 - 25 + 25 = 10.
        SetTargetStart(axis, start - length * T(margin) + (asked - a.targetSpan) * T(0.5));
    }
    if (!animate)
        Show(axis);
}

template <typename T>
T cTimelineView<T>::Ease(T current, T target, float snap) const
{
    switch (mSettings.ease)
    {
    // Steps first, then snaps if the rest is below the snap distance. From 0 to 10 with rate 0.5
    // and snap 1 it shows 5, 7.5, 8.75, 10.
    case cSettings::kEaseThenSnap:
    {
        const T next = current + (target - current) * T(mSettings.easeRate);
        return std::fabs(target - next) < T(snap) ? target : next;
    }
    // Tests the distance before stepping, so the same case shows 9.375 as well before it reaches
    // 10.
    case cSettings::kSnapOrEase:
        return std::fabs(target - current) > T(snap) ? current + T(mSettings.easeRate) * (target - current) : target;
    default:
    {
        // Halves the way in whole steps, 0 to 10 going 5, 7, 8, 9, 10. Once half the distance
        // truncates to 0 it jumps to the target, or it would never arrive.
        const T step = std::trunc((target - current) * T(0.5));
        return step != T(0) ? current + step : target;
    }
    }
}

template <typename T>
bool cTimelineView<T>::Ease()
{
    bool moved = false;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        cAxis& a = mAxes[axis];
        const T start = Ease(a.start, a.targetStart, mSettings.snap[axis]);
        const T span = Ease(a.span, a.targetSpan, mSettings.snap[axis]);
        // On its target an axis returns the value it had, so the frame requests end once both axes
        // have arrived.
        moved = moved || start != a.start || span != a.span;
        a.start = start;
        a.span = span;
    }
    if (moved)
        RequestFrame();
    return moved;
}

// --- Scroll bars ---

template <typename T>
void cTimelineView<T>::ShowRangeOnBar(int32_t axis, float minimum, float maximum)
{
    if (mBars[axis])
        mBars[axis]->SetRange(minimum, maximum);
}

// Units that grow upwards show on a bar whose window grows downwards.
template <typename T>
void cTimelineView<T>::ShowWindowOnBar(int32_t axis, bool target)
{
    const cAxis& a = mAxes[axis];
    const T start = target ? a.targetStart : a.start;
    const T span = target ? a.targetSpan : a.span;
    if (!mBars[axis])
        return;
    if (mSettings.upward[axis])
    {
        // With an upper limit of 100, a view of 20..50 appears as 50..80 on the bar.
        const float fromTop = float(a.upper - (start + span));
        mBars[axis]->SetWindow(fromTop, fromTop + float(span));
    }
    else
        mBars[axis]->SetWindow(float(start), float(start + span));
}

template <typename T>
void cTimelineView<T>::ScrollBarMoved(int32_t axis, float position)
{
    cAxis& a = mAxes[axis];
    // Undoes the flip of ShowWindowOnBar: with upper limit 100 and span 30, position 50 gives
    // start 20. It uses the target span, so it matches a bar that was shown the target window.
    const T start = mSettings.upward[axis] ? a.upper - T(position) - a.targetSpan : T(position);
    SetTargetStart(axis, Whole(start));
    ShowStart(axis);
}

// --- Fingers ---

template <typename T>
void cTimelineView<T>::TouchDown(const cTouch& touch)
{
    // Records the finger and the view it landed on. A running ease or fling goes on; StopEasing
    // and StopFling end them.
    mFirst = touch.id;
    mSecond = -1;
    Remember(touch.position);
    mDownPoint = mPoint;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        mDownUnits[axis] = mPointUnits[axis];
        mOriginStart[axis] = mAxes[axis].start;
        mOriginSpan[axis] = mAxes[axis].span;
        mEdgeArmed[axis] = false;
    }
}

// The units are worked out now, with the view as shown, and do not follow if the view moves later.
template <typename T>
void cTimelineView<T>::Remember(const cVector2& point)
{
    mPoint = point;
    for (int32_t axis = 0; axis < 2; ++axis)
        mPointUnits[axis] = ToUnits(axis, Along(axis, point));
}

// Both slop tests measure from this point afterwards.
template <typename T>
void cTimelineView<T>::RestartAt(const cVector2& point)
{
    mDownPoint = point;
    for (int32_t axis = 0; axis < 2; ++axis)
        mDownUnits[axis] = ToUnits(axis, Along(axis, point));
}

// Forgets the fingers but keeps the velocities, so a fling can run on after the release.
template <typename T>
void cTimelineView<T>::EndGesture()
{
    mFirst = -1;
    mSecond = -1;
}

// Compares only the latest point, so a finger that wanders off and comes back counts as a tap
// again.
template <typename T>
bool cTimelineView<T>::MovedBeyondTap() const
{
    return std::hypot(mPoint.X - mDownPoint.X, mPoint.Y - mDownPoint.Y) > kTapSlop;
}

template <typename T>
bool cTimelineView<T>::DraggedAlong(int32_t axis) const
{
    return std::fabs(Along(axis, mPoint) - Along(axis, mDownPoint)) > kDragSlop;
}

// --- Scrolling ---

template <typename T>
void cTimelineView<T>::BeginScroll()
{
    // Comes first, because the origins below are taken from the shown window and the targets must
    // agree with it. Restarting at the current point leaves out the pixels used up by the slop, so
    // the view does not jump.
    StopEasing();
    RestartAt(mPoint);
    mFlingPoint = mPoint;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        mOriginStart[axis] = mAxes[axis].start;
        mOriginSpan[axis] = mAxes[axis].span;
    }
}

// The point under the finger when the drag started stays under it.
template <typename T>
void cTimelineView<T>::Scroll(uint32_t axes)
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        // Bit 0 lets axis 0 scroll, bit 1 axis 1.
        if (!(axes & (1u << axis)))
            continue;
        const float size = Size(axis);
        const float pixels = mSettings.upward[axis] ? Along(axis, mPoint) - Along(axis, mDownPoint)
                                                    : Along(axis, mDownPoint) - Along(axis, mPoint);
        // Measured from the start of the drag, not the last move, so truncation does not add up.
        // On 200 pixels showing 400 units, 50 pixels of finger travel move the view 100 units.
        const float moved = size > 0.0f ? pixels / size * float(mOriginSpan[axis]) : 0.0f;
        const T wanted = Whole(mOriginStart[axis] + Whole(T(moved)));
        SetTargetStart(axis, wanted);
        ShowStart(axis);
        // What the limits held back is carried, so the drag turns at once.
        if (mSettings.scrollCarries)
            mOriginStart[axis] = Whole(mOriginStart[axis] + (mAxes[axis].targetStart - wanted));
    }
}

// --- Flings ---

template <typename T>
void cTimelineView<T>::StopFling()
{
    for (cAxis& a : mAxes)
        a.velocity = 0.0f;
}

// The velocity is how far the shown start has moved from startBefore, in units per call, so a drag
// held back by the limits leaves little or none. It is capped at kFlingLimit spans.
template <typename T>
void cTimelineView<T>::MeasureFlingFromView(int32_t axis, T startBefore)
{
    const cAxis& a = mAxes[axis];
    const T limit = T(kFlingLimit) * a.span;
    mAxes[axis].velocity = float(std::clamp(a.start - startBefore, -limit, limit));
}

// Takes the finger's travel since the previous call as the velocity, so it has to run once a frame
// during the drag; a resting finger gives 0. Axes outside the mask are stopped, and so are both
// during the pinch cooldown.
template <typename T>
void cTimelineView<T>::MeasureFlingPerFrame(uint32_t axes)
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        cAxis& a = mAxes[axis];
        const float size = Size(axis);
        if (!(axes & (1u << axis)) || mCooldown > 0 || !(size > 0.0f))
        {
            a.velocity = 0.0f;
            continue;
        }
        const float pixels = mSettings.upward[axis] ? Along(axis, mPoint) - Along(axis, mFlingPoint)
                                                    : Along(axis, mFlingPoint) - Along(axis, mPoint);
        const float limit = kFlingLimit * float(a.span);
        a.velocity = std::clamp(pixels / size * float(a.span), -limit, limit);
    }
    // Also moved on during the cooldown, so that travel from the pinch does not turn up later as a
    // fling.
    mFlingPoint = mPoint;
}

// Blocks fling measurement for some frames after a pinch, when the remaining finger's point may
// jump from one finger to the other. It requests frames so that the count runs out even without
// touches.
template <typename T>
void cTimelineView<T>::StepPinchCooldown(bool pinching)
{
    mCooldown = pinching ? kPinchCooldown : std::max(0, mCooldown - 1);
    if (mCooldown > 0)
        RequestFrame();
}

// Below a pixel's worth a frame the fling has spent itself.
template <typename T>
bool cTimelineView<T>::Fling()
{
    bool moved = false;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        cAxis& a = mAxes[axis];
        // The units one pixel covers: 2 when 200 pixels show 400 units.
        const float pixel = float(a.span) / std::max(Size(axis), 1.0f);
        if (mSettings.fling == cSettings::kStepThenDecay)
        {
            if (a.velocity == 0.0f)
                continue;
            // This variant moves by the full velocity and decays it afterwards; an exact 0 marks
            // an axis at rest.
            SetTargetStart(axis, a.targetStart + T(a.velocity));
            ShowStart(axis);
            a.velocity *= kFlingDecay;
            if (std::fabs(a.velocity) < pixel)
                a.velocity = 0.0f;
        }
        else
        {
            if (!(std::fabs(a.velocity) > pixel))
            {
                a.velocity = 0.0f;
                continue;
            }
            // Here the decay comes first, so even the first step is shorter than the measured
            // velocity.
            a.velocity *= kFlingDecay;
            const T from = mSettings.fromShown ? a.start : a.targetStart;
            SetTargetStart(axis, Whole(from + T(a.velocity)));
            ShowStart(axis);
        }
        // Set while a velocity is left, even if a limit holds the view still, so frames continue
        // until the fling has decayed.
        moved = true;
    }
    if (moved)
        RequestFrame();
    return moved;
}

// --- Pinches ---

template <typename T>
void cTimelineView<T>::BeginPinch(const cTouch& second)
{
    mSecond = second.id;
    mSecondPoint = second.position;
    StopEasing();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        mOriginStart[axis] = mAxes[axis].start;
        mOriginSpan[axis] = mAxes[axis].span;
        cPinchAxis& pinch = mPinch[axis];
        // Each axis has its own distance, so fingers side by side zoom across without zooming the
        // other axis.
        const float distance = std::fabs(Along(axis, mPoint) - Along(axis, mSecondPoint));
        pinch = cPinchAxis();
        pinch.span = mAxes[axis].span;
        switch (mSettings.pinch)
        {
        case cSettings::kUnderFingers:
            // Fingers that start too close are engaged later by Pinch, which then takes distance
            // and span afresh so the zoom starts at a ratio of 1.
            pinch.engaged = distance > kPinchDeadZone;
            pinch.distance = distance;
            break;
        case cSettings::kEngagedPoint:
            // The dead zone is the least distance counted, here and in PinchAxis, so fingers that
            // start together engage close to the original span instead of jumping.
            pinch.distance = std::max(distance, kPinchDeadZone);
            break;
        default:
            if (distance > kPinchDeadZone)
                EngagePinch(axis, Along(axis, mPoint), Along(axis, mSecondPoint));
            pinch.distance = std::max(distance, kPinchDeadZone);
            break;
        }
    }
}

// What stays between the fingers from here on.
template <typename T>
void cTimelineView<T>::EngagePinch(int32_t axis, float first, float second)
{
    cPinchAxis& pinch = mPinch[axis];
    const cAxis& a = mAxes[axis];
    const float middle = (first + second) * 0.5f;
    const float distance = std::fabs(first - second);
    pinch.engaged = true;
    switch (mSettings.pinch)
    {
    case cSettings::kUnderFingers:
        pinch.distance = distance;
        pinch.span = a.span;
        break;
    case cSettings::kEngagedPoint:
        // Not clamped to the view, unlike ToUnits, so the unit is exact even if the middle lies
        // outside the area.
        pinch.centre = a.start + T(Offset(axis, middle)) / T(Size(axis)) * a.span;
        break;
    default:
    {
        const T a1 = ToUnits(axis, first), a2 = ToUnits(axis, second);
        // The units between the fingers; PinchAxis later spreads them over the current finger
        // distance.
        pinch.span = std::fabs(a1 - a2);
        pinch.centre = std::trunc((a1 + a2) / T(2));
        break;
    }
    }
}

template <typename T>
void cTimelineView<T>::Pinch(const cVector2& first, const cVector2& second, const T pinchLimit[2])
{
    // An axis can join partway through, once the fingers part far enough along it, and stays
    // engaged if they close again. pinchLimit caps the span per axis in the kUnderFingers and
    // kEngagedPoint variants.
    for (int32_t axis = 0; axis < 2; ++axis)
        if (!mPinch[axis].engaged && std::fabs(Along(axis, first) - Along(axis, second)) > kPinchDeadZone)
            EngagePinch(axis, Along(axis, first), Along(axis, second));
    for (int32_t axis = 0; axis < 2; ++axis)
        if (mPinch[axis].engaged)
            PinchAxis(axis, std::fabs(Along(axis, first) - Along(axis, second)),
                      (Along(axis, first) + Along(axis, second)) * 0.5f, pinchLimit[axis]);
    for (int32_t axis = 0; axis < 2; ++axis)
        Show(axis);
}

template <typename T>
void cTimelineView<T>::PinchAxis(int32_t axis, float distance, float middle, T limit)
{
    const cPinchAxis& pinch = mPinch[axis];
    const cAxis& a = mAxes[axis];
    const float size = Size(axis);
    switch (mSettings.pinch)
    {
    case cSettings::kUnderFingers:
    {
        // The span at most the pinch's limit; the point now between the
        // fingers keeps its place on screen.
        const T centre = ToUnits(axis, middle);
        // The upper bound is raised to at least the minimum, as std::clamp needs ordered bounds.
        // Fingers going from 100 to 200 pixels apart halve a span of 400 to 200.
        const T span = std::clamp(pinch.span * T(pinch.distance) / T(std::max(distance, 1.0f)), a.minimumSpan,
                                  std::max(a.minimumSpan, std::min(limit, a.maximumSpan)));
        const T fraction = T(Offset(axis, middle)) / T(std::max(size, 1.0f));
        // With unit 300 a quarter of the way across and a span of 200, the start is 300 - 0.25 *
        // 200 = 250.
        SetTarget(axis, centre - fraction * span, span);
        break;
    }
    case cSettings::kEngagedPoint:
    {
        const T span = std::clamp(mOriginSpan[axis] * T(pinch.distance) / T(std::max(distance, kPinchDeadZone)),
                                  a.minimumSpan, std::max(a.minimumSpan, std::min(limit, a.maximumSpan)));
        SetTargetSpan(axis, span);
        // The centre was fixed on engaging, so moving both fingers together scrolls the view with
        // them.
        SetTargetStart(axis, pinch.centre - T(Offset(axis, middle)) / T(size) * span);
        break;
    }
    default:
    {
        const float apart = std::max(distance, kPinchDeadZone);
        // Fingers first 100 pixels apart held 200 units about unit 500 in a span of 400. Now 200
        // apart with their middle 150 pixels in, the start is 500 - 200 * 150 / 200 = 350 and the
        // span 200.
        ZoomTo(axis, Whole(pinch.centre - pinch.span * T(Offset(axis, middle)) / T(apart)),
               Whole(mOriginSpan[axis] * T(pinch.distance) / T(apart)), 0.0f, false);
        break;
    }
    }
}

template <typename T>
void cTimelineView<T>::LiftPinchFinger(int32_t id)
{
    // If the first finger lifts, the second takes its place. The down point and origins are still
    // those of the pinch, so BeginScroll has to run before Scroll carries on.
    if (id == mFirst)
    {
        mFirst = mSecond;
        mPoint = mSecondPoint;
    }
    mSecond = -1;
}

// --- Edge scrolling ---

// An axis joins in once the finger is farther from the middle than where it
// went down, so a drag that starts near an edge does not scroll at once.
template <typename T>
void cTimelineView<T>::ArmEdges()
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float middle = axis == kAcross ? (mArea.xMin + mArea.xMax) * 0.5f : (mArea.yMin + mArea.yMax) * 0.5f;
        // Once armed, an axis stays so when the finger returns to the middle; TouchDown disarms
        // it.
        if (std::fabs(Along(axis, mPoint) - middle) > std::fabs(Along(axis, mDownPoint) - middle))
            mEdgeArmed[axis] = true;
    }
}

// Positive towards the near edge (left, top), negative towards the far one.
template <typename T>
float cTimelineView<T>::EdgeFactor(int32_t axis) const
{
    const float finger = Along(axis, mPoint);
    const float low = axis == kAcross ? mArea.xMin : mArea.yMin;
    const float high = axis == kAcross ? mArea.xMax : mArea.yMax;
    float factor = 0.0f;
    if (finger < low + kEdgeZone)
        factor = (low + kEdgeZone - finger) / kEdgeZone;
    else if (finger > high - kEdgeZone)
        factor = (high - kEdgeZone - finger) / kEdgeZone;
    // The factor grows evenly from 0 at the zone's inner border to 1 at the edge, so a quarter of
    // the zone from the edge gives 0.75. Beyond the edge it stays at 1.
    return std::clamp(factor, -1.0f, 1.0f);
}

// Whole units move by at least one a frame.
template <typename T>
typename cTimelineView<T>::cEdgeStep cTimelineView<T>::EdgeScroll(int32_t axis)
{
    cEdgeStep step;
    step.factor = mEdgeArmed[axis] ? EdgeFactor(axis) : 0.0f;
    if (step.factor == 0.0f)
        return step;
    cAxis& a = mAxes[axis];
    // Start and span come from the same pair, shown or target, so the pace fits the window being
    // moved.
    const T span = mSettings.fromShown ? a.span : a.targetSpan;
    step.fullPace = float(span) * mSettings.edgeRate[axis];
    step.pace = step.fullPace * step.factor;
    T amount = T(step.pace);
    if (mSettings.wholeUnits)
    {
        amount = std::round(amount);
        // A pace of 0.3 rounds to 0 and would leave the view stuck, so it becomes 1, or -1 towards
        // the far edge.
        if (amount == T(0))
            amount = step.factor > 0.0f ? T(1) : T(-1);
    }
    const T from = mSettings.fromShown ? a.start : a.targetStart;
    // A positive factor points to the left or top edge, where the units are lowest, or highest on
    // an upward axis.
    const T wanted = mSettings.upward[axis] ? from + amount : from - amount;
    SetTargetStart(axis, Whole(wanted));
    ShowStart(axis);
    step.wanted = wanted - from;
    // Read after the clamp, so it falls short of wanted when a limit stops the view; whole units
    // can also differ by the truncation.
    step.moved = a.targetStart - from;
    return step;
}

// The member bodies are defined in this source, so these lines provide the code other sources link
// to. Another unit type needs its own line here.
template class cTimelineView<float>;
template class cTimelineView<double>;
