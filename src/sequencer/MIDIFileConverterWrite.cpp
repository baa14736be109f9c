// Writing: the song becomes a format-1 file through the file library, which
// saves only to a path, so the file is made in the "Tmp" mount and its bytes
// are copied into the caller's stream once it is whole.
#include "sequencer/MIDIFileConverter.h"

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/TempFiles.h"
#include "sequencer/MIDIFileFormat.h"
#include "sequencer/MIDIFileSong.h"

#include <smf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
using namespace MIDIFileFormat;

// Equal to the reader's kTicksPerBeat, so event times enter the file unscaled; with another
// division they would have to be converted first.
constexpr int kDivision = 256; // pulses per quarter note: a pulse is a tick
constexpr int kChannelTracks = 16;
constexpr double kMicrosecondsPerMinute = 60000000.0;
// The largest value the tempo event's three bytes hold. At 60000000 / 16777215 the slowest tempo
// that can be written is about 3.58 beats per minute.
constexpr uint32_t kMaxMicrosecondsPerBeat = 0xFFFFFF;

// Entries of equal time are written channel by channel in event order. The
// off entries of notes that sound come first, so a key struck again is
// released before it sounds anew; a note of no length is released only
// after its own on.
enum ePhase : int32_t
{
    // The numbers are the sort order. If the note at index 5 ends at tick 256 and the one at index
    // 2 strikes the same key there, index alone would put the new on before the old off; phase 0
    // before 1 prevents that.
    kPhaseReleaseSounding = 0,
    kPhaseEvent = 1,
    // A note of length 0 at tick 256 has its on and off both at 256. Were the off sorted first,
    // the reader's EndNote would find no open note and the note would stay open.
    kPhaseReleaseSilent = 2,
};

// Refers to an event by channel and index instead of copying it, so the song's event lists must
// not change while entries are in use.
struct sEntry
{
    int32_t time;
    int32_t channel;
    ePhase phase;
    int32_t index;

    bool operator<(const sEntry& other) const
    {
        return std::tie(time, channel, phase, index) < std::tie(other.time, other.channel, other.phase, other.index);
    }
};

// Takes 64 bits so that a start plus a length can be clamped after the sum without wrapping.
int32_t ClampPulses(int64_t time) { return int32_t(std::clamp<int64_t>(time, 0, kMaxTime)); }

// Index 0 is the lowest byte. 500000 is 0x07A120, so indices 2, 1 and 0 give 0x07, 0xA1 and 0x20,
// the order in which the tempo event stores them.
uint8_t ByteOf(uint32_t value, int index) { return uint8_t(value >> (8 * index)); }

// The time signature's denominator as the power of two a file stores.
int DenominatorPower(int denominator)
{
    static const int kPowers[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}};
    for (const auto& power : kPowers)
        if (power[0] == denominator)
            return power[1];
    return denominator;
}

