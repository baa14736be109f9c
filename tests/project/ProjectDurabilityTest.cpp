#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AutoSaveSlots.h"
#include "CommitStepKill.h"
#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "VersionedProjectFixture.h"
#include "WithoutRootsRights.h"
#include "base/FileTestFolder.h"
#include "base/StaleTemporaries.h"
#include "base/StatusNotice.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSave.h"
#include "project/ConflictVersions.h"
#include "project/KeptVersions.h"
#include "project/SaveManifest.h"
#include "project/StartDecision.h"
#include "sequencer/MIDIFileBytes.h"
#include "ScratchFolderLacks.h"

namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

constexpr char kProject[] = "User/Projects/Kill.prj";

eGeneration Generation(bool autoSave) { return autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave; }

struct cOpened
{
    cSources sources = {-1, -1, -1, -1};
    std::string title, told;
    // Counts as changed: a close keeps it.
    bool changed = false;
    // Save is lit.
    bool lit = false;
};

// A project whose every file tells its version. A save killed anywhere must
// leave all of them from one version.
class cProjectDurabilityTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kProject);
    }

    bool Save(int version, bool autoSave)
    {
        SetVersion(version);
        return project->Save(cGenString(kProject), Generation(autoSave));
    }

    // The version a load finds in every file alike; -1 otherwise.
    int Start(bool autoSave)
    {
        cProject loaded;
        if (loaded.Load(cGenString(kProject), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave) !=
            eLoadResult::kLoaded)
        {
            ADD_FAILURE() << loaded.GetErrorText().CStr();
            return -1;
        }
        return VersionOf(loaded);
    }

    // A load of the project, of its last save or of the save before: where
    // each document came from and what the load told, or why it failed. No
    // file of the folder changes.
    cOpened Open(eGeneration generation = eGeneration::kLastSave)
    {
        const std::map<std::string, std::string> before = FolderFiles();
        cProject loaded;
        cOpened opened;
        if (loaded.Load(cGenString(kProject), generation) == eLoadResult::kLoaded)
            opened = {SourcesOf(loaded), loaded.GetLoadWarningTitle().CStr(), loaded.GetLoadWarning().CStr(),
                      loaded.HasUnwrittenChanges(), loaded.IsModified()};
        else
            opened.told = std::string("failed: ") + loaded.GetErrorText().CStr();
        EXPECT_EQ(FolderFiles(), before) << "the load changed the folder";
        return opened;
    }

    static std::map<std::string, std::string> FolderFiles()
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Native(kProject)))
            if (!entry.is_directory())
                files[fs::relative(entry.path(), Native(kProject)).string()] = ReadText(entry.path().string());
        return files;
    }

    // The folder as it was, files and all, without "Kept"; the lock a run
    // keeps there left as it is.
    static void PutBack(const std::map<std::string, std::string>& folder)
    {
        fs::remove_all(Native(std::string(kProject) + "/Kept"));
        for (const auto& [name, bytes] : FolderFiles())
            if (!folder.count(name) && name != kProjectLockName)
                fs::remove(Native(std::string(kProject) + "/" + name));
        for (const auto& [name, bytes] : folder)
            if (name != kProjectLockName)
            {
                fs::create_directories(fs::path(Native(std::string(kProject) + "/" + name)).parent_path());
                WriteText(Native(std::string(kProject) + "/" + name), bytes);
            }
    }

    // A new project saved once, as version 0: nothing else in its folder.
    void SaveOnceAfresh()
    {
        RemoveAfterLettingGo(kProject);
        NewProject(kProject);
        ASSERT_TRUE(Save(0, false));
    }

    // Saved as version 0, then 1: the files of the last save tell 1, their
    // ".bak" files, the save before, 0.
    void SaveTwice()
    {
        ASSERT_NO_FATAL_FAILURE(SaveOnceAfresh());
        ASSERT_TRUE(Save(1, false));
    }

    // A copy cut off half-way.
    static void CutShort(const std::string& file)
    {
        const std::string path = Native(std::string(kProject) + "/" + file);
        fs::resize_file(path, fs::file_size(path) / 2);
    }

    // Where the folder's kind gives no lock, a commit journal written within
    // the quiet time may be a writer's still at work on another computer: a
    // load moments after the kill refuses the save it names, saying so, and
    // changes nothing. The journal is then made as old as the quiet time, as
    // a start after it finds it, taken as a writer long gone.
    void WaitOutTheQuietTimeWhereNoLockTells()
    {
        const std::string journal = Native(std::string(kProject) + "/Commit.journal");
        if (AnotherRunsLockIsSeen() || !fs::exists(journal))
            return;
        cProject loaded;
        EXPECT_EQ(loaded.Load(cGenString(kProject)), eLoadResult::kFailed);
        EXPECT_STREQ(loaded.GetErrorText().CStr(), "The interrupted save of 'Kill' may still be at work on another "
                                                   "computer: try again in a few minutes.");
        EXPECT_TRUE(fs::exists(journal));
        DateScratchFile(journal, fs::file_time_type::clock::now() - std::chrono::seconds(kTemporaryQuietSeconds + 1));
    }

    // A start as the program makes it, moments after the kill: the sweep
    // leaves a journal so recent to its writer, the folder's auto-save
    // decides, and the start takes it when offered. The version it opens
    // whole, -1 for a mixture; offered tells whether it was the auto-save.
    int StartWithinTheQuietTime(bool& offered)
    {
        MarkProgramStart();
        SweepStaleTemporaries(Documents().c_str());
        const cStartDecision found = cStartDecision::Of(cGenString(kProject));
        EXPECT_NE(found.found, cStartDecision::eFound::kNotWhole) << found.problem.CStr();
        EXPECT_NE(found.found, cStartDecision::eFound::kSaveUnfinished);
        offered = found.found == cStartDecision::eFound::kOffered;
        return Start(offered);
    }

    // The next two starts: the same offer, and the same version opened.
    int TheNextTwoStarts(bool& offered)
    {
        WaitOutTheQuietTimeWhereNoLockTells();
        bool offeredAgain = false;
        const int first = StartWithinTheQuietTime(offered);
        EXPECT_EQ(StartWithinTheQuietTime(offeredAgain), first);
        EXPECT_EQ(offeredAgain, offered);
        return first;
    }

    // An auto-save's start also finds the last save (version 0) whole: no
    // file of it is an auto-save's.
    KillHarness::cKind Kind(bool autoSave)
    {
        return {[this, autoSave](int version) { return Save(version, autoSave); },
                [this, autoSave] {
                    const int found = Start(autoSave);
                    if (autoSave)
                    {
                        EXPECT_EQ(Start(false), 0) << "the auto-save changed the last save";
                    }
                    return found;
                },
                {Documents(), GetTempFolderPath()}};
    }
};

