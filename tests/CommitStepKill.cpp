#include "CommitStepKill.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// The program's renames and links reach these first: they count the steps of
// an armed process and pass every call on to the system's own.

namespace
{
std::atomic<int> sStepsLeft{0};
std::atomic<bool> sRefuseSwaps{false};
std::atomic<int> sRenameError{0};
std::atomic<eFileLocks> sLocks{eFileLocks::kReal};

// False, with errno set, when renames are to fail.
bool Step()
{
    if (sStepsLeft.load(std::memory_order_relaxed) > 0 && sStepsLeft.fetch_sub(1) == 1)
        raise(SIGKILL);
    if (const int error = sRenameError.load(std::memory_order_relaxed))
    {
        errno = error;
        return false;
    }
    return true;
}

template <class tFunction>
tFunction System(const char* name)
{
    return reinterpret_cast<tFunction>(dlsym(RTLD_NEXT, name));
}
} // namespace

void KillAtCommitStep(int step) { sStepsLeft.store(step); }

void RefuseRenameSwaps(bool refuse) { sRefuseSwaps.store(refuse); }

void FailRenamesWith(int error) { sRenameError.store(error); }

void SetFileLocks(eFileLocks locks) { sLocks.store(locks); }

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto system = System<int (*)(const char*, const char*)>("rename");
    return Step() ? system(from, to) : -1;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*)>("renameat");
    return Step() ? system(fromFolder, from, toFolder, to) : -1;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static const auto system = System<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if ((flags & RENAME_EXCHANGE) != 0 && sRefuseSwaps.load())
    {
        errno = EINVAL;
        return -1;
    }
    return Step() ? system(fromFolder, from, toFolder, to, flags) : -1;
}

extern "C" int link(const char* from, const char* to) noexcept
{
    static const auto system = System<int (*)(const char*, const char*)>("link");
    return Step() ? system(from, to) : -1;
}

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto system = System<int (*)(int, int)>("flock");
    switch (sLocks.load(std::memory_order_relaxed))
    {
    case eFileLocks::kUnseen:
        return 0;
    case eFileLocks::kUnavailable:
        errno = ENOLCK;
        return -1;
    default:
        return system(fd, operation);
    }
}
