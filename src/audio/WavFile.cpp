/*
 * Reads and writes WAV files, giving out 8, 16 and 24-bit samples as 16-bit. Opening for reading
 * takes the format fields, then leaves the reader at the data chunk for ReadSamples16. Opening for
 * writing puts down a header with no data size; WriteData appends and counts, and Close rewrites
 * the header once the size is known. The destructor discards instead of closing, so a finished
 * file needs an explicit Close.
 */
#include "audio/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "audio/RiffReader.h"
#include "base/File.h"
#include "base/FileSystemRegistry.h"
#include "base/GenString.h"

namespace
{
constexpr int kFormatFieldBytes = 16;
// The 20 is the WAVE form type (4 bytes) and the heads of the fmt and data chunks (8 each), so the
// total is 36.
constexpr uint32_t kRiffOverhead = kFormatFieldBytes + 20; // the header after the RIFF size field
// Above this the RIFF size field, data plus overhead, would wrap past 32 bits.
constexpr uint32_t kMaxDataSize = UINT32_MAX - kRiffOverhead;
// Sizes passed to one stream call, which counts in int.
constexpr uint32_t kMaxPiece = 1u << 24;
// Samples converted per read of 8 or 24-bit data, through a stack buffer.
constexpr uint32_t kConvertSamples = 8192;

uint16_t ReadLE16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
uint32_t ReadLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
void WriteLE16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}
void WriteLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// 8-bit WAV data is unsigned around 128.
void Convert8(const uint8_t* source, int16_t* destination, uint32_t count)
{
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = int16_t((int(source[i]) - 128) * 256);
}

// The top two bytes of each little-endian 24-bit sample. Four samples are
// taken from three 32-bit words at a time: the byte-wise loop cost more than
// the file read.
void Convert24(const uint8_t* source, int16_t* destination, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4, source += 12)
    {
        // Twelve bytes hold samples at 0, 3, 6 and 9, whose top bytes are 1-2, 4-5, 7-8 and 10-11.
        // The third pair straddles two words: byte 7 is the top of w1, byte 8 the bottom of w2.
        const uint32_t w0 = ReadLE32(source), w1 = ReadLE32(source + 4), w2 = ReadLE32(source + 8);
        destination[i] = int16_t(uint16_t(w0 >> 8));
        destination[i + 1] = int16_t(uint16_t(w1));
        destination[i + 2] = int16_t(uint16_t(w1 >> 24 | w2 << 8));
        destination[i + 3] = int16_t(uint16_t(w2 >> 16));
    }
    // The last one to three samples, when count is no multiple of four.
    for (; i < count; ++i, source += 3)
        destination[i] = int16_t(uint16_t(source[1] | source[2] << 8));
}
} // namespace

cWavFile::~cWavFile() { Discard(); }

bool cWavFile::OpenRead(const char* path)
{
    Close();
    mReader = cRiffReader::Open(path);
    return ReadFormat();
}

bool cWavFile::OpenRead(File::cFile* stream)
{
    Close();
    mReader = new cRiffReader(stream);
    return ReadFormat();
}

bool cWavFile::Fail(const char* error)
{
    mError = error;
    // Drops the reader, so a file that failed to open is not left half open.
    Close();
    return false;
}

bool cWavFile::ReadFormat()
{
    if (!mReader || !mReader->IsOpen())
        return Fail("Couldn't open file");
    const cRiffReader::cChunk* riff = mReader->Top();
    if (!riff || std::memcmp(riff->id, "RIFF", 4) != 0 || std::memcmp(riff->form, "WAVE", 4) != 0 ||
        !mReader->FindChunk("fmt "))
        return Fail("Couldn't find RIFF, WAVE, or fmt");
    // The error is already set and the reader closed by Fail.
    if (!ReadFormatChunk())
        return false;
    if (!mReader->FindChunk("data"))
        return Fail("Couldn't find data chunk");
    mDataSize = mReader->CurrentSize();
    return true;
}

