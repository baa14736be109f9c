#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BuildPaths.h"

// What the file system of the tests' scratch folder (TestScratchFolder)
// cannot give, probed once per process. A USB stick's exFAT or NTFS through
// FUSE, or a network mount, where a developer's home may lie
// (tests/scripts/fuse-suite), may make no symbolic link, named pipe or hard
// link and keep no mode change; a local disk gives each, so there a test
// that needs one always runs.
enum class eScratchNeed
{
    kSymbolicLink,
    kNamedPipe,
    kHardLink,
    kModeChange,
};

namespace ScratchFolderProbe
{
// The mount the folder lies on, as "fuseblk at /media/stick", from the
// longest mount point above it.
inline std::string MountOf(const std::string& folder)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string source, point, type, rest, found;
    size_t longest = 0;
    while (mounts >> source >> point >> type && std::getline(mounts, rest))
    {
        const bool above = folder.compare(0, point.size(), point) == 0 &&
                           (point == "/" || folder.size() == point.size() || folder[point.size()] == '/');
        if (above && point.size() >= longest)
        {
            longest = point.size();
            found = type + " at " + point;
        }
    }
    return found;
}

// Why the folder cannot give the need; empty where it can. The calls are
// the system's own, past the tests' stand-ins (CommitStepKill.h).
inline std::string Probe(const std::string& folder, eScratchNeed need)
{
    const std::string file = folder + "/file";
    const std::string other = folder + "/other";
    std::ofstream(file) << "probe";
    struct stat status;
    switch (need)
    {
    case eScratchNeed::kSymbolicLink:
        if (::symlinkat("file", AT_FDCWD, other.c_str()) != 0)
            return std::string("makes no symbolic link (") + std::strerror(errno) + ")";
        return "";
    case eScratchNeed::kNamedPipe:
        if (::mknodat(AT_FDCWD, other.c_str(), S_IFIFO | 0600, 0) != 0)
            return std::string("makes no named pipe (") + std::strerror(errno) + ")";
        return ::lstat(other.c_str(), &status) == 0 && S_ISFIFO(status.st_mode) ? "" : "makes no named pipe";
    case eScratchNeed::kHardLink:
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), 0) != 0)
            return std::string("makes no hard link (") + std::strerror(errno) + ")";
        return "";
    case eScratchNeed::kModeChange:
        if (::fchmodat(AT_FDCWD, file.c_str(), 0640, 0) != 0)
            return std::string("changes no mode (") + std::strerror(errno) + ")";
        return ::stat(file.c_str(), &status) == 0 && (status.st_mode & 07777) == 0640 ? "" : "keeps no mode change";
    }
    return "";
}

inline std::string Lacks(eScratchNeed need)
{
    const std::string scratch = TestScratchFolder();
    const std::string folder = NewScratchFolder("probe");
    std::string why = folder.empty() ? "" : Probe(folder, need);
    RemoveScratchTree(folder);
    if (why.empty())
        return why;
    const std::string mount = MountOf(std::filesystem::absolute(scratch).string());
    return "the test folder " + scratch + (mount.empty() ? "" : " (" + mount + ")") + " " + why +
           ", which this test needs: it runs on a local disk";
}
} // namespace ScratchFolderProbe

// Empty where the scratch folder gives the need; else why not, as a skip
// says it.
inline const std::string& ScratchFolderLacks(eScratchNeed need)
{
    static const std::string lacks[] = {
        ScratchFolderProbe::Lacks(eScratchNeed::kSymbolicLink), ScratchFolderProbe::Lacks(eScratchNeed::kNamedPipe),
        ScratchFolderProbe::Lacks(eScratchNeed::kHardLink), ScratchFolderProbe::Lacks(eScratchNeed::kModeChange)};
    return lacks[int(need)];
}

// Skips the test, saying why, where the scratch folder cannot give the need.
#define SKIP_WHERE_SCRATCH_FOLDER_LACKS(need)                                                                          \
    if (const std::string& lacking = ScratchFolderLacks(need); !lacking.empty())                                       \
    GTEST_SKIP() << lacking
