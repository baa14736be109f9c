/*
 * Turns touches into a value and the value into the picture of a dial, which is continuous from 0
 * to 1, an integer in a range or a choice from a list. HandleTouch passes drags to DragLinear or
 * DragRotary, which store a changed value through an Apply method that also calls the delegate.
 * OnLayout places the image and what hangs on it, then calls OnStateChange, where ValueAngle
 * steers the pointer; Draw uses those stored positions. Angles are zero straight below the centre
 * and grow clockwise. Setting a value from code calls no delegate.
 */
#include "ui/WidgetKnob.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "base/GenString.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kThreeHalfPi = 4.712389f;

// 100 pixels of vertical drag cover the range at normal sensitivity.
constexpr float kDragPerPixel = 0.01f;
// Continuous drags of up to this many pixels per event are slowed for fine
// adjustment.
constexpr float kFineZone = 4.0f;
// In units of the 0 to 1 value: a bipolar knob holds its centre from 0.46 to 0.54.
constexpr float kDetent = 0.04f;
constexpr float kLinearDeadband = 0.001f;
constexpr float kRotaryDeadband = 0.01f;
constexpr float kCaptionTextSize = 8.0f;
constexpr float kLabelTextSize = 6.0f;
// Pixels between a list knob's caption and the labels below it.
constexpr float kCaptionLabelGap = 1.0f;
constexpr uint32_t kCaptionAlignment = kTextAlignCentreX | kTextAlignAbove;

// Every report reuses one text: only the main screen's display reads it.
cGenStringFixed<256> gValueText;
// One delegate serves every knob, so setting it through any of them replaces the one before.
cDelegate gValueTextDelegate;

// Takes off or adds a single turn, which is enough for angles within three half turns of zero; a
// cosine of an angle up to 2 pi, with its quarter turn added, stays inside that.
float WrapAngle(float angle)
{
    if (angle > kPi)
        return angle - kTwoPi;
    if (angle < -kPi)
        return angle + kTwoPi;
    return angle;
}

// A parabola through the sine's zeros and peaks: cheap, and the look of the
// knobs is tuned to it.
float ParabolicSin(float angle)
{
    // The parabola fits the sine only between -pi and pi, so the angle is wrapped first. It gives
    // 1 at pi/2, but 0.75 at pi/4, where the sine is 0.707; Refined brings that to 0.708.
    const float x = WrapAngle(angle);
    return 1.2732395f * x - 0.40528473f * x * std::fabs(x);
}

float ParabolicCos(float angle) { return ParabolicSin(angle + kHalfPi); }

// Brings the parabola closer to the true sine where a rotated sprite shows
// its error.
float Refined(float y) { return 0.225f * (y * std::fabs(y) - y) + y; }

// The bottom quarters of the dial: a finger in one while the value sits in
// the other has passed through the gap between the ends.
int32_t BottomZone(float angle)
{
    if (angle < kHalfPi)
        return 1;
    if (angle > kThreeHalfPi)
        return 2;
    return 0;
}

// The shorter way round between two angles from 0 to 2 pi: 0.2 and 6.2 are about 0.28 apart, not
// 6.
float AngularDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::fmin(d, kTwoPi - d);
}
} // namespace

cWidgetKnob::cWidgetKnob(uint32_t style) : mStyle(style)
{
    captionStyle.font.SetSize(kCaptionTextSize);
    captionStyle.colour = 0xffffffffu;
    captionStyle.alignment = kCaptionAlignment;
    labelFont.Select(kLabelTextSize);
    knobImage.alignment = 17;
}

cWidgetKnob::~cWidgetKnob() = default;

void cWidgetKnob::SetValueTextDelegate(const cDelegate& delegate) { gValueTextDelegate = delegate; }

// Any kind other than integer or list takes just the name and the style and leaves the knob's kind
// as it was.
void cWidgetKnob::SetParameter(const cParameter& parameter)
{
    SetName(parameter.name);
    mStyle = parameter.style;
    if (parameter.kind == kKnobInteger)
        SetIntRange(parameter.minimum, parameter.maximum);
    else if (parameter.kind == kKnobValueList)
        SetValueList(parameter.entries, parameter.entryCount);
}

