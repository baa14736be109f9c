#include "CommitStepKill.h"
#include "FileTestFolder.h"
#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "ScratchFolderLacks.h"

#include "base/NameReservation.h"
#include "base/SafeWrite.h"
#include "base/StaleTemporaries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace
{
namespace fs = std::filesystem;

constexpr int kRounds = 300;

// How the mount renames: as the scratch folder's file system does, or as a
// FUSE mount of NTFS (no rename with flags) or exFAT (nor hard links) does,
// whatever the disk below.
struct cMountKind
{
    const char* name;
    void (*standIn)(bool);
};

void AsTheDiskDoes(bool) {}

const cMountKind kMounts[] = {
    {"as the scratch folder's file system renames", AsTheDiskDoes},
    {"without a no-replace rename", RefuseRenameFlags},
    {"without a no-replace rename or hard links", RefuseRenameFlagsAndLinks},
};

// What the racers move.
enum class eMoved
{
    kFile,
    kFolder,
    kEmptyFolder,
};

const std::pair<eMoved, const char*> kMovedKinds[] = {
    {eMoved::kFile, "files"},
    {eMoved::kFolder, "folders"},
    {eMoved::kEmptyFolder, "empty folders"},
};

// What the rounds of a race came to.
struct cRaceTally
{
    int bothMoved = 0;
    int lost = 0;
    int noneMoved = 0;
    int leftBehind = 0;
};

// A racer: each round, woken by a word on its pipe, it waits only for the
// other to wake too, moves from to to at once, and writes back its number
// and how the move ended: 0 moved, 1 refused as the target was there, 2
// failed otherwise. The word 'q' lets it go.
pid_t StartRacer(std::atomic<int>& ready, int racer, int go, int ends, const std::string& from, const std::string& to)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    for (int round = 1;; ++round)
    {
        char word = 'q';
        if (::read(go, &word, 1) != 1 || word == 'q')
            _exit(0);
        // Spun on, never yielded, so that both go the moment both are
        // awake, on the processors they have then.
        ready.fetch_add(1);
        while (ready.load() < 2 * round)
        {
        }
        const bool moved = RenameNoReplace(from.c_str(), to.c_str());
        const char end = char(racer * 4 + (moved ? 0 : errno == EEXIST ? 1 : 2));
        if (::write(ends, &end, 1) != 1)
            _exit(1);
    }
}

// How each racer's move of the round ended; false when a racer is gone.
bool ReadEnds(int ends, const pid_t (&racers)[2], int (&end)[2])
{
    for (int got = 0; got < 2;)
    {
        pollfd readable = {ends, POLLIN, 0};
        char byte = 0;
        if (::poll(&readable, 1, 100) == 1 && ::read(ends, &byte, 1) == 1)
        {
            end[byte / 4] = byte % 4;
            ++got;
            continue;
        }
        for (const pid_t racer : racers)
            if (racer <= 0 || ::waitpid(racer, nullptr, WNOHANG) != 0)
                return false;
    }
    return true;
}

// Two processes move a file or a folder of their own to one name at the
// same instant, round after round.
cRaceTally Race(const cFileTestFolder& folder, eMoved moved)
{
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int go[2][2], ends[2];
    cRaceTally tally;
    const bool piped = ::pipe(go[0]) == 0 && ::pipe(go[1]) == 0 && ::pipe(ends) == 0;
    EXPECT_TRUE(shared != MAP_FAILED && piped);
    if (shared == MAP_FAILED || !piped)
        return tally;
    std::atomic<int>* ready = new (shared) std::atomic<int>(0);
    const char* const names[] = {"One", "Two"};
    const auto make = [&](const std::string& name) {
        if (moved == eMoved::kEmptyFolder)
            fs::create_directory(folder / name);
        else
            folder.Write(moved == eMoved::kFolder ? name + "/Inside.txt" : name, name);
    };
    // What tells the two apart: what they hold, or for empty folders that
    // there is one.
    const auto contentOf = [&](const std::string& name) {
        if (moved == eMoved::kEmptyFolder)
            return std::string(fs::is_directory(folder / name) ? "a folder" : "");
        return folder.Read(moved == eMoved::kFolder ? name + "/Inside.txt" : name);
    };
    const pid_t racers[] = {StartRacer(*ready, 0, go[0][0], ends[1], folder / names[0], folder / "Target"),
                            StartRacer(*ready, 1, go[1][0], ends[1], folder / names[1], folder / "Target")};
    const auto tell = [&](char word) {
        for (const auto& pipe : go)
            EXPECT_EQ(::write(pipe[1], &word, 1), 1);
    };
    for (int round = 1; round <= kRounds; ++round)
    {
        for (const char* name : names)
            make(name);
        tell('g');
        int end[2] = {-1, -1};
        const bool raced = ReadEnds(ends[0], racers, end);
        EXPECT_TRUE(raced) << "a racer ended early";
        if (!raced)
            break;
        tally.bothMoved += end[0] == 0 && end[1] == 0 ? 1 : 0;
        tally.noneMoved += end[0] != 0 && end[1] != 0 ? 1 : 0;
        const std::string target = contentOf("Target");
        bool lost = false;
        int found = target.empty() ? 0 : 1;
        for (const char* name : names)
        {
            const std::string content = contentOf(name);
            found += content.empty() ? 0 : 1;
            lost = lost || (content != name && target != name && moved != eMoved::kEmptyFolder);
        }
        tally.lost += lost || found < 2 ? 1 : 0;
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
        {
            ++entries;
            RemoveScratchTree(entry.path().string());
        }
        tally.leftBehind += entries > 2 ? 1 : 0;
    }
    tell('q');
    for (const pid_t racer : racers)
        if (racer > 0)
            ::waitpid(racer, nullptr, 0);
    for (const int fd : {go[0][0], go[0][1], go[1][0], go[1][1], ends[0], ends[1]})
        ::close(fd);
    ::munmap(shared, sizeof(std::atomic<int>));
    return tally;
}
} // namespace

