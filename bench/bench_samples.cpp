// Sample loading, Ogg Vorbis encoding and sample voices, each beside a
// general library or tool doing the same job, so the two read side by side:
// cSample::Load of a 60 s stereo WAV (16 and 24-bit) against libsndfile's
// sf_readf_short (goal: within 1.2x); ConvertToOgg at 128 kbit/s against
// "oggenc -b 128" in a child process (goal: within 1.2x); and one 220-frame
// device buffer of 64 interpolating stereo voices (goal: under 5 % of the
// 4.99 ms period, 250 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sndfile.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchRuns.h"
#include "audio/AudioBuffer.h"
#include "audio/Sample.h"
#include "audio/SamplePlayer.h"
#include "audio/WavFile.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"

// Times the program's own sample code against outside tools on input it makes itself. The first
// call to the shared workspace writes two WAV files into a temporary folder and mounts that
// folder; later calls reuse both. The load and encode pairs read those same files, one side
// through the program's classes, the other through libsndfile or a child process. The voice
// benchmark instead fills a one-second sample in memory and renders it into a mix buffer. The
// registrations at the end pick the unit and clock, and a set number of runs for the encoders.
extern char** environ;

namespace
{
constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 60;
constexpr int kVoices = 64;
constexpr uint32_t kDeviceFrames = 220;
constexpr uint32_t kBlockFrames = 128;

// Appends the low bytes of the value, lowest first, and drops the rest: 44100 (0xAC44) in four
// bytes becomes 44 AC 00 00.
void WriteLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

// A stereo WAV of two detuned sines with a little noise, at 16 or 24 bits.
void WriteTestWav(const std::string& path, uint16_t bits)
{
    const uint32_t frames = kRate * kSeconds;
    // Bytes per frame over both channels: 4 at 16 bits, 6 at 24.
    const uint16_t align = uint16_t(2 * bits / 8);
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data. At 16 bits that is 36 + 2646000 * 4 = 10584036.
    WriteLE(bytes, 36 + frames * align, 4);
    bytes += "WAVEfmt ";
    // The format chunk: 16 bytes long, tag 1 for PCM, two channels, then rate, bytes per second,
    // bytes per frame and bits per sample, in the order WAV fixes.
    WriteLE(bytes, 16, 4);
    WriteLE(bytes, 1, 2);
    WriteLE(bytes, 2, 2);
    WriteLE(bytes, kRate, 4);
    WriteLE(bytes, kRate * align, 4);
    WriteLE(bytes, align, 2);
    WriteLE(bytes, bits, 2);
    bytes += "data";
    WriteLE(bytes, frames * align, 4);
    // A fixed seed gives the same noise, and so the same file, on each run.
    uint32_t noise = 1;
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
        {
            noise = noise * 1664525u + 1013904223u;
            const double x = 0.4 * std::sin(i * (c ? 0.0631 : 0.0627)) + 0.01 * (int32_t(noise) / 2147483648.0);
            // The peak is at most 0.41 of full scale, so nothing clips. The value goes through
            // int32_t first because converting a negative double straight to unsigned is
            // undefined; the low two or three bytes are then the two's complement sample, so -2 at
            // 24 bits is written FE FF FF.
            WriteLE(bytes, uint32_t(int32_t(x * (bits == 16 ? 32767.0 : 8388607.0))), bits / 8);
        }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct cWorkspace
{
    cWorkspace()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-samples-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds
        // the real folder name afterwards.
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        registry.Mount(new File::cFileSystemDisk("Native", ""));
        registry.Mount(new File::cFileSystemDisk("Doc", folder.c_str()));
        WriteTestWav(folder + "/long16.wav", 16);
        WriteTestWav(folder + "/long24.wav", 24);
    }
    ~cWorkspace()
    {
        // Taking an error code keeps remove_all from reporting a failed cleanup by an exception,
        // which would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    cFileSystemRegistry registry;
};

cWorkspace& Workspace()
{
    // Built on the first call and kept until exit, so the files are written once however often the
    // library reruns a benchmark.
    static cWorkspace workspace;
    return workspace;
}

void LoadSample(benchmark::State& state, const char* name)
{
    // Called only for its effect: the files and mounts must exist before the loop, and their setup
    // must stay out of the timing.
    Workspace();
    for (auto _ : state)
    {
        cSample* sample = cSample::Load(name, 0);
        if (!sample)
        {
            state.SkipWithError(cSample::GetErrorText());
            return;
        }
        benchmark::DoNotOptimize(sample->GetData());
        sample->Release();
    }
}

void ReadWithSndfile(benchmark::State& state, const char* name)
{
    const std::string path = Workspace().folder + "/" + name;
    for (auto _ : state)
    {
        // sf_open wants the format field zero when it opens an ordinary file for reading.
        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file)
        {
            state.SkipWithError("libsndfile could not open the file");
            return;
        }
        // sf_readf_short counts frames, not values, so the buffer needs frames times channels. new
        // short[] leaves the memory unset, so no time goes into clearing it.
        std::unique_ptr<short[]> data(new short[size_t(info.frames) * size_t(info.channels)]);
        benchmark::DoNotOptimize(sf_readf_short(file, data.get(), info.frames));
        sf_close(file);
    }
}

void BM_SampleLoad16(benchmark::State& state) { LoadSample(state, "long16.wav"); }
void BM_SndfileRead16(benchmark::State& state) { ReadWithSndfile(state, "long16.wav"); }
void BM_SampleLoad24(benchmark::State& state) { LoadSample(state, "long24.wav"); }
void BM_SndfileRead24(benchmark::State& state) { ReadWithSndfile(state, "long24.wav"); }

void BM_ConvertToOgg128(benchmark::State& state)
{
    const std::string source = Workspace().folder + "/long16.wav";
    const std::string destination = Workspace().folder + "/ours.ogg";
    for (auto _ : state)
    {
        cWavFile wav;
        // The rate is in bits per second here, while oggenc below takes 128 in kilobits.
        if (wav.ConvertToOgg(source.c_str(), destination.c_str(), 128000) != cWavFile::kConvertDone)
            state.SkipWithError(wav.GetConversionError());
    }
}

void BM_OggencTool128(benchmark::State& state)
{
    const std::string source = Workspace().folder + "/long16.wav";
    const std::string destination = Workspace().folder + "/tool.ogg";
    for (auto _ : state)
    {
        const char* argv[] = {"oggenc", "-Q", "-b", "128", "-o", destination.c_str(), source.c_str(), nullptr};
        pid_t pid = -1;
        int status = -1;
        // A failed spawn ends the test before waitpid, so the unset pid is not waited on. A status
        // other than 0 covers both an error exit and a death by signal.
        if (posix_spawnp(&pid, "oggenc", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError("oggenc failed (vorbis-tools is installed by scripts/setup-deps)");
    }
}

// One device buffer (a 128 and a 92-frame block) of 64 looping stereo
// voices, each interpolating at its own pitch, as a full synthesizer plays.
void BM_SamplePlayers64(benchmark::State& state)
{
    Workspace();
    cSample* sample = cSample::Create("voices.wav", 16, 2, int32_t(kRate), int32_t(kRate));
    int16_t* data = reinterpret_cast<int16_t*>(sample->GetData());
    // The index runs over interleaved values, left and right in turn, hence twice the frame count.
    for (uint32_t i = 0; i < 2 * kRate; ++i)
        data[i] = int16_t(12000 * std::sin(i * 0.01));
    std::vector<std::unique_ptr<cSamplePlayer>> players;
    for (int v = 0; v < kVoices; ++v)
    {
        // Voices start once, outside the timing, and carry their state from one iteration to the
        // next.
        players.push_back(std::make_unique<cSamplePlayer>());
        players.back()->Start(sample, 0, int32_t(kRate), v % 4, 1, 0);
    }
    cAudioProcessInfo info;
    info.sampleRate = float(kRate);
    info.secondsPerSample = 1.0f / float(kRate);
    std::vector<float> mix(kBlockFrames * 2);
    cAudioBuffer block;
    for (auto _ : state)
    {
        for (uint32_t frames : {kBlockFrames, kDeviceFrames - kBlockFrames})
        {
            block.Describe(kAudioFormatFloat, frames, 2, mix.data());
            // Clears the whole buffer, so neither block starts from the output of the one before.
            std::fill(mix.begin(), mix.end(), 0.0f);
            for (int v = 0; v < kVoices; ++v)
                players[size_t(v)]->Render(info, block, true, 2, true, std::pow(2.0f, float(v % 24) / 12.0f) * 0.75f,
                                           0.5f, 0.5f, 0.5f, 0.5f);
            benchmark::DoNotOptimize(mix.data());
        }
    }
    // The players were started on this sample, so they go before the reference held here is
    // released.
    players.clear();
    sample->Release();
}
} // namespace

BENCHMARK(BM_SampleLoad16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SndfileRead16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleLoad24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SndfileRead24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertToOgg128)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();
// Wall time matters most here: the encoder works in a child process, whose CPU time the
// benchmark's own CPU clock would miss.
BENCHMARK(BM_OggencTool128)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();
BENCHMARK(BM_SamplePlayers64)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
