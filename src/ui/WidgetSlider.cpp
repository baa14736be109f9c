/*
 * Runs a vertical slider as a small state machine: a down presses it, enough vertical movement
 * turns the press into a drag, and an up ends either. Taps and drag steps both go through
 * SetValueFromTouch, which stores the value, reports it and marks the state dirty; OnStateChange
 * then places the thumb from the value and the track's rect. Layout therefore has to place the
 * track before the thumb. The glow level is advanced by Draw, one step per call, and
 * DrawTouchHighlight only reads it.
 */
#include "ui/WidgetSlider.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"

namespace
{
// A rect too short to measure a drag against.
constexpr float kMinimumHeight = 0.000001f;
} // namespace

cWidgetSlider::cWidgetSlider() = default;

cWidgetSlider::~cWidgetSlider() = default;

void cWidgetSlider::SetValue(float value)
{
    if (StoreUnitValue(mValue, value))
        ModifyFlags(kWidgetStateDirty, 0, true);
}

void cWidgetSlider::OnLayout()
{
    const cRect rect = GetRect();
    trackImage.Layout(rect, {0.0f, 0.0f});
    cVector2 offset;
    GetAlignedOffset(&offset, trackImage.layoutRect);
    // The track must be in its final place before its rect is copied for touches, and the thumb is
    // placed from it as well, hence the dirty mark at the end.
    MoveImage(trackImage, offset.X, offset.Y);
    mTouchRect = (GetFlags() & kWidgetTouchWholeRect) ? rect : trackImage.layoutRect;
    mTouchRect.Grow(touchMargins[0], touchMargins[1], touchMargins[2], touchMargins[3]);
    ModifyFlags(kWidgetStateDirty, 0, true);
}

// The thumb is centred by its own alignment on the point for the value.
void cWidgetSlider::OnStateChange()
{
    const float x = trackImage.layoutRect.xMin + thumbOffset.X;
    // Y grows downwards, so a higher value moves the thumb up: with a travel of 200, value 0.75
    // puts it 50 pixels above its middle point.
    const float y = trackImage.layoutRect.yMin + thumbOffset.Y + (0.5f - mValue) * travel;
    thumbImage.Layout({x, y, x, y}, {0.0f, 0.0f});
}

// The glow fades in over three frames while held and out over twenty.
bool cWidgetSlider::Draw(cDrawList& list)
{
    trackImage.Draw(trackImage.drawRect, list, false);
    thumbImage.Draw(thumbImage.drawRect, list, false);
    // The colour's alpha is the ceiling. At 255 the level rises by 85 and falls by 12 a frame, and
    // the min and max stop it exactly at the ends.
    const int32_t full = int32_t(glowColour >> 24);
    if (mState != kIdle)
        mGlowLevel = std::min(mGlowLevel + full / 3, full);
    else
        mGlowLevel = std::max(mGlowLevel - full / 20, 0);
    // Asks for another frame only while the glow is still changing, so a steady slider, held or
    // not, causes no redraws.
    if (mState != kIdle ? mGlowLevel < full : mGlowLevel > 0)
        RequestFrame();
    return false;
}

void cWidgetSlider::DrawTouchHighlight(cDrawList& list)
{
    if (mGlowLevel <= 0 || !glowSprite)
        return;
    const uint32_t colour = uint32_t(mGlowLevel) << 24 | (glowColour & 0xffffffu);
    const cRect& thumb = thumbImage.layoutRect;
    const float centreY = (thumb.yMin + thumb.yMax) * 0.5f;
    const float top = centreY - glowSprite->height * 0.5f, bottom = centreY + glowSprite->height * 0.5f;
    const cAtlasSprite& s = *glowSprite;
    list.DrawQuad({thumb.xMax, top, thumb.xMax + glowWidth, bottom}, {s.u0, s.v0}, {s.u1, s.v1}, colour, 0);
    // The left side swaps u0 and u1 to mirror the sprite.
    list.DrawQuad({thumb.xMin - glowWidth, top, thumb.xMin, bottom}, {s.u1, s.v0}, {s.u0, s.v1}, colour, 0);
}

void cWidgetSlider::CancelInput()
{
    if (mState == kIdle)
        return;
    touchDelegate.Invoke(0, this);
    mState = kIdle;
}

void cWidgetSlider::EndPress()
{
    // Idle comes first, so a CancelInput made from the delegate finds no press and does not report
    // the release twice.
    mState = kIdle;
    touchDelegate.Invoke(0, this);
}

bool cWidgetSlider::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Another finger's down inside the touch rect passes this test during a press or drag; the
    // states below then swallow it without effect.
    if (captor != this && !(type == kTouchDown && mTouchRect.Contains(touch->position)))
        return false;
    switch (mState)
    {
    case kIdle:
        if (type != kTouchDown)
            return false;
        CaptureTouch(touch->id);
        mDragValue = mValue;
        mDragPosition = touch->position;
        mState = kPressed;
        touchDelegate.Invoke(1, this);
        return true;
    case kPressed:
        if (type == kTouchMove && std::fabs(touch->position.Y - touch->startPosition.Y) > kDragThreshold)
        {
            // The drag is measured from here and not from the first contact, otherwise the value
            // would jump by the distance of the threshold.
            mDragValue = mValue;
            mDragPosition = touch->position;
            mState = kDragging;
        }
        else if (type == kTouchUp)
        {
            const cRect& track = trackImage.layoutRect;
            // The drag position still holds the point of the down. The side is taken from the
            // track's middle, not from the thumb.
            const bool above = mDragPosition.Y < (track.yMin + track.yMax) * 0.5f;
            SetValueFromTouch(mValue + (above ? kTapStep : -kTapStep));
            EndPress();
        }
        return true;
    default:
        if (type == kTouchMove)
            Drag(touch);
        else if (type == kTouchUp)
            EndPress();
        return true;
    }
}

// Past either end the drag position stays where the value last moved, so
// the value turns back only once the finger passes that point again.
void cWidgetSlider::Drag(const cTouch* touch)
{
    const cRect& rect = GetRect();
    const float height = rect.yMax - rect.yMin;
    if (height < kMinimumHeight)
        return;
    // The widget's height stands for the full range: 20 pixels up on a height of 200 add 0.1. The
    // sum builds on mDragValue, so a SetValue from the delegate does not disturb a drag.
    float candidate = mDragValue + (mDragPosition.Y - touch->position.Y) / height;
    if (candidate > 1.0f)
        candidate = 1.0f;
    else if (candidate < 0.0f)
        candidate = 0.0f;
    else
        mDragPosition.Y = touch->position.Y;
    mDragValue = candidate;
    SetValueFromTouch(candidate);
}

void cWidgetSlider::SetValueFromTouch(float value)
{
    // A NaN would pass through the clamp's comparisons, so it is dropped here, before anything is
    // stored or reported.
    if (!std::isfinite(value))
        return;
    mValue = ClampTo(value, 0.0f, 1.0f);
    valueDelegate.Invoke(mValue, this);
    ModifyFlags(kWidgetStateDirty, 0, true);
}

// Only the track counts; the thumb, the glow and the touch margins add nothing to the size.
void cWidgetSlider::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    trackImage.GetSize(*minimum, *preferred);
}
