/*
 * Turns touches into changes of an integer, and lays out and draws the box, buttons and texts that
 * show it. HandleTouch runs a state machine over mState and mZone: a press on a button holds it,
 * and enough vertical movement hands the touch to DragBy. While a button is held the repeat
 * advances in Draw, not in HandleTouch, so its speed follows how often the widget is drawn. Holds
 * and drags both end in ChangeValue, which clamps, stores and reports. Hit tests and drawing read
 * the rects left by OnLayout, so a layout has to come first.
 */
#include "ui/WidgetSpinButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kCaptionTextSize = 8.0f;
constexpr float kValueTextSize = 11.0f;
constexpr int32_t kValueTextAlignment = kTextAlignCentreX | kTextAlignCentreY | kTextShortenEnd;
constexpr int kReservedTextLength = 48;
constexpr int32_t kSnapMask = kImageSnapTop | kImageSnapBottom | kImageSnapLeft | kImageSnapRight;

// A press's rate, in 256ths of a step a tick.
constexpr uint32_t kStartRate = 40;
// The two formulas in Pace meet here: at a range of 256 the large one gives 4 * 256 - 224 = 800,
// the small one's limit, so the top speed doesn't jump between them.
constexpr int64_t kSmallRange = 256;
constexpr uint32_t kSmallRangeLimit = 800;
constexpr uint32_t kSmallRangeGrowth = 10;
constexpr uint32_t kLargeRangeGrowth = 20;
// Keeps the accumulator from wrapping on the widest ranges.
constexpr int64_t kRateCeiling = 0xffffff00;

// Drags move k steps a pixel: half a percent of the range, at least 0.05.
constexpr float kDragRangeFraction = 0.005f;
// At sensitivity 1 this takes over below a range of 10: a range of 4 would give 0.02 steps a
// pixel, 50 pixels a step, and gets 20 pixels a step instead.
constexpr float kMinimumDragRate = 0.05f;

// An image without a sprite measures 0, so LayoutImages can add and compare sizes without testing
// for it.
float SpriteWidth(const cImage& image) { return image.sprite ? image.sprite->width : 0.0f; }
float SpriteHeight(const cImage& image) { return image.sprite ? image.sprite->height : 0.0f; }

// Replaces the four snap bits and keeps the other flags, so repeated layouts don't pile up old
// snaps.
void SetSnap(cImage& image, int32_t snap) { image.flags = (image.flags & ~kSnapMask) | snap; }

// The rects of the images that show a sprite together; an image without a
// sprite takes no room.
cRect UnionOfImages(std::initializer_list<const cImage*> images)
{
    // Without this flag the initial rect at the origin would be joined in and stretch the result
    // to 0, 0.
    bool any = false;
    cRect result = {0, 0, 0, 0};
    for (const cImage* image : images)
    {
        if (!image->sprite)
            continue;
        result = any ? UnionRect(result, image->layoutRect) : image->layoutRect;
        any = true;
    }
    return result;
}

// Subtracts in 64 bits because the full int32_t range is 4294967295 wide, too much for 32 signed
// bits. A reversed range still gives a positive width.
int64_t RangeWidth(int32_t minimum, int32_t maximum) { return std::llabs(int64_t(maximum) - minimum); }
} // namespace

cWidgetSpinButton::cWidgetSpinButton(uint32_t style) : mStyle(style)
{
    valueBoxImage.alignment = 19;
    captionStyle.font.SetSize(kCaptionTextSize);
    captionStyle.alignment = kTextAlignAbove;
    valueTextStyle.font.SetSize(kValueTextSize);
    valueTextStyle.alignment = kValueTextAlignment;
    mValueText.Reserve(kReservedTextLength);
}

cWidgetSpinButton::~cWidgetSpinButton() = default;

