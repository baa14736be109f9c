#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ScopedEnv.h"
#include "audio/StereoFrames.h"

// What SDL's disk audio device wrote to its file, read as the engine played
// it. A render thread held off by a busy machine leaves the device with no
// buffer, and the device plays silence in its place (a dropout): every later
// frame moves, and a sound may split in two. The program's voice lists its
// dropouts beside the file when it closes the device ("<file>.dropouts", in
// the frames the device took since it opened). A capture read after that has
// them taken out, so it holds the frames the engine rendered, in order, and a
// frame counted in the file while the device played (its size at the time)
// is found again with FromFile.
//
// The list counts from the first request the voice filled; SDL writes a few
// silent requests of its own before that, and may write one more after the
// last as it closes. So the list is placed where every dropout it names is
// silence in the file; should two places fit and read differently, or
// anything else not fit, the capture is not whole and Fault says why.
class cDiskCapture
{
public:
    explicit cDiskCapture(const std::string& path)
    {
        const std::optional<std::string> bytes = FileBytes(path);
        mSamples.resize(bytes.value_or("").size() / (2 * sizeof(int16_t)) * 2);
        if (bytes)
            std::copy_n(bytes->data(), mSamples.size() * sizeof(int16_t), reinterpret_cast<char*>(mSamples.data()));
        if (!bytes)
            mFault = "no capture at " + path;
        else if (ReadList(path + ".dropouts"))
            Place();
    }

    // Whether the capture is what the engine played; otherwise Fault says why.
    bool Whole() const { return mFault.empty(); }
    const std::string& Fault() const { return mFault; }
    // The dropouts taken out, and what they came to.
    size_t Dropouts() const { return mPlaced.size(); }
    std::string Summary() const
    {
        uint64_t frames = 0;
        for (const cDropout& dropout : mPlaced)
            frames += dropout.frames;
        return std::to_string(mPlaced.size()) + (mPlaced.size() == 1 ? " dropout" : " dropouts") +
               " of the disk device taken out of the capture (" + std::to_string(frames) + " frames of silence)";
    }

    // Stereo frames, interleaved.
    const std::vector<int16_t>& Samples() const { return mSamples; }
    size_t Frames() const { return mSamples.size() / 2; }
    std::vector<int16_t> Left() const { return LeftChannel(mSamples); }
    // The capture's frame for a frame of the file: the frames of dropouts
    // before it no longer count.
    size_t FromFile(size_t fileFrame) const
    {
        size_t frame = fileFrame;
        for (const cDropout& dropout : mPlaced)
            if (dropout.at < fileFrame)
                frame -= size_t(std::min<uint64_t>(dropout.frames, fileFrame - dropout.at));
        return frame;
    }

private:
    struct cDropout
    {
        uint64_t at = 0, frames = 0;
    };

    // False, with the fault, when the list is missing or unreadable.
    bool ReadList(const std::string& path)
    {
        std::ifstream file(path);
        if (!file.is_open())
        {
            mFault = "no list of dropouts at " + path + ": the disk device was not closed";
            return false;
        }
        std::string frames, request, dropouts;
        uint32_t count = 0;
        file >> frames >> mDeviceFrames >> request >> mRequestFrames >> dropouts >> count;
        cDropout dropout;
        uint64_t end = 0;
        bool ordered = true;
        while (file >> dropout.at >> dropout.frames)
        {
            ordered = ordered && dropout.at >= end && dropout.frames > 0 &&
                      dropout.at + dropout.frames <= mDeviceFrames;
            end = dropout.at + dropout.frames;
            mListed.push_back(dropout);
        }
        if (frames != "frames" || request != "request" || dropouts != "dropouts" || mRequestFrames == 0 ||
            mListed.size() > count || !ordered)
        {
            mFault = "the list of dropouts at " + path + " is damaged";
            return false;
        }
        if (mListed.size() < count)
        {
            mFault = "the disk device dropped out " + std::to_string(count) + " times, and only " +
                     std::to_string(mListed.size()) + " are listed: the capture is not what was played";
            return false;
        }
        return true;
    }

