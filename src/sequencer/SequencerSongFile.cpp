// cSequencer: the song file. A save copies the song into memory under the
// sequencer lock and writes it to disk afterwards; a load reads the file and
// checks all of it first, then replaces the song under the lock. Neither
// holds the lock across disk I/O, so the audio thread is never kept waiting
// on the disk, and recording cannot change the song half-way through a save.
#include "sequencer/Sequencer.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "audio/Transport.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternTable.h"
#include "sequencer/QuantizeSettings.h"
#include "sequencer/SongFileCheck.h"
#include "sequencer/SongFileFormat.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
constexpr const char* kSongMount = "Doc";
constexpr float kMinTempo = 40.0f;
constexpr float kMaxTempo = 240.0f;
constexpr int32_t kSpareImageBytes = 4096;
constexpr int32_t kPatternHeadBytes = 8; // loop length, event count
constexpr int32_t kTrackHeadBytes = 13;  // mute/solo, channel, selected, part count

// Closes before deleting, so an early return in SerialiseSong still closes its file. The write
// path has already called Close by then, because it needs the result.
struct cFileCloser
{
    void operator()(File::cFile* file) const
    {
        file->Close(false);
        delete file;
    }
};
using tFilePtr = std::unique_ptr<File::cFile, cFileCloser>;

// Null when there is no registry; SaveSong and LoadSong test for it before going on.
File::cFileSystem* SongFileSystem()
{
    return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem(kSongMount) : nullptr;
}

cGenString WithSuffix(const char* path, const char* suffix)
{
    cGenString text = cGenString::ConstructGrowableFromCStr(path);
    text.AppendCString(suffix);
    return text;
}

int32_t ReadInt(File::cFile& stream)
{
    int32_t value = 0;
    stream.SerialiseInt32(&value);
    return value;
}

float ReadFloat(File::cFile& stream)
{
    float value = 0.0f;
    stream.SerialiseFloat(&value);
    return value;
}

// Brings a stored time into the song: -5 becomes 0 and 600000 becomes 512000.
int32_t ReadTicks(File::cFile& stream) { return std::clamp(ReadInt(stream), 0, SongFile::kLatestTicks); }

// A NaN would pass through std::clamp unchanged, so this relies on cSongFileCheck having refused
// floats that are not finite.
float ReadUnit(File::cFile& stream) { return std::clamp(ReadFloat(stream), 0.0f, 1.0f); }

// The on flag is not stored: the settings keep theirs.
cQuantizeSettings ReadQuantizeSettings(File::cFile& stream, const cQuantizeSettings& current)
{
    // Interval and type are taken as they are, since the check has already held them to their
    // ranges. The order of fields must match WriteQuantizeSettings.
    cQuantizeSettings settings = current;
    settings.interval = ReadInt(stream);
    settings.type = ReadInt(stream);
    settings.swing = ReadUnit(stream);
    return settings;
}

// Takes the value by copy because SerialiseInt32 wants a pointer it may write through, which a
// constant or an atomic transport field cannot give.
void WriteInt(File::cFile& stream, int32_t value) { stream.SerialiseInt32(&value); }

void WriteFloat(File::cFile& stream, float value) { stream.SerialiseFloat(&value); }

void WriteQuantizeSettings(File::cFile& stream, const cQuantizeSettings& settings)
{
    WriteInt(stream, settings.interval);
    WriteInt(stream, settings.type);
    WriteFloat(stream, settings.swing);
}
} // namespace

bool cSequencer::SaveSong(const char* path, cGenString& error)
{
    File::cFileSystem* fileSystem = SongFileSystem();
    return fileSystem && SerialiseSong(fileSystem, path, 2, error);
}

