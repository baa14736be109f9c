/*
 * Carries one edit of the song as a step that can be run, undone and run again. Execute notes the
 * selected views on a first run, changes the instrument slot if the kind calls for it, then
 * changes the song under the sequencer lock; Undo takes the same path through the reversing
 * methods. A run records the parts it took out and made and their order, so that the undo can walk
 * the record backwards and hand the views out again. Parts, tracks and instruments that are out of
 * the song belong to the action until an undo returns them or Reset disposes of them.
 */
#include "editors/SongEditAction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/Transport.h"
#include "editors/SongEditLock.h"
#include "project/ProjectSlots.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
// Indexed by kind, so the order must follow that of the kinds.
constexpr const char* kNames[cSongEditAction::kKindCount] = {
    "",           "Length",  "Move",      "Delete",    "Copy",      "Split",     "Join",       "Draw",
    "To pattern", "To part", "Edit part", "Add track", "Del track", "Add instr", "Swap instr", "Del instr",
};

// A copy of a part on a new private pattern: the part's loop unrolled over
// its length.
cPatternInstance* PrivateCopyOf(const cPatternInstance& part)
{
    cPatternInstance* copy = cPatternInstance::CreateWithPrivatePattern();
    if (!copy)
        return nullptr;
    copy->start = part.start;
    copy->length = part.length;
    copy->owner = part.owner;
    copy->programWord = part.programWord;
    if (part.pattern)
        copy->pattern->CopyRepeated(*part.pattern, part.length);
    // The repeats are written out by now, so the loop has to span the whole part: a loop of 384
    // under a part of 1152 becomes one pattern of 1152 that plays through once.
    copy->pattern->loopLength = part.length;
    return copy;
}
} // namespace

cSongEditAction::cSongEditAction(cSongEditModel* model) : mModel(model) {}

cSongEditAction::~cSongEditAction() { Reset(); }

const char* cSongEditAction::GetKindName(uint32_t kind) { return kind < kKindCount ? kNames[kind] : ""; }

const char* cSongEditAction::GetName() const { return GetKindName(kind); }

void cSongEditAction::SetParameters(const cSongEditParameters& parameters)
{
    mParameters = parameters;
    mName.AssignCStr(parameters.name ? parameters.name : "");
    if (mName.Length() > kNameCapacity)
        mName.Truncate(kNameCapacity);
    // Taken after the truncation, so that it points at the action's own text in its final form and
    // no longer at the caller's string.
    mParameters.name = mName.CStr();
}

void cSongEditAction::SetPatternEdit(cPattern* target, const cPattern& backup)
{
    cSongEditLock lock(cSongEditLock::kRead);
    mTarget = target;
    mTargetView = nullptr;
    // The first view that shows the pattern is enough: SwapPatternEdit only needs a way to reach
    // the pattern through a part.
    for (cPartView* view = mModel->GetViews().GetFirst(); view && !mTargetView; view = view->GetNext())
        if (view->part->pattern == target)
            mTargetView = view;
    mPatternCopy.Clear();
    // Holds the notes as they were before the edit, over the pattern's whole range. The first undo
    // swaps them in and leaves the edited notes here for the redo.
    mPatternCopy.CopyRange(backup, 0, INT32_MAX);
}

bool cSongEditAction::IsInstrumentKind() const
{
    return kind == kAddInstrument || kind == kSwapInstrument || kind == kDeleteInstrument;
}

void cSongEditAction::Reset()
{
    // What is out of the song is the action's own: parts and tracks a done
    // action took out, the instrument it took out of the slot.
    if (!mRemoved.empty() || !mKeptTracks.empty() || mPatternCopy.head)
    {
        cSongEditLock lock(cSongEditLock::kRead);
        Release();
    }
    // Comes after the block above, so the sequencer lock that Release needed is no longer held by
    // this method.
    DestroyInstrument(mKeptInstrument);
    mSubjects.clear();
    // Parts a done action made are still in the song, so the list is dropped without releasing
    // them; an undo has already released its own.
    mCreated.clear();
    mFreedViews.clear();
    mLoopLengths.clear();
    mSharedNumbers.clear();
    mTarget = nullptr;
    mTargetView = nullptr;
    mTracks = nullptr;
    mInsertedTrack = -1;
    mPlaceInGroup = 0;
    mPartCount = 0;
    mParameters = cSongEditParameters();
    mName.AssignCStr("");
    kind = kNone;
    mState = kNew;
}

