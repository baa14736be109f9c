#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BuildPaths.h"
#include "CommitStepKill.h"
#include "base/RecoveryFiles.h"

// A lock another run holds on a file, as the kernel sees it: a child
// process opens the file (made when missing, for writing as the program's
// writers open theirs) and locks it as the folder's kind gives locks
// (tests/CommitStepKill.h), exclusive or shared, and holds it until this
// goes. On a network mount a process never meets its own locks, so another
// run's hold is only ever met from another process. Where it gets no lock
// for want of locks it leaves no file of its making, as the program's own
// take does; where it meets another's hold, or once it held the file, the
// file stays, as a killed run leaves it.
class cLockOfAnotherRun
{
public:
    explicit cLockOfAnotherRun(const std::string& path, int kind = LOCK_EX)
        : mFolder(std::filesystem::path(path).parent_path().string())
    {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release, O_CLOEXEC) != 0)
        {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        mChild = ::fork();
        if (mChild == 0)
            HoldInChild(path, kind, ready[1], release[0]);
        ::close(ready[1]);
        ::close(release[0]);
        char answer = 'N';
        mHeld = mChild > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'Y';
        ::close(ready[0]);
        mRelease = release[1];
    }
    ~cLockOfAnotherRun() { Release(); }
    cLockOfAnotherRun(const cLockOfAnotherRun&) = delete;
    cLockOfAnotherRun& operator=(const cLockOfAnotherRun&) = delete;

    // The other run got the lock.
    bool IsHeld() const { return mHeld; }
    // The other run ends, letting go of the lock.
    void Release()
    {
        // A byte, not the pipe's end: another child forked meanwhile holds
        // a copy of this end.
        if (mRelease >= 0)
        {
            [[maybe_unused]] const ssize_t told = ::write(mRelease, "E", 1);
            ::close(mRelease);
        }
        mRelease = -1;
        if (mChild > 0)
        {
            ::waitpid(mChild, nullptr, 0);
            // The file it made and removed for want of a lock, which it held
            // open until it ended.
            WaitUntilTheMountLetsGo(mFolder);
        }
        mChild = -1;
        mHeld = false;
    }

private:
    [[noreturn]] static void HoldInChild(const std::string& path, int kind, int ready, int release)
    {
        // It never outlives the test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Nothing this process has open stays open in the other run: a file
        // closed here would stay open there, which a FUSE or network mount
        // keeps under a hidden name once removed.
        const unsigned low = unsigned(std::min(ready, release)), high = unsigned(std::max(ready, release));
        ::close_range(3, low - 1, 0);
        ::close_range(low + 1, high - 1, 0);
        ::close_range(high + 1, ~0u, 0);
        bool made = false;
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
        {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            made = fd >= 0;
        }
        const bool held = fd >= 0 && ::flock(fd, kind | LOCK_NB) == 0;
        if (made && !held && errno != EWOULDBLOCK)
            ::unlink(path.c_str());
        const char answer = held ? 'Y' : 'N';
        char ignored = 0;
        if (::write(ready, &answer, 1) == 1)
            while (::read(release, &ignored, 1) < 0)
            {
            }
        ::_exit(0);
    }

    std::string mFolder;
    pid_t mChild = -1;
    int mRelease = -1;
    bool mHeld = false;
};

// Whether the folder's kind gives locks (FolderKindOfRun): where it gives
// none (a mount without locks) no run holds a file, another run's hold
// cannot be set up, and the program goes on unguarded and says so.
inline bool AnotherRunsLockIsSeen() { return FolderKindOfRun() != eFolderKind::kNoLocks; }

// Another run's hold on a project folder (a native path, made when
// missing): a lock on the folder's lock file (src/project/ProjectLock.h).
inline cLockOfAnotherRun HoldAsAnotherRun(const std::string& folder, int kind = LOCK_EX)
{
    std::filesystem::create_directories(folder);
    return cLockOfAnotherRun(folder + "/" + kProjectLockName, kind);
}
