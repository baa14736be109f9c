// What the sample editor draws each frame: the bottom bar, the waveform, the
// ruler in time, bars or frames with its grid, the preview's play marker,
// the fading handles, the amplitude box, and the status bar's title line.
//
// The time and frame rulers step by 1, 2 or 5 of a power of ten near a
// quarter (a fifth) of the view; the bar ruler steps by beats while a beat
// is 30 pixels wide, then by bars and by four bars at a time.
#include <algorithm>
#include <cmath>

#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "sampler/SampleEditAudition.h"
#include "sampler/SampleEditor.h"
#include "sampler/SampleEditorSprites.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"

namespace
{
namespace S = SampleEditorSprite;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kAmplitudeTextColour = 0xFF101010;
constexpr uint32_t kCentred = 0x11;
constexpr float kAmplitudeTextSize = 10.0f;
constexpr float kLabelClearance = 5.0f;
constexpr float kPlayMarkerOverhang = 5.0f;
constexpr float kMinimumBeatWidth = 30.0f;
constexpr float kMinimumGridSpacing = 15.0f;
// Ticks are only the bar ruler's working unit: positions, steps and widths there are counted in
// them, so changing the number must keep a beat a whole number of ticks.
constexpr int32_t kTicksPerBeat = 256;
// Past the first widening (a beat to a bar) the bar ruler widens by four
// bars at a time, whatever the time signature.
constexpr int64_t kBarWidening = 4;
// For the bar ruler only: it asks for sixteen grid lines to a labelled step, while the time and
// frame rulers ask for one.
constexpr int32_t kGridSubdivisions = 16;
constexpr int64_t kMegabyte = 1048576;
constexpr int64_t kKilobyte = 1024;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

bool IsTablet() { return GetDisplayMetrics().deviceClass == kDeviceClassTablet; }

// A step near the rough one: 1, 2, 5 or 10 times the power of ten below it.
struct cRulerStep
{
    int64_t step;
    int64_t power;
};

// Keeps the power beside the step because the time ruler picks its label format by it. A rough
// 2500 has power 1000 and rounds to a leading 3, so the step is 2000; a rough 80 has power 10 and
// a leading 8, so the step is 100 while the power stays 10.
cRulerStep RoundStep(int64_t rough)
{
    rough = std::max<int64_t>(rough, 1);
    int64_t power = 1;
    while (rough / power >= 10)
        power *= 10;
    // Adding half the power rounds to the nearest digit instead of down, so the result can reach
    // 10: a rough 96 gives (96 + 5) / 10 = 10, which the first case below takes.
    const int64_t leading = (rough + power / 2) / power;
    if (leading >= 7)
        return {power * 10, power};
    if (leading >= 4)
        return {power * 5, power};
    if (leading >= 2)
        return {power * 2, power};
    return {power, power};
}

// Sizes are cut down to whole units, and a unit starts only above its own size: 3000000 bytes read
// "2MB", while exactly 1048576 read "1024KB". Zero or less gives an empty text.
void FormatSize(int64_t bytes, cGenString& out)
{
    if (bytes > kMegabyte)
        out.Printf("%dMB", int(bytes / kMegabyte));
    else if (bytes > kKilobyte)
        out.Printf("%dKB", int(bytes / kKilobyte));
    else if (bytes > 0)
        out.Printf("%dB", int(bytes));
    else
        out.AssignCStr("");
}
} // namespace

void cSampleEditor::FormatDuration(int32_t frames, int32_t rate, cGenString& out)
{
    // A rate of zero or less counts as no time and reads "0.00ms". At 48000, 24000 frames are half
    // a second and read "500.0ms".
    const float seconds = rate > 0 ? float(frames) / float(rate) : 0.0f;
    if (seconds >= 1.0f)
        out.Printf("%.2fs", double(seconds));
    else if (seconds >= 0.01f)
        out.Printf("%.1fms", double(seconds * 1000.0f));
    else
        out.Printf("%.2fms", double(seconds * 1000.0f));
}

// Takes the view as it stands in this frame, not its targets, so the waveform moves in step with
// the rulers while a zoom or scroll is easing.
cSampleEditView cSampleEditor::View() const { return {mWaveformRect, GetViewStart(), GetViewLength(), mAmplitudeZoom}; }

uint32_t cSampleEditor::WaveformHighlight() const
{
    switch (mMode)
    {
    case kModeStartHandle:
        return cSampleEditModel::kHighlightStart;
    case kModeEndHandle:
        return cSampleEditModel::kHighlightEnd;
    case kModeSelect:
        return cSampleEditModel::kHighlightStart | cSampleEditModel::kHighlightEnd;
    // Idle, scrolling and pinching go on marking the edge whose handle was dragged last. Drawing a
    // new selection resets that handle to none, and with it the mark.
    default:
        if (mLastHandle == kHandleStart)
            return cSampleEditModel::kHighlightStart;
        return mLastHandle == kHandleEnd ? cSampleEditModel::kHighlightEnd : cSampleEditModel::kHighlightNone;
    }
}

