/*
 * Lays out and draws a button with a row or column of LEDs beside it, and lights the one that
 * matches the button's value. SetLEDCount makes the LEDs, SetLED fills them and the next OnLayout
 * gives them their places. Layout works outward from the button's body: the flags give its
 * alignment and the offset to the first LED, a step leads from one LED to the next, and the lines
 * follow from the resulting positions. Draw reads those stored places but looks up the lit LED
 * afresh, so a new value needs no layout.
 */
#include "ui/WidgetLEDCycleButton.h"

#include <algorithm>
#include <cmath>

#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"

namespace
{
// These flags sit 16 bits above the values given to SetContentAlignment, so OnLayout shifts them
// down: right and top, 0x120000, become 0x12.
constexpr uint32_t kAlignLeft = 0x10000;
constexpr uint32_t kAlignRight = 0x20000;
constexpr uint32_t kAlignTop = 0x100000;
constexpr uint32_t kAlignBottom = 0x200000;

float Snap(float value) { return std::floor(value + 0.5f); }

// A line between two points as a rect with its edges in order, on whole pixels.
cRect LineRect(float x0, float y0, float x1, float y1)
{
    return {Snap(std::min(x0, x1)), Snap(std::min(y0, y1)), Snap(std::max(x0, x1)), Snap(std::max(y0, y1))};
}

cVector2 Centre(const cRect& rect) { return {(rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f}; }

float LargerHalf(float a, float b) { return std::max(a, b) * 0.5f; }

// Room left between the texts of neighbouring LEDs in a row.
constexpr float kLEDTextGap = 4.0f;
} // namespace

cWidgetLEDCycleButton::cWidgetLEDCycleButton(uint32_t flags)
    : cWidgetButton((flags & kLEDCycleLitLook) ? kButtonCycle : kButtonCyclePressedLook, nullptr, nullptr)
    , mFlags(flags)
{
    ledImage.alignment = 0x11;
    litLEDImage.alignment = 0x11;
}

cWidgetLEDCycleButton::~cWidgetLEDCycleButton() = default;

// The new LEDs have value 0, no text and no place, so this comes before the SetLED calls and a
// layout. A negative count is taken as 0, since as a size_t it would be huge.
void cWidgetLEDCycleButton::SetLEDCount(int32_t count) { mLEDs.assign(size_t(std::max(count, 0)), cLED()); }

void cWidgetLEDCycleButton::SetLED(int32_t index, int32_t ledValue, const char* text)
{
    if (index < 0 || index >= int32_t(mLEDs.size()))
        return;
    mLEDs[size_t(index)].value = ledValue;
    mLEDs[size_t(index)].text.AssignCStr(text ? text : "");
}

int32_t cWidgetLEDCycleButton::GetLitLED() const
{
    // Searching from the end lets the last of several equal values win. An LED that was never
    // given a value holds 0 and so matches a button value of 0.
    for (int32_t i = int32_t(mLEDs.size()) - 1; i >= 0; --i)
        if (mLEDs[size_t(i)].value == value)
            return i;
    return -1;
}

// The body leans away from its LEDs, and toward where their row or column
// runs, so the LEDs have the rest of the widget.
uint32_t cWidgetLEDCycleButton::BodyAlignment(cVector2* sideOffset) const
{
    const uint32_t side = mFlags & kLEDSideMask, direction = mFlags & kLEDDirectionMask;
    uint32_t alignment = kAlignLeft;
    *sideOffset = {0.0f, 0.0f};
    switch (side)
    {
    case kLEDSideLeft:
        *sideOffset = {-mDistance, 0.0f};
        alignment = kAlignRight;
        break;
    case kLEDSideRight:
        *sideOffset = {mDistance, 0.0f};
        alignment = kAlignLeft;
        break;
    case kLEDSideAbove:
        *sideOffset = {0.0f, -mDistance};
        alignment = kAlignBottom;
        break;
    case kLEDSideBelow:
        *sideOffset = {0.0f, mDistance};
        alignment = kAlignTop;
        break;
    default:
        break;
    }
    // Only a direction across the side's axis adds a second edge, the one opposite to the run:
    // LEDs on the left running downwards put the body at the right and top, which leaves the
    // height below for the column.
    if (side == kLEDSideLeft || side == kLEDSideRight)
    {
        if (direction == kLEDUpwards)
            alignment |= kAlignBottom;
        else if (direction == kLEDDownwards)
            alignment |= kAlignTop;
    }
    else if (direction == kLEDLeftwards)
        alignment |= kAlignRight;
    else if (direction == kLEDRightwards)
        alignment |= kAlignLeft;
    return alignment;
}

void cWidgetLEDCycleButton::OnLayout()
{
    cVector2 sideOffset;
    const uint32_t alignment = BodyAlignment(&sideOffset);
    // Set before the button's own layout, because the LEDs start from the centre of litBackground
    // as that layout leaves it.
    if (!(mFlags & kLEDKeepAlignment))
        SetContentAlignment(alignment >> 16);
    cWidgetButton::OnLayout();
    const cRect& rect = GetRect();

    // Both images are laid out once around the origin; each LED then uses a copy of their rects
    // moved to its own position.
    ledImage.Layout({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f});
    litLEDImage.Layout({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f});
    const cVector2 centre = Centre(litBackground.layoutRect);
    cVector2 first = {centre.X + sideOffset.X, centre.Y + sideOffset.Y};
    const cVector2 step = StepBetweenLEDs(rect, &first);
    for (size_t i = 0; i < mLEDs.size(); ++i)
    {
        cLED& led = mLEDs[i];
        led.position = {first.X + float(i) * step.X, first.Y + float(i) * step.Y};
        led.textRect = ledImage.layoutRect;
        MoveRect(led.textRect, led.position.X + mLEDTextStyle.offsetX, led.position.Y + mLEDTextStyle.offsetY);
    }
    PlaceLines(sideOffset, step);
}

cVector2 cWidgetLEDCycleButton::StepBetweenLEDs(const cRect& rect, cVector2* first) const
{
    const int32_t count = int32_t(mLEDs.size());
    if (count == 0)
        return {0.0f, 0.0f};
    // There is one gap fewer than there are LEDs. A single LED has none, and 0 here avoids a
    // division by zero.
    const float k = count > 1 ? 1.0f / float(count - 1) : 0.0f;
    const bool stretch = (mFlags & kLEDStretch) != 0;
    const float halfHeight = LargerHalf(ledImage.sprite ? ledImage.sprite->height : 0.0f,
                                        litLEDImage.sprite ? litLEDImage.sprite->height : 0.0f);
    const float halfWidth = LargerHalf(ledImage.sprite ? ledImage.sprite->width : 0.0f,
                                       litLEDImage.sprite ? litLEDImage.sprite->width : 0.0f);
    const uint32_t side = mFlags & kLEDSideMask;
    // A row's texts stand side by side: the step never lets them run into each other.
    const float rowStep = std::max(mStep, RowStepForTexts());
    switch (mFlags & kLEDDirectionMask)
    {
    case kLEDLeftwards:
        return {stretch ? (rect.xMin - first->X + halfHeight) * k : -rowStep, 0.0f};
    case kLEDRightwards:
        return {stretch ? (rect.xMax - first->X - halfHeight) * k : rowStep, 0.0f};
    case kLEDUpwards:
        // A stretched column ends half an LED inside the edge: with the first LED at 100, the edge
        // at 0, a half height of 5 and 5 LEDs, the step is (0 - 100 + 5) / 4 = -23.75 and the last
        // centre lies at 5.
        return {0.0f, stretch ? (rect.yMin - first->Y + halfHeight) * k : -mStep};
    case kLEDDownwards:
        return {0.0f, stretch ? (rect.yMax - first->Y - halfHeight) * k : mStep};
    case kLEDCentred:
        if (side == kLEDSideLeft || side == kLEDSideRight)
        {
            const float sy = stretch ? (rect.yMax - rect.yMin - 2.0f * halfHeight) * k : mStep;
            // The first position comes in as the middle of the column and moves back by half its
            // length: 3 LEDs 15 apart start 15 above the middle and end 15 below it.
            first->Y -= float(count - 1) * sy * 0.5f;
            return {0.0f, sy};
        }
        else
        {
            const float sx = stretch ? (rect.xMax - rect.xMin - 2.0f * halfWidth) * k : rowStep;
            first->X -= float(count - 1) * sx * 0.5f;
            return {sx, 0.0f};
        }
    default:
        return {0.0f, 0.0f};
    }
}

float cWidgetLEDCycleButton::RowStepForTexts() const
{
    if (!mLEDTextStyle.font.IsValid())
        return 0.0f;
    float step = 0.0f;
    for (size_t i = 1; i < mLEDs.size(); ++i)
    {
        // Counts half of each neighbour's width, as for texts centred on their LEDs: widths of 30
        // and 20 need 25 plus the gap of 4, so 29.
        const float widths = mLEDTextStyle.font.GetTextWidth(mLEDs[i - 1].text.CStr()) +
                             mLEDTextStyle.font.GetTextWidth(mLEDs[i].text.CStr());
        step = std::max(step, 0.5f * widths + kLEDTextGap);
    }
    return step;
}

void cWidgetLEDCycleButton::PlaceLines(const cVector2& sideOffset, const cVector2& step)
{
    if (mLEDs.size() < 2)
        return;
    const cVector2 first = mLEDs.front().position, last = mLEDs.back().position;
    if (std::fabs(step.X) > std::fabs(step.Y))
        mTrackLine = LineRect(first.X, first.Y - 1.0f, last.X, first.Y + 1.0f);
    else
        mTrackLine = LineRect(first.X - 1.0f, first.Y, first.X + 1.0f, last.Y);
    const cVector2 centre = Centre(litBackground.layoutRect);
    // Runs from the body's centre along the side's axis only, so it stays straight and meets a
    // centred row in its middle, although the first LED has moved away from there.
    if (std::fabs(sideOffset.X) > std::fabs(sideOffset.Y))
        mConnectorLine = LineRect(centre.X, centre.Y - 1.0f, first.X, centre.Y + 1.0f);
    else
        mConnectorLine = LineRect(centre.X - 1.0f, centre.Y, centre.X + 1.0f, first.Y);
}

void cWidgetLEDCycleButton::DrawImageAt(cDrawList& list, const cImage& image, const cVector2& position) const
{
    cRect rect = image.drawRect;
    MoveRect(rect, position.X, position.Y);
    image.Draw(rect, list, false);
}

bool cWidgetLEDCycleButton::Draw(cDrawList& list)
{
    if (mLEDs.size() > 1)
    {
        // The lines end at the centres of the body and the LEDs, so they are drawn first and the
        // images cover their ends.
        list.FillRect(mTrackLine, lineColour);
        list.FillRect(mConnectorLine, lineColour);
    }
    cWidgetButton::Draw(list);
    list.fontHandle = mLEDTextStyle.font;
    for (const cLED& led : mLEDs)
    {
        DrawImageAt(list, ledImage, led.position);
        list.GetTextBatch().DrawTextInRect(led.textRect, mLEDTextStyle.font, list.depth, mLEDTextStyle.colour,
                                           uint32_t(mLEDTextStyle.alignment), led.text.CStr());
    }
    const int32_t lit = GetLitLED();
    if (lit >= 0)
        DrawImageAt(list, litLEDImage, mLEDs[size_t(lit)].position);
    return false;
}
