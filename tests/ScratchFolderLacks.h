#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BuildPaths.h"

// What the file system of the tests' scratch folder (TestScratchFolder)
// cannot give, probed once per process. A USB stick's exFAT or NTFS through
// FUSE, or a network mount, where a developer's home may lie
// (tests/scripts/fuse-suite), may make no symbolic link, named pipe or hard
// link, keep no mode change, sparse file or extended attribute, take names
// in other capitals as one, and keep a file removed while open; an sshfs
// mount gives the files to the server's user, whose modes bind even root,
// each name of a hard link an identity of its own, and resolves no absolute
// symbolic link where the test sees its target. A local disk gives each, so
// there a test that needs one always runs (as root, as the suite runs).
enum class eScratchNeed
{
    kSymbolicLink,
    kNamedPipe,
    kHardLink,
    kModeChange,
    // A file removed while open leaves its folder at once, as on a local
    // disk; a FUSE or network mount keeps it there under a hidden name
    // until it is closed, so no folder holding it can be removed.
    kOpenFileRemoval,
    // Names that differ only in capitals name two files (exFAT, FAT and
    // NTFS as Windows writes it take them as one).
    kCaseSensitiveNames,
    // A file made longer takes no room for what was never written (exFAT
    // fills it).
    kSparseFile,
    // A folder keeps a user's extended attribute (exFAT keeps none).
    kExtendedAttribute,
    // The names of a hard-linked file are one file, of one identity (sshfs
    // gives each name an inode number of its own).
    kHardLinkIdentity,
    // A file made there belongs to the test's user (on sshfs, to the
    // server's).
    kOwnFiles,
    // Root writes a file whose mode lets only its owner read it (on sshfs
    // the server's user, who is not root, meets the mode).
    kModesRootPasses,
    // A symbolic link to an absolute path leads where the test sees that
    // path (sshfs refuses to follow one, or its server follows it on its
    // own side).
    kAbsoluteSymbolicLink,
    // A look at a file's mode (access) finds what a write there then meets
    // (sshfs leaves each check to its server, made as it writes).
    kModeToldBeforeWrite,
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
        if (::syscall(SYS_linkat, AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), 0) != 0)
            return std::string("makes no hard link (") + std::strerror(errno) + ")";
        return "";
    case eScratchNeed::kModeChange:
        if (::fchmodat(AT_FDCWD, file.c_str(), 0640, 0) != 0)
            return std::string("changes no mode (") + std::strerror(errno) + ")";
        return ::stat(file.c_str(), &status) == 0 && (status.st_mode & 07777) == 0640 ? "" : "keeps no mode change";
    case eScratchNeed::kOpenFileRemoval:
    {
        const int open = ::open(file.c_str(), O_RDONLY);
        ::unlinkat(AT_FDCWD, file.c_str(), 0);
        const bool hidden = !std::filesystem::is_empty(folder);
        ::close(open);
        return hidden ? "keeps a file removed while open under a hidden name until it is closed, so no folder "
                        "holding one can be removed"
                      : "";
    }
    case eScratchNeed::kCaseSensitiveNames:
    {
        std::ofstream(folder + "/FILE") << "another file";
        return std::filesystem::file_size(file) == 5 ? "" : "takes names that differ only in capitals as one";
    }
    case eScratchNeed::kSparseFile:
    {
        constexpr off_t kLength = 16 << 20;
        if (::truncate(file.c_str(), kLength) != 0 || ::stat(file.c_str(), &status) != 0)
            return std::string("makes no file longer (") + std::strerror(errno) + ")";
        return status.st_blocks * 512 < kLength ? "" : "keeps no sparse file (it fills what was never written)";
    }
    case eScratchNeed::kExtendedAttribute:
        if (::setxattr(folder.c_str(), "user.quil-probe", "1", 1, 0) != 0)
            return std::string("keeps no extended attribute (") + std::strerror(errno) + ")";
        return "";
    case eScratchNeed::kHardLinkIdentity:
    {
        struct stat linked;
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), 0) != 0)
            return std::string("makes no hard link (") + std::strerror(errno) + ")";
        if (::stat(file.c_str(), &status) != 0 || ::stat(other.c_str(), &linked) != 0)
            return std::string("finds no hard link it made (") + std::strerror(errno) + ")";
        return status.st_dev == linked.st_dev && status.st_ino == linked.st_ino
                   ? ""
                   : "gives each name of a hard-linked file an inode number of its own, so no test can tell them "
                     "one file";
    }
    case eScratchNeed::kOwnFiles:
        if (::stat(file.c_str(), &status) != 0)
            return std::string("finds no file it made (") + std::strerror(errno) + ")";
        return status.st_uid == ::geteuid()
                   ? ""
                   : "gives the files made there to another user (uid " + std::to_string(status.st_uid) +
                         ", the test's " + std::to_string(::geteuid()) + ")";
    case eScratchNeed::kModesRootPasses:
    {
        if (::fchmodat(AT_FDCWD, file.c_str(), 0400, 0) != 0)
            return std::string("changes no mode (") + std::strerror(errno) + ")";
        const int written = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        const int why = errno;
        ::fchmodat(AT_FDCWD, file.c_str(), 0600, 0);
        if (written >= 0)
        {
            ::close(written);
            return "";
        }
        return std::string(::geteuid() == 0 ? "binds even root" : "binds the test's user, who is not root,") +
               " to a mode set there (a file its owner may only read gives " + std::strerror(why) + ")";
    }
    case eScratchNeed::kAbsoluteSymbolicLink:
    {
        const std::string target = std::filesystem::absolute(file).string();
        if (::symlinkat(target.c_str(), AT_FDCWD, other.c_str()) != 0)
            return std::string("makes no symbolic link (") + std::strerror(errno) + ")";
        const int through = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
        if (through < 0)
            return std::string("opens nothing through a symbolic link to an absolute path (") + std::strerror(errno) +
                   "): its server resolves it, on its own side, or refuses to";
        char read[8] = {};
        const ssize_t length = ::read(through, read, sizeof(read));
        ::close(through);
        return std::string(read, std::max<ssize_t>(length, 0)) == "probe"
                   ? ""
                   : "resolves a symbolic link to an absolute path on its server's side, not where the test sees "
                     "the path";
    }
    case eScratchNeed::kModeToldBeforeWrite:
    {
        if (::fchmodat(AT_FDCWD, file.c_str(), 0400, 0) != 0)
            return std::string("changes no mode (") + std::strerror(errno) + ")";
        const bool looked = ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
        const int written = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        const int why = errno;
        if (written >= 0)
            ::close(written);
        ::fchmodat(AT_FDCWD, file.c_str(), 0600, 0);
        return looked == (written >= 0)
                   ? ""
                   : std::string("lets a look at a mode set there pass a write it then refuses (") +
                         std::strerror(why) + "): its server checks modes only as it writes";
    }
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
    return "the test folder " + scratch + (mount.empty() ? "" : " (" + mount + ")") + " " + why;
}
} // namespace ScratchFolderProbe

