/*
 * Turns edit requests for song parts, tracks and instruments into cSongEditAction runs. Moving,
 * resizing, duplicating and splitting first call UpdateSelectionBounds with zero offsets, so that
 * mBounds holds the parts' real places and not those of a drag, then check or clamp the request
 * against mBounds and pass it to Run in a cSongEditParameters. Results are counts, taken from the
 * selection, the action or the change in the number of views. CommitPatternEdit drives its action
 * step by step, and SetPartPattern changes the part directly under a lock.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ProjectModified.h"
#include "editors/SongEditAction.h"
#include "editors/SongEditLock.h"
#include "editors/SongEditModel.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
int32_t RoundTicks(float ticks) { return int32_t(std::round(ticks)); }
} // namespace

int32_t cSongEditModel::ResizeSelected(float delta)
{
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    // No part gets shorter than a tick, whatever the caller asks.
    const int32_t ticks = std::max(RoundTicks(delta), 1 - RoundTicks(mBounds.shortestLength));
    // With a shortest part of 10 ticks, a delta of -50 becomes max(-50, 1 - 10) = -9 and leaves
    // that part 1 tick long.
    if (mSelection.IsEmpty() || ticks == 0)
        return GetSelectedCount();
    cSongEditParameters parameters;
    parameters.deltaTicks = ticks;
    Run(cSongEditAction::kLength, parameters);
    return GetSelectedCount();
}

void cSongEditModel::MoveSelected(float deltaTicks, float deltaRows)
{
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    if (mSelection.IsEmpty() || !mTracks)
        return;
    // Parts stay inside the song and on its tracks, whatever the caller asks.
    int32_t ticks = std::max(RoundTicks(deltaTicks), -RoundTicks(mBounds.earliestStart));
    // The room to the song end counts as at least 0, so a selection already past the end stays put
    // on a move to the right instead of being pulled left.
    if (ticks > 0)
        ticks = std::min(ticks, std::max(0, RoundTicks(kSongEnd - mBounds.latestEnd)));
    // Rows may go up by lowestRow and down by the tracks left after highestRow: with 8 tracks and
    // bounds of 2 and 5, from -2 to 3. The max with 0 keeps the upper limit from falling below the
    // lower one, which std::clamp does not allow.
    const int32_t rows = std::clamp(RoundTicks(deltaRows), -RoundTicks(mBounds.lowestRow),
                                    std::max(0, mTracks->GetCount() - RoundTicks(mBounds.highestRow)));
    if (ticks == 0 && rows == 0)
        return;
    cSongEditParameters parameters;
    parameters.deltaTicks = ticks;
    parameters.deltaRows = rows;
    Run(cSongEditAction::kMove, parameters);
}

int32_t cSongEditModel::DeleteSelected()
{
    // Read before the action runs, since the selection cannot be relied on to hold the deleted
    // parts afterwards.
    const int32_t count = GetSelectedCount();
    if (count > 0)
        Run(cSongEditAction::kDelete, cSongEditParameters());
    return count;
}

int32_t cSongEditModel::DuplicateSelected()
{
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    if (mSelection.IsEmpty() || CountParts() >= kMaxParts)
        return 0;
    // The width is the distance the copies are shifted. With a width of 300 and only 100 ticks
    // left before the song end, it shrinks to 100; with no room left it becomes 0 and nothing is
    // copied.
    float width = GetSelectionWidth();
    // The copies end at the song end at the latest.
    width -= std::max(0.0f, mBounds.latestEnd + width - kSongEnd);
    if (RoundTicks(width) <= 0)
        return 0;
    cSongEditParameters parameters;
    parameters.deltaTicks = RoundTicks(width);
    Run(cSongEditAction::kCopy, parameters);
    return GetSelectedCount();
}

int32_t cSongEditModel::SplitParts(int32_t position)
{
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    if (mSelection.IsEmpty() || CountParts() >= kMaxParts)
        return 0;
    // With a bar of 400 ticks, position 250 gives floor(350 / 400) = 0 and splits at tick 0, while
    // 300 gives floor(400 / 400) = 1 and splits at 400.
    const int32_t bar = RoundTicks(TicksPerBar());
    // A position in the last quarter of a bar splits at the next bar line.
    const int32_t tick = bar * int32_t(std::floor((float(position) + 0.25f * float(bar)) / float(bar)));
    // The raw position is tested here, not the rounded tick. If the action then creates no part,
    // control falls through to the same alert.
    if (RoundTicks(mBounds.earliestStart) < position && position < RoundTicks(mBounds.latestEnd))
    {
        const int32_t before = GetViewCount();
        cSongEditParameters parameters;
        parameters.deltaTicks = tick;
        if (Run(cSongEditAction::kSplit, parameters)->GetCreatedCount() > 0)
            return GetViewCount() - before;
    }
    ShowAlert("Split Parts", "No suitable parts per found to split.", "Move the song pointer inside the selection.");
    return 0;
}

int32_t cSongEditModel::MergeParts()
{
    char firstLine[64];
    const char* secondLine = "Please select two adjacent parts.";
    std::snprintf(firstLine, sizeof(firstLine), "%s", "No suitable parts per found to merge.");
    if (GetSelectedCount() == 2)
    {
        const cPatternInstance* a = mSelection.GetFirst()->view->part;
        const cPatternInstance* b = mSelection.GetLast()->view->part;
        // The selection list need not be in song order, so both directions of the neighbour link
        // are tried.
        if (a->owner == b->owner && (a->next == b || b->next == a))
        {
            // Touching parts and parts with a gap can be joined: an end at 400 and a start at 400
            // pass, a start at 399 counts as overlap.
            if (b->start >= a->GetEnd() || a->start >= b->GetEnd())
            {
                const int32_t before = GetViewCount();
                Run(cSongEditAction::kJoin, cSongEditParameters());
                return before - GetViewCount();
            }
            std::snprintf(firstLine, sizeof(firstLine), "%s", "Cannot merge overlapping parts.");
            secondLine = "";
        }
    }
    else
        std::snprintf(firstLine, sizeof(firstLine), "%d parts are selected.", GetSelectedCount());
    ShowAlert("Merge Parts", firstLine, secondLine);
    return 0;
}

void cSongEditModel::CoveredBars(float earlier, float later, float bar, float* start, float* end)
{
    *start = earlier - std::fmod(earlier, bar);
    // With a bar of 400, ticks 450 to 900 cover 400 to 1200. An end on a bar line stays there, but
    // 800 to 800 still yields one whole bar, 800 to 1200.
    const float past = std::fmod(later, bar);
    *end = std::max(past > 0.0f ? later - past + bar : later, *start + bar);
}

int32_t cSongEditModel::DrawPart(int32_t row, float tickA, float tickB)
{
    if (!mTracks || row < 0 || row >= mTracks->GetCount())
        return 0;
    const int32_t before = GetViewCount();
    cSongEditParameters parameters;
    parameters.row = row;
    parameters.tickA = tickA;
    parameters.tickB = tickB;
    Run(cSongEditAction::kDraw, parameters);
    return GetViewCount() - before;
}

int32_t cSongEditModel::ConvertToPattern()
{
    if (mSelection.IsEmpty())
        return 0;
    return Run(cSongEditAction::kToPattern, cSongEditParameters())->GetSubjectCount();
}

int32_t cSongEditModel::ConvertToPart()
{
    if (mSelection.IsEmpty())
        return 0;
    return Run(cSongEditAction::kToPart, cSongEditParameters())->GetSubjectCount();
}

void cSongEditModel::CommitPatternEdit(cPattern* edited, const cPattern* backup)
{
    if (!edited || !backup)
        return;
    // The patterns do not fit into cSongEditParameters, so this does not go through Run. The
    // action needs its kind and both patterns before Execute.
    cSongEditAction* action = BeginAction();
    action->kind = cSongEditAction::kEditPart;
    action->SetPatternEdit(edited, *backup);
    action->Execute();
    SetChanged();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

void cSongEditModel::AddTrack(int32_t slot)
{
    cSongEditParameters parameters;
    parameters.slot = slot;
    Run(cSongEditAction::kAddTrack, parameters);
}

void cSongEditModel::DeleteTrack(int32_t index)
{
    cSongEditParameters parameters;
    parameters.track = index;
    Run(cSongEditAction::kDeleteTrack, parameters);
}

void cSongEditModel::AddInstrument(cInstrumentPackage* package, const char* name, int32_t slot)
{
    // No track limit is tested here; cSongRoll::AddInstrumentTrack does that before it calls.
    cSongEditParameters parameters;
    parameters.package = package;
    parameters.name = name;
    parameters.slot = slot;
    Run(cSongEditAction::kAddInstrument, parameters);
}

void cSongEditModel::SwapInstrument(cInstrumentPackage* package, const char* name, int32_t slot)
{
    cSongEditParameters parameters;
    parameters.package = package;
    parameters.name = name;
    parameters.slot = slot;
    Run(cSongEditAction::kSwapInstrument, parameters);
}

void cSongEditModel::DeleteInstrument(int32_t slot)
{
    cSongEditParameters parameters;
    parameters.slot = slot;
    Run(cSongEditAction::kDeleteInstrument, parameters);
}

void cSongEditModel::SetPartPattern(cPartView* view, int32_t patternNumber)
{
    if (!view || !view->part)
        return;
    {
        // The lock covers both the change and the refill of the view, so the view is read from the
        // part in its new state. It is released before the project is marked as modified.
        cSongEditLock lock(cSongEditLock::kChange);
        cPatternInstance* part = view->part;
        if (part->owner)
            part->owner->SetPartPattern(part, patternNumber);
        else
            part->SetPattern(patternNumber);
        FillView(view, part);
    }
    // Kept in the song file, so a save must know.
    MarkProjectModified();
    mPartsDirty = true;
}
