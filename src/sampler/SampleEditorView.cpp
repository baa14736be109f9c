// The sample editor's view and gestures. The view is a window of whole
// frames that may reach a thirty-second of its length before frame 0 and
// past the edited length. It moves towards its targets by half the distance
// each frame, glides on after a drag-scroll, and scrolls by itself while a
// finger drawing a selection or dragging a handle nears the waveform's ends.
//
// The handles are relative controls: a drag moves the selection edge by the
// frames dragged, counted against a reference frame; an edge held at a limit
// pushes the reference along, so the handle follows the finger as soon as it
// turns back.
#include <algorithm>
#include <climits>
#include <cmath>

#include "sampler/SampleEditor.h"
#include "ui/InputManager.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetScrollBar.h"

namespace
{
using cFrames = cTimelineView<double>;
constexpr int32_t kAcross = cFrames::kAcross;
constexpr uint32_t kAcrossOnly = 1u << cFrames::kAcross;

int32_t ToFrame(double value) { return int32_t(std::clamp(value, double(INT_MIN), double(INT_MAX))); }
} // namespace

// The view may reach a thirty-second of its length before frame 0 and past
// the edited length; it is never longer than the sample with that room.
void cSampleEditor::UpdateSpanLimits()
{
    const double frames = mModel.GetFrames();
    mTimeline.SetSpanLimits(kAcross, kMinimumLength, frames + 2.0 * std::trunc(frames / 32.0));
}

void cSampleEditor::UpdateLimits(int32_t axis)
{
    if (axis != kAcross)
        return;
    const double margin = std::trunc(Across().targetSpan / 32.0);
    mTimeline.SetLimits(kAcross, -margin, mModel.GetFrames() + margin);
    cFrames::cAxis& view = mTimeline.Axis(kAcross);
    view.targetStart = std::max(view.targetStart, view.lower);
    view.start = std::max(view.start, view.lower);
}

void cSampleEditor::UpdateViewLimits()
{
    UpdateSpanLimits();
    UpdateLimits(kAcross);
}

void cSampleEditor::SetViewLength(int32_t length, bool animate)
{
    UpdateSpanLimits();
    mTimeline.SetTargetSpan(kAcross, length);
    if (!animate)
        mTimeline.Axis(kAcross).span = Across().targetSpan;
}

void cSampleEditor::SetViewStart(int32_t start, bool animate)
{
    mTimeline.SetTargetStart(kAcross, start);
    if (!animate)
        mTimeline.ShowStart(kAcross);
}

void cSampleEditor::StopViewAnimation() { mTimeline.StopEasing(); }

void cSampleEditor::UpdateScrollRange()
{
    UpdateViewLimits();
    mTimeline.ShowRangeOnBar(kAcross, float(Across().lower), float(Across().upper));
}

void cSampleEditor::FollowViewWithScrollBar() { mTimeline.ShowWindowOnBar(kAcross, false); }

void cSampleEditor::ZoomTo(float marginFactor, int32_t start, int32_t length, bool animate)
{
    UpdateSpanLimits();
    mTimeline.ZoomTo(kAcross, start, length, marginFactor, animate);
    UpdateScrollRange();
    FollowViewWithScrollBar();
}

void cSampleEditor::ZoomPreset(int32_t preset, bool animate)
{
    if (preset == 0)
        ZoomTo(0.1f, mModel.GetSelectionStart(), mModel.GetSelectionLength(), animate);
    else
        ZoomTo(0.1f, GetMinimumStart(), std::max(kMinimumLength, GetMaximumEnd()), animate);
}

void cSampleEditor::EnsureFrameVisible(int32_t frame)
{
    if (frame < GetViewStart() || int64_t(frame) > int64_t(GetViewStart()) + GetViewLength())
        ZoomTo(0.0f, frame - GetViewLength() / 2, GetViewLength(), false);
}

void cSampleEditor::OnScroll(float start) { mTimeline.ScrollBarMoved(kAcross, start); }

int32_t cSampleEditor::XToFrame(const cVector2& point) const { return int32_t(mTimeline.ToUnits(kAcross, point.X)); }

float cSampleEditor::FrameToX(int32_t frame) const { return mTimeline.ToPixel(kAcross, frame); }

// Halves towards the targets, glides on after a drag-scroll, or scrolls at
// an edge while a finger drags something. The speed is measured before the
// frames after a pinch are counted down, so a drag that continues a pinch
// measures none for four frames: the fingers' parting is no fling.
void cSampleEditor::UpdateView()
{
    if (mTimeline.Ease())
        FollowViewWithScrollBar();
    if (mMode == kModeDragScroll)
        mTimeline.MeasureFlingPerFrame(kAcrossOnly);
    else if (mMode == kModeIdle)
    {
        if (mTimeline.Fling())
            FollowViewWithScrollBar();
    }
    else if (mMode >= kModePinch)
        ScrollAtEdge();
    mTimeline.StepPinchCooldown(mMode == kModePinch);
}

