/*
 * Paints the roll once a frame and writes its status hint. Draw first advances the view, the
 * handles, the audition countdown and the button states, then hands over to a painter that lives
 * for that one call. The painter works from back to front: lane backdrop, events, selection, draw
 * preview and rubber band clipped to the edit area, then ruler, handles and counts over them.
 * Drawing the events also records the totals that the counts print later in the same frame, so
 * that order matters. The hint comes last and is chosen from the current mode, gesture and
 * selection.
 */
#include <algorithm>
#include <cmath>

#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/KeyStripView.h"
#include "audio/MIDINoteName.h"
#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "editors/EditGeometryBatch.h"
#include "editors/EditorHost.h"
#include "editors/EventTypeSelectUI.h"
#include "editors/PianoRoll.h"
#include "editors/PianoRollOwner.h"
#include "editors/PianoRollSprites.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "editors/ScreenCoordinate.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/QuantizeSettings.h"
#include "sequencer/Track.h"

namespace
{
// Audition time is counted in drawn frames, not measured: a note of 0.25 seconds lasts about 15
// frames.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kTapTicks = 8.0f; // a draw shorter than this is a tap
// The width of a previewed controller bar, and also the distance between bars while the grid is
// off.
constexpr float kControllerBarTicks = 16.0f;
// In pixels. The ruler widens its step until labels are at least this far apart.
constexpr float kMinimumLabelGap = 30.0f;
constexpr float kBeat = float(cTransport::kTicksPerBeat);
// Positions in the hint count a beat in 64ths, four ticks each.
constexpr int32_t kTicksPerHintStep = 4;
// A controller's value in the hint, where the full scale reads 1.
constexpr float kControllerScale = 1.0f / 32767.0f;
constexpr const char* kScrollHint = "Drag to scroll/Pinch to zoom";
constexpr float kTextSize = 9.0f;
constexpr float kCountTextSize = 10.0f;

constexpr uint32_t kBackground = 0xff2a2a2a;
constexpr uint32_t kAxisLine = 0xff464646;
constexpr uint32_t kAxisText = 0xffc8c8c8;
constexpr uint32_t kSelectionColour = 0x80ffffff;
constexpr uint32_t kGuideColour = 0x80ffffff;
constexpr uint32_t kPreviewColour = 0xc0ffd080;
constexpr uint32_t kPreviewLine = 0xffc8c8c8;
constexpr uint32_t kBandColour = 0x20ffffff;
constexpr uint32_t kBarLabel = 0xffdcdcdc, kBarLabelBeyond = 0xff646464;
constexpr uint32_t kBeatLabel = 0xffc8c8c8, kBeatLabelBeyond = 0xff464646;
constexpr uint32_t kSongPositionColour = 0xffdcdcdc;
constexpr uint32_t kRepeatLineColour = 0xffba8400;
constexpr uint32_t kGridTextColour = 0xffdcdcdc;
constexpr uint32_t kCountColour = 0xffdcdcdc;
constexpr uint32_t kCountFullColour = 0xff4040ff;
// The counts stand on a plate of the lane's own dark, so the octave and beat
// lines scrolling under them do not run through their letters; the notes
// still show through it.
constexpr uint32_t kCountPlate = 0xc0202020;
constexpr float kPlateMarginX = 3.0f;
constexpr float kPlateMarginY = 1.0f;
// Indexed by handle number, so the order has to stay move, length, value.
constexpr int32_t kHandleSprites[cPianoRoll::kHandleCount] = {
    PianoRollSprite::kMoveHandle, PianoRollSprite::kLengthHandle, PianoRollSprite::kValueHandle};
constexpr uint32_t kOpaqueWhite = 0xffffffff;
constexpr uint32_t kToolbarColour = 0xff1e1e1e;

// Text alignment: low nibble across (0 left, 1 centred), high nibble down (1 centred).
constexpr uint32_t kCentred = 0x11;
constexpr uint32_t kLeftMiddle = 0x10;

// Rounds towards minus infinity, where a plain cast rounds towards zero: -0.25 gives -1, so a tick
// before the start falls in the bar before and not in bar 0.
int32_t Floor(float value) { return int32_t(std::floor(value)); }

void DrawSprite(cDrawList& list, const cRect& rect, int32_t index)
{
    // The index is not checked. The white tint leaves the sprite's own colours as they are.
    const cAtlasSprite& sprite = gTex8888AtlasTable[index];
    list.DrawQuad(rect, {sprite.u0, sprite.v0}, {sprite.u1, sprite.v1}, kOpaqueWhite, 0);
}
// Writes one rectangle into the batch at position count and steps count on. Returns false, with
// count unchanged, when there is no batch or it is full, and the caller then stops. The two
// colours make a gradient from top to bottom.
bool AddQuad(cEditGeometryBatch* batch, int32_t& count, float x0, float y0, float x1, float y1, uint32_t top,
             uint32_t bottom)
{
    if (!batch || uint32_t(count) >= cEditGeometryBatch::kRectangles)
        return false;
    cVertexIntXYColour* v = batch->fillVertices.At(uint32_t(count) * cEditGeometryBatch::kVerticesPerRectangle);
    // Far beyond a zoomed-in view a coordinate is held at the clip's edge.
    const int16_t left = ToScreenCoordinate(x0), right = ToScreenCoordinate(x1);
    const int16_t upper = ToScreenCoordinate(y0), lower = ToScreenCoordinate(y1);
    v[0] = {left, upper, top};
    v[1] = {right, upper, top};
    v[2] = {left, lower, bottom};
    v[3] = {right, lower, bottom};
    // Repeats the last corner, so that the fifth vertex of the slot holds nothing left over from
    // an earlier frame.
    v[4] = v[3];
    ++count;
    return true;
}

// Draws the first count rectangles in one call. AddQuad fills in vertices only; the triangle
// indices are expected to be in the batch already.
void FlushQuads(cEditGeometryBatch* batch, cDrawList& list, int32_t count, cMaterial* material)
{
    if (!batch || count == 0)
        return;
    cScopedMaterial scoped(list, material);
    // Flat 2D vertices carry no depth: they draw over the note rows whatever lies below.
    cScopedDepthFunc depth(list);
    depth.Set(kDepthAlways);
    list.DrawDirect(kPrimitiveTriangles, cVertexIntXYColour::kFormat, batch->fillVertices.GetData(),
                    uint32_t(count) * cEditGeometryBatch::kVerticesPerRectangle, batch->triangleIndices.GetData(),
                    uint32_t(count) * cEditGeometryBatch::kTriangleIndicesPerRectangle);
}

// How many notes a release now would write: one per grid cell, or one.
int32_t PreviewNoteCount(float downTick, float tick)
{
    const cQuantizeGrid& grid = gGridQuantizeGrid;
    // A tap is counted from the pressed tick alone, so a small slip of the finger over a grid line
    // does not add a second note.
    const bool drag = std::fabs(downTick - tick) > kTapTicks;
    if (!grid.IsActive() || grid.interval <= 0.0f)
        return 1;
    float a = std::min(downTick, drag ? tick : downTick), b = std::max(downTick, drag ? tick : downTick);
    a = grid.Floor(a);
    // Half a tick short of the end line, so that a line landing on the end, or just beside it
    // through rounding, does not count as one more cell.
    b = grid.Ceil(b, true) - 0.5f;
    int32_t count = 0;
    for (int64_t k = int64_t(a / grid.interval); a < b && count < cPianoRoll::kEventLimit; ++count)
    {
        ++k;
        a = float(k) * grid.interval + ((k & 1) ? grid.swingOffset : 0.0f);
    }
    return std::max(count, 1);
}

// bar.beat.step, bars and beats from 1, in the song's metre; an offset
// backwards by its size.
void FormatPosition(cGenString& text, float ticks)
{
    constexpr int32_t kPerBeat = cTransport::kTicksPerBeat;
    // At least 1, as it is a divisor below.
    const int32_t perBar = std::max(gTransport.ticksPerBar.load(), 1);
    const int32_t t = int32_t(std::fabs(ticks));
    // With 256 ticks a beat and 1024 a bar, 1300 ticks are bar 1, beat 1 and step 20 / 4 = 5
    // counted from zero, printed as 002.02.05.
    const int32_t bar = t / perBar, beat = (t % perBar) / kPerBeat, step = (t % kPerBeat) / kTicksPerHintStep;
    text.Printf("%03d.%02d.%02d", int(bar + 1), int(beat + 1), int(step));
}

// Writes into the caller's string and returns that string's text, so the result lasts only as long
// as the string. A null part reads "Edit part".
const char* PartName(cGenString& text, const cPatternInstance* part)
{
    if (part && part->IsShared())
        text.Printf("Pattern %02d", int(part->patternNumber));
    else
        text.AssignCStr("Edit part");
    return text.CStr();
}
} // namespace