void cSongEditAction::Release()
{
    // After an undo both lists are empty, as their parts and tracks are back in the song. Only a
    // done action has any to dispose of here.
    for (const cRemoved& removed : mRemoved)
        removed.part->Release();
    mRemoved.clear();
    for (cTrack* track : mKeptTracks)
        delete track;
    mKeptTracks.clear();
    mPatternCopy.Clear();
}

void cSongEditAction::DestroyInstrument(cInstrument*& instrument)
{
    if (instrument && instrument->GetPackage())
        instrument->GetPackage()->DestroyInstrument(instrument);
    // The caller's pointer is cleared through the reference, so a second Reset finds nothing to
    // destroy.
    instrument = nullptr;
}

void cSongEditAction::Execute()
{
    const bool redo = !IsFirstRun();
    if (redo)
        mModel->ClearSelection();
    else
    {
        mTracks = mModel->GetTracks();
        mPartCount = mModel->CountParts();
        mSubjects.clear();
        // Copied because the edits clear or change the selection, and because a redo must work on
        // these same parts whatever is selected by then.
        for (const auto* node = mModel->GetSelection().GetFirst(); node; node = node->GetNext())
            mSubjects.push_back(node->view);
        mRemoved.clear();
        mCreated.clear();
    }
    // Slot changes take the audio manager's lock, which comes before the
    // sequencer's: they are made while the sequencer lock is not held.
    if (IsInstrumentKind())
        ApplySlot();
    // Without a track list there is no song to change, and only the slot change above takes
    // effect.
    if (mTracks)
    {
        cSongEditLock lock(cSongEditLock::kChange);
        Apply();
    }
    if (redo)
        mModel->UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    mPartCount = mModel->CountParts();
    // Set last, since Apply and ApplySlot ask IsFirstRun while they work and must still see the
    // state from before this run.
    mState = kDone;
}

void cSongEditAction::Undo()
{
    mModel->ClearSelection();
    // The slot comes before the tracks here too, not in mirrored order, so that the sequencer lock
    // is not yet held.
    if (IsInstrumentKind())
        ReverseSlot();
    if (mTracks)
    {
        cSongEditLock lock(cSongEditLock::kChange);
        Reverse();
    }
    mModel->UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    mPartCount = mModel->CountParts();
    mState = kUndone;
}

void cSongEditAction::Apply()
{
    switch (kind)
    {
    case kLength:
        ChangeLengths(1);
        break;
    case kMove:
        MoveParts(1);
        break;
    case kDelete:
        DeleteParts();
        break;
    case kCopy:
        CopyParts();
        break;
    case kSplit:
        SplitParts();
        break;
    case kJoin:
        JoinParts();
        break;
    case kDraw:
        DrawPart();
        break;
    case kToPattern:
    case kToPart:
        ConvertParts();
        break;
    case kEditPart:
        // The piano roll made the change; only a redo swaps.
        if (!IsFirstRun())
            SwapPatternEdit();
        break;
    case kAddTrack:
    case kAddInstrument:
        AddTrack();
        break;
    case kDeleteTrack:
        DeleteTrack();
        break;
    case kSwapInstrument:
        // The slot has been changed by now and the tracks and parts stay as they are, so only the
        // views are brought up to date.
        mModel->RefreshAllViews();
        break;
    case kDeleteInstrument:
        RemoveInstrumentTracks();
        break;
    default:
        break;
    }
}