// The stored value is left as it is. SetIntValue does the clamping, so the range has to be set
// before the value.
void cWidgetKnob::SetIntRange(int32_t minimum, int32_t maximum)
{
    mKind = kKnobInteger;
    mMinimum = minimum;
    mMaximum = maximum;
    MarkStateDirty();
}

// An index left over from a longer list is brought into the new one.
void cWidgetKnob::SetValueList(const cListEntry* entries, int32_t count)
{
    mKind = kKnobValueList;
    if (!entries || count < 0)
        count = 0;
    // The array is kept by pointer, not copied, so it must live as long as the knob shows it.
    mEntries = count > 0 ? entries : nullptr;
    // One position for each entry, as PlaceListLabels and the drawing index both by the same
    // number.
    mLabelPositions.assign(size_t(count), cLabelPosition{});
    mIndex = ClampTo(mIndex, 0, count > 0 ? count - 1 : 0);
    MarkStateDirty();
}

void cWidgetKnob::SetValue(float value)
{
    if (StoreUnitValue(mValue, value))
        MarkStateDirty();
}

// For a list, the argument is an entry's value, not its index. The first entry with that value
// wins, and a value that no entry has selects the first entry.
void cWidgetKnob::SetIntValue(int32_t value)
{
    if (mKind == kKnobInteger)
    {
        value = ClampTo(value, mMinimum, mMaximum);
        if (value == mIntValue)
            return;
        mIntValue = value;
        MarkStateDirty();
        return;
    }
    mIndex = 0;
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (mEntries[i].value == value)
        {
            mIndex = i;
            break;
        }
    MarkStateDirty();
}

int32_t cWidgetKnob::GetIntValue() const
{
    if (mKind == kKnobInteger)
        return mIntValue;
    return EntryCount() > 0 ? mEntries[mIndex].value : 0;
}

void cWidgetKnob::MarkStateDirty() { ModifyFlags(kWidgetStateDirty, 0, true); }

// The inverse of ValueAngle for a continuous knob. A sweep of zero gives 0 instead of a division
// by zero.
float cWidgetKnob::AngleFraction(float angle) const
{
    const float sweep = endAngle - startAngle;
    return sweep != 0.0f ? (angle - startAngle) / sweep : 0.0f;
}

// An integer knob without a range, or a list without entries, rests at the
// start of the sweep.
float cWidgetKnob::ValueAngle() const
{
    const float sweep = endAngle - startAngle;
    switch (mKind)
    {
    case kKnobInteger:
        if (mMaximum == mMinimum)
            return startAngle;
        // The differences are taken in 64 bits, since a range such as the whole of int32_t would
        // overflow in 32. With a range of -10 to 10, the value 5 gives 15 / 20, three quarters of
        // the sweep.
        return startAngle + float(double(int64_t(mIntValue) - mMinimum) / double(int64_t(mMaximum) - mMinimum)) * sweep;
    case kKnobValueList:
        return EntryCount() > 0 ? mEntries[mIndex].angle : startAngle;
    default:
        return startAngle + mValue * sweep;
    }
}

cVector2 cWidgetKnob::Centre() const { return RectCentre(knobImage.layoutRect); }

// The shift is kept apart from mCaptionRect, so that a new value or layout works it out afresh
// from the unshifted place and shifts do not add up.
cRect cWidgetKnob::GetCaptionRect() const
{
    cRect caption = mCaptionRect;
    MoveRect(caption, 0.0f, mCaptionShift);
    return caption;
}

float cWidgetKnob::ImageHeight() const { return knobImage.layoutRect.yMax - knobImage.layoutRect.yMin; }