// A handle held where the view can scroll no further pushes its reference
// along, so its edge goes on moving.
void cSampleEditor::ScrollAtEdge()
{
    mTimeline.ArmEdges();
    const cFrames::cEdgeStep step = mTimeline.EdgeScroll(kAcross);
    if (step.factor == 0.0f)
        return;
    if (step.moved != step.wanted && (mMode == kModeStartHandle || mMode == kModeEndHandle))
    {
        const float limit = cFrames::kEdgeFollow * float(GetViewLength()) * kEdgeRate;
        mReferenceFrame =
            std::clamp(mReferenceFrame + int32_t(std::clamp(step.pace, -limit, limit)), 0, mModel.GetFrames());
    }
    FollowViewWithScrollBar();
    mTimeline.Remember(mTimeline.Point());
    ApplyHandleDrag();
}

void cSampleEditor::SetMode(int32_t mode, bool forced)
{
    if (mode == mMode && !forced)
        return;
    mMode = mode;
    CloseMenus(nullptr);
    const bool selected = mModel.GetSelectionLength() > 0;
    mDeleteButton->SetVisible(selected);
    mTrimButton->SetVisible(selected);
    if (selected)
    {
        PlaceInColumn(mDeleteButton, 5);
        PlaceInColumn(mTrimButton, 6);
    }
    cHandle& start = mHandles[0];
    cHandle& end = mHandles[1];
    switch (mode)
    {
    case kModeStartHandle:
        start.visible = true;
        end.visible = false;
        UpdateHandleRect(0);
        break;
    case kModeEndHandle:
        start.visible = false;
        end.visible = true;
        UpdateHandleRect(1);
        break;
    case kModeDragScroll:
    case kModePinch:
        start.visible = end.visible = false;
        break;
    default:
        start.visible = end.visible = selected || mLastHandle != kHandleNone;
        start.current = start.resting;
        end.current = end.resting;
        break;
    }
}

// Follows the finger's distance from where it went down, within the waveform.
void cSampleEditor::UpdateHandleRect(int32_t index)
{
    cHandle& handle = mHandles[index];
    const float right = std::fmax(mWaveformRect.xMax - mHandleWidth, mWaveformRect.xMin);
    const float x =
        std::clamp(handle.resting.xMin + (mTimeline.Point().X - mTimeline.DownPoint().X), mWaveformRect.xMin, right);
    handle.current = {x, handle.resting.yMin, x + mHandleWidth, handle.resting.yMin + mHandleHeight};
}

void cSampleEditor::ApplyHandleDrag()
{
    const int64_t wanted = int64_t(mAnchorFrame) + TouchFrame() - mReferenceFrame;
    if (mMode == kModeStartHandle)
    {
        mModel.SetSelectionStart(ToFrame(double(wanted)));
        mReferenceFrame = ToFrame(double(mReferenceFrame) + double(wanted - mModel.GetSelectionStart()));
    }
    else if (mMode == kModeEndHandle)
    {
        mModel.SetSelectionEnd(ToFrame(double(wanted)));
        mReferenceFrame = ToFrame(double(mReferenceFrame) + double(wanted - mModel.GetSelectionEnd()));
    }
    else if (mMode == kModeSelect)
        mModel.SetSelection(mReferenceFrame, TouchFrame());
}

bool cSampleEditor::IsScrollModeOn() const { return mScrollModeToggle->value != 0; }

bool cSampleEditor::IsOnHandle(int32_t handle, const cVector2& point) const
{
    return mHandles[handle].visible && mHandles[handle].touch.Contains(point);
}

bool cSampleEditor::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    if (captor != this && (type != kTouchDown || !GetRect().Contains(touch->position)))
        return false;
    if (cWidget::HandleTouch(type, touch, captor))
        return true;
    switch (mMode)
    {
    case kModeIdle:
        return TouchIdle(type, touch);
    case kModeDragScroll:
        return TouchDragScroll(type, touch);
    case kModePinch:
        return TouchPinch(type, touch);
    case kModeStartHandle:
    case kModeEndHandle:
        return TouchHandle(type, touch);
    case kModeSelect:
        return TouchSelect(type, touch);
    default:
        return false;
    }
}

