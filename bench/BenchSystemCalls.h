#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/DiskFiles.h"

// Every system call an act makes, counted as `strace -c -f` counts them: a
// tracer process of its own follows the thread that runs the act, and each
// thread or process that thread starts, and counts each call as it enters
// the system, whatever it is and however it ends: stand-ins for chosen
// library functions would miss the calls the library makes itself (an
// fcntl, a listing's getdents64, an lseek).
struct sSystemCalls
{
    static constexpr size_t kNumbers = 512;

    uint64_t total = 0;
    std::array<uint64_t, kNumbers> each{};
    // What the reads of the act's thread returned, as the system counts it.
    uint64_t bytesRead = 0;

    template <class... tNumbers>
    uint64_t Of(tNumbers... numbers) const
    {
        return ((size_t(numbers) < kNumbers ? each[size_t(numbers)] : 0) + ...);
    }
};

namespace BenchSystemCalls
{
// The tracer is a process forked from a program that may run other threads:
// it calls nothing but the system, and ends without running the program's
// exit.
inline bool ReadWhole(int fd, void* into, size_t size)
{
    auto* bytes = static_cast<char*>(into);
    for (size_t done = 0; done < size;)
    {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// What the thread's reads have returned since it started (its "rchar").
inline uint64_t BytesReadBy(pid_t process, pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/task/%d/io", int(process), int(thread));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    char text[64] = "";
    const bool told = fd >= 0 && read(fd, text, sizeof(text) - 1) > 0 && std::strncmp(text, "rchar: ", 7) == 0;
    if (fd >= 0)
        close(fd);
    uint64_t bytes = 0;
    for (const char* digit = told ? text + 7 : ""; *digit >= '0' && *digit <= '9'; ++digit)
        bytes = bytes * 10 + uint64_t(*digit - '0');
    return bytes;
}

// Follows the thread once a byte comes through the pipe of marks, and counts
// every call of that thread and of all it starts between its next two
// writes into that pipe; tells whether it follows, then the count, through
// told.
[[noreturn]] inline void Trace(pid_t process, pid_t thread, const int (&marks)[2], int told, sSystemCalls& counted)
{
    char go = 0;
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK;
    const char following = ReadWhole(marks[0], &go, 1) && ptrace(PTRACE_SEIZE, thread, nullptr, options) == 0 &&
                           ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) == 0;
    if (!WriteWhole(told, &following, 1) || !following)
        _exit(1);
    bool counting = false;
    for (;;)
    {
        int status = 0;
        const pid_t stopped = waitpid(-1, &status, __WALL);
        if (stopped < 0)
            _exit(1);
        if (!WIFSTOPPED(status))
        {
            if (stopped == thread)
                _exit(1);
            continue;
        }
        int signal = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80))
        {
            __ptrace_syscall_info call{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, stopped, sizeof(call), &call) > 0 &&
                call.op == PTRACE_SYSCALL_INFO_ENTRY)
            {
                const bool isMark = stopped == thread && call.entry.nr == SYS_write &&
                                    call.entry.args[0] == uint64_t(marks[1]);
                if (isMark && counting)
                {
                    counted.bytesRead = BytesReadBy(process, thread) - counted.bytesRead;
                    // Those still followed are let go as the tracer ends.
                    ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
                    _exit(WriteWhole(told, &counted, sizeof(counted)) ? 0 : 1);
                }
                if (isMark)
                {
                    counting = true;
                    counted.bytesRead = BytesReadBy(process, thread);
                }
                else if (counting)
                {
                    ++counted.total;
                    if (call.entry.nr < sSystemCalls::kNumbers)
                        ++counted.each[call.entry.nr];
                }
            }
        }
        // A signal on its way is delivered; the tracer's own stops are not.
        else if (status >> 16 == 0)
            signal = WSTOPSIG(status);
        ptrace(PTRACE_SYSCALL, stopped, nullptr, signal);
    }
}
} // namespace BenchSystemCalls

// Runs the act on this thread and counts its system calls; false where no
// tracer could follow the thread (one follows it already, as a debugger or
// strace does, or the system forbids it) or the act failed.
template <class tAct>
bool CountSystemCalls(sSystemCalls& counted, tAct&& act)
{
    using namespace BenchSystemCalls;
    counted = {};
    int marks[2], told[2];
    if (pipe2(marks, O_CLOEXEC) != 0)
        return false;
    if (pipe2(told, O_CLOEXEC) != 0)
    {
        close(marks[0]);
        close(marks[1]);
        return false;
    }
    const pid_t process = getpid(), thread = pid_t(syscall(SYS_gettid));
    const pid_t tracer = fork();
    if (tracer == 0)
        Trace(process, thread, marks, told[1], counted);
    close(told[1]);
    bool done = false;
    if (tracer > 0)
    {
        // Where the system lets only a process's forebears follow it.
        prctl(PR_SET_PTRACER, tracer, 0, 0, 0);
        char following = 0;
        const bool traced = WriteWhole(marks[1], &following, 1) && ReadWhole(told[0], &following, 1) && following &&
                            WriteWhole(marks[1], &following, 1);
        done = traced && act();
        // The marks' pipe keeps its reader here: the last mark is written
        // once the tracer has let go, maybe ended.
        done = traced && WriteWhole(marks[1], &following, 1) && ReadWhole(told[0], &counted, sizeof(counted)) && done;
        waitpid(tracer, nullptr, 0);
    }
    close(marks[0]);
    close(marks[1]);
    close(told[0]);
    return done;
}
