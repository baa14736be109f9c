/*
 * Edits one line of UTF-8 text through two byte indices, mAnchor and mCursor, which are equal when
 * nothing is selected. Keys and touches move the indices, typed text goes in through InsertText,
 * and erasing goes through RemoveRange; both leave a plain cursor behind. The editing methods
 * first call KeepIndicesInText, because the text can change without the indices. OnLayout fixes
 * the cursor's top and bottom, which Draw reuses for the blinking cursor and the selection band.
 */
#include "ui/WidgetEditLabel.h"

#include <algorithm>
#include <cstring>

#include "base/FrameRequest.h"
#include "platform/os/KeyTable.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/InputManager.h"

namespace
{
constexpr float kTextSize = 12.0f;
constexpr int32_t kTextAlignment = kTextAlignLeft | kTextAlignCentreY;
// The cursor and the selection band are this many font sizes high.
constexpr float kCursorHeightScale = 1.6f;
// The cursor shows while this bit of the drawn-frame count is set: 16
// frames on, 16 off.
constexpr int32_t kBlinkBit = 16;
// Room kept right of a text and its suffix before the suffix is dropped.
constexpr float kSuffixRoom = 15.0f;
constexpr int32_t kFirstTyped = 32;
constexpr int32_t kLastTyped = 126;
// A UTF-8 character has at most three continuation bytes.
constexpr int kMaxContinuationBytes = 3;

// Continuation bytes have the form 10xxxxxx. In the pair c3 a9, a9 masks to 80 and matches, while
// the lead byte c3 masks to c0 and does not.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The character boundary at or before an index.
int32_t FloorToCharacter(const char* text, int32_t index)
{
    // An index equal to the length reads the terminator, which is no continuation byte, so the end
    // of the text counts as a boundary.
    for (int step = 0; step < kMaxContinuationBytes && index > 0 && IsContinuationByte(text[index]); ++step)
        --index;
    return index;
}

int32_t PreviousCharacter(const char* text, int32_t index)
{
    // In the bytes 61 c3 a9, going back from 3 tries 2, finds a continuation byte there and lands
    // on 1.
    return index <= 0 ? 0 : FloorToCharacter(text, index - 1);
}

int32_t NextCharacter(const char* text, int32_t index, int32_t length)
{
    if (index >= length)
        return length;
    // Steps over the lead byte, then over what belongs to it: in 61 c3 a9, index 1 goes to 2 and
    // on to 3.
    ++index;
    for (int step = 0; step < kMaxContinuationBytes && index < length && IsContinuationByte(text[index]); ++step)
        ++index;
    return index;
}
} // namespace

cWidgetEditLabel::cWidgetEditLabel()
{
    textStyle.alignment = kTextAlignment;
    textStyle.font.SetSize(kTextSize);
}

cWidgetEditLabel::~cWidgetEditLabel() = default;

void cWidgetEditLabel::SetText(const char* newText, bool selectAll)
{
    if (!newText)
        newText = "";
    int32_t length = int32_t(std::strlen(newText));
    // The cut moves back to a boundary: with a limit of 4, the five bytes 61 62 63 c3 a9 are cut
    // to 3, since index 4 is inside the last character.
    if (length > mSetLimit)
        length = FloorToCharacter(newText, mSetLimit);
    text.AssignChars(newText, length);
    mCursor = length;
    mAnchor = selectAll ? 0 : length;
}

// Text already in the field is not shortened here. If it is longer than the new limit, typing is
// refused until enough has been erased or selected for the result to fit.
void cWidgetEditLabel::SetMaxLength(int32_t length) { mSetLimit = mTypedLimit = std::clamp(length, 0, kMaxLength - 1); }

void cWidgetEditLabel::KeepIndicesInText()
{
    const char* chars = text.CStr();
    const int32_t length = text.Length();
    // Clamping comes first, so that the boundary search never reads past the terminator of a text
    // that has become shorter.
    mAnchor = FloorToCharacter(chars, std::clamp(mAnchor, 0, length));
    mCursor = FloorToCharacter(chars, std::clamp(mCursor, 0, length));
}

void cWidgetEditLabel::InsertText(const char* insert)
{
    if (!insert || *insert == '\0')
        return;
    KeepIndicesInText();
    const int32_t insertLength = int32_t(std::strlen(insert));
    const int32_t start = SelectionStart();
    const int32_t selected = SelectionEnd() - start;
    // The selected bytes are about to go, so they do not count. With a limit of 10 and a full
    // field, 3 selected bytes can be replaced by 3 new ones; 4 are refused as a whole and the text
    // stays as it was.
    if (text.Length() - selected + insertLength > mTypedLimit)
        return;
    text.Replace(start, selected, cGenString(insert), insertLength);
    mAnchor = mCursor = start + insertLength;
}