void cSongEditAction::Reverse()
{
    switch (kind)
    {
    case kLength:
        ChangeLengths(-1);
        break;
    case kMove:
        MoveParts(-1);
        break;
    case kDelete:
    case kSplit:
    case kJoin:
    case kDraw:
        // These four kinds leave the same record, parts taken out in mRemoved and parts made in
        // mCreated, so one method reverses them all.
        PutBackRemoved();
        break;
    case kCopy:
        // The originals never left the song and kept their views, so they only need selecting
        // again once the copies are gone.
        RemoveCreated();
        for (cPartView* view : mSubjects)
            mModel->SelectView(view, false);
        break;
    case kToPattern:
    case kToPart:
        UnconvertParts();
        break;
    case kEditPart:
        SwapPatternEdit();
        break;
    case kAddTrack:
    case kAddInstrument:
        RemoveAddedTrack();
        break;
    case kDeleteTrack:
        PutBackTrack();
        break;
    case kSwapInstrument:
        mModel->RefreshAllViews();
        break;
    case kDeleteInstrument:
        PutBackInstrumentTracks();
        break;
    default:
        break;
    }
}

// --- Parts ---

void cSongEditAction::ChangeLengths(int32_t sign)
{
    const int32_t delta = sign * mParameters.deltaTicks;
    if (IsFirstRun())
    {
        // A private pattern's loop follows its part's length, but the piano
        // roll may have set another: an undo puts that one back.
        mLoopLengths.clear();
        for (const cPartView* view : mSubjects)
            mLoopLengths.push_back(view->part->pattern ? view->part->pattern->loopLength : 0);
    }
    for (size_t n = 0; n < mSubjects.size(); ++n)
    {
        // An undo walks the list backwards, so that each part meets the song as it was just after
        // its own change. With three subjects, n of 0, 1, 2 gives i of 2, 1, 0.
        const size_t i = sign > 0 ? n : mSubjects.size() - 1 - n;
        cPartView* view = mSubjects[i];
        cPatternInstance* part = view->part;
        part->owner->SetPartLength(part, part->length + delta);
        // Must follow SetPartLength, which moves a private loop along with the length. Say a part
        // of 768 with a loop of 384 grew to 960: shortening it again would leave the loop at 768,
        // and this line sets it back to 384.
        if (sign < 0 && part->pattern && part->pattern->IsPrivate())
            part->pattern->SetLoopLength(mLoopLengths[i]);
        mModel->FillView(view, part);
        mModel->SelectView(view, false);
    }
}

void cSongEditAction::MoveParts(int32_t sign)
{
    const int32_t ticks = sign * mParameters.deltaTicks;
    const int32_t rows = sign * mParameters.deltaRows;
    const auto move = [&](cPartView* view) {
        cPatternInstance* part = view->part;
        cTrack* from = part->owner;
        cTrack* to = rows ? mTracks->GetTrack(from->GetIndex() + rows) : from;
        // The part is out of its track while its start changes and is inserted again afterwards,
        // so the track places it by its new start.
        from->RemovePart(part);
        part->start += ticks;
        (to ? to : from)->InsertPart(part);
        mModel->FillView(view, part);
        mModel->SelectView(view, false);
    };
    if (sign > 0)
        std::for_each(mSubjects.begin(), mSubjects.end(), move);
    else
        std::for_each(mSubjects.rbegin(), mSubjects.rend(), move);
}

std::vector<cPatternInstance*> cSongEditAction::InViewOrder(std::vector<cPatternInstance*> parts) const
{
    std::vector<std::pair<const cPartView*, cPatternInstance*>> viewed;
    viewed.reserve(parts.size());
    for (cPatternInstance* part : parts)
        viewed.emplace_back(mModel->FindView(part), part);
    // Sorted by the views' addresses. std::less gives a total order even for pointers into
    // different arrays, which a plain comparison does not promise. Parts without a view share a
    // null key and keep the order they came in.
    std::stable_sort(viewed.begin(), viewed.end(),
                     [](const auto& a, const auto& b) { return std::less<const cPartView*>()(a.first, b.first); });
    for (size_t i = 0; i < viewed.size(); ++i)
        parts[i] = viewed[i].second;
    return parts;
}

void cSongEditAction::TakeOut(cPatternInstance* part)
{
    cPartView* view = mModel->FindView(part);
    // The part is not released, so its reference passes to the action. The last field notes how
    // many parts had been made by then, which lets PutBackRemoved interleave the two lists.
    mRemoved.push_back({part, view != nullptr, int32_t(mCreated.size())});
    part->owner->RemovePart(part);
    if (view)
        mModel->FreeView(view);
}