bool cSequencer::LoadSong(const char* path, eGeneration generation, cGenString& error)
{
    // Counted before the outcome is known, because a failed load changes the song too: it ends in
    // NewSong.
    ++gTransport.changeCounter;
    File::cFileSystem* fileSystem = SongFileSystem();
    const char* suffix = fileSystem ? SuffixToRead(*fileSystem, path, generation) : nullptr;
    if (suffix && SerialiseSong(fileSystem, WithSuffix(path, suffix).CStr(), 1, error))
        return true;
    // No mount, no file to read, a failed read and a refused song all end here. ReadSong leaves
    // the old song in place when it refuses a file, so this call is what empties it. The error
    // text is kept for the caller.
    NewSong();
    return false;
}

// Any mode other than kModeWrite reads. Both directions go through a memory image, so the lock
// taken in WriteSong or ReplaceSong never spans the file access.
bool cSequencer::SerialiseSong(File::cFileSystem* fileSystem, const char* path, int32_t mode, cGenString& error)
{
    if (mode == File::kModeWrite)
    {
        File::cFileMemoryWrite image;
        // Room made before the lock is taken for the copy, with some to spare
        // for what recording adds meanwhile.
        image.Reserve(MeasureSong() + kSpareImageBytes);
        // The lock is free between measuring and copying, so the song may have grown. The 4096
        // spare bytes hold 341 more events of 12 bytes.
        WriteSong(image);
        tFilePtr file(fileSystem->Open(path, File::kModeWrite, File::kFlagSafeWrite));
        if (!file)
            return false;
        const int size = image.GetLength();
        const bool written = file->Write(image.GetData(), size) == size;
        // Closing commits the temporary, keeping the old file as ".bak";
        // a failed write is never committed.
        const bool committed = file->Close(!written);
        return committed && written;
    }
    tFilePtr file(fileSystem->Open(path, File::kModeRead, 0));
    if (!file)
        return false;
    const int length = file->GetLength();
    std::unique_ptr<uint8_t[]> bytes;
    // An empty file goes on with a null buffer and a length of 0. The check then fails on the
    // version and reports a wrong size, so the caller gets a message.
    if (length > 0)
    {
        void* data = nullptr;
        const int read = file->ReadAll(&data, length);
        // Ownership is taken before the length is compared, so a short read frees its buffer as
        // well.
        bytes.reset(static_cast<uint8_t*>(data));
        if (read != length)
            return false;
    }
    file.reset();
    File::cFileMemoryRead stream(bytes.get(), length);
    return ReadSong(stream, error);
}

bool cSequencer::ReadSong(File::cFile& stream, cGenString& error)
{
    // The check moves the stream, so the start is remembered for the second pass.
    const int origin = stream.Tell();
    cSongFileCheck check(stream);
    const cSongFileCheck::eResult result = check.Check();
    if (result != cSongFileCheck::eResult::kSound)
    {
        error.AssignCStr(cSongFileCheck::GetMessage(result));
        return false;
    }
    stream.Seek(origin, 0);
    ReplaceSong(stream);
    return true;
}

// Needs a stream that has passed cSongFileCheck: the reads here do not test for a short or damaged
// file. The lock is held from the clearing to the last step, so the audio thread cannot meet a
// half-read song. The transport setters take the lock again, which works because it is re-entrant.
void cSequencer::ReplaceSong(File::cFile& stream)
{
    cScopedLock lock(&mLock);
    ClearSong();
    uint32_t version = 0;
    uint32_t size = 0;
    stream.SerialiseUInt32(&version);
    stream.SerialiseUInt32(&size);
    // Must come before the tracks are read, as cTrack::Serialise picks its layout by this version.
    stream.SetFileVersion(static_cast<int>(version));
    stream.Seek(SongFile::kReservedBytes, 1);
    SetTempo(std::clamp(ReadFloat(stream), kMinTempo, kMaxTempo));
    // Held back and applied last, when the loop, the time signature and the tracks are in place.
    const int32_t position = ReadTicks(stream);
    ReadInt(stream); // the sample position follows from the position
    gTransport.loopOn = ReadInt(stream) != 0 ? 1 : 0;
    gTransport.loopStart = ReadTicks(stream);
    gTransport.loopEnd = ReadTicks(stream);
    SetBeatsPerBar(ReadInt(stream));
    gTransport.metronomeLevel = ReadUnit(stream);
    gTransport.countInBars = std::clamp(ReadInt(stream), 0, SongFile::kMaxCountInBars);
    ApplyRecordQuantize(ReadQuantizeSettings(stream, gRecordQuantizeSettings));
    SetGridQuantizeSettings(ReadQuantizeSettings(stream, gGridQuantizeSettings));
    gTransport.metronomeMode = std::clamp(ReadInt(stream), 0, SongFile::kMaxMetronomeMode);
    uint32_t patterns = 0;
    stream.SerialiseUInt32(&patterns);
    // The check has limited the count to the table's size, so the index stays valid. A file with
    // fewer patterns leaves the rest as ClearSong left them.
    for (uint32_t i = 0; i < patterns; ++i)
        mPatternTable->GetPattern(static_cast<int32_t>(i))->Serialise(stream);
    mTrackList->Serialise(stream);
    ClearOrphanPrivatePatterns();
    // Comes after the tracks, whose mute and solo states have just been read.
    UpdateAudibleTracks();
    SetPosition(position);
    ++gTransport.changeCounter;
}

