/*
 * Eases a view range between a start and a zoomed target by moving one position between 0 and 1;
 * Start and Release set the direction and Step advances it.
 */
#include "base/FrameRequest.h"
#include "editors/ZoomEasing.h"

#include <algorithm>

void cZoomEasing::Start(float startOrigin, float startSpan, float targetSpan, float anchor)
{
    if (mState == kZoomingIn)
        return;
    mStartOrigin = startOrigin;
    mStartSpan = startSpan;
    mTargetSpan = targetSpan;
    // Keeps the anchor at the same fraction of the view: origin 0, span 8, target span 2 and
    // anchor 4 give 4 + (0 - 4) * 2 / 8 = 3. startSpan must not be zero.
    mTargetOrigin = anchor + (startOrigin - anchor) * targetSpan / startSpan;
    mState = kZoomingIn;
    mDelay = 0.0f;
    mPosition = 0.0f;
}

void cZoomEasing::Release()
{
    if (mState != kIdle)
        mState = kZoomingBack;
}

void cZoomEasing::Reset()
{
    mState = kIdle;
    mDelay = 0.0f;
    mPosition = 0.0f;
}

bool cZoomEasing::Step(float seconds, float* origin, float* span)
{
    if ((mState == kZoomingIn && mPosition < 1.0f) || (mState == kZoomingBack && mPosition > 0.0f))
        RequestFrame();
    if (mState == kZoomingIn)
    {
        // The step that completes the delay still returns false; the range first moves on the next
        // one.
        if (mDelay < kDelay)
        {
            mDelay += seconds;
            return false;
        }
        mDelay = kDelay;
        if (mPosition >= 1.0f)
            return false;
        mPosition = std::min(mPosition + kInRate * seconds, 1.0f);
    }
    else if (mState == kZoomingBack)
    {
        mDelay = kDelay;
        if (mPosition <= 0.0f)
            return false;
        mPosition = std::max(mPosition - kBackRate * seconds, 0.0f);
    }
    else
        return false;
    *origin = mStartOrigin + (mTargetOrigin - mStartOrigin) * mPosition;
    *span = mStartSpan + (mTargetSpan - mStartSpan) * mPosition;
    return true;
}
