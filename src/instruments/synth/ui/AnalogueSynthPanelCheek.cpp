/*
 * Runs a strip with two arrows, which step while held and jump when swiped, and one toggle whose
 * job depends on the side. OnLayout sets the rectangles that touch handling and drawing both read,
 * so it must run before them. HandleTouch moves between idle, on an arrow and swiping, and Draw
 * drives the repeat of a held arrow, so the strip has to keep being drawn for steps to continue.
 * Movement leaves through stepDelegate and jumpDelegate, while toggles act on the editor and its
 * keyboards.
 */
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"

#include <algorithm>
#include <cmath>

#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/WidgetPianoKeys.h"
#include "platform/DisplayMetrics.h"
#include "render/DrawList.h"
#include "ui/InputManager.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetButton.h"

namespace
{
constexpr int32_t kScaleToggle = 0;
constexpr int32_t kScrollToggle = 1;
constexpr int32_t kToggleStyle = 3;
constexpr uint32_t kRepeatFirstSpeed = 20;
constexpr uint32_t kRepeatGrowth = 6;
constexpr uint32_t kRepeatTopSpeed = 80;
constexpr float kHitReach = 21.0f;
constexpr float kToggleMargin = 24.0f;
constexpr float kHeldGrowth = 3.0f;
constexpr float kEdgeOverlap = 6.0f;
constexpr uint32_t kDisabledArrow = 0xff808080u;

// An image of its own size centred at a point, on whole pixels.
cRect CentredRect(const cAtlasSprite* sprite, float x, float y)
{
    // Rounding the corner and then adding the size keeps the image unscaled: 21 wide at x = 50
    // runs from 40 to 61.
    const float left = std::round(x - 0.5f * sprite->width);
    const float top = std::round(y - 0.5f * sprite->height);
    return {left, top, left + sprite->width, top + sprite->height};
}

cRect Union(const cRect& a, const cRect& b)
{
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}
} // namespace

cAnalogueSynthPanelCheek::cAnalogueSynthPanelCheek(cAnalogueSynthUI* owner, eSide side) : mOwner(owner), mSide(side)
{
    const bool left = side == kSideLeft;
    mCentreSprite = left ? kSynthLeftCheekCentre : kSynthRightCheekCentre;
    mUpperEdgeSprite = left ? kSynthLeftCheekUpperEdge : kSynthRightCheekUpperEdge;
    mLowerEdgeSprite = left ? kSynthLeftCheekLowerEdge : kSynthRightCheekLowerEdge;
    // Only this side's slot of mToggles is filled, so code that walks the slots must check present
    // or the button pointer.
    const int32_t entry = left ? kScrollToggle : kScaleToggle;
    cWidgetButton* toggle = CreateSynthButton(kButtonCycle, kToggleStyle);
    const int32_t off = left ? kSynthScrollToggleOff : kSynthScaleToggleOff;
    const int32_t on = left ? kSynthScrollToggleOn : kSynthScaleToggleOn;
    toggle->background.SetSprites(SynthSprite(off), SynthSprite(off), nullptr);
    toggle->litBackground.SetSprites(SynthSprite(on), SynthSprite(on), nullptr);
    toggle->SetTag(entry);
    toggle->clickDelegate.Bind(this, &cAnalogueSynthPanelCheek::OnToggle);
    // The slot keeps the reference that the factory handed over, and the destructor releases it.
    mToggles[entry] = {1, toggle};
    AddChild(toggle);
}

cAnalogueSynthPanelCheek::~cAnalogueSynthPanelCheek()
{
    for (cToggle& toggle : mToggles)
        if (toggle.button)
            toggle.button->Release();
}

cWidgetButton* cAnalogueSynthPanelCheek::GetToggle() const
{
    return mToggles[mSide == kSideLeft ? kScrollToggle : kScaleToggle].button;
}

// Changes just the arrow's colour when drawn. Touch handling does not consult the flags, so
// stepDelegate and jumpDelegate are invoked either way.
void cAnalogueSynthPanelCheek::SetArrowEnabled(int32_t direction, bool enabled)
{
    (direction == kUp ? mUpEnabled : mDownEnabled) = enabled;
}