void cSongEditAction::Create(cPatternInstance* part, cTrack* track)
{
    track->InsertPart(part);
    // At the view limit the part still goes into the song, only without a view. The null is
    // recorded with it, and RemoveCreated checks for it.
    cPartView* view = mModel->GetViewCount() < cSongEditModel::kMaxViews ? mModel->AddView(part, true) : nullptr;
    mCreated.push_back({part, view});
}

void cSongEditAction::RemoveCreated(size_t from)
{
    // Newest first, until only the given number of records is left. A part leaves its track before
    // its release, while its owner can still be read.
    while (mCreated.size() > from)
    {
        const cCreated created = mCreated.back();
        mCreated.pop_back();
        created.part->owner->RemovePart(created.part);
        created.part->Release();
        if (created.view)
            mModel->FreeView(created.view);
    }
}

void cSongEditAction::PutBackRemoved()
{
    // In the exact reverse of the run: each removed part comes back after
    // what was made after it has gone, so it takes its own view again.
    std::vector<cPartView*> views;
    while (!mRemoved.empty())
    {
        const cRemoved removed = mRemoved.back();
        mRemoved.pop_back();
        // Suppose a split cut A into two pieces and then B into two: A was noted with 0 parts
        // made, B with 2. Going back, B comes first: the pieces beyond the second go and B
        // returns, then the other two go and A returns.
        RemoveCreated(size_t(removed.createdBefore));
        // Relies on RemovePart leaving the owner set: it still names the track that the part was
        // taken from.
        removed.part->owner->InsertPart(removed.part);
        if (removed.hadView)
            if (cPartView* view = mModel->AddView(removed.part, true))
                views.push_back(view);
    }
    // Catches parts made by a run that took nothing out, such as one drawn over an empty stretch,
    // which no removed part above would have reached.
    RemoveCreated(0);
    // A redo reads its parts from mSubjects, and the old views were freed, so the list is filled
    // with the new ones, turned round into the order of the run. A draw finds its parts from the
    // parameters instead.
    if (kind != kDraw)
        mSubjects.assign(views.rbegin(), views.rend());
}

void cSongEditAction::DeleteParts()
{
    // Selection entries point at views that are about to be freed, so they go first; mSubjects
    // keeps the list to work through.
    mModel->ClearSelection();
    for (cPartView* view : mSubjects)
    {
        cPatternInstance* part = view->part;
        mRemoved.push_back({part, true, int32_t(mCreated.size())});
        part->owner->RemovePart(part);
        mModel->FreeView(view);
    }
}

void cSongEditAction::CopyParts()
{
    mModel->ClearSelection();
    for (cPartView* view : mSubjects)
    {
        // Stops before a copy that could not be shown, so a large selection may be copied only in
        // part.
        if (mModel->GetFreeViewCount() == 0 || mModel->GetViewCount() >= cSongEditModel::kMaxViews)
            break;
        cPatternInstance* copy = view->part->CloneWithOffset(mParameters.deltaTicks);
        if (!copy)
            continue;
        cTrack* from = view->part->owner;
        // Where no track lies that many rows away, the copy goes on its original's track.
        cTrack* to = mTracks->GetTrack(from->GetIndex() + mParameters.deltaRows);
        Create(copy, to ? to : from);
    }
}

void cSongEditAction::SplitParts()
{
    // Here deltaTicks is the song position of the cut, not a distance. Split wants the distance
    // from the part's start: a cut at 960 in a part that starts at 768 is passed as 192.
    const int32_t tick = mParameters.deltaTicks;
    mModel->ClearSelection();
    std::vector<cPartView*> split;
    for (cPartView* view : mSubjects)
    {
        cPatternInstance* part = view->part;
        // A part that merely starts or ends at the cut has nothing on one side of it and is left
        // whole.
        if (part->start >= tick || part->GetEnd() <= tick)
            continue;
        // Checked between parts, so a part is never taken out with only some of its pieces put in.
        if (int32_t(mCreated.size()) >= kMaxSplitPieces)
            break;
        cPatternInstance* pieces[3] = {};
        if (!part->Split(tick - part->start, &pieces[0], &pieces[1], &pieces[2]))
            continue;
        cTrack* track = part->owner;
        split.push_back(view);
        TakeOut(part);
        for (cPatternInstance* piece : pieces)
            if (piece)
                Create(piece, track);
    }
    // Only the parts really cut stay subjects. Their views are freed by now; the undo replaces
    // them with the views the parts come back on, which a redo then uses.
    mSubjects = split;
}

