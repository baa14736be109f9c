#include "MixdownFixture.h"

#include <cstdlib>
#include <utility>

#include "BenchReferenceSong.h"
#include "audio/AudioBuffer.h"
#include "audio/SampleFiles.h"
#include "audio/AudioEvent.h"
#include "base/Clock.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadVoices.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "mixer/Effect.h"
#include "mixer/EffectRack.h"

using namespace MixdownTest;

// The reference song with a factory preset of each channel's family, mixed
// down as a musician mixes it: the same song gives the same file, whenever
// and wherever it is rendered, and its stems add up to its mix.
namespace
{
using BenchReferenceSong::eArrangement;

// Set in a program this test starts: it mixes the song down once into the
// file named here and stops.
const char* const kOtherProgramOutput = "QUIL_MIXDOWN_REPEAT_OUTPUT";
constexpr int32_t kRate = 44100;
constexpr uint32_t kBlockFrames = 128;
// Another song: the melodic channels a fourth up.
constexpr int32_t kOtherSongTranspose = 5;
constexpr int32_t kLiveSeconds = 3;
// The small project's synthesizer sound, in the project bank's last place.
constexpr int32_t kSoundBank = 7;
constexpr int32_t kSoundProgram = 63;
constexpr int32_t kSixteenthRepeat = 5;
constexpr int32_t kBeatTicks = 256;
constexpr int32_t kBeats = 8;
constexpr int32_t kPadNote = 48;     // the kit's kick
constexpr int32_t kHeldPadNote = 50; // held live, struck again on every step

using tTrackParts = std::vector<std::pair<cTrack*, cPatternInstance*>>;

class MixdownRepeat : public cContentMixdownFixture
{
protected:
    void TearDown() override
    {
        std::filesystem::remove(mSongCopy);
        cContentMixdownFixture::TearDown();
    }

