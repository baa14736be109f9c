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
#include "project/KeptVersions.h"

// A kept folder of another computer's copy of a project brought into this
// one's by a sync tool, a file at a time, in every order, beside the last
// save it holds: K saved at 101, then at 100, here; the other copy saved at
// 150 and then kept that last save aside, a Save of a conflicting copy
// having come. The sync has brought 150 as the last save already; its kept
// folder's six files (four documents, two records) arrive in each of the 720
// orders. As a start changes nothing, what it meets depends only on which
// have come, so each folder is met once: a start, then, in a run that had
// opened 100 before the sync, a Save, which keeps the last save, 150,
// aside. No start writes, nothing is already kept that is not whole, the
// kept folder is never written, and no version is lost.
namespace ProjectTest::KeptArrivalTests
{
namespace
{
namespace fs = std::filesystem;

using namespace ProjectTest::Arrival;
// Named here, so that no test's folder of the same name beside it in a
// batch of the program makes it ambiguous.
using Arrival::kFolder;

const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
const cHeld k160 = {8, 160.0f, "bank A, its second sound renamed", "pads"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

void Lay(const std::string& folder, const tFiles& files)
{
    for (const auto& [name, bytes] : files)
        WriteText(folder + "/" + name, bytes);
}

class KeptArrivalTest : public cProjectFixture
{
protected:
    void Hold(const cHeld& held)
    {
        project->SetTranspose(held.transpose);
        sequencer->SetTempo(held.tempo);
        kest->bank = held.kest;
        vrx->bank = held.vrx;
    }
    void Save(const char* folder, const cHeld& held)
    {
        Hold(held);
        ASSERT_TRUE(project->Save(cGenString(folder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    }

    // K's saves here; the other copy's after it saved 150, and the folder it
    // kept 150 aside in, as they lie there.
    void SaveBothCopies()
    {
        NewProject(kFolder);
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k101));
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k100));
        mLocal = SavesOf(kFolder);
        fs::create_directories(Native(kOther));
        Lay(Native(kOther), mLocal);
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kOther)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        ASSERT_NO_FATAL_FAILURE(Save(kOther, k150));
        project.reset();
        mRemote = SavesOf(kOther);
        cKeptVersions::sVersion lastSave = cKeptVersions::LastSave({std::begin(kDocuments), std::end(kDocuments)});
        lastSave.replacedOnceKept = false;
        ASSERT_EQ(cKeptVersions(cGenString(kOther)).Keep(lastSave, mKeptName), cKeptVersions::eKept::kKept);
        mKept = FilesBelow(Native(std::string(kOther) + "/Kept/" + mKeptName));
        for (const char* document : kDocuments)
            m150[document] = mRemote.at(document);
    }

    // K's folder holding the saves given and, of the other copy's kept
    // folder, the files come. The lock of a run that holds the project
    // stays, as a sync leaves it: removed while open, it would stay on a
    // network mount under a hidden name, and the folder with it.
    void LayFolder(const tFiles& saves, const std::vector<std::string>& come)
    {
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(Native(kFolder), none))
            if (entry.path().filename() != kProjectLockName)
                RemoveScratchTree(entry.path().string());
        fs::create_directories(Native(kFolder));
        Lay(Native(kFolder), saves);
        for (const std::string& name : come)
            WriteText(InFolder("Kept/" + mKeptName + "/" + name), mKept.at(name));
    }

