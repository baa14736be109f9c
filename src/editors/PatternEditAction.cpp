/*
 * Runs, undoes and redoes one piano roll edit, and holds the code for the kinds that change events
 * in place. Execute and Undo take the song edit lock around Apply or Reverse, which pick the
 * routine by kind. The item list and the value list share one index: a run stores what its undo
 * will need, so Reverse relies on a completed Apply and on kind and parameters staying unchanged
 * in between. The state tells a first run, which gathers its items, from a redo, which reuses
 * them.
 */
#include "editors/PatternEditAction.h"

#include <cmath>

#include "editors/SongEditLock.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/QuantizeSettings.h"

namespace
{
// Indexed by eKind, so the order must follow the enum; a kind added without a name here would
// leave a null entry for GetName to return.
constexpr const char* kNames[cPatternEditAction::kKindCount] = {
    "",           "Transpose", "Offset vel", "Offset ctrl", "Length",    "Move",     "Quantize",  "Delete",
    "Delete all", "Copy",      "Copy ptn",   "Clean",       "Draw note", "Draw vel", "Draw ctrl",
};

constexpr int32_t kShortestNoteEnd = 16; // "Note End" never leaves a note shorter

int32_t Round(float ticks) { return int32_t(std::round(ticks)); }

// Pitches and velocities belong to notes, values to controllers: a shift of
// the other kind of event would write past a note's range or into a
// controller's value, so it leaves that event alone.
bool Shifts(uint32_t kind, const cPatternEvent& event)
{
    if (kind == cPatternEditAction::kTranspose || kind == cPatternEditAction::kOffsetVelocity)
        return !event.IsController();
    // Kinds that are not shifts, such as a move or a quantize, pass for notes and controllers
    // alike.
    return kind != cPatternEditAction::kOffsetController || event.IsController();
}

// The nearest line of a length or end grid: half-way goes up, odd lines swing.
float SnapToLine(float ticks, float interval, float swing)
{
    const float r = std::fmod(ticks, interval);
    float line = ticks - r;
    if (r >= interval * 0.5f)
        line += interval;
    if (int64_t(line / interval) & 1)
        line += swing;
    return line;
}
} // namespace

cPatternEditAction::cPatternEditAction(cPatternEditModel* model) : mModel(model) {}

cPatternEditAction::~cPatternEditAction() { Reset(); }

void cPatternEditAction::Reset()
{
    // A done action owns the events it took out; nothing else refers to them.
    if (mState == kDone)
        for (cPatternEvent* event : mRemoved)
            cPatternEvent::Free(event);
    // An undone action has nothing to free here, since putting its events back in the pattern
    // already emptied this list.
    mRemoved.clear();
    mItems.clear();
    mCreated.clear();
    mValues.clear();
    mKept.clear();
    kind = kNone;
    mState = kNew;
    mPart = nullptr;
    mPattern = nullptr;
    mEventCount = 0;
}

const char* cPatternEditAction::GetName() const { return kind < kKindCount ? kNames[kind] : ""; }

void cPatternEditAction::Execute()
{
    // Only the first run reads the selection. A redo keeps the stored items, because the user may
    // have selected other events since.
    if (IsFirstRun())
    {
        mPart = mModel->GetPart();
        mPattern = mModel->GetPattern();
        mItems.clear();
        for (cPatternEditModel::cSelectionNode* node = mModel->GetSelection().GetFirst(); node; node = node->GetNext())
            mItems.push_back(node->view);
    }
    else
        mModel->ClearSelection();
    const bool redo = !IsFirstRun();
    if (mPattern)
    {
        cSongEditLock lock(cSongEditLock::kChange);
        Apply();
    }
    if (redo)
        mModel->UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    mPart = mModel->GetPart();
    mPattern = mModel->GetPattern();
    mEventCount = mPattern ? mPattern->count : 0;
    // Set only after Apply, whose helpers still ask IsFirstRun to choose between gathering and
    // repeating. Without a pattern nothing is applied, yet the action still counts as done.
    mState = kDone;
}

void cPatternEditAction::Undo()
{
    mModel->ClearSelection();
    if (mPattern)
    {
        cSongEditLock lock(cSongEditLock::kChange);
        Reverse();
    }
    mModel->UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    mPart = mModel->GetPart();
    mPattern = mModel->GetPattern();
    mEventCount = mPattern ? mPattern->count : 0;
    mState = kUndone;
}

void cPatternEditAction::Apply()
{
    switch (kind)
    {
    case kTranspose:
    case kOffsetVelocity:
    case kOffsetController:
    case kLength:
    case kMove:
    case kQuantize:
        ApplyToItems();
        break;
    case kDelete:
        DeleteItems();
        break;
    case kDeleteAll:
        DeleteAllViews();
        break;
    case kCopy:
        CopyItems();
        break;
    case kCopyPattern:
        CopyPattern();
        break;
    case kClean:
        Clean();
        break;
    case kDrawNote:
        DrawNotes();
        break;
    case kDrawVelocity:
        DrawVelocities();
        break;
    case kDrawController:
        DrawControllers();
        break;
    default:
        break;
    }
}

