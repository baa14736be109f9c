#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"
#include "audio/Sample.h"
#include "audio/SampleRegistry.h"
#include "BuildPaths.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/RefCount.h"
#include "sampler/SampleEditAudition.h"
#include "sampler/SampleEditModel.h"

using tSampleRef = Base::cRefPtr<cSample>;
using tBytes = std::vector<uint8_t>;

// The shape of a sample's data; bits must be a multiple of 8 for FrameBytes to be right.
struct cSampleFormat
{
    int32_t bits;
    int32_t channels;
    int32_t rate;

    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes, 8-bit mono gives 1.
    int32_t FrameBytes() const { return bits / 8 * channels; }
};

// The formats a sample may have in the editor.
inline const cSampleFormat kFormats[] = {{16, 2, 44100}, {16, 1, 22050}, {8, 2, 48000}, {8, 1, 11025}};

// The rate is left out, as bits and channels already tell the entries of kFormats apart: "16-bit
// 2ch", "8-bit 1ch".
inline std::string Describe(const cSampleFormat& format)
{
    return std::to_string(format.bits) + "-bit " + std::to_string(format.channels) + "ch";
}

// A file that FileBytes cannot give reads as empty, so a test that must tell the two apart has to
// check that the file exists.
inline std::string ReadFile(const std::string& path) { return FileBytes(path).value_or(""); }

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the function returns.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the bytes because the offset need not be aligned. The caller must keep offset + 4 within
// the string. In a Wav16 file offset 40 holds the data size.
inline int32_t ReadWord(const std::string& bytes, size_t offset)
{
    int32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// A 16-bit PCM WAV file.
inline std::string Wav16(int channels, int rate, const std::vector<int16_t>& values)
{
    // Low byte first: 0x1234 becomes 34 12. The braces matter, since parentheses would make a
    // string of one repeated character.
    auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    std::string data;
    for (int16_t v : values)
        data += le16(uint16_t(v));
    // The fields are PCM, channels, rate, bytes per second, bytes per frame and bits. Stereo at
    // 44100 gives 176400 and 4.
    const std::string format = le16(1) + le16(uint32_t(channels)) + le32(uint32_t(rate)) +
                               le32(uint32_t(rate * channels * 2)) + le16(uint32_t(channels * 2)) + le16(16);
    const std::string chunks = "fmt " + le32(16) + format + "data" + le32(uint32_t(data.size())) + data;
    // The RIFF size counts "WAVE" and the chunks but not its own first 8 bytes. Two values make 4
    // data bytes, 36 bytes of chunks, a size of 40 and a file of 48.
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// Records what the edits ask of the preview player.
class cRecordingAudition : public cSampleEditAudition
{
public:
    bool IsActive() const override { return active; }
    int32_t GetPlayPosition() const override { return position; }
    void SetPlayRange(int32_t start, int32_t end) override
    {
        calls.push_back("range " + std::to_string(start) + ".." + std::to_string(end));
    }
    // Only logs the call; position stays what the test set. Ranges and positions share one list,
    // so their order can be checked too.
    void SetPlayPosition(int32_t frame) override { calls.push_back("position " + std::to_string(frame)); }

    bool active = true;
    int32_t position = 0;
    std::vector<std::string> calls;
};

// A scratch "Native" and "Tmp" mount with the "Sampler" folder, deletable
// as the program's is.
class cSamplerScratch
{
public:
    cSamplerScratch()
    {
        mRoot = NewScratchFolder("sampler");
        std::filesystem::create_directories(Sampler());
        mRegistry.Mount(new File::cFileSystemDisk("Native", ""));
        mRegistry.Mount(new File::cFileSystemDisk("Tmp", (mRoot + "/Temp").c_str()));
        // The deletable roots outlive any one fixture, so earlier ones are cleared before this
        // Temp folder is added.
        ClearDeletableRoots();
        AddDeletableRoot((mRoot + "/Temp").c_str());
    }
    ~cSamplerScratch()
    {
        ClearDeletableRoots();
        RemoveScratchTree(mRoot);
    }
    // A copy's destructor would remove the same folder and clear the roots while the first object
    // still needs them.
    cSamplerScratch(const cSamplerScratch&) = delete;
    cSamplerScratch& operator=(const cSamplerScratch&) = delete;

    const std::string& Root() const { return mRoot; }
    // The native folder of "Sampler" on "Tmp".
    std::string Sampler() const { return mRoot + "/Temp/Sampler"; }

    // Every file in the sampler's folder, by name.
    std::vector<std::string> SamplerFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Sampler()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to compare with a
        // plain list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string mRoot;
    cFileSystemRegistry mRegistry;
};

// A scratch "Tmp" mount with its "Sampler" folder, and samples made in memory.
class SampleEditTest : public ::testing::Test
{
protected:
    ~SampleEditTest() override
    {
        // The model lets go before the fixture's own reference does; a reference still held by
        // either would show up in the count below.
        mModel.SetSample(nullptr);
        mSample.Release();
        EXPECT_EQ(cSampleRegistry::DumpAll(), 0) << "a sample was left loaded";
    }

    std::string Sampler() const { return mScratch.Sampler(); }
    std::vector<std::string> SamplerFiles() const { return mScratch.SamplerFiles(); }

    std::string UndoFilePath(const cSampleEditCommand& command) const
    {
        cGenStringFixed<64> name;
        command.FormatFileName(cSampleEditCommand::kUndoFile, name);
        return mScratch.Root() + "/Temp/" + name.CStr();
    }

    // A sample whose values all differ from their neighbours and from 0,
    // given to the model.
    cSample* MakeSample(const cSampleFormat& format, int32_t frames)
    {
        cSample* sample = CreateSample(format, frames);
        const int32_t values = frames * format.channels;
        for (int32_t i = 0; i < values; ++i)
        {
            // v runs from 1 to 251, and 64 bits keep the product from overflowing past i = 271181.
            // The 16-bit values start 100, -13900, 2600 and stay within 25100; the 8-bit ones
            // start 2, -20, 27 and stay within 120. Even indexes are positive and odd ones
            // negative, so in stereo a swap of channels shows.
            const int32_t v = int32_t(int64_t(i) * 7919 % 251) + 1;
            if (format.bits == 16)
                reinterpret_cast<int16_t*>(sample->GetData())[i] = int16_t(v * 100 * (i % 2 ? -1 : 1));
            else
                reinterpret_cast<int8_t*>(sample->GetData())[i] = int8_t((v % 120 + 1) * (i % 2 ? -1 : 1));
        }
        return sample;
    }

    // 16-bit mono frames of the given values, given to the model.
    cSample* MakeSample16(const std::vector<int16_t>& values)
    {
        cSample* sample = CreateSample({16, 1, 44100}, int32_t(values.size()));
        std::memcpy(sample->GetData(), values.data(), values.size() * 2);
        return sample;
    }

    // A copy, so it can be taken before an edit and compared afterwards.
    static tBytes Bytes(const cSample& sample)
    {
        return tBytes(sample.GetData(), sample.GetData() + sample.GetDataBytes());
    }
    // The index counts values, not frames: in stereo, frame 3 on the right is index 7.
    static int16_t Value16(const cSample& sample, int32_t index) { return sample.GetData16()[index]; }

    // Declared first and so destroyed last: the folder and mounts outlast the model and the
    // sample.
    cSamplerScratch mScratch;
    cSampleEditModel mModel;
    tSampleRef mSample;

private:
    cSample* CreateSample(const cSampleFormat& format, int32_t frames)
    {
        // Counts on through all tests of the process, so no two samples share a path.
        static int sCount = 0;
        const std::string path = "edit-test-" + std::to_string(++sCount) + ".wav";
        cSample* sample = cSample::Create(path.c_str(), format.bits, format.channels, format.rate, frames);
        EXPECT_NE(sample, nullptr);
        // Assigning the new sample can free the old one, so the model drops it first.
        mModel.SetSample(nullptr);
        mSample.Assign(sample);
        // Gives back the reference that came with Create, now that mSample holds its own; without
        // this the sample would stay loaded after the test.
        sample->Release();
        mModel.SetSample(sample);
        return sample;
    }
};
