/*
 * Decides which event views are selected. The bulk selections go through SelectWhere, which
 * empties the selection before it tests a view, so a caller that depends on the old selection
 * first copies what it needs: a set of notes, an edge tick or a mark on the views. Views are added
 * with the bounds update switched off, and the bounds are computed once at the end. HitTest and
 * SelectionIsOnePitch only read.
 */
#include "editors/PatternEditModel.h"

#include <algorithm>
#include <bitset>

#include "sequencer/PatternEvent.h"

namespace
{
using cEventView = cPatternEditModel::cEventView;

constexpr float kInside = 0.000001f; // a distance this small means the point is inside

bool IsSelectable(const cEventView& view) { return (view.flags & cPatternEditModel::kViewSelectable) != 0; }

struct cRange
{
    float low, high;
};

struct cRectangle
{
    cRange ticks, values;
};

bool Meets(float a, float b, const cRange& range)
{
    // The ends may come in either order and touching counts: a view from 480 to 240 meets a range
    // of 100 to 240, as its smaller end, 240, is not above the high edge.
    return std::max(a, b) >= range.low && std::min(a, b) <= range.high;
}
} // namespace

void cPatternEditModel::Select(cEventView* view, bool updateBounds)
{
    if ((view->flags & kViewShown) == kViewShown)
        AddToSelection(view);
    if (updateBounds)
        UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cPatternEditModel::ToggleSelect(cEventView* view)
{
    if (!Deselect(view))
        AddToSelection(view);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cPatternEditModel::ClearSelection()
{
    DeselectAll();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

// Clears the selection, then selects every selectable view that passes.
void cPatternEditModel::SelectWhere(bool (*test)(const cEventView& view, const void* context), const void* context)
{
    ClearSelection();
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        if (IsSelectable(*view) && test(*view, context))
            Select(view, false);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

bool cPatternEditModel::SelectAll()
{
    SelectWhere([](const cEventView&, const void*) { return true; }, nullptr);
    return !mSelection.IsEmpty();
}

bool cPatternEditModel::SelectSameNotes()
{
    if (mSelection.IsEmpty())
        return false;
    std::bitset<128> notes;
    // Controllers add no bit here, so their data cannot pose as a note number. The mask keeps the
    // index inside the 128 bits, where set would otherwise throw.
    for (cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        if (!node->view->event->IsController())
            notes.set(node->view->event->data1 & 127);
    // Controller views count as note 0.
    SelectWhere(
        [](const cEventView& view, const void* context) {
            return static_cast<const std::bitset<128>*>(context)->test(size_t(view.note & 127));
        },
        &notes);
    return !mSelection.IsEmpty();
}

bool cPatternEditModel::SelectToEnd()
{
    if (mSelection.IsEmpty())
        return false;
    // The earliest start must be found before SelectWhere clears the list. Starts of 960 and 480
    // give 480, so a note that begins at 470 stays out even if it sounds past 480.
    float from = mSelection.GetFirst()->view->start;
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        from = std::min(from, node->view->start);
    SelectWhere(
        [](const cEventView& view, const void* context) { return view.start >= *static_cast<const float*>(context); },
        &from);
    return !mSelection.IsEmpty();
}

bool cPatternEditModel::SelectToStart()
{
    if (mSelection.IsEmpty())
        return false;
    float to = mSelection.GetFirst()->view->end;
    for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
        to = std::max(to, node->view->end);
    SelectWhere(
        [](const cEventView& view, const void* context) { return view.end <= *static_cast<const float*>(context); },
        &to);
    return !mSelection.IsEmpty();
}

bool cPatternEditModel::SelectInverse()
{
    // The mark remembers who was selected, because view->selection no longer tells once
    // SelectWhere has cleared the selection. Both outcomes write the bit, so a mark left from an
    // earlier call cannot mislead.
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        view->flags = view->selection ? view->flags | kViewMarked : view->flags & ~kViewMarked;
    SelectWhere([](const cEventView& view, const void*) { return (view.flags & kViewMarked) == 0; }, nullptr);
    return !mSelection.IsEmpty();
}

bool cPatternEditModel::SelectInRect(float tickA, float valueA, float tickB, float valueB)
{
    if (mUsedViews.IsEmpty())
        return false;
    const cRectangle rectangle = {{std::min(tickA, tickB), std::max(tickA, tickB)},
                                  {std::min(valueA, valueB), std::max(valueA, valueB)}};
    SelectWhere(
        [](const cEventView& view, const void* context) {
            const cRectangle& r = *static_cast<const cRectangle*>(context);
            return Meets(view.start, view.end, r.ticks) && Meets(view.bottom, view.top, r.values);
        },
        &rectangle);
    return !mSelection.IsEmpty();
}

void cPatternEditModel::RestoreSelection()
{
    ClearSelection();
    for (int32_t i = 0; i < mSavedCount; ++i)
        Select(mSaved[i], false);
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cPatternEditModel::ForgetSelection() { mSavedCount = 0; }

cPatternEditModel::cEventView* cPatternEditModel::HitTest(float tick, float value, float tickRadius,
                                                          float valueRadius) const
{
    cEventView* nearest = nullptr;
    // Distances are squared and measured in radii, so 1 is the edge of the reach and a view
    // exactly on it misses.
    float nearestDistance = 1.0f;
    cEventView* shortestHolding = nullptr;
    float shortestLength = 0.0f;
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
    {
        if (!IsSelectable(*view))
            continue;
        // Zero inside the view, otherwise the gap to its nearer end: tick 100 against a view from
        // 110 to 150 with a radius of 20 gives -0.5, which adds 0.25. The max keeps clamp's bounds
        // in order when a view ends before it starts.
        const float dt = (tick - std::clamp(tick, view->start, std::max(view->start, view->end))) / tickRadius;
        const float low = std::min(view->bottom, view->top), high = std::max(view->bottom, view->top);
        const float dv = (value - std::clamp(value, low, high)) / valueRadius;
        const float distance = dt * dt + dv * dv;
        if (distance < kInside)
        {
            // Among views that hold the point the shortest wins, so a short note lying over a long
            // one can still be picked.
            const float length = view->end - view->start;
            if (!shortestHolding || length < shortestLength)
            {
                shortestHolding = view;
                shortestLength = length;
            }
        }
        else if (distance < nearestDistance)
        {
            nearest = view;
            nearestDistance = distance;
        }
    }
    return shortestHolding ? shortestHolding : nearest;
}

bool cPatternEditModel::SelectionIsOnePitch(int32_t* note) const
{
    const cSelectionNode* first = mSelection.GetFirst();
    if (!first)
        return false;
    // The caller's note is written only on success; an empty selection, a missing event, a
    // controller or a second pitch leaves it alone.
    for (const cSelectionNode* node = first; node; node = node->GetNext())
        if (!node->view->event || node->view->event->IsController() || node->view->note != first->view->note)
            return false;
    *note = first->view->note;
    return true;
}