    static cAnalogueSynthPackage* Synth()
    {
        return static_cast<cAnalogueSynthPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("Kest"));
    }
    static cTriggerPadPackage* Pads()
    {
        return static_cast<cTriggerPadPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("VRX"));
    }

    // A new project holding the song, as the renders' benchmark sets it up.
    bool ArrangeFamilyPresets()
    {
        cProject& project = *cProjectList::GetInstance()->GetCurrentProject();
        const cGenStringFixed<260> path(project.GetPath());
        project.NewDefault(path, 0);
        return BenchReferenceSong::Place(mSongCopy, Synth(), Pads(), eArrangement::FamilyPresets);
    }

    // The whole song into path; files gets the files written.
    static int32_t Render(const std::string& path, int32_t output, bool tail, int32_t& files)
    {
        cMixdown mixdown(0.0f, 1.0f, cDelegate());
        return mixdown.Render(cGenString(path.c_str()), cMixdown::kRegionEntireSong, output, tail, &files);
    }

    // The WAV file's bytes of the final mix, the tail on.
    static std::string MixDown()
    {
        const std::string path = "User/Mixdowns/Repeat.wav";
        int32_t files = 0;
        EXPECT_EQ(Render(path, cMixdown::kOutputFinalMix, true, files), cMixdown::kResultWritten);
        std::string bytes = ReadBytes(Native(path));
        std::filesystem::remove(Native(path));
        return bytes;
    }

    // In the program that MixDownInAnotherProgram starts, the first mixdown
    // is all that is asked: written where it is told, and true returned.
    static bool HandOverToTheStartingProgram(const std::string& first)
    {
        const char* out = std::getenv(kOtherProgramOutput);
        if (out)
            WriteBytes(out, first);
        return out != nullptr;
    }

    // The same mixdown by a program of its own: this test, run alone in a
    // new process, which writes its first mixdown where it is told.
    static std::string MixDownInAnotherProgram()
    {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        const std::string out = TestScratchFolder() + "/mixdown-repeat-" + std::to_string(getpid()) + ".wav";
        std::filesystem::remove(out);
        int status = -1;
        const std::string log = RunCommand(std::string(kOtherProgramOutput) + "='" + out + "' '" +
                                               std::filesystem::read_symlink("/proc/self/exe").string() +
                                               "' --gtest_filter=" + test.test_suite_name() + "." + test.name() +
                                               " 2>&1",
                                           &status);
        EXPECT_EQ(status, 0) << log;
        std::string bytes = ReadBytes(out);
        std::filesystem::remove(out);
        return bytes;
    }

    // Another song on the same instruments, played live for a few seconds:
    // blocks on the program clock, as the audio thread plays them. The
    // song's own parts wait off their tracks meanwhile.
    void PlayAnotherSongLive()
    {
        const tTrackParts kept = TakeParts();
        cMIDIFileSong song;
        ASSERT_TRUE(ReferenceSong::Read(mSongCopy.string(), song));
        int32_t slots[cMIDIFileSong::kChannelCount];
        int32_t transposes[cMIDIFileSong::kChannelCount];
        BenchReferenceSong::ChannelSlots(song, slots);
        for (int channel = 0; channel < cMIDIFileSong::kChannelCount; ++channel)
            transposes[channel] = channel == BenchReferenceSong::kDrumChannel ? 0 : kOtherSongTranspose;
        ReferenceSong::Place(song, slots, transposes);
        PlayLive(kLiveSeconds * kRate / int32_t(kBlockFrames));
        for (const auto& [track, part] : TakeParts())
            part->Release();
        cScopedLock lock(Sequencer().GetLock());
        for (const auto& [track, part] : kept)
            track->InsertPart(part);
    }

    // A small project that holds every piece of a render's known state. On
    // slot 2 the synthesizer sounds noise and a saw through a band-pass that
    // a free random-step LFO sweeps, through its own chorus, then through a
    // chorus on its desk strip, and sends to the second return, where a
    // chorus follows the desk's delay. On slot 1 the pads strike the kit's
    // kick on every beat, with note repeat on for held keys.
    bool ArrangeKnownStateProject()
    {
        cProject& project = *cProjectList::GetInstance()->GetCurrentProject();
        const cGenStringFixed<260> path(project.GetPath());
        project.NewDefault(path, 1);
        const int32_t id = kSoundBank << 8 | kSoundProgram;
        Synth()->GetStore().GetSingle(id) = KnownStateSound();
        cAudioEvent select;
        select.type = kAudioEventSelectPreset;
        select.wordA = uint32_t(kSoundBank);
        select.wordB = uint32_t(kSoundProgram);
        Slot(2)->GetModule()->HandleEvent(select);
        const bool choruses = InstallChorus(StripOfSlot(2).insertRack, "SLOT1") &&
                              InstallChorus(GetMixer()->GetReturn(1)->insertRack, "SLOT2");
        Slot(1)->GetModule()->HandleEvent(MakeSetIntEvent(cTriggerPad::kClassRepeatLength, kSixteenthRepeat));
        for (int32_t beat = 0; beat < kBeats; ++beat)
        {
            AddPart(2, beat * kBeatTicks, kBeatTicks, 45 + (beat % 4) * 7, kBeatTicks * 3 / 4);
            AddPart(1, beat * kBeatTicks, kBeatTicks, kPadNote, kBeatTicks / 4);
        }
        return choruses && Pads(1).GetSample(kPadNote - cTriggerPadVoices::kFirstNote);
    }

    // The small project played live, the metronome on and a pad key held
    // that note repeat strikes on every step; its last hit still sounds
    // when the next render starts.
    static void PlayKnownStateProjectLive()
    {
        const int32_t metronome = gTransport.metronomeMode;
        gTransport.metronomeMode = 2;
        cAudioEvent key;
        key.type = kAudioEventNoteOn;
        key.SetNote(kHeldPadNote, 100);
        key.wordB = MakeVoiceId(kVoiceSourceUser);
        Slot(1)->GetModule()->PostEvent(key);
        PlayLive(kLiveSeconds * kRate / int32_t(kBlockFrames));
        gTransport.metronomeMode = metronome;
    }

    const std::filesystem::path mSongCopy = TestScratchFolder() + "/mixdown-repeat-song-" + std::to_string(getpid()) +
                                            ".mid";

