/*
 * Plays one track's parts into the instrument in its slot, and finds or makes the parts that
 * recorded notes go into. PlayUpTo moves the play position forward: it plays the events the cursor
 * reaches, steps into the next part and releases ended notes, while CrossPatternLoop splits a step
 * where a pattern loops. The current part, cursor and loop offsets belong together, and
 * SetCurrentPart sets them as one. A jump goes through Locate or Relocate, which stop the notes,
 * commit recorded input and seek again. Parts form a list ordered by start, which the searches
 * rely on.
 */
#include "sequencer/Track.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "audio/AudioEvent.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/File.h"
#include "sequencer/ModelChangeHooks.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/RecordUndoJournal.h"
#include "sequencer/Sequencer.h"
#include "sequencer/SongFileFormat.h"

namespace
{
constexpr float kMeterPerVelocity = 0.003f;
constexpr float kMeterPerNote = 0.25f;
constexpr float kMeterDecayPerFrame = 0.00002f;
constexpr float kMeterWhileSounding = 0.2f;
constexpr float kControllerScale = 3.051851e-05f; // 1 / 32767
constexpr uint32_t kAutomationSource = 1;         // a module parameter played by a track

int32_t SongPosition() { return gTransport.position.load(); }

// Without a sequencer the result is 0, which IsRecordedInSession takes as no session.
int32_t CurrentSession()
{
    const cSequencer* sequencer = cSequencer::GetInstance();
    return sequencer ? sequencer->GetRecordSessionId() : 0;
}

// The bar line after a time (a time on a bar line goes to the next one) and
// the one at or before it, in the float ticks per bar.
int64_t CeilBar(int64_t ticks)
{
    // With a bar of 400 ticks, 1000 gives 1000 + 400 - 200 = 1200, and 800 gives 1200 as well.
    const float bar = gTransport.ticksPerBarFloat.load();
    const float time = static_cast<float>(ticks);
    return static_cast<int64_t>(time + bar - std::fmod(time, bar));
}

int64_t FloorBar(int64_t ticks)
{
    // With a bar of 400 ticks, 1000 gives 1000 - 200 = 800, and 800 stays 800.
    const float time = static_cast<float>(ticks);
    return static_cast<int64_t>(time - std::fmod(time, gTransport.ticksPerBarFloat.load()));
}
} // namespace

// The records are members and move between the free and sounding lists, so playing a note
// allocates none.
cTrack::cTrack() : mRecorder(this)
{
    for (cSoundingNote& record : mRecords)
        mFree.InsertAfter(&record, mFree.GetLast());
}

cTrack::~cTrack() { Clear(); }

// The notes are stopped before the parts are released, because a note-off still reads the event
// its record points at. Channel and selection are kept.
void cTrack::Clear()
{
    StopAndReload();
    mRecorder.DiscardHeldNotes();
    while (cPatternInstance* part = mFirstPart)
    {
        UnlinkPart(part);
        part->Release();
    }
    mMuteSolo = kNormal;
    mAudible = 1;
    mMeter = 0.0f;
    // UnlinkPart does not touch the play state, so the pointers to released parts and events are
    // cleared here.
    mCurrentPart = nullptr;
    mCursor = nullptr;
    mOffsetInPart = mPositionInLoop = mLoopPass = 0;
}

// --- Posting into the instrument ---

void cTrack::PostToInstrument(cAudioEvent& event) const
{
    // With no slot table, instrument or module, or a channel outside the table, the event is
    // dropped without a sign to the caller.
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    if (!slots || mChannel < 0 || mChannel >= slots->GetCount())
        return;
    const cInstrument* instrument = slots->GetInstrument(mChannel);
    if (!instrument || !instrument->GetModule())
        return;
    event.slot = static_cast<uint8_t>(mChannel);
    instrument->GetModule()->PostEvent(event);
}

void cTrack::PostReloadParameters() const
{
    cAudioEvent event;
    event.type = kAudioEventReloadParams;
    PostToInstrument(event);
}

// The voice ID ties the note-off to the note-on that PlayNote posted. The record's event must
// still be set, so this comes before FreeRecord.
void cTrack::PostNoteOff(const cSoundingNote& record) const
{
    cAudioEvent event;
    event.type = kAudioEventNoteOff;
    event.SetNote(record.note, record.event->data2);
    event.wordB = record.voiceId;
    PostToInstrument(event);
}