void cWidgetKnob::OnLayout()
{
    const cRect rect = GetRect();
    knobImage.Layout(rect, {0.0f, 0.0f});
    cVector2 offset;
    GetAlignedOffset(&offset, knobImage.layoutRect);
    MoveImage(knobImage, offset.X, offset.Y);

    // Read after the image has been moved to its aligned place; highlight, ticks and pointer are
    // all set around this point.
    const cVector2 centre = Centre();
    if (highlightSprite)
    {
        const cAtlasSprite* reference = highlightReferenceSprite ? highlightReferenceSprite : highlightSprite;
        const float imageWidth = knobImage.layoutRect.xMax - knobImage.layoutRect.xMin;
        // The reference sprite is what gets fitted to the image, and the highlight keeps its
        // proportion to it: an image 60 wide at scale 1, a reference 40 wide and a highlight 50
        // wide give a side of 75.
        const float side =
            reference->width > 0.0f ? imageWidth * highlightScale / reference->width * highlightSprite->width : 0.0f;
        mHighlightRect = CentredRect(centre, side, side);
    }
    // Stays at the centre as a template; the drawing moves a copy of it out to the ring.
    if (tickSprite)
        mTickRect = CentredRect(centre, tickSprite->width, tickSprite->height);

    const cRect& drawn = knobImage.drawRect;
    // The wider of the widget and its image, so a caption may use the room beside a small image
    // while staying centred on it. The height is the image's own, from which the alignment sets
    // the text above or below.
    const float captionWidth = std::fmax(rect.xMax - rect.xMin, drawn.xMax - drawn.xMin);
    const float captionCentre = (drawn.xMin + drawn.xMax) * 0.5f;
    mCaptionRect =
        SnapRect({captionCentre - captionWidth * 0.5f, drawn.yMin, captionCentre + captionWidth * 0.5f, drawn.yMax});
    MoveRect(mCaptionRect, captionStyle.offsetX, captionStyle.offsetY);

    mTouchRect = (GetFlags() & kWidgetTouchWholeRect) ? rect : knobImage.layoutRect;
    mTouchRect.Grow(touchMargins[0], touchMargins[1], touchMargins[2], touchMargins[3]);
    // Has to come last: the pointer needs the image's place, and the list labels need the tick and
    // caption rectangles set above.
    OnStateChange();
}

void cWidgetKnob::OnStateChange()
{
    PlacePointer(ValueAngle());
    if (mKind == kKnobValueList)
        PlaceListLabels();
}

void cWidgetKnob::PlacePointer(float angle)
{
    const cVector2 centre = Centre();
    const float radius = float(RoundToInt(ImageHeight() * pointerRadius * 0.5f));
    if (pointerStyle == kKnobPointerDot)
    {
        // With y growing downwards, an angle of 0 puts the dot below the centre, pi/2 to its left,
        // pi above it and 3 pi/2 to its right. DragRotary reads the finger's angle by the same
        // convention.
        const cVector2 dot = {centre.X - ParabolicSin(angle) * radius, centre.Y + ParabolicCos(angle) * radius};
        const cRect quad =
            CentredRect(dot, pointerSprite ? pointerSprite->width : 0.0f, pointerSprite ? pointerSprite->height : 0.0f);
        // Four x values, then four y values, in the order top left, top right, bottom left, bottom
        // right. PlaceRotatedPointer fills the quad in the same order.
        const float corners[8] = {quad.xMin, quad.xMax, quad.xMin, quad.xMax,
                                  quad.yMin, quad.yMin, quad.yMax, quad.yMax};
        std::copy(corners, corners + 8, mPointerQuad);
        mPointerDrawColour = 0xffffffffu;
    }
    else if (pointerStyle == kKnobPointerRotated || pointerStyle == kKnobPointerRotatedDimming)
    {
        PlaceRotatedPointer(angle);
        mPointerDrawColour = 0xffffffffu;
        if (pointerStyle == kKnobPointerRotatedDimming)
        {
            // Brightest with the pointer straight up: level 255 at pi, 155 at pi/2 and 55 at the
            // bottom.
            const float nearTop = ClampTo(1.0f - std::fabs(kPi - angle) / kPi, 0.0f, 1.0f);
            const uint32_t level = uint32_t(RoundToInt(nearTop * 200.0f + 55.0f));
            mPointerDrawColour = 0xff000000u | level << 16 | level << 8 | level;
        }
    }
}