// What the piano roll draws each frame, in order, and the hint it writes:
// a pass over the roll's state of its own.
class cPianoRoll::cPainter
{
public:
    explicit cPainter(cPianoRoll& roll) : mRoll(roll) {}
    void Draw(cDrawList& list);

private:
    void DrawLaneBackground(cDrawList& list);
    void DrawEvents(cDrawList& list);
    void DrawSelection(cDrawList& list);
    void DrawPreview(cDrawList& list);
    void DrawRubberBand(cDrawList& list);
    void DrawRuler(cDrawList& list);
    void DrawHandles(cDrawList& list);
    void DrawCounts(cDrawList& list);
    // A count centred on the point, on its plate.
    void DrawCount(cDrawList& list, float x, float y, uint32_t colour, const char* text);
    void UpdateHint();
    void DescribeGesture(cGenString& hint) const;
    void DescribeNoteDraw(cGenString& hint) const;
    void DescribeValueDraw(cGenString& hint) const;
    void DescribeRuler(cGenString& hint) const;
    void DescribeTimeDrag(cGenString& hint) const;
    void DescribeTranspose(cGenString& hint) const;
    void DescribeVelocityShift(cGenString& hint) const;
    void DescribeControllerShift(cGenString& hint) const;
    void DescribePart(cGenString& hint) const;
    void DescribeSelection(cGenString& hint) const;
    void SelectedNotes(cGenString& text) const;
    void NoteName(cGenString& text, int32_t note) const;

    // Held by reference for one frame. Painting also writes back through it: the event counts, the
    // model's geometry flag and the hint text.
    cPianoRoll& mRoll;
};

// Moves the view before placing the handles, so that both match what this frame shows. The return
// value is the same whatever was drawn.
bool cPianoRoll::Draw(cDrawList& list)
{
    // The per-frame update.
    StepView();
    UpdateHandles();
    if (mAudition.sounding)
    {
        const int32_t lane = mModel.GetLane();
        // A note started without a time limit has no seconds left to count and sounds until
        // something else stops it. For a timed one another frame is requested, as the countdown
        // only runs while frames are drawn.
        if (mAudition.secondsLeft > 0.0f)
        {
            mAudition.secondsLeft -= kFrameSeconds;
            if (mAudition.secondsLeft <= 0.0f)
                StopAudition();
            else
                RequestFrame();
        }
        // The controller lane has no notes to hear, so a note still sounding after a change of
        // lane ends here.
        if (lane == cPatternEditModel::kLaneController)
            StopAudition();
    }
    // Repeated each frame because the dialogues whose state the buttons show can also be closed
    // from elsewhere.
    RefreshButtons();

    cPainter(*this).Draw(list);
    return false;
}

void cPianoRoll::cPainter::Draw(cDrawList& list)
{
    list.FillRect(mRoll.GetRect(), kBackground);
    list.FillRect(mRoll.mToolbar, kToolbarColour);
    // DrawRuler uses the part without a null check, so it has to stay inside this test. With no
    // part, only the background, the toolbar and the hint remain.
    if (mRoll.GetPart())
    {
        list.PushClipRect(mRoll.mEditArea);
        DrawLaneBackground(list);
        DrawEvents(list);
        DrawSelection(list);
        DrawPreview(list);
        DrawRubberBand(list);
        // The ruler and the handles can lie outside the edit area, so they are drawn without its
        // clip.
        list.PopClipRect();
        DrawRuler(list);
        DrawHandles(list);
        DrawCounts(list);
    }
    UpdateHint();
}

// --- The lane's backdrop ---

