/*
 * Holds the life of a sample from WAV file to shared memory block and back. Loading turns a path
 * into a registry key, returns the registered sample if there is one, and otherwise reads the file
 * as 16-bit data and offers the new sample to the registry, which settles races between threads.
 * Operations that replace the data build the new block first and then exchange pointer and format
 * under the audio lock, so a slow or failed read leaves the playing data alone. The in-place edits
 * work straight on the current block without that lock. Failures store a text in one shared slot,
 * where a later one overwrites it.
 */
#include "audio/Sample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/AudioManager.h"
#include "audio/SampleRegistry.h"
#include "audio/WavFile.h"
#include "base/DiskFiles.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"

namespace
{
using tPath = cGenStringFixed<cSample::kPathCapacity>;

constexpr uint32_t kMaxSampleRate = 48000;
// Quieter material is raised as if its peak were a tenth of full scale, so
// normalising never adds more than 20 dB.
constexpr int32_t kMinPeak16 = 3276;
// A tenth of 127, cut to a whole number, so 8-bit samples are multiplied by at most 127/12, about
// 10.6.
constexpr int32_t kMinPeak8 = 12;
// A range with at least one full-scale sample in 1024 counts as clipped.
constexpr int32_t kClipDensity = 1024;
// Signed 8-bit data is written to WAV files as unsigned bytes.
constexpr uint32_t kConvertPiece = 4096;

const char* const kErrorFormat = "Format incorrect - check that it is uncompressed PCM";
const char* const kErrorMemory = "Out of sample memory";
const char* const kErrorOpenOutput = "Couldn't open output file";
const char* const kErrorWrite = "Couldn't write samples";

// Constant texts only, so any thread may set and read it.
std::atomic<const char*> sErrorText{""};

void SetError(const char* text) { sErrorText.store(text, std::memory_order_relaxed); }

// Null when memory is short; an empty sample still gets a block of its own.
uint8_t* AllocateData(int64_t bytes) { return new (std::nothrow) uint8_t[size_t(std::max<int64_t>(bytes, 1))]; }

// Sample data the audio thread may be playing changes under this lock.
class cAudioDataLock : public cScopedLockIfAny
{
public:
    // Before an audio manager exists there is no lock to take, and the base class is given null.
    cAudioDataLock() : cScopedLockIfAny(cAudioManager::Get() ? cAudioManager::Get()->GetLock() : nullptr) {}
};

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

// The native path of a path in the "Doc" mount.
bool DocumentPath(const char* path, tPath& out)
{
    File::cFileSystem* documents = Documents();
    if (!documents)
        return false;
    out.Assign(*documents->GetRootPath());
    return PathAppend(out, cGenString(path));
}

// The nearest of the integer range; a product that is not a number is 0.
int32_t ClampToRange(double value, int32_t low, int32_t high)
{
    // Only a NaN differs from itself. std::clamp would hand it through, and converting it to an
    // integer is undefined.
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(value, double(low), double(high)));
}

// The peak a range is raised by, and whether it is clipped so densely that
// it is left as it is.
struct cPeak
{
    int32_t peak;
    bool denselyClipped;
};

// The search starts at minPeak instead of 0, so a silent or very quiet range reports that floor,
// and the later division by the peak cannot be by zero.
template <class T>
cPeak FindPeak(const T* samples, int32_t count, int32_t fullScale, int32_t minPeak)
{
    int32_t peak = minPeak;
    int32_t clipped = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // In 32 bits the most negative value counts as full scale.
        const int32_t a = std::abs(int32_t(samples[i]));
        peak = std::max(peak, a);
        clipped += a >= fullScale ? 1 : 0;
    }
    // The threshold is a whole-number division: 5000 samples need 4 at full scale. Below 1024
    // samples it would be 0 and even silence would count as clipped, hence the test on count
    // first.
    return {peak, count > kClipDensity && clipped >= count / kClipDensity};
}

