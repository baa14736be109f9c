#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArrivalFolders.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSave.h"
#include "project/StartDecision.h"

// A save of another computer's copy of a project brought into this one's
// folder by a sync tool, a file at a time, in every order, a start after
// each arrival: K saved at 101, then at 100, its bank the same in both; the
// other copy saved at 150 with its synthesizer's bank changed. The seven
// files that differ (the documents, the save before's, the two records)
// arrive in each of the 5,040 orders; as a start changes nothing, what it
// meets depends only on which have come, so each folder is started once.
// In each: no mixture of two saves opens without words, nothing leaves the
// disk, and once every file has come the newest whole version opens.
namespace ProjectTest::SyncArrivalTests
{
namespace
{
namespace fs = std::filesystem;

using namespace ProjectTest::Arrival;
// Named here, so that no test's folder of the same name beside it in a
// batch of the program makes it ambiguous.
using Arrival::kFolder;

class SyncArrivalTest : public cProjectFixture
{
protected:
    void Save(const char* folder, const cHeld& held)
    {
        project->SetTranspose(held.transpose);
        sequencer->SetTempo(held.tempo);
        kest->bank = held.kest;
        vrx->bank = held.vrx;
        ASSERT_TRUE(project->Save(cGenString(folder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    }

    // K saved at 101 and 100 here; its copy on the other computer, made
    // then, saved at 150: each folder's synced files.
    void SaveBothCopies(tFiles& local, tFiles& remote)
    {
        NewProject(kFolder);
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k101));
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k100));
        local = SavesOf(kFolder);
        fs::create_directories(Native(kOther));
        for (const auto& [name, bytes] : local)
            WriteText(Native(std::string(kOther) + "/" + name), bytes);
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kOther)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        ASSERT_NO_FATAL_FAILURE(Save(kOther, k150));
        project.reset();
        remote = SavesOf(kOther);
    }

    // A start of the folder as it is: what opened, and what it said; the
    // folder as it was after its untouched close.
    cHeld Start(std::string& told)
    {
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_FALSE(found.IsAsked()) << "no auto-save here to offer";
        cProject run;
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        EXPECT_EQ(run.Load(cGenString(kFolder)), eLoadResult::kLoaded) << run.GetErrorText().CStr();
        told = std::string(run.GetLoadWarningTitle().CStr()) + " | " + run.GetLoadWarning().CStr();
        EXPECT_FALSE(run.HasUnwrittenChanges()) << "an untouched close would write";
        return {run.GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank};
    }
};
} // namespace