void cPianoRoll::cPainter::DrawLaneBackground(cDrawList& list)
{
    const int32_t lane = mRoll.mModel.GetLane();
    if (lane == cPatternEditModel::kLaneNotes)
    {
        cInstrument* instrument = mRoll.mModel.GetInstrument();
        // Returns with the clip still in place, as Draw expects to pop it later.
        if (!instrument)
            return;
        cKeyStripView view;
        view.strip = mRoll.mKeyStrip;
        view.noteArea = mRoll.mEditArea;
        const cView shown = mRoll.GetView();
        view.firstTick = shown.firstTick;
        view.tickSpan = shown.tickSpan;
        view.lowestNote = shown.lowestValue;
        view.noteSpan = shown.valueSpan;
        view.gridEndTick = mRoll.ScrollRangeEnd();
        // The key strip lies beside the edit area and would be cut away by the clip. It goes back
        // on afterwards, so that Draw's own pop still matches.
        list.PopClipRect();
        instrument->DrawKeyStrip(list, view);
        list.PushClipRect(mRoll.mEditArea);
        return;
    }
    struct cMark
    {
        float value;
        const char* text;
    };
    // Three at most: top, centre and bottom. A one-sided lane uses two.
    cMark marks[3];
    int32_t count = 0;
    if (lane == cPatternEditModel::kLaneVelocity)
    {
        marks[count++] = {127.0f, "127"};
        marks[count++] = {0.0f, "0"};
    }
    else
    {
        const cInstrumentPackage::cControllerParam* entry = mRoll.mModel.GetControllerEntry();
        // Without a controller entry the lane's current range stands in for the entry's limits.
        const float low = entry ? entry->minimum : mRoll.mRangeLow, high = entry ? entry->maximum : mRoll.mRangeHigh;
        marks[count++] = {high, "+1.0"};
        if (entry && entry->centred)
        {
            marks[count++] = {(low + high) * 0.5f, "0"};
            marks[count++] = {low, "-1.0"};
        }
        else
            marks[count++] = {low, "0.0"};
    }
    list.PopClipRect();
    for (int32_t i = 0; i < count; ++i)
    {
        // The lowest value falls on the bottom edge of the area, where a line one pixel high would
        // lie outside, so it is held at yMax - 1.
        const float y =
            std::clamp(std::round(mRoll.ValueToY(marks[i].value)), mRoll.mEditArea.yMin, mRoll.mEditArea.yMax - 1.0f);
        list.FillRect({mRoll.mKeyStrip.xMin, y, mRoll.mEditArea.xMax, y + 1.0f}, kAxisLine);
        // The line stays at its value, but the label is kept 18 pixels from the top of the strip
        // and 9 from the bottom, so that the text is not cut off.
        list.DrawTextSized((mRoll.mKeyStrip.xMin + mRoll.mKeyStrip.xMax) * 0.5f,
                           std::clamp(y, mRoll.mKeyStrip.yMin + 2.0f * kTextSize, mRoll.mKeyStrip.yMax - kTextSize),
                           kAxisText, kCentred, marks[i].text, kTextSize);
    }
    list.PushClipRect(mRoll.mEditArea);
}

// --- Events ---

void cPianoRoll::cPainter::DrawEvents(cDrawList& list)
{
    // Cleared because the rectangles below are built afresh on every call.
    mRoll.mModel.eventGeometryDirty = false;
    int32_t quads = 0;
    const cView shown = mRoll.GetView();
    const float firstTick = shown.firstTick, lastTick = shown.firstTick + shown.tickSpan;
    const float lowest = shown.lowestValue, highest = shown.lowestValue + shown.valueSpan;
    for (const cPatternEditModel::cEventView* view = mRoll.mModel.GetViews().GetFirst(); view; view = view->GetNext())
    {
        // Skips events that are wholly outside the window; one reaching in from either side is
        // still drawn and cut by the clip.
        if (!(view->flags & cPatternEditModel::kViewDrawn) || view->end < firstTick || view->start > lastTick ||
            view->top < lowest || view->bottom > highest)
            continue;
        // The extra pixel leaves a gap between events that touch, and the minimum width keeps
        // short ones visible: an event from x 100 to 100.4 is drawn from 101 to 102.
        const float x0 = mRoll.TickToX(view->start) + 1.0f;
        const float x1 = std::max(mRoll.TickToX(view->end), x0 + 1.0f);
        // Fails when the batch is full or there is no owner to lend one, and then no later event
        // could be added either.
        if (!AddQuad(mRoll.mOwner ? mRoll.mOwner->GetEditGeometryBatch() : nullptr, quads, x0,
                     mRoll.ValueToY(view->top) + 1.0f, x1, mRoll.ValueToY(view->bottom), view->topColour,
                     view->bottomColour))
            break;
    }
    mRoll.mDrawnEvents = quads;
    mRoll.mNoteCount = mRoll.mControllerCount = 0;
    // Counts the whole pattern, not only the events in view. DrawCounts prints these totals later
    // in this frame.
    if (const cPattern* pattern = mRoll.mModel.GetPattern())
        for (const cPatternEvent* event = pattern->head; event; event = event->next)
            ++(event->IsController() ? mRoll.mControllerCount : mRoll.mNoteCount);
    FlushQuads(mRoll.mOwner ? mRoll.mOwner->GetEditGeometryBatch() : nullptr, list, quads,
               list.GetUntexturedAlphaMaterial());
}

