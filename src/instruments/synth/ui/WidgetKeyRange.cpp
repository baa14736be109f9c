/*
 * Lets a touch choose which end of a key range to set, then takes the next note given to Learn as
 * that end. mLearn ties the parts together: HandleTouch sets it, Learn uses and clears it, and
 * Draw and GetValueText show it. OnLayout places the boxes and touch areas, which are empty until
 * it has run. A state change or cancelled input drops the learning and leaves the range as it was.
 */
#include "instruments/synth/ui/WidgetKeyRange.h"

#include <algorithm>

#include "audio/MIDINoteName.h"
#include "base/FrameRequest.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/InputManager.h"

namespace
{
constexpr uint32_t kBlinkColour = 0xff808080u;
constexpr uint32_t kBoxColour = 0xffffffffu;
constexpr uint32_t kCaptionColour = 0xffffffffu;
constexpr uint32_t kValueColour = 0xff3232c8u;
constexpr float kCaptionSize = 8.0f;
constexpr float kValueSize = 11.0f;
constexpr float kCaptionGap = 5.0f;
// The lit phase: 8 frames on, 8 off.
constexpr int32_t kBlinkBit = 8;

cRect SpriteBox(const cAtlasSprite* sprite, float x, float centreY)
{
    return {x, centreY - 0.5f * sprite->height, x + sprite->width, centreY + 0.5f * sprite->height};
}
} // namespace

cWidgetKeyRange::cWidgetKeyRange(const cAtlasSprite* middle, const cAtlasSprite* low, const cAtlasSprite* high)
    : mMiddleSprite(middle)
    , mLowSprite(low)
    , mHighSprite(high)
{
}

void cWidgetKeyRange::OnLayout()
{
    const cRect& rect = GetRect();
    const float centreY = 0.5f * (rect.yMin + rect.yMax);
    mLowBox = SpriteBox(mLowSprite, rect.xMin, centreY);
    mHighBox = SpriteBox(mHighSprite, rect.xMax - mHighSprite->width, centreY);
    // The text fills what the two boxes leave: in a rect from 0 to 200 with boxes 30 wide it runs
    // from 30 to 170.
    mTextBox = {mLowBox.xMax, centreY - 0.5f * mMiddleSprite->height, mHighBox.xMin,
                centreY + 0.5f * mMiddleSprite->height};
    // The growth goes outwards only, so a touch on the text does not count as one on a box.
    mLowTouch = {mLowBox.xMin - kTouchGrowth, mLowBox.yMin, mLowBox.xMax, mLowBox.yMax};
    mHighTouch = {mHighBox.xMin, mHighBox.yMin, mHighBox.xMax + kTouchGrowth, mHighBox.yMax};
    // The union also covers the text between the boxes, and the rise a strip above them. Touches
    // there are taken but change nothing, since HitTest looks at the two box areas alone.
    mTouchArea = UnionRect(mLowTouch, mHighTouch);
    mTouchArea.yMin -= kTouchRise;
}

void cWidgetKeyRange::OnStateChange() { mLearn = kLearnNone; }

void cWidgetKeyRange::CancelInput() { mLearn = kLearnNone; }

int32_t cWidgetKeyRange::HitTest(const cVector2& point) const
{
    // The high box is tested first and so wins if a narrow rect makes the boxes overlap.
    if (mHighTouch.Contains(point))
        return kLearnHigh;
    if (mLowTouch.Contains(point))
        return kLearnLow;
    return kLearnNone;
}

bool cWidgetKeyRange::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown) || captor == this)
        return false;
    // One touch down does all the work; moves and releases are not handled.
    if (type != kTouchDown || !mTouchArea.Contains(touch->position))
        return false;
    const int32_t hit = HitTest(touch->position);
    if (hit != kLearnNone)
    {
        CaptureTouch(touch->id);
        // A second tap on the same box gives up learning, while a tap on the other box switches to
        // that end.
        mLearn = mLearn == hit ? kLearnNone : hit;
    }
    return true;
}