void cSongEditAction::JoinParts()
{
    if (mSubjects.size() != 2)
        return;
    cPatternInstance* first = mSubjects[0]->part;
    cPatternInstance* second = mSubjects[1]->part;
    // The selection may list the two in either order, but Join is called on the earlier one, whose
    // track also receives the result.
    if (second->start < first->start)
        std::swap(first, second);
    // Made before anything is taken out, so a join that fails leaves the song and the selection as
    // they were.
    cPatternInstance* joined = first->Join(second);
    if (!joined)
        return;
    cTrack* track = first->owner;
    mModel->ClearSelection();
    TakeOut(first);
    TakeOut(second);
    Create(joined, track);
}

void cSongEditAction::DrawPart()
{
    cTrack* track = mTracks->GetTrack(mParameters.row);
    if (!track)
        return;
    const float bar = float(gTransport.ticksPerBar.load());
    const float low = std::clamp(std::min(mParameters.tickA, mParameters.tickB), 0.0f, cSongEditModel::kSongEnd - 1.0f);
    const float high =
        std::clamp(std::max(mParameters.tickA, mParameters.tickB), 0.0f, cSongEditModel::kSongEnd - 1.0f);
    float start = 0.0f, end = 0.0f;
    cSongEditModel::CoveredBars(low, high, bar, &start, &end);
    // A last bar that runs past the song's end is cut short here, which is why the tap test below
    // asks for at most a bar rather than exactly one.
    end = std::min(end, cSongEditModel::kSongEnd);
    const int32_t length = int32_t(std::round(end - start));
    bool tapInside = false;
    std::vector<cPatternInstance*> covered;
    // Parts that only touch the range do not count: for a range of 384 to 768, a part from 0 to
    // 384 stays, while one from 0 to 385 is taken out whole.
    for (cPatternInstance* part = track->GetFirstPart(); part; part = part->next)
        if (float(part->start) < end && float(part->GetEnd()) > start)
        {
            // Gathered first and taken out later, because TakeOut changes the very list this loop
            // is walking.
            covered.push_back(part);
            tapInside |= mParameters.tickA > float(part->start) && mParameters.tickA < float(part->GetEnd());
        }
    mModel->ClearSelection();
    for (cPatternInstance* part : InViewOrder(covered))
        TakeOut(part);
    // A tap on a part only takes it away.
    if (tapInside && float(length) <= bar)
        return;
    cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
    if (!part)
        return;
    part->start = int32_t(start);
    part->length = length;
    part->pattern->loopLength = length;
    Create(part, track);
}

void cSongEditAction::ConvertParts()
{
    const bool toShared = kind == kToPattern;
    std::vector<cPartView*> converted;
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < mSubjects.size(); ++i)
    {
        cPartView* view = mSubjects[i];
        cPatternInstance* part = view->part;
        // A mixed selection is fine: parts already of the wanted sort are passed over and drop out
        // of the subjects.
        if (part->IsShared() == toShared)
            continue;
        // A redo takes the shared numbers the first run gave, as the parts show them.
        const int32_t preferred = !IsFirstRun() && i < mSharedNumbers.size() ? mSharedNumbers[i] : -1;
        cPatternInstance* copy = toShared ? part->ConvertToSharedPattern(preferred) : PrivateCopyOf(*part);
        if (!copy)
            continue;
        numbers.push_back(copy->patternNumber);
        cTrack* track = part->owner;
        // Recorded without TakeOut because the view is not freed: it is filled with the copy
        // below, so other holders of the view reach the new part through it.
        mRemoved.push_back({part, true, int32_t(mCreated.size())});
        track->RemovePart(part);
        track->InsertPart(copy);
        mModel->FillView(view, copy);
        mModel->SelectView(view, false);
        converted.push_back(view);
    }
    // Cut down to the parts converted, so that entry i of mSubjects, mSharedNumbers and mRemoved
    // concerns the same part. UnconvertParts and a redo both index them that way.
    mSubjects = converted;
    mSharedNumbers = numbers;
}

