#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "PadTestSupport.h"
#include "audio/AudioDevicePort.h"
#include "audio/AudioManager.h"
#include "audio/DrivenOutput.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/ScopedTransport.h"
#include "audio/Transport.h"
#include "mixer/Mixer.h"
#include "mixer/MixingDeskInstrument.h"
#include "mixer/UnitsFixture.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"

// Keys played on the pads while the song records, with note repeat off and
// on: the song must hold exactly what the pads played, each voice a key
// started one note where it sounded, and no note that never sounded. The
// engine runs on the driven clock, device buffer by device buffer, and the
// voices are read between buffers.
using namespace PadTest;

namespace
{
constexpr int32_t kSlot = 1;
// A waltz: its bars do not start on the half-note repeat's grid, which runs
// from the song's start.
constexpr int32_t kBeatsPerBar = 3;
constexpr int32_t kBar = 768;
constexpr int32_t kSecondBar = kBar;
constexpr int32_t kHat = kFirstNote + 2;
// A voice outlives the buffer that starts it, so none is missed.
constexpr int32_t kHitFrames = 8000;
// One device buffer (220 frames) is 2.55 ticks at 120 BPM: a key is taken,
// and its note filed, within one buffer of when the test plays it.
constexpr int32_t kBufferTicks = 3;
constexpr int32_t kSixteenth = 64;

struct cMode
{
    int32_t repeatIndex; // 0: note repeat off
    int32_t step;        // ticks between hits; with repeat off the record grid
    const char* name;
};

const cMode kOff = {0, kSixteenth, "off"};
const cMode kRepeat16th = {5, kSixteenth, "1/16"};
const cMode kRepeatHalf = {2, 512, "1/2"};

// A key as the pad grid plays it.
struct cKey
{
    int32_t note = 0;
    uint32_t id = 0;
    int32_t pressedAt = 0, releasedAt = 0; // the song's position
    int32_t releasePass = 0;               // loop passes before the release
};

// A voice a key started while the song recorded.
struct cVoiceHeard
{
    int32_t note;
    int32_t before, after; // the song's position around the buffer that started it
    int32_t pass;          // loop passes before it
    size_t key;
};

struct cNote
{
    int32_t note, time, length;
};

// The pads on slot 1 with a track to record into, mixed and played through
// an audio manager on the driven clock, in 3/4 at 120 BPM.
class cPadRecording
{
public:
    explicit cPadRecording(const cMode& mode) : mMode(mode)
    {
        mSequencer.SetTempo(120.0f);
        mSequencer.SetBeatsPerBar(kBeatsPerBar);
        mSequencer.SetLoopEnabled(false);
        gTransport.countInBars = 0;
        mFolder.Write("User/Samples/Hit.wav", LevelWav(kHitFrames, 0.2f));
        for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
            mPads.LoadPadSample(pad, "User/Samples/Hit.wav", false);
        mSlots.SetSlot(kSlot, &mInstrument, false);
        mTrack = new cTrack();
        mSequencer.InsertTrack(mTrack, kSlot, -1);
        mMixer.InsertChannels(&mInstrument, nullptr);
        mManager.GetOutputPort()->AddListener(&mMixer);
        cAudioSettings settings;
        settings.poolBufferCount = 8;
        mReady = mManager.Init(settings);
        mPads.PostEvent(MakeSetIntEvent(cTriggerPad::kClassRepeatLength, mode.repeatIndex));
        if (mReady)
            Render(4);
    }
    ~cPadRecording()
    {
        mManager.Shutdown();
        mManager.GetOutputPort()->RemoveListener(&mMixer);
        mMixer.RemoveChannels(&mInstrument);
        mSlots.SetSlot(kSlot, nullptr, false);
    }
    cPadRecording(const cPadRecording&) = delete;
    cPadRecording& operator=(const cPadRecording&) = delete;

    bool IsReady() const { return mReady; }
    const cMode& Mode() const { return mMode; }
    cSequencer& Sequencer() { return mSequencer; }