void cPianoRoll::cPainter::DrawSelection(cDrawList& list)
{
    if (mRoll.mModel.GetSelectionCount() == 0)
        return;
    // The event views still hold the places from before the drag, so the shifts are added here to
    // show where the selection would land. Start and end have separate shifts, so the length can
    // change while the start stays.
    const float startShift = mRoll.mModel.GetStartShift(), endShift = mRoll.mModel.GetEndShift();
    const float valueShift = mRoll.mModel.GetValueOffset();
    for (const cPatternEditModel::cSelectionNode* node = mRoll.mModel.GetSelection().GetFirst(); node;
         node = node->GetNext())
    {
        const cPatternEditModel::cEventView& view = *node->view;
        const float x0 = mRoll.TickToX(view.start + startShift) + 1.0f;
        const float x1 = std::max(mRoll.TickToX(view.end + endShift), x0 + 1.0f);
        const float y0 = mRoll.ValueToY(view.top + valueShift) + 1.0f, y1 = mRoll.ValueToY(view.bottom + valueShift);
        // Leaves out what lies outside the edit area, so a large selection costs only what can be
        // seen.
        if (x1 < mRoll.mEditArea.xMin || x0 > mRoll.mEditArea.xMax || y1 < mRoll.mEditArea.yMin ||
            y0 > mRoll.mEditArea.yMax)
            continue;
        list.FillRect({x0, y0, x1, y1}, kSelectionColour);
    }
    // A line along each edge being dragged.
    const cPatternEditModel::cSelectionBounds& b = mRoll.mModel.GetSelectionBounds();
    // No shift is added here: the bounds are read as the dragged position, as the hints do too.
    const float left = std::round(mRoll.TickToX(b.earliestStart)), right = std::round(mRoll.TickToX(b.latestEnd));
    const float top = std::round(mRoll.ValueToY(b.highestTop)), bottom = std::round(mRoll.ValueToY(b.lowestBottom));
    // True outside the time drags and value shifts (states 5 to 9), when all four edges get a
    // line.
    const bool all = mRoll.mGesture != kMoving && mRoll.mGesture != kResizing &&
                     (mRoll.mGesture < kNoteShift || mRoll.mGesture > kControllerShift);
    if (all || mRoll.mGesture == kMoving || mRoll.mGesture == kResizing)
        list.FillRect({left, mRoll.mEditArea.yMin, left + 1.0f, mRoll.mEditArea.yMax}, kGuideColour);
    if (all || mRoll.mGesture == kMoving)
        list.FillRect({right, mRoll.mEditArea.yMin, right + 1.0f, mRoll.mEditArea.yMax}, kGuideColour);
    if (all || (mRoll.mGesture >= kNoteShift && mRoll.mGesture <= kControllerShift))
        list.FillRect({mRoll.mEditArea.xMin, top, mRoll.mEditArea.xMax, top + 1.0f}, kGuideColour);
    if (all)
        list.FillRect({mRoll.mEditArea.xMin, bottom, mRoll.mEditArea.xMax, bottom + 1.0f}, kGuideColour);
}

// --- The draw preview ---