void cTrack::SendPartProgramChange(const cPatternInstance* part)
{
    if (!mAudible || !part)
        return;
    // Looks back for the nearest program change, so a jump into a part without one still gets the
    // program that holds there. If parts 1 and 3 carry one and play starts in part 2, part 1's is
    // sent.
    for (const cPatternInstance* p = part; p; p = p->previous)
    {
        if (!p->HasProgramChange())
            continue;
        cAudioEvent kind;
        kind.type = kAudioEventSetIntParam;
        kind.wordA = 0;
        kind.wordB = static_cast<uint32_t>(p->GetPresetKind());
        PostToInstrument(kind);
        // The kind goes out as parameter 0 first, then the preset ID as parameter 1.
        cAudioEvent preset = kind;
        preset.wordA = 1;
        preset.wordB = static_cast<uint32_t>(p->GetPresetId());
        PostToInstrument(preset);
        break;
    }
    // The following part's program is announced ahead through the slot table; unlike the events
    // above, this one does not go straight to the instrument's module.
    const cPatternInstance* next = part->next;
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    if (!next || !next->HasProgramChange() || !slots)
        return;
    cAudioEvent prepare;
    prepare.type = kAudioEventPrepareProgram;
    prepare.slot = static_cast<uint8_t>(mChannel);
    prepare.wordA = static_cast<uint32_t>(next->GetPresetKind());
    prepare.wordB = static_cast<uint32_t>(next->GetPresetId());
    slots->PostEvent(prepare);
}

// --- Sounding notes ---

void cTrack::FreeRecord(cSoundingNote* record)
{
    // Unlinked first, since the record is then put in the free list. Callers that owe a note-off
    // must post it before this clears the event.
    mSounding.Remove(record);
    record->event = nullptr;
    mFree.InsertAfter(record, mFree.GetLast());
}

void cTrack::ReleaseSoundingNote(cSoundingNote* record)
{
    PostNoteOff(*record);
    FreeRecord(record);
}

void cTrack::StopSoundingNotes()
{
    while (mSounding.GetFirst())
        ReleaseSoundingNote(mSounding.GetFirst());
}

void cTrack::StopAndReload()
{
    StopSoundingNotes();
    PostReloadParameters();
}

void cTrack::ReleaseEventNote(const cPatternEvent* event)
{
    for (cSoundingNote* record = mSounding.GetFirst(); record;)
    {
        // Taken before the release, which moves the record to the free list and changes its links.
        cSoundingNote* next = record->GetNext();
        if (record->event == event)
            ReleaseSoundingNote(record);
        record = next;
    }
}

// A note sounds for at least one block: its note-off waits for a later block
// even when its end has already passed.
void cTrack::ReleaseEndedNotes()
{
    // The sounding list is ordered by end, so the first note that must sound on ends the search. A
    // note started in this block also holds back those behind it until a later call.
    while (cSoundingNote* first = mSounding.GetFirst())
    {
        if (first->blockCounter == mBlockCounter || first->end > mPositionInLoop)
            return;
        ReleaseSoundingNote(first);
    }
}

// --- Parts ---

bool cTrack::IsInside(const cPatternInstance* part, int32_t ticks) const
{
    // The end is exclusive: a part from 400 to 800 holds tick 799 but not 800.
    return ticks >= part->start && ticks < part->GetEnd();
}

// Searches from the back, so a part goes behind those with the same start.
void cTrack::LinkPart(cPatternInstance* part)
{
    cPatternInstance* before = mLastPart;
    while (before && before->start > part->start)
        before = before->previous;
    LinkPartAfter(part, before);
}

// Links without checking the order of starts; the caller picks the place. A null neighbour makes
// the part the first one.
void cTrack::LinkPartAfter(cPatternInstance* part, cPatternInstance* before)
{
    part->previous = before;
    part->next = before ? before->next : mFirstPart;
    if (part->next)
        part->next->previous = part;
    else
        mLastPart = part;
    if (before)
        before->next = part;
    else
        mFirstPart = part;
    part->owner = this;
    ++mPartCount;
}

// Leaves the current part and the cursor alone, so a caller that unlinks the playing part must
// deal with them.
void cTrack::UnlinkPart(cPatternInstance* part)
{
    if (part->previous)
        part->previous->next = part->next;
    else
        mFirstPart = part->next;
    if (part->next)
        part->next->previous = part->previous;
    else
        mLastPart = part->previous;
    part->previous = part->next = nullptr;
    --mPartCount;
}