// Two moves that must not replace, to one name at the same instant (an
// export's archive and a zipped mixdown, two renames in the browser, two
// folders moved out of their places aside), on every kind of mount: one
// moves, the other is refused as the name is taken, and nothing is lost or
// left beside them, even where the file system has no rename that refuses
// to replace, nor hard links (exFAT or NTFS through FUSE).
TEST(RenameNoReplaceTest, TwoMovesToOneNameAtOnceNeverBothLand)
{
    for (const cMountKind& mount : kMounts)
        for (const auto& [moved, movedName] : kMovedKinds)
        {
            const std::string kind = std::string(movedName) + ", " + mount.name;
            SCOPED_TRACE(kind);
            cFileTestFolder folder;
            const cStandInWhile standIn(mount.standIn);
            const cRaceTally tally = Race(folder, moved);
            std::printf("%s on %s: of %d rounds, %d both moved, %d lost one, %d moved neither, %d left more\n",
                        kind.c_str(), ScratchFolderProbe::MountOf(folder.Path()).c_str(), kRounds, tally.bothMoved,
                        tally.lost, tally.noneMoved, tally.leftBehind);
            EXPECT_EQ(tally.bothMoved, 0);
            EXPECT_EQ(tally.lost, 0);
            EXPECT_EQ(tally.noneMoved, 0);
            EXPECT_EQ(tally.leftBehind, 0);
        }
}

namespace
{
// The entries of the folder, a folder's with a slash and what they hold.
std::map<std::string, std::string> Entries(const cFileTestFolder& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    {
        const std::string name = fs::relative(entry.path(), folder.Path()).string();
        if (entry.is_directory())
            entries[name + "/"] = "";
        else
            entries[name] = folder.Read(name);
    }
    return entries;
}
} // namespace

// Where the name must be reserved (exFAT through FUSE), a move killed just
// before its rename leaves its source whole and nothing at the target: the
// only trace, its reservation, is no name a user sees. The next move to the
// name takes the reservation over once no one holds it (where no lock can
// be had, a move may be at work on another computer until the quiet time),
// and the sweep at a later start removes it.
TEST(RenameNoReplaceTest, AMoveKilledBetweenItsStepsLeavesNothingAtTheName)
{
    const cStandInWhile stick(RefuseRenameFlagsAndLinks);
    const bool locks = AnotherRunsLockIsSeen();
    using tEntries = std::map<std::string, std::string>;
    for (const bool folders : {false, true})
    {
        SCOPED_TRACE(folders ? "a folder" : "a file");
        cFileTestFolder folder;
        // What a source or the target holds, as Entries lists it.
        const auto holding = [&](const std::string& name, const std::string& content) {
            return folders ? tEntries{{name + "/", ""}, {name + "/Inside.txt", content}} : tEntries{{name, content}};
        };
        const auto both = [](tEntries one, const tEntries& other) {
            one.insert(other.begin(), other.end());
            return one;
        };
        const auto killedMove = [&] {
            const bool killed = KillHarness::RunKilledAtStep(1, [&] {
                                    return RenameNoReplace((folder / "One").c_str(), (folder / "Target").c_str());
                                }) == KillHarness::eEnd::kKilled;
            EXPECT_TRUE(killed) << "the move ended before its rename";
            const tEntries entries = Entries(folder);
            EXPECT_EQ(entries.count("Target") + entries.count("Target/"), 0u) << "something is at the name";
            EXPECT_EQ(KillHarness::Temporaries(folder.Path()).size(), 1u) << "no reservation beside it";
        };
        for (const auto& [name, content] : {std::pair{"One", "one"}, {"Two", "two"}})
            folder.Write(folders ? std::string(name) + "/Inside.txt" : name, content);
        killedMove();
        errno = 0;
        EXPECT_EQ(RenameNoReplace((folder / "Two").c_str(), (folder / "Target").c_str()), locks)
            << (locks ? "a reservation no one holds kept the name" : "a reservation that may be at work was taken");
        if (locks)
        {
            EXPECT_EQ(Entries(folder), both(holding("One", "one"), holding("Target", "two")))
                << "the reservation stays";
            RemoveScratchTree(folder / "Target");
            killedMove();
        }
        else
            EXPECT_EQ(errno, EEXIST);

        KillHarness::NextStart({folder.Path()});
        MarkProgramStart();
        EXPECT_EQ(Entries(folder), locks ? holding("One", "one") : both(holding("One", "one"), holding("Two", "two")))
            << "the sweep left the reservation";
    }
}