    // Device buffers, noting the voices each started while recording.
    void Render(int32_t buffers = 1)
    {
        for (int32_t i = 0; i < buffers; ++i)
        {
            const int32_t before = gTransport.position;
            mOutput.Render(1);
            const int32_t after = gTransport.position;
            const bool recording = gTransport.state.load() == cTransport::kRecording;
            if (recording && after < before)
                ++mPass;
            for (const cTriggerPadVoice* voice = mPads.GetVoices().GetOldestVoice(); voice; voice = voice->GetNext())
                if (mSeen.insert(voice->GetId()).second && recording && voice->GetId() >> 24 != kVoiceSourceSequencer)
                    mVoices.push_back({voice->GetNote(), before, after, mPass, KeyOf(voice->GetNote())});
        }
    }
    // Until the song, recording, has reached the position in the given loop
    // pass; false when it has not within two minutes of buffers.
    bool PlayTo(int32_t position, int32_t pass = 0)
    {
        for (int32_t i = 0; i < kBufferLimit; ++i)
        {
            if (gTransport.state.load() == cTransport::kRecording &&
                (mPass > pass || (mPass == pass && gTransport.position.load() >= position)))
                return true;
            Render();
        }
        return false;
    }
    // Until the count-in's clock has reached the tick.
    bool CountInTo(int32_t clock)
    {
        for (int32_t i = 0; i < kBufferLimit && gTransport.clock.load() < clock; ++i)
            Render();
        return gTransport.clock.load() >= clock;
    }
    size_t Press(int32_t note)
    {
        cKey key;
        key.note = note;
        key.id = MakeVoiceId(kVoiceSourceUser);
        key.pressedAt = gTransport.position;
        mKeys.push_back(key);
        Post(kAudioEventNoteOn, key);
        return mKeys.size() - 1;
    }
    void Release(size_t index)
    {
        cKey& key = mKeys[index];
        key.releasedAt = gTransport.position;
        key.releasePass = mPass;
        Post(kAudioEventNoteOff, key);
    }
    // Stops once the last key's note off has reached the song.
    void Stop()
    {
        Render(4);
        mSequencer.Stop();
        Render(4);
    }

    // Every note recorded on the pads' track, at its song position.
    std::vector<cNote> Notes() const
    {
        std::vector<cNote> notes;
        for (const cPatternInstance* part = mTrack->GetFirstPart(); part; part = part->next)
            for (const cPatternEvent* event = part->pattern ? part->pattern->head : nullptr; event; event = event->next)
                notes.push_back({event->data1, part->start + event->time, event->length});
        return notes;
    }
    const std::vector<cVoiceHeard>& Voices() const { return mVoices; }
    const std::vector<cKey>& Keys() const { return mKeys; }

private:
    static constexpr int32_t kBufferLimit = 120 * 44100 / 220;

    void Post(uint8_t type, const cKey& key)
    {
        cAudioEvent event = Note(type, key.note, type == kAudioEventNoteOn ? 100 : 0, key.id);
        event.slot = kSlot;
        mPads.PostEvent(event);
    }
    // The key of the pad held now, or the last one let go.
    size_t KeyOf(int32_t note) const
    {
        for (size_t i = mKeys.size(); i-- > 0;)
            if (mKeys[i].note == note)
                return i;
        return SIZE_MAX;
    }