void cTrack::InsertPart(cPatternInstance* part)
{
    LinkPart(part);
    const int32_t position = SongPosition();
    // The new part matters to playback from the end of the part before it to its own end. If the
    // one before ends at 800 and this one covers 1000 to 1400, positions 900 and 1200 seek again
    // but 1500 does not.
    const int32_t lower = part->previous ? part->previous->GetEnd() : INT32_MIN;
    if (!mCurrentPart || (position >= lower && position < part->GetEnd()))
        Locate(position);
}

// The part is not released; that is left to the caller, and MovePart links it again.
void cTrack::RemovePart(cPatternInstance* part)
{
    UnlinkPart(part);
    if (part != mCurrentPart)
        return;
    // Cleared before Locate, which would otherwise use the removed part as its search hint, and
    // which returns without seeking when the track has no parts left.
    mCurrentPart = nullptr;
    mCursor = nullptr;
    Locate(SongPosition());
}

bool cTrack::SetPartLength(cPatternInstance* part, int32_t length)
{
    if (length < 1)
        return false;
    const int32_t position = SongPosition();
    const bool wasInside = IsInside(part, position);
    part->length = length;
    // A private pattern loops over the part's whole length, so both change together. A shared
    // pattern keeps its own loop length.
    if (part->pattern && part->pattern->IsPrivate())
        part->pattern->loopLength = length;
    // Playback seeks again only if the position has moved into or out of the part, so other length
    // edits do not cut notes.
    if (IsInside(part, position) != wasInside)
        Locate(position);
    return true;
}

// The start changes while the part is out of the list, and inserting it again finds its new place
// in the order.
void cTrack::MovePart(cPatternInstance* part, int32_t delta)
{
    RemovePart(part);
    part->start += delta;
    InsertPart(part);
}

bool cTrack::SetPartPattern(cPatternInstance* part, int32_t patternNumber)
{
    if (!part->SetPattern(patternNumber))
        return false;
    if (part == mCurrentPart)
    {
        // The cursor points into the old pattern's events and must not be followed any more.
        mCursor = nullptr;
        Locate(SongPosition());
    }
    return true;
}

// Returns the playable part nearest the time, which need not contain it: the time may lie past the
// part's end or before its start, so callers test that. A hint must be a part of this track. Null
// when nothing can play.
cPatternInstance* cTrack::FindPartAt(int32_t ticks, cPatternInstance* hint) const
{
    if (!mFirstPart)
        return nullptr;
    ticks = std::max(ticks, 0);
    cPatternInstance* part = hint;
    if (!part)
    {
        // Without a hint the walk starts from the nearer end. With parts starting from 0 to 10000
        // and a time of 3000, 3000 <= 7000 picks the first part.
        const int64_t fromFirst = int64_t(ticks) - mFirstPart->start;
        part = fromFirst <= int64_t(mLastPart->start) - ticks ? mFirstPart : mLastPart;
    }
    while (part->next && part->next->start <= ticks)
        part = part->next;
    while (part->previous && part->start > ticks)
        part = part->previous;
    // Parts that cannot play are passed over: the nearest earlier one, else the next.
    for (cPatternInstance* earlier = part; earlier; earlier = earlier->previous)
        if (earlier->IsPlayable())
            return earlier;
    for (cPatternInstance* later = part->next; later; later = later->next)
        if (later->IsPlayable())
            return later;
    return nullptr;
}

int32_t cTrack::GetEndTime() const { return mLastPart ? mLastPart->GetEnd() : 0; }

// --- Recording into parts ---

bool cTrack::IsRecordedInSession(const cPatternInstance* part) const
{
    // Shared patterns are left out because growing or shifting one would change the other parts
    // that use it.
    const int32_t session = CurrentSession();
    return session != 0 && part->recordSessionId == session && !part->IsShared() && part->pattern;
}

