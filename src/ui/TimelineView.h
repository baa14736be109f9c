#pragma once
#include <cstdint>

#include "base/Math.h"

class cTouch;
class cWidgetScrollBar;

// A zoomable timeline: an editor's window onto its content along two axes
// (time across; lane values or track rows down, or nothing) in the editor's
// units, and the gestures that move it. The piano roll, the song roll and
// the sample editor each own one; what their views do differently is a
// setting, never a copy.
//
// The view. Each axis shows a span from a start and eases towards a target;
// the target span stays within the axis's span limits and the target start
// within [lower, upper - span], the lower limit winning where they cross.
// Limits that follow from the span (room beyond the content in proportion
// to what is shown) are the owner's: it hears of every new target span.
//
// The gestures, in pixels of the area:
// - a drag scrolls, keeping the point under the finger under it;
// - let go at speed, the view flings on, losing a tenth of its speed a frame
//   until it moves less than a pixel's worth, never faster than a tenth of
//   the span a frame; a drag that follows a pinch measures no speed for its
//   first frames, the fingers' parting being no fling;
// - two fingers pinch each axis once they are more than 60 pixels apart on
//   it, the span shrinking as they part;
// - a finger dragging something within 30 pixels of an edge scrolls the view
//   towards it, by up to a share of the span a frame, once it has gone
//   farther from the middle than where it went down;
// - a finger that moves more than 8 pixels is no tap; one within 6 pixels of
//   a thing touches it; a drag along a ruler counts past 10 pixels.
// Main thread only.
template <typename T>
class cTimelineView
{
public:
    enum eAxis : int32_t
    {
        kAcross = 0,
        kDown = 1,
    };

    static constexpr float kFlingDecay = 0.9f;     // of the speed kept each frame
    static constexpr float kFlingLimit = 0.1f;     // of the span a frame at most
    static constexpr int32_t kPinchCooldown = 4;   // frames after a pinch that measure no fling
    static constexpr float kPinchDeadZone = 60.0f; // pixels apart before an axis zooms
    static constexpr float kEdgeZone = 30.0f;      // pixels from an edge where a drag scrolls
    static constexpr float kTapSlop = 8.0f;        // pixels a tap may move
    static constexpr float kHitRadius = 6.0f;      // pixels around a finger that reach a thing
    static constexpr float kDragSlop = 10.0f;      // pixels before a ruler drag counts
    static constexpr float kEdgeFollow = 0.3f;     // of an edge step a dragged origin may follow

    // How the owner's view behaves where the editors differ.
    struct cSettings
    {
        enum eEase : int32_t
        {
            kEaseThenSnap, // a share of the way, then onto the target once close
            kSnapOrEase,   // onto the target once close, else a share of the way
            kHalveWhole,   // half the way in whole units, the last unit a jump
        };
        enum eFling : int32_t
        {
            kStepThenDecay, // moves by its speed, then slows
            kDecayThenStep, // slows, then moves
        };
        enum ePinch : int32_t
        {
            // The point between the fingers stays where it is on screen now;
            // the span scales from what was shown when the axis engaged.
            kUnderFingers,
            // The point that was between the fingers when the axis engaged
            // stays between them; the span scales from the pinch's start.
            kEngagedPoint,
            // The stretch of units between the fingers when the axis engaged
            // stays between them, in whole units.
            kEngagedStretch,
        };
        eEase ease = kSnapOrEase;
        float easeRate = 0.6f;        // of the way a frame
        float snap[2] = {1.0f, 0.1f}; // units below which easing lands
        eFling fling = kDecayThenStep;
        ePinch pinch = kEngagedPoint;
        float edgeRate[2] = {0.046875f, 0.04f}; // of the span a frame at full speed
        bool wholeUnits = false;                // whole frames: each step truncated toward zero
        bool fromShown = false;                 // flings and edge scrolls move from the shown start, not the target
        bool scrollCarries = false;             // a scroll held at a limit moves back as soon as the finger turns
        bool upward[2] = {false, false};        // units grow up the screen
        bool lastUnit[2] = {false, true};       // a point maps into the last whole unit of the view, not onto its end
    };

    // What an owner hears of its view.
    class cOwner
    {
    public:
        // The target span of the axis changed (already within its span
        // limits): the limits that follow from it.
        virtual void UpdateLimits(int32_t axis) = 0;

    protected:
        ~cOwner() = default;
    };

    struct cAxis
    {
        T start = 0, span = 1;             // shown
        T targetStart = 0, targetSpan = 1; // where easing heads
        T lower = 0, upper = 1;            // the start stays in [lower, upper - span]
        T minimumSpan = 1, maximumSpan = 1;
        float velocity = 0.0f; // fling, units a frame
    };

    // What an edge scroll did to an axis this frame.
    struct cEdgeStep
    {
        float factor = 0.0f;   // -1..1: towards the near edge (positive) or the far one; 0 none
        float pace = 0.0f;     // units a frame at this factor, before whole units round it
        float fullPace = 0.0f; // units a frame at full speed
        T wanted = 0;          // units the view was to move
        T moved = 0;           // units it moved within its limits
    };

    cTimelineView(const cSettings& settings, cOwner* owner);

    // The area in pixels that the view fills.
    void SetArea(const cRect& area) { mArea = area; }
    const cRect& GetArea() const { return mArea; }
    float Size(int32_t axis) const;
    cAxis& Axis(int32_t axis) { return mAxes[axis]; }
    const cAxis& Axis(int32_t axis) const { return mAxes[axis]; }