// The range has to be set first: it starts as 0 to 0. Both limits are plain public fields, and
// changing them leaves mValue alone until the next SetValue or user change.
void cWidgetSpinButton::SetValue(int32_t value) { mValue = ClampTo(value, minimum, maximum); }

void cWidgetSpinButton::SetText(const char* text) { mValueText = text; }

// Measures with the value font as it is now, so the font has to be set before the call. An empty
// list gives 0. The result feeds GetSizePreferences only; OnLayout doesn't read it.
void cWidgetSpinButton::SetLabelWidth(const char* const* labels, int32_t count)
{
    labelWidth = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        labelWidth = std::fmax(labelWidth, valueTextStyle.font.GetTextWidth(labels[i]));
}

// Works in two passes: LayoutImages places the images against the widget's rect, then their union
// is aligned as one block and every image is moved by the same offset. The zones and text rects
// are derived last, since they copy the moved positions; computed earlier, they would miss the
// offset.
void cWidgetSpinButton::OnLayout()
{
    const cRect rect = GetRect();
    LayoutImages(rect);
    mContentRect = UnionOfImages({&valueBoxImage, &upImagePressed, &upImage, &downImagePressed, &downImage});
    cVector2 offset;
    GetAlignedOffset(&offset, mContentRect);
    MoveRect(mContentRect, offset.X, offset.Y);
    for (cImage* image : {&valueBoxImage, &upImagePressed, &upImage, &downImagePressed, &downImage})
        MoveImage(*image, offset.X, offset.Y);

    PlaceZones();
    // The zones may reach beyond the widget's own rect by zoneMargin. HandleTouch tests presses
    // against this union, so without it the part of a margin outside the rect would not respond.
    mTouchRect = UnionRect(UnionRect(rect, mUpZone), mDownZone);
    mValueTextRect = valueBoxImage.layoutRect;
    mValueTextRect.xMin += textInset;
    mValueTextRect.xMax -= textInset;
    MoveRect(mValueTextRect, valueTextStyle.offsetX, valueTextStyle.offsetY);
    mCaptionRect = mContentRect;
    MoveRect(mCaptionRect, captionStyle.offsetX, captionStyle.offsetY);
}

// The pressed and normal images of a button get the same snap and the same rect, so that Draw can
// swap one for the other in place. The images with no sprite are laid out too, but OnLayout's
// union skips them.
void cWidgetSpinButton::LayoutImages(const cRect& rect)
{
    const cVector2 origin = {0.0f, 0.0f};
    cImage* const ups[2] = {&upImagePressed, &upImage};
    cImage* const downs[2] = {&downImagePressed, &downImage};
    const float downWidth = std::fmax(SpriteWidth(downImagePressed), SpriteWidth(downImage));
    const float upWidth = std::fmax(SpriteWidth(upImagePressed), SpriteWidth(upImage));
    switch (Arrangement())
    {
    case kSpinRow:
    {
        const float stripHeight =
            std::fmax(std::fmax(SpriteHeight(downImagePressed), SpriteHeight(downImage)), SpriteHeight(valueBoxImage));
        const cRect strip = {rect.xMin, rect.yMin, rect.xMax, rect.yMin + stripHeight};
        for (int i = 0; i < 2; ++i)
        {
            SetSnap(*downs[i], kImageSnapLeft);
            downs[i]->Layout(strip, origin);
            SetSnap(*ups[i], kImageSnapRight);
            ups[i]->Layout(strip, origin);
        }
        SetSnap(valueBoxImage, 0);
        // The box gets what the wider image of each button and the gaps leave over. In a rect from
        // 0 to 200 with 30 wide buttons and a gap of 4, that is 34 to 166.
        valueBoxImage.Layout({rect.xMin + gap + downWidth, strip.yMin, rect.xMax - gap - upWidth, strip.yMax}, origin);
        break;
    }
    case kSpinBoxAbove:
    {
        SetSnap(valueBoxImage, kImageSnapTop);
        valueBoxImage.Layout(rect, origin);
        // Both buttons share the area under the box and snap to its opposite sides, so gap
        // separates them from the box but not from each other.
        const cRect below = {rect.xMin, rect.yMin + SpriteHeight(valueBoxImage) + gap, rect.xMax, rect.yMax};
        for (int i = 0; i < 2; ++i)
        {
            SetSnap(*downs[i], kImageSnapLeft | kImageSnapTop);
            downs[i]->Layout(below, origin);
            SetSnap(*ups[i], kImageSnapRight | kImageSnapTop);
            ups[i]->Layout(below, origin);
        }
        break;
    }
    // Here all three images are laid out in the whole rect and only the snaps keep them apart. gap
    // plays no part in the placement; it counts only in GetSizePreferences.
    default:
        SetSnap(valueBoxImage, 0);
        valueBoxImage.Layout(rect, origin);
        for (int i = 0; i < 2; ++i)
        {
            SetSnap(*ups[i], kImageSnapTop);
            ups[i]->Layout(rect, origin);
            SetSnap(*downs[i], kImageSnapBottom);
            downs[i]->Layout(rect, origin);
        }
        break;
    }
}

