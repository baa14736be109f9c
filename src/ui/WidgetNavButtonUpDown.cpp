/*
 * Turns touches on two arrows into step and swipe calls and fades the control in and out. OnLayout
 * makes the press regions that HitPart tests. A touch on an arrow moves the state from idle to
 * holding, and a long enough vertical drag moves it on to swiping until release. Time advances
 * only in Draw, which steps the fade and the held arrow's repeat once per call before drawing.
 */
#include "ui/WidgetNavButtonUpDown.h"

#include <algorithm>

#include "base/FrameRequest.h"
#include "ui/NavButtonSprites.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/InputManager.h"

namespace
{
// Room around the arrows that still counts as pressing them.
constexpr float kRegionSideMargin = 5.0f;
constexpr float kRegionEndMargin = 15.0f;
constexpr uint32_t kRateGrowth = 6;
constexpr int32_t kFullFade = 255;
constexpr float kFadePerSecond = 1000.0f;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// Alpha must lie in 0 to 255 to fit the top byte, which the limits in StepFade ensure.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha) { return (uint32_t(alpha) << 24) | (rgb & 0x00ffffffu); }

cRect Union(const cRect& a, const cRect& b)
{
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}
} // namespace

cWidgetNavButtonUpDown::cWidgetNavButtonUpDown(const cAtlasSprite* background)
    : mBackground(background ? background : Sprite(NavButtonSprite::kBackground))
    , mUp(Sprite(NavButtonSprite::kUpArrow))
    , mDown(Sprite(NavButtonSprite::kDownArrow))
{
    SetName("NavButtonUpDown");
}

cWidgetNavButtonUpDown::~cWidgetNavButtonUpDown() = default;

void cWidgetNavButtonUpDown::SetActive(bool active)
{
    // Repeating the current value must not restart the fade.
    if (active == mActive)
        return;
    mActive = active;
    // Turning on restarts from 0 even in the middle of a fade-out, while turning off continues
    // from the present fade.
    if (active)
        mFade = 0;
}

int32_t cWidgetNavButtonUpDown::HitPart(const cVector2& point) const
{
    if (mUpRegion.Contains(point))
        return kPartUp;
    if (mDownRegion.Contains(point))
        return kPartDown;
    return kPartNone;
}

void cWidgetNavButtonUpDown::OnLayout()
{
    const cRect& rect = GetRect();
    const float cx = (rect.xMin + rect.xMax) * 0.5f;
    const float cy = (rect.yMin + rect.yMax) * 0.5f;
    mBackgroundRect = SpriteRectAt(mBackground, cx, cy);
    mUpRect = SpriteRectAt(mUp, cx, rect.yMin);
    // Only the x range and the height of this rect are used; the next line sets the arrow's bottom
    // on the widget's bottom edge.
    const cRect down = SpriteRectAt(mDown, cx, 0.0f);
    mDownRect = {down.xMin, rect.yMax - (down.yMax - down.yMin), down.xMax, rect.yMax};
    // The two regions meet at the vertical centre, so there is no dead band between the arrows.
    mUpRegion = {mUpRect.xMin - kRegionSideMargin, mUpRect.yMin - kRegionEndMargin, mUpRect.xMax + kRegionSideMargin,
                 cy};
    mDownRegion = {mDownRect.xMin - kRegionSideMargin, cy, mDownRect.xMax + kRegionSideMargin,
                   mDownRect.yMax + kRegionEndMargin};
    // With arrows of different widths the union also covers corners that lie in neither region;
    // BeginTouch deals with those.
    mTouchRect = Union(mUpRegion, mDownRegion);
}

bool cWidgetNavButtonUpDown::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    if (captor != this && !(type == kTouchDown && mTouchRect.Contains(touch->position)))
        return false;
    switch (mState)
    {
    case kIdle:
        if (type != kTouchDown)
            return false;
        BeginTouch(touch);
        return true;
    case kHolding:
        if (type == kTouchUp)
        {
            // The last step has to come before CancelInput, which clears the held part that Step
            // reads for its direction. In the other order an up press would report down.
            Step(mRepeat.Release());
            CancelInput();
        }
        else if (type == kTouchMove)
            HoldMove(touch);
        return true;
    default:
        // Releasing after a swipe adds no step, as the drag has already reported its own.
        if (type == kTouchUp)
            CancelInput();
        else if (type == kTouchMove)
            SwipeStep(touch);
        return true;
    }
}