    cMode mMode;
    cScopedTransport mTransport;
    cSampleFolder mFolder;
    cSequencer mSequencer;
    cInstrumentSlotTable mSlots;
    cTriggerPadInstrument mInstrument{nullptr, false};
    cTriggerPad& mPads = *mInstrument.GetPads();
    cTrack* mTrack = nullptr;
    cAudioManager mManager{cAudioManager::eClock::kDriven};
    cMixingDeskInstrument mDesk{nullptr};
    cMixer& mMixer = *mDesk.GetMixer();
    cDrivenOutput mOutput{mManager};
    bool mReady = false;
    int32_t mPass = 0;
    std::set<uint32_t> mSeen;
    std::vector<cVoiceHeard> mVoices;
    std::vector<cKey> mKeys;
};

// Where a voice's note belongs: a repeat's hit where it sounded, within the
// buffer that started it (from the loop's start when the loop wrapped in
// it); a key without repeat on the record grid's line nearest to that.
bool TimeFits(const cMode& mode, const cVoiceHeard& voice, int32_t time)
{
    const int32_t from = voice.after < voice.before ? gTransport.loopStart.load() : voice.before;
    if (mode.repeatIndex != 0)
        return time >= from && time <= voice.after;
    for (int32_t position = from; position <= voice.after; ++position)
        if (time == (position + mode.step / 2) / mode.step * mode.step)
            return true;
    return false;
}

// How long the voice's key played it: to the key's next hit, else to its
// release; a note still held when the loop wrapped ends at the loop's end.
int32_t LengthHeard(const cMode& mode, const std::vector<cVoiceHeard>& voices, const std::vector<int32_t>& times,
                    const std::vector<cKey>& keys, size_t index)
{
    const cVoiceHeard& voice = voices[index];
    const cKey& key = keys[voice.key];
    const int32_t loopEnd = gTransport.loopEnd;
    for (size_t next = index + 1; next < voices.size(); ++next)
        if (voices[next].key == voice.key)
            return (voices[next].pass > voice.pass ? loopEnd : times[next]) - 1 - times[index];
    if (key.releasePass > voice.pass)
        return loopEnd - 1 - times[index];
    if (mode.repeatIndex == 0)
        return key.releasedAt - key.pressedAt;
    return key.releasedAt - times[index];
}

// The song holds one note for each voice a key started while recording, at
// the voice's pitch and where it sounded, as long as its key played it, and
// nothing else.
void ExpectRecordedAsPlayed(const cPadRecording& recording)
{
    const cMode& mode = recording.Mode();
    const std::vector<cVoiceHeard>& voices = recording.Voices();
    std::vector<cNote> notes = recording.Notes();
    std::vector<bool> taken(notes.size(), false), recorded(voices.size(), false);
    std::vector<int32_t> times(voices.size(), 0);
    std::vector<int32_t> lengths(voices.size(), 0);
    for (size_t v = 0; v < voices.size(); ++v)
    {
        const cVoiceHeard& voice = voices[v];
        size_t match = notes.size();
        for (size_t n = 0; n < notes.size() && match == notes.size(); ++n)
            if (!taken[n] && notes[n].note == voice.note && TimeFits(mode, voice, notes[n].time))
                match = n;
        if (match == notes.size())
        {
            ADD_FAILURE() << mode.name << ": pad " << voice.note - kFirstNote + 1 << " sounded in (" << voice.before
                          << ", " << voice.after << "] and was not recorded there";
            continue;
        }
        taken[match] = recorded[v] = true;
        times[v] = notes[match].time;
        lengths[v] = notes[match].length;
    }
    for (size_t n = 0; n < notes.size(); ++n)
        EXPECT_TRUE(taken[n]) << mode.name << ": pad " << notes[n].note - kFirstNote + 1 << " recorded at "
                              << notes[n].time << " never sounded";
    for (size_t v = 0; v < voices.size(); ++v)
    {
        if (!recorded[v])
            continue;
        EXPECT_NEAR(lengths[v], LengthHeard(mode, voices, times, recording.Keys(), v), kBufferTicks)
            << mode.name << ": pad " << voices[v].note - kFirstNote + 1 << " at " << times[v];
    }
}

using NoteRepeatRecording = cRegisteredUnits;
} // namespace

