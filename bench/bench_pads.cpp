// The pad instrument under its heaviest live load: sixteen keys held with
// 1/16 repeat at 120 BPM on pads whose long releases keep all 32 voices busy,
// so every step steals, rendered through the instrument's three channels by
// the mixer per 220-frame device buffer, as a share of its 4.99 ms period
// (goal under 2 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/AudioEvent.h"
#include "audio/Transport.h"
#include "audio/WavFile.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/TriggerPadVoices.h"
#include "mixer/Mixer.h"
#include "mixer/MixingDeskInstrument.h"
#include "sequencer/Sequencer.h"

namespace
{
// Measures the mixer rendering a pad instrument whose voices are all kept in use. It writes
// sixteen tones to a scratch folder, loads one per pad, spreads the pads over three outputs, then
// queues a repeat length and sixteen notes that are never released. The sequencer is started and
// 400 buffers are rendered untimed, after which each iteration renders one more. The scratch
// folder has to exist before the pads load and the channels have to be on the mixer before
// rendering, so the order of the set-up matters.
constexpr uint32_t kDeviceFrames = 220;
constexpr double kBufferPeriodSeconds = double(kDeviceFrames) / 44100.0;
constexpr int32_t kSampleFrames = 88200; // two seconds, stereo
constexpr int32_t kSixteenthIndex = 5;

// Sixteen stereo tones in a scratch documents folder, removed afterwards.
class cScratchSamples
{
public:
    cScratchSamples()
    {
        // The process id in the name keeps two runs at the same time from writing to, or removing,
        // each other's folder.
        mFolder = (std::filesystem::temp_directory_path() / ("bench-pads-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(mFolder + "/User/Samples");
        mRegistry.Mount(new File::cFileSystemDisk("Native", ""));
        // WriteTone puts the files under this folder by native path, while the pads are given only
        // the relative path from Path, so loading depends on this mount.
        mRegistry.Mount(new File::cFileSystemDisk("Doc", mFolder.c_str()));
        AddDeletableRoot(mFolder.c_str());
        // Dividing by 4.0 keeps the fraction, so each pad has its own pitch: pad 0 is 110 Hz, pad
        // 1 is 137.5 Hz and pad 15 is 522.5 Hz.
        for (int32_t pad = 0; pad < 16; ++pad)
            WriteTone(Path(pad), 110.0 * (1.0 + pad / 4.0));
    }
    ~cScratchSamples()
    {
        ClearDeletableRoots();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    static std::string Path(int32_t pad) { return "User/Samples/Tone" + std::to_string(pad) + ".wav"; }

private:
    void WriteTone(const std::string& path, double hz) const
    {
        // Both sides carry the same sample, with a peak of 12000 that stays well inside the 16-bit
        // range.
        std::vector<int16_t> data(size_t(kSampleFrames) * 2);
        for (int32_t f = 0; f < kSampleFrames; ++f)
            data[size_t(f) * 2] = data[size_t(f) * 2 + 1] = int16_t(12000.0 * std::sin(2.0 * M_PI * hz * f / 44100.0));
        cWavFile wav;
        wav.SetFormat(44100, 16, 2);
        const std::string native = mFolder + "/" + path;
        if (wav.OpenWrite(native.c_str()))
        {
            // The length is in bytes: 88200 frames of two 16-bit samples are 352800.
            wav.WriteData(data.data(), uint32_t(data.size() * sizeof(int16_t)));
            wav.Close();
        }
    }

    std::string mFolder;
    cFileSystemRegistry mRegistry;
};

// Gives the event straight to HandleEvent, bypassing the PostEvent route that the notes take. The
// id packs the kind, the pad and the parameter into one address.
void SetPad(cTriggerPad& pads, int32_t pad, int32_t parameter, int32_t value)
{
    pads.HandleEvent(MakeSetIntEvent(
        cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(cTriggerPadSet::kKindPad, pad, parameter)), value));
}

void SetPadFloat(cTriggerPad& pads, int32_t pad, int32_t parameter, float value)
{
    pads.HandleEvent(MakeSetFloatEvent(
        cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(cTriggerPadSet::kKindPad, pad, parameter)), value));
}

void BM_SixteenRepeatingPadsStealing(benchmark::State& state)
{
    // Declared first so that the files and mounts outlive the instrument that loads from them.
    cScratchSamples samples;
    cSequencer sequencer;
    // Without a loop the position keeps running forward, so no jump back disturbs the repeats
    // however long the run lasts.
    sequencer.SetLoopEnabled(false);
    sequencer.SetTempo(120.0f);
    cTriggerPadInstrument instrument(nullptr, false);
    cTriggerPad& pads = *instrument.GetPads();
    cMixingDeskInstrument desk(nullptr);
    cMixer& mixer = *desk.GetMixer();
    for (int32_t pad = 0; pad < 16; ++pad)
    {
        pads.LoadPadSample(pad, cScratchSamples::Path(pad).c_str(), false);
        // Pads 0, 3, 6, 9, 12 and 15 go to bus 0, and buses 1 and 2 get five pads each.
        SetPad(pads, pad, cTriggerPadData::kParamBus, pad % 3);
        SetPad(pads, pad, cTriggerPadData::kParamTriggerMode, cTriggerPadData::kHold);
        // Gives transpositions from -2 to 2: pad 0 gets -2, pad 2 gets 0 and pad 4 gets 2, then
        // the pattern starts again.
        SetPad(pads, pad, cTriggerPadData::kParamTranspose, pad % 5 - 2);
        SetPadFloat(pads, pad, cTriggerPadData::kParamRelease, 0.8f);
    }
    for (int32_t bus = 0; bus < 3; ++bus)
        pads.HandleEvent(MakeSetIntEvent(cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(
                                             cTriggerPadSet::kKindOutput, bus, cTriggerPadOutput::kParamEnable)),
                                         1));
    mixer.InsertChannels(&instrument, nullptr);
    // Posted ahead of the notes so that it is queued before them. At 120 BPM a sixteenth lasts
    // 0.125 s, about 25 device buffers, so the average covers many buffers without a new step and
    // a few that start sixteen notes.
    pads.PostEvent(MakeSetIntEvent(cTriggerPad::kClassRepeatLength, kSixteenthIndex));
    for (int32_t pad = 0; pad < 16; ++pad)
    {
        cAudioEvent note;
        note.type = kAudioEventNoteOn;
        note.SetNote(uint8_t(48 + pad), 127);
        // The top byte holds the source and the low bits the key, 48 to 63, so each held note has
        // its own value.
        note.wordB = (kVoiceSourceMIDI << 24) | uint32_t(48 + pad);
        pads.PostEvent(note);
    }
    sequencer.Play(0);

