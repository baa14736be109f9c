/*
 * Relays TCP connections made to a loopback port of its own to the target port and paces the bytes
 * on the way. One thread accepts, dials the target for each connection and starts two carriers,
 * which each wait for bytes, read some, wait for their turn and send them on. mLock guards the
 * rate, the ending flag and the list of connections. Two signals wake the threads: the pipe those
 * waiting in poll, mChanged those waiting for a turn, so ending the link takes both.
 */
#include "ThrottledLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// While a rate is set, a read takes at most this much: a hold or a new rate
// takes effect within it.
constexpr size_t kSlowReadBytes = 512;

// Port 0 leaves the choice of a port to bind.
sockaddr_in LoopbackAt(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int ConnectToLoopback(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAt(port);
    if (socket >= 0 && connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return socket;
    if (socket >= 0)
        close(socket);
    return -1;
}

bool SendAll(int socket, const char* bytes, size_t size)
{
    while (size > 0)
    {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a peer that has
        // gone into an error here, where SIGPIPE would end the whole test program.
        const ssize_t written = send(socket, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}
} // namespace

cThrottledLink::cThrottledLink(int targetPort) : mTargetPort(targetPort)
{
    if (pipe2(mEnd, O_CLOEXEC) != 0)
    {
        mError = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    Listen();
    if (mPort != 0)
        mAccepting = std::thread([this] { Accept(); });
}

cThrottledLink::~cThrottledLink()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Set under the lock that Accept adds connections under: a connection is either in the
        // list already and shut down below, or Accept sees the flag and drops it.
        mEnding = true;
        // A carrier blocked in a write to a peer that reads nothing more.
        for (cConnection& connection : mConnections)
        {
            shutdown(connection.near, SHUT_RDWR);
            shutdown(connection.far, SHUT_RDWR);
        }
    }
    mChanged.notify_all();
    if (mEnd[1] >= 0)
    {
        // Nobody reads this byte, so the pipe stays readable and one write wakes every thread that
        // polls it, now or later.
        const char end = 'E';
        [[maybe_unused]] const ssize_t written = write(mEnd[1], &end, 1);
    }
    // Joined first: only the accepting thread adds or erases connections, so the list can then be
    // walked without the lock. The carriers take that lock themselves, and joining them under it
    // could wait forever.
    if (mAccepting.joinable())
        mAccepting.join();
    for (cConnection& connection : mConnections)
    {
        connection.in.join();
        connection.out.join();
        close(connection.near);
        close(connection.far);
    }
    for (const int end : mEnd)
        if (end >= 0)
            close(end);
    if (mListener >= 0)
        close(mListener);
}

void cThrottledLink::Slow(int kibPerSecond)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        // 64 becomes 65536 bytes a second; 0 stays 0, which WaitForTurn takes as held.
        mRate = long(kibPerSecond) * 1024;
    }
    mChanged.notify_all();
}

void cThrottledLink::Lift()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRate = -1;
    }
    mChanged.notify_all();
}

// A port of the loopback the system picks, so no other program can hold it.
void cThrottledLink::Listen()
{
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAt(0);
    socklen_t size = sizeof(address);
    if (mListener < 0 || bind(mListener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(mListener, 8) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        mError = std::string("the link cannot listen on the loopback: ") + std::strerror(errno);
        return;
    }
    mPort = ntohs(address.sin_port);
}

void cThrottledLink::Accept()
{
    while (WaitUntilReadable(mListener))
    {
        const int near = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (near < 0)
            continue;
        LetGoEnded();
        const int far = ConnectToLoopback(mTargetPort);
        if (far < 0)
        {
            // The caller was already accepted, so a target that refuses shows to it as a
            // connection that closes at once.
            close(near);
            continue;
        }
        std::lock_guard<std::mutex> lock(mLock);
        if (mEnding)
        {
            close(near);
            close(far);
            return;
        }
        // A list keeps each element in place while others come and go, which the reference held by
        // both threads relies on.
        cConnection& connection = mConnections.emplace_back();
        connection.near = near;
        connection.far = far;
        connection.in = std::thread([this, &connection] { Carry(connection, connection.near, connection.far); });
        connection.out = std::thread([this, &connection] { Carry(connection, connection.far, connection.near); });
    }
}

bool cThrottledLink::WaitUntilReadable(int socket) const
{
    for (;;)
    {
        pollfd ready[2] = {{socket, POLLIN, 0}, {mEnd[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno == EINTR)
            continue;
        // The link's end wins even when the socket has bytes too. A hang-up or error on the socket
        // counts as readable, and recv then reports it.
        return ready[1].revents == 0;
    }
}

void cThrottledLink::LetGoEnded()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto connection = mConnections.begin(); connection != mConnections.end();)
    {
        if (connection->waysEnded.load() < 2)
        {
            ++connection;
            continue;
        }
        // Joining under the lock is fine here: a carrier counts its way as its last act, after its
        // last use of mLock.
        connection->in.join();
        connection->out.join();
        close(connection->near);
        close(connection->far);
        connection = mConnections.erase(connection);
    }
}

// One way of a connection; its end, either side's, ends both ways.
void cThrottledLink::Carry(cConnection& connection, int from, int to)
{
    char buffer[64 * 1024];
    // Each way keeps its own time, so both can run at the full rate together.
    tClock::time_point nextFree = tClock::now();
    while (WaitUntilReadable(from))
    {
        const ssize_t read = recv(from, buffer, ReadSize(sizeof(buffer)), 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || !WaitForTurn(size_t(read), nextFree) || !SendAll(to, buffer, size_t(read)))
            break;
    }
    // Shutting down both sockets wakes the other way's thread. They are closed only after both
    // threads are joined, so neither can use a number the system has given out again.
    shutdown(from, SHUT_RDWR);
    shutdown(to, SHUT_RDWR);
    ++connection.waysEnded;
}

bool cThrottledLink::WaitForTurn(size_t bytes, tClock::time_point& nextFree)
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;)
    {
        if (mEnding)
            return false;
        if (mRate < 0)
        {
            nextFree = tClock::now();
            return true;
        }
        const tClock::time_point now = tClock::now();
        if (mRate > 0 && nextFree <= now)
        {
            // The wait falls on the next read: at 4 KiB a second, 512 bytes pass now and the next
            // go 0.125 s later. Counting from now means idle time saves up no burst.
            nextFree = now + std::chrono::duration_cast<tClock::duration>(
                                 std::chrono::duration<double>(double(bytes) / double(mRate)));
            return true;
        }
        // Held, or the bytes before still taking their time: a new rate or
        // the end wakes it at once.
        if (mRate == 0)
            mChanged.wait(lock);
        else
            mChanged.wait_until(lock, nextFree);
    }
}

size_t cThrottledLink::ReadSize(size_t buffer)
{
    std::lock_guard<std::mutex> lock(mLock);
    // A held link, rate 0, reads small too: a carrier may take up to 512 bytes and keep them until
    // the hold is lifted.
    return mRate < 0 ? buffer : kSlowReadBytes;
}
