/*
 * Moves MIDI songs between memory and the converter, and supplies the temporary mount and outside
 * player that the write tests need. A test holds a cTempMount, turns a song into bytes with
 * WriteMIDISong, then passes them to ReadMIDISong or RenderElsewhere. Failures come back as
 * values, such as a non-zero code, an empty vector or zero counts, so the test decides what they
 * mean.
 */
#pragma once

#include "FileBytes.h"
#include "base/DeletableRoots.h"
#include "base/File.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "sequencer/MIDIFileConverter.h"
#include "sequencer/MIDIFileSong.h"

#include "base/FileTestFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Returns the converter's own result: 0 when the song was read, and 1 for the malformed files in
// the validator tests.
inline int ReadMIDISong(const std::vector<uint8_t>& bytes, cMIDIFileSong& song)
{
    File::cFileMemoryRead file(bytes.data(), int(bytes.size()));
    return cMIDIFileConverter(&song, &file).Read();
}

// The bytes written, or nothing when the write failed.
inline std::vector<uint8_t> WriteMIDISong(cMIDIFileSong& song)
{
    File::cFileMemoryWrite file;
    // Write returns true on failure, and it fails unless a "Tmp" mount exists, so callers keep a
    // cTempMount alive around this call.
    if (cMIDIFileConverter(&song, &file).Write())
        return {};
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// A file that cannot be read gives the same empty vector as an empty file, so callers test for
// empty.
inline std::vector<uint8_t> ReadBinaryFile(const std::string& path)
{
    const std::string bytes = FileBytes(path).value_or("");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The shared song that reading, writing and the benchmark are measured on.
inline std::string ReferenceSongPath() { return std::string(QUIL_BENCH_DATA_DIR) + "/reference-song.mid"; }

// A "Tmp" mount (which the writer needs) on a fresh folder, torn down with it.
class cTempMount
{
public:
    cTempMount()
    {
        // The mount is called "Tmp" while its folder is "Temp". The folder has to exist before the
        // disk is put on it.
        std::filesystem::create_directories(mFolder / "Temp");
        AddDeletableRoot((mFolder / "Temp").c_str());
        mRegistry.Mount(new File::cFileSystemDisk("Tmp", (mFolder / "Temp").c_str()));
    }
    // The body runs before the members are destroyed, so the root is withdrawn while its folder
    // still exists.
    ~cTempMount() { ClearDeletableRoots(); }

    const cFileTestFolder& Folder() const { return mFolder; }
    // Looks at the real folder and not through the mount, so it shows what is actually left on
    // disk.
    bool TempIsEmpty() const { return std::filesystem::is_empty(mFolder / "Temp"); }

private:
    // Declared before the registry, so that it is destroyed after it.
    cFileTestFolder mFolder;
    cFileSystemRegistry mRegistry;
};

// What another player makes of a file: the distinct note ids its verbose
// log shows starting, and the loudest sample of its rendering.
struct sRendering
{
    bool available = false;
    size_t noteIds = 0;
    int loudest = 0;
};

inline sRendering RenderElsewhere(const std::vector<uint8_t>& file, const std::string& folder)
{
    sRendering rendering;
    const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // With the player or its sound font absent, available stays false and the caller can skip. A
    // render that fails later leaves available true with zero counts, so it shows as a failure and
    // not as a skip.
    if (std::system("command -v fluidsynth >/dev/null") != 0 || !std::ifstream(soundFont))
        return rendering;
    rendering.available = true;
    const std::string mid = folder + "/rendered.mid", wav = folder + "/rendered.wav", log = folder + "/render.log";
    // The stream is a temporary that closes at the end of this statement, so the data is flushed
    // before the player opens the file.
    std::ofstream(mid, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The single quotes let the folder contain spaces; it must not contain a single quote itself.
    // Both output streams go to the log that is parsed below.
    const std::string command = std::string("fluidsynth -ni -v -F '") + wav + "' " + soundFont + " '" + mid + "' >'" +
                                log + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return rendering;
    std::ifstream lines(log);
    std::set<std::string> ids;
    for (std::string line; std::getline(lines, line);)
    {
        char id[32];
        // Numbers read with %*d are skipped and not counted, so 1 means that the id was read. The
        // width of 31 leaves room for the terminator in the 32-byte buffer.
        if (std::sscanf(line.c_str(), "fluidsynth: noteon %*d %*d %*d %31s", id) == 1)
            ids.insert(id);
    }
    rendering.noteIds = ids.size();
    const std::vector<uint8_t> audio = ReadBinaryFile(wav);
    // Starts after a plain 44-byte WAV header and joins little-endian byte pairs: 0x18, 0xFC make
    // 0xFC18, which is -1000 as int16_t and counts as 1000. Widening to int before abs keeps
    // -32768 representable, and the loop bound ignores an odd last byte.
    for (size_t i = 44; i + 1 < audio.size(); i += 2)
        rendering.loudest = std::max(rendering.loudest, std::abs(int(int16_t(audio[i] | audio[i + 1] << 8))));
    return rendering;
}