void cWidgetKeyRange::SetRange(int32_t low, int32_t high)
{
    mLow = low;
    mHigh = high;
}

void cWidgetKeyRange::Learn(int32_t note)
{
    if (note < 0 || mLearn == kLearnNone)
        return;
    if (mLearn == kLearnLow)
    {
        // The learnt end is stored and reported first, then the other if it must follow. With 40
        // to 60 and note 72, low becomes 72 and is reported while high still reads 60; then high
        // becomes 72 too.
        mLow = note;
        lowChangedDelegate.Invoke(note, static_cast<cWidget*>(this));
        if (mHigh < note)
        {
            mHigh = note;
            highChangedDelegate.Invoke(note, static_cast<cWidget*>(this));
        }
    }
    else
    {
        // The mirror case: with 40 to 60 and note 30, high becomes 30 and low follows it down.
        mHigh = note;
        highChangedDelegate.Invoke(note, static_cast<cWidget*>(this));
        if (mLow > note)
        {
            mLow = note;
            lowChangedDelegate.Invoke(note, static_cast<cWidget*>(this));
        }
    }
    // One tap learns one note. The mode is cleared after the delegates, so GetLearnMode still
    // tells them which end was being learnt.
    mLearn = kLearnNone;
}

void cWidgetKeyRange::GetValueText(cGenString& text) const
{
    if (mLearn != kLearnNone)
    {
        text.AssignCStr("PRESS KEY");
        return;
    }
    cGenStringFixed<8> low, high;
    GetMIDINoteName(low, mLow);
    GetMIDINoteName(high, mHigh);
    text.Printf("%s-%s", low.CStr(), high.CStr());
}

bool cWidgetKeyRange::Draw(cDrawList& list)
{
    // The count runs on whether or not a box is learning, so a blink may begin in either phase.
    ++mBlink;
    // A box learning its key blinks by the frames drawn.
    if (mLearn != kLearnNone)
        RequestFrame();
    const bool litPhase = (mBlink & kBlinkBit) != 0;
    const bool dim = !IsEnabled();
    const auto shade = [dim](uint32_t colour) { return dim ? HalveColour(colour) : colour; };
    DrawSprite(list, mHighSprite, mHighBox, shade(litPhase && mLearn == kLearnHigh ? kBlinkColour : kBoxColour));
    DrawSprite(list, mLowSprite, mLowBox, shade(litPhase && mLearn == kLearnLow ? kBlinkColour : kBoxColour));
    DrawSprite(list, mMiddleSprite, mTextBox, shade(kBoxColour));
    cGenStringFixed<32> value;
    GetValueText(value);
    cTextBatch& text = list.GetTextBatch();
    const cFontHandle valueFont = cFontHandle::CopyWithSize(list.fontHandle, kValueSize);
    const float valueHeight = valueFont.sizeEntry ? valueFont.sizeEntry->size : kValueSize;
    // Half the free height goes above the text: in a box from 100 to 130 a line of 11 starts at
    // 109.5.
    text.DrawTextAligned(0.5f * (mTextBox.xMin + mTextBox.xMax), 0.5f * (mTextBox.yMin + mTextBox.yMax - valueHeight),
                         list.depth, valueFont, shade(kValueColour), kTextAlignCentreX, value.CStr());
    if (*GetName())
    {
        const cFontHandle captionFont = cFontHandle::CopyWithSize(list.fontHandle, kCaptionSize);
        const float captionHeight = captionFont.sizeEntry ? captionFont.sizeEntry->size : kCaptionSize;
        // The caption sits above the text box: with the box's top at 100 and a line of 8 it starts
        // at 87.
        text.DrawTextAligned(0.5f * (mTextBox.xMin + mTextBox.xMax), mTextBox.yMin - kCaptionGap - captionHeight,
                             list.depth, captionFont, shade(kCaptionColour), kTextAlignCentreX, GetName());
    }
    return false;
}
