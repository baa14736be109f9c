#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/DeletableRoots.h"

// Files of the build, found from the test program's own place
// (<build>/bin/test_<folder>), so that a test runs from any working folder.

// A path inside the build folder, such as "bin/quilwright" or
// "generated/SpriteManifest.md".
inline std::string BuildFile(const std::string& pathInBuild)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return pathInBuild;
    self[length] = '\0';
    return (std::filesystem::path(self).parent_path().parent_path() / pathInBuild).string();
}

// $QUIL_TEST_TMP, or the build's test-tmp folder; made when missing. Only
// the tests name it: ctest sets it for none, so a run of the suite with its
// test folder elsewhere (tests/scripts/fuse-suite) reaches every test.
inline std::string TestScratchFolder()
{
    const char* tmp = std::getenv("QUIL_TEST_TMP");
    const std::string folder = tmp && *tmp ? std::string(tmp) : BuildFile("test-tmp");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// A new folder "<prefix>-XXXXXX" in the scratch folder, by its absolute
// path; empty when it cannot be made.
inline std::string NewScratchFolder(const std::string& prefix)
{
    std::string pattern = std::filesystem::absolute(TestScratchFolder() + "/" + prefix + "-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Dates a file or folder as last written then, as
// std::filesystem::last_write_time(path, then) does, and last read then
// too: exFAT through FUSE keeps no last-write time set alone, and dates the
// file now instead.
inline void DateScratchFile(const std::filesystem::path& path, std::filesystem::file_time_type then)
{
    const auto since = std::chrono::file_clock::to_sys(then).time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const timespec at{seconds.count(), long(std::chrono::nanoseconds(since - seconds).count())};
    const timespec both[2] = {at, at};
    ::utimensat(AT_FDCWD, path.c_str(), both, AT_SYMLINK_NOFOLLOW);
}

// Waits until a FUSE or network mount has let go of the files closed in the
// folder: it keeps one removed while open under a hidden name of its own
// (".fuse_hidden...", ".nfs...") until it learns of the close, after the
// close has returned. False where such a name stays ten seconds.
inline bool WaitUntilTheMountLetsGo(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (int waited = 0; waited < 10000; ++waited)
    {
        bool hidden = false;
        std::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
            hidden = hidden || IsNameAMountHides(entry->path().filename().c_str());
        if (!hidden)
            return true;
        ::usleep(1000);
    }
    return false;
}

// Removes a file or folder with everything in it, as
// std::filesystem::remove_all does, but each folder listed once: on a FUSE
// or network mount a file removed while open stays under a hidden name of
// the mount's own until it is closed (".fuse_hidden...", ".nfs..."), which
// remove_all finds and removes again for ever. What stays is told on the
// error output, and false returned.
inline bool RemoveScratchTree(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status))
        return true;
    std::vector<fs::path> entries;
    if (fs::is_directory(status))
        for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
            entries.push_back(entry->path());
    for (const fs::path& entry : entries)
        RemoveScratchTree(entry.string());
    // Gone meanwhile: a FUSE mount removes a hidden name once its file is
    // closed, which it learns after the close has returned.
    if (fs::remove(path, error) || !error)
        return true;
    const std::string why = error.message();
    std::string left;
    for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
        left += " " + entry->path().filename().string();
    std::fprintf(stderr, "%s stays (%s):%s; a file still open in it stays under a hidden name until it is closed\n",
                 path.c_str(), why.c_str(), left.c_str());
    return false;
}