void cAnalogueSynthPanelCheek::OnLayout()
{
    const cRect& rect = GetRect();
    cWidget* keyboard = mOwner->GetKeyboardPanel();
    // The column of controls is fitted above the keyboard's top edge, so that rect must be current
    // before it is read.
    keyboard->UpdateRect();
    const float keyboardTop = keyboard->GetRect().yMin;
    const float unit = kArrowSpacingMillimetres * GetDisplayMetrics().pixelsPerMillimetre;
    const float toggleSide = SynthSprite(kSynthCheekUpArrow)->height;
    const float x = 0.5f * (rect.xMin + rect.xMax);
    const float height = keyboardTop - rect.yMin;
    int32_t present = 0;
    for (const cToggle& toggle : mToggles)
        present += toggle.present;
    const int32_t count = 2 + present;
    // Counts the controls that get a place. At least three are allowed, then count caps the
    // result, so with one toggle n is 3 at any height; height matters only when more toggles are
    // present.
    const int32_t n = std::min(count, std::max(3, int32_t((height - 0.5f * unit - 0.2f * unit) / unit + 1.0f)));
    // The column needs n - 1 gaps, half a gap above and a fifth below. With n = 3, a height of 270
    // and a unit of 120, d is 2.7, step 100, the top pad 50 and the bottom pad 20, and 50 + 200 +
    // 20 fills the 270. Given more room, the spacing stops at unit.
    const float d = float(n - 1) + 0.7f;
    const float step = std::trunc(std::min(height / d, unit));
    const float topPad = std::min(0.5f * height / d, 0.5f * unit);
    const float bottomPad = std::min(std::trunc(0.2f * height / d), std::trunc(0.2f * unit));

    mUpRect = CentredRect(SynthSprite(kSynthCheekUpArrow), x, rect.yMin + topPad);
    mDownRect = CentredRect(SynthSprite(kSynthCheekDownArrow), x, rect.yMin + topPad + step);
    // Halfway between the arrows' centres; it places the centre image and also divides the two hit
    // areas.
    const float middle = 0.5f * (0.5f * (mUpRect.yMin + mUpRect.yMax) + 0.5f * (mDownRect.yMin + mDownRect.yMax));
    mCentreRect = CentredRect(SynthSprite(mCentreSprite), x, middle);

    // Toggles are stacked upwards from the keyboard while the arrows hang from the top, so spare
    // height opens between them. Positions 0 and 1 are the arrows', hence the start at 2.
    float y = keyboardTop - bottomPad;
    int32_t position = 2;
    // Widens the touch area to the full strip: a width of 100 and a side of 60 give 20 on each
    // side.
    const float sideMargin = 0.5f * ((rect.xMax - rect.xMin) - toggleSide);
    for (cToggle& toggle : mToggles)
    {
        if (!toggle.present)
            continue;
        cWidgetButton* button = toggle.button;
        button->SetAnchors(kAnchorsAbsoluteRect, x - 0.5f * toggleSide, y - 0.5f * toggleSide, toggleSide, toggleSide);
        button->SetVisible(position < n);
        button->touchMargins[0] = sideMargin;
        button->touchMargins[1] = kToggleMargin;
        button->touchMargins[2] = sideMargin;
        // Stops the touch area at the keyboard's top edge. The margin turns negative when the
        // button reaches past that edge: a bottom pad of 20 and a side of 60 give -10.
        button->touchMargins[3] = std::min(kToggleMargin, keyboardTop - (y + 0.5f * toggleSide));
        y -= step;
        ++position;
    }

    const float edgeWidth = SynthSprite(mUpperEdgeSprite)->width;
    const float edgeLeft = mSide == kSideLeft ? rect.xMin : rect.xMax - edgeWidth;
    // The upper edge runs slightly past the keyboard's top and the lower one starts at that same
    // height, so the two meet without a gap.
    mUpperEdgeRect = {edgeLeft, rect.yMin, edgeLeft + edgeWidth, keyboardTop + kEdgeOverlap};
    mLowerEdgeRect = {edgeLeft, keyboardTop + kEdgeOverlap, edgeLeft + edgeWidth, rect.yMax};

    // The areas share the border at middle, so no touch falls between the arrows, and they reach
    // past the images to make small arrows easy to hit.
    mUpHit = {rect.xMin - 1.0f, mUpRect.yMin - kHitReach, rect.xMax + 1.0f, middle};
    mDownHit = {rect.xMin - 1.0f, middle, rect.xMax + 1.0f, mDownRect.yMax + kHitReach};
    mTouchArea = Union(mUpHit, mDownHit);
}