bool cSampleEditor::Draw(cDrawList& list)
{
    if (!mSample)
        return false;
    // Comes before all drawing, because easing, gliding and edge scrolling can move both the view
    // and the selection. Later, the waveform, ruler and handles of one frame would disagree.
    UpdateView();
    GetRect();
    DrawBottomBar(list);
    {
        // The clip covers the waveform, ruler and handles, whose labels, grid lines and quads may
        // start left of the view. The scope ends before the amplitude box, which is drawn
        // unclipped.
        cScopedClipRect clip(list, mClipRect);
        mModel.DrawWaveform(WaveformHighlight(), list, View());
        DrawRuler(list);
        DrawHandles(list);
    }
    DrawAmplitudeBox(list);
    UpdateInfoText();
    return false;
}

void cSampleEditor::DrawBottomBar(cDrawList& list)
{
    const cRect& rect = GetRect();
    list.DrawThreePatchH({rect.xMin - 1.0f, mBottomBarRect.yMin, rect.xMax, mBottomBarRect.yMax}, Sprite(S::kBottomBar),
                         nullptr, kWhite);
}

void cSampleEditor::DrawAmplitudeBox(cDrawList& list)
{
    list.DrawThreePatchV(mAmplitudeBoxRect, Sprite(S::kAmplitudeBox), nullptr, kWhite);
    list.DrawTextF((mAmplitudeBoxRect.xMin + mAmplitudeBoxRect.xMax) * 0.5f,
                   (mAmplitudeBoxRect.yMin + mAmplitudeBoxRect.yMax) * 0.5f, kAmplitudeTextSize, kAmplitudeTextColour,
                   kCentred, "x%d", int(mAmplitudeZoom));
}

void cSampleEditor::DrawRuler(cDrawList& list)
{
    const cAtlasSprite* ruler = Sprite(S::kRuler);
    // Drawn before the check below, so the strip keeps its background even when there is no scale
    // to put on it.
    list.DrawQuad(mRulerRect, {ruler->u0, ruler->v0}, {ruler->u1, ruler->v1}, kWhite, 0);
    // A waveform without width has no scale to label.
    if (mWaveformRect.xMax - mWaveformRect.xMin < 1.0f || mSample->GetSampleRate() <= 0)
        return;
    switch (mRulerUnit->GetSelectedItem())
    {
    case kRulerTime:
        DrawTimeRuler(list);
        break;
    case kRulerBars:
        DrawBarRuler(list);
        break;
    case kRulerFrames:
        DrawFrameRuler(list);
        break;
    default:
        break;
    }
    // Drawn after the labels and grid so that it lies over them, and in every ruler unit.
    DrawPlayMarker(list);
}

// Leaves out a label centred less than about 5 pixels from the waveform's left end or before it.
// The rulers start their loops at a step that is often left of the view and rely on this check.
void cSampleEditor::DrawRulerLabel(cDrawList& list, float x, float size, const char* text)
{
    if (x > mWaveformRect.xMin + kLabelClearance)
        list.DrawTextSized(x, (mRulerRect.yMin + mRulerRect.yMax) * 0.5f, kWhite, kCentred, text, size);
}

// Works in milliseconds. At 44100, a view of 88200 frames from frame 44100 starts at 1000 and is
// 2000 long; the rough step 500 stays 500, so labels fall a quarter of the width apart, "1.5s"
// being the first one shown.
void cSampleEditor::DrawTimeRuler(cDrawList& list)
{
    const float rate = float(mSample->GetSampleRate());
    const float width = mWaveformRect.xMax - mWaveformRect.xMin;
    const float start = float(GetViewStart()) * 1000.0f / rate;
    // The floor keeps the divisions by the length below away from zero.
    const float length = std::fmax(float(GetViewLength()) * 1000.0f / rate, 0.1f);
    const cRulerStep step = RoundStep(int64_t(length * 0.25f));
    // Goes back to a whole step, so labels stay on round times while the view scrolls. The cast
    // cuts towards zero: a start of -40 with a step of 500 gives 0, not -500, so the room before
    // frame 0 gets no negative label.
    int64_t time = int64_t(start / float(step.step)) * step.step;
    float x = (float(time) - start) * width / length + mWaveformRect.xMin;
    const float spacing = width * float(step.step) / length;
    const float firstX = x;
    const float size = IsTablet() ? 9.0f : 6.0f;
    cGenStringFixed<32> label;
    for (; x < mRulerRect.xMax; x += spacing, time += step.step)
    {
        // The power decides, not the step: a step of 100 made from power 10 is still labelled in
        // milliseconds. From power 100 up, each step is a multiple of 100 ms, which one decimal of
        // a second shows exactly.
        if (step.power < 100)
            label.Printf("%dms", int(time));
        else
            label.Printf("%.1fs", double(time) * 0.001);
        DrawRulerLabel(list, x, size, label.CStr());
    }
    DrawGridLines(list, firstX, spacing);
}