private:
    static cAnalogueSynthSingle KnownStateSound()
    {
        cAnalogueSynthSingle sound;
        sound.Osc.Osc1.Wave = kWaveNoise;
        sound.Osc.Osc2.Wave = kWaveSaw;
        sound.Osc.Mix = 0.5f;
        sound.Filter.Type = cFilterParams::kTypeBandPass;
        sound.Filter.Cutoff = 0.5f;
        sound.Filter.Q = 0.4f;
        // The filter's envelope would hold the cutoff at the top of its
        // range, past the LFO's reach.
        sound.FilterEnv.Amount = 0.0f;
        sound.LFO1.Shape = cLFOParams::kShapeRandomStep;
        sound.LFO1.Sync = cLFOParams::kSyncOff;
        sound.LFO1.Rate = 7.0f;
        sound.LFO1.Amount = 1.0f;
        sound.Mod.rows[cModMatrix::kSourceLFO1] = {cModMatrix::kDestFilter, 0, 40};
        sound.CD.Enable = 1;
        sound.Send2 = 0.5f;
        return sound;
    }

    static bool InstallChorus(cEffectRack& rack, const char* node)
    {
        cEffectRackNode* slot = rack.FindNode(node);
        if (!slot)
            return false;
        slot->InstallEffect("VELTRIX");
        if (!slot->GetEffect())
            return false;
        slot->GetEffect()->SetEnabled(true);
        return true;
    }

    static cMixerChannel& StripOfSlot(int32_t slot) { return *static_cast<cMixerChannel*>(Slot(slot)->GetChannel(0)); }
    static cTriggerPad& Pads(int32_t slot) { return *static_cast<cTriggerPad*>(Slot(slot)->GetModule()); }

    static tTrackParts TakeParts()
    {
        cScopedLock lock(Sequencer().GetLock());
        tTrackParts parts;
        for (int32_t i = 0; i < Tracks().GetCount(); ++i)
        {
            cTrack* track = Tracks().GetTrack(i);
            while (cPatternInstance* part = track->GetFirstPart())
            {
                track->RemovePart(part);
                parts.emplace_back(track, part);
            }
        }
        return parts;
    }

    static void PlayLive(int32_t blocks)
    {
        cMixer& mixer = *GetMixer();
        cAudioProcessInfo info;
        info.sampleRate = float(kRate);
        info.secondsPerSample = 1.0f / float(kRate);
        info.duration = float(kBlockFrames) / float(kRate);
        int16_t samples[kBlockFrames * 2] = {};
        cAudioBuffer buffer;
        buffer.Describe(kAudioFormatS16, kBlockFrames, 2, samples);
        Sequencer().SetPosition(0);
        Sequencer().Play(0);
        for (int32_t i = 0; i < blocks; ++i)
        {
            info.timeSeconds = GetSeconds();
            mixer.Process(info, buffer);
        }
        cScopedLock lock(Sequencer().GetLock());
        Sequencer().Stop();
    }
};

} // namespace

// One after the other in one program, after live play of another song on
// the same instruments, and in a program of its own: the same bytes.
TEST_F(MixdownRepeat, TheSongMixesDownToTheSameFileEveryTime)
{
    if (!std::filesystem::exists(ReferenceSong::Path()))
        GTEST_FAIL() << "no reference song at " << ReferenceSong::Path();
    ASSERT_TRUE(ArrangeFamilyPresets());
    const std::string first = MixDown();
    ASSERT_GT(first.size(), 44u + size_t(kRate) * 4 * 60) << "over a minute of audio";
    if (HandOverToTheStartingProgram(first))
        return;
    ExpectSameFile(MixDown(), first, "a second mixdown");
    PlayAnotherSongLive();
    ExpectSameFile(MixDown(), first, "a mixdown after live play");
    ExpectSameFile(MixDownInAnotherProgram(), first, "a mixdown in another program");
}