// Copies the editor's settings into the toggles, so a change made elsewhere shows here. Writing
// value directly does not go through OnToggle.
void cAnalogueSynthPanelCheek::OnStateChange()
{
    if (cWidgetButton* scroll = mToggles[kScrollToggle].button)
        scroll->value = mOwner->IsKeyboardScrollEnabled() ? 1 : 0;
    if (cWidgetButton* scale = mToggles[kScaleToggle].button)
        scale->value = mOwner->GetKeyboardPanel()->IsScaleChooserShown() ? 1 : 0;
}

void cAnalogueSynthPanelCheek::OnToggle(int32_t value, cWidget* sender)
{
    cStatusBarHost* host = GetStatusBarHost();
    if (sender->GetTag() == kScrollToggle)
    {
        mOwner->SetKeyboardScrollFlag(value != 0);
        // Play-only is the opposite of scrolling, and both keyboards must agree. The perform
        // keyboard may not exist, so it is checked first.
        mOwner->GetPianoKeys()->SetPlayOnly(value == 0);
        if (cWidgetPianoKeys* perform = mOwner->GetPerformPianoKeys())
            perform->SetPlayOnly(value == 0);
        if (host)
        {
            cGenStringFixed<32> message;
            message.Printf("Keyboard scroll %s", value ? "ON" : "OFF");
            host->ShowStatusMessage(message.CStr());
        }
        return;
    }
    mOwner->GetKeyboardPanel()->ShowScaleChooser(value != 0);
    if (value && host)
        host->ShowStatusMessage("Select keyboard scale");
}

// Drops the gesture without sending a step. Clearing the state is also what stops RepeatTick.
void cAnalogueSynthPanelCheek::CancelInput()
{
    mTouchState = kIdle;
    mArrow = kNoArrow;
}

int32_t cAnalogueSynthPanelCheek::ArrowAt(const cVector2& point) const
{
    // The upper area is tested first, so a point that both areas contain counts as up.
    if (mUpHit.Contains(point))
        return kArrowUp;
    if (mDownHit.Contains(point))
        return kArrowDown;
    return kNoArrow;
}

void cAnalogueSynthPanelCheek::SwipeCheck(const cVector2& point)
{
    const float dy = point.Y - mAnchor.Y;
    if (dy > kSwipeStep)
    {
        mArrow = kArrowDown;
        jumpDelegate.Invoke(int32_t(kDown));
    }
    else if (dy < -kSwipeStep)
    {
        mArrow = kArrowUp;
        jumpDelegate.Invoke(int32_t(kUp));
    }
    else
        return;
    // The anchor moves only after a jump, so a long swipe jumps again for each further stretch. If
    // the step were 40, points at 41, 70 and 82 from an anchor of 0 would jump at 41 and 82. One
    // call makes one jump at most, however far the finger moved.
    mAnchor = point;
}

