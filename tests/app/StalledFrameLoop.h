#pragma once

#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// The program's frame loop (its main thread) stopped alone for a while, as a
// starved machine leaves it without the processor, while the program's other
// threads run on: the close watch goes on reading the window's connection.
// A signal would stop every thread; a tracer stops one. Stopped once made (or
// not: Error says why); let go when the time is up, or when destroyed.
class cStalledFrameLoop
{
public:
    cStalledFrameLoop(pid_t program, std::chrono::seconds stall)
        : mThread(&cStalledFrameLoop::Run, this, program, stall)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mStopped || !mError.empty(); });
    }
    ~cStalledFrameLoop()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mLetGo = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    cStalledFrameLoop(const cStalledFrameLoop&) = delete;
    cStalledFrameLoop& operator=(const cStalledFrameLoop&) = delete;

    // Empty once the frame loop has stopped.
    std::string Error() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mError;
    }

private:
    // A tracer is a thread: attaching, stopping and letting go are all this
    // thread's. Nothing else waits for the program meanwhile (the maker waits
    // for this), so the stop it waits for is its own to take.
    void Run(pid_t program, std::chrono::seconds stall)
    {
        int status = 0;
        if (ptrace(PTRACE_SEIZE, program, nullptr, nullptr) != 0)
            return Fail("the test stops the program's frame loop alone with ptrace, which this machine refuses: " +
                        std::string(std::strerror(errno)));
        if (ptrace(PTRACE_INTERRUPT, program, nullptr, nullptr) != 0 || waitpid(program, &status, __WALL) != program ||
            !WIFSTOPPED(status))
        {
            ptrace(PTRACE_DETACH, program, nullptr, nullptr);
            return Fail("the program's frame loop did not stop: " + std::string(std::strerror(errno)));
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mStopped = true;
        mChanged.notify_all();
        mChanged.wait_for(lock, stall, [&] { return mLetGo; });
        ptrace(PTRACE_DETACH, program, nullptr, nullptr);
    }
    void Fail(const std::string& error)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mError = error;
        mChanged.notify_all();
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStopped = false;
    bool mLetGo = false;
    std::string mError;
    std::thread mThread;
};