// Only a finger going down on the waveform starts a gesture; others reach
// the widgets around.
bool cSampleEditor::TouchIdle(int32_t type, cTouch* touch)
{
    if (type != kTouchDown || !mWaveformRect.Contains(touch->position))
        return false;
    mFirstTouch = touch;
    mSecondTouch = nullptr;
    mTimeline.TouchDown(*touch);
    CaptureTouch(touch->id);
    if (IsOnHandle(0, touch->position))
        BeginHandleDrag(touch, kHandleStart);
    else if (IsOnHandle(1, touch->position))
        BeginHandleDrag(touch, kHandleEnd);
    else
    {
        mReferenceFrame = TouchFrame();
        if (IsScrollModeOn())
            BeginDragScroll(touch);
        else
        {
            mModel.SaveSelection();
            mModel.SetSelection(TouchFrame(), TouchFrame());
            mLastHandle = kHandleNone;
            SetMode(kModeSelect, false);
        }
    }
    return true;
}

// The view may move to show the edge, and the finger's frame is taken after.
void cSampleEditor::BeginHandleDrag(cTouch* touch, int32_t handle)
{
    const bool start = handle == kHandleStart;
    mAnchorFrame = start ? mModel.GetSelectionStart() : mModel.GetSelectionEnd();
    mLastHandle = handle;
    EnsureFrameVisible(mAnchorFrame);
    mTimeline.Remember(touch->position);
    mTimeline.RestartAt(touch->position);
    mReferenceFrame = TouchFrame();
    SetMode(start ? kModeStartHandle : kModeEndHandle, false);
}

void cSampleEditor::FollowTouch(cTouch* touch) { mTimeline.Remember(touch->position); }

bool cSampleEditor::TouchDragScroll(int32_t type, cTouch* touch)
{
    if (touch != mFirstTouch)
    {
        if (type == kTouchDown)
            BeginPinch(touch);
        return true;
    }
    if (type == kTouchMove)
    {
        FollowTouch(touch);
        mTimeline.Scroll(kAcrossOnly);
        UpdateScrollRange();
        FollowViewWithScrollBar();
    }
    else if (type == kTouchUp)
        SetMode(kModeIdle, false);
    return true;
}

// The fingers' live positions pinch; the first finger's remembered point
// stays where the pinch began.
bool cSampleEditor::TouchPinch(int32_t type, cTouch* touch)
{
    if (touch != mFirstTouch && touch != mSecondTouch)
        return true;
    if (type == kTouchUp)
    {
        cTouch* other = touch == mFirstTouch ? mSecondTouch : mFirstTouch;
        mSecondTouch = nullptr;
        BeginDragScroll(other);
        return true;
    }
    if (type != kTouchMove)
        return true;
    UpdateSpanLimits();
    const double noLimit[2] = {0.0, 0.0};
    mTimeline.Pinch(mFirstTouch->position, mSecondTouch->position, noLimit);
    if (mTimeline.IsPinchEngaged(kAcross))
    {
        UpdateScrollRange();
        FollowViewWithScrollBar();
    }
    return true;
}

bool cSampleEditor::TouchHandle(int32_t type, cTouch* touch)
{
    if (touch != mFirstTouch)
        return true;
    if (type == kTouchMove)
    {
        FollowTouch(touch);
        ApplyHandleDrag();
        UpdateHandleRect(mMode == kModeStartHandle ? 0 : 1);
        UpdateScrollRange();
    }
    else if (type == kTouchUp)
    {
        mModel.SyncAudition(true);
        SetMode(kModeIdle, false);
    }
    return true;
}

bool cSampleEditor::TouchSelect(int32_t type, cTouch* touch)
{
    if (touch != mFirstTouch)
    {
        if (type == kTouchDown)
        {
            mModel.RestoreSelection();
            BeginPinch(touch);
        }
        return true;
    }
    if (type == kTouchMove)
    {
        FollowTouch(touch);
        mModel.SetSelection(mReferenceFrame, TouchFrame());
    }
    else if (type == kTouchUp)
    {
        mModel.SyncAudition(true);
        SetMode(kModeIdle, false);
    }
    return true;
}

void cSampleEditor::BeginDragScroll(cTouch* touch)
{
    mFirstTouch = touch;
    mTimeline.Remember(touch->position);
    mTimeline.BeginScroll();
    mTimeline.StopFling();
    mReferenceFrame = TouchFrame();
    SetMode(kModeDragScroll, false);
}

void cSampleEditor::BeginPinch(cTouch* touch)
{
    mTimeline.RestartAt(mTimeline.Point());
    mSecondTouch = touch;
    CaptureTouch(touch->id);
    mTimeline.BeginPinch(*touch);
    SetMode(kModePinch, false);
}

void cSampleEditor::CancelInput()
{
    if (mMode != kModeIdle)
        SetMode(kModeIdle, false);
    mReferenceFrame = TouchFrame();
    mTimeline.RestartAt(mTimeline.Point());
    mTimeline.EndGesture();
    mFirstTouch = mSecondTouch = nullptr;
}