// Scales by fullScale / peak, multiplying before dividing to keep precision: with peak 16383, a
// 16-bit sample of 8000 becomes 8000 * 32767 / 16383 = 16000. The product stays below 2^31 even
// for -32768. The clamp matters when the range holds samples louder than the peak passed in.
template <class T>
void RaiseSamples(T* samples, int32_t count, int32_t fullScale, int32_t peak)
{
    for (int32_t i = 0; i < count; ++i)
        samples[i] = T(std::clamp(int32_t(samples[i]) * fullScale / peak, -fullScale - 1, fullScale));
}

// In single precision, the step computed once from the whole ramp, so a
// ramp gives the same values wherever it is applied, in one piece or in
// parts (a 101-frame fade of 10000 has 3299 at frame 33). Frames first ..
// end - 1 of the ramp that starts at frames.
template <class T>
void RampSamples(T* frames, int32_t first, int32_t end, int32_t channels, float step, float g0, int32_t fullScale)
{
    for (int32_t i = first; i < end; ++i)
    {
        // The gain comes from the frame's index in the whole ramp, not from adding step
        // repeatedly, so a part that starts late carries no different rounding error.
        const float gain = float(i) * step + g0;
        T* frame = frames + int64_t(i) * channels;
        for (int32_t c = 0; c < channels; ++c)
            frame[c] = T(ClampToRange(std::trunc(float(frame[c]) * gain), -fullScale - 1, fullScale));
    }
}

// Flipping the top bit adds 128 modulo 256, so -128, 0 and 127 become 0, 128 and 255. The
// conversion goes through a small stack buffer because the sample's own data must stay signed.
bool WriteSigned8(cWavFile& wav, const uint8_t* data, int64_t bytes)
{
    uint8_t piece[kConvertPiece];
    for (int64_t done = 0; done < bytes;)
    {
        const uint32_t n = uint32_t(std::min<int64_t>(bytes - done, kConvertPiece));
        for (uint32_t i = 0; i < n; ++i)
            piece[i] = uint8_t(data[done + i] ^ 0x80);
        if (!wav.WriteData(piece, n))
            return false;
        done += n;
    }
    return true;
}
} // namespace

// Takes over data, which must come from new[], and starts with one reference that belongs to the
// creator. Registering is left to Load and Create.
cSample::cSample(const char* key, const cLayout& layout, int32_t sizeLimit, bool truncated, uint8_t* data)
    : mPath(key)
    , mSizeLimit(sizeLimit)
    , mTruncated(truncated ? 1 : 0)
    , mBits(layout.bits)
    , mChannels(layout.channels)
    , mSampleRate(layout.sampleRate)
    , mFrames(layout.frames)
    , mData(data)
{
}

cSample::~cSample()
{
    // A sample that lost the race in Insert is destroyed through here too, so Remove has to cope
    // with one that is not registered.
    cSampleRegistry::Remove(this);
    delete[] mData;
}

void cSample::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes what other threads did with the sample visible before it is
    // deleted.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// A plain increment could raise 0 to 1 and revive a sample that another thread is about to delete.
