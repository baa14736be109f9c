// The mixer's hot paths: each effect unit on a stereo block (goals per
// stereo frame: reverb and chorus/delay 40 ns, waveshaper and lo-fi 20 ns,
// EQ and compressor 12 ns; "cpu_ms_per_s" is the unit's processor time per
// second of audio, for the EQ at most 0.1), and a whole device buffer of a busy mix through
// cMixer::RenderGraph as a share of the 4.99 ms period (goal under 2 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchCommand.h"
#include "audio/AudioBuffer.h"
#include "audio/Instrument.h"
#include "audio/WaveShaper.h"
#include "mixer/Effect.h"
#include "mixer/EffectRack.h"
#include "mixer/EffectRegistry.h"
#include "mixer/EffectUnits.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskInstrument.h"

namespace
{
// Times single effect units, then a whole mixer graph, all at 44100 Hz. The small benchmark
// functions only choose a unit and its settings; RunUnit creates it, posts the settings as events
// and feeds it the same sine block until the library has enough iterations. The graph benchmark
// puts sixteen cheap instruments on a desk, gives each strip and the master real units, and
// renders into a 16-bit buffer. Both paths hold a cUnits declared ahead of whatever owns effects,
// so the packages and shape tables go away last.
constexpr uint32_t kBlockFrames = 128;
constexpr uint32_t kDeviceFrames = 220;
// 220 / 44100 is about 4.99 ms, the time one device buffer lasts and so the 100 % mark of
// period_percent.
constexpr double kBufferPeriodSeconds = double(kDeviceFrames) / 44100.0;

cAudioProcessInfo MakeInfo(uint32_t frames)
{
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    info.secondsPerSample = 1.0f / 44100.0f;
    info.duration = float(frames) / 44100.0f;
    return info;
}

// The five units and their shape tables, for as long as a benchmark runs.
struct cUnits
{
    // The destructor undoes these two steps in reverse, so the shape tables exist for as long as
    // the packages are registered.
    cUnits()
    {
        BuildShapeTables();
        RegisterEffectPackages();
    }
    ~cUnits()
    {
        DeleteEffectPackages();
        FreeShapeTables();
    }
};

// One parameter change, with the value held as a float for both kinds. When integer is set,
// RunUnit casts it, so 7.0f is sent as the integer 7.
struct cSetting
{
    bool integer;
    uint32_t id;
    float value;
};

// Runs one unit, switched on with the settings given, over blocks of a
// sine and reports nanoseconds per stereo frame.
void RunUnit(benchmark::State& state, const char* shortName, std::vector<cSetting> settings)
{
    // Declared first so that it is destroyed last: the effect below is deleted while its package
    // is still registered.
    cUnits units;
    std::unique_ptr<cEffect> effect(gEffectRegistry->CreateEffect(shortName));
    effect->SetEnabled(true);
    for (const cSetting& s : settings)
        effect->PostEvent(s.integer ? MakeSetIntEvent(s.id, int32_t(s.value)) : MakeSetFloatEvent(s.id, s.value));
    // The sine peaks at 0.5 and advances 0.07 radians a frame, about 491 Hz. A block holds some
    // 1.4 cycles, so the repeated input jumps from about 0.25 back to 0 at each block border.
    std::vector<float> source(kBlockFrames * 2), block(kBlockFrames * 2);
    for (uint32_t f = 0; f < kBlockFrames; ++f)
        source[f * 2] = source[f * 2 + 1] = 0.5f * std::sin(0.07f * float(f));
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatFloat, kBlockFrames, 2, block.data());
    const cAudioProcessInfo info = MakeInfo(kBlockFrames);
    // Both clocks start after the unit is built and its settings are posted, so neither figure
    // includes the set-up.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        // The unit works on the block itself, so the input is restored each time; otherwise it
        // would process its own output again and again. The copy of 256 floats is part of the
        // measured time.
        block = source;
        buffer.data = block.data();
        effect->Process(info, buffer);
        benchmark::DoNotOptimize(block.data());
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With no iterations the divisions below would be by zero.
    if (state.iterations() == 0)
        return;
    // For example, 1,000,000 iterations are 128,000,000 frames: 2.56 s of wall time gives 20 ns
    // per frame. The same frames are about 2902 s of audio, so 0.29 s of processor time gives
    // about 0.1 ms per second.
    const double frames = double(state.iterations()) * kBlockFrames;
    state.counters["ns_per_frame"] = seconds / frames * 1e9;
    state.counters["cpu_ms_per_s"] = cpu * 1000.0 / (frames / double(info.sampleRate));
}

void BM_Reverb(benchmark::State& state) { RunUnit(state, "Q-HALLS", {}); }
BENCHMARK(BM_Reverb);

void BM_Chorus(benchmark::State& state) { RunUnit(state, "VELTRIX", {}); }
BENCHMARK(BM_Chorus);

// Uses the same unit as BM_Chorus, which keeps the defaults; the two events here are the whole
// difference between the runs.
void BM_CrossDelay(benchmark::State& state) { RunUnit(state, "VELTRIX", {{true, 0, 3.0f}, {false, 10, 0.7f}}); }
BENCHMARK(BM_CrossDelay);