// The sprite hangs below the centre with its bottom edge at the pointer
// radius and turns about the centre with the value.
void cWidgetKnob::PlaceRotatedPointer(float angle)
{
    const cVector2 centre = Centre();
    const float radius = float(RoundToInt(ImageHeight() * pointerRadius * 0.5f));
    const float width = pointerSprite ? pointerSprite->width : 0.0f;
    const float height = pointerSprite ? pointerSprite->height : 0.0f;
    const float left = -width * 0.5f, right = width * 0.5f, top = radius - height, bottom = radius;
    const float s = Refined(ParabolicSin(angle)), c = Refined(ParabolicCos(angle));
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i)
    {
        // A plain rotation about the centre. At pi/2 the bottom edge, which lies below the centre
        // at angle 0, has turned to the left, so the sprite agrees with the dot style.
        mPointerQuad[i] = centre.X + xs[i] * c - ys[i] * s;
        mPointerQuad[4 + i] = centre.Y + xs[i] * s + ys[i] * c;
    }
}

// Stores tick and label positions relative to the knob's centre, for DrawListTicks to add the
// centre back.
void cWidgetKnob::PlaceListLabels()
{
    const float tickDistance = float(RoundToInt(tickRadius * 0.5f * ImageHeight()));
    const float labelDistance =
        ListLabelDistance(ImageHeight(), std::fmax(mTickRect.xMax - mTickRect.xMin, mTickRect.yMax - mTickRect.yMin));
    const float halfFont = FontSizeOf(labelFont) * 0.5f;
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        const float s = ParabolicSin(mEntries[i].angle), c = ParabolicCos(mEntries[i].angle);
        cLabelPosition& position = mLabelPositions[size_t(i)];
        position.tickX = -s * tickDistance;
        position.tickY = c * tickDistance;
        position.labelX = ListLabelLeft(i, labelDistance);
        // The middle of the text line, which is why half the font size is added here and taken off
        // again when drawing. For a label straight below, the top of the text then lies exactly at
        // the label distance.
        position.labelY = (labelDistance + halfFont) * c;
    }
    // Must follow the loop, as it reads the label positions just stored.
    mCaptionShift = CaptionShiftOverLabels();
}

// The labels stand one tick beyond the ring of ticks.
float cWidgetKnob::ListLabelDistance(float imageHeight, float tickSize) const
{
    return float(RoundToInt(tickRadius * 0.5f * imageHeight)) + tickSize;
}

// A label's left edge from the knob's centre: its own centre lies on its
// entry's angle, half its width further out.
float cWidgetKnob::ListLabelLeft(int32_t index, float distance) const
{
    const float half = labelFont.GetTextWidth(EntryLabel(index)) * 0.5f;
    // For a text 20 wide at distance 30, the left edge is at -50 on the knob's left, so the text
    // ends at -30; at 30 on its right; and at -10 above or below, where the text is centred.
    return -(half + distance) * ParabolicSin(mEntries[index].angle) - half;
}

// How far the labels stick out beyond the image on either side, zero where none do. It works from
// the sprites' own sizes rather than the placed rectangles, so it needs no layout first. A label
// starting at -50 beside a sprite 60 wide reaches 20 to the left.
void cWidgetKnob::GetListLabelReach(float* left, float* right) const
{
    *left = *right = 0.0f;
    if (mKind != kKnobValueList || !knobImage.sprite)
        return;
    const float halfWidth = knobImage.sprite->width * 0.5f;
    const float tickSize = tickSprite ? std::fmax(tickSprite->width, tickSprite->height) : 0.0f;
    const float distance = ListLabelDistance(knobImage.sprite->height, tickSize);
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        const float labelLeft = ListLabelLeft(i, distance);
        *left = std::fmax(*left, -labelLeft - halfWidth);
        *right = std::fmax(*right, labelLeft + labelFont.GetTextWidth(EntryLabel(i)) - halfWidth);
    }
}

