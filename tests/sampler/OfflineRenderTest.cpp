#include <gtest/gtest.h>

#include "audio/AudioModule.h"
#include "audio/FlushDenormals.h"
#include "audio/Instrument.h"
#include "audio/LFO.h"
#include "audio/Oscillator.h"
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

    int32_t Process(const cAudioProcessInfo&, cAudioBuffer&) override
    {
        DrainEvents();
        ++blocks;
        flushedBlocks += AreDenormalsFlushed() ? 1 : 0;
        return 0;
    }

    int blocks = 0;
    int flushedBlocks = 0;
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
    gNoiseRandom.Step();
    gLFORandom.Step();
    gLFORandom.Step();
    const cRandom noise = gNoiseRandom;
    const cRandom lfo = gLFORandom;
    {
        cOfflineRender render;
        ASSERT_TRUE(render.Quiet(desk.GetMixer()));
        EXPECT_EQ(gNoiseRandom.state, cRandom().state);
        EXPECT_EQ(gLFORandom.state, cRandom().state);
        gNoiseRandom.Step(); // what the render draws
        gLFORandom.Step();
        render.Restore();
    }
    EXPECT_EQ(gNoiseRandom.state, noise.state);
    EXPECT_EQ(gLFORandom.state, lfo.state);
}
