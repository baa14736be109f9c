/*
 * Drives cAuditionPlayer from preview file to rendered block, with the test calling Render in
 * place of an audio thread. Most tests write a constant-level WAV into a temporary folder, start
 * it with PlayFile and render until the player goes idle, so levels and block counts can be worked
 * out by hand. With SetUseEffects the sound also passes through the effect rack, where a test
 * effect with a long tail shows when the rack is reset or allowed to ring out. The settings tests
 * save the rack with SerialiseSettings(false) and load it with true, including from damaged files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "MixerTestUtil.h"
#include "TestEffects.h"
#include "audio/AudioBufferPool.h"
#include "audio/Sample.h"
#include "audio/SampleFiles.h"
#include "audio/SampleRegistry.h"
#include "base/CriticalSection.h"
#include "base/SettingsFile.h"
#include "mixer/AuditionPlayer.h"
#include "mixer/EffectCompressor.h"
#include "mixer/EffectRegistry.h"

using namespace MixerTest;

namespace
{
// A stereo 16-bit WAV of frames frames, every sample at level.
std::string ConstantWav(uint32_t frames, int16_t level)
{
    // Two interleaved samples per frame, so one frame takes four bytes.
    return SimpleWav(cWavFormat(), Samples16(std::vector<int16_t>(frames * 2, level)));
}

class AuditionPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = MakePausedAudioManager();
        ASSERT_NE(manager, nullptr);
        // Slots install effects by short name, so both packages have to be registered before a
        // test asks for TEST-TAIL or QDL-5.
        registry.AddPackage(new cTailEffectPackage());
        registry.AddPackage(new cEffectCompressorPackage());
    }

    // Renders blocks until the preview ends; the blocks rendered, or -1.
    int RenderUntilIdle(int limit, std::vector<float>* left = nullptr)
    {
        // The result is the index of the block that found the player idle: 0 means that the first
        // block ended it. The limit keeps a preview that never ends from hanging the test.
        for (int i = 0; i < limit; ++i)
        {
            cStereoBlock block;
            player.Render(info, block.buffer);
            if (left)
                for (uint32_t f = 0; f < kBlock; ++f)
                    left->push_back(block.L(f));
            if (!player.IsActive())
                return i;
        }
        return -1;
    }

    cTailEffect* InstallTail()
    {
        cEffectRackNode* slot = player.GetRack().FindNode("SLOT1");
        slot->InstallEffect("TEST-TAIL");
        slot->GetEffect()->SetEnabled(true);
        // The cast relies on TEST-TAIL creating a cTailEffect; it gives tests access to the
        // effect's memory and reset count.
        return static_cast<cTailEffect*>(slot->GetEffect());
    }

    // Members are destroyed from the bottom up, so the player and its effects go before the
    // registry, and the audio manager goes last.
    std::unique_ptr<cAudioManager> manager;
    cSampleFolder folder;
    cEffectRegistry registry;
    cAuditionPlayer player;
    cAudioProcessInfo info = MakeInfo();
};
} // namespace

TEST_F(AuditionPlayer, AFilePlaysAtThePreviewGainAndEndsByItself)
{
    folder.Write("short.wav", ConstantWav(1000, 16384));
    EXPECT_EQ(gAuditionPlayer, &player);
    ASSERT_TRUE(player.PlayFile("short.wav"));
    EXPECT_TRUE(player.IsActive());
    std::vector<float> left;
    // Blocks are 128 frames: seven cover 896 and the eighth reaches 1024, past the sample's end at
    // 1000.
    EXPECT_EQ(RenderUntilIdle(100, &left), 8); // 1000 frames end in the 8th block; the 9th stops it
    // Half scale times the preview gain of 1.2 is about 0.6, from the first frame to the last with
    // no fade.
    EXPECT_NEAR(left[0], 16384.0f / 32767.0f * 1.2f, 1e-6f);
    EXPECT_NEAR(left[999], 16384.0f / 32767.0f * 1.2f, 1e-6f);
    EXPECT_EQ(left[1000], 0.0f);
    EXPECT_EQ(player.GetMeterLeft(), 0.0f); // no meters without the chain
}

TEST_F(AuditionPlayer, AFileThatCannotBeReadPlaysNothing)
{
    folder.Write("broken.wav", "RIFF....WAVE");
    EXPECT_FALSE(player.PlayFile("broken.wav"));
    EXPECT_FALSE(player.PlayFile("missing.wav"));
    EXPECT_FALSE(player.IsActive());
    // A failed read must leave no sample behind, whether the file is malformed or absent.
    EXPECT_EQ(player.GetSample(), nullptr);
}

TEST_F(AuditionPlayer, LongFilesAreCutToFourMegabytesOfWholeFrames)
{
    // 0x400000 / 4 is 1048576 frames of four bytes, exactly 4 MB; the extra 1000 frames are what
    // must be cut.
    folder.Write("long.wav", ConstantWav(0x400000 / 4 + 1000, 100));
    ASSERT_TRUE(player.PlayFile("long.wav"));
    ASSERT_NE(player.GetSample(), nullptr);
    EXPECT_EQ(player.GetSample()->GetFrames(), 0x400000 / 4);
    EXPECT_TRUE(player.GetSample()->IsTruncated());
}

// The decode ran under the audio manager's lock, holding up the audio thread
// for as long as a 4 MB file takes to read.
TEST_F(AuditionPlayer, AFileIsReadBeforeTheAudioLockIsTaken)
{
    folder.Write("locked.wav", ConstantWav(20000, 100));
    std::atomic<bool> played{false};
    std::thread caller;
    {
        // This thread plays the audio thread and holds the lock while another one calls PlayFile.
        // If reading needed the lock, the sample would not show up as loaded.
        cScopedLock audioThread(manager->GetLock());
        caller = std::thread([&] { played = player.PlayFile("locked.wav"); });
        // The deadline turns a blocked read into a failed check instead of an endless wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cSampleRegistry::IsLoaded("locked.wav") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(cSampleRegistry::IsLoaded("locked.wav"));
        EXPECT_FALSE(player.IsActive()); // the swap waits for the lock
    }
    // Joined only after the scope has given the lock back; inside it, PlayFile would wait for the
    // lock and this thread for PlayFile.
    caller.join();
    EXPECT_TRUE(played);
    EXPECT_TRUE(player.IsActive());
}

TEST_F(AuditionPlayer, ThroughTheChainATailPlaysOutAndThenItStops)
{
    folder.Write("hit.wav", ConstantWav(200, 32767));
    cTailEffect* tail = InstallTail();
    player.SetUseEffects(true);
    ASSERT_TRUE(player.PlayFile("hit.wav"));
    std::vector<float> left;
    const int blocks = RenderUntilIdle(2000, &left);
    // The sample lasts two blocks; the tail falls below 1e-4 after about
    // 16000 frames, then the rack holds on for one second.
    EXPECT_GT(blocks, 100 + 344);
    EXPECT_LT(blocks, 200 + 346);
    // The sample ended at frame 200, so what sounds at frame 5000 is tail alone.
    EXPECT_GT(std::fabs(left[5000]), 1e-3f);
    // A preview that ends by itself also switches the effects off again.
    EXPECT_FALSE(player.GetUseEffects());
    EXPECT_GE(tail->resets, 2); // started from a reset, reset again at the end
}

TEST_F(AuditionPlayer, MetersReadFullScaleDespiteThePreviewGain)
{
    folder.Write("loud.wav", ConstantWav(5000, 32767));
    player.SetUseEffects(true);
    ASSERT_TRUE(player.PlayFile("loud.wav"));
    cStereoBlock block;
    player.Render(info, block.buffer);
    // A full-scale sample leaves the player at 1.2 but must read 1.0, so the preview gain is kept
    // out of the meters.
    EXPECT_NEAR(player.GetMeterLeft(), 1.0f, 1e-4f);
    EXPECT_NEAR(player.GetMeterRight(), 1.0f, 1e-4f);
}

// With every pool buffer taken the preview was lost; it plays dry instead.
TEST_F(AuditionPlayer, WithAnEmptyPoolThePreviewPlaysDry)
{
    folder.Write("dry.wav", ConstantWav(5000, 16384));
    InstallTail();
    player.SetUseEffects(true);
    // Started before the pool is drained, so only rendering meets the shortage.
    ASSERT_TRUE(player.PlayFile("dry.wav"));
    cAudioBufferPool* pool = manager->GetBufferPool();
    std::vector<cAudioBufferPool::cHandle> taken;
    while (true)
    {
        // Acquire gives a handle without a node once nothing is left, which ends the loop.
        const cAudioBufferPool::cHandle handle = pool->Acquire(kAudioFormatFloat, kBlock, 2);
        if (!handle.node)
            break;
        taken.push_back(handle);
    }
    cStereoBlock block;
    player.Render(info, block.buffer);
    // The exact preview level shows that the sound skipped the rack, although effects are on and a
    // tail is installed.
    EXPECT_NEAR(block.L(100), 16384.0f / 32767.0f * 1.2f, 1e-6f);
    // The buffers go back while the manager that owns the pool is still alive.
    for (const auto& handle : taken)
        pool->Release(handle);
}

TEST_F(AuditionPlayer, ASecondPreviewStopsTheFirstWithoutItsTail)
{
    folder.Write("a.wav", ConstantWav(5000, 16384));
    folder.Write("b.wav", ConstantWav(5000, 8192));
    cTailEffect* tail = InstallTail();
    player.SetUseEffects(true);
    ASSERT_TRUE(player.PlayFile("a.wav"));
    cStereoBlock block;
    player.Render(info, block.buffer);
    // Makes sure the tail really holds sound, or the zero after the second PlayFile would prove
    // nothing.
    EXPECT_NE(tail->memory[0], 0.0f);
    ASSERT_TRUE(player.PlayFile("b.wav"));
    EXPECT_EQ(tail->memory[0], 0.0f);
    EXPECT_TRUE(player.GetUseEffects()); // kept by a new preview
    EXPECT_STREQ(player.GetSample()->GetPath(), "b.wav");
    // An explicit stop drops the sample and switches the effects off, whereas starting another
    // preview keeps them on.
    player.Stop(true);
    EXPECT_FALSE(player.GetUseEffects());
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(player.GetSample(), nullptr);
}

TEST_F(AuditionPlayer, SettingsKeepTheChain)
{
    player.GetRack().FindNode("SLOT2")->InstallEffect("QDL-5");
    ASSERT_TRUE(player.SerialiseSettings(false));
    EXPECT_NE(folder.Read("AuditionSettings.dat").find("<EffectRack>"), std::string::npos);
    // The first save has no older file to keep; the second one turns it into the backup.
    ASSERT_TRUE(player.SerialiseSettings(false));
    EXPECT_TRUE(folder.Exists("AuditionSettings.dat.bak"));

    cAuditionPlayer loaded;
    ASSERT_TRUE(loaded.SerialiseSettings(true));
    ASSERT_NE(loaded.GetRack().FindNode("SLOT2")->GetEffect(), nullptr);
    EXPECT_STREQ(loaded.GetRack().FindNode("SLOT2")->GetEffect()->GetPackage()->GetShortName(), "QDL-5");

    // An empty chain comes back empty.
    loaded.GetRack().RemoveEffects();
    ASSERT_TRUE(loaded.SerialiseSettings(false));
    // This player still has QDL-5 in SLOT2, so ending up empty shows that loading replaces the
    // rack and does not merge into it.
    ASSERT_TRUE(player.SerialiseSettings(true));
    EXPECT_EQ(player.GetRack().GetState(), cEffectRack::kStateEmpty);
}

TEST_F(AuditionPlayer, SettingsWithoutAFileOrWithoutTheDocumentsChangeNothing)
{
    player.GetRack().FindNode("SLOT1")->InstallEffect("QDL-5");
    // No file is a failure, but a readable file that lacks the rack is a success; in both cases
    // the installed effect stays.
    EXPECT_FALSE(player.SerialiseSettings(true));
    folder.Write("AuditionSettings.dat", "<Root FileVersion=\"1.0\"/>");
    EXPECT_TRUE(player.SerialiseSettings(true));
    EXPECT_NE(player.GetRack().FindNode("SLOT1")->GetEffect(), nullptr);
}

TEST_F(AuditionPlayer, ADamagedSettingsFileIsReadFromItsBackupAndReported)
{
    player.GetRack().FindNode("SLOT2")->InstallEffect("QDL-5");
    ASSERT_TRUE(player.SerialiseSettings(false));
    // Saved twice so that the backup holds the same complete rack before the main file is cut in
    // half.
    ASSERT_TRUE(player.SerialiseSettings(false));
    const std::string whole = folder.Read("AuditionSettings.dat");
    folder.Write("AuditionSettings.dat", whole.substr(0, whole.size() / 2));

    cAuditionPlayer loaded;
    // Capturing has to start before the load, and its text must be fetched before the next
    // capture, as only one can run at a time.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loaded.SerialiseSettings(true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"AuditionSettings.dat\" is damaged"), std::string::npos);
    ASSERT_NE(loaded.GetRack().FindNode("SLOT2")->GetEffect(), nullptr);

    // Without the backup only the cut file is left. The rack is emptied first, so a half-read
    // effect would show up in its state.
    std::filesystem::remove(folder.Doc("AuditionSettings.dat.bak"));
    player.GetRack().RemoveEffects();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.SerialiseSettings(true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("using the defaults"), std::string::npos);
    EXPECT_EQ(player.GetRack().GetState(), cEffectRack::kStateEmpty);
    TakeSettingsDamageNotice();
}

// The sampler keeps the preview on its selection: a new range and a frame to
// go on from, set under the audio manager's lock; a voice that just reached
// its end plays again from the frame.
TEST_F(AuditionPlayer, ThePreviewPlaysOnFromAFrameWithinANewRange)
{
    cSample* sample = cSample::Create("ramp.wav", 16, 1, 44100, 2000);
    ASSERT_NE(sample, nullptr);
    int16_t* data = reinterpret_cast<int16_t*>(sample->GetData());
    // Each frame holds its own index, so dividing the output by the scale of one step tells which
    // frame was played.
    for (int16_t f = 0; f < 2000; ++f)
        data[f] = f;
    player.PlaySample(sample, 0, 0, cAuditionPlayer::kEndOfSample, 0);
    // Gives up the test's own reference; the preview goes on playing from the player's.
    sample->Release();
    const float unit = 1.2f / 32767.0f;
    auto renderFirst = [&]() {
        cStereoBlock block;
        player.Render(info, block.buffer);
        return block.L(0) / unit;
    };
    EXPECT_NEAR(renderFirst(), 0.0f, 0.01f);
    {
        cScopedLock lock(manager->GetLock());
        player.SetPlayRange(1000, 1100);
        player.SetPlayPosition(1050);
    }
    // From 1050 only 50 frames remain before the range ends at 1100, fewer than one block, so the
    // voice reaches its end within this render.
    EXPECT_NEAR(renderFirst(), 1050.0f, 0.01f);
    EXPECT_EQ(player.GetPosition(), 1000) << "50 frames to the range's end, then back at its start";
    EXPECT_TRUE(player.IsActive());
    {
        cScopedLock lock(manager->GetLock());
        // Setting a position again is what brings the finished voice back before the next block
        // would stop the player.
        player.SetPlayPosition(1000);
    }
    EXPECT_NEAR(renderFirst(), 1000.0f, 0.01f);
    // The range of 100 frames fitted into the block just rendered, so the very next one finds
    // nothing to play and returns index 0.
    EXPECT_EQ(RenderUntilIdle(10), 0) << "the range played once";
}
