/*
 * Turns a stream of choices into edits of a small song and compares the song with a record kept
 * for each history step. Fill builds the song and the first record, so it must run before Step or
 * UndoAllRedoAll. Step picks an operation, Operate applies it to the model and extends mStates
 * when the modified flag tells of a new step, and Check then inspects the views and the history.
 * Record 0 is the song before the oldest step and record n + 1 the song after step n, hence the
 * one added to step numbers throughout.
 */
#include "SongEditExerciser.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <sstream>
#include <cmath>
#include <unordered_set>

#include "audio/Instrument.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "editors/SongEditAction.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
using cPartView = cSongEditModel::cPartView;

constexpr int32_t kBarTicks = 1024;
// Commands pick from slots 0 to 3, one more than the three Fill puts tracks on.
constexpr int32_t kSlots = 4;
} // namespace

// Step picks these by number, so inserting or reordering entries changes what a given sequence of
// choices drives.
enum cSongEditExerciser::eOperation : uint32_t
{
    kSelectOne,
    kToggle,
    kSelectAll,
    kClearSelection,
    kSelectRect,
    kInvert,
    kSelectTracks,
    kSelectToEnd,
    kSelectToStart,
    kUndo,
    kRedo,
    kGoToStep,
    kRebind,
    kDragMove,
    kDragResize,
    kDragRows,
    kPianoRoll,
    kCommand,
    kOperationCount,
};

enum cSongEditExerciser::eCommand : uint32_t
{
    kDelete,
    kDuplicate,
    kSplit,
    kMerge,
    kDraw,
    kToPattern,
    kToPart,
    kAddTrack,
    kDeleteTrack,
    kAddInstrument,
    kSwapInstrument,
    kDeleteInstrument,
    kMoveBy,
    kResizeBy,
    kCommandCount,
};

cSongEditExerciser::cSongEditExerciser(cChoiceSource& choices) : mChoices(choices), mModel(mWorld.model)
{
    // Operate reads this flag after an operation to learn whether the model began a new step.
    SetProjectModifiedFlag(&mActionBegun);
    mWorld.sequencer.SetBeatsPerBar(4);
}

// Unhooks the flag before mActionBegun is destroyed; a later edit elsewhere would otherwise write
// to a dead object.
cSongEditExerciser::~cSongEditExerciser() { SetProjectModifiedFlag(nullptr); }

void cSongEditExerciser::Fill()
{
    mWorld.slots.SetSlot(2, mWorld.package.CreateInstrument(0), false);
    for (int32_t slot = 0; slot < 3; ++slot)
        for (int32_t tracks = 1 + int32_t(mChoices.Next(2)); tracks > 0; --tracks)
        {
            cTrack* track = mWorld.AddTrack(slot);
            // The bar advances twice per round: by the part's length at the end of the body, then
            // by a gap of 1 to 6 bars here. A three-bar part at bar 2 leaves it at 5 and the next
            // part starts at bar 6 to 11, so parts of a track don't overlap. The limit of 24
            // applies to starts; a part may end later.
            for (int32_t bar = int32_t(mChoices.Next(3)); bar < 24; bar += 1 + int32_t(mChoices.Next(6)))
            {
                const int32_t length = (1 + int32_t(mChoices.Next(4))) * kBarTicks;
                cPatternInstance* part = nullptr;
                if (mChoices.Next(2))
                    part = mWorld.AddPrivatePart(track, bar * kBarTicks, length);
                else
                {
                    const int32_t number = 1 + int32_t(mChoices.Next(6));
                    const int32_t loopLength = kBarTicks * (1 + int32_t(mChoices.Next(2)));
                    part = mWorld.AddSharedPart(track, number, bar * kBarTicks, length, loopLength);
                }
                // A shared number can come up more than once; a pattern that already has notes is
                // left as it is.
                if (part->pattern->count == 0)
                    for (int32_t notes = int32_t(mChoices.Next(5)); notes > 0; --notes)
                    {
                        // Times range over the part's length, so in a shared pattern a note can
                        // lie past the loop, such as time 3000 in a loop of 1024.
                        const int32_t time = int32_t(mChoices.Next(uint32_t(length)));
                        const int32_t note = 40 + int32_t(mChoices.Next(40));
                        mWorld.AddNote(*part->pattern, time, note, 1 + int32_t(mChoices.Next(500)));
                    }
                bar += length / kBarTicks;
            }
        }
    mWorld.Bind();
    mStates.assign(1, Snapshot());
}