// Finds room for a recorded note: first the part under its start, then an earlier part of this
// session that can grow, then a later one that can begin sooner, and last a new part. Null means
// the note has no place. A negative length counts as 0.
cPatternInstance* cTrack::GetRecordPatternInstance(int32_t time, int32_t length, int32_t seekPosition)
{
    const int64_t end = int64_t(time) + std::max(length, 0);
    cPatternInstance* part = FindPartAt(time, mCurrentPart);
    if (part && IsInside(part, time))
    {
        // A note ending exactly at the part's end does not count as fitting and goes on to the
        // extension.
        if (end < part->GetEnd())
            return part;
        if (!part->pattern || part->pattern->count >= cPattern::kMaxEvents)
            return nullptr;
        // A shared pattern's part keeps its length; the note's tail runs past it.
        return part->IsShared() ? part : ExtendRecordedPart(part, end);
    }
    // Past the end of a part this session made: that part grows to take it.
    if (part && time >= part->GetEnd() && IsRecordedInSession(part) && part->pattern->count < cPattern::kMaxEvents)
        return ExtendRecordedPart(part, end);
    // FindPartAt may have returned a part that starts later than the note; that part is then
    // itself the next one.
    cPatternInstance* next = part && time < part->start ? part : (part ? part->next : nullptr);
    if (next && IsRecordedInSession(next))
        return MoveRecordedPartBack(next, time);
    return CreateRecordedPart(time, end, seekPosition);
}

cPatternInstance* cTrack::ExtendRecordedPart(cPatternInstance* part, int64_t end)
{
    // Grows to a bar line but never into the next part. With a bar of 400, a part from 400 to 800
    // and a note ending at 900, the new end is 1200, or 1000 if the next part starts there.
    const int32_t limit = part->next ? part->next->start : cSequencer::kSongEnd;
    const int32_t newEnd = static_cast<int32_t>(std::min<int64_t>(CeilBar(end), limit));
    // There is nothing to gain, so the part is used at its present length, unless the limit leaves
    // it no room at all.
    if (newEnd <= part->GetEnd())
        return newEnd > part->start ? part : nullptr;
    ++gTransport.changeCounter;
    // The entry keeps the length from before.
    if (cRecordUndoJournal* journal = cRecordUndoJournal::GetInstance())
        journal->GetEntry(part);
    part->length = newEnd - part->start;
    part->pattern->loopLength = part->length;
    NotifyPatternInstanceChanged(kModelChanged, part);
    // Only the part playing here needs its cursor found again; clearing another
    // part's would silence the rest of its pass.
    if (part == mCurrentPart)
        mCursor = nullptr;
    return part;
}

cPatternInstance* cTrack::MoveRecordedPartBack(cPatternInstance* part, int32_t time)
{
    const int32_t lower = part->previous ? part->previous->GetEnd() : 0;
    // The start goes back to the note's bar line, or to the end of the part before if that is
    // later. If it would fall after the note, or not move back at all, the note is refused.
    const int32_t newStart = static_cast<int32_t>(std::max<int64_t>(FloorBar(time), lower));
    if (newStart > time || newStart >= part->start)
        return nullptr;
    // The end stays put and the events keep their song times. A part moved from 800 to 400 has a
    // delta of 400, so an event at 10, song time 810, becomes 410, and 400 + 410 is 810 again.
    const int32_t delta = part->start - newStart;
    part->start = newStart;
    part->length += delta;
    part->pattern->loopLength = part->length;
    part->pattern->ShiftEvents(delta);
    NotifyPatternInstanceChanged(kModelChanged, part);
    return part;
}

cPatternInstance* cTrack::CreateRecordedPart(int32_t time, int64_t end, int32_t seekPosition)
{
    cPatternInstance* before = mLastPart;
    while (before && before->start > time)
        before = before->previous;
    cPatternInstance* after = before ? before->next : mFirstPart;
    const int32_t lower = before ? before->GetEnd() : 0;
    const int32_t upper = after ? after->start : cSequencer::kSongEnd;
    const cSequencer* sequencer = cSequencer::GetInstance();
    // The part reaches back to the bar where the record window began, not just to the note. With a
    // bar of 400, a window from 500 and a note from 1300 to 1350, it runs from 400 to 1600 unless
    // a neighbour is closer.
    const int32_t windowStart = sequencer ? std::min(sequencer->GetRecordWindowStart(), time) : time;
    const int32_t start = static_cast<int32_t>(std::max<int64_t>(lower, FloorBar(windowStart)));
    const int32_t newEnd = static_cast<int32_t>(std::min<int64_t>(CeilBar(end), upper));
    // Refused when the part before still covers the note's start, or when the part after leaves
    // less than one tick.
    if (start > time || newEnd - start < 1)
        return nullptr;
    cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
    if (!part)
        return nullptr;
    part->start = start;
    part->length = newEnd - start;
    part->pattern->loopLength = part->length;
    part->recordSessionId = CurrentSession();
    LinkPart(part);
    ++gTransport.changeCounter;
    if (cRecordUndoJournal* journal = cRecordUndoJournal::GetInstance())
        journal->GetEntry(part);
    NotifyPatternInstanceChanged(kModelAdded, part);
    // Seeks to where the song is playing, which may differ from the note's time.
    SetCurrentPart(part, seekPosition);
    return part;
}