// Each stem pass plays every instrument as the final mix does, so the
// mixer-channel stems add up to the mix: within one LSB per stem, each file
// being rounded to 16 bits on its own. The sum holds because the mix is
// linear in its channels: the desk's master chain holds no effect (checked
// here) and its returns hold a reverb and a delay, which are linear; the
// mix stays below full scale, so nothing clips. The tail is off, so every
// file ends on the same block.
TEST_F(MixdownRepeat, TheMixerChannelStemsAddUpToTheFinalMix)
{
    if (!std::filesystem::exists(ReferenceSong::Path()))
        GTEST_FAIL() << "no reference song at " << ReferenceSong::Path();
    ASSERT_TRUE(ArrangeFamilyPresets());
    for (const cEffectRackNode* node = GetMixer()->GetMaster()->insertRack.GetFirst(); node; node = node->GetNext())
        ASSERT_EQ(node->GetEffect(), nullptr) << "the master chain holds " << node->GetName().CStr();

    int32_t files = 0;
    ASSERT_EQ(Render("User/Mixdowns/Mix.wav", cMixdown::kOutputFinalMix, false, files), cMixdown::kResultWritten);
    ASSERT_EQ(Render("User/Mixdowns/Stems", cMixdown::kOutputMixerChannels, false, files), cMixdown::kResultWritten);
    const std::vector<int16_t> mix = Samples(ReadBytes(Native("User/Mixdowns/Mix.wav")));
    const std::vector<std::string> names = FolderNames(Native("User/Mixdowns/Stems"));
    ASSERT_EQ(int32_t(names.size()), files);
    ASSERT_GE(names.size(), 7u) << "a stem per channel of the song";
    std::vector<int32_t> sum(mix.size(), 0);
    for (const std::string& name : names)
    {
        const std::vector<int16_t> stem = Samples(ReadBytes(Native("User/Mixdowns/Stems/" + name)));
        ASSERT_EQ(stem.size(), mix.size()) << name;
        for (size_t i = 0; i < stem.size(); ++i)
            sum[i] += stem[i];
    }
    const int32_t tolerance = int32_t(names.size());
    size_t worst = 0;
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::abs(sum[i] - mix[i]) > std::abs(sum[worst] - mix[worst]))
            worst = i;
    EXPECT_LE(std::abs(sum[worst] - mix[worst]), tolerance)
        << "frame " << worst / 2 << ": the stems add up to " << sum[worst] << ", the mix holds " << mix[worst];
}

// A small project that reaches every piece of a render's known state: the
// synthesizer's voices, noise, random-step LFO and chorus, the choruses on a
// desk strip and on a return, the pads with note repeat, the metronome and a
// preview sounding when a render starts. One mixdown after the other in one
// program, one after live play, and one in a program of its own: the same
// bytes.
TEST_F(MixdownRepeat, EveryPieceOfARendersKnownStateMixesDownTheSameEveryTime)
{
    ASSERT_TRUE(ArrangeKnownStateProject()) << "the choruses and the kit's kick are in place";
    const std::string first = MixDown();
    ASSERT_GT(first.size(), 44u + size_t(kRate) * 4 * 2) << "the song's two seconds and more";
    if (HandOverToTheStartingProgram(first))
        return;
    ExpectSameFile(MixDown(), first, "a second mixdown");
    PlayKnownStateProjectLive();
    cAuditionPlayer audition;
    ASSERT_TRUE(PlayPreviewLoop(audition));
    ExpectSameFile(MixDown(), first, "a mixdown after live play, a preview sounding");
    ExpectSameFile(MixDownInAnotherProgram(), first, "a mixdown in another program");
}