// The labels ring the knob, so one may stand where its caption would: a
// caption above the knob goes up, one below it down, until it clears every
// label beside or under it.
float cWidgetKnob::CaptionShiftOverLabels() const
{
    const uint32_t vertical = uint32_t(captionStyle.alignment) & 0xf0u;
    if ((vertical != kTextAlignAbove && vertical != kTextAlignBelow) || !*GetName())
        return 0.0f;
    const cVector2 centre = Centre();
    const float labelHeight = FontSizeOf(labelFont);
    const float captionHeight = FontSizeOf(captionStyle.font);
    const float captionCentre = (mCaptionRect.xMin + mCaptionRect.xMax) * 0.5f;
    // Half the caption's height on each side, so that no label stands close
    // beside it in its line either.
    const float reach = captionStyle.font.GetTextWidth(GetName()) * 0.5f + captionHeight * 0.5f;
    float shift = 0.0f;
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        const cLabelPosition& position = mLabelPositions[size_t(i)];
        const float left = centre.X + position.labelX;
        const float right = left + labelFont.GetTextWidth(EntryLabel(i));
        // Labels that do not overlap the caption's width, or merely touch its edge, cannot collide
        // with it at any height.
        if (right <= captionCentre - reach || left >= captionCentre + reach)
            continue;
        const float top = centre.Y + position.labelY - labelHeight * 0.5f;
        // Starting from zero, the minimum lets the caption move upwards only. With the caption's
        // yMin at 100 and a label's top at 92, the shift is 92 - 1 - 100 = -9; a label already
        // clear gives a positive number and is ignored.
        if (vertical == kTextAlignAbove)
            shift = std::fmin(shift, top - kCaptionLabelGap - mCaptionRect.yMin);
        else
            shift = std::fmax(shift, top + labelHeight + kCaptionLabelGap - mCaptionRect.yMax);
    }
    return float(RoundToInt(shift));
}

// Gives an empty text, not null, for an index outside the list or an entry without a label, so
// callers can measure, test or print the result directly.
const char* cWidgetKnob::EntryLabel(int32_t index) const
{
    if (index < 0 || index >= EntryCount() || !mEntries[index].label)
        return "";
    return mEntries[index].label;
}

bool cWidgetKnob::Draw(cDrawList& list)
{
    if (mKind == kKnobValueList)
        DrawListTicks(list);
    else
    {
        // A bipolar knob gets one tick straight above the centre, at the ring's radius.
        if (tickSprite && (mStyle & kKnobBipolar))
        {
            cRect tick = mTickRect;
            MoveRect(tick, 0.0f, -float(RoundToInt(ImageHeight() * 0.5f * tickRadius)));
            list.DrawQuad(tick, {tickSprite->u0, tickSprite->v0}, {tickSprite->u1, tickSprite->v1}, captionStyle.colour,
                          0);
        }
        DrawEndLetters(list);
    }
    knobImage.Draw(knobImage.drawRect, list, false);
    if (pointerSprite)
        list.DrawFreeQuad(mPointerQuad, {pointerSprite->u0, pointerSprite->v0}, {pointerSprite->u1, pointerSprite->v1},
                          mPointerDrawColour);
    DrawHighlight(list);
    list.GetTextBatch().DrawTextInRect(GetCaptionRect(), captionStyle.font, list.depth, captionStyle.colour,
                                       uint32_t(captionStyle.alignment), GetName());
    return false;
}

void cWidgetKnob::DrawListTicks(cDrawList& list)
{
    const cVector2 centre = Centre();
    const float halfFont = FontSizeOf(labelFont) * 0.5f;
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        const cLabelPosition& position = mLabelPositions[size_t(i)];
        if (tickSprite)
        {
            cRect tick = mTickRect;
            MoveRect(tick, position.tickX, position.tickY);
            list.DrawQuad(tick, {tickSprite->u0, tickSprite->v0}, {tickSprite->u1, tickSprite->v1}, captionStyle.colour,
                          0);
        }
        const char* label = EntryLabel(i);
        if (*label)
            list.GetTextBatch().DrawText(centre.X + position.labelX, centre.Y + position.labelY - halfFont, list.depth,
                                         labelFont, captionStyle.colour, label);
    }
}