void cPianoRoll::cPainter::DrawPreview(cDrawList& list)
{
    if (mRoll.mGesture != kDrawing)
        return;
    const int32_t lane = mRoll.mModel.GetLane();
    const cView shown = mRoll.GetView();
    const float firstTick = shown.firstTick, lastTick = shown.firstTick + shown.tickSpan;
    // Press and finger sorted from left to right, so drawing backwards works the same, and held
    // inside the view.
    const float a = std::clamp(std::min(mRoll.mTimeline.DownUnits(kAcross), mRoll.mTimeline.PointUnits(kAcross)),
                               firstTick, lastTick);
    const float b = std::clamp(std::max(mRoll.mTimeline.DownUnits(kAcross), mRoll.mTimeline.PointUnits(kAcross)),
                               firstTick, lastTick);
    const cQuantizeGrid& grid = gGridQuantizeGrid;
    const bool gridOn = grid.IsActive() && grid.interval > 0.0f;
    if (lane == cPatternEditModel::kLaneNotes)
    {
        // A note fills its row from the whole number up: a finger at 60.7 previews row 60, between
        // 60 and 61.
        const float row = std::floor(std::clamp(mRoll.mTimeline.PointUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh));
        const float y0 = mRoll.ValueToY(row + 1.0f) + 1.0f, y1 = mRoll.ValueToY(row);
        // Without a grid a tap still shows a note of eight ticks.
        float start = a, end = std::max(b, a + kTapTicks);
        if (gridOn)
        {
            start = grid.Floor(a);
            // A tap ends at the line after the press, giving one cell, even if the finger has
            // slipped over a line. A longer drag ends at the line after its right end.
            end = grid.Ceil(
                std::fabs(mRoll.mTimeline.DownUnits(kAcross) - mRoll.mTimeline.PointUnits(kAcross)) > kTapTicks ? b : a,
                true);
            const float last = end - 0.5f;
            int32_t cells = 0;
            // The same walk as in PreviewNoteCount, except that its ends were held inside the
            // view, so it draws just the cells that can be seen.
            for (int64_t k = int64_t(start / grid.interval); start < last && cells < kEventLimit; ++cells)
            {
                const float length = (k & 1) ? grid.interval - grid.swingOffset : grid.interval + grid.swingOffset;
                const float x0 = mRoll.TickToX(start) + 1.0f;
                list.FillRect({x0, y0, std::max(mRoll.TickToX(start + length), x0 + 1.0f), y1}, kPreviewColour);
                ++k;
                start = float(k) * grid.interval + ((k & 1) ? grid.swingOffset : 0.0f);
            }
            // The loop has moved start to the end, and the left guide needs the first line again.
            start = grid.Floor(a);
        }
        else
            list.FillRect({mRoll.TickToX(start) + 1.0f, y0, mRoll.TickToX(end), y1}, kPreviewColour);
        // Guides across the whole widget at the preview's edges and the row.
        list.PopClipRect();
        const cRect r = mRoll.GetRect();
        const float left = std::round(mRoll.TickToX(start)), right = std::round(mRoll.TickToX(end));
        list.FillRect({left, r.yMin, left + 1.0f, mRoll.mEditArea.yMax}, kGuideColour);
        list.FillRect({right, r.yMin, right + 1.0f, mRoll.mEditArea.yMax}, kGuideColour);
        list.FillRect({r.xMin, std::round(y0), mRoll.mEditArea.xMax, std::round(y0) + 1.0f}, kGuideColour);
        list.FillRect({r.xMin, std::round(y1), mRoll.mEditArea.xMax, std::round(y1) + 1.0f}, kGuideColour);
        // Back to the clip that was in force on entry, for the rubber band and for Draw's pop.
        list.PushClipRect(mRoll.mEditArea);
        return;
    }
    const float pressValue = std::clamp(mRoll.mTimeline.DownUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh);
    const float fingerValue = std::clamp(mRoll.mTimeline.PointUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh);
    // From here on the stroke runs from left to right whichever way it was drawn, and each value
    // stays with its tick. A press at tick 400 with value 100 and the finger at tick 200 with
    // value 50 become 200/50 to 400/100, so tick 300 reads 75.
    const float fromTick = mRoll.mTimeline.DownUnits(kAcross) <= mRoll.mTimeline.PointUnits(kAcross)
                               ? mRoll.mTimeline.DownUnits(kAcross)
                               : mRoll.mTimeline.PointUnits(kAcross);
    const float toTick = mRoll.mTimeline.DownUnits(kAcross) <= mRoll.mTimeline.PointUnits(kAcross)
                             ? mRoll.mTimeline.PointUnits(kAcross)
                             : mRoll.mTimeline.DownUnits(kAcross);
    const float fromValue = mRoll.mTimeline.DownUnits(kAcross) <= mRoll.mTimeline.PointUnits(kAcross) ? pressValue
                                                                                                      : fingerValue;
    const float toValue = mRoll.mTimeline.DownUnits(kAcross) <= mRoll.mTimeline.PointUnits(kAcross) ? fingerValue
                                                                                                    : pressValue;
    const auto valueAt = [&](float tick) {
        // Avoids dividing by a length close to zero. With press and finger on the same tick this
        // is the finger's value.
        if (toTick - fromTick < 1.0f)
            return toValue;
        // Outside the stroke the nearer end's value holds, as for a note that began before it but
        // reaches into it.
        return fromValue + (toValue - fromValue) * std::clamp((tick - fromTick) / (toTick - fromTick), 0.0f, 1.0f);
    };
    if (lane == cPatternEditModel::kLaneVelocity)
    {
        for (const cPatternEditModel::cEventView* view = mRoll.mModel.GetViews().GetFirst(); view;
             view = view->GetNext())
        {
            // Velocities are set on existing notes, so only notes touching the stroke are
            // previewed. The stroke counts as at least one tick wide, so a tap also finds the note
            // under it.
            if (!(view->flags & cPatternEditModel::kViewSelectable) || !view->event || view->event->IsController() ||
                view->end < fromTick || view->start > std::max(toTick, fromTick + 1.0f))
                continue;
            const float x0 = mRoll.TickToX(view->start) + 1.0f;
            list.FillRect({x0, mRoll.ValueToY(valueAt(view->start)), std::max(mRoll.TickToX(view->end), x0 + 1.0f),
                           mRoll.ValueToY(mRoll.mRangeLow)},
                          kPreviewColour);
        }
    }
    else
    {
        const cInstrumentPackage::cControllerParam* entry = mRoll.mModel.GetControllerEntry();
        // Bars of a centred controller grow up or down from the middle, the others from the
        // bottom.
        const float baseline = entry && entry->centred ? (mRoll.mRangeLow + mRoll.mRangeHigh) * 0.5f : mRoll.mRangeLow;
        const float step = gridOn ? grid.interval : kControllerBarTicks;
        // With the grid off, bars start at the nearest multiple of 16: a start of 25 gives 32. The
        // limit on bars bounds the work for a fine grid in a wide view.
        float tick = gridOn ? grid.Snap(a) : std::round(a / step) * step;
        for (int32_t bars = 0; tick <= b && bars < kEventLimit; ++bars, tick += step)
        {
            const float x0 = mRoll.TickToX(tick) + 1.0f;
            const float y0 = mRoll.ValueToY(valueAt(tick)), y1 = mRoll.ValueToY(baseline);
            // A value below the baseline turns the bar over, hence the min and max. The added
            // pixel keeps a bar visible when its value lies on the baseline.
            list.FillRect({x0, std::min(y0, y1), std::max(mRoll.TickToX(tick + kControllerBarTicks), x0 + 1.0f),
                           std::max(y0, y1) + 1.0f},
                          kPreviewColour);
        }
    }
    // A line from the press to the finger.
    const cVector2 from = {mRoll.TickToX(mRoll.mTimeline.DownUnits(kAcross)), mRoll.ValueToY(pressValue)};
    const cVector2 to = {mRoll.mTimeline.Point().X, mRoll.ValueToY(fingerValue)};
    const float length = std::hypot(to.X - from.X, to.Y - from.Y);
    // A dot every two pixels: a line of 50 pixels gets 26, and one of no length gets a single dot.
    for (float t = 0.0f; t <= length; t += 2.0f)
    {
        const float f = length > 0.0f ? t / length : 0.0f;
        const float x = from.X + (to.X - from.X) * f, y = from.Y + (to.Y - from.Y) * f;
        list.FillRect({x, y, x + 1.0f, y + 1.0f}, kPreviewLine);
    }
}

void cPianoRoll::cPainter::DrawRubberBand(cDrawList& list)
{
    if (mRoll.mGesture == kRubberBand)
    {
        // The first corner is kept in ticks and values, so it moves with the events when the view
        // scrolls; the other follows the finger. The min and max below allow dragging in any
        // direction.
        const float x0 = mRoll.TickToX(mRoll.mTimeline.DownUnits(kAcross)), x1 = mRoll.mTimeline.Point().X;
        const float y0 = mRoll.ValueToY(mRoll.mTimeline.DownUnits(kDown)), y1 = mRoll.mTimeline.Point().Y;
        list.FillRect({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}, kBandColour);
        return;
    }
    if (mRoll.mModel.GetSelectionCount() == 0)
        return;
    // With no drag going on, the same tint marks the area the selection takes up.
    const cPatternEditModel::cSelectionBounds& b = mRoll.mModel.GetSelectionBounds();
    list.FillRect({mRoll.TickToX(b.earliestStart), mRoll.ValueToY(b.highestTop), mRoll.TickToX(b.latestEnd),
                   mRoll.ValueToY(b.lowestBottom)},
                  kBandColour);
}

// --- Ruler, handles and counts ---