cSongRecord cSongEditExerciser::Snapshot() const
{
    cSongRecord record = cSongRecord::Of(*mWorld.sequencer.GetTrackList());
    // Private patterns are whichever the pool hands out, and a part put back
    // on a track goes after others of its start.
    for (cTrackRecord& track : record.tracks)
    {
        for (cPartRecord& part : track.parts)
            if (part.patternNumber >= cPattern::kSharedCount)
                part.patternNumber = cPattern::kSharedCount;
        // Start is the first key, and the others settle parts that start together. CheckHistory
        // therefore doesn't notice two such parts trading places.
        std::stable_sort(track.parts.begin(), track.parts.end(), [](const cPartRecord& a, const cPartRecord& b) {
            return std::tie(a.start, a.length, a.patternNumber, a.loopLength, a.events) <
                   std::tie(b.start, b.length, b.patternNumber, b.loopLength, b.events);
        });
    }
    return record;
}

// Null when no part is shown, and in that case no choice is used up.
cPartView* cSongEditExerciser::NextView()
{
    const int32_t count = mModel.GetViewCount();
    if (count == 0)
        return nullptr;
    cPartView* view = mModel.GetViews().GetFirst();
    for (int32_t i = int32_t(mChoices.Next(uint32_t(count))); i > 0; --i)
        view = view->GetNext();
    return view;
}

// The row after the last track can come out too: five tracks give 0 to 5, so commands also meet a
// row without a track.
int32_t cSongEditExerciser::NextRow()
{
    return int32_t(mChoices.Next(uint32_t(mWorld.sequencer.GetTrackList()->GetCount() + 1)));
}

bool cSongEditExerciser::Step()
{
    // The six extra values all become kCommand, which gets 7 of the 24 chances against 1 for each
    // other operation.
    const uint32_t operation = mChoices.Next(kOperationCount + 6);
    Operate(operation >= kOperationCount ? uint32_t(kCommand) : operation);
    return Check("step");
}

// Applies one operation and keeps mStates in line with the model's history. One record is pushed
// however many steps the operation adds, so an operation that recorded two would fail in
// CheckHistory.
void cSongEditExerciser::Operate(uint32_t operation)
{
    mActionBegun = false;
    // Read before the operation moves it: the cut of the redo records below depends on the old
    // value.
    const int32_t before = mModel.GetCurrentStep();
    switch (operation)
    {
    case kSelectOne:
        mModel.ClearSelection();
        mModel.SelectView(NextView(), true);
        break;
    case kToggle:
        if (cPartView* view = NextView())
            mModel.ToggleSelected(view);
        break;
    case kSelectAll:
        mModel.SelectAll();
        break;
    case kClearSelection:
        mModel.ClearSelection();
        break;
    case kSelectRect:
    {
        const float startTick = NextTick();
        const float startRow = float(NextRow());
        const float endTick = NextTick();
        mModel.SelectInRect(startTick, startRow, endTick, float(NextRow()));
        break;
    }
    case kInvert:
        mModel.InvertSelection();
        break;
    case kSelectTracks:
        mModel.SelectTracksOfSelection();
        break;
    case kSelectToEnd:
        mModel.SelectToEnd();
        break;
    case kSelectToStart:
        mModel.SelectToStart();
        break;
    case kUndo:
        mModel.UndoStep();
        break;
    case kRedo:
        mModel.RedoStep();
        break;
    case kGoToStep:
        // Gives -2 to 4. With four steps the valid range is -1, before the oldest, to 3, so both
        // ends overshoot by one.
        mModel.GoToHistoryStep(int32_t(mChoices.Next(7)) - 2);
        break;
    case kRebind:
        // Leaves before the flag is looked at, since a rebind is no step: it starts an empty
        // history, matched by a single record.
        if (mChoices.Next(8) == 0)
        {
            mWorld.Bind();
            mStates.assign(1, Snapshot());
        }
        return;
    case kDragMove:
    case kDragResize:
    case kDragRows:
        Drag(operation);
        break;
    case kPianoRoll:
        VisitPianoRoll();
        break;
    default:
        Command(mChoices.Next(kCommandCount));
        break;
    }
    if (mActionBegun)
    {
        // A new step: the redo steps go, and beyond four the oldest.
        ++mEdits;
        // Keeps record 0 and those of steps 0 to before. With four steps and before = 1, five
        // records shrink to three and the push makes four. With before = 3 nothing is cut, the
        // push makes six and the oldest goes.
        mStates.resize(size_t(before + 2));
        mStates.push_back(Snapshot());
        if (mStates.size() > size_t(cSongEditModel::kHistorySteps + 1))
            mStates.pop_front();
    }
}