void cWidgetKnob::DrawEndLetters(cDrawList& list)
{
    const char* first = nullptr;
    const char* second = nullptr;
    // If several letter bits are set, the first match in this order decides.
    if (mStyle & kKnobLettersLR)
        first = "L", second = "R";
    else if (mStyle & kKnobLettersMinusPlus)
        first = "-", second = "+";
    else if (mStyle & kKnobLettersAB)
        first = "A", second = "B";
    if (!first)
        return;
    const cVector2 centre = Centre();
    const float ring = float(RoundToInt(ImageHeight() * 0.5f * tickRadius));
    const float s = ParabolicSin(startAngle), c = ParabolicCos(startAngle);
    cTextBatch& text = list.GetTextBatch();
    // Both letters are placed from the start angle alone: the second is its mirror image on the
    // right, which suits a sweep that is symmetrical about the vertical.
    text.DrawText(centre.X + s * ring, centre.Y + c * ring, list.depth, labelFont, captionStyle.colour, second);
    // The text's own width is taken off so that its right edge, not its left, meets the ring.
    text.DrawText(centre.X - s * ring - labelFont.GetTextWidth(first), centre.Y + c * ring, list.depth, labelFont,
                  captionStyle.colour, first);
}

// Fades in over three frames while touched and out over six.
void cWidgetKnob::DrawHighlight(cDrawList& list)
{
    if (!highlightSprite)
        return;
    // The colour's alpha is the level of a full highlight, and the steps are fractions of it: an
    // alpha of 240 rises by 80 and falls by 40 a frame.
    const int32_t full = int32_t(highlightColour >> 24);
    if (mTouching)
        mHighlightLevel = std::min(mHighlightLevel + full / 3, full);
    else
        mHighlightLevel = std::max(mHighlightLevel - full / 6, 0);
    // The level moves on only when the knob is drawn, so an unfinished fade has to ask for the
    // next frame or it would stall.
    if (mTouching ? mHighlightLevel < full : mHighlightLevel > 0)
        RequestFrame();
    if (mHighlightLevel <= 0)
        return;
    const uint32_t colour = uint32_t(mHighlightLevel) << 24 | (highlightColour & 0xffffffu);
    list.DrawQuad(mHighlightRect, {highlightSprite->u0, highlightSprite->v0},
                  {highlightSprite->u1, highlightSprite->v1}, colour, 0);
}

// Ends a touch without a release. The value the drag has reached is kept, and the touch delegate
// hears 0 just if a touch was under way.
void cWidgetKnob::CancelInput()
{
    MarkStateDirty();
    if (!mTouching)
        return;
    touchDelegate.Invoke(0, this);
    mTouching = false;
}

bool cWidgetKnob::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // A touch that this knob has not captured is of interest only when it goes down inside the
    // touch rectangle; a captured one is followed wherever it goes.
    if (captor != this && !(type == kTouchDown && mTouchRect.Contains(touch->position)))
        return false;
    if (type == kTouchDown && !mTouching)
    {
        BeginTouch(touch);
        return true;
    }
    if (!mTouching)
        return false;
    // The release position is not used, so the value stays where the last drag left it.
    if (type == kTouchUp)
    {
        MarkStateDirty();
        mTouching = false;
        touchDelegate.Invoke(0, this);
        return true;
    }
    const cWidgetManager* manager = cWidgetManager::GetInstance();
    // Zero, or no manager at all, selects the vertical drag; any other setting makes the knob
    // follow the finger round.
    if (manager && manager->knobControl != 0)
        DragRotary(touch);
    else
        DragLinear(touch);
    return true;
}

