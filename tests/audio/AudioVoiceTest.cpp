#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "BuildPaths.h"
#include "DiskCapture.h"
#include "ScopedEnv.h"
#include "audio/WaitUntil.h"
#include "platform/os/AudioVoice.h"

using namespace std::chrono_literals;

TEST(AudioVoiceTest, QueueCountsTheBufferInPlayAndWaitsAreTimed)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    cAudioVoice voice;
    ASSERT_TRUE(voice.Init(44100, 2, 16, false)) << voice.GetError();
    static int16_t buffers[3][440] = {};
    for (auto& buffer : buffers)
        EXPECT_TRUE(voice.Submit(buffer, sizeof(buffer)));
    EXPECT_EQ(voice.GetBuffersQueued(), 3u);

    // Stopped: nothing is consumed, and the wait gives up.
    voice.WaitForBufferEnd(0); // clear an earlier signal
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(voice.WaitForBufferEnd(100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);

    voice.Start();
    EXPECT_TRUE(voice.WaitForBufferEnd(1000));
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (voice.GetBuffersQueued() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(voice.GetBuffersQueued(), 0u);
    voice.Stop();

    for (auto& buffer : buffers)
        voice.Submit(buffer, sizeof(buffer));
    voice.Flush();
    EXPECT_EQ(voice.GetBuffersQueued(), 0u);
    voice.Release();
}

// A voice on the disk device whose queue runs dry between two buffers: the
// silence it plays there is listed as the one dropout, and the capture with
// it taken out plays the two buffers back to back. Silence before the first
// buffer and after the stop is no dropout.
TEST(AudioVoiceTest, TheDiskDeviceListsItsDropoutsAndTheCaptureTakesThemOut)
{
    const std::string path = TestScratchFolder() + "/voice-dropouts-" + std::to_string(getpid()) + ".raw";
    constexpr uint32_t kFrames = 300; // not a whole number of the device's requests
    static int16_t first[2 * kFrames], second[2 * kFrames];
    for (uint32_t i = 0; i < 2 * kFrames; ++i)
    {
        first[i] = int16_t(1 + i);
        second[i] = int16_t(-1 - int(i));
    }
    const auto fileBytes = [&] {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        return error ? uintmax_t(0) : bytes;
    };
    {
        cScopedDiskDevice device(path);
        cScopedEnv pace("SDL_DISKAUDIODELAY", "1");
        cAudioVoice voice;
        ASSERT_TRUE(voice.Init(44100, 2, 16, false)) << voice.GetError();
        voice.Start();
        ASSERT_TRUE(WaitUntil([&] { return fileBytes() > 3 * 4096; }, kStateWait)) << "silence before the stream";
        voice.WaitForBufferEnd(0);
        ASSERT_TRUE(voice.Submit(first, sizeof(first)));
        ASSERT_TRUE(WaitUntil([&] { return voice.GetBuffersQueued() == 0; }, kStateWait));
        // The device's writes reach the file a few requests at a time.
        const uintmax_t played = fileBytes();
        ASSERT_TRUE(WaitUntil([&] { return fileBytes() > played + 3 * 4096; }, kStateWait)) << "the queue ran dry";
        ASSERT_TRUE(voice.Submit(second, sizeof(second)));
        ASSERT_TRUE(WaitUntil([&] { return voice.GetBuffersQueued() == 0; }, kStateWait));
        voice.Stop();
        const uintmax_t stopped = fileBytes();
        ASSERT_TRUE(WaitUntil([&] { return fileBytes() > stopped + 3 * 4096; }, kStateWait)) << "silence when stopped";
        voice.Release();
    }

    const cDiskCapture capture(path);
    RemoveDiskCapture(path);
    ASSERT_TRUE(capture.Whole()) << capture.Fault();
    EXPECT_EQ(capture.Dropouts(), 1u);
    const std::vector<int16_t>& samples = capture.Samples();
    const auto begun = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(samples.end() - begun, long(4 * kFrames));
    std::vector<int16_t> expected(first, first + 2 * kFrames);
    expected.insert(expected.end(), second, second + 2 * kFrames);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), begun)) << "the two buffers back to back";
    EXPECT_TRUE(std::all_of(begun + long(expected.size()), samples.end(), [](int16_t s) { return s == 0; }));
}