// Needs a current part whose loop length is not 0. For a part at 1000 with a loop of 400, tick
// 1900 gives offset 900, position 100 and pass 2.
void cTrack::UpdateOffsets(int32_t ticks)
{
    const int32_t loop = mCurrentPart->GetLoopLength();
    mOffsetInPart = ticks - mCurrentPart->start;
    mPositionInLoop = mOffsetInPart % loop;
    mLoopPass = mOffsetInPart / loop;
}

void cTrack::SetCurrentPart(cPatternInstance* part, int32_t ticks)
{
    if (!part || !part->IsPlayable())
    {
        mCurrentPart = nullptr;
        mCursor = nullptr;
        mOffsetInPart = mPositionInLoop = mLoopPass = 0;
        return;
    }
    mCurrentPart = part;
    UpdateOffsets(ticks);
    // Stops at the first event not earlier than the position, so one exactly on it still plays.
    mCursor = part->pattern ? part->pattern->head : nullptr;
    while (mCursor && mCursor->time < mPositionInLoop)
        mCursor = mCursor->next;
    SendPartProgramChange(part);
}

// --- Playback ---

void cTrack::CommitRecording(int32_t ticks)
{
    // The held notes are finished at this time before the commit runs. Callers that do not carry
    // them on follow with DiscardHeldNotes.
    mRecorder.FinishHeldNotes(ticks);
    mRecorder.CommitUpTo(ticks);
}

// For jumps that end live input: notes still held are dropped after the commit. With no parts it
// does no more than stop the notes and reload the parameters.
void cTrack::Locate(int32_t ticks)
{
    StopAndReload();
    if (!mFirstPart)
        return;
    CommitRecording(ticks);
    mRecorder.DiscardHeldNotes();
    SetCurrentPart(FindPartAt(ticks, mCurrentPart), ticks);
}

// Unlike Locate, commits at the old position and keeps held notes by shifting them with the jump:
// from 1600 back to 0 they move by -1600. It also commits when the track has no parts, as
// recording may be what creates the first one.
void cTrack::Relocate(int32_t newTicks, int32_t oldTicks)
{
    StopAndReload();
    CommitRecording(oldTicks);
    if (mFirstPart)
        SetCurrentPart(FindPartAt(newTicks, mCurrentPart), newTicks);
    else
        SetCurrentPart(nullptr, newTicks);
    mRecorder.ShiftHeld(newTicks - oldTicks);
}

void cTrack::CrossPatternLoop(int32_t ticks)
{
    if (!mCurrentPart)
        return;
    const int32_t loop = mCurrentPart->pattern ? mCurrentPart->pattern->loopLength : 0;
    // A loop as long as the part or longer has no boundary inside it.
    if (loop <= 0 || loop >= mCurrentPart->length)
        return;
    // For a part at 1000 with a loop of 400 in pass 1, the next boundary is 400 * 2 + 1000 = 1800.
    const int64_t boundary = int64_t(loop) * (mLoopPass + 1) + mCurrentPart->start;
    if (ticks < boundary)
        return;
    // Plays through the pass's last tick, 1799 in that case, before the cursor goes back to the
    // pattern's head. Both times given to Relocate are equal, so held notes are not shifted.
    PlayUpTo(static_cast<int32_t>(boundary - 1));
    Relocate(static_cast<int32_t>(boundary), static_cast<int32_t>(boundary));
}

