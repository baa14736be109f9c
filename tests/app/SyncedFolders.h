#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cThrottledLink;

// Two computers' folders kept in sync by a real sync tool (syncthing, which
// scripts/setup-deps --test installs), set up as a user sets it up between
// a laptop and a desktop: one folder shared both ways, its conflict copies
// kept, changes noticed by the tool's file watcher within a second. It is
// kept to the loopback: each instance listens and answers its REST API on
// 127.0.0.1 only, finds the other at an address it is given (through a link
// the test can slow), and looks for nothing else: no discovery, no relays,
// no NAT, no usage or crash reports, no upgrades. Each instance has a home of
// its own in the scratch folder given, its keys generated there, and leads a
// process group of its own, which ends with this object however the test
// ends (and with the test program, should that be killed first). Every wait
// is bounded by a generous limit and, run out, says what it waited for.
class cSyncedFolders
{
public:
    static constexpr size_t kComputers = 2;

    // The order in which an instance pulls the files it lacks: the tool's
    // own default, at random, as a user's setup has it, or the order of
    // their names, so that a trial meets one order of arrival every run.
    enum class ePullOrder
    {
        kToolDefault,
        kByName,
    };

    // The folders, one each computer's; the tool's homes under the scratch
    // folder named.
    cSyncedFolders(std::string homes, std::array<std::string, kComputers> folders, ePullOrder order);
    ~cSyncedFolders();
    cSyncedFolders(const cSyncedFolders&) = delete;
    cSyncedFolders& operator=(const cSyncedFolders&) = delete;

    // Both instances started, each sharing its computer's folder with the
    // other, until they are linked.
    [[nodiscard]] ::testing::AssertionResult Start();
    // Both ended, with whatever they started.
    void Stop();

    // The computer off line, as a laptop taken away: its instance pauses the
    // other, so neither reaches the other, until it is brought on line.
    [[nodiscard]] ::testing::AssertionResult TakeOffLine(size_t computer);
    [[nodiscard]] ::testing::AssertionResult BringOnLine(size_t computer);
    // The link slowed to this many KiB a second each way, 0 holding it;
    // lifted, unlimited again.
    void SlowTheLink(int kibPerSecond);
    void LiftTheLinkLimit();

    // Until both instances have looked at their folders anew and each has
    // all the other has: linked, idle, needing nothing, the other's copy
    // complete, their views of the folder the same, and still so after one
    // more look (a conflict copy made by the last pull is a new file).
    [[nodiscard]] ::testing::AssertionResult WaitUntilInSync();
    // Until these files (paths in the folder) are on the computer, each
    // whole under its name: all of them, or as many as asked, whichever.
    [[nodiscard]] ::testing::AssertionResult WaitUntilArrived(size_t computer, const std::vector<std::string>& paths,
                                                              size_t atLeast = SIZE_MAX);

private:
    struct cInstance
    {
        std::string home;
        std::string folder;
        std::string device;
        std::string key;
        int apiPort = 0;
        int listenPort = 0;
        pid_t group = -1;
        // The way to this instance: the other dials it here.
        std::unique_ptr<cThrottledLink> link;
    };

    ::testing::AssertionResult Generate(cInstance& instance, size_t computer);
    void WriteConfiguration(const cInstance& instance, const cInstance& other, size_t computer) const;
    ::testing::AssertionResult Launch(cInstance& instance);
    ::testing::AssertionResult WaitUntilAnswering(const cInstance& instance);
    ::testing::AssertionResult WaitUntilLinked(bool linked);
    ::testing::AssertionResult Pause(size_t computer, bool paused);
    // What keeps the two from being in sync at this look, empty when
    // nothing does; the instances' sequences of their folders beside it.
    std::string LookForSync(std::array<long long, kComputers>& sequences) const;
    bool ScanBoth(std::string& failure) const;
    // The last lines of the instance's log, for a failure to show.
    static std::string LogTail(const cInstance& instance);
    cInstance& Other(size_t computer) { return mInstances[1 - computer]; }

    const std::string mHomes;
    const ePullOrder mOrder;
    std::array<cInstance, kComputers> mInstances;
};