// Empty where the scratch folder gives the need; else why not, as a skip
// says it.
inline const std::string& ScratchFolderLacks(eScratchNeed need)
{
    static const std::string lacks[] = {
        ScratchFolderProbe::Lacks(eScratchNeed::kSymbolicLink),
        ScratchFolderProbe::Lacks(eScratchNeed::kNamedPipe),
        ScratchFolderProbe::Lacks(eScratchNeed::kHardLink),
        ScratchFolderProbe::Lacks(eScratchNeed::kModeChange),
        ScratchFolderProbe::Lacks(eScratchNeed::kOpenFileRemoval),
        ScratchFolderProbe::Lacks(eScratchNeed::kCaseSensitiveNames),
        ScratchFolderProbe::Lacks(eScratchNeed::kSparseFile),
        ScratchFolderProbe::Lacks(eScratchNeed::kExtendedAttribute),
        ScratchFolderProbe::Lacks(eScratchNeed::kHardLinkIdentity),
        ScratchFolderProbe::Lacks(eScratchNeed::kOwnFiles),
        ScratchFolderProbe::Lacks(eScratchNeed::kModesRootPasses),
        ScratchFolderProbe::Lacks(eScratchNeed::kAbsoluteSymbolicLink),
        ScratchFolderProbe::Lacks(eScratchNeed::kModeToldBeforeWrite),
    };
    return lacks[int(need)];
}

// Skips the test, saying why, where the scratch folder cannot give the need.
#define SKIP_WHERE_SCRATCH_FOLDER_LACKS(need)                                                                          \
    if (const std::string& lacking = ScratchFolderLacks(need); !lacking.empty())                                       \
    GTEST_SKIP() << lacking << ", which this test needs: it runs on a local disk"

// The cases of a test's table that need what the scratch folder lacks: the
// test leaves them out, checks every other, and at its end is skipped
// saying which it left out and why (SKIP_CASES_LEFT_OUT).
class cCasesLeftOut
{
public:
    // True, the case noted, where the scratch folder lacks the need.
    bool LeaveOut(eScratchNeed need, const std::string& what)
    {
        const std::string& lacking = ScratchFolderLacks(need);
        if (lacking.empty())
            return false;
        std::string& cases = mCases[lacking];
        cases += (cases.empty() ? "'" : ", '") + what + "'";
        return true;
    }
    std::string Why() const
    {
        std::string why;
        for (const auto& [lacking, cases] : mCases)
            why += (why.empty() ? "" : "; ") + cases + " left out: " + lacking;
        return why;
    }

private:
    std::map<std::string, std::string> mCases;
};

// At a test's end, where it left out any case: skipped, saying which and why.
#define SKIP_CASES_LEFT_OUT(cases)                                                                                     \
    if (const std::string why = (cases).Why(); !why.empty())                                                           \
    GTEST_SKIP() << why << "; they run on a local disk"

// Skips a test of the program's word that a folder is read-only where the
// scratch folder can make none that the program's look at it finds so.
#define SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY()                                                                       \
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);                                                        \
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeToldBeforeWrite)