void cTrack::PlayUpTo(int32_t ticks)
{
    if (mCurrentPart)
    {
        UpdateOffsets(ticks);
        if (IsInside(mCurrentPart, ticks))
        {
            // PlayEvent moves the cursor on whether it plays or erases the event, so the loop
            // ends.
            while (mCursor && mCursor->time <= mPositionInLoop)
                PlayEvent();
        }
        else
        {
            // Leaving a part ends its notes but reloads nothing.
            StopSoundingNotes();
            cPatternInstance* next = mCurrentPart->next;
            while (next && !next->IsPlayable())
                next = next->next;
            if (next && next->start <= ticks)
            {
                // Recording is committed at the seam, and the new part is entered at its own start
                // even if ticks is further on. Events at its first tick play now; later ones
                // follow in the next call.
                CommitRecording(next->start);
                SetCurrentPart(next, next->start);
                while (mCursor && mCursor->time <= mPositionInLoop)
                    PlayEvent();
            }
        }
    }
    // Runs after the events, so a note started above is already marked with this block and keeps
    // sounding.
    ReleaseEndedNotes();
}

// Held keys (or everything, or a touched controller while recording) wipe
// what playback reaches; the record undo journal keeps it.
bool cTrack::ShouldErase(const cPatternEvent& event) const
{
    if (gTransport.eraseAll)
        return true;
    // Notes go by the held keys, controllers by the touched ones. The masks keep both indexes in
    // range, and controllers 32 apart share a bit, such as 1 and 33.
    if (!event.IsController())
        return gTransport.eraseKeys && mHeldKeys[event.data1 & 127] != 0;
    return gTransport.state == cTransport::kRecording && (mTouchedControllers & (1u << (event.data3 % 32))) != 0;
}

void cTrack::Erase(cPatternEvent* event)
{
    cPattern* pattern = mCurrentPart->pattern;
    // Listeners are told while the event is still in the pattern.
    NotifyPatternEventChanged(kModelRemoved, pattern, event);
    // Moves the cursor past the event.
    pattern->RemoveEvent(event);
    ++gTransport.changeCounter;
    // The removed event passes to the journal if there is one, which must then keep or free it;
    // otherwise it is freed here.
    if (cRecordUndoJournal* journal = cRecordUndoJournal::GetInstance())
        journal->JournalRemovedEvent(event, mCurrentPart);
    else
        cPatternEvent::Free(event);
}

void cTrack::PlayEvent()
{
    cPatternEvent* event = mCursor;
    if (ShouldErase(*event))
    {
        Erase(event);
        // Returns without reading event->next: the event may be freed, and RemoveEvent has already
        // moved the cursor.
        return;
    }
    if (event->IsController())
        PlayController(event);
    else
        PlayNote(event);
    mCursor = event->next;
}

void cTrack::PlayNote(cPatternEvent* event)
{
    cSoundingNote* record = mFree.GetFirst();
    // With no free record the note is skipped, since nothing could release it later.
    if (!record)
        return;
    mFree.Remove(record);
    record->event = event;
    // The end is in the pattern's own ticks and may lie past the loop. An event at 300 with length
    // 200 in a loop of 400 ends at 500, which the position never reaches, so crossing the loop is
    // what stops it.
    record->end = event->time + event->length;
    record->note = event->data1;
    record->voiceId = MakeVoiceId(kVoiceSourceSequencer);
    record->blockCounter = mBlockCounter;
    // Keeps the list ordered by end, with equal ends in the order they were played;
    // ReleaseEndedNotes depends on it.
    cSoundingNote* position = mSounding.GetLast();
    while (position && position->end > record->end)
        position = position->GetPrev();
    mSounding.InsertAfter(record, position);

    cAudioEvent on;
    on.type = kAudioEventNoteOn;
    on.SetNote(event->data1, event->data2);
    on.wordB = record->voiceId;
    PostToInstrument(on);
    // A velocity of 100 adds 0.3 + 0.25 = 0.55, and a second such note is held at 1.
    mMeter = std::min(1.0f, mMeter + float(event->data2) * kMeterPerVelocity + kMeterPerNote);
}

void cTrack::PlayController(const cPatternEvent* event) const
{
    cAudioEvent controller;
    controller.type = kAudioEventModuleParam;
    controller.wordA = kAutomationSource;
    controller.wordB = event->data3;
    // Turns the stored 0 to 32767 range into 0 to 1, so 16384 gives about 0.5.
    controller.valueF = float(event->GetControllerValue()) * kControllerScale;
    PostToInstrument(controller);
}