void cSampleEditor::DrawFrameRuler(cDrawList& list)
{
    const float width = mWaveformRect.xMax - mWaveformRect.xMin;
    const int64_t step = RoundStep(GetViewLength() / 5).step;
    // Integer division finds the step at or before the view's start. A view of 1000 frames from
    // 130 has a step of 200 and begins at frame 0, left of the view, then labels 200, 400 and so
    // on.
    int64_t frame = step * (GetViewStart() / step);
    // Multiplied in double because a float cannot hold every whole frame number above 16777216,
    // and labels would jitter in long samples.
    float x = float(double(frame - GetViewStart()) * width / GetViewLength()) + mWaveformRect.xMin;
    const float spacing = float(double(step) * width / GetViewLength());
    const float firstX = x;
    const float size = IsTablet() ? 7.0f : 6.0f;
    cGenStringFixed<32> label;
    for (; x < mRulerRect.xMax; x += spacing, frame += step)
    {
        label.Printf("%d", int(frame));
        DrawRulerLabel(list, x, size, label.CStr());
    }
    DrawGridLines(list, firstX, spacing);
}

// Beats while a beat is 30 pixels wide, else bars: every bar, then every
// 4, 16, 64 bars. Widening only by the beats per bar would never widen at
// one beat per bar.
void cSampleEditor::DrawBarRuler(cDrawList& list)
{
    const double rate = mSample->GetSampleRate();
    const double tempo = gTransport.tempo.load(std::memory_order_relaxed);
    // The clamp also keeps the divisions and remainders by beats per bar below away from zero.
    const int64_t beatsPerBar = std::clamp(gTransport.beatsPerBar.load(std::memory_order_relaxed), 1, 7);
    const double ticksPerBar = double(beatsPerBar * kTicksPerBeat);
    const double width = double(mWaveformRect.xMax) - mWaveformRect.xMin;
    // Frames become seconds, beats, then ticks: at 120 beats a minute and a rate of 44100, 44100
    // frames are one second, 2 beats, 512 ticks.
    const double tickStart = GetViewStart() / rate * tempo / 60.0 * kTicksPerBeat;
    const double tickLength = GetViewLength() / rate * tempo / 60.0 * kTicksPerBeat;
    const double pixelsPerTick = width / tickLength;
    int64_t stepTicks = kTicksPerBeat, stepBeats = 1;
    double stepWidth = kTicksPerBeat * pixelsPerTick;
    // A tempo of zero makes the width infinite, and a negative one makes it negative, which the
    // widening loop could never bring up to 30 pixels. The negated test catches NaN too.
    if (!(stepWidth > 0.0) || !std::isfinite(stepWidth))
        return;
    // With four beats to a bar and 5 pixels to a beat, the first pass gives a bar of 20 pixels and
    // the second four bars of 80, where it stops with 16 beats to a step.
    for (int64_t factor = beatsPerBar > 1 ? beatsPerBar : kBarWidening; stepWidth < kMinimumBeatWidth;
         factor = kBarWidening)
    {
        stepTicks *= factor;
        stepBeats *= factor;
        stepWidth *= double(factor);
    }
    const int64_t firstTick = int64_t(tickStart / double(stepTicks)) * stepTicks;
    double x = mWaveformRect.xMin - (tickStart - double(firstTick)) * pixelsPerTick;
    int64_t beat = int64_t(double(firstTick) / ticksPerBar * double(beatsPerBar));
    const float firstX = float(x);
    const bool tablet = IsTablet();
    cGenStringFixed<32> label;
    for (; x < mRulerRect.xMax; x += stepWidth, beat += stepBeats)
    {
        // Bars and beats are counted from 0 but shown from 1. With four beats to a bar, beat 4
        // reads "2" and beat 5 reads "2.2".
        const int bar = int(beat / beatsPerBar + 1);
        if (beat % beatsPerBar == 0)
        {
            label.Printf("%d", bar);
            DrawRulerLabel(list, float(x), tablet ? 12.0f : 8.0f, label.CStr());
        }
        else
        {
            label.Printf("%d.%d", bar, int(beat % beatsPerBar + 1));
            DrawRulerLabel(list, float(x), tablet ? 7.0f : 6.0f, label.CStr());
        }
    }
    DrawGridLines(list, firstX, float(stepWidth / kGridSubdivisions));
}

