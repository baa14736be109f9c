/*
 * Keeps the set of selected part views, finds the view under a point and works out how far a drag
 * may go. Group selections pass through SelectWhere, which clears the selection and then tests the
 * views in mUsedViews. Changes to the selection end in UpdateSelectionBounds, which rebuilds
 * mBounds from the selected views plus the offsets of a drag. The Constrain methods start from
 * those bounds, snap and limit them, leave the accepted offset in mBounds and return the part they
 * refused.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "editors/SongEditModel.h"

namespace
{
// A point inside a view lies at no more than this scaled distance from it.
constexpr float kInside = 0.000001f;

// The remainder after whole bars, also for ticks before the song start.
float BarRemainder(float ticks, float bar) { return ticks - bar * std::floor(ticks / bar); }

// The correction that moves ticks to the nearest bar line; half a bar goes up.
float NearestBarCorrection(float ticks, float bar)
{
    // With a bar of 400, tick 500 has remainder 100 and gets -100, tick 600 has remainder 200 and
    // gets +200. Tick -100 has remainder 300 and gets +100, which takes it to 0.
    const float remainder = BarRemainder(ticks, bar);
    return remainder < 0.5f * bar ? -remainder : bar - remainder;
}
} // namespace

// --- Selection ---

void cSongEditModel::ClearSelection()
{
    DeselectAll();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cSongEditModel::SelectView(cPartView* view, bool update)
{
    // Passing update as false lets a caller add many views and refresh the bounds once at the end;
    // that caller must then call UpdateSelectionBounds itself.
    if (view && view->part && AddToSelection(view))
        mHighlightsDirty = true;
    if (update)
        UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cSongEditModel::SelectPart(const cPatternInstance* part)
{
    if (cPartView* view = FindView(part))
        SelectView(view, true);
}

void cSongEditModel::ToggleSelected(cPartView* view)
{
    // Deselect reports whether it removed the view; if not, the view was not selected and is added
    // now.
    if (!Deselect(view))
        SelectView(view, false);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

bool cSongEditModel::SelectWhere(bool (*test)(const cPartView& view, const void* context), const void* context)
{
    // The old selection is gone from here on, so callers collect what they need from it first, as
    // a row mask, a tick or marks on the views. The test is a plain function pointer, so its
    // lambdas cannot capture and get their data through context.
    ClearSelection();
    for (cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        if (test(*view, context))
            SelectView(view, false);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    return !mSelection.IsEmpty();
}

bool cSongEditModel::SelectAll()
{
    return SelectWhere([](const cPartView&, const void*) { return true; }, nullptr);
}

bool cSongEditModel::SelectTracksOfSelection()
{
    if (mSelection.IsEmpty())
        return false;
    // One bit stands for each row, so parts in rows 1 and 3 give binary 1010. Masking with 63
    // keeps the shift within the 64-bit word; rows are told apart as long as there are no more
    // than 64.
    uint64_t rows = 0;
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        rows |= uint64_t(1) << (int32_t(node->view->top) & 63);
    return SelectWhere(
        [](const cPartView& view, const void* context) {
            return ((*static_cast<const uint64_t*>(context) >> (int32_t(view.top) & 63)) & 1) != 0;
        },
        &rows);
}

bool cSongEditModel::SelectToEnd()
{
    if (mSelection.IsEmpty())
        return false;
    // The start decides: if the selected parts start at 400 and 800, a part from 0 to 1000 is left
    // out although it reaches past 400.
    float earliest = std::numeric_limits<float>::max();
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        earliest = std::min(earliest, node->view->start);
    return SelectFrom(earliest);
}

bool cSongEditModel::SelectFrom(float tick)
{
    return SelectWhere(
        [](const cPartView& view, const void* context) { return view.start >= *static_cast<const float*>(context); },
        &tick);
}

bool cSongEditModel::SelectToStart()
{
    if (mSelection.IsEmpty())
        return false;
    // Here the end decides, so a part that starts earlier but ends after the latest selected end
    // is left out.
    float latest = std::numeric_limits<float>::lowest();
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        latest = std::max(latest, node->view->end);
    return SelectWhere(
        [](const cPartView& view, const void* context) { return view.end <= *static_cast<const float*>(context); },
        &latest);
}

bool cSongEditModel::InvertSelection()
{
    // SelectWhere clears the selection before it tests, so membership is first noted in the
    // kMarked bit of each selected view. With nothing selected, this selects all views.
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        node->view->marks |= kMarked;
    const bool any =
        SelectWhere([](const cPartView& view, const void*) { return (view.marks & kMarked) == 0; }, nullptr);
    // The bits must be off again, or the next inversion would take these views for selected ones.
    for (cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        view->marks &= ~uint32_t(kMarked);
    return any;
}

bool cSongEditModel::SelectInRect(float tickA, float rowA, float tickB, float rowB)
{
    // The two corners may come in either order. Edges count as inside: a view that starts at 400
    // is hit by a box that ends at 400.
    const float box[4] = {std::min(tickA, tickB), std::max(tickA, tickB), std::min(rowA, rowB), std::max(rowA, rowB)};
    return SelectWhere(
        [](const cPartView& view, const void* context) {
            const float* b = static_cast<const float*>(context);
            return view.end >= b[0] && view.start <= b[1] && view.bottom >= b[2] && view.top <= b[3];
        },
        box);
}

void cSongEditModel::RestoreSelection()
{
    ClearSelection();
    // SelectView skips a saved entry that is null or has no part. The saved list itself is left as
    // it was.
    for (int32_t i = 0; i < mSavedCount; ++i)
        SelectView(mSaved[i], false);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

cSongEditModel::cPartView* cSongEditModel::HitTest(float tick, float row, float tickRadius, float rowRadius) const
{
    // The smallest positive float replaces a radius of 0, which would turn a point inside a view
    // into 0 / 0. With it, such a point still gets distance 0.
    const float across = std::max(tickRadius, std::numeric_limits<float>::min());
    const float down = std::max(rowRadius, std::numeric_limits<float>::min());
    cPartView* best = nullptr;
    bool bestInside = false;
    float bestScore = 0.0f;
    for (cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
    {
        // The clamp yields the closest point of the view, so the offset is 0 within its span.
        // Dividing by the radii makes ticks and rows comparable: 60 ticks away at a radius of 100
        // gives 0.6, squared 0.36, which is below 1 and a hit.
        const float dx = (tick - std::clamp(tick, view->start, view->end)) / across;
        const float dy = (row - std::clamp(row, view->top, view->bottom)) / down;
        const float distance = dx * dx + dy * dy;
        if (!(distance < 1.0f))
            continue;
        // A part holding the point beats any that does not, whatever their
        // lengths; among those the shortest wins, among the others the nearest.
        const bool inside = distance < kInside;
        const float score = inside ? view->end - view->start : distance;
        // The strict comparison leaves a tie with the view that comes first in mUsedViews.
        if (!best || (inside && !bestInside) || (inside == bestInside && score < bestScore))
        {
            best = view;
            bestInside = inside;
            bestScore = score;
        }
    }
    return best;
}

cSongEditModel::cExtent cSongEditModel::GetExtent()
{
    // The extent is cached, so code that moves, adds or removes views has to set mExtentDirty.
    // Without views the result is a default cExtent.
    if (!mExtentDirty)
        return mExtent;
    mExtentDirty = false;
    mExtent = cExtent();
    const cPartView* view = mUsedViews.GetFirst();
    if (!view)
        return mExtent;
    mExtent = {view->start, view->end, view->top, view->bottom};
    for (; view; view = view->GetNext())
    {
        mExtent.earliestStart = std::min(mExtent.earliestStart, view->start);
        mExtent.latestEnd = std::max(mExtent.latestEnd, view->end);
        mExtent.lowestRow = std::min(mExtent.lowestRow, view->top);
        mExtent.highestRow = std::max(mExtent.highestRow, view->bottom);
    }
    return mExtent;
}

// --- Drags ---

void cSongEditModel::UpdateSelectionBounds(float timeOffset, float rowOffset, float lengthDelta)
{
    // Set before the test for an empty selection, so that deselecting the last part refreshes the
    // highlights too.
    mHighlightsDirty = true;
    const cSelectionNode* node = mSelection.GetFirst();
    if (!node)
    {
        mBounds = cSelectionBounds();
        return;
    }
    // The offsets replace the earlier ones and do not add up, because the loop starts from the
    // views' own positions on each call.
    mBounds.timeOffset = timeOffset;
    mBounds.rowOffset = rowOffset;
    mBounds.lengthDelta = lengthDelta;
    mBounds.ghostStart = 0.0f;
    mBounds.ghostEnd = 0.0f;
    mBounds.earliestStart = std::numeric_limits<float>::max();
    mBounds.latestEnd = std::numeric_limits<float>::lowest();
    mBounds.lowestRow = std::numeric_limits<float>::max();
    mBounds.highestRow = std::numeric_limits<float>::lowest();
    mBounds.shortestLength = std::numeric_limits<float>::max();
    for (; node; node = node->GetNext())
    {
        const cPartView& view = *node->view;
        const float start = view.start + timeOffset;
        // The length change moves only the end: a view from 400 to 800 with offset 100 and change
        // 50 spans 500 to 950.
        const float end = view.end + timeOffset + lengthDelta;
        mBounds.earliestStart = std::min(mBounds.earliestStart, start);
        mBounds.latestEnd = std::max(mBounds.latestEnd, end);
        mBounds.lowestRow = std::min(mBounds.lowestRow, view.top + rowOffset);
        mBounds.highestRow = std::max(mBounds.highestRow, view.bottom + rowOffset);
        mBounds.shortestLength = std::min(mBounds.shortestLength, end - start);
    }
}

float cSongEditModel::ConstrainMove(float timeOffset)
{
    UpdateSelectionBounds(timeOffset, 0.0f, 0.0f);
    // Only the earliest start is snapped, and the whole selection shifts with it, so the gaps
    // between parts stay. With a bar of 400, a start at 100 dragged by 250 lands on 350, is
    // corrected by 50 to 400, and the offset becomes 300.
    const float correction = NearestBarCorrection(mBounds.earliestStart, TicksPerBar());
    float offset = timeOffset + correction;
    mBounds.earliestStart += correction;
    mBounds.latestEnd += correction;
    // Negative when the song start is in the way, positive at the song end. A start that would be
    // at -400 gives -400, and subtracting that brings it back to 0. The song end outranks the bar
    // line, so a start pushed back from there may be off the grid.
    float refused = 0.0f;
    if (mBounds.earliestStart < 0.0f)
        refused = mBounds.earliestStart;
    else if (mBounds.latestEnd > kSongEnd)
        refused = mBounds.latestEnd - kSongEnd;
    offset -= refused;
    mBounds.earliestStart -= refused;
    mBounds.latestEnd -= refused;
    mBounds.timeOffset = offset;
    mBounds.ghostStart = offset;
    mBounds.ghostEnd = offset;
    return refused;
}

float cSongEditModel::ConstrainResize(float lengthDelta)
{
    UpdateSelectionBounds(0.0f, 0.0f, lengthDelta);
    const float bar = TicksPerBar();
    // The latest end is snapped, and the same delta applies to the other parts. With a bar of 400,
    // an end at 800 dragged by 250 reaches 1050 and is corrected by 150 to 1200, a delta of 400.
    const float correction = NearestBarCorrection(mBounds.latestEnd, bar);
    float delta = lengthDelta + correction;
    mBounds.latestEnd += correction;
    mBounds.shortestLength += correction;
    float refused = 0.0f;
    // A shortest length of 100 at a bar of 400 raises the delta by 300. The refused amount stays 0
    // in this branch.
    if (mBounds.shortestLength < bar)
    {
        // The shortest selected part stays one bar long.
        const float grow = bar - mBounds.shortestLength;
        delta += grow;
        mBounds.latestEnd += grow;
        mBounds.shortestLength = bar;
    }
    else if (mBounds.latestEnd > kSongEnd)
    {
        refused = mBounds.latestEnd - kSongEnd;
        delta -= refused;
        mBounds.latestEnd -= refused;
        mBounds.shortestLength -= refused;
    }
    mBounds.lengthDelta = delta;
    // A resize shifts only the ghost's end, while ConstrainMove shifts both ends alike.
    mBounds.ghostStart = 0.0f;
    mBounds.ghostEnd = delta;
    return refused;
}

float cSongEditModel::ConstrainTrackMove(float rowOffset, float lowestRow, float highestRow)
{
    float offset = std::round(rowOffset);
    UpdateSelectionBounds(0.0f, offset, 0.0f);
    float refused = 0.0f;
    if (mBounds.lowestRow < lowestRow)
        refused = mBounds.lowestRow - lowestRow;
    else if (mBounds.highestRow > highestRow)
        refused = mBounds.highestRow - highestRow;
    if (refused != 0.0f)
    {
        // With a highest limit of 8, a bottom edge at 6 and an offset of 3.4, the rounded 3
        // reaches 9, so 1 is refused and 2 remains. The bounds were built with the refused offset
        // and are built again.
        offset -= refused;
        UpdateSelectionBounds(0.0f, offset, 0.0f);
    }
    return refused;
}