void cSongEditAction::UnconvertParts()
{
    // The decrement sits in the test because the index is unsigned: it runs from the last entry
    // down to 0 and stops without wrapping.
    for (size_t i = mSubjects.size(); i-- > 0;)
    {
        cPartView* view = mSubjects[i];
        cPatternInstance* copy = view->part;
        cPatternInstance* part = mRemoved[i].part;
        cTrack* track = copy->owner;
        // Fetched before the copy is released, after which the copy may no longer be read. It is
        // used only for a shared pattern, as a private one may go with its part.
        cPattern* pattern = copy->pattern;
        track->RemovePart(copy);
        copy->Release();
        // The shared pattern the conversion filled is free again, unless a
        // part has taken it up since.
        if (kind == kToPattern && pattern && pattern->referenceCount == 0)
            pattern->Clear();
        track->InsertPart(part);
        mModel->FillView(view, part);
    }
    // The parts are back in the song, so their records are dropped without a release; otherwise
    // Reset would release parts still in use.
    mRemoved.clear();
}

// One swap serves both directions. The song and mPatternCopy hold the two states of the notes
// between them, and each call exchanges which is where.
void cSongEditAction::SwapPatternEdit()
{
    // Through the part: a step before this one may have made the part again
    // on a redo, on whichever pattern was free then.
    cPattern* target = mTargetView && mTargetView->part ? mTargetView->part->pattern : mTarget;
    if (target)
        target->SwapContents(mPatternCopy);
}

// --- Tracks and instruments ---

void cSongEditAction::AddTrack()
{
    // A negative index means that no track went in: a refused track is deleted at once, and
    // RemoveAddedTrack then has nothing to take out.
    mInsertedTrack = -1;
    cSequencer* sequencer = cSequencer::GetInstance();
    auto* track = new cTrack();
    mInsertedTrack = sequencer ? sequencer->InsertTrack(track, mParameters.slot, -1) : -1;
    if (mInsertedTrack < 0)
        delete track;
    mModel->RefreshAllViews();
}

void cSongEditAction::RemoveAddedTrack()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    // The added track is deleted, not kept, so a redo makes a new one.
    if (mInsertedTrack >= 0 && sequencer)
        delete sequencer->RemoveTrack(mInsertedTrack);
    mInsertedTrack = -1;
    mModel->RefreshAllViews();
}

void cSongEditAction::FreeTrackViews(const cTrack* track)
{
    std::vector<cPatternInstance*> parts;
    for (cPatternInstance* part = track->GetFirstPart(); part; part = part->next)
        parts.push_back(part);
    // Only the views go; the parts stay in their track. The order of freeing is noted across
    // calls, so that several tracks can be given back together.
    for (cPatternInstance* part : InViewOrder(parts))
        if (cPartView* view = mModel->FindView(part))
        {
            mModel->FreeView(view);
            mFreedViews.push_back(part);
        }
}

void cSongEditAction::GiveBackTrackViews()
{
    // Last freed, first given back, the same reversal by which PutBackRemoved returns parts to
    // their own views.
    for (auto part = mFreedViews.rbegin(); part != mFreedViews.rend(); ++part)
        mModel->AddView(*part, false);
    mFreedViews.clear();
}

void cSongEditAction::DeleteTrack()
{
    cTrack* track = mTracks->GetTrack(mParameters.track);
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!track || !sequencer)
        return;
    const cTrackList::cGroup& group = mTracks->GetGroup(track->GetChannel());
    // An instrument keeps its last track.
    if (group.end - group.first <= 1)
        return;
    mSubjects.clear();
    // The channel and the place within its group are read while the track is still in the list;
    // PutBackTrack needs both to insert it where it was.
    mParameters.slot = track->GetChannel();
    mPlaceInGroup = track->GetIndexInGroup();
    FreeTrackViews(track);
    sequencer->RemoveTrack(track->GetIndex());
    // The action owns the track from here on. When the method returns early the list stays empty,
    // and PutBackTrack does nothing.
    mKeptTracks.push_back(track);
    mModel->RefreshAllViews();
}

