/*
 * Turns live notes and controller moves into pattern events. HandleEvent takes a record from
 * mFree, gives it an event and files it in mHeld by quantised time; a note waits there unfinished
 * until its note off, a controller is finished at once. CommitUpTo walks the held records before
 * the play position, returns the finished ones to mFree and passes their events to Commit, which
 * merges each into the pattern, inserts it or frees it. Until then the event belongs to its
 * record.
 */
#include "sequencer/TrackRecorder.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/AudioEvent.h"
#include "audio/Transport.h"
#include "sequencer/ModelChangeHooks.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/QuantizeSettings.h"
#include "sequencer/RecordUndoJournal.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"

namespace
{
constexpr int32_t kRecordedControllerLength = 16;
// A 1/64 note, the finest step the record grid offers: the controller window
// when the grid has no interval, and the tap's length when it is off.
constexpr int32_t kFinestGridStep = 16;
constexpr float kControllerFullScale = 32767.0f;

int32_t CurrentSession()
{
    const cSequencer* sequencer = cSequencer::GetInstance();
    return sequencer ? sequencer->GetRecordSessionId() : 0;
}

// Where a live event lands: on the record grid, rounded half away from zero,
// never before the song's start.
int32_t QuantisedTime(int32_t position)
{
    const float snapped = gRecordQuantizeGrid.Snap(static_cast<float>(position));
    return std::max(static_cast<int32_t>(std::round(snapped)), 0);
}

// A module parameter's value as the signed 16 bits a controller event keeps;
// values past full scale stay at the end they passed, a non-number is 0.
int32_t ControllerValue(float value)
{
    // Truncates toward zero: 0.5 gives 16383.5 and is kept as 16383.
    const float scaled = value * kControllerFullScale;
    // Only a non-number differs from itself. It has to go before the clamp, which would let it
    // through to an undefined integer conversion.
    if (scaled != scaled)
        return 0;
    return static_cast<int32_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// A key struck and let go within one block arrives with no length: it was
// heard, so it keeps the shortest note the record grid places.
int32_t TapLength()
{
    if (!gRecordQuantizeGrid.IsActive())
        return kFinestGridStep;
    // At least 1, since EndNote drops a note whose length is 0.
    return std::max(static_cast<int32_t>(std::lround(gRecordQuantizeGrid.interval)), 1);
}

// The % operator keeps the sign of the value: -10 by 64 gives -10, which becomes 54 here. The
// modulus must be above zero.
int32_t PositiveModulo(int32_t value, int32_t modulus)
{
    const int32_t remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

void CountChange() { ++gTransport.changeCounter; }
} // namespace

cTrackRecorder::cTrackRecorder(cTrack* track) : mTrack(track)
{
    for (cRecord& record : mRecords)
        mFree.InsertAfter(&record, mFree.GetLast());
}

cTrackRecorder::~cTrackRecorder() { DiscardHeldNotes(); }

// --- Capture ---

void cTrackRecorder::HandleEvent(const cAudioEvent& event, int32_t position)
{
    const bool ownTime = (event.flags & kAudioEventFlagOwnTime) != 0;
    const int32_t time = ownTime ? event.position : position;
    if (event.type == kAudioEventNoteOff)
        EndNote(event, time, position);
    else if (event.type == kAudioEventNoteOn || event.type == kAudioEventModuleParam)
        BeginEvent(event, time, position, ownTime);
}

void cTrackRecorder::EndNote(const cAudioEvent& event, int32_t time, int32_t position)
{
    // Searched from the latest backwards. Finished records are skipped, so a controller, whose id
    // is 0, can't be taken for the note.
    cRecord* record = mHeld.GetLast();
    while (record && (record->finished || record->id != event.wordB))
        record = record->GetPrev();
    if (!record)
        return;
    // Measured from the unquantised start, so a note moved by the grid keeps the length it was
    // played with. 64 bits keep the difference from overflowing.
    int64_t length = int64_t(time) - record->start;
    const bool tap = length == 0 && (event.flags & kAudioEventFlagOwnTime) == 0;
    if (tap)
        length = TapLength();
    // Reached by a note off stamped before its note on, or by an own-time note of no length.
    if (length <= 0)
    {
        Drop(record);
        return;
    }
    record->event->length = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    record->finished = true;
    // Files the note now if its quantised time is already behind the position; one snapped ahead
    // stays held for a later call.
    CommitUpTo(position);
}

void cTrackRecorder::BeginEvent(const cAudioEvent& event, int32_t time, int32_t position, bool ownTime)
{
    // Committing may bring finished records back to the free list. If none comes back, as when
    // sixteen keys are still down, the new event is lost.
    if (!mFree.GetFirst())
        CommitUpTo(position);
    cRecord* record = mFree.GetFirst();
    if (!record)
        return;
    mFree.Remove(record);
    cPatternEvent* recorded = cPatternEvent::Allocate();
    // An event with its own time skips the grid and is only kept from going negative.
    recorded->time = ownTime ? std::max(time, 0) : QuantisedTime(time);
    record->event = recorded;
    record->start = time;
    if (event.type == kAudioEventNoteOn)
    {
        recorded->SetNote(event.GetNote());
        recorded->SetVelocity(event.GetVelocity());
        record->id = event.wordB;
        record->finished = false;
        Hold(record);
        return;
    }
    recorded->flags = cPatternEvent::kFlagController;
    recorded->length = kRecordedControllerLength;
    recorded->SetControllerValue(ControllerValue(event.valueF));
    // The id has to fit in a byte, so anything above 255 is stored as 255.
    recorded->data3 = static_cast<uint8_t>(std::min<uint32_t>(event.wordB, 255));
    record->id = 0;
    record->finished = true;
    Hold(record);
    CommitUpTo(position);
}

void cTrackRecorder::Hold(cRecord* record)
{
    // Walks back only past later times, so a record goes behind those of equal time. CommitUpTo
    // relies on this order to stop early.
    cRecord* position = mHeld.GetLast();
    while (position && position->event->time > record->event->time)
        position = position->GetPrev();
    mHeld.InsertAfter(record, position);
}

// Clears the event pointer without freeing the event, so the caller must have freed it or taken it
// over first.
void cTrackRecorder::ReturnRecord(cRecord* record)
{
    mHeld.Remove(record);
    record->event = nullptr;
    mFree.InsertAfter(record, mFree.GetLast());
}

void cTrackRecorder::Drop(cRecord* record)
{
    cPatternEvent::Free(record->event);
    ReturnRecord(record);
}

// --- Held records ---

void cTrackRecorder::FinishHeldNotes(int32_t position)
{
    for (cRecord* record = mHeld.GetFirst(); record;)
    {
        cRecord* next = record->GetNext();
        const int32_t time = record->event->time;
        // A note ends one tick before the position. At position 100 a note at 60 gets length 39,
        // while one at 99 would get 0 and is dropped. Notes at or past the position stay held.
        if (!record->finished && time == position - 1)
            Drop(record);
        else if (!record->finished && time < position - 1)
        {
            record->event->length = position - time - 1;
            record->finished = true;
        }
        record = next;
    }
}

// Drops every held record, finished notes and controllers included, and frees their events.
void cTrackRecorder::DiscardHeldNotes()
{
    while (mHeld.GetFirst())
        Drop(mHeld.GetFirst());
}

void cTrackRecorder::MoveHeldToStart(int32_t position)
{
    const uint32_t touched = mTrack->GetTouchedControllers();
    for (cRecord* record = mHeld.GetFirst(); record;)
    {
        cRecord* next = record->GetNext();
        const cPatternEvent& event = *record->event;
        // Touched controllers are 32 bits, so ids 32 apart share one: 3 and 35 both test bit 3. A
        // note stays only while its key is down.
        const bool keep = event.IsController() ? (touched & (1u << (event.data3 % 32))) != 0 : !record->finished;
        if (keep)
            record->event->time = record->start = position;
        else
            Drop(record);
        record = next;
    }
}

// One delta for all records keeps the list in order. The start moves too, so a later note off
// still measures the right length.
void cTrackRecorder::ShiftHeld(int32_t delta)
{
    for (cRecord* record = mHeld.GetFirst(); record; record = record->GetNext())
    {
        record->event->time += delta;
        record->start += delta;
    }
}

// --- Commit ---

void cTrackRecorder::CommitUpTo(int32_t position)
{
    if (!mHeld.GetFirst())
        return;
    // Unfinished notes stay held through the count-in, so MoveHeldToStart can place them at its
    // end.
    if (gTransport.state == cTransport::kRecordCountIn)
    {
        // Nothing is filed before the downbeat: what was played and let go is lost.
        for (cRecord* record = mHeld.GetFirst(); record;)
        {
            cRecord* next = record->GetNext();
            if (record->finished)
                Drop(record);
            record = next;
        }
        return;
    }
    int32_t window = static_cast<int32_t>(gRecordQuantizeGrid.interval);
    if (window == 0)
        window = kFinestGridStep;
    // The list is sorted, so the first record at or past the position ends the walk. A note still
    // down is passed over and doesn't hold up finished ones behind it.
    for (cRecord* record = mHeld.GetFirst(); record && record->event->time < position;)
    {
        cRecord* next = record->GetNext();
        if (record->finished)
        {
            cPatternEvent* event = record->event;
            // Detaches the event from its record first, because Commit may free it or give it to
            // the pattern.
            ReturnRecord(record);
            Commit(event, position, window);
        }
        record = next;
    }
}

void cTrackRecorder::Commit(cPatternEvent* event, int32_t position, int32_t window)
{
    // A record shifted back by a loop jump may lie before the song's start.
    event->time = std::max(event->time, 0);
    cPatternInstance* part = mTrack->GetRecordPatternInstance(event->time, event->length, position);
    cPattern* pattern = part ? part->pattern : nullptr;
    // A full pattern refuses the event even where it could have been merged into an existing one.
    if (!pattern || pattern->count >= cPattern::kMaxEvents)
    {
        cPatternEvent::Free(event);
        return;
    }
    const int32_t session = CurrentSession();
    event->flags = static_cast<uint8_t>((session << cPatternEvent::kSessionShift) |
                                        (event->flags & cPatternEvent::kFlagController));
    // A shared pattern without a loop of its own repeats over the part's length.
    event->time = PositiveModulo(event->time - part->start, part->GetLoopLength());
    // The track's cursor helps the search only when it points into this same pattern.
    cPatternEvent* hint = mTrack->PlaysPattern(pattern) ? mTrack->GetCursor() : nullptr;
    cPatternEvent* at = pattern->FindInsertPosition(event->time, hint);
    cPatternEvent* existing = event->IsController() ? pattern->FindController(at, *event, window)
                                                    : pattern->FindNoteAt(at, *event);
    if (existing && (event->IsController() || existing->GetSession() == session))
    {
        // Played again in this pass (or a controller within one grid step): the newest value wins.
        if (event->IsController())
            existing->data1 = event->data1;
        existing->data2 = event->data2;
        cPatternEvent::Free(event);
        NotifyPatternEventChanged(kModelChanged, pattern, existing);
        return;
    }
    if (existing)
    {
        // The insert position must not be the event about to be removed, so it steps back to the
        // one before.
        if (at == existing)
            at = existing->previous;
        // Sent while the old event is still in the pattern and not yet freed.
        NotifyPatternEventChanged(kModelRemoved, pattern, existing);
        pattern->RemoveEvent(existing);
        CountChange();
        // The journal takes over the removed event; without a journal it is freed here.
        if (cRecordUndoJournal* journal = cRecordUndoJournal::GetInstance())
            journal->JournalRemovedEvent(existing, part);
        else
            cPatternEvent::Free(existing);
    }
    pattern->InsertAfter(event, at);
    CountChange();
    cRecordUndoJournal* journal = cRecordUndoJournal::GetInstance();
    if (journal && part->recordSessionId != session)
    {
        journal->GetEntry(part);
        journal->CountAddedEvent();
    }
    NotifyPatternEventChanged(kModelAdded, pattern, event);
}