// A move that meets a reservation at its name takes it over only where a
// killed move left it: written whole, as its maker writes it before it
// moves; held by no one, or, where no lock can be had, last written before
// the quiet time; and still the one at the name once its lock is had. Any
// other may be a move at work: the move is refused and leaves all as it was.
TEST(RenameNoReplaceTest, AMoveTakesOverOnlyAReservationAKilledMoveLeft)
{
    const bool locks = AnotherRunsLockIsSeen();
    enum class eMet
    {
        kLeft,
        kHeldByAnotherRun,
        kUnwritten,
        kMadeAgainBeforeItsLock,
    };
    const struct
    {
        const char* what;
        eMet met;
        // Last written before the quiet time.
        bool old;
        // No lock can be had, as on a mount without locks.
        bool lockless;
        bool taken;
    } cases[] = {
        {"left by a killed move", eMet::kLeft, false, false, locks},
        {"left before the quiet time, where no lock can be had", eMet::kLeft, true, true, true},
        {"written within the quiet time, where no lock can be had", eMet::kLeft, false, true, false},
        {"held by a move of another run, however old", eMet::kHeldByAnotherRun, true, false, !locks},
        {"being made: its text not yet written", eMet::kUnwritten, true, false, false},
        {"taken over and made again by another move before this one had its lock", eMet::kMadeAgainBeforeItsLock, true,
         false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cFileTestFolder folder;
        const std::string source = folder / "One";
        const std::string target = folder / "Target";
        const std::string reservation = ReservationNameOf(target.c_str());
        folder.Write("One", "one");
        const auto move = [&] { return MoveUnderReservation(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str()); };
        ASSERT_EQ(KillHarness::RunKilledAtStep(1, move), KillHarness::eEnd::kKilled)
            << "the move ended before its rename";
        ASSERT_TRUE(fs::exists(reservation)) << "no reservation left at the name";

        std::optional<cLockOfAnotherRun> holder;
        bool madeAgain = false;
        switch (c.met)
        {
        case eMet::kHeldByAnotherRun:
            holder.emplace(reservation);
            ASSERT_EQ(holder->IsHeld(), locks);
            break;
        case eMet::kUnwritten:
            fs::resize_file(reservation, 0);
            break;
        case eMet::kMadeAgainBeforeItsLock:
            BeforeNextFileLock([&] {
                fs::copy_file(reservation, folder / "Another");
                fs::rename(folder / "Another", reservation);
                madeAgain = true;
            });
            break;
        case eMet::kLeft:
            break;
        }
        if (c.old)
            DateScratchFile(reservation, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const std::map<std::string, std::string> before = Entries(folder);
        std::optional<cFileLocksAs> lockless;
        if (c.lockless)
            lockless.emplace(eFileLocks::kUnavailable);

        errno = 0;
        const bool landed = move();
        const int error = errno;
        lockless.reset();
        BeforeNextFileLock({});
        holder.reset();
        EXPECT_EQ(landed, c.taken);
        EXPECT_EQ(error, c.taken ? 0 : EEXIST);
        EXPECT_EQ(madeAgain, c.met == eMet::kMadeAgainBeforeItsLock) << "the move asked for no lock";
        // The one replaced while the move held it open may stay a moment
        // under a mount's hidden name. The one made in its place holds the
        // same bytes: only its identity tells them apart.
        EXPECT_TRUE(WaitUntilTheMountLetsGo(folder.Path()));
        const std::map<std::string, std::string> movedIn = {{"Target", "one"}};
        EXPECT_EQ(Entries(folder), c.taken ? movedIn : before);
    }
}
