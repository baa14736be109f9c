/*
 * Gives tests real folders to read through the program's own file system, and loads content the
 * build generated. A test makes a scratch folder, mounts it and writes files below it; generated
 * textures are read straight from disk and decoded from memory.
 */
#include "support/ResMount.h"

#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "render/PVRImage.h"

#include "BuildPaths.h"
#include "PvrWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

cResMount::cResMount(const std::string& root) : mRoot(root)
{
    if (!gFileSystemRegistry)
    {
        // The result is dropped because the constructor itself sets gFileSystemRegistry, which the
        // Mount call below relies on.
        new cFileSystemRegistry();
        mOwnsRegistry = true;
    }
    gFileSystemRegistry->Mount(new File::cFileSystemDisk("Res", root.c_str()));
}

cResMount::~cResMount()
{
    if (mOwnsRegistry)
        delete gFileSystemRegistry; // its destructor deletes the mounts
}

void cResMount::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) const
{
    const std::filesystem::path full = std::filesystem::path(mRoot) / path;
    std::filesystem::create_directories(full.parent_path());
    WriteBinaryFile(full.string(), bytes);
}

std::string MakeTestFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(TestScratchFolder()) /
                                         (name + "-" + std::to_string(getpid()));
    // The process id in the name keeps test processes apart, but ids are reused, so a leftover
    // folder is removed first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return std::filesystem::absolute(folder).string();
}

std::string GeneratedResourceFolder() { return BuildFile("bin/Resource"); }

std::vector<uint8_t> ReadGeneratedResource(const std::string& path)
{
    // A file that cannot be opened gives no bytes, which the texture loader below turns into null.
    std::ifstream file(GeneratedResourceFolder() + "/" + path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::unique_ptr<cPVRImage> LoadGeneratedTexture(const std::string& path, uint32_t loadFlags)
{
    const std::vector<uint8_t> bytes = ReadGeneratedResource(path);
    if (bytes.empty())
        return nullptr;
    // The decoder takes ownership of its buffer, so the bytes are copied into an array it can
    // keep.
    auto contents = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), contents.get());
    return DecodePVRImage(std::move(contents), bytes.size(), loadFlags);
}
