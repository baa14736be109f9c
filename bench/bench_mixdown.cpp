// The whole mixdown of the shared reference song on one thread, as the
// mixdown job runs it: the song placed as the MIDI-file import places it
// (channel 1's notes in a free slot, channel c + 1 in slot c), read from a
// copy written here with libsmf in which the drum notes move onto the pads
// 48..63; the pad instrument on the default kit (unpacked from
// "Install.zip") in the drums' slot, the mixer's default sends; "Final Mix"
// with the tail on, written to bench-output/mixdown-reference-<case>.wav.
// Two arrangements: "family presets" (a factory preset of each melodic
// channel's family, the drums on the kit's matching pads) and "mono" (the
// synthesizer's first preset everywhere, the drums an octave up). A third
// case, "imported", is the 15-channel song `reference-song.py --wide`
// writes, taken into a new project by the song tools' import as a user
// takes it: every channel in its own slot on the synthesizer's first preset
// (a mono sub-bass), but channel 2, which meets the new project's pad
// instrument in slot 1. Each repetition renders once and, in the same run,
// a general software synthesizer renders the original file with a General
// MIDI sound font:
//   fluidsynth -ni -F out.wav -r 44100 -o synth.cpu-cores=1 <font> <song>
// Counters: "x_realtime" is the audio written over the wall time (goal: at
// least 100); "peer_x_realtime" the same for the peer; "x_peer" their ratio
// (goal: about 9); the "cpu_" counters the same over processor time, the
// figures to quote as the medians of the repetitions. The mix's level:
// "result" (0 written, 1 clipping detected), "clipped" (the samples at full
// scale), "peak_dBFS" and "rms_dBFS" (the louder side); the peer's render
// of the reference song peaks at -3.7 and holds -20.5 dB RMS.
// A second benchmark renders each arrangement without and with a reverb
// ("Q-HALLS") in the first insert slot of every instrument channel:
// "cpu_ms_per_s_per_reverb" is the processor time the reverbs add, per
// second of audio and per reverb (goal: at most 0.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "BenchReferenceSong.h"
#include "BenchRuns.h"
#include "MixdownLevels.h"
#include "mixer/EffectRack.h"
#include "mixer/EffectRegistry.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "project/ProjectSlots.h"
#include "sampler/Mixdown.h"
#include "sequencer/MIDIFileImportReport.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileSong.h"