// Stacked buttons keep their facing edges, so the zones never overlap.
void cWidgetSpinButton::PlaceZones()
{
    // With a margin of 10, an up image from y 0 to 20 gets a zone from -10 to 20 in a column, but
    // from -10 to 30 in the other arrangements.
    mUpZone = UnionOfImages({&upImagePressed, &upImage});
    mDownZone = UnionOfImages({&downImagePressed, &downImage});
    const bool stacked = Arrangement() == kSpinColumn;
    mUpZone.Grow(zoneMargin, zoneMargin, zoneMargin, stacked ? 0.0f : zoneMargin);
    mDownZone.Grow(zoneMargin, stacked ? 0.0f : zoneMargin, zoneMargin, zoneMargin);
}

// The up zone is tested first, so it wins where the two overlap, which can happen when buttons
// side by side are less than two margins apart.
int32_t cWidgetSpinButton::ZoneAt(const cVector2& point) const
{
    if (mUpZone.Contains(point))
        return 1;
    if (mDownZone.Contains(point))
        return 2;
    return 0;
}

bool cWidgetSpinButton::Draw(cDrawList& list)
{
    // The steps come before any drawing, so text that the owner sets from valueDelegate shows in
    // this same frame. A hold that has slid off the buttons has zone 0 and doesn't tick until it
    // reaches a button again.
    if (mState == kZoneHeld && mZone != 0)
        TakeSteps(mRepeat.Tick(Pace()));
    const bool enabled = IsEnabled();
    const bool dim = !enabled;
    const cImage& up = mZone == 1 ? upImagePressed : upImage;
    const cImage& down = mZone == 2 ? downImagePressed : downImage;
    up.Draw(up.drawRect, list, dim);
    down.Draw(down.drawRect, list, dim);
    if (!valueBoxImage.sprite)
        return false;
    valueBoxImage.Draw(valueBoxImage.drawRect, list, dim);
    uint32_t colour = valueTextStyle.colour;
    // Only the value text is halved, and only with this flag; the caption keeps its colour on a
    // disabled widget.
    if ((GetFlags() & kWidgetDisabledImages) && !enabled)
        colour = HalveColour(colour);
    cTextBatch& text = list.GetTextBatch();
    text.DrawTextInRect(mValueTextRect, valueTextStyle.font, list.depth, colour, uint32_t(valueTextStyle.alignment),
                        mValueText.CStr());
    // The widget's name serves as the caption, and an empty name draws none.
    if (*GetName())
        text.DrawTextInRect(mCaptionRect, captionStyle.font, list.depth, captionStyle.colour,
                            uint32_t(captionStyle.alignment), GetName());
    return false;
}