void cPianoRoll::cPainter::DrawRuler(cDrawList& list)
{
    DrawSprite(list, mRoll.mRuler, PianoRollSprite::kRuler);
    const cPatternInstance* part = mRoll.GetPart();
    // Only a shared pattern has a repeat length to show; -1 means there is none. While the length
    // is being dragged, the dragged value is shown in its place.
    const bool shared = part->IsShared() && part->pattern;
    float loop = shared ? float(part->pattern->loopLength) : -1.0f;
    if (mRoll.mGesture == kRuler && mRoll.mRepeatDrag)
        loop = mRoll.mRepeatTick;
    list.PushClipRect(mRoll.mRuler);
    if (shared && loop > 0.0f)
        DrawSprite(list, {mRoll.mRuler.xMin, mRoll.mRuler.yMin, mRoll.TickToX(loop), mRoll.mRuler.yMax},
                   PianoRollSprite::kLoopRegion);
    // At least 2, because the step below is multiplied by it: with 1 it would not grow and the
    // loop would never end.
    const int32_t beatsPerBar = std::max(gTransport.beatsPerBar.load(), 2);
    const float width = std::max(mRoll.mEditArea.xMax - mRoll.mEditArea.xMin, 1.0f);
    float step = kBeat;
    const cView shown = mRoll.GetView();
    // With 256 ticks a beat, 16384 ticks over 1000 pixels put beats 15.6 pixels apart, below the
    // 30 wanted. Four beats a bar raise the step to 1024 ticks, or 62.5 pixels.
    while (step / shown.tickSpan * width < kMinimumLabelGap && step < kSongEnd)
        step *= float(beatsPerBar);
    const float ticksPerBar = float(std::max(gTransport.ticksPerBar.load(), 1));
    const float y = (mRoll.mRuler.yMin + mRoll.mRuler.yMax) * 0.5f;
    // Starts on the step at or before the left edge, so that a label sliding out on the left is
    // cut by the clip and does not vanish at once.
    for (float tick = std::floor(shown.firstTick / step) * step; tick <= shown.firstTick + shown.tickSpan; tick += step)
    {
        const float x = std::round(mRoll.TickToX(tick));
        const int32_t bar = Floor(tick / ticksPerBar);
        // With 1024 ticks a bar and 256 a beat, tick 2304 is bar 2 and beat 1 from zero, labelled
        // "3.2". The first beat of a bar shows the bar number alone.
        const int32_t beat = Floor((tick - float(bar) * ticksPerBar) / kBeat);
        // Labels from the repeat point on are dimmed, since the pattern starts over there.
        const bool beyond = shared && loop > 0.0f && tick >= loop;
        cGenStringFixed<16> text;
        if (beat == 0)
            text.Printf("%d", int(bar + 1));
        else
            text.Printf("%d.%d", int(bar + 1), int(beat + 1));
        const uint32_t colour = beat == 0 ? (beyond ? kBarLabelBeyond : kBarLabel)
                                          : (beyond ? kBeatLabelBeyond : kBeatLabel);
        list.FillRect({x, mRoll.mRuler.yMax - 4.0f, x + 1.0f, mRoll.mRuler.yMax}, colour);
        list.DrawTextSized(x + 2.0f, y, colour, kLeftMiddle, text.CStr(), kTextSize);
    }
    list.PopClipRect();
    // The song position, folded into the loop for a shared pattern.
    float position = float(gTransport.position.load() - part->start);
    // Shown only while the song is inside this part. Folding keeps the line within the repeated
    // stretch: 2500 ticks into the part with a loop of 1024 is shown at 452.
    if (position >= 0.0f && position < float(part->length))
    {
        if (shared && part->pattern->loopLength > 0)
            position = std::fmod(position, float(part->pattern->loopLength));
        const float x = std::round(mRoll.TickToX(position));
        // The clip has been popped and the line runs through ruler and edit area, so this test
        // keeps it from being drawn over the key strip.
        if (x >= mRoll.mEditArea.xMin && x < mRoll.mEditArea.xMax)
            list.FillRect({x, mRoll.mRuler.yMin, x + 1.0f, mRoll.mEditArea.yMax}, kSongPositionColour);
    }
    if (mRoll.mGesture == kRuler && mRoll.mRepeatDrag)
    {
        const float x = std::round(mRoll.TickToX(mRoll.mRepeatTick));
        if (x >= mRoll.mEditArea.xMin && x < mRoll.mEditArea.xMax)
            list.FillRect({x, mRoll.mRuler.yMin, x + 1.0f, mRoll.mEditArea.yMax}, kRepeatLineColour);
    }
}

void cPianoRoll::cPainter::DrawHandles(cDrawList& list)
{
    // Uses the dragged rectangle, which follows the finger, and not the one where the handle
    // rests.
    for (int32_t i = 0; i < kHandleCount; ++i)
        if (mRoll.mHandles[i].visible)
            DrawSprite(list, mRoll.mHandles[i].dragged, kHandleSprites[i]);
}

void cPianoRoll::cPainter::DrawCount(cDrawList& list, float x, float y, uint32_t colour, const char* text)
{
    // Measured at the size the text is drawn in, or the plate would not fit. Without a valid font
    // the text goes on without a plate.
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, kCountTextSize);
    if (font.IsValid())
    {
        const float halfWidth = font.GetTextWidth(text) * 0.5f + kPlateMarginX;
        const float halfHeight = font.sizeEntry->size * 0.5f + kPlateMarginY;
        // Rounded outwards to whole pixels, so that the plate does not end short of the letters.
        list.FillRect({std::floor(x - halfWidth), std::floor(y - halfHeight), std::ceil(x + halfWidth),
                       std::ceil(y + halfHeight)},
                      kCountPlate);
    }
    list.DrawTextSized(x, y, colour, kCentred, text, kCountTextSize);
}

void cPianoRoll::cPainter::DrawCounts(cDrawList& list)
{
    const float x = (mRoll.mEditArea.xMin + mRoll.mEditArea.xMax) * 0.5f;
    float y = mRoll.mEditArea.yMin + 14.0f;
    // The grid's name takes the first line, 14 pixels down, and pushes the counts to 30 and 46.
    // Without it they stand at 14 and 30.
    if (gGridQuantizeGrid.IsActive())
    {
        cGenStringFixed<48> grid;
        QuantizeSettingsToText(grid, gGridQuantizeSettings, true);
        DrawCount(list, x, y, kGridTextColour, grid.CStr());
        y += 16.0f;
    }
    // With a selection only the grid's name is shown.
    if (mRoll.mModel.GetSelectionCount() > 0)
        return;
    const cPattern* pattern = mRoll.mModel.GetPattern();
    const int32_t events = pattern ? pattern->count : 0;
    if (events == 0)
    {
        DrawCount(list, x, y, kCountColour, "Empty pattern");
        return;
    }
    cGenStringFixed<64> text;
    text.Printf("%d/%d events used", int(events), int(kEventLimit));
    // The total changes colour once the pattern has reached the event limit.
    DrawCount(list, x, y, events >= kEventLimit ? kCountFullColour : kCountColour, text.CStr());
    text.Printf("(%d note, %d controller)", int(mRoll.mNoteCount), int(mRoll.mControllerCount));
    DrawCount(list, x, y + 16.0f, kCountColour, text.CStr());
}