void cSongEditAction::PutBackTrack()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    if (mKeptTracks.empty() || !sequencer)
        return;
    sequencer->InsertTrack(mKeptTracks.front(), mParameters.slot, mPlaceInGroup);
    mKeptTracks.clear();
    // Follows the insertion, so the parts are in the song again before views are made on them.
    GiveBackTrackViews();
    mModel->RefreshAllViews();
}

void cSongEditAction::RemoveInstrumentTracks()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!sequencer || mParameters.slot < 0 || mParameters.slot >= cTrackList::kGroupCount)
        return;
    mSubjects.clear();
    // Takes the group's first track until none is left, reading the bounds afresh each time: with
    // first at 4 and end at 7, index 4 is removed three times as the later tracks move up.
    for (;;)
    {
        const cTrackList::cGroup& group = mTracks->GetGroup(mParameters.slot);
        if (group.first == group.end)
            break;
        cTrack* track = mTracks->GetTrack(group.first);
        FreeTrackViews(track);
        sequencer->RemoveTrack(group.first);
        mKeptTracks.push_back(track);
    }
    mModel->RefreshAllViews();
}

void cSongEditAction::PutBackInstrumentTracks()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!sequencer)
        return;
    for (cTrack* track : mKeptTracks)
        if (sequencer->InsertTrack(track, mParameters.slot, -1) < 0)
            delete track; // cannot happen: these tracks left room for themselves
    mKeptTracks.clear();
    // Waits until all the tracks are in, since the list of freed views spans them all and is read
    // from its end.
    GiveBackTrackViews();
    mModel->RefreshAllViews();
}

void cSongEditAction::ApplySlot()
{
    const int32_t slot = mParameters.slot;
    switch (kind)
    {
    case kAddInstrument:
    {
        // A redo puts back the very instrument its undo took out.
        cInstrument* instrument = mKeptInstrument;
        // The instrument is about to belong to the slot; a pointer left here would have Reset
        // destroy it while in use.
        mKeptInstrument = nullptr;
        if (IsFirstRun() && mParameters.package)
        {
            instrument = mParameters.package->CreateInstrument(0);
            if (instrument)
                instrument->SetName(mName.CStr());
        }
        if (instrument)
            SetInstrumentSlot(instrument, slot, true);
        break;
    }
    case kSwapInstrument:
    {
        // The slot and mKeptInstrument trade places each time. With A in the slot and B new, the
        // run leaves B in the slot and A kept, an undo turns that round, and a redo restores it
        // without making another instrument.
        cInstrument* instrument = nullptr;
        if (IsFirstRun() && mParameters.package)
        {
            instrument = mParameters.package->CreateInstrument(0);
            if (instrument)
                instrument->SetName(mName.CStr());
        }
        else
            std::swap(instrument, mKeptInstrument);
        if (instrument)
            mKeptInstrument = SetInstrumentSlot(instrument, slot, false);
        break;
    }
    case kDeleteInstrument:
        // What the slot held is kept whole, so that an undo returns the same instrument and not a
        // fresh one.
        mKeptInstrument = SetInstrumentSlot(nullptr, slot, false);
        break;
    default:
        break;
    }
}

void cSongEditAction::ReverseSlot()
{
    const int32_t slot = mParameters.slot;
    switch (kind)
    {
    case kAddInstrument:
        // Kept, not destroyed, so a redo brings the instrument back with the settings it has by
        // now.
        mKeptInstrument = SetInstrumentSlot(nullptr, slot, false);
        break;
    case kSwapInstrument:
        // Keeps the newer instrument out of the slot for a redo.
        if (mKeptInstrument)
            mKeptInstrument = SetInstrumentSlot(mKeptInstrument, slot, false);
        break;
    case kDeleteInstrument:
        if (mKeptInstrument)
            SetInstrumentSlot(mKeptInstrument, slot, true);
        // Back in the slot, the instrument is no longer the action's, and Reset must not find it
        // here.
        mKeptInstrument = nullptr;
        break;
    default:
        break;
    }
}
