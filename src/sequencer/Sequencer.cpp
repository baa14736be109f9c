/*
 * Runs the song's transport and its clock. AdvanceBlock moves it on by one audio block: it takes
 * in waiting events, then AdvanceSong goes through the count-in, stopped or playing path. While
 * playing, the sample position is what advances and the tick position is derived from it, so
 * whatever sets one must set the other. Transport calls and the block share gTransport under
 * mLock, and many locked methods call each other, so one thread must be able to take the lock
 * repeatedly. Recording opens a numbered session that marks what it adds, which is what
 * UndoRecording goes by.
 */
#include "sequencer/Sequencer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/AudioManager.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Metronome.h"
#include "audio/Transport.h"
#include "sequencer/BlockPool.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/PatternTable.h"
#include "sequencer/QuantizeSettings.h"
#include "sequencer/RecordUndoJournal.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
constexpr float kOneSixtieth = 0.016666668f;
constexpr int32_t kTicksPerBeat = cTransport::kTicksPerBeat;
constexpr float kMinTempo = 40.0f;
constexpr float kMaxTempo = 240.0f;
constexpr int32_t kMaxBeatsPerBar = 7;
// IDs run from 1 to 127, which fits the two 64-bit words of mCarriedSessionIds; 0 means no
// session.
constexpr int32_t kMaxSessionId = 127;
constexpr int32_t kFreeClockBars = 1024; // the stopped clock wraps after this many bars
// Free records a recording pass can take on the audio thread without allocating.
constexpr int32_t kReserveEvents = 1024;
constexpr int32_t kReserveParts = 128;
constexpr int32_t kReserveJournalEntries = 64;
// A live note reaches the song in two blocks: the one that drains the
// instrument's queue hands it on, the next files it from the sequencer's.
// With the buffer under way at the call, three buffers cover both.
constexpr uint32_t kLiveInputBuffers = 3;
constexpr auto kLiveInputWaitLimit = std::chrono::seconds(1);