    // A start of the folder as it is, and what the project page would read
    // of its kept folder: nothing of the folder changes; the last save, 150,
    // opens whole; the kept folder is listed once it is there, and reads
    // only once every document of the version has come; opened, it is 150
    // or told.
    void Start(const std::vector<std::string>& come)
    {
        const tFiles before = FilesBelow(InFolder(""));
        {
            cProject run;
            ASSERT_EQ(run.Load(cGenString(kFolder)), eLoadResult::kLoaded) << run.GetErrorText().CStr();
            EXPECT_EQ(Held(run), k150);
            EXPECT_STREQ(run.GetLoadWarning().CStr(), "");
        }
        const cKeptVersions kept{cGenString(kFolder)};
        EXPECT_EQ(kept.List(), come.empty() ? std::vector<std::string>() : std::vector<std::string>{mKeptName});
        const auto hasCome = [&](const char* name) { return std::count(come.begin(), come.end(), name) > 0; };
        const bool complete =
            std::all_of(std::begin(kDocuments), std::end(kDocuments), [&](const char* name) { return hasCome(name); });
        EXPECT_EQ(kept.Check(mKeptName).Reads(), complete) << kept.Check(mKeptName).problem.CStr();
        if (complete)
        {
            cProject opened;
            ASSERT_EQ(opened.Load(cGenString(kFolder), eGeneration::kKept, cGenString(mKeptName.c_str())),
                      eLoadResult::kLoaded)
                << opened.GetErrorText().CStr();
            EXPECT_TRUE(Held(opened) == k150 || !opened.GetLoadWarning().IsEmpty()) << "a mixture opened untold";
        }
        EXPECT_EQ(FilesBelow(InFolder("")), before) << "a start wrote";
    }

    // A run that opened 100 before the sync saves 160: the last save, 150,
    // is kept aside, by the kept folder that came where it holds 150 whole,
    // else by a folder of its own; the kept folder that came is not
    // written, and no version is lost.
    void SaveOver(const std::vector<std::string>& come)
    {
        LayFolder(mLocal, {});
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        LayFolder(mRemote, come);
        const bool whole = std::all_of(std::begin(kDocuments), std::end(kDocuments), [&](const char* name) {
            return std::count(come.begin(), come.end(), name) > 0;
        });
        ASSERT_NO_FATAL_FAILURE(Save(kFolder, k160));
        project.reset();
        const std::vector<std::string> kept = cKeptVersions(cGenString(kFolder)).List();
        EXPECT_EQ(kept.size(), (come.empty() || whole) ? 1u : 2u) << "kept twice, or not kept";
        EXPECT_TRUE(IsKeptAside(kFolder, m150)) << "150 lost";
        const tFiles came = FilesBelow(InFolder("Kept/" + mKeptName));
        for (const std::string& name : come)
            EXPECT_EQ(came.count(name) ? came.at(name) : "", mKept.at(name)) << name << " of the kept folder changed";
        cProject run;
        ASSERT_EQ(run.Load(cGenString(kFolder)), eLoadResult::kLoaded) << run.GetErrorText().CStr();
        EXPECT_EQ(Held(run), k160);
    }

    cHeld Held(const cProject& run) const
    {
        return {run.GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank};
    }

    tFiles mLocal, mRemote, mKept, m150;
    std::string mKeptName;
};
} // namespace

TEST_F(KeptArrivalTest, EveryOrderOfAKeptFoldersFilesBesideASaveWritesNothingAtAStartAndLosesNoVersion)
{
    ASSERT_NO_FATAL_FAILURE(SaveBothCopies());
    std::vector<std::string> arriving;
    for (const auto& [name, bytes] : mKept)
        arriving.push_back(name);
    ASSERT_EQ(arriving.size(), 6u) << "four documents and two records";
    project.reset();
    std::set<unsigned> met;
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    int orders = 0;
    do
    {
        ++orders;
        unsigned come = 0;
        for (size_t arrivals = 0; arrivals <= order.size(); ++arrivals)
        {
            if (arrivals > 0)
                come |= 1u << order[arrivals - 1];
            if (!met.insert(come).second)
                continue;
            std::vector<std::string> came;
            for (size_t i = 0; i < arriving.size(); ++i)
                if (come & (1u << i))
                    came.push_back(arriving[i]);
            std::string said;
            for (const std::string& name : came)
                said += (said.empty() ? "" : ", ") + name;
            SCOPED_TRACE("come: " + said);
            LayFolder(mRemote, came);
            ASSERT_NO_FATAL_FAILURE(Start(came));
            ASSERT_NO_FATAL_FAILURE(SaveOver(came));
        }
    } while (std::next_permutation(order.begin(), order.end()));
    std::printf("[ ORDERS   ] %d orders, %zu folders met\n", orders, met.size());
}

} // namespace ProjectTest::KeptArrivalTests
