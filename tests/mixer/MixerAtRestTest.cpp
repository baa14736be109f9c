#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "MixerTestUtil.h"
#include "TestDesk.h"
#include "TestEffects.h"
#include "base/FrameRequest.h"
#include "mixer/EffectRegistry.h"

using namespace MixerTest;

// Over silence the mix is silence in every format, and the screen is asked
// for frames only while a meter has something to show: while anything
// sounds, while a tail decays and while the meters fall, then once more.
namespace
{
// A meter below -90 dB shows nothing: where the screen stops following it.
constexpr float kUnseenMeter = 3.1622763e-5f;
// Ten seconds of blocks: more than any fall or tail here takes.
constexpr int kBlockLimit = 10 * 44100 / int(kBlock);

class MixerAtRest : public testing::Test
{
protected:
    MixerAtRest()
    {
        mixer.InsertChannels(&unit, nullptr);
        unit.Module().idle = true;
    }
    ~MixerAtRest() override { mixer.RemoveChannels(&unit); }

    cStereoBlock Render()
    {
        cStereoBlock out;
        mixer.RenderGraph(MakeInfo(), out.buffer, nullptr, nullptr);
        return out;
    }

    // Renders blocks until the mixer is at rest, asking for no frame;
    // false when it never is.
    bool RenderUntilAtRest()
    {
        for (int block = 0; block < kBlockLimit; ++block)
        {
            Render();
            if (!TakeFrameRequest())
                return true;
        }
        return false;
    }

    float LoudestMeter() const
    {
        float loudest = 0.0f;
        for (int32_t position = -1; position < mixer.GetChannelCount(); ++position)
        {
            const cMixerChannel& channel = *mixer.GetChannel(position);
            loudest = std::max({loudest, channel.meterLeft, channel.meterRight});
        }
        return loudest;
    }

    void Sound(float level)
    {
        unit.Module().idle = false;
        unit.Module().level = level;
    }
    void Hush()
    {
        unit.Module().idle = true;
        unit.Module().level = 0.0f;
    }

    cMixingDeskInstrument desk{nullptr};
    cMixer& mixer = *desk.GetMixer();
    cUnitInstrument unit;
};
} // namespace

TEST_F(MixerAtRest, SoundAsksForFramesWhileTheMetersFallAndOnceMoreAtRest)
{
    ASSERT_TRUE(RenderUntilAtRest());
    for (int block = 0; block < 50; ++block)
    {
        Render();
        ASSERT_FALSE(TakeFrameRequest()) << "block " << block << " at rest asked for a frame";
    }

    Sound(0.5f);
    for (int block = 0; block < 10; ++block)
    {
        Render();
        ASSERT_TRUE(TakeFrameRequest()) << "block " << block << " sounding";
    }
    Hush();
    // Each block of the fall asks, and the first whose meters are all under
    // what the screen shows asks once more, for the frame that shows them
    // still; the next asks for none.
    std::vector<float> loudest;
    for (;;)
    {
        ASSERT_LT(loudest.size(), size_t(kBlockLimit)) << "the meters never came to rest";
        Render();
        if (!TakeFrameRequest())
            break;
        loudest.push_back(LoudestMeter());
    }
    ASSERT_GT(loudest.size(), 100u) << "a meter falls for more than a second of blocks";
    EXPECT_LT(loudest.back(), kUnseenMeter);
    EXPECT_GE(loudest[loudest.size() - 2], kUnseenMeter);
    for (int block = 0; block < 50; ++block)
    {
        Render();
        ASSERT_FALSE(TakeFrameRequest()) << "block " << block << " after the fall";
    }
}

// A mix of silence, in each format the device takes, is written as silence
// over whatever the buffer held; a mix of sound is not.
TEST_F(MixerAtRest, SilenceIsWrittenInEveryFormat)
{
    const struct
    {
        uint32_t format;
        uint32_t bytes;
    } formats[] = {{kAudioFormatS16, 2}, {kAudioFormatS24, 3}, {kAudioFormatS32Converted, 4}, {kAudioFormatFloat, 4}};
    const auto renderInto = [&](uint32_t format, uint32_t bytes) {
        std::vector<uint8_t> data(kBlock * 2 * bytes, 0xA5);
        cAudioBuffer out;
        out.Describe(format, kBlock, 2, data.data());
        mixer.RenderGraph(MakeInfo(), out, nullptr, nullptr);
        return data;
    };
    ASSERT_TRUE(RenderUntilAtRest());
    for (const auto& kind : formats)
    {
        const std::vector<uint8_t> silence = renderInto(kind.format, kind.bytes);
        EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](uint8_t b) { return b == 0; }))
            << "format " << kind.format;
    }
    Sound(0.25f);
    for (const auto& kind : formats)
    {
        const std::vector<uint8_t> sound = renderInto(kind.format, kind.bytes);
        EXPECT_FALSE(std::all_of(sound.begin(), sound.end(), [](uint8_t b) { return b == 0; }))
            << "format " << kind.format;
    }
}

// Sent into a return whose effect rings on, a burst keeps sounding after the
// strip has gone quiet: the tail is rendered as the effect makes it, a frame
// asked for each block, until it has decayed and the return sleeps.
TEST_F(MixerAtRest, AReturnsTailSoundsUntilItHasDecayed)
{
    cEffectRegistry registry;
    registry.AddPackage(new cTailEffectPackage());
    cEffectRackNode& slot = *mixer.GetReturn(0)->insertRack.FindNode("SLOT1");
    slot.InstallEffect("TEST-TAIL");
    slot.GetEffect()->SetEnabled(true);
    unit.Module().send1 = 1.0f;
    ASSERT_TRUE(RenderUntilAtRest());

    Sound(0.5f);
    unit.Module().burst = 8;
    Render();
    Hush();
    // The strip is silent from here; the return's one-pole tail keeps 0.999
    // of each frame in the next, at gains that no longer move.
    Render();
    for (int block = 0; block < 20; ++block)
    {
        const cStereoBlock out = Render();
        EXPECT_TRUE(TakeFrameRequest()) << "tail block " << block;
        ASSERT_GT(out.L(0), 0.0f) << "tail block " << block;
        for (uint32_t f = 1; f < kBlock; ++f)
            ASSERT_NEAR(out.L(f) / out.L(f - 1), 0.999f, 1e-5f) << "tail block " << block << ", frame " << f;
    }
    EXPECT_TRUE(RenderUntilAtRest());
    EXPECT_EQ(Render().Peak(), 0.0f);
}
