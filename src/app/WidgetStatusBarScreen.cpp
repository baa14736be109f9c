/*
 * Draws a framed strip with a text line on the left and the song position, loop bar and loop icon
 * on the right, and turns presses on it into taps, holds or a change of position format. OnLayout
 * fixes the rectangles that drawing, text fitting and touch handling then read, so it has to run
 * before them. Touches only start and end a press; Draw counts its length frame by frame and runs
 * the hold delegate from there. The transport's values are atomics, read afresh where they are
 * needed.
 */
#include "app/WidgetStatusBarScreen.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/MainScreenSprites.h"
#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "sequencer/QuantizeSettings.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDialogue.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr int32_t kNinePatch = 0x33;
constexpr float kTextIndent = 8.0f;
constexpr float kPositionGap = 8.0f;
constexpr float kLoopBarHeight = 3.0f;
constexpr float kBaselineShare = 0.33f;
constexpr float kIconGap = 6.0f;
constexpr float kSecondIconTop = 5.0f;
constexpr float kIconSpacing = 2.0f;
constexpr float kTextRoom = 4.0f;
// The screen is wide enough for its text line when it has this much beside the position.
constexpr float kWideMargin = 50.0f;
// The widest position text.
constexpr const char* kWidestPosition = "000:00";
// Where a text read in lines goes on in the next.
constexpr const char* kGoesOn = "...";

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so a cut is clean only
// where the next byte fails this test.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

bool CountsIn(int32_t state) { return state == cTransport::kPlayCountIn || state == cTransport::kRecordCountIn; }

bool Records(int32_t state) { return state == cTransport::kRecording || state == cTransport::kRecordCountIn; }

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

cRect IconRectRightOf(const cAtlasSprite* sprite, float right, float top)
{
    return {right - sprite->width, top, right, top + sprite->height};
}
} // namespace

// The two extreme start values match no real position or tempo, so the first RefreshPositionText
// formats the text instead of taking it as unchanged.
cWidgetStatusBarScreen::cWidgetStatusBarScreen()
    : mLoopIcon(Sprite(MainScreenSprite::kLoop))
    , mSecondIcon(Sprite(MainScreenSprite::kScreenSecondIcon))
    , mLastPosition(INT_MAX)
    , mLastTempoArgument(FLT_MAX)
{
    SetName("Screen");
    mBackground.SetSprites(Sprite(MainScreenSprite::kScreenFrame), nullptr,
                           Sprite(MainScreenSprite::kScreenFrameInner));
    mBackground.alignment = kNinePatch;
    const bool tablet = gDisplayMetrics.deviceClass == kDeviceClassTablet;
    mTextFont.Select(GetTextSize(tablet ? kTextSizeAlert : kTextSizeStandard));
    mPositionFont.Select(GetTextSize(tablet ? kTextSizeTitle : kTextSizeValue));
}

cWidgetStatusBarScreen::~cWidgetStatusBarScreen() = default;

void cWidgetStatusBarScreen::SetText(const char* text, uint32_t colour)
{
    mTextColour = colour;
    if (!text)
        text = "";
    // Looking one byte past the limit tells a text that just fits from one that is too long,
    // without scanning the rest of it.
    int32_t length = int32_t(strnlen(text, kTextKept + 1));
    if (length > kTextKept)
    {
        length = kTextKept;
        // text[length] is the first byte left out. If a two-byte character straddles the limit,
        // that byte is a continuation byte, so the cut steps back one and drops the character
        // whole.
        while (length > 0 && IsContinuationByte(text[length]))
            --length;
    }
    mText.AssignChars(text, length);
}

cRect cWidgetStatusBarScreen::InnerRect() const
{
    const cRect insets = SpriteInsets(mBackground.sprite, mBackground.innerSprite);
    const cRect& outer = mBackground.layoutRect;
    return {outer.xMin + insets.xMin, outer.yMin + insets.yMin, outer.xMax - insets.xMax, outer.yMax - insets.yMax};
}