// Adds up what WriteSong would write. A pattern with 2 events takes 8 + 24 = 32 bytes, and a track
// with 3 parts takes 13 + 48 = 61.
int32_t cSequencer::MeasureSong()
{
    cScopedLock lock(&mLock);
    // The header size ends with the pattern count; the 4 bytes more are the track count.
    int64_t bytes = SongFile::kHeaderBytes + 4;
    for (int32_t i = 0; i < mPatternTable->GetCount(); ++i)
        bytes += kPatternHeadBytes + int64_t(SongFile::kEventBytes) * mPatternTable->GetPattern(i)->count;
    for (int32_t i = 0; i < mTrackList->GetCount(); ++i)
        bytes += kTrackHeadBytes + int64_t(SongFile::kPartBytes) * mTrackList->GetTrack(i)->GetPartCount();
    // Capped so that the caller can add kSpareImageBytes without overflowing an int32_t.
    return static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX - kSpareImageBytes));
}

// The order of fields is the format: ReplaceSong and cSongFileCheck read the same sequence, so a
// change here has to be made in all three. Up to the pattern count it comes to 8 + 128 + 17 * 4 =
// 204 bytes, which is kHeaderBytes.
void cSequencer::WriteSong(File::cFile& stream)
{
    cScopedLock lock(&mLock);
    const int origin = stream.Tell();
    stream.SetFileVersion(SongFile::kVersion);
    WriteInt(stream, SongFile::kVersion);
    WriteInt(stream, 0); // the size, once known
    const uint8_t reserved[SongFile::kReservedBytes] = {};
    stream.Write(reserved, SongFile::kReservedBytes);
    WriteFloat(stream, gTransport.tempo);
    WriteInt(stream, gTransport.position);
    WriteInt(stream, gTransport.samplePosition);
    WriteInt(stream, gTransport.loopOn);
    WriteInt(stream, gTransport.loopStart);
    WriteInt(stream, gTransport.loopEnd);
    WriteInt(stream, gTransport.beatsPerBar);
    WriteFloat(stream, gTransport.metronomeLevel);
    WriteInt(stream, gTransport.countInBars);
    WriteQuantizeSettings(stream, gRecordQuantizeSettings);
    WriteQuantizeSettings(stream, gGridQuantizeSettings);
    WriteInt(stream, gTransport.metronomeMode);
    WriteInt(stream, mPatternTable->GetCount());
    for (int32_t i = 0; i < mPatternTable->GetCount(); ++i)
        mPatternTable->GetPattern(i)->Serialise(stream);
    mTrackList->Serialise(stream);
    // The size is known only now. It goes back into the field after the version, measured from
    // where the song began, and the stream is then left at the song's end.
    const int end = stream.Tell();
    stream.Seek(origin + SongFile::kSizeOffset, 0);
    WriteInt(stream, end - origin);
    stream.Seek(end, 0);
}