// Small ranges repeat at most about 3 steps a tick, large ones about a
// 64th of the range.
cRepeatPace cWidgetSpinButton::Pace() const
{
    const int64_t range = RangeWidth(minimum, maximum);
    if (range < kSmallRange)
        return {kStartRate, kSmallRangeGrowth, kSmallRangeLimit};
    // A range of 1000 gives 3776, or 14.75 steps a tick. The minimum is taken in 64 bits before
    // the cast, because four times the widest range doesn't fit in uint32_t.
    return {kStartRate, kLargeRangeGrowth, uint32_t(std::min(4 * range - 224, kRateCeiling))};
}

// The steps in the held zone's direction.
void cWidgetSpinButton::TakeSteps(uint32_t steps)
{
    if (steps == 0)
        return;
    // The sum is 64-bit, so a large step count can't wrap: 98 plus 5 steps with a maximum of 100
    // gives 100. A value already at or past the limit in the held direction is left as it is, with
    // no report.
    if (mZone == 1 && mValue < maximum)
        ChangeValue(std::min(int64_t(mValue) + steps, int64_t(maximum)));
    else if (mZone == 2 && mValue > minimum)
        ChangeValue(std::max(int64_t(mValue) - steps, int64_t(minimum)));
}

void cWidgetSpinButton::ChangeValue(int64_t value)
{
    // std::clamp needs its lower bound not to exceed the upper one. Taking the smaller limit as
    // the lower bound keeps that true for a reversed range, where every value becomes maximum.
    const int32_t clamped = int32_t(std::clamp(value, int64_t(std::min(minimum, maximum)), int64_t(maximum)));
    // Pushing against a limit ends here, so the delegate hears of real changes only. It is called
    // after mValue is stored, so GetValue already agrees with the reported number.
    if (clamped == mValue)
        return;
    mValue = clamped;
    valueDelegate.Invoke(mValue, this);
}

// Ends a hold or drag without the steps that a touch up would still take. Changes already made
// stay.
void cWidgetSpinButton::CancelInput()
{
    mState = kIdle;
    mZone = 0;
}

bool cWidgetSpinButton::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Touches captured by this widget are followed wherever they go; others count only as a press
    // inside mTouchRect.
    if (captor != this && !(type == kTouchDown && mTouchRect.Contains(touch->position)))
        return false;
    const bool beyondThreshold = std::fabs(mPressPosition.Y - touch->position.Y) > kDragThreshold;
    switch (mState)
    {
    case kIdle:
    {
        if (type != kTouchDown)
            return false;
        // The capture comes before the zone test, so a press between the buttons is claimed too.
        // Without kSpinDragAnywhere the state then stays kIdle, and the touch's later events
        // return false.
        CaptureTouch(touch->id);
        mPressPosition = touch->position;
        const int32_t zone = ZoneAt(touch->position);
        if (zone != 0)
        {
            mState = kZoneHeld;
            mZone = zone;
            mRepeat.Press(kStartRate);
        }
        else if (mStyle & kSpinDragAnywhere)
            mState = kHeldOutside;
        return true;
    }
    case kZoneHeld:
        // A second finger pressing inside mTouchRect gets past the first test, but must not
        // disturb the hold.
        if (captor != this)
            return false;
        if (type == kTouchUp)
        {
            // TakeSteps reads mZone for the direction, so the release's steps have to be taken
            // before the zone is cleared.
            TakeSteps(mRepeat.Release());
            mState = kIdle;
            mZone = 0;
        }
        else if (beyondThreshold)
        {
            // Dragging counts from here, so the distance spent passing the threshold changes
            // nothing and the value doesn't jump. From now on Draw no longer repeats, since the
            // state has left kZoneHeld.
            mPressPosition.Y = touch->position.Y;
            mState = kDragging;
        }
        else if (ZoneAt(touch->position) != mZone)
        {
            // Sliding to the other button reverses the direction, and sliding off both gives zone
            // 0; the hold itself goes on either way.
            mZone = ZoneAt(touch->position);
            mRepeat.Slide(kStartRate);
        }
        return true;
    case kHeldOutside:
        if (type == kTouchUp)
        {
            mZone = 0;
            mState = kIdle;
            return true;
        }
        if (beyondThreshold)
        {
            mPressPosition.Y = touch->position.Y;
            mState = kDragging;
        }
        // This covers the move that starts the drag as well; the events after it reach the default
        // case and return true.
        return false;
    default:
        if (type == kTouchUp)
        {
            mZone = 0;
            mState = kIdle;
        }
        else
            DragBy(touch);
        return true;
    }
}

