#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <thread>

// A network link on the loopback that a test can slow or hold, as a slow
// line between two computers: it takes connections on a port of its own and
// carries each to the target port, both ways, at the rate set, unlimited at
// first. A sync tool's own rate limits let the first half megabyte through
// at once, more than a project's files, so a test that needs files to come
// one after another, slowly, slows the link itself. Held, nothing passes
// and the connections stay open, as on a line that stalls. Its connections
// end with it.
class cThrottledLink
{
public:
    explicit cThrottledLink(int targetPort);
    ~cThrottledLink();
    cThrottledLink(const cThrottledLink&) = delete;
    cThrottledLink& operator=(const cThrottledLink&) = delete;

    // The port it takes connections on; 0 where it could not listen.
    int Port() const { return mPort; }
    const std::string& Error() const { return mError; }

    // At most this many KiB a second each way from now on; 0 holds the link.
    void Slow(int kibPerSecond);
    void Lift();

private:
    using tClock = std::chrono::steady_clock;

    // A connection carried: its two sockets and a thread each way.
    struct cConnection
    {
        int near = -1, far = -1;
        std::thread in, out;
        std::atomic<int> waysEnded{0};
    };

    void Listen();
    void Accept();
    // Until the socket has something to read (bytes, or its end): false
    // once the link ends.
    bool WaitUntilReadable(int socket) const;
    // The connections both of whose ways have ended let go (a sync tool
    // dials again and again while the other side refuses it).
    void LetGoEnded();
    void Carry(cConnection& connection, int from, int to);
    // Until the bytes read may go on at the rate set: false once the link ends.
    bool WaitForTurn(size_t bytes, tClock::time_point& nextFree);
    // What a read may take at once: a little at a time while the rate is set,
    // so a change of rate or a hold takes effect within a few hundred bytes.
    size_t ReadSize(size_t buffer);

    const int mTargetPort;
    int mPort = 0;
    int mListener = -1;
    // Readable once the link ends, which wakes every thread waiting to read.
    int mEnd[2] = {-1, -1};
    std::string mError;

    std::mutex mLock;
    std::condition_variable mChanged;
    // Bytes a second; negative while unlimited.
    long mRate = -1;
    bool mEnding = false;
    std::list<cConnection> mConnections;
    std::thread mAccepting;
};
