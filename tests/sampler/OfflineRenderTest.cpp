#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioModule.h"
#include "audio/FlushDenormals.h"
#include "audio/Instrument.h"
#include "audio/Metronome.h"
#include "audio/SoundRandom.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskInstrument.h"
#include "sampler/OfflineRender.h"

namespace
{
// Notes whether each block it renders runs with denormals flushed.
class cFlushProbe : public cAudioModule
{
public:
    explicit cFlushProbe(cInstrument* owner) : cAudioModule(owner, 64) {}

    int32_t Process(const cAudioProcessInfo& info, cAudioBuffer&) override
    {
        DrainEvents();
        ++blocks;
        flushedBlocks += AreDenormalsFlushed() ? 1 : 0;
        times.push_back(info.timeSeconds);
        return 0;
    }

    int blocks = 0;
    int flushedBlocks = 0;
    std::vector<double> times;
};

class cProbeInstrument : public cInstrument
{
public:
    cProbeInstrument()
    {
        SetModule(new cFlushProbe(this));
        AddChannel(new cMixerChannel(cMixerChannel::kKindInstrument, 2.4f, this, 0));
    }
    void Select() override {}
    cFlushProbe& Probe() const { return *static_cast<cFlushProbe*>(GetModule()); }
};
} // namespace

// A render on a job thread flushes denormals as the audio thread does, and
// leaves the thread's own mode as it found it.
TEST(OfflineRender, BlocksRenderWithDenormalsFlushedAndTheThreadKeepsItsMode)
{
    const bool before = AreDenormalsFlushed();
    cMixingDeskInstrument desk(nullptr);
    cMixer& mixer = *desk.GetMixer();
    cProbeInstrument instrument;
    mixer.InsertChannels(&instrument, nullptr);
    {
        cOfflineRender render;
        ASSERT_TRUE(render.Quiet(&mixer));
        const int quieting = instrument.Probe().blocks;
        for (int i = 0; i < 5; ++i)
        {
            render.RenderBlock(cOfflineRender::kBlockFrames, nullptr);
            EXPECT_EQ(AreDenormalsFlushed(), before);
        }
        EXPECT_EQ(instrument.Probe().blocks, quieting + 5);
        render.Restore();
    }
    EXPECT_GT(instrument.Probe().blocks, 5);
    EXPECT_EQ(instrument.Probe().flushedBlocks, instrument.Probe().blocks);
    EXPECT_EQ(AreDenormalsFlushed(), before);
    mixer.RemoveChannels(&instrument);
}

// A render draws from the sound's random generators as a program just
// started does, whatever live play drew before, and live play draws on
// afterwards where it left off.
TEST(OfflineRender, TheRenderDrawsAsAtStartUpAndLivePlayDrawsOnAfter)
{
    cMixingDeskInstrument desk(nullptr);
    gSoundRandom.noise.Step();
    gSoundRandom.lfo.Step();
    gSoundRandom.lfo.Step();
    const cSoundRandom live = gSoundRandom;
    {
        cOfflineRender render;
        ASSERT_TRUE(render.Quiet(desk.GetMixer()));
        EXPECT_EQ(gSoundRandom.noise.state, cRandom().state);
        EXPECT_EQ(gSoundRandom.lfo.state, cRandom().state);
        gSoundRandom.noise.Step(); // what the render draws
        gSoundRandom.lfo.Step();
        render.Restore();
    }
    EXPECT_EQ(gSoundRandom.noise.state, live.noise.state);
    EXPECT_EQ(gSoundRandom.lfo.state, live.lfo.state);
}

// A render's blocks are timed by the audio it has rendered since it
// started, not by the program clock: a free LFO then takes the same phases
// in every render, however fast the machine renders. Each render of one
// renderer starts its clock over, as each file of a stem run does.
TEST(OfflineRender, BlocksAreTimedByTheAudioRendered)
{
    cMixingDeskInstrument desk(nullptr);
    cMixer& mixer = *desk.GetMixer();
    cProbeInstrument instrument;
    mixer.InsertChannels(&instrument, nullptr);
    std::vector<double> renders[2];
    cOfflineRender render;
    for (std::vector<double>& times : renders)
    {
        ASSERT_TRUE(render.Quiet(&mixer));
        instrument.Probe().times.clear();
        for (const uint32_t frames : {128u, 92u, 128u})
            render.RenderBlock(frames, nullptr);
        times = instrument.Probe().times;
        render.Restore();
    }
    EXPECT_EQ(renders[0], renders[1]);
    ASSERT_EQ(renders[0].size(), 3u);
    EXPECT_LT(renders[0][0], 0.1);
    EXPECT_DOUBLE_EQ(renders[0][1] - renders[0][0], 128.0 / 44100.0);
    EXPECT_DOUBLE_EQ(renders[0][2] - renders[0][1], 92.0 / 44100.0);
    mixer.RemoveChannels(&instrument);
}

// A click still sounding when a render starts is silenced there, whatever
// the render's first blocks did with it (here none: without an audio
// manager's pool a click cannot decay).
TEST(OfflineRender, ARenderStartsWithTheMetronomeSilent)
{
    cMixingDeskInstrument desk(nullptr);
    gMetronome.Trigger(cMetronome::kBeatFirst, 0.7f);
    cOfflineRender render;
    ASSERT_TRUE(render.Quiet(desk.GetMixer()));
    EXPECT_EQ(gMetronome.GetEnvelope(), 0.0f);
    EXPECT_EQ(gMetronome.GetLevel(), 0.0f);
    render.Restore();
}