    // Mapping between pixels and units; a point maps into the view.
    T ToUnits(int32_t axis, float pixel) const;
    float ToPixel(int32_t axis, T units) const;
    // The hit radius in units at the shown zoom.
    T HitRadius(int32_t axis) const;

    // The view.
    void SetLimits(int32_t axis, T lower, T upper);
    void SetSpanLimits(int32_t axis, T minimum, T maximum);
    // The target span within its limits (the owner then updates the limits
    // that follow), then the start within its own.
    void SetTarget(int32_t axis, T start, T span);
    void SetTargetSpan(int32_t axis, T span);
    void SetTargetStart(int32_t axis, T start);
    T ClampStart(int32_t axis, T start) const;
    // The shown view takes the target at once.
    void Show(int32_t axis);
    void ShowStart(int32_t axis);
    void StopEasing();
    // The range framed with a margin of its length on each side, centred
    // where the limits cut the span.
    void ZoomTo(int32_t axis, T start, T length, float margin, bool animate);
    // Once a frame: true when the shown view moved.
    bool Ease();

    // Scroll bars: the range, and the window shown (or targeted).
    void AttachScrollBar(int32_t axis, cWidgetScrollBar* bar) { mBars[axis] = bar; }
    void ShowRangeOnBar(int32_t axis, float minimum, float maximum);
    void ShowWindowOnBar(int32_t axis, bool target);
    // The user moved a bar's window: the view follows at once.
    void ScrollBarMoved(int32_t axis, float position);

    // Fingers. The first finger's down point, where it is now and the units
    // under both; the second finger of a pinch.
    void TouchDown(const cTouch& touch);
    void Remember(const cVector2& point);
    // The gesture goes on as if the finger had gone down here.
    void RestartAt(const cVector2& point);
    bool IsGestureTouch(int32_t id) const { return id == mFirst || id == mSecond; }
    void EndGesture();
    int32_t FirstTouch() const { return mFirst; }
    int32_t SecondTouch() const { return mSecond; }
    const cVector2& DownPoint() const { return mDownPoint; }
    const cVector2& Point() const { return mPoint; }
    const cVector2& SecondPoint() const { return mSecondPoint; }
    T DownUnits(int32_t axis) const { return mDownUnits[axis]; }
    T PointUnits(int32_t axis) const { return mPointUnits[axis]; }
    void SetDownUnits(int32_t axis, T units) { mDownUnits[axis] = units; }
    // A finger that went farther than a tap's slop; a ruler drag along an axis.
    bool MovedBeyondTap() const;
    bool DraggedAlong(int32_t axis) const;

    // A drag that scrolls the axes the mask names (1 across, 2 down) from
    // where they were when it started; the view moves at once.
    void BeginScroll();
    void Scroll(uint32_t axes);

    // Flings.
    void StopFling();
    // The speed of the last move of a scroll, from the view it moved.
    void MeasureFlingFromView(int32_t axis, T startBefore);
    // The speed of the finger since the last frame, on the axes of the mask.
    void MeasureFlingPerFrame(uint32_t axes);
    // Counts down the frames after a pinch; a pinching frame starts again.
    void StepPinchCooldown(bool pinching);
    // Once a frame while idle: true when the view moved.
    bool Fling();
    float Velocity(int32_t axis) const { return mAxes[axis].velocity; }

    // Pinches.
    void BeginPinch(const cTouch& second);
    void MoveSecond(const cVector2& point) { mSecondPoint = point; }
    // The fingers at these points: the spans and starts they ask for on the
    // engaged axes, held to the pinch's own limit of an axis (the owner's,
    // beyond the span limits); the view shows them at once.
    void Pinch(const cVector2& first, const cVector2& second, const T pinchLimit[2]);
    // One finger of a pinch lifted: the other goes on.
    void LiftPinchFinger(int32_t id);
    bool IsPinchEngaged(int32_t axis) const { return mPinch[axis].engaged; }

    // Edge scrolling on the axes of the mask while the finger drags something.
    cEdgeStep EdgeScroll(int32_t axis);
    void ArmEdges();

private:
    struct cPinchAxis
    {
        bool engaged = false;
        float distance = 0.0f; // pixels apart the span scales from
        T span = 0;            // the span it scales, or the stretch between the fingers
        T centre = 0;          // the unit kept between the fingers
    };

    T Whole(T value) const;
    T Ease(T current, T target, float snap) const;
    float EdgeFactor(int32_t axis) const;
    float Along(int32_t axis, const cVector2& point) const { return axis == kAcross ? point.X : point.Y; }
    float Offset(int32_t axis, float pixel) const;
    void EngagePinch(int32_t axis, float first, float second);
    void PinchAxis(int32_t axis, float distance, float middle, T limit);

    cSettings mSettings;
    cOwner* mOwner;
    cRect mArea = {0.0f, 0.0f, 0.0f, 0.0f};
    cAxis mAxes[2];
    cWidgetScrollBar* mBars[2] = {nullptr, nullptr};

    int32_t mFirst = -1;
    int32_t mSecond = -1;
    cVector2 mDownPoint = {0.0f, 0.0f};
    cVector2 mPoint = {0.0f, 0.0f};
    cVector2 mSecondPoint = {0.0f, 0.0f};
    cVector2 mFlingPoint = {0.0f, 0.0f};
    T mDownUnits[2] = {0, 0};
    T mPointUnits[2] = {0, 0};
    T mOriginStart[2] = {0, 0}; // the view when the gesture started
    T mOriginSpan[2] = {0, 0};
    bool mEdgeArmed[2] = {false, false};
    cPinchAxis mPinch[2];
    int32_t mCooldown = 0;
};

extern template class cTimelineView<float>;
extern template class cTimelineView<double>;