void cWidgetNavButtonUpDown::BeginTouch(const cTouch* touch)
{
    CaptureTouch(touch->id);
    mReference = touch->position;
    mHeldPart = HitPart(touch->position);
    // A touch that misses both arrows is captured, but the state stays idle, so its later moves
    // and release do nothing.
    if (mHeldPart == kPartNone)
        return;
    mState = kHolding;
    mRepeat.Press(kFirstRate);
}

void cWidgetNavButtonUpDown::HoldMove(const cTouch* touch)
{
    const float dy = touch->position.Y - mReference.Y;
    // Travel must exceed 25 units: a press at y 100 becomes a swipe at 126, not at 125. SwipeStep
    // reports that first step at once, and holding does not resume before the next press.
    if (dy > kSwipeDistance || dy < -kSwipeDistance)
    {
        SwipeStep(touch);
        mState = kSwiping;
        return;
    }
    const int32_t part = HitPart(touch->position);
    if (part == mHeldPart)
        return;
    // Sliding off both arrows stores none here, which pauses the repeat until the finger returns
    // to an arrow.
    mHeldPart = part;
    mRepeat.Slide(kFirstRate);
}

void cWidgetNavButtonUpDown::SwipeStep(const cTouch* touch)
{
    const float dy = touch->position.Y - mReference.Y;
    if (dy > kSwipeDistance)
    {
        // The held part follows the drag direction, so the matching arrow is drawn as pressed.
        mHeldPart = kPartDown;
        swipeDelegate.Invoke(false, this);
    }
    else if (dy < -kSwipeDistance)
    {
        mHeldPart = kPartUp;
        swipeDelegate.Invoke(true, this);
    }
    else
        return;
    // The next step is measured from here. One move event gives at most one step, however far it
    // went.
    mReference = touch->position;
}

void cWidgetNavButtonUpDown::CancelInput()
{
    mState = kIdle;
    mHeldPart = kPartNone;
}

void cWidgetNavButtonUpDown::StepFade()
{
    // The change is cut to a whole number: at 60 frames per second it is 16, so a full fade takes
    // 16 frames.
    const int32_t change = int32_t(gFramePeriod * kFadePerSecond);
    mFade = mActive ? std::min(kFullFade, mFade + change) : std::max(0, mFade - change);
    // Frames are requested only while the fade is still moving.
    if (mActive ? mFade < kFullFade : mFade > 0)
        RequestFrame();
}

void cWidgetNavButtonUpDown::StepRepeat()
{
    if (mState == kHolding && mHeldPart != kPartNone)
        Step(mRepeat.Tick({kFirstRate, kRateGrowth, kMaximumRate}));
}

// The repeat's pace never takes more than one step a tick.
void cWidgetNavButtonUpDown::Step(uint32_t steps)
{
    if (steps > 0)
        repeatDelegate.Invoke(mHeldPart == kPartUp, this);
}

void cWidgetNavButtonUpDown::DrawArrow(cDrawList& list, const cAtlasSprite* sprite, const cRect& rect, bool enabled,
                                       int32_t part) const
{
    uint32_t colour = WithAlpha(enabled ? 0xffffff : kDisabledArrowColour, mFade);
    if (part == mHeldPart)
        colour = HalveColour(colour);
    list.DrawQuad(rect, {sprite->u0, sprite->v0}, {sprite->u1, sprite->v1}, colour, arrowFlip);
}

bool cWidgetNavButtonUpDown::Draw(cDrawList& list)
{
    // Both run before drawing, so this frame shows their result. The repeat delegate is therefore
    // called from inside Draw, and its handler runs in the middle of a frame.
    StepFade();
    StepRepeat();
    DrawSprite(list, mBackground, mBackgroundRect, WithAlpha(0xffffff, mFade));
    DrawArrow(list, mUp, mUpRect, upEnabled, kPartUp);
    DrawArrow(list, mDown, mDownRect, downEnabled, kPartDown);
    return false;
}
