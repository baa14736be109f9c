#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"
#include "DiskCapture.h"

// Captures written by hand as the disk device and the voice would leave
// them: SDL's own silent requests (64 frames here) before the voice's first,
// perhaps one more after its last, and the voice's list of dropouts.
namespace
{
constexpr uint32_t kRequest = 64;

class DiskCaptureTest : public ::testing::Test
{
protected:
    void TearDown() override { RemoveDiskCapture(mPath); }

    // The voice's frames: a ramp of sound, with the listed dropouts' silence
    // put in; SDL's requests of silence before and after.
    void Write(uint32_t before, uint32_t after, const std::vector<std::pair<uint64_t, uint64_t>>& dropouts,
               uint64_t deviceFrames, int listedMore = 0)
    {
        std::vector<int16_t> frames(2 * (before + deviceFrames + after), 0);
        int16_t value = 1;
        for (uint64_t frame = 0; frame < deviceFrames; ++frame)
        {
            bool silent = false;
            for (const auto& [at, length] : dropouts)
                silent = silent || (frame >= at && frame < at + length);
            if (silent)
                continue;
            frames[2 * (before + frame)] = value;
            frames[2 * (before + frame) + 1] = int16_t(-value);
            ++value;
        }
        std::ofstream(mPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 2));
        std::ofstream list(mPath + ".dropouts");
        list << "frames " << deviceFrames << "\nrequest " << kRequest << "\ndropouts "
             << dropouts.size() + size_t(listedMore) << "\n";
        for (const auto& [at, length] : dropouts)
            list << at << " " << length << "\n";
    }
    // Whether the capture's left channel counts up from 1 without a gap
    // after its leading silence.
    static bool Counts(const cDiskCapture& capture, size_t frames)
    {
        const std::vector<int16_t> left = capture.Left();
        size_t first = 0;
        while (first < left.size() && left[first] == 0)
            ++first;
        for (size_t i = 0; i < frames; ++i)
            if (first + i >= left.size() || left[first + i] != int16_t(1 + i))
                return false;
        return true;
    }

    const std::string mPath = TestScratchFolder() + "/disk-capture-" + std::to_string(getpid()) + ".raw";
};
} // namespace

TEST_F(DiskCaptureTest, DropoutsAreTakenOutWhereverSDLsOwnSilenceLeftTheList)
{
    struct cCase
    {
        uint32_t before, after;
    };
    for (const cCase c : {cCase{0, 0}, cCase{kRequest, 0}, cCase{3 * kRequest, kRequest}, cCase{0, kRequest}})
    {
        // Sound from frame 100 on; the queue ran dry inside a request and
        // again for two whole ones.
        Write(c.before, c.after, {{0, 100}, {200, 56}, {512, 128}}, 1024);
        const cDiskCapture capture(mPath);
        ASSERT_TRUE(capture.Whole()) << capture.Fault() << " " << c.before << " " << c.after;
        EXPECT_EQ(capture.Dropouts(), 3u);
        EXPECT_EQ(capture.Frames(), c.before + 1024 - 100 - 56 - 128 + c.after);
        EXPECT_TRUE(Counts(capture, 1024 - 100 - 56 - 128)) << c.before << " " << c.after;
        EXPECT_EQ(capture.FromFile(c.before + 150), c.before + 50);
        EXPECT_EQ(capture.FromFile(c.before + 220), c.before + 100) << "inside a dropout: where it was";
        EXPECT_EQ(capture.FromFile(c.before + 1024), c.before + 1024 - 284);
    }
}

TEST_F(DiskCaptureTest, ACaptureWithoutDropoutsIsReadAsWritten)
{
    Write(kRequest, kRequest, {}, 512);
    const cDiskCapture capture(mPath);
    EXPECT_TRUE(capture.Whole()) << capture.Fault();
    EXPECT_EQ(capture.Frames(), 512 + 2 * kRequest);
    EXPECT_EQ(capture.FromFile(300), 300u);
    EXPECT_TRUE(Counts(capture, 512));
}

// A capture that cannot be read as played says why, in the failure's words.
TEST_F(DiskCaptureTest, WhatCannotBeTakenOutIsAFault)
{
    const auto fault = [&] { return cDiskCapture(mPath).Fault(); };
    Write(0, 0, {{100, 28}}, 512, 1);
    EXPECT_NE(fault().find("dropped out 2 times, and only 1 are listed"), std::string::npos) << fault();

    Write(kRequest, 0, {{100, 28}}, 512);
    std::ofstream(mPath + ".dropouts", std::ios::app) << "50 10\n";
    EXPECT_NE(fault().find("is damaged"), std::string::npos) << fault();

    Write(0, 0, {{100, 28}}, 512);
    std::ofstream(mPath + ".dropouts") << "frames 512\nrequest 64\ndropouts 1\n300 28\n";
    EXPECT_NE(fault().find("not silence"), std::string::npos) << fault();

    // Silence at the listed place and a request later, with sound between:
    // SDL's last silent request may or may not follow the list's frames, so
    // either could be the dropout.
    Write(kRequest, kRequest, {{100, 28}, {164, 28}}, 512);
    std::ofstream(mPath + ".dropouts") << "frames 512\nrequest 64\ndropouts 1\n100 28\n";
    EXPECT_NE(fault().find("fit two places"), std::string::npos) << fault();

    std::remove((mPath + ".dropouts").c_str());
    EXPECT_NE(fault().find("was not closed"), std::string::npos) << fault();
}
