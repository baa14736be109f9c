/*
 * Plays a generated WAV through the audio manager on its driven clock and compares the device's
 * 16-bit output with the values written to the file. The module stands in the port's listener
 * list, renders its player into a float scratch block for each Process call and converts that
 * block into the device buffer. The module is added before Init, so the sample can start on the
 * first frame rendered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/DrivenOutput.h"
#include "SampleFiles.h"
#include "audio/AudioDevicePort.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/Sample.h"
#include "audio/SamplePlayer.h"
#include "audio/SampleConvert.h"

namespace
{
// Plays one sample once through a player, as the instruments will: float
// stereo into a scratch block, then the device's 16 bits.
class cSampleModule : public cAudioModuleBase
{
public:
    explicit cSampleModule(cSample* sample) : cAudioModuleBase(16)
    {
        mPlayer.Start(sample, 0, sample->GetFrames(), cSamplePlayer::kModeForward, 0, 0);
    }

    int32_t Process(const cAudioProcessInfo& info, cAudioBuffer& buffer) override
    {
        cAudioBuffer block;
        block.Describe(kAudioFormatFloat, buffer.frames, 2, mScratch);
        // Stereo rendering adds to what the block holds, so the previous block has to be cleared
        // first.
        std::fill_n(mScratch, buffer.frames * 2, 0.0f);
        mPlayer.Render(info, block, true, 2, true, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        FloatToInt16(mScratch, static_cast<int16_t*>(buffer.data), buffer.frames * 2);
        return 0;
    }

private:
    cSamplePlayer mPlayer;
    float mScratch[cAudioManager::kBlockFrames * 2] = {};
};
} // namespace

// The manager and port, on the driven clock, play a loaded WAV at ratio 1.0
// into the device buffers: they hold the sample's values from the first frame.
TEST(SamplePlaybackTest, ALoadedSamplePlaysThroughTheDeviceBuffersUnchanged)
{
    cSampleFolder folder;
    constexpr int kFrames = 22050;
    std::vector<int16_t> values;
    for (int i = 0; i < kFrames; ++i)
    {
        // Left and right follow different curves, so swapped channels or a shift by one frame
        // would show up as mismatches.
        values.push_back(int16_t(12000 * std::sin(i * 0.05) + (i % 2 ? 3 : -3)));
        values.push_back(int16_t(-9000 * std::cos(i * 0.031) + 1));
    }
    folder.Write("play.wav", SimpleWav(cWavFormat(), Samples16(values)));
    cSample* sample = cSample::Load("play.wav", 0);
    ASSERT_NE(sample, nullptr) << cSample::GetErrorText();

    cSampleModule module(sample);
    cAudioManager manager(cAudioManager::eClock::kDriven);
    manager.GetOutputPort()->AddListener(&module);
    cAudioSettings settings;
    settings.poolBufferCount = 8;
    ASSERT_TRUE(manager.Init(settings)) << manager.GetErrorText();
    cDrivenOutput output(manager);
    // The 220 frames past the end of the sample give the silence check something to look at.
    output.RenderFrames(kFrames + 220);
    manager.Shutdown();
    sample->Release();

    const std::vector<int16_t>& played = output.Samples();
    ASSERT_GT(played.size(), values.size());
    int mismatches = 0;
    // One step either way is allowed for the trip through float and back.
    for (size_t i = 0; i < values.size(); ++i)
        mismatches += std::abs(played[i] - values[i]) > 1 ? 1 : 0;
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::all_of(played.begin() + long(values.size()), played.end(), [](int16_t s) { return s == 0; }))
        << "silence after a one-shot";
}