void cSongEditExerciser::Drag(uint32_t kind)
{
    // A reference into the model, so it shows the limits each Constrain call has just worked out.
    // That call must come first; its result is then rounded to whole ticks or rows and applied.
    const cSongEditModel::cSelectionBounds& bounds = mModel.GetBounds();
    if (kind == kDragMove)
    {
        mModel.ConstrainMove(mChoices.NextFloat(-20000.0f, 20000.0f));
        mModel.MoveSelected(std::round(bounds.timeOffset), 0.0f);
    }
    else if (kind == kDragResize)
    {
        mModel.ConstrainResize(mChoices.NextFloat(-8000.0f, 8000.0f));
        mModel.ResizeSelected(std::round(bounds.lengthDelta));
    }
    else
    {
        mModel.ConstrainTrackMove(mChoices.NextFloat(-6.0f, 6.0f), 0.0f,
                                  float(mWorld.sequencer.GetTrackList()->GetCount()));
        mModel.MoveSelected(0.0f, std::round(bounds.rowOffset));
    }
}

// Changes a pattern directly, outside the model, then hands the model the pattern and its earlier
// contents to record as a step. A shared pattern changes for every part that uses it.
void cSongEditExerciser::VisitPianoRoll()
{
    cPartView* view = NextView();
    if (!view || !view->part->pattern)
        return;
    cPattern* pattern = view->part->pattern;
    cPattern backup;
    {
        cScopedLock lock(mWorld.sequencer.GetLock());
        // Must precede the edit, as this copy is what the commit receives as the earlier state.
        backup.CopyRange(*pattern, 0, INT_MAX);
        // An empty pattern goes to the adding branch without using up a choice.
        if (pattern->head && mChoices.Next(2))
        {
            cPatternEvent* event = pattern->head;
            // Unlinked before it is freed, so the pattern keeps no pointer to a released event.
            pattern->RemoveEvent(event);
            cPatternEvent::Free(event);
        }
        else
            mWorld.AddNote(*pattern, int32_t(mChoices.Next(uint32_t(std::max(1, view->part->length)))), 64, 100);
        // Zero stays zero; another loop length becomes one or two bars, possibly the same as
        // before.
        pattern->loopLength = pattern->loopLength == 0 ? 0 : int32_t(mChoices.Next(2) + 1) * kBarTicks;
    }
    // The block above has ended, so this function no longer holds the sequencer lock during the
    // commit.
    mModel.CommitPatternEdit(pattern, &backup);
    cScopedLock lock(mWorld.sequencer.GetLock());
    // Gives up the copied events under the lock before the local pattern goes out of scope.
    backup.Clear();
}

void cSongEditExerciser::Command(uint32_t command)
{
    const cTrackList& tracks = *mWorld.sequencer.GetTrackList();
    // Taken ahead of the switch, so commands that ignore the slot use up this choice as well.
    const int32_t slot = int32_t(mChoices.Next(kSlots));
    const bool occupied = mWorld.slots.GetInstrument(slot) != nullptr;
    switch (command)
    {
    case kDelete:
        mModel.DeleteSelected();
        break;
    case kDuplicate:
        mModel.DuplicateSelected();
        break;
    case kSplit:
        // NextTick ranges from -500 to 40000, so the cut can fall before the song's start.
        mModel.SplitParts(int32_t(NextTick()));
        break;
    case kMerge:
        mModel.MergeParts();
        break;
    case kDraw:
    {
        const int32_t row = NextRow();
        const float tickA = NextTick();
        mModel.DrawPart(row, tickA, NextTick());
        break;
    }
    case kToPattern:
        mModel.ConvertToPattern();
        break;
    case kToPart:
        mModel.ConvertToPart();
        break;
    case kAddTrack:
        if (tracks.GetCount() < cTrackList::kMaxTracks)
            mModel.AddTrack(slot);
        break;
    case kDeleteTrack:
        mModel.DeleteTrack(NextRow());
        break;
    case kAddInstrument:
        // The instrument properties dialogue adds only into an empty slot.
        if (!occupied && tracks.GetCount() < cTrackList::kMaxTracks)
            mModel.AddInstrument(&mWorld.package, "Added", slot);
        break;
    case kSwapInstrument:
        if (occupied)
            mModel.SwapInstrument(&mWorld.package, "Swapped", slot);
        break;
    case kDeleteInstrument:
        if (occupied)
            mModel.DeleteInstrument(slot);
        break;
    case kMoveBy:
    {
        // Unlike Drag, this skips the Constrain calls and gives the model raw, fractional amounts:
        // -20500 to 20000 ticks and, with five tracks, -3 to 2 rows.
        const float ticks = NextTick() - 20000.0f;
        mModel.MoveSelected(ticks, float(NextRow()) - 3.0f);
        break;
    }
    case kResizeBy:
        mModel.ResizeSelected(NextTick() - 20000.0f);
        break;
    default:
        break;
    }
}