// A block of 512 frames takes off 0.01024, so a meter at 0.55 needs 17500 frames to fall to the
// 0.2 it keeps while a note sounds.
void cTrack::DecayMeter(int32_t frames)
{
    const float floor = mSounding.GetCount() > 0 ? kMeterWhileSounding : 0.0f;
    mMeter = std::max(mMeter - float(frames) * kMeterDecayPerFrame, floor);
}

// Expects the transport to hold the new state already; the old one comes in as the argument.
void cTrack::OnTransportStateChanged(int32_t oldState)
{
    const int32_t position = SongPosition();
    switch (gTransport.state.load())
    {
    case cTransport::kStopped:
        StopAndReload();
        CommitRecording(position);
        mRecorder.DiscardHeldNotes();
        break;
    case cTransport::kPlaying:
    case cTransport::kPlayCountIn:
        if (oldState == cTransport::kRecording)
        {
            // Playback goes on without a break.
            CommitRecording(position);
            mRecorder.DiscardHeldNotes();
        }
        else
            Locate(position);
        break;
    case cTransport::kRecording:
        if (oldState == cTransport::kStopped)
            Locate(position);
        // Keys played during the count-in are committed and held ones carried on, so a note begun
        // just ahead of the bar is kept. Coming from any other state, held notes are dropped.
        if (oldState == cTransport::kRecordCountIn)
            mRecorder.CommitUpTo(position);
        else if (oldState != cTransport::kRecording)
            mRecorder.DiscardHeldNotes();
        break;
    case cTransport::kRecordCountIn:
        if (oldState == cTransport::kStopped)
            Locate(position);
        mRecorder.DiscardHeldNotes();
        break;
    default:
        break;
    }
}

void cTrack::HandleLiveInput(const cAudioEvent& event, int32_t ticks, bool recording, bool eraseKeys, bool eraseAll)
{
    // While erasing, no new notes or controllers are recorded, as playback is wiping the song at
    // the same time.
    const bool keep = recording && !eraseKeys && !eraseAll;
    switch (event.type)
    {
    case kAudioEventNoteOn:
        // A note byte past 127 names no key.
        if (event.GetNote() > 127)
            return;
        // Counted rather than flagged, so a key pressed twice stays held until its second
        // note-off. The count stops at 255 instead of wrapping to 0.
        if (mHeldKeys[event.GetNote()] < 255)
            ++mHeldKeys[event.GetNote()];
        if (keep)
            mRecorder.HandleEvent(event, ticks);
        break;
    case kAudioEventModuleParam:
        if (keep)
            mRecorder.HandleEvent(event, ticks);
        break;
    case kAudioEventNoteOff:
        if (event.GetNote() > 127)
            return;
        if (mHeldKeys[event.GetNote()] > 0)
            --mHeldKeys[event.GetNote()];
        // Passed on even while erasing, so a note that began before the erase still gets its end.
        if (recording)
            mRecorder.HandleEvent(event, ticks);
        break;
    case kAudioEventAllNotesOff:
        std::fill(std::begin(mHeldKeys), std::end(mHeldKeys), uint8_t(0));
        mTouchedControllers = 0;
        break;
    case kAudioEventParamTouch:
        // A wordB other than 0 means the control is touched, and 0 that it was let go. ShouldErase
        // reads the bits back by the same modulo.
        if (event.wordB != 0)
            mTouchedControllers |= 1u << (event.wordA % 32);
        else
            mTouchedControllers &= ~(1u << (event.wordA % 32));
        break;
    default:
        break;
    }
}

void cTrack::SetAudible(bool audible)
{
    if ((mAudible != 0) == audible)
        return;
    // Set before Locate, because SendPartProgramChange sends nothing for a track that is not
    // audible.
    mAudible = audible ? 1 : 0;
    if (audible)
        Locate(SongPosition());
    else
        StopAndReload();
}

void cTrack::SetSelected(bool selected)
{
    if ((mSelected != 0) == selected)
        return;
    mSelected = selected ? 1 : 0;
    if (selected)
        return;
    // Live input goes to the selected track, so what this one has recorded is filed now and its
    // held notes do not wait for note-offs.
    const int32_t position = SongPosition();
    CommitRecording(position);
    mRecorder.DiscardHeldNotes();
}

// --- What pattern edits ask ---