namespace
{
constexpr double kRate = 44100.0;
const char* const kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* const kOutput = "User/Mixdowns/Reference.wav";
const char* const kWideSong = "reference-song-wide.mid";
const char* const kImportFolder = "User/MIDI Files";
// The case after the two arrangements: the wide song through the import.
constexpr int kImported = int(BenchReferenceSong::eArrangement::Mono) + 1;

std::filesystem::path BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::filesystem::path OutputFolder()
{
    const std::filesystem::path folder = BinFolder().parent_path() / "bench-output";
    std::filesystem::create_directories(folder);
    return folder;
}

BenchReferenceSong::cSongRig& Rig()
{
    static BenchReferenceSong::cSongRig rig(OutputFolder() / "mixdown-home",
                                            OutputFolder() / "reference-song-pads.mid");
    return rig;
}

// The audio seconds of a 16-bit stereo WAV file.
double WavSeconds(const std::filesystem::path& path)
{
    return double(MixdownLevels::ReadSamples(path).size()) / 2.0 / kRate;
}

// The peer's speed on a song in audio seconds per wall and per processor
// second, from one run; negative when it could not run.
cCommandTimes PeerSpeed(const std::string& song)
{
    if (!std::filesystem::exists(kSoundFont))
        return {};
    const std::filesystem::path out = OutputFolder() / "mixdown-peer.wav";
    const cCommandTimes t = TimeCommand(
        {"fluidsynth", "-ni", "-F", out.string(), "-r", "44100", "-o", "synth.cpu-cores=1", kSoundFont, song});
    if (t.wall <= 0.0 || t.cpu <= 0.0)
        return {};
    const double seconds = WavSeconds(out);
    return {seconds / t.wall, seconds / t.cpu};
}

// The fastest of three renders of the whole song, by processor time.
double BestRenderCpu(int32_t& result)
{
    double best = -1.0;
    for (int i = 0; i < BenchRuns(3); ++i)
    {
        cMixdown mixdown(0.0f, 1.0f, cDelegate());
        int32_t files = 0;
        const double start = ThreadCpuSeconds();
        result =
            mixdown.Render(cGenString(kOutput), cMixdown::kRegionEntireSong, cMixdown::kOutputFinalMix, true, &files);
        const double cpu = ThreadCpuSeconds() - start;
        best = best < 0.0 ? cpu : std::min(best, cpu);
    }
    return best;
}

// A reverb into the first insert slot of every instrument channel; how many.
int32_t InsertReverbs()
{
    cMixer* mixer = GetMixer();
    int32_t count = 0;
    for (int32_t i = 0; mixer && i < mixer->GetInputCount(); ++i)
        if (cEffectRackNode* slot = mixer->GetChannel(i)->insertRack.FindNode("SLOT1"))
        {
            slot->SetEffect(gEffectRegistry->CreateEffect("Q-HALLS"), true);
            ++count;
        }
    return count;
}

// The wide song through the song tools' import into a new project, at the
// file's tempo, as the import takes a file into an empty song.
bool Import(BenchReferenceSong::cSongRig& rig)
{
    rig.NewProject(0);
    const std::filesystem::path folder = rig.documents / kImportFolder;
    std::filesystem::create_directories(folder);
    std::error_code failed;
    std::filesystem::copy_file(std::filesystem::path(QUIL_BENCH_DATA_DIR) / kWideSong, folder / kWideSong,
                               std::filesystem::copy_options::overwrite_existing, failed);
    cGenString error;
    cMIDIFileSong* song = failed ? nullptr
                                 : LoadMIDIFile((std::string(kImportFolder) + "/" + kWideSong).c_str(), error);
    if (!song)
        return false;
    ApplyMIDIFileTempo(*song);
    cMIDIFileImportReport report;
    return ImportMIDIFileSong(song, false, &report) && report.notesImported == report.notesInFile;
}

// The song in the case state.range(0) names; false, the benchmark skipped,
// when it cannot be placed.
bool Arrange(benchmark::State& state)
{
    BenchReferenceSong::cSongRig& rig = Rig();
    if (state.range(0) == kImported)
    {
        state.SetLabel("imported");
        if (Import(rig))
            return true;
        state.SkipWithError("the wide reference song could not be imported");
        return false;
    }
    const auto arrangement = BenchReferenceSong::eArrangement(state.range(0));
    state.SetLabel(BenchReferenceSong::ArrangementName(arrangement));
    if (rig.ready && rig.Arrange(arrangement))
        return true;
    state.SkipWithError("no reference song, or a factory preset is missing");
    return false;
}

void BM_MixdownInsertReverbs(benchmark::State& state)
{
    if (!Arrange(state))
        return;
    int32_t result = -1;
    double dry = 0.0, wet = 0.0;
    int32_t reverbs = 0;
    for (auto _ : state)
    {
        dry = BestRenderCpu(result);
        reverbs = InsertReverbs();
        wet = BestRenderCpu(result);
        state.SetIterationTime(wet);
    }
    const double seconds = WavSeconds(Rig().documents / kOutput);
    if (result > cMixdown::kResultClipping || seconds <= 0.0 || reverbs == 0)
    {
        state.SkipWithError("the mixdown wrote no file, or the desk took no reverb");
        return;
    }
    state.counters["reverbs"] = reverbs;
    state.counters["cpu_x_realtime"] = seconds / wet;
    state.counters["cpu_x_realtime_without"] = seconds / dry;
    state.counters["cpu_ms_per_s_per_reverb"] = (wet - dry) * 1000.0 / seconds / double(reverbs);
}

const char* CaseName(int64_t which)
{
    if (which == kImported)
        return "imported";
    return which == int(BenchReferenceSong::eArrangement::Mono) ? "mono" : "family";
}

// Each repetition: one render of ours, then one of the peer on the same
// song, so that their ratio holds while the machine's load drifts.
void BM_MixdownReferenceSong(benchmark::State& state)
{
    if (!Arrange(state))
        return;
    BenchReferenceSong::cSongRig& rig = Rig();
    int32_t result = -1;
    cCommandTimes ours;
    for (auto _ : state)
    {
        cMixdown mixdown(0.0f, 1.0f, cDelegate());
        int32_t files = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        result =
            mixdown.Render(cGenString(kOutput), cMixdown::kRegionEntireSong, cMixdown::kOutputFinalMix, true, &files);
        ours.cpu = ThreadCpuSeconds() - cpuStart;
        ours.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ours.wall);
    }
    const std::filesystem::path written = rig.documents / kOutput;
    if (result > cMixdown::kResultClipping || !std::filesystem::exists(written))
    {
        state.SkipWithError("the mixdown wrote no file");
        return;
    }
    const double seconds = WavSeconds(written);
    const std::string copy = std::string("mixdown-reference-") + CaseName(state.range(0)) + ".wav";
    std::filesystem::copy_file(written, OutputFolder() / copy, std::filesystem::copy_options::overwrite_existing);
    const MixdownLevels::cLevels levels = MixdownLevels::MeasureFile(written);
    state.counters["result"] = result;
    state.counters["clipped"] = double(levels.Clips());
    state.counters["peak_dBFS"] = levels.PeakDb();
    state.counters["rms_dBFS"] = levels.RmsDb();
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] = seconds / ours.wall;
    state.counters["cpu_x_realtime"] = seconds / ours.cpu;
    const std::string peerSong = state.range(0) == kImported
                                     ? (std::filesystem::path(QUIL_BENCH_DATA_DIR) / kWideSong).string()
                                     : ReferenceSong::Path();
    // A quick entry leaves the peer out: its renders take longer than ours.
    if (BenchIsQuick())
        return;
    const cCommandTimes peer = PeerSpeed(peerSong);
    if (peer.wall < 0.0)
    {
        std::fprintf(stderr, "fluidsynth or %s is missing: scripts/setup-deps --bench installs them\n", kSoundFont);
        return;
    }
    state.counters["peer_x_realtime"] = peer.wall;
    state.counters["peer_cpu_x_realtime"] = peer.cpu;
    state.counters["x_peer"] = seconds / ours.wall / peer.wall;
    state.counters["cpu_x_peer"] = seconds / ours.cpu / peer.cpu;
}
} // namespace

BENCHMARK(BM_MixdownReferenceSong)
    ->ArgName("arrangement")
    ->Arg(int(BenchReferenceSong::eArrangement::FamilyPresets))
    ->Arg(int(BenchReferenceSong::eArrangement::Mono))
    ->Arg(kImported)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(BenchRuns(5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixdownInsertReverbs)
    ->ArgName("arrangement")
    ->Arg(int(BenchReferenceSong::eArrangement::FamilyPresets))
    ->Arg(int(BenchReferenceSong::eArrangement::Mono))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
