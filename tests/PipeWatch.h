#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Named pipes put where documents are looked for, and a watch over them. A
// reader that opens a pipe waits until a writer comes, for ever: a test of
// code that does so would hang. Once the watch has been patient for long
// enough it plays the other end of every pipe, again and again, so such an
// open returns and the test fails, naming the pipe it waited on. A pipe
// opened without waiting is open only for an instant, long before then.
class cPipeWatch
{
public:
    // Far beyond the instant an open that does not wait takes on a loaded
    // machine, yet short beside a test entry's time limit.
    static constexpr std::chrono::seconds kPatience{60};

    // Makes the pipes (their folders must exist); Made() tells whether it could.
    explicit cPipeWatch(std::vector<std::string> pipes) : mPipes(std::move(pipes))
    {
        for (const std::string& pipe : mPipes)
            mMade = ::mkfifo(pipe.c_str(), 0666) == 0 && mMade;
        mThread = std::thread([this] { Watch(); });
    }
    ~cPipeWatch() { Stop(); }
    cPipeWatch(const cPipeWatch&) = delete;
    cPipeWatch& operator=(const cPipeWatch&) = delete;

    bool Made() const { return mMade; }

    // Ends the watch; the pipes someone waited on, one text.
    std::string Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopped = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
        std::string names;
        for (const std::string& pipe : mWaitedOn)
            names += (names.empty() ? "" : ", ") + pipe;
        return names;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, kPatience, [this] { return mStopped; }))
            return;
        while (!mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mStopped; }))
            for (const std::string& pipe : mPipes)
                FreeWaiters(pipe);
    }

    // A reader waiting in its open lets a writer's open succeed at once; one
    // that waits to write is let go by a reader's open. Both ends close at
    // once, so the reader reads an empty file and the writer is refused.
    void FreeWaiters(const std::string& pipe)
    {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
        {
            mWaitedOn.insert(pipe);
            ::close(writer);
        }
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0)
            ::close(reader);
    }

    std::vector<std::string> mPipes;
    bool mMade = true;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopped = false;
    std::set<std::string> mWaitedOn;
    std::thread mThread;
};