// A failed exchange reloads count, so the loop tests the fresh value again before retrying.
bool cSample::TryAddRef()
{
    int32_t count = mRefCount.load(std::memory_order_relaxed);
    while (count > 0)
        if (mRefCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
            return true;
    return false;
}

const char* cSample::GetErrorText() { return sErrorText.load(std::memory_order_relaxed); }

// The size test applies to the bytes in the file, not in memory: 32 MB of 8-bit data passes and
// takes 64 MB once widened to 16 bits. ReadWavData asks for it only when there is no size limit,
// since a limit cuts the data anyway.
bool cSample::CheckWavFormat(const cWavFile& wav, bool enforceSize)
{
    const char* error = nullptr;
    const uint16_t bits = wav.GetBitsPerSample();
    if (wav.GetFormatTag() != cWavFile::kFormatPCM || !wav.HasConsistentLayout())
        error = kErrorFormat;
    else if (wav.GetChannels() != 1 && wav.GetChannels() != 2)
        error = "Only mono and stereo files are supported";
    else if (wav.GetSampleRate() > kMaxSampleRate)
        error = "Only sample rates up to 48000 are supported";
    else if (bits != 8 && bits != 16 && bits != 24)
        error = "Only 8, 16 or 24 bit samples are supported";
    else if (enforceSize && wav.GetDataSize() > kMaxUnlimitedBytes)
        error = "Samples are limited to 32MB each";
    if (error)
        SetError(error);
    return error == nullptr;
}

uint8_t* cSample::ReadWavData(cWavFile& wav, int32_t sizeLimit, int32_t* frames, bool* truncated)
{
    if (!CheckWavFormat(wav, sizeLimit <= 0))
        return nullptr;
    const int64_t frameBytes = int64_t(wav.GetChannels()) * 2;
    // Counts whole frames in the file's format, dropping a partial one at the end, then sizes them
    // as 16-bit: 6000 bytes of 24-bit stereo are 1000 frames of 6 bytes and need 4000 bytes here.
    int64_t bytes = int64_t(wav.GetDataSize() / wav.GetBlockAlign()) * frameBytes;
    *truncated = false;
    if (sizeLimit > 0)
    {
        // Rounds up to a whole frame: a limit of 1001 bytes keeps 1004 in stereo, where a frame
        // has 4 bytes.
        const int64_t limit = (sizeLimit + frameBytes - 1) / frameBytes * frameBytes;
        *truncated = bytes > limit;
        bytes = std::min(bytes, limit);
    }
    uint8_t* data = AllocateData(bytes);
    if (!data)
    {
        SetError(kErrorMemory);
        return nullptr;
    }
    // The length is passed in single samples of 2 bytes, not in frames. The block still belongs to
    // this method here, so a failed read must free it.
    if (!wav.Rewind() || !wav.ReadSamples16(reinterpret_cast<int16_t*>(data), uint32_t(bytes / 2)))
    {
        SetError(wav.GetError());
        delete[] data;
        return nullptr;
    }
    *frames = int32_t(bytes / frameBytes);
    return data;
}

// The size limit counts only when the file is really read; a sample that is already registered is
// returned with the limit it was loaded with.
cSample* cSample::Load(const char* path, int32_t sizeLimit)
{
    SetError("");
    tPath key, file;
    if (!MakeSampleKey(path, key) || !DocumentPath(key.CStr(), file))
    {
        SetError("Couldn't open file");
        return nullptr;
    }
    if (cSample* loaded = cSampleRegistry::FindAndAddRef(key.CStr(), true))
        return loaded;
    cWavFile wav;
    if (!wav.OpenRead(file.CStr()))
    {
        SetError(wav.GetError());
        return nullptr;
    }
    // The depth is 16 whatever the file holds, because ReadWavData converts; it also fills in the
    // frame count.
    cLayout layout = {16, wav.GetChannels(), int32_t(wav.GetSampleRate()), 0};
    bool truncated = false;
    uint8_t* data = ReadWavData(wav, sizeLimit, &layout.frames, &truncated);
    if (!data)
        return nullptr;
    cSample* sample = new cSample(key.CStr(), layout, sizeLimit, truncated, data);
    // Another thread may have loaded the same file meanwhile: one sample per path.
    if (cSample* winner = cSampleRegistry::Insert(sample))
    {
        // Drops the only reference to the new sample, which frees it together with its data. The
        // winner comes from Insert with a reference for the caller.
        sample->Release();
        return winner;
    }
    return sample;
}

cSample* cSample::Create(const char* path, int32_t bits, int32_t channels, int32_t sampleRate, int32_t frames)
{
    SetError("");
    tPath key;
    if (!MakeSampleKey(path, key) || cSampleRegistry::FindAndAddRef(key.CStr(), false))
        return nullptr;
    // Computed in 64 bits so that a large request is refused instead of wrapping to a small block.
    // A negative product is refused the same way.
    const int64_t bytes = int64_t(bits / 8) * channels * frames;
    uint8_t* data = bytes >= 0 && bytes <= INT32_MAX ? AllocateData(bytes) : nullptr;
    if (!data)
    {
        SetError(kErrorMemory);
        return nullptr;
    }
    cSample* sample = new cSample(key.CStr(), {bits, channels, sampleRate, frames}, 0, false, data);
    // The path can be taken between the check above and this insert. The caller asked for a new
    // sample, so the holder is not returned and the reference Insert added to it is given back.
    if (cSample* holder = cSampleRegistry::Insert(sample))
    {
        holder->Release();
        sample->Release();
        return nullptr;
    }
    return sample;
}

// Through the documents' mount, whose writers refuse a folder another run
// holds (a sample of a project another window plays).
bool cSample::WriteWav(const char* path, std::string* heldElsewhere, int* writeError) const
{
    if (writeError)
        *writeError = 0;
    File::cFileSystem* documents = Documents();
    cWavFile wav;
    const char* error = nullptr;
    if (!documents || !wav.OpenWrite(*documents, cGenString(path ? path : GetPath()), heldElsewhere))
        error = kErrorOpenOutput;
    else
    {
        wav.SetFormat(uint32_t(mSampleRate), uint16_t(mBits), uint16_t(mChannels));
        const int64_t bytes = mData ? GetDataBytes() : 0;
        // 16-bit data goes out as it lies in memory; 8-bit data needs its sign bit flipped on the
        // way.
        const bool written = mBits == 8 ? WriteSigned8(wav, mData, bytes) : wav.WriteData(mData, uint32_t(bytes));
        // After a failed write the file is discarded and the test below skips Close, so incomplete
        // data is not finished as a valid output.
        if (!written)
            wav.Discard();
        if (!written || !wav.Close(heldElsewhere))
            error = kErrorWrite;
    }
    if (!error)
        return true;
    SetError(error);
    if (writeError)
        *writeError = wav.GetWriteError();
    return false;
}

// The sample returned may be a different object from the one passed in: the one registered under
// the new path, with data read back from the file. That makes an 8-bit sample come back as 16-bit.
cSample* cSample::SaveAs(cSample* sample, const char* path, std::string* heldElsewhere, int* writeError)
{
    if (writeError)
        *writeError = 0;
    tPath key;
    if (!MakeSampleKey(path, key))
    {
        SetError(kErrorOpenOutput);
        return nullptr;
    }
    // Saving to its own path, ignoring case, needs no reload because memory already holds what was
    // written. The added reference lets the caller release the result in the same way in every
    // case.
    if (cGenString::EqualsNoCase(key, cGenString(sample->GetPath())))
    {
        if (!sample->WriteWav(nullptr, heldElsewhere, writeError))
            return nullptr;
        sample->AddRef();
        return sample;
    }
    if (!sample->WriteWav(key.CStr(), heldElsewhere, writeError))
        return nullptr;
    // A sample already registered at the target still holds the old contents, so it is reloaded in
    // place and its other holders get the new data too. The reference taken here passes to the
    // caller.
    cSample* registered = cSampleRegistry::FindAndAddRef(key.CStr(), true);
    if (!registered)
        return Load(key.CStr(), 0);
    if (registered->Reload(nullptr))
        return registered;
    registered->Release();
    return nullptr;
}

// Reading and allocating happen before the lock is taken, so the audio thread waits only for a few
// assignments, and each early return leaves the sample untouched.
bool cSample::Reload(const char* nativePath)
{
    SetError("");
    tPath file;
    if (nativePath)
        file.AssignCStr(nativePath);
    else if (!DocumentPath(GetPath(), file))
    {
        SetError("Couldn't open file");
        return false;
    }
    cWavFile wav;
    if (!wav.OpenRead(file.CStr()))
    {
        SetError(wav.GetError());
        return false;
    }
    int32_t frames = 0;
    bool truncated = false;
    uint8_t* data = ReadWavData(wav, mSizeLimit, &frames, &truncated);
    if (!data)
        return false;
    const int32_t frameBytes = wav.GetChannels() * 2;
    uint8_t* old;
    {
        cAudioDataLock lock;
        // The limit is rounded to whole frames of the new format, as ReadWavData did for the data,
        // so the stored value matches what was kept.
        if (mSizeLimit > 0)
            mSizeLimit = int32_t((int64_t(mSizeLimit) + frameBytes - 1) / frameBytes * frameBytes);
        mTruncated = truncated ? 1 : 0;
        // What was read is 16-bit whatever the sample held before.
        mBits = 16;
        mChannels = wav.GetChannels();
        mSampleRate = int32_t(wav.GetSampleRate());
        mFrames = frames;
        old = mData;
        mData = data;
    }
    // Freed after the lock is released, to keep the hold short. No block can still pick up the old
    // pointer, because mData was replaced under the lock.
    delete[] old;
    return true;
}

uint8_t* cSample::SwapData(uint8_t* data)
{
    cAudioDataLock lock;
    // The parameter is a local copy, so after the swap it holds the old block, which is returned
    // for freeing.
    std::swap(mData, data);
    return data;
}

// Nothing checks the block against the format: data must hold frames * channels * bits / 8 bytes,
// or later reads run past it.
uint8_t* cSample::SwapData(uint8_t* data, int32_t bits, int32_t channels, int32_t sampleRate, int32_t frames)
{
    cAudioDataLock lock;
    mBits = bits;
    mChannels = channels;
    mSampleRate = sampleRate;
    mFrames = frames;
    std::swap(mData, data);
    return data;
}

bool cSample::Truncate(int32_t frames)
{
    if (frames < 0 || frames >= mFrames || !mData)
        return false;
    // A request for 0 frames keeps one. The test above guarantees that the sample has at least
    // that many.
    frames = std::max(frames, 1);
    const size_t bytes = size_t(GetFrameBytes()) * size_t(frames);
    // The first frames already start the old block: copy them before the
    // old block is given up, so a failure leaves the sample whole.
    uint8_t* data = AllocateData(int64_t(bytes));
    if (!data)
    {
        SetError(kErrorMemory);
        return false;
    }
    std::memcpy(data, mData, bytes);
    uint8_t* old;
    {
        // Pointer and length change in one hold of the lock; otherwise a block could read the
        // short buffer with the old length.
        cAudioDataLock lock;
        old = mData;
        mData = data;
        mFrames = frames;
    }
    delete[] old;
    return true;
}

bool cSample::RotateStart(int32_t frames)
{
    if (!mData || mFrames <= 0)
        return false;
    if (frames < 1)
        return true;
    const int64_t frameBytes = GetFrameBytes();
    // Turns larger than the sample wrap round: 2500 on 1000 frames moves the first 500 to the end.
    // The split lies on a frame boundary, so rotating bytes keeps samples and channels whole.
    const int64_t split = int64_t(frames % mFrames) * frameBytes;
    std::rotate(mData, mData + split, mData + int64_t(mFrames) * frameBytes);
    return true;
}

bool cSample::ClampRange(int32_t& start, int32_t& count) const
{
    if (!mData)
        return false;
    // A start past the end becomes mFrames, which leaves a count of 0 and a false result. With
    // 1000 frames, start 800 and count -1 give the last 200.
    start = std::clamp(start, 0, mFrames);
    if (count < 0)
        count = mFrames;
    count = std::min(count, mFrames - start);
    return count > 0;
}

bool cSample::Normalize(int32_t start, int32_t count)
{
    bool denselyClipped = false;
    // An empty, densely clipped or already full-scale range yields a peak of 0, which RaiseToPeak
    // ignores.
    RaiseToPeak(start, count, FindNormalizePeak(start, count, &denselyClipped));
    return denselyClipped;
}

int32_t cSample::FindNormalizePeak(int32_t start, int32_t count, bool* denselyClipped) const
{
    if (!ClampRange(start, count))
        return 0;
    const int64_t first = int64_t(start) * mChannels;
    const int32_t samples = count * mChannels;
    const int32_t fullScale = mBits == 16 ? INT16_MAX : INT8_MAX;
    const cPeak peak = mBits == 16
                           ? FindPeak(reinterpret_cast<const int16_t*>(mData) + first, samples, INT16_MAX, kMinPeak16)
                           : FindPeak(reinterpret_cast<const int8_t*>(mData) + first, samples, INT8_MAX, kMinPeak8);
    // Written only for a range that is not empty, so the caller must initialise the flag.
    if (denselyClipped)
        *denselyClipped = peak.denselyClipped;
    return peak.denselyClipped || peak.peak >= fullScale ? 0 : peak.peak;
}

// When a range is raised in pieces, each call needs the peak found over the whole range
// beforehand. Searching again after one piece has changed would give the rest another gain.
void cSample::RaiseToPeak(int32_t start, int32_t count, int32_t peak)
{
    const int32_t fullScale = mBits == 16 ? INT16_MAX : INT8_MAX;
    if (peak <= 0 || peak >= fullScale || !ClampRange(start, count))
        return;
    const int64_t first = int64_t(start) * mChannels;
    if (mBits == 16)
        RaiseSamples(reinterpret_cast<int16_t*>(mData) + first, count * mChannels, INT16_MAX, peak);
    else
        RaiseSamples(reinterpret_cast<int8_t*>(mData) + first, count * mChannels, INT8_MAX, peak);
}

void cSample::ApplyGainRamp(int32_t start, int32_t count, float g0, float g1)
{
    ApplyGainRampPart(start, count, g0, g1, 0, INT32_MAX);
}

// Each part of one ramp must pass the same start and count, since the step is derived from them;
// only first and partCount vary.
void cSample::ApplyGainRampPart(int32_t start, int32_t count, float g0, float g1, int32_t first, int32_t partCount)
{
    if (!ClampRange(start, count))
        return;
    // Dividing by count - 1 puts g1 on the last frame: 101 frames from 1 to 0 step by -0.01. A
    // single frame gets g0. The count is already clamped, so a range reaching past the sample's
    // end arrives at g1 on the last real frame.
    const float step = count > 1 ? (g1 - g0) / float(count - 1) : 0.0f;
    first = std::clamp(first, 0, count);
    // Added in 64 bits because ApplyGainRamp passes INT32_MAX for the whole ramp. A negative
    // partCount gives an empty part.
    const int32_t end = int32_t(std::clamp<int64_t>(int64_t(first) + partCount, first, count));
    const int64_t offset = int64_t(start) * mChannels;
    if (mBits == 16)
        RampSamples(reinterpret_cast<int16_t*>(mData) + offset, first, end, mChannels, step, g0, INT16_MAX);
    else
        RampSamples(reinterpret_cast<int8_t*>(mData) + offset, first, end, mChannels, step, g0, INT8_MAX);
}

float cSample::GetDuration() const { return mSampleRate ? float(mFrames) / float(mSampleRate) : 0.0f; }

int64_t cSample::GetTotalMemory() { return cSampleRegistry::GetTotalMemory(); }

void cSample::RebasePaths(const char* oldFolder, const char* newFolder)
{
    cSampleRegistry::RebasePaths(oldFolder, newFolder);
}

bool cSample::CopySampleFile(const char* source, const char* destination)
{
    // Names that differ only in case are two files here; one file under two
    // names is already its own copy.
    tPath from, to;
    // Copying a file onto itself is skipped and counts as success; comparing the native files
    // catches two names for one file.
    if (std::strcmp(source, destination) == 0 ||
        (DocumentPath(source, from) && DocumentPath(destination, to) && IsSameFile(from.CStr(), to.CStr())))
        return true;
    File::cFileSystem* documents = Documents();
    // The copy lands through a temporary file, so a failure keeps the old one.
    if (!documents || !documents->Copy(cGenString(source), cGenString(destination), 1))
        return false;
    tPath key;
    if (!MakeSampleKey(destination, key))
        return true;
    if (cSample* loaded = cSampleRegistry::FindAndAddRef(key.CStr(), true))
    {
        // The result is ignored because the copy itself has succeeded; if the reload fails, the
        // sample keeps its old data.
        loaded->Reload(nullptr);
        loaded->Release();
    }
    return true;
}
