/*
 * Builds WAV and RIFF images byte by byte and checks how cWavFile and cRiffReader take them apart,
 * then checks the files cWavFile writes itself. In-memory images go through cMemoryWav and, where
 * they open, ReadAll16, so that finding the chunks and converting the samples are tested together.
 * The write tests work in a cSampleFolder and look at the bytes on disk after the writer has been
 * closed or destroyed. A writer is used in the order OpenWrite, SetFormat, WriteData, Close.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileTestFolder.h"
#include "SampleFiles.h"
#include "audio/RiffReader.h"
#include "audio/WavFile.h"
#include "base/File.h"
#include "base/GenString.h"

namespace
{
// The WAV reads from a copy of the bytes that lives as long as the test.
class cMemoryWav
{
public:
    explicit cMemoryWav(std::string bytes) : mBytes(std::move(bytes)) {}
    bool Open()
    {
        // The stream is given a pointer into mBytes, so the string must not change or go away
        // while mWav is open.
        return mWav.OpenRead(
            new File::cFileMemoryRead(reinterpret_cast<const uint8_t*>(mBytes.data()), int(mBytes.size())));
    }
    cWavFile& operator*() { return mWav; }
    cWavFile* operator->() { return &mWav; }

private:
    // Members are destroyed in reverse order, so mWav goes before the bytes its stream was opened
    // on. Swapping the two declarations would turn that round.
    std::string mBytes;
    cWavFile mWav;
};

// The count is in samples over all channels, not in frames: three stereo frames are 6. A failed
// read gives an empty vector, which can't be mistaken for a block of silence.
std::vector<int16_t> ReadAll16(cWavFile& wav, uint32_t count)
{
    std::vector<int16_t> samples(count);
    if (!wav.ReadSamples16(samples.data(), count))
        samples.clear();
    return samples;
}

// Three stereo frames, 12 bytes as 16-bit data, with both ends of the int16_t range among them.
const std::vector<int16_t> kFrames = {100, -100, 2000, -2000, 32767, -32768};
} // namespace

TEST(WavFileTest, FindsFormatAndDataBehindOtherChunksInAnyOrder)
{
    const std::string fmt = Chunk("fmt ", cWavFormat().Body());
    const std::string data = Chunk("data", Samples16(kFrames));
    const std::string list = Chunk("LIST", "INFO" + Chunk("INAM", "Kick"));
    // In the last case the inner chunk is 8 + 3 + 1 pad = 12 bytes, and cutting it to 11 drops the
    // pad. The LIST body is then 4 + 11 = 15 bytes, so the only pad byte left is the one of the
    // LIST itself.
    const struct
    {
        const char* what;
        std::string chunks;
    } cases[] = {
        {"plain", fmt + data},
        {"LIST before fmt, fact before data", list + fmt + Chunk("fact", LE32(3)) + data},
        {"odd chunk and its pad byte", Chunk("junk", "abc") + fmt + Chunk("odd ", "x") + data},
        {"data before fmt", data + fmt},
        {"an extended fmt", Chunk("fmt ", cWavFormat().Body() + LE16(0)) + data},
        // A LIST too short for its form type holds none: the walk goes on
        // right after its header, not 4 bytes further.
        {"empty LIST before fmt", Chunk("LIST", "") + fmt + data},
        {"empty LIST between fmt and data", fmt + Chunk("LIST", "") + data},
        {"LIST of 2 bytes and its pad", Chunk("LIST", "ab") + fmt + Chunk("LIST", "c") + data},
        {"LIST holding only its form type", Chunk("LIST", "INFO") + fmt + data},
        {"size-0 chunks around fmt", Chunk("junk", "") + fmt + Chunk("fact", "") + data},
        {"odd LIST holding an odd chunk", Chunk("LIST", "INFO" + Chunk("INAM", "Kic").substr(0, 11)) + fmt + data},
    };
    for (const auto& c : cases)
    {
        cMemoryWav wav(Riff(c.chunks));
        ASSERT_TRUE(wav.Open()) << c.what << ": " << wav->GetError();
        EXPECT_EQ(wav->GetChannels(), 2) << c.what;
        EXPECT_EQ(wav->GetSampleRate(), 44100u) << c.what;
        EXPECT_EQ(wav->GetBitsPerSample(), 16) << c.what;
        EXPECT_EQ(wav->GetDataSize(), 12u) << c.what;
        EXPECT_EQ(ReadAll16(*wav, 6), kFrames) << c.what;
        // The first read used up the data, so the second can only match if the rewind goes back to
        // the first sample, also where fmt lies behind the data.
        ASSERT_TRUE(wav->Rewind()) << c.what;
        EXPECT_EQ(ReadAll16(*wav, 6), kFrames) << c.what << " after a rewind";
    }
}

TEST(WavFileTest, ReadsAFileOnDiskLikeAMemoryBlock)
{
    cSampleFolder folder;
    folder.Write("a.wav", SimpleWav(cWavFormat(), Samples16(kFrames)));
    cWavFile wav;
    ASSERT_TRUE(wav.OpenRead(folder.Doc("a.wav").c_str())) << wav.GetError();
    EXPECT_EQ(ReadAll16(wav, 6), kFrames);
    // The same object still has the good file open; a failed second open must report its own
    // error.
    EXPECT_FALSE(wav.OpenRead(folder.Doc("missing.wav").c_str()));
    EXPECT_STREQ(wav.GetError(), "Couldn't open file");
}

// Broken structures fail with a message and never loop: sizes that wrap in
// 32 bits or run past the parent are cut at the parent's end.
TEST(WavFileTest, BrokenStructuresFailWithTheirMessage)
{
    const std::string fmt = Chunk("fmt ", cWavFormat().Body());
    const std::string data = Chunk("data", Samples16(kFrames));
    const std::string wrapping = "junk" + LE32(0xFFFFFFF8u); // 12 + 8 + size wraps to 12
    // A missing fmt is reported before a missing data chunk. Cutting the fmt body to 14 of its 16
    // bytes removes the bits per sample, and cutting the file to 30 bytes leaves 12 + 8 of headers
    // and 10 of the body. The oversized LIST and junk chunks swallow whatever follows them, so the
    // chunks behind them count as not found.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "Couldn't find RIFF, WAVE, or fmt"},
        {"RIFX", "RIFX" + Riff(fmt + data).substr(4), "Couldn't find RIFF, WAVE, or fmt"},
        {"not WAVE", Riff(fmt + data, "AVI "), "Couldn't find RIFF, WAVE, or fmt"},
        {"no fmt", Riff(data), "Couldn't find RIFF, WAVE, or fmt"},
        {"no data", Riff(fmt), "Couldn't find data chunk"},
        {"fmt shorter than its fields", Riff(Chunk("fmt ", cWavFormat().Body().substr(0, 14)) + data),
         "Format incorrect - check that it is uncompressed PCM"},
        {"fmt cut by the file", Riff(fmt).substr(0, 30), "Format incorrect - check that it is uncompressed PCM"},
        {"size wrapping to its own start", Riff(wrapping + fmt + data), "Couldn't find RIFF, WAVE, or fmt"},
        {"LIST past the RIFF end", Riff("LIST" + LE32(0x7FFFFFF0) + "INFO" + fmt + data),
         "Couldn't find RIFF, WAVE, or fmt"},
        {"chunk past the file between fmt and data", Riff(fmt + "junk" + LE32(0xFFFFFFF0u) + data),
         "Couldn't find data chunk"},
    };
    for (const auto& c : cases)
    {
        cMemoryWav wav(c.bytes);
        EXPECT_FALSE(wav.Open()) << c.what;
        // The message must still be readable although the failed open has closed the file.
        EXPECT_STREQ(wav->GetError(), c.error) << c.what;
        EXPECT_FALSE(wav->IsReading()) << c.what << ": a failed read closes the file";
    }
}

TEST(WavFileTest, SizesPastTheFileAreCutToWhatItHolds)
{
    // A RIFF size of 0xFFFFFFFF and a data chunk claiming more than is there,
    // as a recording cut short leaves them.
    std::string bytes = SimpleWav(cWavFormat(), Samples16(kFrames));
    // Offset 4 is the RIFF size. Offset 40 is the data size: 12 bytes of RIFF header, 8 + 16 of
    // fmt, then the 4 of the "data" id.
    bytes.replace(4, 4, LE32(0xFFFFFFFFu));
    bytes.replace(40, 4, LE32(0x10000000u));
    cMemoryWav wav(bytes);
    ASSERT_TRUE(wav.Open()) << wav->GetError();
    EXPECT_EQ(wav->GetDataSize(), 12u);
    EXPECT_EQ(ReadAll16(*wav, 6), kFrames);
}

TEST(WavFileTest, ConvertsEveryReadableDepthTo16Bits)
{
    // 8-bit samples are unsigned around 0x80: 0xFF gives (255 - 128) * 256 = 32512. 24-bit samples
    // are little-endian and lose their low byte without rounding: AA CD AB is 0xABCDAA and gives
    // 0xABCD, not 0xABCE.
    const struct
    {
        uint16_t bits;
        // The literals below pass their length because they hold zero bytes, at which a string
        // built from a plain char pointer would end.
        std::string data;
        std::vector<int16_t> expected;
    } cases[] = {
        {8, std::string("\x00\x80\xFF\x7F", 4), {-32768, 0, 32512, -256}},
        {16, Samples16({0x1234, -2}), {0x1234, -2}},
        {24, std::string("\x56\x34\x12\xFF\xFF\xFF\x00\x00\x80", 9), {0x1234, -1, -32768}},
        // Seven: a group of four read by words, then three alone.
        {24,
         std::string("\x56\x34\x12\xFF\xFF\xFF\x00\x00\x80\xAA\xCD\xAB\x00\xFF\x7F\x12\x01\x00\x80\x80\x80", 21),
         {0x1234, -1, -32768, int16_t(0xABCD), 0x7FFF, 1, int16_t(0x8080)}},
    };
    for (const auto& c : cases)
    {
        cWavFormat format;
        format.channels = 1;
        format.bits = c.bits;
        cMemoryWav wav(SimpleWav(format, c.data));
        ASSERT_TRUE(wav.Open()) << c.bits;
        EXPECT_EQ(ReadAll16(*wav, uint32_t(c.expected.size())), c.expected) << c.bits << " bits";
    }
    cWavFormat twelve;
    // An unsupported depth passes Open, and only the read refuses it.
    twelve.bits = 12;
    cMemoryWav wav(SimpleWav(twelve, "abcd"));
    ASSERT_TRUE(wav.Open());
    EXPECT_TRUE(ReadAll16(*wav, 1).empty()) << "a depth the reader has no conversion for";
    // Two samples are there and four are asked for: the read fails as a whole instead of giving
    // the two.
    cMemoryWav shortData(SimpleWav(cWavFormat(), Samples16({1, 2})));
    ASSERT_TRUE(shortData.Open());
    EXPECT_TRUE(ReadAll16(*shortData, 4).empty());
    EXPECT_STREQ(shortData->GetError(), "Couldn't read samples");
}

TEST(WavFileTest, WriterCompletesTheHeaderOnClose)
{
    cSampleFolder folder;
    cWavFile wav;
    ASSERT_TRUE(wav.OpenWrite(folder.Doc("out.wav").c_str())) << wav.GetError();
    wav.SetFormat(44100, 16, 2);
    // 400 bytes are 100 stereo frames of 16 bits, about 2.3 ms, hence the "0.0s" in the
    // description.
    const std::string data(400, '\x11');
    ASSERT_TRUE(wav.WriteData(data.data(), 400));
    cGenStringFixed<64> description;
    wav.Describe(description);
    EXPECT_STREQ(description.CStr(), "0.0s (44.1kHz Stereo, 16bit)");
    ASSERT_TRUE(wav.Close());

    const std::string file = folder.Read("out.wav");
    // 44 bytes of header and 400 of data. The RIFF size leaves out its own 8-byte header: 444 - 8
    // = 436.
    ASSERT_EQ(file.size(), 444u);
    EXPECT_EQ(file.substr(4, 4), LE32(436));
    EXPECT_EQ(file.substr(40, 4), LE32(400));
    // Compares everything between the two size fields: the form type, the fmt chunk and the "data"
    // id. The sizes differ, as the reference has no data.
    EXPECT_EQ(file.substr(8, 32), SimpleWav(cWavFormat(), "").substr(8, 32));
    EXPECT_FALSE(folder.Exists("out.wav.tmp"));
    EXPECT_FALSE(folder.Exists("out.wav.bak"));
}

// The file appears only when written in full: an abandoned or failed write
// leaves the earlier file of that name as it was.
TEST(WavFileTest, AFailedWriteLeavesTheEarlierFile)
{
    cSampleFolder folder;
    folder.Write("keep.wav", "earlier");
    {
        // Leaves its scope without Close, so the destructor has to drop the unfinished file.
        cWavFile abandoned;
        ASSERT_TRUE(abandoned.OpenWrite(folder.Doc("keep.wav").c_str()));
        abandoned.SetFormat(44100, 16, 2);
        abandoned.WriteData("abcd", 4);
    }
    EXPECT_EQ(folder.Read("keep.wav"), "earlier");
    {
        cFileSizeLimit disk(2048);
        cWavFile full;
        ASSERT_TRUE(full.OpenWrite(folder.Doc("keep.wav").c_str()));
        full.SetFormat(44100, 16, 2);
        const std::string data(8192, 'x');
        full.WriteData(data.data(), uint32_t(data.size()));
        // The result of WriteData is not looked at: whatever it returned, Close must report that
        // the 8192 bytes didn't fit.
        EXPECT_FALSE(full.Close());
    }
    EXPECT_EQ(folder.Read("keep.wav"), "earlier");
    EXPECT_FALSE(folder.Exists("keep.wav.tmp"));
    cWavFile nowhere;
    EXPECT_FALSE(nowhere.OpenWrite(folder.Doc("no/such/folder/x.wav").c_str()));
    EXPECT_STREQ(nowhere.GetError(), "Couldn't open output file");
}

TEST(WavFileTest, RiffReaderWalksNestedChunks)
{
    const std::string bytes =
        Riff(Chunk("LIST", "INFO" + Chunk("INAM", "abc") + Chunk("ICMT", "de")) + Chunk("data", "xy"));
    cRiffReader reader(new File::cFileMemoryRead(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size())));
    ASSERT_NE(reader.Top(), nullptr);
    // The size leaves out the 8-byte header and the 4-byte form type, so it covers just the chunks
    // inside.
    EXPECT_EQ(reader.GetRiffSize(), bytes.size() - 12);
    // Finding a chunk also enters it: the next search runs inside it until Ascend leaves it again.
    ASSERT_TRUE(reader.FindChunk("LIST"));
    EXPECT_STREQ(reader.Top()->form, "INFO");
    // A null id takes the next chunk, whatever it is called.
    ASSERT_TRUE(reader.FindChunk(nullptr));
    EXPECT_STREQ(reader.Top()->id, "INAM");
    EXPECT_EQ(reader.CurrentSize(), 3u);
    ASSERT_TRUE(reader.Ascend());
    ASSERT_TRUE(reader.FindChunk(nullptr)) << "the pad byte is skipped";
    EXPECT_STREQ(reader.Top()->id, "ICMT");
    ASSERT_TRUE(reader.Ascend());
    // A search that finds nothing stays inside the LIST, so a single Ascend is enough to get back
    // to the RIFF level.
    EXPECT_FALSE(reader.FindChunk(nullptr)) << "nothing more inside LIST";
    ASSERT_TRUE(reader.Ascend());
    ASSERT_TRUE(reader.FindChunk("data"));
    EXPECT_EQ(reader.CurrentSize(), 2u);
    ASSERT_TRUE(reader.Ascend());
    EXPECT_FALSE(reader.Ascend()) << "the RIFF chunk stays";
}