// Taps shorter than a step, of about one step and of several steps, each
// pressed just after a step's line, mid-step and just before the next line,
// with note repeat off, 1/16 and 1/2, recorded over a loop of the song's
// bars from bar 2; the last key is held over the loop's end. A key that
// sounds first at the next line and is let go before it plays nothing and
// records nothing; one held over the loop's end goes on repeating from the
// loop's start, and is recorded there.
TEST_F(NoteRepeatRecording, EachVoiceAKeyStartedIsOneNoteWhereItSounded)
{
    for (const cMode& mode : {kOff, kRepeat16th, kRepeatHalf})
    {
        const int32_t step = mode.step;
        struct cTap
        {
            int32_t press, length;
        };
        std::vector<cTap> taps;
        int32_t position = kSecondBar;
        for (int32_t phase : {3, step / 2, step - 8})
            for (int32_t length : {step * 5 / 16, step, step * 7 / 2})
            {
                const int32_t line = (position + 2 * step) / step * step;
                taps.push_back({line + phase, length});
                position = line + phase + length;
            }
        const int32_t loopEnd = (position + 2 * kBar) / kBar * kBar;
        taps.push_back({loopEnd - step - step / 2, 3 * step - 20});

        cPadRecording recording(mode);
        ASSERT_TRUE(recording.IsReady());
        recording.Sequencer().SetLoopRange(kSecondBar, loopEnd);
        recording.Sequencer().SetLoopEnabled(true);
        recording.Sequencer().SetPosition(kSecondBar);
        recording.Sequencer().Record();
        for (size_t i = 0; i < taps.size(); ++i)
        {
            ASSERT_TRUE(recording.PlayTo(taps[i].press)) << mode.name << " " << i;
            const size_t key = recording.Press(i + 1 < taps.size() ? kFirstNote + int32_t(i % 2) : kHat);
            const int32_t release = taps[i].press + taps[i].length;
            const bool wraps = release >= loopEnd;
            ASSERT_TRUE(recording.PlayTo(wraps ? release - loopEnd + kSecondBar : release, wraps ? 1 : 0));
            recording.Release(key);
        }
        recording.Stop();
        // Without repeat every key sounds at once; with it the long holds strike again.
        if (mode.repeatIndex == 0)
        {
            EXPECT_EQ(recording.Voices().size(), taps.size());
        }
        else
        {
            EXPECT_GT(recording.Voices().size(), taps.size()) << mode.name;
        }
        ExpectRecordedAsPlayed(recording);
    }
}

// A key pressed in the count-in and held over the downbeat: what it played
// in the count-in is not recorded, and its first hit of the recording is
// recorded on the downbeat, where it sounds, though the repeat's grid has no
// line there.
TEST_F(NoteRepeatRecording, AKeyHeldOverTheEndOfTheCountInIsRecordedFromTheDownbeat)
{
    for (const cMode& mode : {kRepeat16th, kRepeatHalf})
    {
        cPadRecording recording(mode);
        ASSERT_TRUE(recording.IsReady());
        gTransport.countInBars = 1;
        recording.Sequencer().SetPosition(kSecondBar + 100);
        recording.Sequencer().Record();
        ASSERT_TRUE(recording.CountInTo(-kBar / 2));
        const size_t key = recording.Press(kHat);
        ASSERT_TRUE(recording.PlayTo(kSecondBar + 2 * mode.step + 100));
        recording.Release(key);
        recording.Stop();
        ASSERT_FALSE(recording.Voices().empty());
        EXPECT_EQ(recording.Voices()[0].before, kSecondBar) << mode.name << ": the first hit is the downbeat's";
        ExpectRecordedAsPlayed(recording);
    }
}

// Sixteen keys held together with 1/16 repeat: every step strikes sixteen
// pads at once, and the song records every hit.
TEST_F(NoteRepeatRecording, SixteenKeysHeldTogetherAreRecordedOnEveryStep)
{
    cPadRecording recording(kRepeat16th);
    ASSERT_TRUE(recording.IsReady());
    recording.Sequencer().SetPosition(kSecondBar);
    recording.Sequencer().Record();
    ASSERT_TRUE(recording.PlayTo(kSecondBar + 10));
    std::vector<size_t> keys;
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
        keys.push_back(recording.Press(kFirstNote + pad));
    ASSERT_TRUE(recording.PlayTo(kSecondBar + 4 * kSixteenth + 10));
    for (size_t key : keys)
        recording.Release(key);
    recording.Stop();
    EXPECT_EQ(recording.Voices().size(), 4u * cTriggerPad::kPadCount);
    ExpectRecordedAsPlayed(recording);
}