    std::vector<int16_t> device(kDeviceFrames * 2);
    cAudioBuffer output;
    output.Describe(kAudioFormatS16, kDeviceFrames, 2, device.data());
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    info.secondsPerSample = 1.0f / 44100.0f;
    info.duration = float(kDeviceFrames) / 44100.0f;
    // Two seconds fill the voice pool before the timing starts.
    for (int i = 0; i < 400; ++i)
        mixer.RenderGraph(info, output, nullptr, &sequencer);
    // The clock starts after the 400 warm-up buffers, 88000 frames or about 2 s, which is some
    // sixteen repeat steps.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        mixer.RenderGraph(info, output, nullptr, &sequencer);
        benchmark::DoNotOptimize(device.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["period_percent"] = seconds / double(state.iterations()) / kBufferPeriodSeconds * 100.0;
    // Read before the sequencer stops, so it shows how many voices the timed load really kept
    // active; a low number would mean the percentage describes a lighter case.
    state.counters["busy_voices"] = pads.GetVoices().GetActiveCount();
    sequencer.Stop();
    // The instrument's channels leave the mixer while both objects are still alive.
    mixer.RemoveChannels(&instrument);
}
BENCHMARK(BM_SixteenRepeatingPadsStealing);
} // namespace

BENCHMARK_MAIN();