TEST_F(SyncArrivalTest, EveryOrderOfASyncedSavesFilesOpensNoMixtureWithoutWordsAndLosesNothing)
{
    tFiles local, remote;
    ASSERT_NO_FATAL_FAILURE(SaveBothCopies(local, remote));
    std::vector<std::string> arriving;
    for (const auto& [name, bytes] : remote)
        if (!local.count(name) || local.at(name) != bytes)
            arriving.push_back(name);
    ASSERT_EQ(arriving.size(), 7u) << "the files that differ between the two saves";

    std::set<unsigned> started;
    std::map<unsigned, std::string> outcome;
    int orders = 0;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    do
    {
        ++orders;
        unsigned come = 0;
        for (size_t arrivals = 0; arrivals <= order.size(); ++arrivals)
        {
            if (arrivals > 0)
                come |= 1u << order[arrivals - 1];
            if (!started.insert(come).second)
                continue;
            for (size_t i = 0; i < arriving.size(); ++i)
            {
                const std::string& name = arriving[i];
                WriteText(Native(std::string(kFolder) + "/" + name),
                          (come & (1u << i)) ? remote.at(name) : local.at(name));
            }
            const tFiles before = SavesOf(kFolder);
            std::string arrived;
            for (size_t i = 0; i < arriving.size(); ++i)
                if (come & (1u << i))
                    arrived += (arrived.empty() ? "" : ", ") + arriving[i];
            SCOPED_TRACE("arrived: " + arrived);
            std::string told, again;
            const cHeld opened = Start(told);
            EXPECT_EQ(Start(again), opened) << "another start opened another version";
            EXPECT_EQ(again, told) << "another start said otherwise";
            const bool whole = opened == k100 || opened == k101 || opened == k150;
            EXPECT_TRUE(whole || told != " | ") << "a mixture opened without words";
            EXPECT_EQ(told.find("Damaged"), std::string::npos) << "every document reads: " << told;
            EXPECT_TRUE(SavesOf(kFolder) == before) << "a start changed the folder";
            if (come == (1u << arriving.size()) - 1)
            {
                EXPECT_EQ(opened, k150) << "every file come, the newest whole version did not open";
                EXPECT_EQ(told, " | ");
            }
            outcome[come] = whole ? (told == " | " ? "whole" : "whole, told") : "mixture, told";
        }
    } while (std::next_permutation(order.begin(), order.end()));
    std::map<std::string, int> counts;
    for (const auto& [state, what] : outcome)
        ++counts[what];
    std::printf("[ ORDERS   ] %d orders, %zu folders started:", orders, started.size());
    for (const auto& [what, count] : counts)
        std::printf(" %d %s;", count, what.c_str());
    std::printf("\n");
}
// A start while a sync has brought only the other copy's song and project
// file opens what it finds, told, and its close, nothing edited, writes
// nothing: no auto-save of the mixture waits for the start after the sync
// has finished, which opens the newest save whole, without a word or an
// offer.
TEST_F(SyncArrivalTest, AStartWhileASyncIsHalfDoneWritesNothingAndTheFinishedSyncOpensTheNewestSave)
{
    tFiles local, remote;
    ASSERT_NO_FATAL_FAILURE(SaveBothCopies(local, remote));
    for (const char* half : {"Package.prj", "Package.sng"})
        WriteText(Native(std::string(kFolder) + "/" + half), remote.at(half));
    std::string told;
    Start(told);
    EXPECT_NE(told, " | ") << "half a save opened without a word";
    EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder))) << "an untouched close wrote the mixture aside";
    for (const auto& [name, bytes] : remote)
        WriteText(Native(std::string(kFolder) + "/" + name), bytes);
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        EXPECT_EQ(Start(told), k150);
        EXPECT_EQ(told, " | ");
    }
}

namespace
{
// The other computer's close: K, saved at 100 and 150 on both computers,
// changed there to 160 and closed. Its auto-save, made over 150, a folder
// of its own, holds each document's file and its manifest.
const cHeld k160 = {9, 160.0f, "bank A, its first two sounds renamed", "pads"};

// A folder's files by their paths within it, but the lock of the run that
// has it open.
tFiles AllSavesOf(const char* folder)
{
    tFiles files;
    const fs::path root = Native(folder);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() != kProjectLockName)
            files[fs::relative(entry.path(), root).string()] = ReadText(entry.path().string());
    return files;
}

// The folder that held was holds the files of will: only those that
// differ are written or removed, as a sync brings them.
void PutFiles(const char* folder, const tFiles& was, const tFiles& will)
{
    for (const auto& [name, bytes] : was)
        if (!will.count(name))
            fs::remove(Native(std::string(folder) + "/" + name));
    for (const auto& [name, bytes] : will)
        if (!was.count(name) || was.at(name) != bytes)
        {
            fs::create_directories(fs::path(Native(std::string(folder) + "/" + name)).parent_path());
            WriteText(Native(std::string(folder) + "/" + name), bytes);
        }
}

// What a start does, as the program's does it: the folder decides; an
// offer is taken ("Auto Save"), a notice answered with its one answer,
// which names no auto-save; the close, nothing edited, writes nothing.
// What opened, what was said, and whether it was offered.
struct cStarted
{
    cHeld opened;
    std::string told;
    bool asked = false;
    bool offered = false;
    bool loaded = false;
};

class SyncWalkTest : public SyncArrivalTest
{
protected:
    cStarted StartOn(const char* folder)
    {
        cStarted start;
        const cStartDecision found = cStartDecision::Of(cGenString(folder));
        start.asked = found.IsAsked();
        start.offered = found.found == cStartDecision::eFound::kOffered;
        cProject run;
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        const eGeneration generation = start.offered ? eGeneration::kAutoSave : eGeneration::kLastSave;
        start.loaded = run.Load(cGenString(folder), generation,
                                start.offered ? found.identity : cAutoSave::tIdentity()) == eLoadResult::kLoaded;
        start.told = std::string(run.GetLoadWarningTitle().CStr()) + " | " + run.GetLoadWarning().CStr();
        start.opened = {run.GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank};
        EXPECT_FALSE(run.HasUnwrittenChanges()) << "an untouched close would write";
        return start;
    }