void cWidgetStatusBarScreen::OnLayout()
{
    const cRect& rect = GetRect();
    mBackground.Layout(rect, {0.0f, 0.0f});
    const cRect inner = InnerRect();
    mTitlePosition = {inner.xMin + kTextIndent, (rect.yMin + rect.yMax) * 0.5f};

    const float widest = mPositionFont.GetTextWidth(kWidestPosition);
    const float x0 = inner.xMax - widest - kPositionGap;
    const float fontHeight = FontSizeOf(mPositionFont);
    // A third of the height left over by the digits and the bar becomes the gap both under the bar
    // and between bar and digits. With an inner height of 40 and a font of 20, 17 * 0.33 rounds to
    // 6: the bar's top lies 9 above the inner bottom edge and the digits' bottom 15 above it.
    const float e = std::round((inner.yMax - inner.yMin - fontHeight - kLoopBarHeight) * kBaselineShare);
    const float barTop = inner.yMax - e - kLoopBarHeight;
    mLoopBarRect = {x0, barTop, x0 + widest, barTop + kLoopBarHeight};
    mPositionOrigin = {x0 - 1.0f, barTop - e};

    // This icon is placed first because the loop icon hangs from its bottom edge, and its left
    // edge also ends the text line in TextRoom.
    mSecondIconRect = IconRectRightOf(mSecondIcon, x0 - kIconGap, inner.yMin + kSecondIconTop);
    mLoopIconRect = IconRectRightOf(mLoopIcon, x0 - kIconGap, mSecondIconRect.yMax + kIconSpacing);
    mWide = rect.xMax - rect.xMin - widest > kWideMargin;
}

// Forgets a press under way: the hold stops counting, and a release that still arrives is not a
// tap.
void cWidgetStatusBarScreen::OnStateChange()
{
    mHoldTime = 0.0f;
    mHolding = false;
}

// Runs once per Draw and asks for another frame while the press lasts, since the time grows only
// when frames are drawn.
void cWidgetStatusBarScreen::AdvanceHold()
{
    if (!mHolding || mHoldTime >= kHoldSeconds)
        return;
    mHoldTime += gFramePeriod;
    RequestFrame();
    // Frame periods summed in floats fall a hair short of the second.
    if (mHoldTime < kHoldSeconds - 1e-4f)
        return;
    // Set to the exact limit so that the test at the top stops a second call and HandleTouch sees
    // the press as a hold, not a tap. A sum left a hair short would pass both.
    mHoldTime = kHoldSeconds;
    holdDelegate.Invoke(this);
}

// Reformats only when an input changed. During a count-in the clock stands in for the song
// position. Outside the time format the tempo argument is 0, so tempo changes cost nothing there,
// while switching the format changes the argument and forces new text.
void cWidgetStatusBarScreen::RefreshPositionText()
{
    const int32_t state = gTransport.state.load();
    const int32_t position = CountsIn(state) ? gTransport.clock.load() : gTransport.position.load();
    const float tempoArgument = mTimeFormat ? gTransport.tempo.load() : 0.0f;
    if (position == mLastPosition && tempoArgument == mLastTempoArgument)
        return;
    mLastPosition = position;
    mLastTempoArgument = tempoArgument;
    FormatSongPosition(mPositionText, position, tempoArgument);
}

bool cWidgetStatusBarScreen::Draw(cDrawList& list)
{
    AdvanceHold();
    if (mShowPosition)
        RefreshPositionText();
    mBackground.Draw(mBackground.drawRect, list, false);
    if (mWide)
        DrawTextLine(list);
    if (mShowPosition)
        DrawPosition(list);
    return false;
}

// The width the text line may take, as last laid out: up to the position's
// icons, or the screen's edge without them.
float cWidgetStatusBarScreen::TextRoom() const
{
    const float right = mShowPosition ? mSecondIconRect.xMin - kTextRoom : mBackground.layoutRect.xMax - kTextIndent;
    return right - mTitlePosition.X;
}

// Cuts the text into lines that fit, at spaces where possible, with dots where a line breaks off
// and where the next takes up. Without a valid font or any room nothing can be measured, so the
// text comes back as one line.
std::vector<std::string> cWidgetStatusBarScreen::SplitToFit(const char* text) const
{
    const float room = TextRoom();
    const auto width = [this](const std::string& line) { return mTextFont.GetTextWidth(line.c_str()); };
    if (!mTextFont.IsValid() || room <= 0.0f || width(text) <= room)
        return {text};
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty())
    {
        const std::string lead = lines.empty() ? "" : kGoesOn;
        if (width(lead + rest) <= room)
        {
            lines.push_back(lead + rest);
            break;
        }
        size_t taken = 0;
        // Keeps the last space up to which the words still fit with the dots on both sides, and
        // stops at the first that is too wide.
        for (size_t end = rest.find(' ');
             end != std::string::npos && width(lead + rest.substr(0, end) + kGoesOn) <= room;
             end = rest.find(' ', end + 1))
            taken = end;
        // Not even the first word fits, so it is cut inside. The width passed may be negative;
        // FittingBytes still gives one character, which keeps the loop moving forward.
        if (taken == 0)
            taken = FittingBytes(rest, room - width(lead + kGoesOn));
        lines.push_back(lead + rest.substr(0, taken) + kGoesOn);
        // Drops the spaces at the cut so the next line starts with a word; if only spaces remain,
        // the rest becomes empty and the loop ends.
        const size_t next = rest.find_first_not_of(' ', taken);
        rest.erase(0, next == std::string::npos ? rest.size() : next);
    }
    return lines;
}