// Killed at each rename and link of its commit, a save leaves the project
// as it was or as saved, every file from the one version; an auto-save the
// same, loaded as the start's offer loads it.
TEST_F(cProjectDurabilityTest, ASaveKilledAtEachStepLeavesTheOldOrTheNewProjectWhole)
{
    for (const bool autoSave : {false, true})
    {
        SCOPED_TRACE(autoSave ? "auto-save" : "save");
        if (autoSave)
        {
            ASSERT_TRUE(Save(0, false));
        }
        // A save: the journal, then each of the four files' backup and
        // rename. An auto-save: each of the four files' rename in the
        // folder built aside, its manifest's, the folder's own, and the
        // rename that lets the one it replaces go.
        EXPECT_GE(KillHarness::ExpectEveryStepSurvived(Kind(autoSave)), autoSave ? 7 : 9);
    }
}

TEST_F(cProjectDurabilityTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewProjectWhole)
{
    KillHarness::ExpectRandomKillsSurvived(Kind(false), 30, 27);
}

TEST_F(cProjectDurabilityTest, AnAutoSaveKilledAtAnyMomentLeavesTheOldOrTheNewOneWhole)
{
    ASSERT_TRUE(Save(0, false));
    KillHarness::ExpectRandomKillsSurvived(Kind(true), 30, 102);
}

// Killed once its journal is written, the save is completed by the next
// load of the folder itself, which says so.
TEST_F(cProjectDurabilityTest, ASaveKilledAfterItsJournalIsCompletedByTheNextLoad)
{
    ASSERT_TRUE(Save(0, false));
    ASSERT_EQ(KillHarness::RunKilledAtStep(2, [&] { return Save(1, false); }), KillHarness::eEnd::kKilled);
    ASSERT_TRUE(fs::exists(Native(std::string(kProject) + "/Commit.journal")));
    WaitOutTheQuietTimeWhereNoLockTells();
    cGenStringFixed<512> notice;
    while (TakeStatusNotice(notice))
    {
    }
    EXPECT_EQ(Start(false), 1);
    EXPECT_FALSE(fs::exists(Native(std::string(kProject) + "/Commit.journal")));
    ASSERT_TRUE(TakeStatusNotice(notice));
    EXPECT_STREQ(notice.CStr(), "Completed the interrupted save of 'Kill'");
}

// A save cut short at any step of its commit, which the next load cannot
// complete (the folder became read-only; a network mount whose lock service
// is out of reach, moments after), would leave the project part old, part
// new: the load refuses it with a message naming that save, and loads it
// whole once the save can be completed.
TEST_F(cProjectDurabilityTest, ASaveThatCannotBeCompletedIsNeverLoadedAsAMixture)
{
    ASSERT_TRUE(Save(0, false));
    const std::string journal = Native(std::string(kProject) + "/Commit.journal");
    const struct
    {
        const char* what;
        std::function<void(bool)> block;
    } blocks[] = {
        {"a read-only folder", [](bool on) { FailRenamesWith(on ? EROFS : 0); }},
        {"no file locks", [](bool on) { SetFileLocks(on ? eFileLocks::kUnavailable : eFileLocks::kReal); }},
    };
    int cutShort = 0;
    for (int step = 2;; ++step)
    {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        if (KillHarness::RunKilledAtStep(step, [&] { return Save(1, false); }) != KillHarness::eEnd::kKilled)
            break;
        ASSERT_TRUE(fs::exists(journal));
        ++cutShort;
        for (const auto& b : blocks)
        {
            SCOPED_TRACE(b.what);
            b.block(true);
            cProject loaded;
            const bool opened = loaded.Load(cGenString(kProject)) == eLoadResult::kLoaded;
            b.block(false);
            if (opened)
                EXPECT_NE(VersionOf(loaded), -1);
            else
                EXPECT_NE(std::string(loaded.GetErrorText().CStr()).find("interrupted save of 'Kill'"),
                          std::string::npos)
                    << loaded.GetErrorText().CStr();
            EXPECT_TRUE(fs::exists(journal));
        }
        // Where locks are out of reach for good, a journal older than a
        // writer's quiet time is taken as left by a writer long gone.
        DateScratchFile(journal, fs::file_time_type::clock::now() - std::chrono::minutes(10));
        SetFileLocks(eFileLocks::kUnavailable);
        EXPECT_EQ(Start(false), 1);
        SetFileLocks(eFileLocks::kReal);
        EXPECT_FALSE(fs::exists(journal));
        ASSERT_TRUE(Save(0, false));
    }
    EXPECT_GE(cutShort, 8);
}

// An auto-save killed at each step, over the auto-save its run wrote
// before, the kill landing as the step begins or once it is done (as on a
// network mount, whose server finishes a rename it was sent): a start
// moments later, and the start after, find what the disk holds, by the
// auto-save folders under their names: each there whole, never a part of
// one, and the newest offered, the new one where its folder has its name,
// else the one it was to replace, which stays until then. At which step the
// new one takes its name is the disk's.
TEST_F(cProjectDurabilityTest, AnAutoSaveKilledAtEachStepIsOfferedWholeOnceInPlaceByTheNextTwoStarts)
{
    for (const KillHarness::eLands lands : {KillHarness::eLands::kEntering, KillHarness::eLands::kDone})
    {
        SCOPED_TRACE(lands == KillHarness::eLands::kDone ? "killed once a step is done" : "killed as a step begins");
        ASSERT_NO_FATAL_FAILURE(SaveOnceAfresh());
        ASSERT_TRUE(Save(0, true));
        std::string replaced = AutoSaveSlots::SlotOf(Native(kProject));
        // Per step walked, whether the new one was there and offered ('n')
        // or the one it was to replace ('-').
        std::string offeredNew;
        const auto check = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::vector<std::string> slots = AutoSaveSlots::SlotsOf(Native(kProject));
            const bool replacedThere = std::count(slots.begin(), slots.end(), replaced) == 1;
            const bool newThere = slots.size() > (replacedThere ? 1u : 0u);
            EXPECT_LE(slots.size(), 2u) << "more auto-saves than the two";
            EXPECT_TRUE(newThere || replacedThere) << "neither auto-save is there";
            bool offered = false;
            const int found = TheNextTwoStarts(offered);
            EXPECT_TRUE(offered);
            EXPECT_EQ(found, newThere ? 1 : 0)
                << (newThere ? "the new one, there, is not offered whole" : "the one replaced is not offered whole");
            offeredNew += found == 1 ? 'n' : '-';
            ASSERT_NO_FATAL_FAILURE(SaveOnceAfresh());
            ASSERT_TRUE(Save(0, true));
            replaced = AutoSaveSlots::SlotOf(Native(kProject));
        };
        const int steps = KillHarness::KillAtEveryStep([&] { return Save(1, true); }, check, lands);
        // Each document's file, the manifest, the folder's own rename, and
        // the one that lets the replaced one go.
        EXPECT_GE(steps, 7);
        EXPECT_EQ(offeredNew.find("n-"), std::string::npos)
            << "a later step took the new one back; the kills, step by step: " << offeredNew;
    }
    bool offered = false;
    EXPECT_EQ(TheNextTwoStarts(offered), 0);
    ASSERT_TRUE(Save(1, true));
    EXPECT_EQ(TheNextTwoStarts(offered), 1);
    EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kProject)).size(), 1u) << "the one replaced stayed";
}