void cWidgetEditLabel::InsertChar(char character)
{
    const char one[2] = {character, '\0'};
    InsertText(one);
}

void cWidgetEditLabel::RemoveRange(int32_t start, int32_t end)
{
    // Callers pass character boundaries with start not after end.
    text.Replace(start, end - start, cGenString(""), 0);
    mAnchor = mCursor = start;
}

void cWidgetEditLabel::EraseBackward()
{
    KeepIndicesInText();
    if (HasSelection())
        RemoveRange(SelectionStart(), SelectionEnd());
    else if (mCursor > 0)
        RemoveRange(PreviousCharacter(text.CStr(), mCursor), mCursor);
}

void cWidgetEditLabel::Delete()
{
    KeepIndicesInText();
    const int32_t length = text.Length();
    if (HasSelection())
        RemoveRange(SelectionStart(), SelectionEnd());
    else if (mCursor < length)
        RemoveRange(mCursor, NextCharacter(text.CStr(), mCursor, length));
}

void cWidgetEditLabel::MoveLeft(bool extend)
{
    KeepIndicesInText();
    // Extending moves the cursor alone, so the selection grows or shrinks around the fixed anchor.
    // Without it, a selection collapses to its near end and goes no further: 2 to 5 becomes a
    // cursor at 2.
    if (extend)
        mCursor = PreviousCharacter(text.CStr(), mCursor);
    else if (HasSelection())
        mAnchor = mCursor = SelectionStart();
    else
        mAnchor = mCursor = PreviousCharacter(text.CStr(), mAnchor);
}

void cWidgetEditLabel::MoveRight(bool extend)
{
    KeepIndicesInText();
    const int32_t length = text.Length();
    // The mirror of MoveLeft: a selection from 2 to 5 collapses to 5.
    if (extend)
        mCursor = NextCharacter(text.CStr(), mCursor, length);
    else if (HasSelection())
        mAnchor = mCursor = SelectionEnd();
    else
        mAnchor = mCursor = NextCharacter(text.CStr(), mAnchor, length);
}

void cWidgetEditLabel::MoveHome(bool extend)
{
    KeepIndicesInText();
    mCursor = 0;
    if (!extend)
        mAnchor = 0;
}

void cWidgetEditLabel::MoveEnd(bool extend)
{
    KeepIndicesInText();
    mCursor = text.Length();
    if (!extend)
        mAnchor = mCursor;
}

bool cWidgetEditLabel::ProcessKey(const cKeyEvent* event)
{
    if (!HasFlags(kWidgetShown) || event->action != 1)
        return false;
    // An event with a character is judged by that alone; when it is outside the typed range, its
    // key code is not tried. A negative character marks an editing key.
    if (event->character >= 0)
    {
        if (event->character < kFirstTyped || event->character > kLastTyped)
            return false;
        InsertChar(char(event->character));
        return true;
    }
    // Shift comes from the input manager's key state, not from the event, so without an input
    // manager the moves never extend a selection.
    const bool extend = gInputManager &&
                        (gInputManager->keyState[kKeyLeftShift] != 0 || gInputManager->keyState[kKeyRightShift] != 0);
    switch (event->keyCode)
    {
    case kKeyLeft:
        MoveLeft(extend);
        return true;
    case kKeyRight:
        MoveRight(extend);
        return true;
    case kKeyBackspace:
        EraseBackward();
        return true;
    case kKeyDelete:
        Delete();
        return true;
    case kKeyHome:
        MoveHome(extend);
        return true;
    case kKeyEnd:
        MoveEnd(extend);
        return true;
    default:
        return false;
    }
}

// The flag gates keys arriving by this route only; a direct ProcessKey call, such as the on-screen
// keyboard's, works without it.
bool cWidgetEditLabel::HandleKey(const cKeyEvent* event) { return HasFlags(kWidgetTakesKeys) && ProcessKey(event); }

int32_t cWidgetEditLabel::IndexAt(float x) const
{
    const int32_t count = textStyle.font.CountCharsInWidth(x - GetTextRect().xMin, text.CStr(), false, nullptr);
    // The count serves as a byte index. Left of the text or past its end it is held to the text,
    // then moved back to a boundary.
    return FloorToCharacter(text.CStr(), std::clamp(count, 0, text.Length()));
}

