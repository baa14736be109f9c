#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A lock another run holds on a file, as the kernel sees it: a child
// process opens the file (made when missing, for writing as the program's
// writers open theirs) and locks it as the folder's kind gives locks
// (tests/CommitStepKill.h), and holds it until this goes. On a network
// mount a process never meets its own locks, so another run's hold is only
// ever met from another process.
class cLockOfAnotherRun
{
public:
    explicit cLockOfAnotherRun(const std::string& path, int kind = LOCK_EX)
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
            ::waitpid(mChild, nullptr, 0);
        mChild = -1;
        mHeld = false;
    }

private:
    [[noreturn]] static void HoldInChild(const std::string& path, int kind, int ready, int release)
    {
        // It never outlives the test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const char answer = fd >= 0 && ::flock(fd, kind | LOCK_NB) == 0 ? 'Y' : 'N';
        char ignored = 0;
        if (::write(ready, &answer, 1) == 1)
            while (::read(release, &ignored, 1) < 0)
            {
            }
        ::_exit(0);
    }

    pid_t mChild = -1;
    int mRelease = -1;
    bool mHeld = false;
};