void cWidgetKnob::BeginTouch(cTouch* touch)
{
    CaptureTouch(touch->id);
    // A repeated tap returns a continuous bipolar knob to its centre. This comes before the drag
    // value is taken, so that the drag starts from the centre and not from the old value.
    if (mKind == kKnobContinuous && touch->tapCount > 1 && (mStyle & kKnobBipolar) && mValue != 0.5f)
    {
        mValue = 0.5f;
        valueDelegate.Invoke(mValue, this);
        UpdateValueText();
        MarkStateDirty();
    }
    // DragLinear moves this fraction instead of the value itself, so that movements too small for
    // a whole step add up until they make one.
    if (mKind == kKnobContinuous)
        mDragValue = mValue;
    else if (mKind == kKnobInteger)
        mDragValue = mMaximum == mMinimum
                         ? 0.0f
                         : float(double(int64_t(mIntValue) - mMinimum) / double(int64_t(mMaximum) - mMinimum));
    else
        mDragValue = EntryCount() > 0 ? float(mIndex) / float(EntryCount()) : 0.0f;
    mDragPosition = touch->position;
    UpdateValueText();
    MarkStateDirty();
    mTouching = true;
    touchDelegate.Invoke(1, this);
}

void cWidgetKnob::DragLinear(const cTouch* touch)
{
    if (mKind == kKnobValueList && EntryCount() == 0)
        return;
    // Dragging upwards gives a positive distance and raises the value.
    float dy = mDragPosition.Y - touch->position.Y;
    // The square keeps its sign: 1 pixel counts as 0.25, 2 as 1 and 4 as 4, where it meets the
    // unslowed drag without a jump.
    if (mKind == kKnobContinuous && std::fabs(dy) <= kFineZone)
        dy = dy * std::fabs(dy) * 0.25f;
    mDragPosition.Y = touch->position.Y;
    const cWidgetManager* manager = cWidgetManager::GetInstance();
    const float sensitivity = manager ? manager->GetSensitivityScale() : 1.0f;
    // Clamped at once, so movement past an end is not saved up and turning back takes effect
    // immediately.
    mDragValue = ClampTo(mDragValue + sensitivity * kDragPerPixel * dy, 0.0f, 1.0f);

    if (mKind == kKnobInteger)
    {
        const double span = double(int64_t(mMaximum) - mMinimum);
        // The half rounds to the nearest step. The minimum is added after the cut to an integer,
        // so that negative ranges round the same way: from -5 to 5, a fraction of 0.26 gives 3.1,
        // cut to 3, and so -2.
        const int32_t value =
            ClampTo(int32_t(int64_t(mMinimum) + int64_t(span * mDragValue + 0.5)), mMinimum, mMaximum);
        if (value == mIntValue)
            return;
        ApplyInteger(value);
    }
    else if (mKind == kKnobValueList)
    {
        // With 4 entries a full drag gives 4.5, cut to 4, which the clamp brings back to the last
        // index, 3.
        const int32_t index = ClampTo(int32_t(float(EntryCount()) * mDragValue + 0.5f), 0, EntryCount() - 1);
        if (index == mIndex)
            return;
        ApplyIndex(index);
    }
    else
    {
        // Smaller changes are not reported, but mDragValue keeps them, so a slow drag still gets
        // through.
        if (std::fabs(mValue - mDragValue) < kLinearDeadband)
            return;
        ApplyContinuous(WithDetent(mDragValue));
    }
    UpdateValueText();
    MarkStateDirty();
}