// --- The status hint ---

void cPianoRoll::cPainter::UpdateHint()
{
    cGenString& hint = mRoll.mHint;
    // Scroll mode comes before the open chooser, and both before the gesture. This also runs with
    // no part bound, so the descriptions reached without a gesture have to cope with a null part.
    if (mRoll.IsScrollModeOn())
        hint.AssignCStr(kScrollHint);
    else if (mRoll.mChooser->IsOpen())
        hint.AssignCStr("Select an event type to edit");
    else
        DescribeGesture(hint);
    GetEditorHost().SetStatusHint(hint.CStr());
}

void cPianoRoll::cPainter::DescribeGesture(cGenString& hint) const
{
    switch (mRoll.mGesture)
    {
    case kScrolling:
        hint.AssignCStr(kScrollHint);
        break;
    case kPinching:
        hint.AssignCStr("Pinch to zoom");
        break;
    case kDrawing:
        if (mRoll.mModel.GetLane() == cPatternEditModel::kLaneNotes)
            DescribeNoteDraw(hint);
        else
            DescribeValueDraw(hint);
        break;
    case kRuler:
        DescribeRuler(hint);
        break;
    case kMoving:
    case kResizing:
        DescribeTimeDrag(hint);
        break;
    case kNoteShift:
        DescribeTranspose(hint);
        break;
    case kVelocityShift:
        DescribeVelocityShift(hint);
        break;
    case kControllerShift:
        DescribeControllerShift(hint);
        break;
    case kRubberBand:
        hint.AssignCStr("Drag to select");
        break;
    case kKeyStrip:
        hint.AssignCStr("Drag to scroll/Dbl tap to zoom");
        break;
    // Takes in the idle state and a select tap, which have no text of their own.
    default:
        if (mRoll.mModel.GetSelectionCount() == 0)
            DescribePart(hint);
        else
            DescribeSelection(hint);
        break;
    }
}

// The note under the finger, with the grid and how many notes a release writes.
void cPianoRoll::cPainter::DescribeNoteDraw(cGenString& hint) const
{
    const cTimeline& timeline = mRoll.mTimeline;
    cGenStringFixed<48> note, grid;
    NoteName(note, int32_t(std::floor(std::clamp(timeline.PointUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh))));
    // With the grid off a draw writes a single note, so its name says enough.
    if (!gGridQuantizeGrid.IsActive())
    {
        hint.Assign(note);
        return;
    }
    QuantizeSettingsToText(grid, gGridQuantizeSettings, true);
    // Uses ticks that are not held to the view, so cells scrolled out of sight are counted too.
    const int32_t notes = PreviewNoteCount(timeline.DownUnits(kAcross), timeline.PointUnits(kAcross));
    if (notes > 1)
        hint.Printf("%s - %d events %s", note.CStr(), int(notes), grid.CStr());
    else
        hint.Printf("%s - %s", note.CStr(), grid.CStr());
}

// The value under the finger; after a drag, from the value pressed.
void cPianoRoll::cPainter::DescribeValueDraw(cGenString& hint) const
{
    const cTimeline& timeline = mRoll.mTimeline;
    const float press = std::clamp(timeline.DownUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh);
    const float finger = std::clamp(timeline.PointUnits(kDown), mRoll.mRangeLow, mRoll.mRangeHigh);
    // The same eight ticks as in PreviewNoteCount. A tap sets one value, so only one is named.
    const bool tap = std::fabs(timeline.DownUnits(kAcross) - timeline.PointUnits(kAcross)) <= kTapTicks;
    if (mRoll.mModel.GetLane() == cPatternEditModel::kLaneVelocity)
    {
        if (tap)
            hint.Printf("Velocity %03d", int(finger));
        else
            hint.Printf("Velocity %03d to %03d", int(press), int(finger));
    }
    else if (tap)
        hint.Printf("Controller value %.02f", double(finger * kControllerScale));
    else
        hint.Printf("Controller value %.02f to %.02f", double(press * kControllerScale),
                    double(finger * kControllerScale));
}

void cPianoRoll::cPainter::DescribeRuler(cGenString& hint) const
{
    if (!mRoll.mRepeatDrag)
    {
        // Before a drag starts, the hint invites one only where a repeat length exists; other
        // parts get an empty hint.
        hint.AssignCStr(mRoll.GetPart() && mRoll.GetPart()->IsShared() ? "Drag to set pattern repeat length" : "");
        return;
    }
    // Counts whole bars: 3072 ticks at 1024 a bar read as 3, and less than one bar reads as OFF.
    const int32_t bars = int32_t(mRoll.mRepeatTick) / std::max(gTransport.ticksPerBar.load(), 1);
    if (bars <= 0)
        hint.AssignCStr("Pattern repeat OFF");
    else
        hint.Printf("Repeat pattern every %d bars", int(bars));
}

// The new start or length, and how far it moved.
void cPianoRoll::cPainter::DescribeTimeDrag(cGenString& hint) const
{
    const cPatternEditModel& model = mRoll.mModel;
    const bool moving = mRoll.mGesture == kMoving;
    const float offset = moving ? model.GetTimeOffset() : model.GetLengthOffset();
    cGenStringFixed<16> position, distance;
    FormatPosition(position,
                   moving ? model.GetSelectionBounds().earliestStart : model.GetSelectionBounds().shortestLength);
    // FormatPosition drops the sign, so the line below puts "-" or "+" in front.
    FormatPosition(distance, offset);
    hint.Printf(moving ? "Move %s (%s%s)" : "Length %s (%s%s)", position.CStr(), offset < 0.0f ? "-" : "+",
                distance.CStr());
}