// At most 63 lines, never closer than 15 pixels.
void cSampleEditor::DrawGridLines(cDrawList& list, float firstX, float spacing)
{
    // A spacing of zero or below would keep the doubling loop from ending.
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || !std::isfinite(firstX))
        return;
    while (spacing < kMinimumGridSpacing)
        spacing *= 2.0f;
    uint32_t count = 0;
    // The count is of vertices, two to a line, so the limit of 126 stays within the array's 128.
    for (float x = firstX; x < mWaveformRect.xMax && count < uint32_t(kMaxGridLines) * 2; x += spacing)
    {
        mGridLines[count].x = x;
        mGridLines[count++].y = mWaveformRect.yMin;
        mGridLines[count].x = x;
        mGridLines[count++].y = mWaveformRect.yMax;
    }
    if (count > 0)
        list.DrawDirect(kPrimitiveLines, cVertexXYZColour::kFormat, mGridLines, count);
}

void cSampleEditor::DrawPlayMarker(cDrawList& list)
{
    const cSampleEditAudition* audition = GetSampleEditAudition();
    if (!audition || !audition->IsActive())
        return;
    const int32_t position = audition->GetPlayPosition();
    // The sum is made in 64 bits so that a view near the top of the 32-bit range cannot overflow.
    // A position exactly at the view's end is still drawn.
    if (position < GetViewStart() || int64_t(position) > int64_t(GetViewStart()) + GetViewLength())
        return;
    const float x = FrameToX(position);
    list.FillRect({x, mWaveformRect.yMin - kPlayMarkerOverhang, x + 1.0f, mWaveformRect.yMax}, kWhite);
}

// Each handle fades in or out over 16 frames at 60 frames per second.
void cSampleEditor::DrawHandles(cDrawList& list)
{
    // The step is the frame's length in milliseconds, so a fade takes about a quarter of a second
    // at other frame rates too: at 30 frames per second it is 33, and 8 frames finish it.
    const int32_t step = int32_t(gFramePeriod * 1000.0f);
    for (cHandle& handle : mHandles)
    {
        handle.alpha = std::clamp(handle.alpha + (handle.visible ? step : -step), 0, 255);
        // Asks for another frame only while a fade is under way; without it the fade could stop
        // halfway when nothing else calls for drawing.
        if (handle.visible ? handle.alpha < 255 : handle.alpha > 0)
            RequestFrame();
        if (handle.alpha == 0)
            continue;
        const cAtlasSprite* image = handle.image;
        list.DrawQuad(handle.current, {image->u0, image->v0}, {image->u1, image->v1},
                      (uint32_t(handle.alpha) << 24) | 0xFFFFFFu, 0);
    }
}

// The status bar's title line: how to use the gesture in progress, the
// selection, or what the sample is.
void cSampleEditor::UpdateInfoText()
{
    // The toggle is tested first, so its hint replaces the selection and sample texts for as long
    // as it is on, whatever the mode.
    if (IsScrollModeOn())
        mInfoText.AssignCStr("Drag to Scroll/Pinch to Zoom");
    else if (mMode == kModeDragScroll)
        mInfoText.AssignCStr("Drag/Pinch to Scroll/Zoom");
    else if (mMode == kModePinch)
        mInfoText.AssignCStr("Pinch to Zoom");
    else if (mMode != kModeUnused)
        DescribeSelectionOrSample();
    if (cStatusBarHost* host = GetStatusBarHost())
        host->SetTitleText(mInfoText.CStr());
}

// The selection stays in the status bar as a message while it exists.
void cSampleEditor::DescribeSelectionOrSample()
{
    const int32_t length = mModel.GetSelectionLength();
    if (length > 0)
    {
        cGenStringFixed<32> duration;
        FormatDuration(length, mSample->GetSampleRate(), duration);
        mInfoText.Printf("%d-%d (len %d, %s)", int(mModel.GetSelectionStart()), int(mModel.GetSelectionEnd()),
                         int(length), duration.CStr());
        ShowStatusMessage(mInfoText.CStr());
    }
    else
    {
        cGenStringFixed<32> size;
        // The 64-bit cast comes before the products, which could overflow 32 bits for a long
        // sample. One second of 16-bit stereo at 44100 is 2 * 44100 * 2 = 176400 bytes, shown as
        // "172KB".
        FormatSize(int64_t(mSample->GetBits() / 8) * mSample->GetFrames() * mSample->GetChannels(), size);
        mInfoText.Printf("'%s' (%s, %.1fs, %.1fkHz %s)", mDisplayName.CStr(), size.CStr(),
                         double(mSample->GetDuration()), double(mSample->GetSampleRate()) * 0.001,
                         mSample->GetChannels() == 1 ? "1ch" : "2ch");
    }
}