void cWidgetKnob::DragRotary(const cTouch* touch)
{
    if (mKind == kKnobValueList && EntryCount() == 0)
        return;
    const cVector2 centre = RectCentre(GetRect());
    // The arguments are turned so that zero lies straight below and angles grow clockwise, as for
    // the pointer. A finger to the right gives -pi/2, which the added turn makes 3 pi/2.
    float angle = std::atan2(-(touch->position.X - centre.X), touch->position.Y - centre.Y);
    if (angle < 0.0f)
        angle += kTwoPi;
    // A finger in the gap between the ends is held at one of them.
    angle = ClampTo(angle, startAngle, endAngle);

    if (mKind == kKnobContinuous)
    {
        const int32_t fingerZone = BottomZone(angle), valueZone = BottomZone(ValueAngle());
        // Without this test, a finger that slips across the bottom would throw the knob from its
        // maximum to its minimum or back. Such a movement is ignored until the finger leaves the
        // opposite bottom quarter.
        const bool throughGap = (fingerZone == 1 && valueZone == 2) || (fingerZone == 2 && valueZone == 1);
        const float candidate = AngleFraction(angle);
        if (!throughGap && std::fabs(mValue - candidate) >= kRotaryDeadband)
            ApplyContinuous(WithDetent(candidate));
    }
    else if (mKind == kKnobInteger)
    {
        const double span = double(int64_t(mMaximum) - mMinimum);
        // Cut down, not rounded: from 0 to 10, a fraction of 0.26 gives 2, and the maximum is
        // reached only at the very end of the sweep.
        const int32_t value = int32_t(int64_t(mMinimum) + int64_t(double(AngleFraction(angle)) * span));
        if (value != mIntValue)
            ApplyInteger(value);
    }
    else
    {
        // The early return for an empty list makes entry 0 a valid start. Of two entries equally
        // near, the earlier one is kept.
        int32_t nearest = 0;
        for (int32_t i = 1; i < EntryCount(); ++i)
            if (AngularDistance(mEntries[i].angle, angle) < AngularDistance(mEntries[nearest].angle, angle))
                nearest = i;
        if (nearest != mIndex)
            ApplyIndex(nearest);
    }
    UpdateValueText();
    MarkStateDirty();
}

// A bipolar knob resting at its centre holds there until the drag leaves
// the detent, then follows at the detent's distance.
float cWidgetKnob::WithDetent(float candidate) const
{
    // The test is on the present value, not the candidate. From 0.5, a candidate of 0.53 stays at
    // 0.5 and one of 0.56 gives 0.52; once the value itself is more than 0.04 from the centre,
    // candidates pass unchanged.
    if (!(mStyle & kKnobBipolar) || std::fabs(mValue - 0.5f) > kDetent)
        return candidate;
    if (std::fabs(candidate - 0.5f) <= kDetent)
        return 0.5f;
    return candidate > 0.5f ? candidate - kDetent : candidate + kDetent;
}

void cWidgetKnob::ApplyContinuous(float value)
{
    // An unchanged value is not reported again, and an infinite or undefined one is dropped before
    // it can be stored.
    if (value == mValue || !std::isfinite(value))
        return;
    mValue = value;
    valueDelegate.Invoke(mValue, this);
}

void cWidgetKnob::ApplyInteger(int32_t value)
{
    mIntValue = value;
    stepDelegate.Invoke(value, this);
}

// The index must be valid. The delegate receives the entry's value, not the index, and is called
// after the new index is stored, so GetIntValue already agrees with it.
void cWidgetKnob::ApplyIndex(int32_t index)
{
    mIndex = index;
    stepDelegate.Invoke(mEntries[index].value, this);
}

void cWidgetKnob::UpdateValueText()
{
    if (mStyle & kKnobNoValueText)
        return;
    if (mKind == kKnobInteger)
        gValueText.Printf("%s = %d", GetName(), mIntValue);
    else if (mKind == kKnobValueList)
        gValueText.Printf("%s = %s", GetName(), EntryLabel(mIndex));
    else if (mStyle & kKnobBipolar)
        gValueText.Printf("%s = %+.2f", GetName(), double(mValue * 2.0f - 1.0f));
    else
        gValueText.Printf("%s = %.2f", GetName(), double(mValue));
    // The text lies in the shared buffer and is overwritten by the next report from any knob, so a
    // receiver that needs it for longer must copy it.
    gValueTextDelegate.Invoke(gValueText.CStr(), this);
}

// Covers the image alone; the caption and the list labels are not counted, and GetListLabelReach
// tells how much room the labels need at the sides.
void cWidgetKnob::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    knobImage.GetSize(*minimum, *preferred);
}