void cPianoRoll::cPainter::DescribeTranspose(cGenString& hint) const
{
    // Notes move by whole rows, so the offset is rounded: 1.6 reads as +2.
    const int32_t shift = int32_t(std::round(mRoll.mModel.GetValueOffset()));
    int32_t note = 0;
    // Names can be given only when the whole selection is on one pitch, which this call also
    // returns. Otherwise just the distance is shown.
    if (!mRoll.mModel.SelectionIsOnePitch(&note))
    {
        hint.Printf("Transpose %+d", int(shift));
        return;
    }
    cGenStringFixed<48> from, to;
    NoteName(from, note);
    NoteName(to, note + shift);
    hint.Printf("Transpose %s to %s (%+d)", from.CStr(), to.CStr(), int(shift));
}

// Named by the first note selected: its new velocity, or the shift of all.
void cPianoRoll::cPainter::DescribeVelocityShift(cGenString& hint) const
{
    const int32_t shift = int32_t(mRoll.mModel.GetValueOffset());
    // Needs a selection, as the first node is used without a null check.
    const cPatternEditModel::cEventView* view = mRoll.mModel.GetSelection().GetFirst()->view;
    cGenStringFixed<48> note;
    NoteName(note, view->note);
    // A single note shows its stored velocity plus the shift, several only the shift they share.
    if (mRoll.mModel.GetSelectionCount() == 1)
        hint.Printf("%s velocity %03d", note.CStr(), int(view->event->data2 + shift));
    else
        hint.Printf("%s shift velocities %+d", note.CStr(), int(shift));
}

void cPianoRoll::cPainter::DescribeControllerShift(cGenString& hint) const
{
    const cPatternEditModel& model = mRoll.mModel;
    // For one event the top of the bounds is read as its new value, so no shift is added. For
    // several the shift itself is shown, with its sign.
    if (model.GetSelectionCount() == 1)
        hint.Printf("Controller value %.02f", double(model.GetSelectionBounds().highestTop * kControllerScale));
    else
        hint.Printf("Shift controller values %+.02f", double(model.GetValueOffset() * kControllerScale));
}

// Nothing selected: the part, and the lane unless it is the notes'.
void cPianoRoll::cPainter::DescribePart(cGenString& hint) const
{
    const cPatternInstance* part = mRoll.GetPart();
    cGenStringFixed<48> name, lane;
    PartName(name, part);
    switch (mRoll.mModel.GetLane())
    {
    case cPatternEditModel::kLaneNotes:
        // Tracks count from 1 while channels count from 0. A part without an owner, or no part at
        // all, reads as track 1.
        hint.Printf("%s (track %d) %s", name.CStr(), int(part && part->owner ? part->owner->GetChannel() + 1 : 1), "");
        return;
    case cPatternEditModel::kLaneVelocity:
        lane.AssignCStr(" - Velocity");
        break;
    default:
    {
        const cInstrumentPackage::cControllerParam* entry = mRoll.mModel.GetControllerEntry();
        // The name is looked up by the entry's parameter index. A missing entry or name leaves the
        // text after the dash empty.
        const char* controller = entry ? mRoll.mModel.GetPianoRollBlock()->GetControllerName(entry->paramIndex)
                                       : nullptr;
        lane.Printf(" - %s", controller ? controller : "");
        break;
    }
    }
    hint.Printf("%s %s", name.CStr(), lane.CStr());
}

// The selection's notes and where they lie, their velocities, or the
// controller values.
void cPianoRoll::cPainter::DescribeSelection(cGenString& hint) const
{
    const cPatternEditModel::cSelectionBounds& b = mRoll.mModel.GetSelectionBounds();
    cGenStringFixed<48> notes;
    switch (mRoll.mModel.GetLane())
    {
    case cPatternEditModel::kLaneNotes:
    {
        cGenStringFixed<16> start, end;
        SelectedNotes(notes);
        FormatPosition(start, b.earliestStart);
        FormatPosition(end, b.latestEnd);
        hint.Printf("%s %s-%s", notes.CStr(), start.CStr(), end.CStr());
        break;
    }
    case cPatternEditModel::kLaneVelocity:
    {
        // The top edge of an event in this lane is its velocity, so the lowest and highest tops
        // give the range.
        const int32_t low = int32_t(b.lowestTop), top = int32_t(b.highestTop);
        SelectedNotes(notes);
        if (low == top)
            hint.Printf("%s velocity %03d", notes.CStr(), int(top));
        else
            hint.Printf("%s velocity %03d-%03d", notes.CStr(), int(low), int(top));
        break;
    }
    default:
        // The tops are compared before scaling, so two values that differ only past the second
        // decimal still print as a range.
        if (b.lowestTop == b.highestTop)
            hint.Printf("Controller value %.02f", double(b.highestTop * kControllerScale));
        else
            hint.Printf("Controller values %.02f-%.02f", double(b.lowestTop * kControllerScale),
                        double(b.highestTop * kControllerScale));
        break;
    }
}

// The selection's one note, or its range as the instrument names ranges.
void cPianoRoll::cPainter::SelectedNotes(cGenString& text) const
{
    const cPatternEditModel::cSelectionBounds& b = mRoll.mModel.GetSelectionBounds();
    cInstrument* instrument = mRoll.mModel.GetInstrument();
    // One pitch takes the plain note name. A range is left to the instrument, and without one it
    // is put together from two MIDI names with a dash between them.
    if (b.lowestNote == b.highestNote)
        NoteName(text, b.lowestNote);
    else if (instrument)
        instrument->GetNoteRangeName(text, b.lowestNote, b.highestNote);
    else
    {
        cGenStringFixed<16> high;
        GetMIDINoteName(text, b.lowestNote);
        GetMIDINoteName(high, b.highestNote);
        text.AppendChar('-');
        text.Append(high);
    }
}

void cPianoRoll::cPainter::NoteName(cGenString& text, int32_t note) const
{
    // Asks the instrument first, because it may have names of its own for its rows. The MIDI name
    // serves when no instrument is there.
    if (cInstrument* instrument = mRoll.mModel.GetInstrument())
        instrument->GetNoteName(text, note);
    else
        GetMIDINoteName(text, note);
}