// Returns false so that a check can record its message and leave in one statement.
bool cSongEditExerciser::Fail(const std::string& text)
{
    mFailure = text;
    return false;
}

bool cSongEditExerciser::Check(const char* operation)
{
    // A failure in the views skips the history check, so the message is about the first fault
    // found.
    if (!CheckViews() || !CheckHistory())
    {
        mFailure = std::string(operation) + ": " + mFailure;
        return false;
    }
    return true;
}

// Collects the song's parts first, then matches the views, the view pools and the selection
// against that set.
bool cSongEditExerciser::CheckViews()
{
    const cTrackList& tracks = *mWorld.sequencer.GetTrackList();
    std::unordered_set<const cPatternInstance*> parts;
    for (int32_t i = 0; i < tracks.GetCount(); ++i)
        for (const cPatternInstance* part = tracks.GetTrack(i)->GetFirstPart(); part; part = part->next)
        {
            if (part->owner != tracks.GetTrack(i))
                return Fail("a part whose owner is another track");
            parts.insert(part);
        }
    std::unordered_set<const cPatternInstance*> shown;
    for (const cPartView* view = mModel.GetViews().GetFirst(); view; view = view->GetNext())
    {
        const cPatternInstance* part = view->part;
        // The pointer is looked up among the song's parts before anything reads through it, so a
        // view left on a removed part is reported and not followed. A failed insert means a second
        // view of the same part.
        if (!part || !parts.count(part) || !shown.insert(part).second)
            return Fail("a view shows no part of the song, or a part has two views");
        if (view->start != float(part->start) || view->end != float(part->GetEnd()) ||
            view->top != float(part->owner->GetIndex()))
            return Fail("a view's geometry is not its part's");
    }
    // A view that is in neither pool, or counted in both, breaks this sum.
    if (mModel.GetViewCount() + mModel.GetFreeViewCount() != cSongEditModel::kMaxViews)
        return Fail("views lost from the pools");
    // Shown parts are distinct parts of the song, so equal counts mean none is missing. A song
    // with more parts than kMaxViews can't show them all and is exempt.
    if (parts.size() <= size_t(cSongEditModel::kMaxViews) && shown.size() != parts.size())
        return Fail("a part without a view");
    // Node and view must point at each other, so a view with two nodes fails as well: it can point
    // back to just one.
    for (const auto* node = mModel.GetSelection().GetFirst(); node; node = node->GetNext())
        if (!node->view->part || node->view->selection != node)
            return Fail("a selection node of a free view");
    return true;
}

bool cSongEditExerciser::CheckHistory()
{
    const int32_t current = mModel.GetCurrentStep();
    // Compared first, because the lookup below is meaningful only if records and steps line up.
    if (int32_t(mStates.size()) != mModel.GetStepCount() + 1)
        return Fail("the history holds " + std::to_string(mModel.GetStepCount()) + " steps, expected " +
                    std::to_string(mStates.size() - 1));
    const cSongRecord now = Snapshot();
    // With everything undone the current step is -1, which selects record 0.
    if (now == mStates[size_t(current + 1)])
        return true;
    std::string steps;
    for (int32_t i = 0; i < mModel.GetStepCount(); ++i)
        steps += std::string(" \"") + mModel.GetStep(i)->GetName() + "\"";
    std::ostringstream song;
    song << "\nnow:" << now << "\nthen:" << mStates[size_t(current + 1)];
    return Fail("the song differs from its state at step " + std::to_string(current) + " of" + steps + song.str());
}

// Compares the two ends of the history, not the states passed between them, and leaves the model
// at the newest step.
bool cSongEditExerciser::UndoAllRedoAll()
{
    mModel.GoToHistoryStep(-1);
    if (!Check("undoing everything"))
        return false;
    // Without any steps this is -1 again, and the same record is compared twice.
    mModel.GoToHistoryStep(mModel.GetStepCount() - 1);
    return Check("redoing everything");
}