// The bytes of the leading characters of a word that fit the width, at
// least one character's.
size_t cWidgetStatusBarScreen::FittingBytes(const std::string& word, float width) const
{
    const char* end = nullptr;
    mTextFont.CountCharsInWidth(width, word.c_str(), true, &end);
    size_t bytes = end ? size_t(end - word.c_str()) : 0;
    if (bytes > 0)
        return bytes;
    // Takes the first byte and the continuation bytes after it, so a character wider than the room
    // is still taken whole.
    bytes = 1;
    while (bytes < word.size() && IsContinuationByte(word[bytes]))
        ++bytes;
    return bytes;
}

void cWidgetStatusBarScreen::DrawTextLine(cDrawList& list)
{
    // Shortens a copy, so mText stays whole and can be fitted again when the room changes.
    mShortened = mText;
    mTextFont.TruncateMiddle(mShortened, TextRoom());
    list.GetTextBatch().DrawTextAligned(mTitlePosition.X, mTitlePosition.Y, list.depth, mTextFont, mTextColour,
                                        kTextAlignLeft | kTextAlignCentreY, mShortened.CStr());
}

void cWidgetStatusBarScreen::DrawPosition(cDrawList& list)
{
    const bool recording = Records(gTransport.state.load());
    const uint32_t fill = recording ? kRecordPositionColour : kPositionColour;
    const uint32_t ground = recording ? kRecordGroundColour : kGroundColour;
    list.GetTextBatch().DrawTextAligned(mPositionOrigin.X, mPositionOrigin.Y, list.depth, mPositionFont, fill,
                                        kTextAlignLeft | kTextAlignBottom, mPositionText.CStr());
    DrawLoopBar(list, fill, ground);
    const bool loopOn = gTransport.loopOn.load() != 0;
    DrawSprite(list, mLoopIcon, mLoopIconRect, loopOn ? kPositionColour : kGroundColour);
}

// Shows how far the position is through the loop. With a loop from 100 to 300 and the position at
// 150, a quarter of the bar is filled; before the loop nothing is, after it the whole bar. A loop
// that is off or has no length leaves just the ground, which also avoids dividing by zero.
void cWidgetStatusBarScreen::DrawLoopBar(cDrawList& list, uint32_t fillColour, uint32_t groundColour)
{
    list.FillRect(mLoopBarRect, groundColour);
    const float start = float(gTransport.loopStart.load()), end = float(gTransport.loopEnd.load());
    if (gTransport.loopOn.load() == 0 || end <= start)
        return;
    const float fraction = ClampTo((float(gTransport.position.load()) - start) / (end - start), 0.0f, 1.0f);
    if (fraction <= 0.0f)
        return;
    cRect filled = mLoopBarRect;
    filled.xMax = filled.xMin + (filled.xMax - filled.xMin) * fraction;
    list.FillRect(filled, fillColour);
}

// Until the screen holds the touch, it takes only a press that lands inside it while shown; after
// that it consumes every event up to the release.
bool cWidgetStatusBarScreen::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (captor != this)
    {
        if (!HasFlags(kWidgetShown) || type != kTouchDown || !GetRect().Contains(touch->position))
            return false;
        CaptureTouch(touch->id);
        mHoldTime = 0.0f;
        mHolding = true;
        // Everything left of the digits counts as text, the icons included, and the whole screen
        // does when no position is shown.
        mPressOnText = !mShowPosition || touch->position.X <= mPositionOrigin.X;
        if (!mPressOnText)
        {
            // The format switches on the press itself, not on release, and the text is rebuilt at
            // once because the cached one is in the old format.
            mTimeFormat = !mTimeFormat;
            RefreshPositionText();
        }
        return true;
    }
    if (type != kTouchUp)
        return true;
    // A tap needs a press that began on the text, was not dropped by OnStateChange and has not
    // already fired as a hold.
    const bool tapped = mHolding && mPressOnText && mHoldTime < kHoldSeconds;
    mHolding = false;
    if (tapped)
        tapDelegate.Invoke(this);
    return true;
}