void BM_Waveshaper(benchmark::State& state) { RunUnit(state, "9TH HARBOR", {{false, 2, 0.7f}, {false, 3, 0.7f}}); }
BENCHMARK(BM_Waveshaper);

void BM_LoFi(benchmark::State& state) { RunUnit(state, "9TH HARBOR", {{true, 1, 7.0f}, {false, 2, 0.5f}}); }
BENCHMARK(BM_LoFi);

void BM_ThreeBandEQ(benchmark::State& state)
{
    RunUnit(state, "EQ-3B", {{false, 3, 0.8f}, {false, 6, 0.3f}, {false, 8, 0.7f}, {true, 1, 1.0f}});
}
BENCHMARK(BM_ThreeBandEQ);

void BM_Compressor(benchmark::State& state) { RunUnit(state, "QDL-5", {{false, 3, 0.2f}}); }
BENCHMARK(BM_Compressor);

// Differs from BM_Compressor only by the integer event on parameter 6, so comparing the two
// results shows what that setting costs.
void BM_CompressorPeak(benchmark::State& state) { RunUnit(state, "QDL-5", {{false, 3, 0.2f}, {true, 6, 0.0f}}); }
BENCHMARK(BM_CompressorPeak);

// An instrument that costs next to nothing: a constant level into its block,
// sent to both returns.
class cCheapModule : public cAudioModule
{
public:
    cCheapModule(cInstrument* owner, float level) : cAudioModule(owner, 64), mLevel(level) {}
    int32_t Process(const cAudioProcessInfo&, cAudioBuffer& buffer) override
    {
        // Pending events are taken out at the start of each block, before any sample is written.
        DrainEvents();
        float* out = buffer.Floats();
        // Adds to the interleaved stereo samples instead of overwriting them, so whatever the
        // buffer already holds stays in the sum.
        for (uint32_t i = 0; i < buffer.frames * 2; ++i)
            out[i] += mLevel;
        return 0;
    }
    // The second argument is ignored, so the answer depends on the kind alone: 1.0 for 0, 0.5 for
    // 1 and 0.3 for anything else.
    float GetOutputValue(int32_t kind, int32_t) override { return kind == 0 ? 1.0f : (kind == 1 ? 0.5f : 0.3f); }

private:
    float mLevel;
};

class cCheapInstrument : public cInstrument
{
public:
    explicit cCheapInstrument(float level)
    {
        SetModule(new cCheapModule(this, level));
        AddChannel(new cMixerChannel(cMixerChannel::kKindInstrument, 2.4f, this, 0));
    }
    void Select() override {}
};

void BM_RenderGraphSixteenChannels(benchmark::State& state)
{
    cUnits units;
    cMixingDeskInstrument desk(nullptr);
    cMixer& mixer = *desk.GetMixer();
    const char* const inserts[] = {"QDL-5", "EQ-3B", "VELTRIX", "9TH HARBOR", "Q-HALLS"};
    std::vector<std::unique_ptr<cCheapInstrument>> instruments;
    for (int i = 0; i < 16; ++i)
    {
        instruments.push_back(std::make_unique<cCheapInstrument>(0.01f * float(i + 1)));
        // The cast holds because the constructor of cCheapInstrument adds exactly one channel, a
        // cMixerChannel.
        auto* strip = static_cast<cMixerChannel*>(instruments.back()->GetChannel(0));
        // The five units are dealt out in turn: channels 0, 5, 10 and 15 get the first, and each
        // other unit lands on three channels. With the two on the master, 18 inserts are in place.
        strip->insertRack.FindNode("SLOT1")->SetEffect(gEffectRegistry->CreateEffect(inserts[i % 5]), true);
        mixer.InsertChannels(instruments.back().get(), nullptr);
    }
    cEffectRack& master = mixer.GetMaster()->insertRack;
    master.FindNode("SLOT1")->SetEffect(gEffectRegistry->CreateEffect("EQ-3B"), true);
    master.FindNode("SLOT2")->SetEffect(gEffectRegistry->CreateEffect("QDL-5"), true);

    std::vector<int16_t> device(kDeviceFrames * 2);
    cAudioBuffer output;
    output.Describe(kAudioFormatS16, kDeviceFrames, 2, device.data());
    const cAudioProcessInfo info = MakeInfo(kDeviceFrames);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        mixer.RenderGraph(info, output, nullptr, nullptr);
        benchmark::DoNotOptimize(device.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For example, 10,000 buffers in 0.5 s are 50 microseconds each, about 1 % of the period.
    if (state.iterations() > 0)
        state.counters["period_percent"] = seconds / double(state.iterations()) / kBufferPeriodSeconds * 100.0;
    // The instruments are destroyed before the desk, being declared after it, so their channels
    // leave the mixer while they still exist.
    for (auto& instrument : instruments)
        mixer.RemoveChannels(instrument.get());
}
BENCHMARK(BM_RenderGraphSixteenChannels);
} // namespace

BENCHMARK_MAIN();
