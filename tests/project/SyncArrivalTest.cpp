#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "project/AutoSave.h"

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

constexpr char kFolder[] = "User/Projects/K.prj";
constexpr char kOther[] = "User/Projects/Other computer.prj";
const char* const kSynced[] = {"Package.prj",     "Package.sng",  "Kest.bnk",    "VRX.bnk",       "Package.prj.bak",
                               "Package.sng.bak", "Kest.bnk.bak", "VRX.bnk.bak", "Save.manifest", "Save.manifest.bak"};

// What a version holds: the transpose, the tempo, each bank's text.
struct cHeld
{
    int32_t transpose;
    float tempo;
    std::string kest, vrx;
    bool operator==(const cHeld&) const = default;
};
const cHeld k101 = {2, 101.0f, "bank A", "pads"};
const cHeld k100 = {1, 100.0f, "bank A", "pads"};
const cHeld k150 = {7, 150.0f, "bank A, its first sound renamed", "pads"};

using tFiles = std::map<std::string, std::string>;

tFiles FilesOf(const char* folder)
{
    tFiles files;
    for (const char* name : kSynced)
    {
        const std::string path = Native(std::string(folder) + "/" + name);
        if (fs::exists(path))
            files[name] = ReadText(path);
    }
    return files;
}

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
        local = FilesOf(kFolder);
        fs::create_directories(Native(kOther));
        for (const auto& [name, bytes] : local)
            WriteText(Native(std::string(kOther) + "/" + name), bytes);
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kOther)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        ASSERT_NO_FATAL_FAILURE(Save(kOther, k150));
        project.reset();
        remote = FilesOf(kOther);
    }

    // A start of the folder as it is: what opened, and what it said; the
    // folder as it was after its untouched close.
    cHeld Start(std::string& told)
    {
        const cAutoSave::sFound found = cAutoSave::Find(cGenString(kFolder));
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
            const tFiles before = FilesOf(kFolder);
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
            EXPECT_TRUE(FilesOf(kFolder) == before) << "a start changed the folder";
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

} // namespace ProjectTest::SyncArrivalTests