    // K at 100 and 150 here and on the other computer, where it was then
    // changed to 160 and closed: the other computer's folder.
    void SaveHereAndCloseThere()
    {
        NewProject(kFolder);
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k100));
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k150));
        fs::create_directories(Native(kOther));
        PutFiles(kOther, {}, AllSavesOf(kFolder));
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kOther)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        project->SetTranspose(k160.transpose);
        sequencer->SetTempo(k160.tempo);
        kest->bank = k160.kest;
        vrx->bank = k160.vrx;
        project->SetModified(true);
        ASSERT_TRUE(project->Save(cGenString(kOther), eGeneration::kAutoSave)) << project->GetErrorText().CStr();
        project.reset();
    }
};
} // namespace

// The other computer's auto-save brought here by a sync in every order of
// its files, a start after each arrival, memoised by the folder's bytes,
// and this computer's folder synced back to the other's after each: no
// start writes anything, no mixture opens without words, and each start
// opens or offers the newest version that is whole by the test's own model
// of what has come: 160 once every file of it has come, its manifest too,
// else 150, told of the auto-save still arriving; and the other computer
// still offers its own work.
TEST_F(SyncWalkTest, EveryArrivalOrderOfAnAutoSavesFilesStartsWritingNothingAndOffersItOnceWhole)
{
    ASSERT_NO_FATAL_FAILURE(SaveHereAndCloseThere());
    const tFiles here = AllSavesOf(kFolder);
    const tFiles there = AllSavesOf(kOther);
    std::vector<std::string> autoSaveFiles;
    for (const auto& [name, bytes] : there)
        if (!here.count(name))
            autoSaveFiles.push_back(name);
    ASSERT_EQ(autoSaveFiles.size(), 5u) << "each document's file of the auto-save, and its manifest";
    std::map<tFiles, tFiles> after;
    std::vector<size_t> order = {0, 1, 2, 3, 4};
    int orders = 0;
    tFiles now = here;
    do
    {
        ++orders;
        PutFiles(kFolder, now, here);
        now = here;
        for (const size_t arriving : order)
        {
            tFiles folder = now;
            folder[autoSaveFiles[arriving]] = there.at(autoSaveFiles[arriving]);
            PutFiles(kFolder, now, folder);
            now = folder;
            if (const auto seen = after.find(folder); seen != after.end())
            {
                PutFiles(kFolder, now, seen->second);
                now = seen->second;
                continue;
            }
            std::string arrived;
            size_t come = 0;
            for (const auto& [name, bytes] : folder)
                if (!here.count(name))
                {
                    arrived += (arrived.empty() ? "" : ", ") + name;
                    ++come;
                }
            const bool whole = come == autoSaveFiles.size();
            SCOPED_TRACE("arrived: " + arrived);
            const cStarted start = StartOn(kFolder);
            const tFiles written = AllSavesOf(kFolder);
            now = written;
            EXPECT_TRUE(written == folder) << "a start wrote into the folder";
            EXPECT_TRUE(start.loaded);
            EXPECT_TRUE(start.opened == k150 || start.opened == k160 || start.told != " | ")
                << "a mixture opened without words";
            EXPECT_EQ(start.offered, whole) << "the newest whole version neither offered nor, not whole, refused";
            EXPECT_TRUE(start.asked) << "an auto-save there not told of";
            EXPECT_EQ(start.opened, whole ? k160 : k150);
            EXPECT_EQ(start.told, " | ");
            tFiles synced = there;
            for (const auto& [name, bytes] : written)
                if (!folder.count(name) || folder.at(name) != bytes)
                    synced[name] = bytes;
            if (synced != there)
            {
                PutFiles(kOther, there, synced);
                const cStarted other = StartOn(kOther);
                EXPECT_TRUE(other.offered && other.opened == k160) << "the other computer's own work lost there";
                PutFiles(kOther, AllSavesOf(kOther), there);
            }
            after[folder] = written;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    const cStarted other = StartOn(kOther);
    EXPECT_TRUE(other.offered && other.opened == k160) << "the other computer's own work lost there";
    std::printf("[ ORDERS   ] %d orders of %zu files, %zu folders started\n", orders, autoSaveFiles.size(),
                after.size());
}

} // namespace ProjectTest::SyncArrivalTests