// The documents of the folder's auto-save, each under its document's name.
std::map<std::string, std::string> AutoSaveDocuments()
{
    std::map<std::string, std::string> documents;
    for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"})
    {
        const std::string path = AutoSaveSlots::FileOf(Native(kProject), std::string(name) + ".as");
        if (fs::exists(path))
            documents[name] = ReadText(path);
    }
    return documents;
}

// Each way the user ends an auto-save, killed at each step of its commit:
// "My Last Save" (keeping it aside), the file browser's delete, and a normal
// save of a newer version. The next two starts offer and open one save
// whole: the auto-save, or the last save, whichever the kill left; one the
// answer kept aside is where it was or kept aside whole.
TEST_F(cProjectDurabilityTest, EndingAnAutoSaveKilledAtEachStepLeavesOneSaveWhole)
{
    const struct
    {
        const char* what;
        std::function<bool()> end;
        int lastSavedAfter;
        bool keptAside;
    } ends[] = {
        {"kept aside",
         [] {
             const cGenString folder(kProject);
             cGenStringFixed<256> why;
             return cAutoSave::KeepAside(folder, cAutoSave::IdentityOf(folder), why) == cAutoSave::eActed::kDone;
         },
         0, true},
        {"deleted",
         [] {
             const cGenString folder(kProject);
             return cAutoSave::Delete(folder, cAutoSave::IdentityOf(folder)) == cAutoSave::eActed::kDone;
         },
         0, false},
        {"saved over", [this] { return Save(1, false); }, 1, false},
    };
    for (const auto& end : ends)
    {
        SCOPED_TRACE(end.what);
        ASSERT_TRUE(Save(0, false));
        ASSERT_TRUE(Save(1, true));
        std::map<std::string, std::string> autoSave = AutoSaveDocuments();
        const int steps = KillHarness::KillAtEveryStep(end.end, [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            bool offered = false;
            const int found = TheNextTwoStarts(offered);
            EXPECT_TRUE(offered ? found == 1 : found == 0 || found == end.lastSavedAfter) << found;
            if (end.keptAside)
            {
                EXPECT_TRUE(AutoSaveDocuments() == autoSave || IsKeptAside(kProject, autoSave))
                    << "the auto-save is neither where it was nor kept aside whole";
            }
            fs::remove_all(Native(std::string(kProject) + "/Kept"));
            ASSERT_TRUE(Save(0, false));
            ASSERT_TRUE(Save(1, true));
            autoSave = AutoSaveDocuments();
        });
        EXPECT_GE(steps, 1);
    }
}

// A document of the last save that does not read (cut short: a copy cut
// off, a sync conflict, a failing card), each in turn: the load opens the
// save before whole, never beside the last save's other documents, and
// says which part of the project was damaged, what opened and what was
// lost, changing no file; Save is lit for what opened, which is on the
// disk whole, so an untouched close writes nothing. The save before
// asked for (the "(bak)" row) opens whole without a word, and a document of
// it that does not read opens the last save, said the same way.
TEST_F(cProjectDurabilityTest, ADamagedDocumentOfOneSaveOpensTheOtherSaveWholeAndSaysSo)
{
    const struct
    {
        const char* document;
        const char* part;
    } documents[] = {{"Package.prj", "project settings are"}, {"Package.sng", "song is"}, {"Kest.bnk", "sounds are"}};
    for (const auto& [document, part] : documents)
    {
        SCOPED_TRACE(document);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        CutShort(document);
        cOpened opened = Open();
        EXPECT_EQ(opened.sources, kAllOf[0]);
        EXPECT_EQ(opened.title, "Last Save Damaged");
        EXPECT_EQ(opened.told, "Its " + std::string(part) +
                                   " damaged, so the save before opened: the last save's changes are lost. Save "
                                   "keeps this version.");
        EXPECT_FALSE(opened.changed) << "the save before, whole on the disk: nothing for a close to write";
        EXPECT_TRUE(opened.lit) << "what opened is not the last save: Save keeps it";
        opened = Open(eGeneration::kSaveBefore);
        EXPECT_EQ(opened.sources, kAllOf[0]);
        EXPECT_EQ(opened.told, "");
        EXPECT_FALSE(opened.changed);

        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        CutShort(std::string(document) + ".bak");
        opened = Open(eGeneration::kSaveBefore);
        EXPECT_EQ(opened.sources, kAllOf[1]);
        EXPECT_EQ(opened.title, "Save Before Damaged");
        EXPECT_EQ(opened.told, "Its " + std::string(part) + " damaged, so the last save opened.");
        EXPECT_FALSE(opened.changed) << "the last save opened";
        opened = Open();
        EXPECT_EQ(opened.sources, kAllOf[1]);
        EXPECT_EQ(opened.told, "");
    }
}