bool cAnalogueSynthPanelCheek::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // The toggle, as a child, gets the touch before the arrows unless this strip already holds it.
    if (captor != this && cWidget::HandleTouch(type, touch, captor))
        return true;
    // A new touch must go down inside the arrows' area; once captured, its later events pass
    // wherever the finger is.
    if (captor != this && (type != kTouchDown || !mTouchArea.Contains(touch->position)))
        return false;
    const cVector2 point = touch->position;
    switch (mTouchState)
    {
    case kIdle:
        // After CancelInput in the middle of a touch, the rest of that touch is refused here until
        // a new press.
        if (type != kTouchDown)
            return false;
        CaptureTouch(touch->id);
        mAnchor = point;
        mArrow = ArrowAt(point);
        if (mArrow != kNoArrow)
        {
            mTouchState = kOnArrow;
            mRepeat.Press(kRepeatFirstSpeed);
        }
        return true;
    case kOnArrow:
        if (type == kTouchUp)
        {
            // Step must come before CancelInput, which clears mArrow; Step takes anything but
            // kArrowUp as down.
            Step(mRepeat.Release());
            CancelInput();
        }
        else if (std::fabs(point.Y - mAnchor.Y) > kSwipeStep)
        {
            // The same threshold applies inside SwipeCheck, so this call jumps at once. From then
            // on the gesture stays a swipe: the repeat no longer ticks and lifting the finger
            // sends no step.
            SwipeCheck(point);
            mTouchState = kSwiping;
        }
        else if (const int32_t arrow = ArrowAt(point); arrow != mArrow)
        {
            // The finger slid to the other arrow, or off both, without travelling far enough for a
            // swipe. With no arrow under it, RepeatTick pauses.
            mArrow = arrow;
            mRepeat.Slide(kRepeatFirstSpeed);
        }
        return true;
    default:
        if (type == kTouchUp)
            CancelInput();
        else
            SwipeCheck(point);
        return true;
    }
}

void cAnalogueSynthPanelCheek::RepeatTick()
{
    if (mTouchState == kOnArrow && mArrow != kNoArrow)
        Step(mRepeat.Tick({kRepeatFirstSpeed, kRepeatGrowth, kRepeatTopSpeed}));
}

// The repeat's pace never takes more than one step a tick.
void cAnalogueSynthPanelCheek::Step(uint32_t steps)
{
    if (steps > 0)
        stepDelegate.Invoke(int32_t(mArrow == kArrowUp ? kUp : kDown));
}

void cAnalogueSynthPanelCheek::DrawArrow(cDrawList& list, int32_t sprite, const cRect& rect, bool enabled,
                                         bool held) const
{
    const cAtlasSprite* image = SynthSprite(sprite);
    // A copy is enlarged, so the stored rect keeps its size for the next frame.
    cRect shown = rect;
    if (held)
        shown.Grow(kHeldGrowth, kHeldGrowth, kHeldGrowth, kHeldGrowth);
    // The left cheek's arrows are the right cheek's, mirrored.
    const bool mirrored = mSide == kSideLeft;
    // Swapping u0 and u1 flips the picture left to right while the rect stays the same.
    const cVector2 uv0 = {mirrored ? image->u1 : image->u0, image->v0};
    const cVector2 uv1 = {mirrored ? image->u0 : image->u1, image->v1};
    list.DrawQuad(shown, uv0, uv1, enabled ? SynthColour::kWhite : kDisabledArrow, 0);
}

bool cAnalogueSynthPanelCheek::Draw(cDrawList& list)
{
    // Runs on each draw, so the repeat's speeds count in drawn frames. The arrows come last below,
    // to lie over the edges and the centre image.
    RepeatTick();
    list.DrawThreePatchV(mUpperEdgeRect, SynthSprite(mUpperEdgeSprite), nullptr, SynthColour::kWhite);
    list.DrawThreePatchV(mLowerEdgeRect, SynthSprite(mLowerEdgeSprite), nullptr, SynthColour::kWhite);
    const cAtlasSprite* centre = SynthSprite(mCentreSprite);
    list.DrawQuad(mCentreRect, {centre->u0, centre->v0}, {centre->u1, centre->v1}, SynthColour::kWhite, 0);
    DrawArrow(list, kSynthCheekUpArrow, mUpRect, mUpEnabled, mArrow == kArrowUp);
    DrawArrow(list, kSynthCheekDownArrow, mDownRect, mDownEnabled, mArrow == kArrowDown);
    return false;
}