// Gives each event one entry at its start and each note a second one at its end, then sorts all
// channels into one list. No two entries compare equal, since an event's two entries differ in
// phase, so the unstable std::sort still gives one fixed order.
std::vector<sEntry> SortedEntries(const cMIDIFileSong& song)
{
    std::vector<sEntry> entries;
    for (int channel = 0; channel < kChannelTracks; ++channel)
    {
        const std::vector<cMIDIFileSong::sEvent>& events = song.channels[channel].events;
        for (int32_t index = 0; index < int32_t(events.size()); ++index)
        {
            const cMIDIFileSong::sEvent& event = events[index];
            entries.push_back({ClampPulses(event.time), channel, kPhaseEvent, index});
            if (event.kind == cMIDIFileSong::eEventKind::Note)
            {
                // A negative length counts as 0, so such a note is released at its own start,
                // after its on.
                const int32_t length = std::max(event.length, 0);
                entries.push_back({ClampPulses(int64_t(event.time) + length), channel,
                                   length > 0 ? kPhaseReleaseSounding : kPhaseReleaseSilent, index});
            }
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// One song being built in the file library; freed with it.
class cLibrarySong
{
public:
    // smf_new may return null; Create checks for it, so it has to succeed before Track or Save is
    // used.
    cLibrarySong() : mSmf(smf_new()) {}
    ~cLibrarySong()
    {
        if (mSmf)
            smf_delete(mSmf);
    }
    cLibrarySong(const cLibrarySong&) = delete;
    cLibrarySong& operator=(const cLibrarySong&) = delete;

    // The library numbers tracks from 1 in the order they are added. A failure partway leaves the
    // tracks already added to the destructor.
    bool Create(int trackCount)
    {
        if (!mSmf || smf_set_ppqn(mSmf, kDivision) != 0)
            return false;
        for (int i = 0; i < trackCount; ++i)
        {
            smf_track_t* track = smf_track_new();
            if (!track)
                return false;
            smf_add_track(mSmf, track);
        }
        return smf_set_format(mSmf, 1) == 0;
    }

    smf_track_t* Track(int number) const { return smf_get_track_by_number(mSmf, number); }

    // False only when the file library refuses the bytes.
    static bool AddBytes(smf_track_t* track, int32_t pulses, const uint8_t* bytes, int length)
    {
        // The library copies the bytes into the event, so callers may pass local arrays; the cast
        // only satisfies its non-const parameter.
        smf_event_t* event = smf_event_new_from_pointer(const_cast<uint8_t*>(bytes), length);
        if (!event)
            return false;
        smf_track_add_event_pulses(track, event, pulses);
        return true;
    }

    // Builds the whole event: 0xFF, type, length, data. The reader's GetMetaData takes the length
    // in groups of seven bits, with the high bit set on all but the last byte: 0x81 0x48 is 1 *
    // 128 + 72 = 200.
    static bool AddMeta(smf_track_t* track, int32_t pulses, uint8_t type, const uint8_t* data, size_t length)
    {
        std::vector<uint8_t> bytes = {kMetaStatus, type};
        AppendNumber(bytes, uint32_t(length));
        bytes.insert(bytes.end(), data, data + length);
        return AddBytes(track, pulses, bytes.data(), int(bytes.size()));
    }

    static bool AddText(smf_track_t* track, int32_t pulses, uint8_t type, const cGenString& text)
    {
        return AddMeta(track, pulses, type, reinterpret_cast<const uint8_t*>(text.CStr()), size_t(text.Length()));
    }

    // Names are written only when there is one.
    static bool AddName(smf_track_t* track, uint8_t type, const cGenString& name)
    {
        return name.IsEmpty() || AddText(track, 0, type, name);
    }

    bool Save(const char* path) { return smf_save(mSmf, path) == 0; }

private:
    smf_t* mSmf;
};

// Fills the library song from the song model. It keeps references to both, so they must outlive
// it.
class cSongWriter
{
public:
    cSongWriter(const cMIDIFileSong& song, cLibrarySong& target) : mSong(song), mTarget(target) {}

    bool Build()
    {
        const double microseconds = kMicrosecondsPerMinute / double(mSong.tempo);
        // Written as a negated range so that a NaN fails too; a tempo of zero or below also ends
        // here. 120 beats per minute gives 500000 and passes.
        if (!(microseconds >= 1.0 && microseconds <= double(kMaxMicrosecondsPerBeat)))
            return false;
        // Create runs first because the conductor needs track 1 to exist. The fraction of a
        // microsecond is dropped: 140 beats per minute gives 428571.
        if (!mTarget.Create(kChannelTracks + 1) || !AddConductor(uint32_t(microseconds)))
            return false;
        for (int channel = 0; channel < kChannelTracks; ++channel)
        {
            const cMIDIFileSong::sChannel& record = mSong.channels[channel];
            // Track 1 is the conductor, so channel 0 goes to track 2 and channel 15 to track 17.
            smf_track_t* track = mTarget.Track(channel + 2);
            // Names go in before any event of the track, because the reader hands waiting names to
            // the channel of the track's next channel message.
            if (!cLibrarySong::AddName(track, kMetaTrackName, record.trackName) ||
                !cLibrarySong::AddName(track, kMetaInstrumentName, record.instrumentName))
                return false;
        }
        for (const sEntry& entry : SortedEntries(mSong))
            if (!AddEntry(entry))
                return false;
        return true;
    }

private:
    bool AddConductor(uint32_t microseconds)
    {
        // In a format 1 file the reader takes the name of track 1 as the song's name.
        smf_track_t* track = mTarget.Track(1);
        // 24 clocks a metronome click, 8 32nd notes a quarter note.
        const uint8_t numerator = uint8_t(std::clamp(mSong.numerator, 1, 255));
        const uint8_t power = uint8_t(DenominatorPower(mSong.denominator));
        const uint8_t timeSignature[] = {kMetaStatus, kMetaTimeSignature, 0x04, numerator, power, 0x18, 0x08};
        const uint8_t tempo[] = {
            kMetaStatus, kMetaTempo, 0x03, ByteOf(microseconds, 2), ByteOf(microseconds, 1), ByteOf(microseconds, 0)};
        return cLibrarySong::AddBytes(track, 0, timeSignature, sizeof(timeSignature)) &&
               cLibrarySong::AddBytes(track, 0, tempo, sizeof(tempo)) &&
               cLibrarySong::AddName(track, kMetaTrackName, mSong.name);
    }

    bool AddEntry(const sEntry& entry)
    {
        const cMIDIFileSong::sEvent& event = mSong.channels[entry.channel].events[entry.index];
        smf_track_t* track = mTarget.Track(entry.channel + 2);
        const uint8_t channel = uint8_t(entry.channel);
        const uint8_t* data = event.data.bytes;
        switch (event.kind)
        {
        case cMIDIFileSong::eEventKind::Note:
            // Both of a note's entries lead to the same event; only the phase tells the off from
            // the on.
            if (entry.phase != kPhaseEvent)
                return AddChannelEvent(track, entry.time, {uint8_t(0x80 | channel), data[0], 0}, 3);
            return AddChannelEvent(track, entry.time, {uint8_t(0x90 | channel), data[0], data[1]}, 3);
        case cMIDIFileSong::eEventKind::Controller:
            return AddChannelEvent(track, entry.time, {uint8_t(0xB0 | channel), data[0], data[1]}, 3);
        case cMIDIFileSong::eEventKind::PitchBend:
            // The low seven bits go first, and the reader joins them as data1 | data2 << 7. A bend
            // of 8292 is written as 100 and 64.
            return AddChannelEvent(
                track, entry.time,
                {uint8_t(0xE0 | channel), uint8_t(event.data.bend & 0x7F), uint8_t((event.data.bend >> 7) & 0x7F)}, 3);
        case cMIDIFileSong::eEventKind::Program:
            // A program change has one data byte; with length 2 the third array element is neither
            // checked nor written.
            return AddChannelEvent(track, entry.time, {uint8_t(0xC0 | channel), data[0], 0}, 2);
        case cMIDIFileSong::eEventKind::Marker:
            return AddMarker(track, entry.time, event.data.index);
        case cMIDIFileSong::eEventKind::SequencerData:
            return AddSequencerData(track, entry.time, event.data.index);
        }
        return true;
    }

    // A message whose data bytes do not fit MIDI (a negative value, say)
    // cannot be written and is left out without failing the file.
    static bool AddChannelEvent(smf_track_t* track, int32_t time, std::array<uint8_t, 3> bytes, int length)
    {
        // Starts at 1 because the status byte has its high bit set by design.
        for (int i = 1; i < length; ++i)
            if (bytes[i] & 0x80)
                return true;
        return cLibrarySong::AddBytes(track, time, bytes.data(), length);
    }

    bool AddMarker(smf_track_t* track, int32_t time, int32_t index)
    {
        // An index without a text drops the marker, but returns true so that the rest of the song
        // is still written.
        if (index < 0 || index >= int32_t(mSong.texts.size()))
            return true;
        return cLibrarySong::AddText(track, time, kMetaMarker, mSong.texts[index]);
    }

    bool AddSequencerData(smf_track_t* track, int32_t time, int32_t index)
    {
        if (index < 0 || index >= int32_t(mSong.dataBlocks.size()) || mSong.dataBlocks[index].empty())
            return true;
        const std::vector<uint8_t>& block = mSong.dataBlocks[index];
        return cLibrarySong::AddMeta(track, time, kMetaSequencerData, block.data(), block.size());
    }

    const cMIDIFileSong& mSong;
    cLibrarySong& mTarget;
};

// A name in the "Tmp" mount no other write of this process or another uses.
cGenStringFixed<64> MakeTempName()
{
    // The process id separates processes and the counter separates writes within one; it is atomic
    // so that threads writing at once get different numbers.
    static std::atomic<int> counter{0};
    cGenStringFixed<64> name;
    name.Printf("MIDIExport-%d-%d.mid", int(getpid()), counter++);
    return name;
}

bool SaveThroughTempFile(cLibrarySong& target, File::cFile& out)
{
    File::cFileSystem* temp = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Tmp") : nullptr;
    if (!temp)
        return false;
    // The library saves to the full path, while the temp file helpers take the bare name.
    const cGenStringFixed<64> name = MakeTempName();
    cGenStringFixed<1024> path(*temp->GetRootPath());
    if (!PathAppend(path, name) || !target.Save(path.CStr()))
    {
        // Also runs after a failed save, which may have left a partial file behind.
        DeleteTempFile(name.CStr());
        return false;
    }
    File::cFile* saved = OpenTempFileRead(name.CStr());
    uint8_t* bytes = nullptr;
    const int length = saved ? saved->ReadAll(reinterpret_cast<void**>(&bytes), -1) : 0;
    // A null file leaves length at 0, so GetLength is not reached. The read must be complete
    // before the first byte goes to the target, and a short write counts as failure.
    const bool copied = length > 0 && length == saved->GetLength() && out.Write(bytes, length) == length;
    delete[] bytes;
    delete saved;
    DeleteTempFile(name.CStr());
    return copied;
}
} // namespace

bool cMIDIFileConverter::Write()
{
    mTempo = mSong->tempo;
    cLibrarySong target;
    // The helpers return true on success and Write returns true on failure, hence the negations.
    // If Build fails, no temp file is made.
    return !cSongWriter(*mSong, target).Build() || !SaveThroughTempFile(target, *mFile);
}