bool cTrack::PlaysPattern(const cPattern* pattern) const { return mCurrentPart && mCurrentPart->pattern == pattern; }

// An event inserted just ahead of the cursor, later than the play position
// inside the loop, still plays in this pass.
void cTrack::OnEventInserted(cPatternEvent* event)
{
    if ((!mCursor || event->next == mCursor) && mPositionInLoop < event->time)
        mCursor = event;
}

void cTrack::OnEventRemoved(const cPatternEvent* event)
{
    // Must be called while the event is still linked and allocated: the note-off reads its data,
    // and the cursor moves on through its next pointer.
    ReleaseEventNote(event);
    if (mCursor == event)
        mCursor = event->next;
}

// Finds the cursor again without stopping notes. With no current part it just resets the play
// state.
void cTrack::Reseek() { SetCurrentPart(mCurrentPart, SongPosition()); }

void cTrack::OnContentsSwapped()
{
    // The sounding notes refer to the old events, so they end before the cursor is looked up in
    // the new contents.
    StopAndReload();
    mCursor = nullptr;
    Reseek();
}

// --- The song file ---

// Stable, so parts of one start keep the file's order.
void cTrack::SortPartsByStart()
{
    std::vector<cPatternInstance*> parts;
    parts.reserve(size_t(mPartCount));
    for (cPatternInstance* part = mFirstPart; part; part = part->next)
        parts.push_back(part);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const cPatternInstance* a, const cPatternInstance* b) { return a->start < b->start; });
    // The list is emptied and built again by appending in sorted order; the vector holds the parts
    // meanwhile.
    mFirstPart = mLastPart = nullptr;
    mPartCount = 0;
    for (cPatternInstance* part : parts)
        LinkPartAfter(part, mLastPart);
}

// Before version 5 a track had only a mute flag; its slot and selection
// followed from its place in the file.
void cTrack::ReadOldTrackHeader(File::cFile& stream, uint32_t& parts)
{
    // The tables go by place in the file: places 4 and 5 both take channel 5, with place 5 not
    // selected. From place 6 on, the channel is the place itself up to 15, so place 20 gets 15.
    // The track's index must be set before this runs.
    static const int32_t kFirstChannels[] = {1, 2, 3, 4, 5, 5};
    static const uint8_t kFirstSelected[] = {1, 1, 1, 1, 1, 0};
    constexpr int32_t kLastChannel = 15;
    uint8_t mute = 0;
    stream.SerialiseByte(&mute);
    stream.SerialiseUInt32(&parts);
    mMuteSolo = mute ? kMute : kNormal;
    const bool early = mIndex < 6;
    mChannel = early ? kFirstChannels[mIndex] : std::min(mIndex, kLastChannel);
    mSelected = early ? kFirstSelected[mIndex] : 1;
}

void cTrack::Serialise(File::cFile& stream)
{
    uint32_t parts = static_cast<uint32_t>(mPartCount);
    if (stream.IsReading() && stream.GetFileVersion() < SongFile::kFirstVersionWithChannels)
        ReadOldTrackHeader(stream, parts);
    else
    {
        // The same calls serve both directions. When writing, the copies come back unchanged; when
        // reading, they replace the track's values.
        int32_t state = mMuteSolo;
        int32_t channel = mChannel;
        uint8_t selected = mSelected;
        stream.SerialiseInt32(&state);
        stream.SerialiseInt32(&channel);
        stream.SerialiseByte(&selected);
        stream.SerialiseUInt32(&parts);
        mMuteSolo = state;
        mChannel = channel;
        mSelected = selected != 0 ? 1 : 0;
    }
    if (!stream.IsReading())
    {
        for (cPatternInstance* part = mFirstPart; part; part = part->next)
            part->Serialise(stream);
        return;
    }
    bool ordered = true;
    // Parts are appended to whatever the track holds, so a load starts from a cleared track.
    for (uint32_t i = 0; i < parts; ++i)
    {
        cPatternInstance* part = cPatternInstance::Create();
        part->Serialise(stream);
        // Compared before linking, since mLastPart is the new part itself afterwards.
        ordered = ordered && (!mLastPart || mLastPart->start <= part->start);
        LinkPartAfter(part, mLastPart);
    }
    // The searches and LinkPart rely on rising starts, so a file that lists its parts in another
    // order is sorted before use.
    if (!ordered)
        SortPartsByStart();
}