bool cWidgetEditLabel::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Once the touch is captured, moves and lifts count outside the rect too; before that only a
    // press inside it does.
    if (captor != this && (type != kTouchDown || !GetRect().Contains(touch->position)))
        return false;
    switch (type)
    {
    case kTouchDown:
        // A press during a drag is swallowed, so a second finger cannot move the anchor.
        if (mSelecting)
            return true;
        CaptureTouch(touch->id);
        mAnchor = mCursor = IndexAt(touch->position.X);
        mSelecting = true;
        return true;
    case kTouchMove:
        mCursor = IndexAt(touch->position.X);
        return true;
    case kTouchUp:
        mCursor = IndexAt(touch->position.X);
        mSelecting = false;
        return true;
    default:
        return false;
    }
}

// Without this, a drag cut short would leave the flag set and later presses would be swallowed.
// The selection made so far stays.
void cWidgetEditLabel::CancelInput() { mSelecting = false; }

// The font size is rounded before scaling, so the height itself may be fractional: 12 gives 19.2.
float cWidgetEditLabel::CursorHeight() const { return RoundAway(FontSizeOf(textStyle.font)) * kCursorHeightScale; }

void cWidgetEditLabel::OnLayout()
{
    cWidgetLabel::OnLayout();
    const cRect& area = GetTextRect();
    const float height = CursorHeight();
    mCursorTop = RoundAway((area.yMin + area.yMax) * 0.5f - height * 0.5f);
    mCursorBottom = mCursorTop + height;
}

void cWidgetEditLabel::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    float insets[4];
    GetInsets(insets);
    const float width = textStyle.font.GetTextWidth("X") * float(kMaxLength);
    *minimumSize = {width + insets[0] + insets[2], insets[1] + CursorHeight() + insets[3]};
    *preferredSize = *minimumSize;
}

float cWidgetEditLabel::XOfIndex(int32_t index) const
{
    return GetTextRect().xMin + textStyle.font.GetTextWidth(text.CStr(), index);
}

void cWidgetEditLabel::DrawBand(cDrawList& list, float x0, float x1) const
{
    // The ends are sorted because the cursor lies left of the anchor after a drag to the left.
    list.FillRect({std::min(x0, x1), mCursorTop, std::max(x0, x1), mCursorBottom}, cursorColour);
}

bool cWidgetEditLabel::Draw(cDrawList& list)
{
    // Must precede the measuring below, which takes both indices as positions in the current text.
    KeepIndicesInText();
    // The cursor blinks by the frames drawn.
    ++mBlinkCounter;
    // Another frame is needed just for the blinking; a selection band is steady.
    if (!HasSelection())
        RequestFrame();
    background.Draw(background.drawRect, list, false);
    if (HasSelection())
        DrawBand(list, XOfIndex(mAnchor), XOfIndex(mCursor));
    else if (mBlinkCounter & kBlinkBit)
        DrawBand(list, XOfIndex(mCursor), XOfIndex(mCursor) + 1.0f);

    const uint32_t colour = IsEnabled() ? textStyle.colour : disabledColour;
    list.fontHandle = textStyle.font;
    const cRect& area = GetTextRect();
    const float size = FontSizeOf(textStyle.font);
    const float middle = (area.yMin + area.yMax) * 0.5f;
    const float width = GetRect().xMax - GetRect().xMin;
    // The room is measured against the whole widget, not its text area: a text of 100 and a suffix
    // of 30 need a width of 145. Otherwise the dot and suffix are left out and the text is drawn
    // alone, placed by its top edge instead of its middle.
    if (!suffix.IsEmpty() &&
        textStyle.font.GetTextWidth(text.CStr()) + textStyle.font.GetTextWidth(suffix.CStr()) + kSuffixRoom <= width)
        list.DrawTextF(area.xMin, middle, size, colour, kTextAlignCentreY, "%s.%s", text.CStr(), suffix.CStr());
    else if (!text.IsEmpty())
        list.GetTextBatch().DrawText(area.xMin, middle - size * 0.5f, list.depth, textStyle.font, colour, text.CStr());

    if (*GetName() != '\0')
    {
        uint32_t captionColour = captionStyle.colour;
        if ((GetFlags() & kWidgetDisabledImages) && !IsEnabled())
            captionColour = HalveColour(captionColour);
        list.fontHandle = captionStyle.font;
        list.GetTextBatch().DrawTextInRect(GetCaptionRect(), captionStyle.font, list.depth, captionColour,
                                           uint32_t(captionStyle.alignment), GetName());
    }
    return false;
}