// Only the first 16 bytes are format fields; extensions are skipped. A chunk
// too short to hold them is no PCM format.
bool cWavFile::ReadFormatChunk()
{
    if (mReader->CurrentSize() < uint32_t(kFormatFieldBytes))
        return Fail("Format incorrect - check that it is uncompressed PCM");
    uint8_t fields[kFormatFieldBytes];
    if (mReader->GetFile()->Read(fields, kFormatFieldBytes) != kFormatFieldBytes)
        return Fail("Error reading format chunk");
    // Leaves the fmt chunk, so that ReadFormat looks for the data chunk beside it and not inside
    // it.
    mReader->Ascend();
    mFormatTag = ReadLE16(fields);
    mChannels = ReadLE16(fields + 2);
    mSampleRate = ReadLE32(fields + 4);
    mBytesPerSecond = ReadLE32(fields + 8);
    mBlockAlign = ReadLE16(fields + 12);
    mBitsPerSample = ReadLE16(fields + 14);
    return true;
}

bool cWavFile::HasConsistentLayout() const
{
    // 16-bit stereo must have a block of 2 * (16 / 8) = 4 bytes.
    return mSampleRate >= 1 && mBlockAlign == mChannels * (mBitsPerSample / 8);
}

bool cWavFile::Rewind()
{
    // Unlike Fail, a failure here leaves the reader in place.
    if (!mReader || !mReader->Reset() || !mReader->FindChunk("data"))
    {
        mError = "Couldn't find data chunk on reset";
        return false;
    }
    return true;
}

bool cWavFile::ReadConverted(int16_t* destination, uint32_t count, uint32_t bytesPerSample)
{
    uint8_t piece[kConvertSamples * 3];
    File::cFile* file = mReader->GetFile();
    while (count > 0)
    {
        const uint32_t n = std::min(count, kConvertSamples);
        const int bytes = int(n * bytesPerSample);
        // A short read fails the whole call, though earlier pieces are already in destination.
        if (file->Read(piece, bytes) != bytes)
        {
            mError = "Couldn't read samples";
            return false;
        }
        if (bytesPerSample == 1)
            Convert8(piece, destination, n);
        else
            Convert24(piece, destination, n);
        destination += n;
        count -= n;
    }
    return true;
}

bool cWavFile::ReadSamples16(int16_t* destination, uint32_t count)
{
    if (!mReader || !mReader->IsOpen())
        return false;
    switch (mBitsPerSample)
    {
    case 8:
        return ReadConverted(destination, count, 1);
    case 24:
        return ReadConverted(destination, count, 3);
    case 16:
        break;
    default:
        return false;
    }
    // 16-bit samples go straight into destination, which relies on the host being little-endian
    // like the file.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(destination);
    // 64 bits wide because the byte count can pass 32 bits: 3000000000 samples are 6000000000
    // bytes.
    uint64_t remaining = uint64_t(count) * 2;
    while (remaining > 0)
    {
        const int piece = int(std::min<uint64_t>(remaining, kMaxPiece));
        if (mReader->GetFile()->Read(bytes, piece) != piece)
        {
            mError = "Couldn't read samples";
            return false;
        }
        bytes += piece;
        remaining -= uint64_t(piece);
    }
    return true;
}

bool cWavFile::OpenWrite(const char* path)
{
    File::cFileSystem* native = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Native") : nullptr;
    if (native)
        return OpenWrite(*native, cGenString(path));
    Close();
    mError = "Couldn't open output file";
    return false;
}

bool cWavFile::OpenWrite(File::cFileSystem& files, const cGenString& path, std::string* heldElsewhere)
{
    // Must precede the reset of mWriteError, since closing a previous file may note an error of
    // its own.
    Close();
    mWriteError = 0;
    // Cleared so that NoteWriteError cannot pick up a code left by an earlier call.
    errno = 0;
    mWriter = files.Open(path, File::kModeWrite, File::kFlagSafeWrite | File::kFlagDropBackup, heldElsewhere);
    if (!mWriter)
    {
        NoteWriteError();
        mError = "Couldn't open output file";
        return false;
    }
    mDataSize = 0;
    // Takes up the header's space at once, so that the data lands after it.
    if (WriteHeader(mWriter))
        return true;
    Discard();
    return false;
}

