/*
 * Turns views, selection and notes into pixel vertices and draws them in layers: part faces,
 * guides, highlights, then note lines. Draw compares the given view info with the last one drawn
 * and marks parts and highlights dirty when it differs. BuildPartRects and BuildHighlights then
 * refill the batch's vertices and clear their flags, and the note lines are rebuilt together with
 * the part faces. While the insert preview is visible, highlights are neither built nor drawn.
 * Everything goes out through DrawFlat, so the order of the calls decides what lies on top.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/InstrumentSlotTable.h"
#include "base/CriticalSection.h"
#include "editors/EditGeometryBatch.h"
#include "editors/SongEditModel.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"

namespace
{
// Rows this tall leave room for a part's label above its notes.
constexpr float kLabelledRowHeight = 18.0f;

// Vertices are 16-bit: far outside the window a coordinate is held where it
// still lies off screen instead of wrapping round onto it.
int16_t Pixel(float value)
{
    // Halves round up: 10.5 gives 11 and -10.5 gives -10. A coordinate of 40000 is held at 32766.
    const float rounded = std::floor(value + 0.5f);
    return int16_t(std::clamp(rounded, -32767.0f, 32766.0f));
}

void SetVertex(cVertexIntXY& vertex, float x, float y)
{
    vertex.x = Pixel(x);
    vertex.y = Pixel(y);
}

void SetVertex(cVertexIntXYColour& vertex, float x, float y, uint32_t colour)
{
    vertex.x = Pixel(x);
    vertex.y = Pixel(y);
    vertex.colour = colour;
}

// Corners top-left, top-right, bottom-left, bottom-right, and a point just
// below the top-left one that pads the stride.
template <class tSet>
void SetRectangle(float left, float top, float right, float bottom, tSet set)
{
    set(0, left, top);
    set(1, right, top);
    set(2, left, bottom);
    set(3, right, bottom);
    set(4, left, top + 1.0f);
}

// The model's vertices carry no depth: they draw over the roll's
// background whatever its depth, in the order given.
void DrawFlat(cDrawList& list, cMaterial* material, ePrimitive primitive, const cVertexFormat& format,
              const void* vertices, uint32_t count, const uint16_t* indices = nullptr, uint32_t indexCount = 0)
{
    cScopedMaterial scopedMaterial(list, material);
    cScopedDepthFunc depth(list);
    // Flushed before the depth function changes, so what the list has gathered so far does not go
    // out under the new one.
    list.FlushAll();
    list.GetRenderer()->SetDepthFunc(kDepthAlways);
    list.DrawDirect(primitive, format, vertices, count, indices, indexCount);
}

bool Intersects(float start, float end, float top, float bottom, const cSongViewInfo& info)
{
    // The comparisons include the edges: with ticks 0 to 1000 in view, a part starting at exactly
    // 1000 still counts.
    return start <= info.leftTick + info.widthTicks && end >= info.leftTick && top <= info.topRow + info.rows &&
           bottom >= info.topRow;
}
} // namespace

bool cSongEditModel::IsOnAudibleTrack(const cPatternInstance* part) const
{
    // A part without a track counts as not heard and is drawn grey.
    return part->owner && part->owner->IsAudible();
}

void cSongEditModel::Draw(cDrawList& list, int32_t guide, const cSongViewInfo& info)
{
    // The vertices are stored in pixels, so a scroll, zoom or resize makes both sets wrong even
    // when the song is unchanged.
    if (!(info == mDrawnView))
    {
        mDrawnView = info;
        mPartsDirty = true;
        mHighlightsDirty = true;
    }
    if (mPartsDirty)
        BuildPartRects(info);
    // With the preview up the flag stays set, so a pending rebuild is postponed rather than lost.
    if (mHighlightsDirty && !mPreviewVisible)
        BuildHighlights(info);
    if (!mBatch)
        return;
    if (mPartRectCount > 0)
        DrawFlat(list, list.GetUntexturedAlphaMaterial(), kPrimitiveTriangles, cVertexIntXYColour::kFormat,
                 mBatch->fillVertices.GetData(), uint32_t(mPartRectCount) * cEditGeometryBatch::kVerticesPerRectangle,
                 mBatch->triangleIndices.GetData(),
                 uint32_t(mPartRectCount) * cEditGeometryBatch::kTriangleIndicesPerRectangle);
    DrawGuides(list, guide, info);
    if (mHighlightCount > 0 && !mPreviewVisible)
        DrawFlat(
            list, mSelectionMaterial, kPrimitiveTriangles, cVertexIntXY::kFormat, mBatch->outlineVertices.GetData(),
            uint32_t(mHighlightCount) * cEditGeometryBatch::kVerticesPerRectangle, mBatch->triangleIndices.GetData(),
            uint32_t(mHighlightCount) * cEditGeometryBatch::kTriangleIndicesPerRectangle);
    if (mNoteLineCount > 0)
        DrawFlat(list, mNoteLineMaterial, kPrimitiveLines, cVertexIntXY::kFormat, mNoteLines, uint32_t(mNoteLineCount));
}

uint32_t cSongEditModel::GetShownFill(const cPartView& view) const
{
    return IsOnAudibleTrack(view.part) ? view.fillColour : kSilentColour;
}

void cSongEditModel::BuildPartRects(const cSongViewInfo& info)
{
    // The counts are zeroed before the batch is tested, so without a batch no old lines or
    // rectangles are left to draw.
    mPartsDirty = false;
    mNoteLineCount = 0;
    mPartRectCount = 0;
    if (!mBatch)
        return;
    for (const cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
    {
        if (!Intersects(view->start, view->end, view->top, view->bottom, info))
            continue;
        const uint32_t fill = GetShownFill(*view);
        const uint32_t edge = IsOnAudibleTrack(view->part) ? view->edgeColour : kSilentColour;
        // The slot follows the number of rectangles written, not the view's place in the list, so
        // views outside the window leave no gaps.
        cVertexIntXYColour* vertices =
            mBatch->fillVertices.At(uint32_t(mPartRectCount) * cEditGeometryBatch::kVerticesPerRectangle);
        // The pixel taken off at the left and bottom separates neighbours: where one part ends and
        // the next starts at x 200, the faces meet at 200 and 201.
        SetRectangle(info.TickToX(view->start) + 1.0f, info.RowToY(view->top), info.TickToX(view->end),
                     info.RowToY(view->bottom) - 1.0f, [&](int corner, float x, float y) {
                         // The two top corners take the fill and the rest the edge colour, which
                         // shades the face from top to bottom.
                         SetVertex(vertices[corner], x, y, corner < 2 ? fill : edge);
                     });
        ++mPartRectCount;
        AddNoteLines(*view, info);
    }
}

void cSongEditModel::BuildHighlights(const cSongViewInfo& info)
{
    mHighlightsDirty = false;
    mHighlightCount = 0;
    if (!mBatch)
        return;
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
    {
        const cPartView& view = *node->view;
        // Only the highlight moves; the view keeps its place until the song changes. Equal ghost
        // values shift it, a ghostEnd alone stretches it: 0 to 384 with a ghostEnd of 96 shows as
        // 0 to 480.
        const float start = view.start + mBounds.ghostStart;
        const float end = view.end + mBounds.ghostEnd;
        const float top = view.top + mBounds.rowOffset;
        const float bottom = view.bottom + mBounds.rowOffset;
        if (!Intersects(start, end, top, bottom, info))
            continue;
        cVertexIntXY* vertices =
            mBatch->outlineVertices.At(uint32_t(mHighlightCount) * cEditGeometryBatch::kVerticesPerRectangle);
        SetRectangle(info.TickToX(start) + 1.0f, info.RowToY(top), info.TickToX(end), info.RowToY(bottom) - 1.0f,
                     [&](int corner, float x, float y) { SetVertex(vertices[corner], x, y); });
        ++mHighlightCount;
    }
}

// Works in two passes over the pattern: the first counts the vertices wanted and finds the pitch
// range, the second draws every step-th event so that the part keeps within its share of
// mNoteLines.
void cSongEditModel::AddNoteLines(const cPartView& view, const cSongViewInfo& info)
{
    const cPatternInstance* part = view.part;
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    cSequencer* sequencer = cSequencer::GetInstance();
    // From kNoteLineLimit on there is no room counted for another line. Parts whose channel has no
    // instrument show no notes.
    if (mNoteLineCount >= kNoteLineLimit || !part->owner || !slots || !sequencer ||
        !slots->GetInstrument(part->owner->GetChannel()) || part->length <= 0)
        return;
    const float area = info.widthTicks * info.rows;
    // Written as a negation so that a NaN area is refused along with zero and negative ones.
    if (!(area > 0.0f))
        return;
    // Recording on the audio thread may add events to the pattern meanwhile.
    cScopedLock lock(sequencer->GetLock());
    const cPattern* pattern = part->pattern;
    if (!pattern)
        return;
    // The part's share of the vertices follows its share of the visible area. A part of 1000 ticks
    // in a view of 8000 ticks by 4 rows gets 16384 * 1000 / 32000 = 512 vertices, or 256 lines,
    // and never more than the array has left.
    const int32_t budget = int32_t(
        std::min(float(kNoteLineVertices) * float(part->length) / area, float(kNoteLineLimit - mNoteLineCount)));
    if (budget < 2)
        return;
    const int32_t length = part->length;
    // The stretch that repeats: no loop, or one longer than the part, makes it the whole part; a
    // loop of 384 in a part of 1000 repeats every 384.
    const int32_t span = pattern->loopLength <= 0 || pattern->loopLength > length ? length : pattern->loopLength;
    int64_t wanted = 0;
    int32_t lowest = 127, highest = 0;
    // Stopping at the first event past the span relies on the events being in time order.
    for (const cPatternEvent* event = pattern->head; event && event->time < span; event = event->next)
    {
        wanted += 2;
        if (!event->IsController())
        {
            lowest = std::min<int32_t>(lowest, event->data1);
            highest = std::max<int32_t>(highest, event->data1);
        }
    }
    if (wanted == 0)
        return;
    // Scales one pass to the part's length, with 2 more vertices per pass for the loop mark: 20
    // wanted, a span of 384 and a length of 1536 give 22 * 1536 / 384 = 88.
    if (!pattern->IsPrivate() && span < length)
        wanted = (wanted + 2) * length / span;
    // Stays 1 when all notes share a pitch, or when there are only controllers and highest is
    // still below lowest, so the division below is never by zero.
    const float range = highest > lowest ? float(highest - lowest) : 1.0f;
    const float top = info.RowToY(view.top);
    const float rowHeight = info.RowToY(view.bottom) - top;
    const bool labelled = rowHeight >= kLabelledRowHeight;
    // Room for the pitch range above the base line. A row 40 high gives 22 with the base 4 above
    // the bottom; a row 12 high gives 10 with the base 1 above it.
    const float height = labelled ? rowHeight - kLabelledRowHeight : rowHeight - 2.0f;
    const float base = top + rowHeight - (labelled ? 4.0f : 1.0f);
    // Every k-th event, at least every one.
    const int64_t step = std::max<int64_t>(1, (2 * wanted - 1) / budget);
    const int32_t limit = mNoteLineCount + budget;
    int64_t index = 0;
    const auto add = [&](float x0, float y0, float x1, float y1) {
        SetVertex(mNoteLines[mNoteLineCount++], x0, y0);
        SetVertex(mNoteLines[mNoteLineCount++], x1, y1);
    };
    for (int32_t offset = 0; offset < length && mNoteLineCount + 2 <= limit; offset += span)
    {
        // Each repeat after the first is marked by a line down the upper half of the row.
        if (offset > 0)
        {
            const float x = info.TickToX(float(part->start + offset));
            add(x, top, x, top + 0.5f * rowHeight);
        }
        for (const cPatternEvent* event = pattern->head; event && event->time < span; event = event->next)
        {
            // The index runs on across repeats and counts skipped events too, so the thinning does
            // not restart with each loop.
            if (index++ % step != 0)
                continue;
            const int32_t time = offset + event->time;
            // The last repeat may be cut short: with a span of 384 and a length of 1000, an event
            // at 300 in the pass from 768 falls at 1068 and is left out.
            if (time >= length)
                continue;
            if (mNoteLineCount + 2 > limit)
                break;
            const float x = info.TickToX(float(part->start + time));
            if (event->IsController())
            {
                // A controller becomes an upright line from the base whose height follows the size
                // of its value, whatever the sign; 16384 reaches about half way.
                const float level = float(std::abs(event->GetControllerValue())) / 32767.0f;
                add(x, base, x, base - level * height);
                continue;
            }
            // The lowest pitch lies on the base and the highest at full height: between 60 and 72
            // with a height of 22, pitch 66 sits 11 pixels up.
            const float y = base - float(event->data1 - lowest) * height / range;
            // A note sounding past the part's end is drawn only up to it. The extra pixel below
            // keeps a very short note from shrinking to a point.
            const int32_t end = std::min(time + event->length, length);
            add(x, y, info.TickToX(float(part->start + end)) + 1.0f, y);
        }
    }
}

void cSongEditModel::DrawGuides(cDrawList& list, int32_t guide, const cSongViewInfo& info)
{
    if (mSelection.IsEmpty() || guide < kGuideAll || guide > kGuideRows)
        return;
    // Enough for kGuideAll, the largest case: two lines across and two down, at two vertices each.
    cVertexIntXY lines[8];
    int32_t count = 0;
    const auto across = [&](float row) {
        const float y = info.RowToY(row);
        SetVertex(lines[count++], info.rect.xMin, y);
        SetVertex(lines[count++], info.rect.xMax, y);
    };
    const auto down = [&](float tick) {
        const float x = info.TickToX(tick);
        SetVertex(lines[count++], x, info.rect.yMin);
        SetVertex(lines[count++], x, info.rect.yMax);
    };
    if (guide == kGuideAll || guide == kGuideRows)
    {
        // The bounds already include the pending drag, so the guides run ahead of the parts, which
        // stay put.
        across(mBounds.lowestRow);
        across(mBounds.highestRow);
    }
    if (guide == kGuideAll || guide == kGuideStart)
        down(mBounds.earliestStart);
    if (guide == kGuideAll || guide == kGuideEnd)
        down(mBounds.latestEnd);
    DrawFlat(list, mSelectionMaterial, kPrimitiveLines, cVertexIntXY::kFormat, lines, uint32_t(count));
}

void cSongEditModel::SetInsertPreview(float row, const cSongViewInfo& info, float tickA, float tickB)
{
    const float bar = TicksPerBar();
    const float right = info.leftTick + info.widthTicks;
    float start = 0.0f, end = 0.0f;
    // The ticks may come in either order and are held to the visible range before being widened to
    // whole bars. With a bar of 384, a drag from 700 to 400 previews 384 to 768.
    CoveredBars(std::clamp(std::min(tickA, tickB), info.leftTick, right),
                std::clamp(std::max(tickA, tickB), info.leftTick, right), bar, &start, &end);
    // The row is cut to its whole track: 2.7 draws its lines at rows 2 and 3.
    const float wholeRow = std::floor(row);
    const float top = info.RowToY(wholeRow);
    const float bottom = info.RowToY(wholeRow + 1.0f);
    SetVertex(mPreviewLines[0], info.rect.xMin, top);
    SetVertex(mPreviewLines[1], info.rect.xMax, top);
    SetVertex(mPreviewLines[2], info.rect.xMin, bottom);
    SetVertex(mPreviewLines[3], info.rect.xMax, bottom);
    SetVertex(mPreviewLines[4], info.TickToX(start), info.rect.yMin);
    SetVertex(mPreviewLines[5], info.TickToX(start), info.rect.yMax);
    SetVertex(mPreviewLines[6], info.TickToX(end), info.rect.yMin);
    SetVertex(mPreviewLines[7], info.TickToX(end), info.rect.yMax);
    mPreviewVisible = true;
    mHighlightCount = 0;
}

void cSongEditModel::DrawInsertPreview(cDrawList& list)
{
    if (!mPreviewVisible)
        return;
    // These are the pixels of the last SetInsertPreview; a scroll since then does not move them.
    DrawFlat(list, mSelectionMaterial, kPrimitiveLines, cVertexIntXY::kFormat, mPreviewLines, 8);
}

void cSongEditModel::DrawRubberBand(float tickA, float rowA, cDrawList& list, float tickB, float rowB,
                                    const cSongViewInfo& info)
{
    // Sorting the corners makes the rectangle the same whichever way the drag went.
    const float x0 = std::min(info.TickToX(tickA), info.TickToX(tickB));
    const float x1 = std::max(info.TickToX(tickA), info.TickToX(tickB));
    const float y0 = std::min(info.RowToY(rowA), info.RowToY(rowB));
    const float y1 = std::max(info.RowToY(rowA), info.RowToY(rowB));
    cVertexIntXY lines[8];
    // The primitive takes separate lines, so each corner appears twice to close the outline.
    const float corners[8][2] = {{x0, y0}, {x1, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 8; ++i)
        SetVertex(lines[i], corners[i][0], corners[i][1]);
    DrawFlat(list, mSelectionMaterial, kPrimitiveLines, cVertexIntXY::kFormat, lines, 8);
}