// Whole steps only: the reference moves by what was taken, so the rest of
// the distance counts towards the next step.
void cWidgetSpinButton::DragBy(const cTouch* touch)
{
    const cWidgetManager* manager = cWidgetManager::GetInstance();
    const float sensitivity = manager ? manager->GetSensitivityScale() : 1.0f;
    const int64_t range = RangeWidth(minimum, maximum);
    // A range of 50 at sensitivity 1 gives 0.25 steps a pixel. Moving up 5 pixels makes 1.25,
    // rounded to 1 step; the reference then moves 4 pixels and 1 is left over. The floor also
    // keeps the division below away from zero.
    const double rate = std::fmax(double(range) * kDragRangeFraction * sensitivity, kMinimumDragRate);
    // Wide ranges move millions of steps a pixel: counted in 64 bits and
    // never more than the range.
    const double wanted = std::round(double(mPressPosition.Y - touch->position.Y) * rate);
    // A range of 0 clamps to no steps, so the value of an empty range can't be dragged.
    const int64_t steps = int64_t(std::clamp(wanted, -double(range), double(range)));
    if (steps == 0)
        return;
    // The reference moves even when ChangeValue stops at a limit, so distance dragged past the end
    // isn't stored up and turning back acts at once.
    mPressPosition.Y -= float(double(steps) / rate);
    ChangeValue(int64_t(mValue) + steps);
    // Lights the button that matches the direction of the drag. It starts no repeat, because Draw
    // ticks only in kZoneHeld.
    mZone = steps > 0 ? 1 : 2;
}

// Measures the pressed down image and the box; the down image stands for all four button images,
// so they are expected to share one size. Lower-case names hold minimum sizes, except f, which is
// the button's preferred size.
void cWidgetSpinButton::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    cVector2 m, f, b, B;
    downImagePressed.GetSize(m, f);
    valueBoxImage.GetSize(b, B);
    const float g = gap, p = textInset, L = labelWidth;
    switch (Arrangement())
    {
    // With a gap of 4, an inset of 2, 30 wide buttons, a 60 wide box and labels of 40, the
    // preferred width is (4 + 30 + 2) * 2 + 60 + 40 = 172.
    case kSpinRow:
        *minimumSize = {(g + m.X + p) * 2 + b.X, std::fmax(b.Y, m.Y)};
        *preferredSize = {(g + f.X + p) * 2 + B.X + L, std::fmax(B.Y, f.Y)};
        break;
    // The box and the pair of buttons share the width, so the wider one decides. An inset of 5 and
    // labels of 70 ask for 80, which beats a 60 wide box and two 30 wide buttons with gaps of 4,
    // at 68.
    case kSpinBoxAbove:
        *minimumSize = {std::fmax(b.X, (g + f.X) * 2), g + b.Y + m.Y};
        *preferredSize = {std::fmax(std::fmax(2 * p + L, B.X), (g + f.X) * 2), g + B.Y + f.Y};
        break;
    default:
        *minimumSize = {std::fmax(m.X, 2 * p + b.X), (g + m.Y) * 2 + b.Y};
        *preferredSize = {std::fmax(f.X, 2 * p + B.X + L), (g + f.Y) * 2 + B.Y};
        break;
    }
}