void cPatternEditAction::Reverse()
{
    switch (kind)
    {
    case kTranspose:
    case kOffsetVelocity:
    case kOffsetController:
    case kLength:
    case kMove:
    case kQuantize:
    // Drawn velocities have their own run but fill the items and values in the same way, so the
    // shared in-place undo serves them too.
    case kDrawVelocity:
        ReverseItems();
        break;
    case kDelete:
    case kDeleteAll:
    case kClean:
        PutBackRemoved();
        break;
    case kCopy:
        UncopyItems();
        break;
    case kCopyPattern:
        FreeCreated();
        break;
    case kDrawNote:
    case kDrawController:
        // The reverse of the run, which removed first and created second: the created views must
        // return to the free stack before the removed events take theirs.
        FreeCreated();
        PutBackRemoved();
        break;
    default:
        break;
    }
}

// --- Kinds that change each item in place ---

void cPatternEditAction::ApplyToItems()
{
    const bool redo = !IsFirstRun();
    // One slot per item. A move, or an event that Shifts excludes, writes no value, and
    // ReverseItems reads none for it.
    mValues.resize(mItems.size());
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        cEventView* view = mItems[i];
        cPatternEvent* event = view->event;
        const int32_t amount = parameters.amount;
        switch (Shifts(kind, *event) ? kind : kNone)
        {
        case kTranspose:
            mValues[i] = event->data1;
            event->Transpose(amount);
            break;
        case kOffsetVelocity:
            mValues[i] = event->data2;
            event->AddVelocity(amount);
            break;
        case kOffsetController:
            mValues[i] = event->GetControllerValue();
            event->AddControllerValue(amount);
            break;
        case kLength:
            mValues[i] = event->length;
            event->AddLength(amount);
            break;
        case kMove:
            mPattern->MoveEvent(event, amount, nullptr);
            break;
        case kQuantize:
            ApplyQuantize(view, i);
            break;
        default:
            break;
        }
        mModel->UpdateView(view, event);
        if (redo)
            mModel->Select(view, false);
    }
}

// Clamped values come back exactly as they were, not by the negated change.
void cPatternEditAction::ReverseItems()
{
    // Last item first, undoing the run in the opposite order. The test comes before the decrement
    // takes effect in the body, so an empty list simply ends the loop.
    for (size_t i = mItems.size(); i-- > 0;)
    {
        cEventView* view = mItems[i];
        cPatternEvent* event = view->event;
        switch (Shifts(kind, *event) ? kind : kNone)
        {
        // Transposed back, so a note still sounding at the shifted pitch is stopped.
        case kTranspose:
            // The step is measured from the present pitch. If a shift of +12 took 120 only as far
            // as 127, this transposes by -7, where negating the amount would end at 115.
            event->Transpose(mValues[i] - event->data1);
            break;
        case kOffsetVelocity:
            event->SetVelocityForUndo(mValues[i]);
            break;
        case kOffsetController:
            event->SetControllerValue(mValues[i]);
            break;
        case kLength:
            event->length = mValues[i];
            break;
        case kMove:
            mPattern->MoveEvent(event, -parameters.amount, nullptr);
            break;
        case kDrawVelocity:
            event->SetVelocityForUndo(mValues[i]);
            break;
        case kQuantize:
            ReverseQuantize(view, i);
            break;
        default:
            break;
        }
        mModel->UpdateView(view, event);
        mModel->Select(view, false);
    }
}

void cPatternEditAction::ApplyQuantize(cEventView* view, size_t index)
{
    cPatternEvent* event = view->event;
    // A controller under the length or end mode is skipped below, so its delta must read as zero
    // for the undo.
    mValues[index] = 0;
    if (parameters.amount == kQuantizePosition)
    {
        cQuantizeGrid grid;
        grid.on = 1;
        grid.interval = parameters.interval;
        grid.swingOffset = parameters.swing;
        const int32_t before = event->time;
        mPattern->MoveEvent(event, 0, &grid);
        // Each event travels its own distance to the grid, so the distance actually moved is kept
        // rather than a common amount.
        mValues[index] = event->time - before;
    }
    else if (!event->IsController())
        ApplyQuantizeLength(event, index, parameters.amount == kQuantizeEnd);
}

void cPatternEditAction::ApplyQuantizeLength(cPatternEvent* event, size_t index, bool atEnd)
{
    const float interval = parameters.interval;
    const int32_t before = event->length;
    int32_t length;
    if (atEnd)
    {
        // The end is snapped and the start stays. A note at 100 of length 50 ends at 150; on an
        // unswung grid of 48 the end goes to 144 and the length to 44. A note at 140 of length 10
        // would be left with 4 and is raised to 16.
        const float end = float(event->time) + float(before);
        const float snapped = interval != 0.0f ? SnapToLine(end, interval, parameters.swing) : end;
        length = std::max(Round(snapped) - event->time, kShortestNoteEnd);
    }
    else
    {
        const float snapped = interval != 0.0f ? SnapToLine(float(before), interval, parameters.swing) : float(before);
        // A length never snaps down to nothing: 10 on a grid of 48 snaps to 0 and becomes 48.
        length = std::max(Round(snapped), Round(interval));
    }
    // With a zero interval the lower bound above can be zero as well, so this keeps at least one
    // tick. The delta is taken after all the limits, so subtracting it gives back the earlier
    // length.
    event->length = std::max(1, length);
    mValues[index] = event->length - before;
}

void cPatternEditAction::ReverseQuantize(cEventView* view, size_t index)
{
    cPatternEvent* event = view->event;
    const int32_t delta = mValues[index];
    if (parameters.amount == kQuantizePosition)
    {
        if (delta != 0)
            mPattern->MoveEvent(event, -delta, nullptr);
    }
    else
        event->length = std::max(1, event->length - delta);
}