    void Place()
    {
        if (mListed.empty())
            return;
        if (Frames() < mDeviceFrames)
        {
            mFault = "the capture holds fewer frames than the disk device took";
            return;
        }
        const uint64_t before = Frames() - mDeviceFrames;
        std::vector<std::vector<int16_t>> readings;
        std::vector<uint64_t> offsets;
        for (uint64_t offset : {before, before - std::min(before, uint64_t(mRequestFrames))})
            if (offsets.empty() || offset != offsets.back())
                if (IsSilentAt(offset))
                {
                    readings.push_back(WithoutDropouts(offset));
                    offsets.push_back(offset);
                }
        if (readings.empty())
            mFault = "the dropouts listed are not silence in the capture";
        else if (readings.size() == 2 && readings[0] != readings[1])
            mFault = "the dropouts listed fit two places in the capture";
        else
        {
            mSamples = std::move(readings[0]);
            for (const cDropout& dropout : mListed)
                mPlaced.push_back({dropout.at + offsets[0], dropout.frames});
        }
    }

    bool IsSilentAt(uint64_t offset) const
    {
        for (const cDropout& dropout : mListed)
        {
            const uint64_t from = 2 * (offset + dropout.at), to = from + 2 * dropout.frames;
            if (to > mSamples.size() || std::any_of(mSamples.begin() + long(from), mSamples.begin() + long(to),
                                                    [](int16_t s) { return s != 0; }))
                return false;
        }
        return true;
    }

    std::vector<int16_t> WithoutDropouts(uint64_t offset) const
    {
        std::vector<int16_t> kept;
        kept.reserve(mSamples.size());
        uint64_t from = 0;
        for (const cDropout& dropout : mListed)
        {
            kept.insert(kept.end(), mSamples.begin() + long(2 * from),
                        mSamples.begin() + long(2 * (offset + dropout.at)));
            from = offset + dropout.at + dropout.frames;
        }
        kept.insert(kept.end(), mSamples.begin() + long(2 * from), mSamples.end());
        return kept;
    }

    std::vector<int16_t> mSamples;
    uint64_t mDeviceFrames = 0;
    uint32_t mRequestFrames = 0;
    std::vector<cDropout> mListed, mPlaced;
    std::string mFault;
};

// The capture at the path for a test to judge; the dropouts taken out are
// said on the output, so a log shows how the device fared.
inline cDiskCapture ReadDiskCapture(const std::string& path)
{
    cDiskCapture capture(path);
    if (capture.Dropouts() > 0)
        std::printf("%s\n", capture.Summary().c_str());
    return capture;
}

// The capture's file and its list of dropouts removed.
inline void RemoveDiskCapture(const std::string& path)
{
    std::remove(path.c_str());
    std::remove((path + ".dropouts").c_str());
}

// A copy of the capture and its list kept at another path, for a failure
// to point at.
inline void KeepDiskCapture(const std::string& path, const std::string& kept)
{
    RemoveDiskCapture(kept);
    std::error_code ignored;
    for (const char* suffix : {"", ".dropouts"})
        std::filesystem::copy_file(path + suffix, kept + suffix, std::filesystem::copy_options::overwrite_existing,
                                   ignored);
}

// SDL's disk device for the scope: the audio plays into the file at the path
// (an earlier capture there removed first); the environment is restored after.
class cScopedDiskDevice
{
public:
    explicit cScopedDiskDevice(const std::string& path)
        : mDriver("SDL_AUDIODRIVER", "disk")
        , mFile("SDL_DISKAUDIOFILE", path.c_str())
    {
        RemoveDiskCapture(path);
    }

private:
    cScopedEnv mDriver, mFile;
};

// The frames the disk device has written to the file so far: a moment in the
// program's audio, to find again in the capture with FromFile.
inline size_t DiskCaptureFrames(const std::string& path)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(bytes / (2 * sizeof(int16_t)));
}

// The first frame from the given one on in which the disk device has written
// sound so far (a sample not 0), while the program plays: when a sound began,
// as a frame of the file. None while all is silent.
inline std::optional<size_t> DiskCaptureFirstSound(const std::string& path, size_t fromFrame)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(std::streamoff(fromFrame * 2 * sizeof(int16_t)));
    int16_t frame[2];
    for (size_t at = fromFrame; file.read(reinterpret_cast<char*>(frame), sizeof frame); ++at)
        if (frame[0] != 0 || frame[1] != 0)
            return at;
    return std::nullopt;
}