// Call it before writing data, as it sets the data size back to 0. The dirty mark makes Close
// write a format set after opening. 44100 Hz, 16-bit stereo gives blocks of 4 bytes and 176400
// bytes per second.
void cWavFile::SetFormat(uint32_t sampleRate, uint16_t bits, uint16_t channels)
{
    mFormatTag = kFormatPCM;
    mChannels = channels;
    mSampleRate = sampleRate;
    mBitsPerSample = bits;
    mBlockAlign = uint16_t(channels * (bits / 8));
    mBytesPerSecond = sampleRate * mBlockAlign;
    mDataSize = 0;
    mHeaderDirty = true;
}

bool cWavFile::WriteHeader(File::cFile* file)
{
    uint8_t header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    WriteLE32(header + 4, mDataSize + kRiffOverhead);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    WriteLE32(header + 16, kFormatFieldBytes);
    WriteLE16(header + 20, mFormatTag);
    WriteLE16(header + 22, mChannels);
    WriteLE32(header + 24, mSampleRate);
    WriteLE32(header + 28, mBytesPerSecond);
    WriteLE16(header + 32, mBlockAlign);
    WriteLE16(header + 34, mBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    WriteLE32(header + 40, mDataSize);
    // Leaves the position just past the header: right for a new file, while Close has to seek
    // back.
    if (file->Seek(0, 0) != 0 || file->Write(header, kHeaderBytes) != kHeaderBytes)
    {
        mError = "Error writing header";
        return false;
    }
    // A header written to some other file does not bring the writer's own up to date.
    if (file == mWriter)
        mHeaderDirty = false;
    return true;
}

bool cWavFile::WriteData(const void* bytes, uint32_t count)
{
    // Compared by subtraction because mDataSize + count could overflow; mDataSize stays within the
    // limit while writing.
    if (!mWriter || count > kMaxDataSize - mDataSize)
    {
        mError = "Couldn't write samples";
        return false;
    }
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    for (uint32_t done = 0; done < count;)
    {
        const int piece = int(std::min(count - done, kMaxPiece));
        if (mWriter->Write(data + done, piece) != piece)
        {
            NoteWriteError();
            mError = "Couldn't write samples";
            return false;
        }
        // Counted piece by piece, so after a failure the size still covers the pieces written
        // whole.
        done += uint32_t(piece);
        mDataSize += uint32_t(piece);
        mHeaderDirty = true;
    }
    return true;
}

void cWavFile::CutData(uint32_t bytes)
{
    if (!mWriter || bytes >= mDataSize)
        return;
    // Only the recorded size shrinks, for Close to put in the header; the bytes beyond it are not
    // touched here.
    mDataSize = bytes;
    mHeaderDirty = true;
}

bool cWavFile::Close(std::string* heldElsewhere)
{
    delete mReader;
    mReader = nullptr;
    if (!mWriter)
        return true;
    // Rewriting the header moves the position, so it is put back before closing; failing to do so
    // counts as a failed header.
    const int end = mWriter->Tell();
    errno = 0;
    const bool header = !mHeaderDirty || (WriteHeader(mWriter) && mWriter->Seek(end, 0) == end);
    // A file whose header is stale describes data it does not hold.
    const bool closed = mWriter->Close(!header);
    if (!header || !closed)
        NoteWriteError();
    // Copied before the writer that holds the text is deleted.
    if (heldElsewhere && !mWriter->GetHeldElsewhere().empty())
        *heldElsewhere = mWriter->GetHeldElsewhere();
    delete mWriter;
    mWriter = nullptr;
    return header && closed;
}

void cWavFile::NoteWriteError()
{
    // Keeps the first nonzero code, so later failures do not mask the original cause.
    if (mWriteError == 0)
        mWriteError = errno;
}

void cWavFile::Discard()
{
    delete mReader;
    mReader = nullptr;
    if (!mWriter)
        return;
    // Passes the same flag Close uses for a file with a stale header.
    mWriter->Close(true);
    delete mWriter;
    mWriter = nullptr;
}

void cWavFile::Describe(cGenString& out) const
{
    // A zero byte rate gives 0 seconds instead of a division by zero; 352800 bytes at 176400 per
    // second give 2.0s.
    const float seconds = mBytesPerSecond ? float(mDataSize) / float(mBytesPerSecond) : 0.0f;
    out.Printf("%.1fs (%.1fkHz %s, %dbit)", seconds, mSampleRate * 0.001f, mChannels == 1 ? "Mono" : "Stereo",
               int(mBitsPerSample));
}
