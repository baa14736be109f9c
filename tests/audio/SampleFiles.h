/*
 * Builds WAV files as byte strings and keeps them in a scratch folder for the sample tests. A
 * cWavFormat gives the body of the "fmt " chunk, SimpleWav joins it to the data, and cSampleFolder
 * writes the bytes below its documents folder. Header fields go out as they were set, even where
 * they contradict each other, so a test can build a bad file as easily as a good one. RunCommand
 * lets a test hand the same files to outside tools.
 */
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"
#include "BuildPaths.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"

// RIFF pieces for fixtures, little-endian.
inline std::string LE16(uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }
inline std::string LE32(uint32_t value) { return LE16(uint16_t(value)) + LE16(uint16_t(value >> 16)); }

// A chunk with its pad byte after an odd size.
inline std::string Chunk(const std::string& id, const std::string& body)
{
    // The size field counts the body alone: a body of 101 bytes is stored as 101, though a pad
    // byte follows it.
    std::string chunk = id + LE32(uint32_t(body.size())) + body;
    if (body.size() % 2)
        chunk += '\0';
    return chunk;
}

inline std::string Riff(const std::string& chunks, const std::string& form = "WAVE")
{
    // The size leaves out "RIFF" and the size field itself, so a 44-byte file without samples says
    // 36.
    return "RIFF" + LE32(uint32_t(4 + chunks.size())) + form + chunks;
}

struct cWavFormat
{
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: channels × bits / 8

    std::string Body() const
    {
        // Only a negative value is derived, by default 2 × (16 / 8) = 4; a 0 set by a test stays 0
        // and makes the byte rate 0 too.
        const uint16_t align = blockAlign < 0 ? uint16_t(channels * (bits / 8)) : uint16_t(blockAlign);
        return LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * align) + LE16(align) + LE16(bits);
    }
};

inline std::string Samples16(const std::vector<int16_t>& samples)
{
    std::string bytes;
    for (int16_t s : samples)
        bytes += LE16(uint16_t(s));
    return bytes;
}

inline std::string SimpleWav(const cWavFormat& format, const std::string& data)
{
    return Riff(Chunk("fmt ", format.Body()) + Chunk("data", data));
}

// A scratch folder mounted as "Doc" and "Tmp" beside a "Native" mount, as the
// program mounts them, and deletable like the program's data folders.
class cSampleFolder
{
public:
    cSampleFolder()
    {
        mPath = NewScratchFolder("samples");
        std::filesystem::create_directories(Documents());
        std::filesystem::create_directories(mPath + "/Temp");
        mRegistry.Mount(new File::cFileSystemDisk("Native", ""));
        mRegistry.Mount(new File::cFileSystemDisk("Doc", Documents().c_str()));
        mRegistry.Mount(new File::cFileSystemDisk("Tmp", (mPath + "/Temp").c_str()));
        AddDeletableRoot(Documents().c_str());
    }
    ~cSampleFolder()
    {
        ClearDeletableRoots();
        RemoveScratchTree(mPath);
    }
    // A copy would remove the same scratch tree a second time.
    cSampleFolder(const cSampleFolder&) = delete;
    cSampleFolder& operator=(const cSampleFolder&) = delete;

    std::string Documents() const { return mPath + "/Documents"; }
    // A native path in the documents folder.
    std::string Doc(const std::string& name) const { return Documents() + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = Doc(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as empty too; Exists tells the two apart.
    std::string Read(const std::string& name) const { return FileBytes(Doc(name)).value_or(""); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Doc(name)); }

private:
    std::string mPath;
    cFileSystemRegistry mRegistry;
};

// Runs a shell command; its standard output, and its exit status in status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    // If the pipe can't be opened, status keeps the caller's value, so set it to a failure
    // beforehand.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}