// Float to whole samples or ticks, saturating instead of overflowing.
int32_t Truncate(float value)
{
    // Written as a negation so that a non-number lands here too and gives 0. The limit,
    // 2147483520, is the largest float below 2^31, so what passes both tests fits an int32_t.
    if (!(value > -2147483520.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

int32_t Round(float value) { return Truncate(value + 0.5f); }

bool IsCountIn(int32_t state)
{
    return state == cTransport::kPlayCountIn || state == cTransport::kRecordCountIn ||
           state == cTransport::kMetronomeCountIn;
}

// The count-in belongs to recording, so notes played just ahead of the downbeat are treated as
// recorded input.
bool IsRecording(int32_t state) { return state == cTransport::kRecording || state == cTransport::kRecordCountIn; }

bool RoutesToTrack(uint8_t type)
{
    return type == kAudioEventNoteOn || type == kAudioEventNoteOff || type == kAudioEventAllNotesOff ||
           type == kAudioEventReleaseLiveNotes || type == kAudioEventParamTouch || type == kAudioEventModuleParam;
}
} // namespace

cSequencer::cSequencer()
    : cAudioModule(nullptr, kEventCapacity)
    , cSingleton(this)
    , mPatternTable(std::make_unique<cPatternTable>())
{
    ApplyRecordQuantize(cQuantizeSettings());
    mTrackList = std::make_unique<cTrackList>();
    mJournal = std::make_unique<cRecordUndoJournal>();
    gTransport.state = cTransport::kStopped;
    gTransport.position = 0;
    gTransport.samplePosition = 0;
    gTransport.sampleRate = 44100;
    mInverseSampleRate = 1.0f / 44100.0f;
    gTransport.tempo = 120.0f;
    gTempoChanged.Raise();
    SetBeatsPerBar(4);
    gTransport.loopOn = 0;
    gTransport.loopStart = 0;
    gTransport.loopEnd = 4096;
    gTransport.countInBars = 1;
    gTransport.metronomeMode = 1;
    gTransport.metronomeLevel = 0.7f;
    gTransport.clockCounter = 0;
    gTransport.clock = 0;
    gTransport.eraseKeys = 0;
    gTransport.eraseAll = 0;
    // Comes last: it clears the journal, tracks and patterns made above, and its SetPosition
    // divides by the tempo and bar values. It also replaces the loop set above with four bars,
    // switched on.
    NewSong();
}

// The journal lets its parts go first, and the tracks theirs before the
// patterns are freed.
cSequencer::~cSequencer()
{
    mJournal->Clear();
    mTrackList.reset();
    mPatternTable.reset();
    mJournal.reset();
}

// --- Conversions ---

int32_t cSequencer::TicksFromSamples(int32_t samples) const
{
    // The beats per bar cancel out against the ticks per bar, so only the tempo matters: at 120
    // beats per minute, 44100 samples at 44100 Hz are one second, or about two beats of ticks.
    // Truncation is toward zero, so a sample count less than a tick below zero gives tick 0.
    const float tempo = gTransport.tempo.load();
    const float beats = static_cast<float>(gTransport.beatsPerBar.load());
    return Truncate(static_cast<float>(samples) * mInverseSampleRate * tempo * (kOneSixtieth / beats) *
                    gTransport.ticksPerBarFloat.load());
}

// The inverse of TicksFromSamples, but rounded: two beats at 120 beats per minute and 44100 Hz
// give 44100 samples.
int32_t cSequencer::SamplesFromTicks(int32_t ticks) const
{
    const float tempo = gTransport.tempo.load();
    const float beats = static_cast<float>(gTransport.beatsPerBar.load());
    const float ticksPerSecond = (kOneSixtieth / beats) * gTransport.ticksPerBarFloat.load() * tempo;
    return Round(static_cast<float>(ticks) / ticksPerSecond * static_cast<float>(gTransport.sampleRate.load()));
}

// --- The module ---

float cSequencer::GetParamFloat(uint32_t id) { return id == kParamTempo ? gTransport.tempo.load() : 0.0f; }

int32_t cSequencer::GetParamInt(uint32_t id)
{
    switch (id)
    {
    case kParamState:
        return gTransport.state;
    case kParamLoopOn:
        return gTransport.loopOn;
    case kParamLoopStart:
        return gTransport.loopStart;
    case kParamLoopEnd:
        return gTransport.loopEnd;
    case kParamPosition:
        return gTransport.position;
    case kParamEraseKeys:
        return gTransport.eraseKeys;
    case kParamEraseAll:
        return gTransport.eraseAll;
    default:
        return 0;
    }
}

void cSequencer::SetParamInt(uint32_t id, int32_t value)
{
    switch (id)
    {
    case kParamState:
        SetState(value);
        break;
    case kParamLoopOn:
        SetLoopEnabled(value != 0);
        break;
    case kParamLoopToggle:
        // The toggle ignores the value passed in.
        SetLoopEnabled(gTransport.loopOn == 0);
        break;
    case kParamLoopStart:
        SetLoopStart(value);
        break;
    case kParamLoopEnd:
        SetLoopEnd(value);
        break;
    case kParamPosition:
        SetPosition(value);
        break;
    case kParamEraseKeys:
        gTransport.eraseKeys = value != 0;
        break;
    case kParamEraseAll:
        gTransport.eraseAll = value != 0;
        break;
    default:
        break;
    }
}

int32_t cSequencer::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    gMetronome.Render(info, buffer);
    return 0;
}

// Live input goes to the selected track of its slot's group; auditions, MIDI
// transport messages and slots without tracks are left alone.
int32_t cSequencer::HandleEvent(const cAudioEvent& event)
{
    if (event.type == kAudioEventMIDITransport || (event.flags & kAudioEventFlagAudition))
        return 0;
    if (RoutesToTrack(event.type))
    {
        // The slot is used as the group's index, so one past the last group is dropped first.
        if (event.slot >= cTrackList::kGroupCount)
            return 0;
        const cTrackList::cGroup& group = mTrackList->GetGroup(event.slot);
        // An empty group has first equal to end, and its selected index is then not used.
        cTrack* track = group.first == group.end ? nullptr : mTrackList->GetTrack(group.selected);
        if (track)
            track->HandleLiveInput(event, gTransport.position, IsRecording(gTransport.state), gTransport.eraseKeys != 0,
                                   gTransport.eraseAll != 0);
    }
    else if (event.type == kAudioEventSetFloatParam && event.wordA == kParamTempo)
        SetTempo(std::bit_cast<float>(event.wordB));
    else if (event.type == kAudioEventSetIntParam)
        SetParamInt(event.wordA, static_cast<int32_t>(event.wordB));
    return 0;
}

bool cSequencer::Serialise(Base::cSerialise&, cInstrument*, cSampleRelocator*) { return true; }

// --- Transport ---

void cSequencer::ClearEraseFlags()
{
    gTransport.eraseKeys = 0;
    gTransport.eraseAll = 0;
}

// The session ID and the journal are left alone, so the recording can still be undone afterwards.
// The next StartRecordSession finds the session closed and takes a new ID.
void cSequencer::CloseRecordSession()
{
    mRecordSessionOpen = 0;
    mRecordWindowStart = mRecordWindowEnd = gTransport.position;
}

// The new state is stored first, so the tracks find it in the transport and get the old one as the
// argument.
void cSequencer::SetStateAndTell(int32_t state)
{
    const int32_t old = gTransport.state;
    gTransport.state = state;
    mTrackList->OnTransportStateChanged(old);
}

// The counter starts one sample before that many whole bars before zero.
void cSequencer::SetUpCountIn(int32_t bars)
{
    const float beats = static_cast<float>(gTransport.beatsPerBar.load());
    const float samples = static_cast<float>(int64_t(gTransport.sampleRate.load()) * bars);
    // One bar of 4 beats at 120 beats per minute and 44100 Hz is 88200 samples, so the counter
    // starts at -88201. With no bars it starts at -1, and the next block ends the count-in.
    gTransport.clockCounter = -1 - Truncate(beats * 60.0f / gTransport.tempo.load() * samples);
    gTransport.clock = TicksFromSamples(gTransport.clockCounter);
}

void cSequencer::StartRecordSession()
{
    cScopedLock lock(&mLock);
    const int32_t old = gTransport.state;
    gTransport.state = cTransport::kRecording;
    // A session still open goes on with its ID and window, as when recording passes through a
    // record count-in and back.
    if (!mRecordSessionOpen)
    {
        const int32_t position = gTransport.position;
        if (gTransport.loopOn)
        {
            // The window spans the loop, stretched to take in a position outside it: starting at
            // bar 0 with a loop over bars 4 to 8 gives bars 0 to 8.
            mRecordWindowStart = std::min(position, gTransport.loopStart.load());
            mRecordWindowEnd = std::max(gTransport.loopEnd.load(), position);
        }
        else
        {
            mRecordWindowStart = position;
            mRecordWindowEnd = position + gTransport.ticksPerBar;
        }
        mRecordSessionId = NextRecordSessionId();
        // IDs come round again after 127 sessions. Anything still carrying this one has to lose it
        // first, or undo would take old notes for new ones. The carried bit is set afterwards
        // because ForgetRecordSession clears it.
        if (IsSessionIdCarried(mRecordSessionId))
            ForgetRecordSession(mRecordSessionId);
        SetSessionIdCarried(mRecordSessionId, true);
        mJournal->BeginSession(mRecordSessionId);
        mRecordSessionOpen = 1;
    }
    // Held erasing carries on from a record count-in into the recording.
    if (old != cTransport::kRecordCountIn)
        ClearEraseFlags();
    mTrackList->OnTransportStateChanged(old);
}

void cSequencer::Play(int32_t countInBars)
{
    cScopedLock lock(&mLock);
    const int32_t state = gTransport.state;
    if (state == cTransport::kPlaying || state == cTransport::kPlayCountIn)
        return;
    // Kept for SetState, which is given no bar count when asked for a play count-in.
    mPlayCountInBars = countInBars;
    CloseRecordSession();
    ClearEraseFlags();
    // Only a stopped transport counts in; from recording or another count-in, playback starts at
    // once.
    if (state == cTransport::kStopped && countInBars > 0)
    {
        SetUpCountIn(countInBars);
        SetStateAndTell(cTransport::kPlayCountIn);
    }
    else
        SetStateAndTell(cTransport::kPlaying);
}

// After 127 comes 1, as 0 marks parts without a session.
int32_t cSequencer::NextRecordSessionId() const { return mRecordSessionId >= kMaxSessionId ? 1 : mRecordSessionId + 1; }

void cSequencer::SetSessionIdCarried(int32_t id, bool carried)
{
    // ID 70, for example, is bit 6 of the second word.
    const uint64_t bit = uint64_t(1) << (id % 64);
    if (carried)
        mCarriedSessionIds[id / 64] |= bit;
    else
        mCarriedSessionIds[id / 64] &= ~bit;
}

// Walks every event of every pattern and every part of every track, so callers check the carried
// bit first. Masking the flags with kFlagController clears all their other bits, the session among
// them.
void cSequencer::ForgetRecordSession(int32_t id)
{
    for (int32_t i = 0; i < mPatternTable->GetCount(); ++i)
        for (cPatternEvent* event = mPatternTable->GetPattern(i)->head; event; event = event->next)
            if (event->GetSession() == id)
                event->flags &= cPatternEvent::kFlagController;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        for (cPatternInstance* part = mTrackList->GetTrack(i)->GetFirstPart(); part; part = part->next)
            if (part->recordSessionId == id)
                part->recordSessionId = 0;
    // What undo would put back must not carry it either.
    mJournal->ForgetSession(id);
    SetSessionIdCarried(id, false);
}

void cSequencer::TopUpPools()
{
    cPatternEvent::TopUpPool(kReserveEvents);
    cPatternInstance::TopUpPool(kReserveParts);
    cRecordUndoJournal::TopUpPool(kReserveJournalEntries);
}

// Takes no lock itself but may walk the whole song, so the caller must hold mLock.
void cSequencer::PrepareRecording()
{
    TopUpPools();
    // Done here rather than on the audio thread when the session starts.
    const int32_t next = NextRecordSessionId();
    // With a session open the next ID isn't needed yet, as recording would carry on under the
    // current one.
    if (!mRecordSessionOpen && IsSessionIdCarried(next))
        ForgetRecordSession(next);
}

void cSequencer::Record()
{
    cScopedLock lock(&mLock);
    PrepareRecording();
    ClearEraseFlags();
    const int32_t state = gTransport.state;
    if (state == cTransport::kPlaying)
        StartRecordSession();
    // Tests the state from before the call above, so a punch-in from playback ends here too, as do
    // count-ins and a recording under way.
    if (state != cTransport::kStopped)
        return;
    const int32_t bar = gTransport.ticksPerBar;
    // Goes back to the start of the bar: a position 5 ticks into the third bar becomes two whole
    // bars. As that is always on a beat, SetPosition also leaves a click pending for the first
    // block.
    SetPosition(gTransport.position / bar * bar);
    const int32_t bars = gTransport.countInBars;
    if (bars == 0)
    {
        StartRecordSession();
        return;
    }
    SetUpCountIn(bars);
    SetStateAndTell(cTransport::kRecordCountIn);
}

void cSequencer::Stop()
{
    cScopedLock lock(&mLock);
    if (gTransport.state == cTransport::kStopped)
        return;
    CloseRecordSession();
    ClearEraseFlags();
    SetStateAndTell(cTransport::kStopped);
}

// Call it without holding mLock: AdvanceBlock needs the lock to file the notes being waited for.
void cSequencer::WaitForLiveInput() const
{
    if (!IsRecording(gTransport.state.load()))
        return;
    const cAudioManager* manager = cAudioManager::Get();
    if (!manager)
        return;
    const uint32_t until = manager->GetBuffersRendered() + kLiveInputBuffers;
    const auto limit = std::chrono::steady_clock::now() + kLiveInputWaitLimit;
    // The signed difference survives the counter wrapping round: at 4294967295 buffers the target
    // is 2, and the difference is still 3. A paused manager or the time limit ends the wait as
    // well.
    while (!manager->IsPaused() && int32_t(until - manager->GetBuffersRendered()) > 0 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void cSequencer::SetState(int32_t state)
{
    cScopedLock lock(&mLock);
    // The range test relies on kStopped being the lowest state and kMetronomeCountIn the highest.
    // Setting the current state again does nothing.
    if (state < cTransport::kStopped || state > cTransport::kMetronomeCountIn || state == gTransport.state)
        return;
    if (state == cTransport::kRecording)
    {
        StartRecordSession();
        return;
    }
    switch (state)
    {
    case cTransport::kPlayCountIn:
        SetUpCountIn(mPlayCountInBars);
        CloseRecordSession();
        break;
    // Unlike the play count-in, this leaves an open record session open, so the recording after it
    // continues the same one.
    case cTransport::kRecordCountIn:
        SetUpCountIn(gTransport.countInBars);
        break;
    case cTransport::kMetronomeCountIn:
        SetUpCountIn(1);
        break;
    default: // stopped or playing
        CloseRecordSession();
        break;
    }
    ClearEraseFlags();
    SetStateAndTell(state);
}

void cSequencer::SetPosition(int32_t ticks)
{
    cScopedLock lock(&mLock);
    gTransport.position = ticks;
    // The jump itself must not count as a beat change. A click comes at once only when the target
    // lies on a beat; otherwise the next beat brings it.
    mLastClickTick = ticks;
    gTransport.samplePosition = SamplesFromTicks(ticks);
    mTrackList->LocateAll(ticks);
    if (ticks % kTicksPerBeat == 0)
        mClickPending = 1;
}

void cSequencer::SetTempo(float beatsPerMinute)
{
    cScopedLock lock(&mLock);
    // A non-number counts as the slowest tempo.
    gTransport.tempo = beatsPerMinute >= kMinTempo ? std::min(beatsPerMinute, kMaxTempo) : kMinTempo;
    gTempoChanged.Raise();
    // The tick position is derived from the samples in each playing block, so without this the
    // song would jump. Two beats are 44100 samples at 120 beats per minute and 44100 Hz, but 88200
    // at 60.
    gTransport.samplePosition = SamplesFromTicks(gTransport.position);
}

void cSequencer::SetBeatsPerBar(int32_t beats)
{
    cScopedLock lock(&mLock);
    // At least 1, since the conversions divide by it. The sample position needs no update, because
    // the beats per bar cancel out in them.
    beats = std::clamp(beats, 1, kMaxBeatsPerBar);
    gTransport.beatsPerBar = beats;
    gTransport.ticksPerBar = beats * kTicksPerBeat;
    gTransport.ticksPerBarFloat = static_cast<float>(beats * kTicksPerBeat);
    gTransport.barsPerTick = 1.0f / static_cast<float>(beats * kTicksPerBeat);
}

void cSequencer::SetLoopEnabled(bool enabled)
{
    cScopedLock lock(&mLock);
    gTransport.loopOn = enabled ? 1 : 0;
    // WrapLoop only acts when a block crosses the loop end, so a position already at or past it
    // would play on outside the loop.
    if (enabled && gTransport.position >= gTransport.loopEnd)
        SetPosition(gTransport.loopStart);
}

void cSequencer::SetLoopStart(int32_t ticks)
{
    cScopedLock lock(&mLock);
    gTransport.loopStart = ticks;
    if (gTransport.loopOn && gTransport.position >= gTransport.loopEnd)
        SetPosition(ticks);
}

void cSequencer::SetLoopEnd(int32_t ticks)
{
    cScopedLock lock(&mLock);
    gTransport.loopEnd = ticks;
    if (gTransport.loopOn && gTransport.position >= ticks)
        SetPosition(gTransport.loopStart);
}

void cSequencer::SetLoopRange(int32_t start, int32_t end)
{
    cScopedLock lock(&mLock);
    // Stored before the end, so that a jump made by SetLoopEnd goes to the new start.
    gTransport.loopStart = start;
    SetLoopEnd(end);
}

// --- The block ---

void cSequencer::ApplySampleRate(int32_t sampleRate)
{
    const int32_t old = gTransport.sampleRate;
    if (sampleRate == old)
        return;
    // Keeps both counters at the same moment in time: 44100 samples at 44100 Hz become 48000 at
    // 48000 Hz. The tick values don't depend on the rate and stay.
    const float factor = static_cast<float>(sampleRate) / static_cast<float>(old);
    gTransport.sampleRate = sampleRate;
    mInverseSampleRate = 1.0f / static_cast<float>(sampleRate);
    gTransport.clockCounter = Round(static_cast<float>(gTransport.clockCounter) * factor);
    gTransport.samplePosition = Round(static_cast<float>(gTransport.samplePosition) * factor);
}

cTransportState cSequencer::AdvanceBlock(int32_t sampleRate, int32_t frames)
{
    cScopedLock lock(&mLock);
    mBlockStartClock = gTransport.clock;
    // There is no time to advance at a rate of 0 or below.
    if (sampleRate > 0)
    {
        const cKeepEmptyPoolBlocks noFreeingHere;
        ApplySampleRate(sampleRate);
        // Before the song moves, so live input is handled at the position where this block starts.
        DrainEvents();
        AdvanceSong(frames);
    }
    cTransportState transport = gTransport.Snapshot();
    // The block's start is held outside gTransport, so the snapshot gets it here. It can differ
    // from the clock before the call when the loop or the clock wraps.
    transport.blockStartClock = mBlockStartClock;
    return transport;
}

void cSequencer::AdvanceSong(int32_t frames)
{
    mTrackMetersAtRest = true;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
    {
        cTrack* track = mTrackList->GetTrack(i);
        track->DecayMeter(frames);
        // Stays true only if every track's meter has decayed to zero.
        mTrackMetersAtRest = mTrackMetersAtRest && track->GetMeter() <= 0.0f;
    }
    // A count-in that ends in this block goes straight on to playing, so the downbeat isn't a
    // block late.
    if (IsCountIn(gTransport.state) && !AdvanceCountIn(frames))
        return;
    if (gTransport.state == cTransport::kStopped)
    {
        AdvanceStopped(frames);
        return;
    }
    AdvancePlaying(frames);
    if (gTransport.position >= kSongEnd)
    {
        // SetPosition then takes back the overshoot, leaving the stopped song exactly at its end.
        Stop();
        SetPosition(kSongEnd);
    }
}

bool cSequencer::AdvanceCountIn(int32_t frames)
{
    // Beats still to go, counted down. In a bar of 4 the clock starts at about minus 4 beats; when
    // it passes that, 4 becomes 3 and the click is for beat 4, which is accented as a multiple of
    // the bar. Beats 3, 2 and 1 follow with the plain click.
    const int32_t previousBeat = -(gTransport.clock / kTicksPerBeat);
    gTransport.clockCounter = gTransport.clockCounter + frames;
    const int32_t clock = TicksFromSamples(gTransport.clockCounter);
    gTransport.clock = clock;
    if (clock < 0)
    {
        // Every beat of the count-in clicks, whatever the metronome mode.
        if (mClickPending || -clock / kTicksPerBeat != previousBeat)
            RequestClick(previousBeat);
        mClickPending = 0;
        return false;
    }
    const int32_t state = gTransport.state;
    if (state == cTransport::kMetronomeCountIn)
    {
        // This count-in never leads into playback; it starts over with another bar until the state
        // is changed.
        SetUpCountIn(1);
        mBlockStartClock = gTransport.clock;
        return false;
    }
    // The downbeat at the end of the count-in clicks in the block that plays it.
    mClickPending = 1;
    mLastClickTick = gTransport.position;
    if (state == cTransport::kPlayCountIn)
    {
        CloseRecordSession();
        ClearEraseFlags();
        SetStateAndTell(cTransport::kPlaying);
        return true;
    }
    // The state is still the record count-in here, which is how StartRecordSession knows to keep
    // the erase flags. The recorders are then given the position where recording starts for what
    // they held during the count-in.
    StartRecordSession();
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        mTrackList->GetTrack(i)->GetRecorder().MoveHeldToStart(gTransport.position);
    return true;
}

// Stopped, the clock runs on freely for the tempo-synced effects.
void cSequencer::AdvanceStopped(int32_t frames)
{
    const float beats = static_cast<float>(gTransport.beatsPerBar.load());
    const float rate = static_cast<float>(gTransport.sampleRate.load());
    // In samples: 4 beats at 120 beats per minute and 44100 Hz make 90316800.
    const int32_t wrap = Round(beats * 60.0f / gTransport.tempo.load() * kFreeClockBars * rate);
    int32_t counter = gTransport.clockCounter + frames;
    const bool wrapped = counter >= wrap;
    if (wrapped)
        counter -= wrap;
    gTransport.clockCounter = counter;
    gTransport.clock = TicksFromSamples(counter);
    // Otherwise the block would seem to start long after it ends.
    if (wrapped)
        mBlockStartClock = 0;
    // Keeps the standing position from looking like a beat change when playback starts.
    mLastClickTick = gTransport.position;
}

void cSequencer::AdvancePlaying(int32_t frames)
{
    const int32_t position = gTransport.position;
    mBlockStartClock = position;
    // Plays up to where the block starts; what lies between here and the new position is played by
    // the next block, or by WrapLoop if the loop ends in between.
    mTrackList->PlayUpTo(position);
    const int32_t mode = gTransport.metronomeMode;
    bool clicks;
    if (gTransport.state == cTransport::kRecording)
    {
        // While recording, any mode but 0 clicks; plain playback clicks only in mode 2.
        clicks = mode != 0;
        mRecordWindowStart = std::min(mRecordWindowStart, position);
        mRecordWindowEnd = std::max(mRecordWindowEnd, position);
    }
    else
    {
        clicks = mode == 2;
        // Without a recording the window follows the song, from the position to one bar ahead.
        mRecordWindowStart = position;
        mRecordWindowEnd = position + gTransport.ticksPerBar;
    }
    // Compares beat numbers rather than ticks, so a block that steps over the exact beat still
    // clicks.
    if (clicks && (mClickPending || position / kTicksPerBeat != mLastClickTick / kTicksPerBeat))
        RequestClick(position / kTicksPerBeat);
    mClickPending = 0;
    mLastClickTick = position;
    // Samples are added up and ticks worked out afresh from the total, so the rounding of single
    // blocks doesn't build up.
    gTransport.samplePosition = gTransport.samplePosition + frames;
    gTransport.position = TicksFromSamples(gTransport.samplePosition);
    WrapLoop();
    gTransport.clockCounter = gTransport.samplePosition.load();
    gTransport.clock = gTransport.position.load();
}

// Once per block at most: the events before the loop end are played, the
// tracks jump back and the overshoot carries into the next pass.
void cSequencer::WrapLoop()
{
    const int32_t end = gTransport.loopEnd;
    const int32_t position = gTransport.position;
    // mLastClickTick was just set to the block's start, so this wraps only if the block began
    // before the loop end and has reached it.
    if (!gTransport.loopOn || mLastClickTick >= end || position < end)
        return;
    const int32_t start = gTransport.loopStart;
    mBlockStartClock = start;
    // An event exactly on the loop end belongs after the loop and isn't played.
    mTrackList->PlayUpTo(end - 1);
    // The transport stands exactly on the loop start while the tracks relocate, and the overshoot
    // is added afterwards. With a loop from 0 to 4096, position 4100 becomes 0 and then 4.
    gTransport.position = start;
    mLastClickTick = start;
    gTransport.samplePosition = SamplesFromTicks(start);
    mTrackList->RelocateAll(start, end);
    gTransport.position = start + (position - end);
    gTransport.samplePosition = SamplesFromTicks(gTransport.position);
    if (start % kTicksPerBeat == 0)
        mClickPending = 1;
}

void cSequencer::RequestClick(int32_t beat)
{
    // Multiples of the bar get the accent, which works for song beats counting up and count-in
    // beats counting down.
    gMetronome.Trigger(beat % gTransport.beatsPerBar == 0 ? cMetronome::kBeatFirst : cMetronome::kBeatOther,
                       gTransport.metronomeLevel);
}

// --- Tracks ---

void cSequencer::CommitRecordedNotes()
{
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        mTrackList->GetTrack(i)->GetRecorder().CommitUpTo(gTransport.position);
    // Committing may have used up pool records, so the reserve is filled again for the rest of the
    // pass.
    TopUpPools();
}

bool cSequencer::UndoRecording()
{
    cScopedLock lock(&mLock);
    if (!mJournal->Undo())
        return false;
    // The journal leaves counting the change to its caller.
    ++gTransport.changeCounter;
    TopUpPools();
    return true;
}

int32_t cSequencer::InsertTrack(cTrack* track, int32_t slot, int32_t indexInGroup)
{
    cScopedLock lock(&mLock);
    const int32_t index = mTrackList->InsertTrack(track, slot, indexInGroup);
    UpdateAudibleTracks();
    return index;
}

cTrack* cSequencer::RemoveTrack(int32_t index)
{
    cScopedLock lock(&mLock);
    cTrack* track = mTrackList->RemoveTrack(index);
    // If the only solo track has gone, the normal ones become audible again.
    UpdateAudibleTracks();
    return track;
}

// A solo track is always heard, a normal one only while no track is solo, and any other state is
// silent.
bool cSequencer::AudibleByRule(const cTrack& track) const
{
    const int32_t state = track.GetMuteSolo();
    return state == cTrack::kSolo || (state == cTrack::kNormal && mSoloCount == 0);
}

void cSequencer::SetTrackMuteSolo(int32_t index, int32_t state)
{
    cScopedLock lock(&mLock);
    cTrack* track = mTrackList->GetTrack(index);
    if (!track || state < cTrack::kNormal || state > cTrack::kSolo)
        return;
    const bool wasSolo = track->GetMuteSolo() == cTrack::kSolo;
    const bool isSolo = state == cTrack::kSolo;
    if (wasSolo != isSolo)
    {
        const bool anyBefore = mSoloCount > 0;
        mSoloCount += isSolo ? 1 : -1;
        // The other tracks change only when the first solo comes or the last one goes. A second
        // solo, taking the count from 1 to 2, leaves them as they are, and muted tracks are passed
        // over.
        if (anyBefore != (mSoloCount > 0))
        {
            for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
            {
                cTrack* other = mTrackList->GetTrack(i);
                if (other != track && other->GetMuteSolo() == cTrack::kNormal)
                    other->SetAudible(mSoloCount == 0);
            }
        }
    }
    track->SetMuteSolo(state);
    // AudibleByRule reads the track's state and the solo count, so both are updated first.
    track->SetAudible(AudibleByRule(*track));
}

void cSequencer::UpdateAudibleTracks()
{
    cScopedLock lock(&mLock);
    // Counted afresh, in a pass of its own, because no track's audibility is known until all solos
    // are counted.
    mSoloCount = 0;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        mSoloCount += mTrackList->GetTrack(i)->GetMuteSolo() == cTrack::kSolo;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        mTrackList->GetTrack(i)->SetAudible(AudibleByRule(*mTrackList->GetTrack(i)));
}

void cSequencer::ReportPartPresets()
{
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    if (!slots)
        return;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
    {
        const cTrack* track = mTrackList->GetTrack(i);
        cInstrument* instrument = slots->GetInstrument(track->GetChannel());
        if (!instrument)
            continue;
        // Goes by part, so a preset used in several parts is reported once for each.
        for (const cPatternInstance* part = track->GetFirstPart(); part; part = part->next)
            if (part->HasProgramChange())
                instrument->AddUsedPreset(part->GetPresetId(), part->GetPresetKind());
    }
}

// --- The song ---

void cSequencer::NewSong()
{
    ClearSong();
    cScopedLock lock(&mLock);
    SetBeatsPerBar(4);
    gTransport.tempo = 120.0f;
    gTempoChanged.Raise();
    gTransport.state = cTransport::kStopped;
    gTransport.clockCounter = 0;
    gTransport.position = 0;
    mLastClickTick = 0;
    gTransport.samplePosition = 0;
    ApplyRecordQuantize(cQuantizeSettings());
    SetGridQuantizeSettings(cQuantizeSettings());
    gTransport.metronomeMode = 1;
    gTransport.metronomeLevel = 0.7f;
    gTransport.countInBars = 1;
    mPlayCountInBars = 0;
    UpdateAudibleTracks();
    gTransport.loopOn = 1;
    gTransport.loopStart = 0;
    // Needs the bar length set by SetBeatsPerBar above.
    gTransport.loopEnd = 4 * gTransport.ticksPerBar;
    SetPosition(0);
    ++gTransport.changeCounter;
}

void cSequencer::ClearSong()
{
    cScopedLock lock(&mLock);
    // Stops first, which closes the record session. The journal's entries point at parts and the
    // parts at patterns, so they are cleared in that order.
    Stop();
    mJournal->Clear();
    mTrackList->Clear();
    mPatternTable->ClearAll();
    mSoloCount = 0;
    // Nothing is left that carries a session.
    mCarriedSessionIds[0] = mCarriedSessionIds[1] = 0;
}