// A Save over a last save that is not whole (a document of it cut short,
// put back from the save before, changed inside though it reads, gone)
// keeps the save before as it was, byte for byte, and its record with it:
// the damage never becomes the fall-back, so one more fault of the new save
// still leaves the save before to open, as the next two loads show. The
// last save is kept aside, a version of its own: what of it reads is never
// thrown away. A Save over a whole last save makes it the save before, as
// ever.
TEST_F(cProjectDurabilityTest, ASaveOverALastSaveThatIsNotWholeKeepsTheSaveBeforeAsItsFallBack)
{
    const std::vector<std::string> saveBefore = {"Package.prj.bak", "Package.sng.bak", "Kest.bnk.bak", "VRX.bnk.bak",
                                                 "Save.manifest.bak"};
    const struct
    {
        const char* what;
        std::function<void()> damage;
    } rows[] = {
        {"the project file cut short", [] { fs::resize_file(Native(std::string(kProject) + "/Package.prj"), 40); }},
        {"the song put back from the save before",
         [] {
             fs::copy_file(Native(std::string(kProject) + "/Package.sng.bak"),
                           Native(std::string(kProject) + "/Package.sng"), fs::copy_options::overwrite_existing);
         }},
        {"a bank changed inside, still reading",
         [] { WriteText(Native(std::string(kProject) + "/Kest.bnk"), "bank of version 1, changed\n"); }},
        {"a bank gone", [] { fs::remove(Native(std::string(kProject) + "/VRX.bnk")); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        row.damage();
        std::map<std::string, std::string> kept;
        for (const std::string& name : saveBefore)
            kept[name] = ReadText(Native(std::string(kProject) + "/" + name));
        std::map<std::string, std::string> last;
        for (const auto& entry : fs::directory_iterator(Native(kProject)))
            if (entry.path().extension() == ".prj" || entry.path().extension() == ".sng" ||
                entry.path().extension() == ".bnk")
                last[entry.path().filename().string()] = ReadText(entry.path().string());
        ASSERT_TRUE(Save(1, false)) << project->GetErrorText().CStr();
        for (const std::string& name : saveBefore)
            EXPECT_TRUE(ReadText(Native(std::string(kProject) + "/" + name)) == kept[name])
                << name << " is no longer the save before";
        EXPECT_TRUE(IsKeptAside(kProject, last)) << "the last save was not kept aside";
        EXPECT_EQ(Open().sources, kAllOf[1]) << "the new save";
        CutShort("Package.prj");
        for (const char* load : {"the next load", "the load after"})
        {
            SCOPED_TRACE(load);
            const cOpened opened = Open();
            EXPECT_EQ(opened.sources, kAllOf[0]) << "the save before did not open in the damaged save's place";
            EXPECT_EQ(opened.title, "Last Save Damaged");
        }
    }
    SCOPED_TRACE("a whole last save");
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    const std::string last = ReadText(Native(std::string(kProject) + "/Package.prj"));
    ASSERT_TRUE(Save(0, false));
    EXPECT_EQ(ReadText(Native(std::string(kProject) + "/Package.prj.bak")), last);
}

// The last save not whole, two ways: its song cut short, which does not
// read, and its song put back from the save before, which reads, though not
// as the last save wrote it: a whole save of another copy, for all the
// program can tell.
struct cNotWhole
{
    const char* what;
    std::function<void()> damage;
};
std::vector<cNotWhole> NotWholeLastSaves()
{
    const std::string song = Native(std::string(kProject) + "/Package.sng");
    return {{"its song cut short", [song] { fs::resize_file(song, fs::file_size(song) / 2); }},
            {"its song put back from the save before",
             [song] { fs::copy_file(song + ".bak", song, fs::copy_options::overwrite_existing); }}};
}

// No kept file is a second name of a file of the folder outside "Kept":
// nothing the folder's writers or a sync tool put in a file's place can
// reach a kept version. A temporary of ours a kill left, which the next
// start's sweep takes, is no kept version.
void ExpectNoKeptFileIsAFileOfTheFolder()
{
    const fs::path root = Native(kProject);
    std::map<std::pair<dev_t, ino_t>, std::string> outside;
    std::vector<fs::path> kept;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry)
    {
        if (entry->path().filename().string()[0] == '.' && entry->is_directory())
        {
            entry.disable_recursion_pending();
            continue;
        }
        struct stat status;
        if (!entry->is_regular_file() || ::lstat(entry->path().c_str(), &status) != 0)
            continue;
        if (fs::relative(entry->path(), root).string().rfind("Kept/", 0) == 0)
            kept.push_back(entry->path());
        else
            outside[{status.st_dev, status.st_ino}] = fs::relative(entry->path(), root).string();
    }
    for (const fs::path& path : kept)
    {
        struct stat status;
        const auto found = ::lstat(path.c_str(), &status) == 0 ? outside.find({status.st_dev, status.st_ino})
                                                               : outside.end();
        EXPECT_TRUE(found == outside.end()) << fs::relative(path, root).string() << " is '" << found->second << "'";
    }
}

// The last save's documents as they are.
std::map<std::string, std::string> LastSaveDocuments()
{
    std::map<std::string, std::string> files;
    for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"})
        files[name] = ReadText(Native(std::string(kProject) + "/" + name));
    return files;
}

// A Save over a last save that is not whole killed at each step of its
// commit: the next two starts open the new save whole, or, before its
// journal, the save before in the last save's place, said so; never a
// mixture. The save before stays byte for byte what it was at every step,
// and the last save is never lost: as it was, or kept aside whole as a
// version of its own, which takes its name with the commit, so that no
// kept file is ever a file of the folder too.
TEST_F(cProjectDurabilityTest, ASaveOverALastSaveNotWholeKilledAtEachStepKeepsTheSaveBeforeAndTheLastSaveAside)
{
    for (const cNotWhole& notWhole : NotWholeLastSaves())
    {
        SCOPED_TRACE(notWhole.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        notWhole.damage();
        const std::string before = ReadText(Native(std::string(kProject) + "/Package.sng.bak"));
        const std::string record = ReadText(Native(std::string(kProject) + "/Save.manifest.bak"));
        std::map<std::string, std::string> last = LastSaveDocuments();
        const int steps = KillHarness::KillAtEveryStep(
            [&] { return Save(1, false); },
            [&](int step) {
                SCOPED_TRACE(testing::Message() << "killed at step " << step);
                WaitOutTheQuietTimeWhereNoLockTells();
                for (int start = 0; start < 2; ++start)
                {
                    cProject loaded;
                    ASSERT_EQ(loaded.Load(cGenString(kProject)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
                    const cSources sources = SourcesOf(loaded);
                    EXPECT_TRUE(sources == kAllOf[0] || sources == kAllOf[1]) << ::testing::PrintToString(sources);
                    EXPECT_EQ(loaded.GetLoadWarning().IsEmpty(), sources == kAllOf[1]);
                }
                EXPECT_EQ(ReadText(Native(std::string(kProject) + "/Package.sng.bak")), before);
                EXPECT_EQ(ReadText(Native(std::string(kProject) + "/Save.manifest.bak")), record);
                EXPECT_TRUE(LastSaveDocuments() == last || IsKeptAside(kProject, last))
                    << "the last save is neither where it was nor kept aside whole";
                ExpectNoKeptFileIsAFileOfTheFolder();
                // Once more over a last save not whole, as before the kill.
                notWhole.damage();
                last = LastSaveDocuments();
            });
        // The journal, then each of the five files' rename.
        EXPECT_GE(steps, 6);
    }
}

// A Save over a last save that is not whole killed at random moments, the
// last save made so again before each save: whatever the kill left, the
// next start opens one version whole (the new save, or the save before in
// the last save's place), and the save before stays byte for byte as it
// was.
TEST_F(cProjectDurabilityTest, ASaveOverALastSaveNotWholeKilledAtAnyMomentKeepsTheSaveBefore)
{
    for (const cNotWhole& notWhole : NotWholeLastSaves())
    {
        SCOPED_TRACE(notWhole.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        const std::string saveBefore = Native(std::string(kProject) + "/Package.sng.bak");
        const std::string before = ReadText(saveBefore);
        const auto saveOverIt = [&](int version) {
            notWhole.damage();
            return Save(version, false);
        };
        std::mt19937 random(61);
        const auto longest = KillHarness::Duration([&] { saveOverIt(1); }) * 3;
        const int rounds = KillHarness::Rounds(30);
        int killed = 0;
        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE(testing::Message() << "round " << round);
            killed += KillHarness::RunKilledAtRandom(random, longest, [&](int version) { saveOverIt(version); }) ? 1
                                                                                                                 : 0;
            KillHarness::NextStart({Documents(), GetTempFolderPath()});
            WaitOutTheQuietTimeWhereNoLockTells();
            cProject loaded;
            ASSERT_EQ(loaded.Load(cGenString(kProject)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
            EXPECT_NE(VersionOf(loaded), -1);
            EXPECT_EQ(ReadText(saveBefore), before) << "the save before changed";
        }
        EXPECT_EQ(killed, rounds);
        std::printf("[ KILLS    ] %d kills of a save over a last save %s\n", killed, notWhole.what);
    }
}

// What acts beside an auto-save its run did not take, killed at each step,
// then at random moments: the answer that opens the last save over it and
// keeps it aside before it lets it go, and a Save and a close of a run that
// did not take it, which leave it where it is. Each leaves the auto-save
// whole, where it was or kept aside by the answer (never lost, never a
// part of it kept as the whole), and the next start finds an auto-save
// there whole, never a mixture, and the last save as it was.
class cKeptAsideKillTest : public cProjectDurabilityTest
{
protected:
    void SetUp() override
    {
        cProjectDurabilityTest::SetUp();
        ASSERT_TRUE(Save(0, false));
        ASSERT_TRUE(Save(1, true));
        mAutoSave = AutoSaveDocuments();
        mSlot = AutoSaveSlots::SlotOf(Native(kProject));
        mSlotFiles = FilesIn(mSlot);
    }

    static std::map<std::string, std::string> FilesIn(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            files[entry.path().filename().string()] = ReadText(entry.path().string());
        return files;
    }

    // The auto-save is where it was, every file of it as it was.
    bool IsWhereItWas() const { return FilesIn(mSlot) == mSlotFiles; }

    // A run that opened the last save, the auto-save beside it untaken.
    void OpenTheLastSave()
    {
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kProject)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        ASSERT_EQ(cStartDecision::Of(cGenString(kProject)).found, cStartDecision::eFound::kOffered);
    }

    // The act killed at each step, then at random moments; lastSaved is the
    // version the last save holds once the act ends; keeps, whether the act
    // may keep the auto-save aside and let it go, or must leave it.
    void ExpectNoKillLosesTheAutoSave(const std::function<bool()>& act, int lastSaved, int leastSteps, bool keeps,
                                      const char* what)
    {
        const std::map<std::string, std::string> folder = FolderFiles();
        const auto putBack = [&] { PutBack(folder); };
        const auto check = [&] {
            KillHarness::NextStart({Documents(), GetTempFolderPath()});
            WaitOutTheQuietTimeWhereNoLockTells();
            EXPECT_TRUE(IsWhereItWas() || (keeps && IsKeptAside(kProject, mAutoSave)))
                << (keeps ? "the auto-save is neither where it was nor kept aside whole"
                          : "the auto-save is not where it was, as it was");
            ExpectNoKeptFileIsAFileOfTheFolder();
            const cStartDecision found = cStartDecision::Of(cGenString(kProject));
            EXPECT_NE(found.found, cStartDecision::eFound::kNotWhole) << found.problem.CStr();
            if (found.found != cStartDecision::eFound::kNone)
            {
                const int opened = Start(true);
                EXPECT_TRUE(opened == 0 || opened == 1);
            }
            const int last = Start(false);
            EXPECT_TRUE(last == 0 || last == lastSaved) << "the last save changed";
            putBack();
        };
        const int steps = KillHarness::KillAtEveryStep(act, [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            check();
        });
        EXPECT_GE(steps, leastSteps);
        std::printf("[ STEPS    ] killed at each of %d renames and links\n", steps);
        const int killed = KillHarness::KillAtRandomMoments(
            67, 12,
            [&] {
                act();
                putBack();
            },
            [&](int) { act(); }, check);
        std::printf("[ KILLS    ] %d kills of %s\n", killed, what);
    }

    std::map<std::string, std::string> mAutoSave;
    std::string mSlot;
    std::map<std::string, std::string> mSlotFiles;
};

// The answer is the load of the last save naming the auto-save offered: the
// kept version's rename, then the rename that lets the auto-save's folder
// go.
TEST_F(cKeptAsideKillTest, TheAnswerThatKeepsTheAutoSaveAsideKilledAnywhereLosesNeither)
{
    project.reset();
    const cAutoSave::tIdentity offered = cAutoSave::IdentityOf(cGenString(kProject));
    ExpectNoKillLosesTheAutoSave(
        [&] {
            cProject answered;
            return answered.Load(cGenString(kProject), eGeneration::kLastSave, offered) == eLoadResult::kLoaded;
        },
        0, 2, true, "an answer keeping the auto-save aside");
}

// The take of a newer auto-save another run wrote beside the one set up:
// the kept version's rename of the older, then the rename that lets its
// folder go. Killed anywhere, the older is where it was or kept aside
// whole, and the next start offers the newer, whole.
TEST_F(cKeptAsideKillTest, TheTakeThatKeepsAnotherAutoSaveAsideKilledAnywhereLosesNeither)
{
    const cAutoSave::tIdentity older = cAutoSave::IdentityOf(cGenString(kProject));
    {
        cProject other;
        ASSERT_EQ(other.Load(cGenString(kProject)), eLoadResult::kLoaded) << other.GetErrorText().CStr();
        SetVersion(0);
        other.SetModified(true);
        ASSERT_TRUE(other.Save(cGenString(kProject), eGeneration::kAutoSave)) << other.GetErrorText().CStr();
    }
    project.reset();
    const cAutoSave::tIdentity newer = cAutoSave::IdentityOf(cGenString(kProject));
    ASSERT_STRNE(newer.CStr(), older.CStr());
    ExpectNoKillLosesTheAutoSave(
        [&] {
            cProject taken;
            return taken.Load(cGenString(kProject), eGeneration::kAutoSave, newer) == eLoadResult::kLoaded;
        },
        0, 2, true, "a take keeping another auto-save aside");
}

// A Save of a run that opened the last save, the auto-save untaken: the
// journal, then each file's backup and rename.
TEST_F(cKeptAsideKillTest, ASaveOfARunThatDidNotTakeTheAutoSaveKilledAnywhereLeavesItWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheLastSave());
    ExpectNoKillLosesTheAutoSave(
        [&] {
            SetVersion(0);
            project->SetModified(true);
            return project->Save(cGenString(kProject), eGeneration::kLastSave);
        },
        0, 6, false, "a Save beside an auto-save it did not take");
}

// A changed close of a run that opened the last save, the auto-save
// untaken: each file of its own auto-save, its manifest, and its folder's
// rename into place.
TEST_F(cKeptAsideKillTest, ACloseOfARunThatDidNotTakeTheAutoSaveKilledAnywhereLeavesItWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheLastSave());
    ExpectNoKillLosesTheAutoSave(
        [&] {
            SetVersion(0);
            project->SetModified(true);
            return project->Save(cGenString(kProject), eGeneration::kAutoSave);
        },
        0, 6, false, "a close beside an auto-save it did not take");
}

// A save made on each computer while apart, as a sync tool leaves it: the
// last save is version 0, and version 1 lies beside it under the tool's
// names, its record among them. Where both saves wrote the project file
// alike, the tool made no copy of it: version 1's record names the last
// save's, on which the version leans. The keep of it into "Kept", killed at
// each step, then at random moments: the next two starts find it still
// listed, or kept whole, never a part of it kept; each of the tool's files
// as it was; the last save as it was.
class cConflictKeepKillTest : public cProjectDurabilityTest
{
protected:
    enum class eProjectFile
    {
        kCopied,
        kAlike,
    };
    explicit cConflictKeepKillTest(eProjectFile projectFile = eProjectFile::kCopied) : mProjectFile(projectFile) {}

    void SetUp() override
    {
        cProjectDurabilityTest::SetUp();
        ASSERT_TRUE(Save(0, false));
        const std::map<std::string, std::string> saved = FolderFiles();
        ASSERT_TRUE(Save(1, false));
        mConflict = LastSaveDocuments();
        const std::string manifest = Native(std::string(kProject) + "/Save.manifest");
        std::string record = ReadText(manifest);
        cSaveManifest alike;
        ASSERT_TRUE(alike.ReadFile(manifest));
        PutBack(saved);
        if (mProjectFile == eProjectFile::kAlike)
        {
            const std::string projectFile = Native(std::string(kProject) + "/Package.prj");
            mConflict["Package.prj"] = ReadText(projectFile);
            for (cManifestEntry& entry : alike.documents)
                if (entry.name == "Package.prj")
                {
                    ASSERT_TRUE(DescribeFile(projectFile, entry));
                }
            record = alike.Format();
        }
        for (const auto& [document, bytes] : mConflict)
            if (mProjectFile == eProjectFile::kCopied || document != "Package.prj")
                mStrangers[ConflictName(document)] = bytes;
        mStrangers[ConflictName("Save.manifest")] = record;
        for (const auto& [name, bytes] : mStrangers)
            WriteText(Native(std::string(kProject) + "/" + name), bytes);
        project.reset();
        ASSERT_TRUE(IsListed()) << "the version under the tool's names is not listed";
    }

    // "Kest.bnk" as the tool names its copy.
    static std::string ConflictName(const std::string& name)
    {
        const size_t dot = name.rfind('.');
        return name.substr(0, dot) + ".sync-conflict-20261217-195656-ILCS5AF" + name.substr(dot);
    }

    // The project page lists a version from a sync conflict whose documents
    // are the version's, byte for byte.
    bool IsListed() const
    {
        for (const cConflictVersions::sVersion& version : cConflictVersions(cGenString(kProject)).List())
        {
            std::map<std::string, std::string> documents;
            for (const sVersionFile& file : version.version.documents)
                documents[file.bytes.name] = ReadText(Native(std::string(kProject) + "/" + file.file));
            if (documents == mConflict)
                return true;
        }
        return false;
    }

    // Each start after the kill: the version listed or kept whole, no kept
    // version that is not it whole, the tool's files as they were, and the
    // last save whole, one of the versions the act may leave there, the
    // same at both starts.
    void ExpectTheNextTwoStartsFindItWhole(const std::vector<int>& lastSaves = {0})
    {
        int first = -1;
        for (int start = 0; start < 2; ++start)
        {
            SCOPED_TRACE(testing::Message() << "start " << start + 1);
            KillHarness::NextStart({Documents(), GetTempFolderPath()});
            WaitOutTheQuietTimeWhereNoLockTells();
            EXPECT_TRUE(IsListed() || IsKeptAside(kProject, mConflict))
                << "the version is neither listed nor kept aside whole";
            for (const auto& kept : KeptVersionsOf(kProject))
                EXPECT_EQ(kept, mConflict) << "a kept version that is not the version whole";
            for (const auto& [name, bytes] : mStrangers)
                EXPECT_EQ(ReadText(Native(std::string(kProject) + "/" + name)), bytes)
                    << "the tool's '" << name << "' changed or went";
            ExpectNoKeptFileIsAFileOfTheFolder();
            const int found = Start(false);
            EXPECT_NE(std::find(lastSaves.begin(), lastSaves.end(), found), lastSaves.end())
                << "the last save changed: version " << found;
            if (start == 0)
                first = found;
            else
                EXPECT_EQ(found, first) << "the second start found another last save";
        }
    }

    const eProjectFile mProjectFile;
    std::map<std::string, std::string> mConflict, mStrangers;
};

TEST_F(cConflictKeepKillTest, TheKeepOfAVersionFromASyncConflictKilledAnywhereLosesNothing)
{
    const std::map<std::string, std::string> folder = FolderFiles();
    const auto keep = [&] {
        cConflictVersions versions{cGenString(kProject)};
        const std::vector<cConflictVersions::sVersion> listed = versions.List();
        std::string kept;
        return !listed.empty() && versions.Keep(listed.front(), kept) == cKeptVersions::eKept::kKept;
    };
    const int steps = KillHarness::KillAtEveryStep(keep, [&](int step) {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        ExpectTheNextTwoStartsFindItWhole();
        PutBack(folder);
    });
    // The four documents and the record, each put in the folder built
    // aside, then the folder's rename into "Kept".
    EXPECT_GE(steps, 6);
    std::printf("[ STEPS    ] killed at each of %d renames and links\n", steps);
    ASSERT_TRUE(keep()) << "the keep failed unkilled";
    EXPECT_TRUE(IsKeptAside(kProject, mConflict));
    PutBack(folder);
    const int killed = KillHarness::KillAtRandomMoments(
        71, 12,
        [&] {
            keep();
            PutBack(folder);
        },
        [&](int) { keep(); },
        [&] {
            ExpectTheNextTwoStartsFindItWhole();
            PutBack(folder);
        });
    std::printf("[ KILLS    ] %d kills of a keep of a version from a sync conflict\n", killed);
}

// The version from a sync conflict leaning on the last save's project file,
// which a Save over it moves (the first makes it the save before, the next
// lets it go): the Save keeps the version aside whole first, in its commit.
// A run that opened the last save saves over it, killed at each step, then
// at random moments amid Saves one after another: the next two starts find
// the version still listed or kept whole, no kept version a part of it or
// a mixture, each of the tool's files as it was, and the last save whole,
// the old or a new one. A close of a project never saved makes this Save;
// a close's auto-save writes into its own folder and moves no file of it.
class cConflictSaveKillTest : public cConflictKeepKillTest
{
protected:
    cConflictSaveKillTest() : cConflictKeepKillTest(eProjectFile::kAlike) {}

    void SetUp() override
    {
        cConflictKeepKillTest::SetUp();
        mFolder = FolderFiles();
        ASSERT_NO_FATAL_FAILURE(OpenTheLastSave());
    }

    // A start: the run that Saves opens the last save.
    void OpenTheLastSave()
    {
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kProject)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
    }

    // The folder as it was set up, opened anew.
    void PutBackAndOpen()
    {
        project.reset();
        PutBack(mFolder);
        ASSERT_NO_FATAL_FAILURE(OpenTheLastSave());
    }

    std::map<std::string, std::string> mFolder;
};

TEST_F(cConflictSaveKillTest, ASaveKeepingAsideAVersionFromASyncConflictKilledAnywhereLosesNothing)
{
    const int steps = KillHarness::KillAtEveryStep([&] { return Save(1, false); },
                                                   [&](int step) {
                                                       SCOPED_TRACE(testing::Message() << "killed at step " << step);
                                                       ExpectTheNextTwoStartsFindItWhole({0, 1});
                                                       PutBackAndOpen();
                                                   });
    // The journal, the version's four documents and record each put in
    // the kept folder built aside, and the five files' backups and renames.
    EXPECT_GE(steps, 12);
    std::printf("[ STEPS    ] killed at each of %d renames and links\n", steps);
    // Unkilled, the first Save keeps it aside, and the next, which lets go
    // of the file it leaned on, leaves it kept.
    ASSERT_TRUE(Save(1, false)) << project->GetErrorText().CStr();
    EXPECT_TRUE(IsKeptAside(kProject, mConflict)) << "the Save did not keep the version aside";
    ASSERT_TRUE(Save(0, false)) << project->GetErrorText().CStr();
    ExpectTheNextTwoStartsFindItWhole();
    PutBackAndOpen();
    // Saves one after another, the first of version 1.
    const int killed = KillHarness::KillAtRandomMoments(
        73, 12,
        [&] {
            Save(1, false);
            PutBackAndOpen();
        },
        [&](int version) { Save(1 - version, false); },
        [&] {
            ExpectTheNextTwoStartsFindItWhole({0, 1});
            PutBackAndOpen();
        });
    std::printf("[ KILLS    ] %d kills of Saves keeping aside a version from a sync conflict\n", killed);
}

// Where neither save reads whole, each document comes from the first save
// that reads it, and the load says part by part which came from where; a
// document that reads in neither fails the load as it always did, except a
// bank, which leaves the project without it.
TEST_F(cProjectDurabilityTest, WhereNeitherSaveReadsWholeTheLoadSaysWhichDocumentCameFromWhere)
{
    const struct
    {
        std::vector<std::string> damaged;
        cSources sources;
        const char* told;
    } rows[] = {
        {{"Package.prj", "Kest.bnk.bak"},
         {0, 1, 1, 1},
         "Its project settings are damaged, so the save before's project settings opened: the last save's changes "
         "to them are lost. Save keeps this version."},
        {{"Package.sng", "Package.prj.bak"},
         {1, 0, 1, 1},
         "Its song is damaged, so the save before's song opened: the last save's changes to it are lost. Save keeps "
         "this version."},
        {{"Kest.bnk", "VRX.bnk", "Package.sng.bak"},
         {1, 1, 0, 0},
         "Its sounds are damaged, so the save before's sounds opened: the last save's changes to them are lost. Save "
         "keeps this version."},
        {{"Package.prj", "Kest.bnk", "Kest.bnk.bak"},
         {0, 1, -1, 1},
         "Its sounds and project settings are damaged, so the save before's project settings opened and the sounds "
         "were left out: the last save's changes to them are lost. Save keeps this version."},
        // Not two saves: the last one without its bank, which opened empty.
        {{"Kest.bnk", "Kest.bnk.bak"},
         {1, 1, -1, 1},
         "'Kest.bnk' didn't load, so the Project bank opened empty: its presets play a plain sound. Save keeps this "
         "version."},
        {{"Package.prj", "Package.prj.bak"}, {}, "failed: The project file is corrupted."},
        {{"Package.sng", "Package.sng.bak"}, {}, "failed: Song file is not the expected size."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.told);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        for (const std::string& file : row.damaged)
            CutShort(file);
        const cOpened opened = Open();
        EXPECT_EQ(opened.told, row.told);
        if (opened.told.rfind("failed", 0) != 0)
        {
            EXPECT_EQ(opened.sources, row.sources);
        }
    }
}

// A song that reads in no save, beside the folder's MIDI file: the MIDI
// file's song opens with the rest of the last save, said so. A folder whose
// song is only its MIDI file, with no backups, loads as ever, without a word.
TEST_F(cProjectDurabilityTest, AMIDIFileStandingInForADamagedSongIsTold)
{
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    const std::vector<uint8_t> midi = MIDIFileOfShortNotes(4, 1);
    WriteText(Native(std::string(kProject) + "/Package.mid"), std::string(midi.begin(), midi.end()));
    CutShort("Package.sng");
    fs::remove(Native(std::string(kProject) + "/Package.sng.bak"));
    cOpened opened = Open();
    EXPECT_EQ(opened.told, "Its song is damaged, so the song of 'Package.mid' opened: the last save's changes to it "
                           "are lost. Save keeps this version.");
    EXPECT_EQ(opened.sources, (cSources{1, -1, 1, 1}));

    for (const fs::directory_entry& entry : fs::directory_iterator(Native(kProject)))
        if (entry.path().extension() == ".bak" || entry.path().filename() == "Package.sng")
            fs::remove(entry.path());
    opened = Open();
    EXPECT_EQ(opened.told, "");
    EXPECT_EQ(opened.sources, (cSources{1, -1, 1, 1}));
}

// A save that fails for a lasting cause, which no retry mends (a disk that
// fills while the bank is written, a folder the user without root may not
// write into), says that cause, knows it for lasting, and no file of the
// project has changed.
TEST_F(cProjectDurabilityTest, ASaveThatFailsForALastingCauseSaysItAndChangesNoFile)
{
    const struct
    {
        const char* cause;
        const char* said;
        cProject::eFailure failure;
    } cases[] = {
        {"a full disk", "Couldn't write into the project's folder: File too large.", cProject::eFailure::kNoSpace},
        {"a read-only folder", "Couldn't write into the project's folder: Permission denied.",
         cProject::eFailure::kNotWritable},
    };
    cCasesLeftOut leftOut;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cause);
        const bool full = c.failure == cProject::eFailure::kNoSpace;
        if (!full && leftOut.LeaveOut(eScratchNeed::kModeChange, c.cause))
            continue;
        RemoveAfterLettingGo(kProject);
        NewProject(kProject);
        ASSERT_TRUE(Save(0, false));
        const std::map<std::string, std::string> before = FolderFiles();
        project->SetModified(true);
        project->SetTranspose(kProjectVersions[1].transpose);
        kest->bank = std::string(300000, 'x');
        {
            std::optional<cFileSizeLimit> fullDisk;
            if (full)
                fullDisk.emplace(100000);
            else
                fs::permissions(Native(kProject), fs::perms::owner_write, fs::perm_options::remove);
            const cWithoutRootsRights user;
            EXPECT_FALSE(project->Save(cGenString(kProject), eGeneration::kLastSave));
        }
        fs::permissions(Native(kProject), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_STREQ(project->GetErrorText().CStr(), c.said);
        EXPECT_EQ(project->GetFailure(), c.failure);
        EXPECT_TRUE(project->IsModified());
        EXPECT_EQ(FolderFiles(), before);
        EXPECT_EQ(Start(false), 0);
        EXPECT_EQ(KillHarness::Temporaries(Documents()), std::vector<std::string>{});
    }
    SKIP_CASES_LEFT_OUT(leftOut);
}

// Sample paths are kept relative to the project folder, or to the data
// folder for the user's samples: the project survives being moved with mv,
// and a data folder moved whole.
TEST_F(cProjectDurabilityTest, AMovedFolderOrDataHomeLoadsWithEverySample)
{
    cProject& p = NewProject("User/Projects/Before.prj");
    WriteWav(Native("User/Projects/Before.prj/Own.wav"), 1);
    WriteWav(Native("User/Projects/Before.prj/Kit/Snare.wav"), 2);
    WriteWav(Native("User/Samples/Kick.wav"), 3);
    StandIn(2)->Module().samplePath.AssignCStr("User/Projects/Before.prj/Own.wav");
    StandIn(3)->Module().samplePath.AssignCStr("User/Projects/Before.prj/Kit/Snare.wav");
    StandIn(4)->Module().samplePath.AssignCStr("User/Samples/Kick.wav");
    ASSERT_TRUE(p.Save(cGenString("User/Projects/Before.prj"), eGeneration::kLastSave));
    project.reset();

    ASSERT_EQ(
        std::system(
            ("mv '" + Native("User/Projects/Before.prj") + "' '" + Native("User/Projects/Moved.prj") + "'").c_str()),
        0);
    cProject moved;
    ASSERT_EQ(moved.Load(cGenString("User/Projects/Moved.prj")), eLoadResult::kLoaded) << moved.GetErrorText().CStr();
    EXPECT_STREQ(moved.GetName().CStr(), "Moved");
    const char* expected[] = {"User/Projects/Moved.prj/Own.wav", "User/Projects/Moved.prj/Kit/Snare.wav",
                              "User/Samples/Kick.wav"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(StandIn(i + 2)->Module().samplePath.CStr(), expected[i]);
        EXPECT_TRUE(fs::exists(Native(expected[i]))) << expected[i];
    }
    moved.Unload();

    // The whole data folder elsewhere, as another machine would have it.
    const std::string elsewhere = DataHome() + "-moved";
    fs::remove_all(elsewhere);
    fs::copy(Documents(), elsewhere, fs::copy_options::recursive);
    cFileSystemRegistry* original = gFileSystemRegistry;
    auto* relocated = new cFileSystemRegistry();
    relocated->Mount(new File::cFileSystemDisk("Doc", elsewhere.c_str()));
    {
        // Gone before its folder is removed: a project holds its lock file
        // open, which a FUSE or network mount keeps under a hidden name of
        // its own after the remove.
        cProject again;
        EXPECT_EQ(again.Load(cGenString("User/Projects/Moved.prj")), eLoadResult::kLoaded)
            << again.GetErrorText().CStr();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_STREQ(StandIn(i + 2)->Module().samplePath.CStr(), expected[i]);
            EXPECT_TRUE(fs::exists(elsewhere + "/" + expected[i])) << expected[i];
        }
    }
    delete relocated;
    gFileSystemRegistry = original;
    fs::remove_all(elsewhere);
}
} // namespace
} // namespace ProjectTest
