#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "CommitStepKill.h"
#include "DiskSteps.h"
#include "LockOfAnotherRun.h"
#include "WithoutRootsRights.h"
#include "AutoSaveSlots.h"
#include "ProjectFixture.h"
#include "RecordingHost.h"
#include "ZipArchive.h"
#include "audio/Transport.h"
#include "base/JobQueue.h"
#include "project/AutoSave.h"
#include "project/StartDecision.h"
#include "project/ui/SetupPanelProject.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "base/RecoveryFiles.h"
#include "ScratchFolderLacks.h"

namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

// Every file below the documents folder with its bytes.
// Every file and folder of the documents, but the lock of a project open
// here, which goes with the load that stops.
std::map<std::string, std::string> DocumentFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Documents()))
        if (entry.path().filename() != kProjectLockName)
            files[entry.path().string()] = entry.is_regular_file() ? ReadText(entry.path().string()) : "(folder)";
    return files;
}

// Asks the job it watches to stop, as a close does, once the load's status
// line reads the step given; or does what the test asks at each line.
class cStoppingHost : public cRecordingHost
{
public:
    void SetStatusText(const char* text) override
    {
        cRecordingHost::SetStatusText(text);
        if (job && stopAt == text)
            job->mCancel = true;
        if (onStatus)
            onStatus(text);
    }

    JobQueue::cJob* job = nullptr;
    std::string stopAt;
    std::function<void(const std::string&)> onStatus;
};

// The entry names another tool lists in an archive.
std::set<std::string> UnzipListing(const std::string& archive)
{
    std::set<std::string> names;
    FILE* pipe = popen(("unzip -Z1 '" + archive + "' 2>/dev/null").c_str(), "r");
    char line[512];
    while (pipe && fgets(line, sizeof(line), pipe))
    {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        names.insert(name);
    }
    if (pipe)
        pclose(pipe);
    return names;
}

class cProjectJobsTest : public cProjectFixture
{
protected:
    // The project "Song" saved, one instrument playing a sample from the
    // user's samples and one from the project's folder.
    cProject& SavedSong()
    {
        cProject& p = NewProject("User/Projects/Song.prj");
        sequencer->SetTempo(111.0f);
        WriteWav(Native("User/Samples/Kick.wav"), 10);
        WriteWav(Native("User/Projects/Song.prj/Loop.wav"), 20);
        StandIn(2)->Module().samplePath.AssignCStr("User/Samples/Kick.wav");
        StandIn(3)->Module().samplePath.AssignCStr("User/Projects/Song.prj/Loop.wav");
        EXPECT_TRUE(p.Save(cGenString("User/Projects/Song.prj"), eGeneration::kLastSave)) << p.GetErrorText().CStr();
        return p;
    }

    std::unique_ptr<cSetupPanelProject::cJobExportProject> Export(const char* chosen)
    {
        auto job = std::make_unique<cSetupPanelProject::cJobExportProject>(project.get(), cGenString(chosen));
        job->Run(nullptr);
        return job;
    }

    // Into a fresh record, as the page loads after deactivating.
    std::unique_ptr<cSetupPanelProject::cJobLoadProject> LoadJob(const char* path,
                                                                 eGeneration generation = eGeneration::kLastSave)
    {
        project = std::make_unique<cProject>();
        auto job = std::make_unique<cSetupPanelProject::cJobLoadProject>(project.get(), cGenString(path), generation);
        job->Run(nullptr);
        return job;
    }

    // A track of slot 2 playing three notes from the second bar.
    bool AddThreeNotesOnSlotTwo()
    {
        auto* track = new cTrack();
        if (sequencer->InsertTrack(track, 2, -1) < 0)
            return false;
        cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
        part->start = 768;
        part->length = part->pattern->loopLength = 768;
        for (int32_t time : {0, 256, 512})
        {
            cPatternEvent* note = cPatternEvent::Allocate();
            note->SetNote(60 + time / 256);
            note->SetVelocity(100);
            note->time = time;
            note->length = 128;
            part->pattern->InsertEventSorted(note);
        }
        track->InsertPart(part);
        return true;
    }

    cRecordingHost host;
};

TEST_F(cProjectJobsTest, AnExportedArchiveHoldsTheFolderWithoutFolderNames)
{
    SavedSong();
    auto job = Export("User/Projects/Song.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_STREQ(job->name.CStr(), "Song");
    // The work folder is built aside, hidden, and goes with its temporary.
    const std::string workFolder = job->workFolder.CStr();
    EXPECT_TRUE(
        std::regex_match(workFolder, std::regex(R"(User/Projects/\.Song\.prj\.quil-[a-z0-9]{8}\.tmp/Song\.prj)")))
        << workFolder;
    EXPECT_EQ(job->midiPath.CStr(), workFolder + "/Song.mid");
    EXPECT_STREQ(job->archivePath.CStr(), "User/Projects/Song.qpk");
    EXPECT_FALSE(Exists(fs::path(workFolder).parent_path().string()));
    EXPECT_FALSE(Exists("User/Projects/Song-01.prj"));
    EXPECT_EQ(UnzipListing(Native("User/Projects/Song.qpk")),
              (std::set<std::string>{"Package.prj", "Package.sng", "Song.mid", "Kick.wav", "Loop.wav"}));
    const std::regex compressing("Compressing '.*'");
    EXPECT_TRUE(std::any_of(host.statusTexts.begin(), host.statusTexts.end(),
                            [&](const std::string& text) { return std::regex_match(text, compressing); }));
    ASSERT_FALSE(host.progress.empty());
    for (float fraction : host.progress)
        EXPECT_TRUE(fraction >= 0.0f && fraction <= 1.0f) << fraction;

    // The project itself is as it was.
    EXPECT_STREQ(project->GetPath().CStr(), "User/Projects/Song.prj");
    EXPECT_STREQ(StandIn(2)->Module().samplePath.CStr(), "User/Samples/Kick.wav");
}

// Where a lock can be had only on a file open for writing (a network
// mount) or not at all, a project is exported and an archive imported as on
// a local disk: the folders they build aside are made all the same, and
// none stays behind.
TEST_F(cProjectJobsTest, AnExportAndAnImportWorkWhereOnlyAWritersLockOrNoLockCanBeHad)
{
    for (const eFileLocks locks : {eFileLocks::kNetwork, eFileLocks::kUnavailable})
    {
        SCOPED_TRACE(FileLocksName(locks));
        const cFileLocksAs mount(locks);
        SavedSong();
        const auto exported = Export("User/Projects/Song.qpk");
        EXPECT_TRUE(exported->result) << exported->errorText.CStr();
        auto imported = LoadJob("User/Projects/Song.qpk");
        EXPECT_TRUE(imported->result) << imported->errorText.CStr();
        EXPECT_STREQ(imported->path.CStr(), "User/Projects/Song-02.prj");
        EXPECT_FLOAT_EQ(gTransport.tempo.load(), 111.0f);
        EXPECT_EQ(ProjectsFolderNames(), (std::vector<std::string>{"Song-02.prj", "Song.prj", "Song.qpk"}));
        // The job holds the folder it unpacked until it goes.
        imported.reset();
        RemoveAfterLettingGo("User");
    }
}

// On a network mount a process's lock goes with the close of any descriptor
// of its file: nothing a save, an auto-save, a Save As, an export or an
// import does opens the lock of the project open here, so another run meets
// the project held throughout.
TEST_F(cProjectJobsTest, OnANetworkMountTheProjectStaysHeldThroughItsSavesAnExportAndAnImport)
{
    const cFileLocksAs network(eFileLocks::kNetwork);
    const auto anotherRunMeetsItHeld = [](const std::string& folder) {
        return !cLockOfAnotherRun(Native(folder + "/" + kProjectLockName)).IsHeld();
    };
    cProject& p = SavedSong();
    EXPECT_TRUE(anotherRunMeetsItHeld("User/Projects/Song.prj")) << "after its first save";
    for (const eGeneration generation : {eGeneration::kLastSave, eGeneration::kAutoSave})
    {
        p.SetModified(true);
        EXPECT_TRUE(p.Save(cGenString("User/Projects/Song.prj"), generation)) << p.GetErrorText().CStr();
        EXPECT_TRUE(anotherRunMeetsItHeld("User/Projects/Song.prj")) << "after a save of " << int(generation);
    }
    EXPECT_TRUE(p.Save(cGenString("User/Projects/Moved.prj"), eGeneration::kLastSave)) << p.GetErrorText().CStr();
    EXPECT_TRUE(anotherRunMeetsItHeld("User/Projects/Moved.prj")) << "after a Save As";
    EXPECT_TRUE(Export("User/Projects/Moved.qpk")->result);
    EXPECT_TRUE(anotherRunMeetsItHeld("User/Projects/Moved.prj")) << "after an export";
    const auto imported = LoadJob("User/Projects/Moved.qpk");
    ASSERT_TRUE(imported->result) << imported->errorText.CStr();
    EXPECT_TRUE(anotherRunMeetsItHeld(imported->path.CStr())) << "after an import";
}

// An export or an import into a folder the user may not write says why,
// never that the archive could not be packed or unpacked, and leaves
// nothing behind; the export says what helps, and says it once on the
// error output.
TEST_F(cProjectJobsTest, AnExportOrAnImportIntoAReadOnlyFolderSaysWhy)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Song.qpk")->result);
    fs::create_directories(Native("User/Shared"));
    fs::copy_file(Native("User/Projects/Song.qpk"), Native("User/Shared/Song.qpk"));
    fs::permissions(Native("User/Shared"), fs::perms::owner_read | fs::perms::owner_exec);
    const cWithoutRootsRights user;
    testing::internal::CaptureStderr();
    const auto exported = Export("User/Shared/Again.qpk");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(exported->result);
    EXPECT_STREQ(exported->errorText.CStr(), "Couldn't write into 'Shared': Permission denied.");
    EXPECT_STREQ(exported->adviceText.CStr(), "Choose another folder, or make this one writable.");
    const std::string line = "Quilwright: couldn't write the export " + Native("User/Shared/Again.qpk") +
                             ": Permission denied\n";
    EXPECT_EQ(said, line);
    const auto imported = LoadJob("User/Shared/Song.qpk");
    EXPECT_FALSE(imported->result);
    EXPECT_STREQ(imported->errorText.CStr(), "Couldn't create a folder for the project: Permission denied.");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Native("User/Shared")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Song.qpk"});
    fs::permissions(Native("User/Shared"), fs::perms::owner_all);
}

TEST_F(cProjectJobsTest, AnImportedArchiveLoadsBesideTheProjectItCameFrom)
{
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Song.qpk")->result);
    fs::remove(Native("User/Samples/Kick.wav"));
    host.statusTexts.clear();

    auto job = LoadJob("User/Projects/Song.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_TRUE(job->nameChanged);
    EXPECT_STREQ(job->path.CStr(), "User/Projects/Song-02.prj");
    EXPECT_STREQ(project->GetName().CStr(), "Song-02");
    EXPECT_FLOAT_EQ(gTransport.tempo.load(), 111.0f);
    EXPECT_STREQ(StandIn(2)->Module().samplePath.CStr(), "User/Projects/Song-02.prj/Kick.wav");
    EXPECT_EQ(ReadText(Native("User/Projects/Song-02.prj/Kick.wav")).size(), 172u);
    EXPECT_EQ(host.statusTexts.front(), "Decompressing ...");

    // Where no project of that name is, the folder takes the archive's name.
    fs::rename(Native("User/Projects/Song.qpk"), Native("User/Projects/Moved.qpk"));
    job = LoadJob("User/Projects/Moved.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_FALSE(job->nameChanged);
    EXPECT_STREQ(job->path.CStr(), "User/Projects/Moved.prj");
}

// A folder that takes the archive's name while the import unpacks (another
// import of it, another instance) is never replaced: the import takes the
// next free name and says it was renamed.
TEST_F(cProjectJobsTest, AnImportWhoseNameIsTakenMeanwhileTakesTheNextFreeOne)
{
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Taken.qpk")->result);
    cStoppingHost taking;
    taking.onStatus = [](const std::string& text) {
        if (text == "Decompressing ...")
            WriteText(Native("User/Projects/Taken.prj/Mine.txt"), "mine");
    };
    auto job = LoadJob("User/Projects/Taken.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_TRUE(job->nameChanged);
    EXPECT_STREQ(job->path.CStr(), "User/Projects/Taken-02.prj");
    EXPECT_TRUE(Exists("User/Projects/Taken-02.prj/Package.prj"));
    EXPECT_EQ(ReadText(Native("User/Projects/Taken.prj/Mine.txt")), "mine");
    EXPECT_FALSE(Exists("User/Projects/Taken.prj/Package.prj"));
}

// An imported project's folder is held before it takes its name, as a new
// project's is: no other run meets it there unheld. Where the folder's kind
// gives no lock, it is tried for there all the same, and the project opens
// unguarded and says so once, by the name it took.
TEST_F(cProjectJobsTest, AnImportsFolderIsHeldBeforeItTakesItsName)
{
    // A name of its own: the error output tells of a folder once a run.
    constexpr char kImported[] = "User/Projects/Told Aside.prj";
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Told Aside.qpk")->result);
    bool locked = false, stoodUnheld = false;
    SetFileLocks(eFileLocks::kReal, kProjectLockName);
    BeforeNextFileLock([&] {
        locked = true;
        stoodUnheld = Exists(kImported);
    });
    testing::internal::CaptureStderr();
    auto job = LoadJob("User/Projects/Told Aside.qpk");
    const std::string told = testing::internal::GetCapturedStderr();
    BeforeNextFileLock({});
    SetFileLocks(eFileLocks::kReal);
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_TRUE(locked);
    EXPECT_FALSE(stoodUnheld) << "the imported folder stood at its name before it was held";
    EXPECT_EQ(told, AnotherRunsLockIsSeen() ? ""
                                            : "Quilwright: project '" + Native(kImported) +
                                                  "' is open without its lock, so another window may open it too: "
                                                  "the file system gave no lock (" +
                                                  std::strerror(ENOLCK) + ")\n");
    const std::string lockFile = std::string(kImported) + "/" + kProjectLockName;
    job.reset();
    EXPECT_EQ(Exists(lockFile), AnotherRunsLockIsSeen()) << "the loaded project let go";
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    EXPECT_FALSE(Exists(lockFile)) << "the lock's file stayed after its last holder let go";
}

// An imported project is on the disk before its folder takes its name, as a
// save's files are before their commit: every file unpacked, in folders of
// its own too, and every folder synced before the rename, and the projects
// folder after it.
TEST_F(cProjectJobsTest, AnImportIsOnTheDiskBeforeItsFolderTakesItsName)
{
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Song.qpk")->result);
    WriteZipArchive(Native("User/Projects/Kit.qpk"), {{"Package.prj", "<Root FileVersion=\"6.0\"/>"},
                                                      {"Kit.vrx/Package.vrx", "<Root/>"},
                                                      {"Kit.vrx/Snare.wav", "snare"}});
    for (const char* archive : {"User/Projects/Song.qpk", "User/Projects/Kit.qpk"})
    {
        SCOPED_TRACE(archive);
        RecordDiskSteps(true);
        auto job = LoadJob(archive);
        RecordDiskSteps(false);
        const std::vector<std::string> steps = TakeDiskSteps();
        EXPECT_TRUE(CheckOnDiskBeforeItTookItsName(steps, Native(job->path.CStr())));
    }
    EXPECT_TRUE(Exists("User/Projects/Song-02.prj/Package.sng"));
    EXPECT_TRUE(Exists("User/Projects/Kit.prj/Kit.vrx/Snare.wav"));
}

TEST_F(cProjectJobsTest, AnArchiveMadeByAnotherToolLoads)
{
    SavedSong();
    const std::string command = "cd '" + Native("User/Projects/Song.prj") + "' && zip -q -r '" +
                                Native("User/Projects/Zipped.qpk") + "' . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto job = LoadJob("User/Projects/Zipped.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_STREQ(project->GetPath().CStr(), "User/Projects/Zipped.prj");
    EXPECT_FLOAT_EQ(gTransport.tempo.load(), 111.0f);
}

// What an archive carries is no save of this machine cut short: a commit
// journal in it, however it reads, is never unpacked nor replayed, and the
// project it came with loads whole.
TEST_F(cProjectJobsTest, AJournalInAnArchiveIsNeverReplayed)
{
    SavedSong();
    const std::string staged = Documents() + "/../Staged";
    fs::copy(Native("User/Projects/Song.prj"), staged, fs::copy_options::recursive);
    for (const std::string& journal :
         {std::string("commit journal 1\nD\t\0\n", 20), std::string("commit journal 1\nD\tPackage.sng\n")})
    {
        SCOPED_TRACE(journal.size());
        WriteText(staged + "/Commit.journal", journal);
        fs::remove(Native("User/Projects/Carried.qpk"));
        RemoveAfterLettingGo("User/Projects/Carried.prj");
        const std::string command = "cd '" + staged + "' && zip -q -r '" + Native("User/Projects/Carried.qpk") +
                                    "' . >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto job = LoadJob("User/Projects/Carried.qpk");
        ASSERT_TRUE(job->result) << job->errorText.CStr();
        EXPECT_FLOAT_EQ(gTransport.tempo.load(), 111.0f);
        EXPECT_TRUE(Exists("User/Projects/Carried.prj/Package.sng"));
        EXPECT_TRUE(Exists("User/Projects/Carried.prj/Loop.wav"));
        EXPECT_FALSE(Exists("User/Projects/Carried.prj/Commit.journal"));
    }
}

// An archive zipped carelessly from a project folder that holds an
// auto-save opens as the last save it also holds: nothing of the auto-save
// comes in, so no start offers a "more recent version" the user never made
// on this machine.
TEST_F(cProjectJobsTest, AnArchiveCarryingAnAutoSaveOpensAsItsLastSave)
{
    cProject& p = SavedSong();
    sequencer->SetTempo(140.0f);
    ASSERT_TRUE(p.Save(cGenString("User/Projects/Song.prj"), eGeneration::kAutoSave)) << p.GetErrorText().CStr();
    // And an earlier version's mark of it.
    WriteText(Native("User/Projects/Song.prj/AutoSave.declined"), "0123456789abcdef\n");
    ASSERT_FALSE(AutoSaveSlots::SlotOf(Native("User/Projects/Song.prj")).empty());
    const std::string command = "cd '" + Native("User/Projects/Song.prj") + "' && zip -q -r '" +
                                Native("User/Projects/Carried.qpk") + "' . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto job = LoadJob("User/Projects/Carried.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_FLOAT_EQ(gTransport.tempo.load(), 111.0f);
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(cStartDecision::Of(cGenString("User/Projects/Carried.prj")).found, cStartDecision::eFound::kNone);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("User/Projects/Carried.prj")))
        EXPECT_FALSE(IsRecoveryFileName(entry.path().filename().c_str()) && entry.path().filename() != kProjectLockName)
            << entry.path();
    EXPECT_TRUE(Exists("User/Projects/Carried.prj/Loop.wav"));
}

TEST_F(cProjectJobsTest, ACancelledExportLeavesNoArchive)
{
    SavedSong();
    for (int how = 0; how < 2; ++how)
    {
        SCOPED_TRACE(how == 0 ? "the job's cancel" : "the overlay's button");
        auto job = std::make_unique<cSetupPanelProject::cJobExportProject>(project.get(),
                                                                           cGenString("User/Projects/Song.qpk"));
        if (how == 0)
            job->mCancel = true;
        host.cancelPressed = how == 1;
        job->Run(nullptr);
        EXPECT_FALSE(job->result);
        EXPECT_STREQ(job->errorText.CStr(), "Couldn't compress file.");
        EXPECT_FALSE(Exists("User/Projects/Song.qpk"));
        EXPECT_FALSE(Exists("User/Projects/Song-01.prj"));
    }
    host.cancelPressed = false;
}

TEST_F(cProjectJobsTest, ArchivesThatCannotBeUnpackedChangeNothing)
{
    const std::string outside = Documents() + "/../evil.wav";
    const struct
    {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"entries that climb out",
         [] {
             WriteZipArchive(Native("User/Projects/Bad.qpk"), {{"Package.prj", "<Root/>"}, {"../../evil.wav", "x"}});
         }},
        {"an absolute entry",
         [] {
             WriteZipArchive(Native("User/Projects/Bad.qpk"), {{"/tmp/evil.wav", "x"}});
         }},
        {"not an archive", [] { WriteText(Native("User/Projects/Bad.qpk"), "PK but no zip"); }},
        {"no file", [] {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(Native("User/Projects/Bad.qpk"));
        c.make();
        auto job = LoadJob("User/Projects/Bad.qpk");
        EXPECT_FALSE(job->result);
        EXPECT_STREQ(job->errorText.CStr(), "Couldn't decompress file.");
        EXPECT_FALSE(Exists("User/Projects/Bad.prj")) << "the folder the job made goes";
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(Documents() + "/../../evil.wav"));
    }
    EXPECT_FALSE(fs::exists("/tmp/evil.wav"));
}

TEST_F(cProjectJobsTest, JobsNeverTakeAFolderTheyDidNotMake)
{
    SavedSong();
    // Every numbered name is the user's.
    for (int n = 1; n <= 99; ++n)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "User/Projects/Song-%02d.prj", n);
        WriteText(Native(std::string(name) + "/Mine.txt"), "mine");
    }
    // The export works in a hidden folder of its own: it needs none of them.
    auto exported = Export("User/Projects/Song.qpk");
    EXPECT_TRUE(exported->result) << exported->errorText.CStr();
    EXPECT_TRUE(Exists("User/Projects/Song.qpk"));

    fs::remove(Native("User/Projects/Song.qpk"));
    WriteZipArchive(Native("User/Projects/Song.qpk"), {{"Package.prj", "<Root FileVersion=\"6.0\"/>"}});
    auto imported = LoadJob("User/Projects/Song.qpk");
    EXPECT_FALSE(imported->result);
    EXPECT_STREQ(imported->errorText.CStr(), "Couldn't decompress file.");
    for (int n : {1, 2, 99})
    {
        char name[64];
        std::snprintf(name, sizeof(name), "User/Projects/Song-%02d.prj", n);
        EXPECT_EQ(ReadText(Native(std::string(name) + "/Mine.txt")), "mine") << name;
    }
    EXPECT_TRUE(Exists("User/Projects/Song.prj/Package.prj"));
}

// The export writes the song as a MIDI file beside the project; a folder
// whose song file is gone loads that file instead, with its tempo, time
// signature, presets and names.
TEST_F(cProjectJobsTest, AFolderWithoutItsSongFileLoadsTheMIDIFileTheExportWrote)
{
    SavedSong();
    sequencer->SetBeatsPerBar(3);
    ASSERT_TRUE(AddThreeNotesOnSlotTwo());
    StandIn(2)->Module().presetNumber = 2 * 256 + 7;

    auto job = Export("User/Projects/Song.qpk");
    ASSERT_TRUE(job->result) << job->errorText.CStr();
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), "Adding MIDI File"), host.statusTexts.end());
    const std::string folder = Native("User/Projects/Tune.prj");
    ASSERT_EQ(std::system(("unzip -q '" + Native("User/Projects/Song.qpk") + "' -d '" + folder + "'").c_str()), 0);
    fs::remove(folder + "/Package.sng");
    fs::rename(folder + "/Song.mid", folder + "/Package.mid");
    sequencer->SetTempo(90.0f);
    sequencer->SetBeatsPerBar(4);

    auto load = LoadJob("User/Projects/Tune.prj");
    ASSERT_TRUE(load->result) << load->errorText.CStr();
    EXPECT_NEAR(gTransport.tempo.load(), 111.0f, 0.001f);
    EXPECT_EQ(gTransport.beatsPerBar.load(), 3);
    const cTrackList::cGroup& group = sequencer->GetTrackList()->GetGroup(2);
    ASSERT_LT(group.first, group.end);
    const cPatternInstance* loaded = sequencer->GetTrackList()->GetTrack(group.first)->GetFirstPart();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pattern->count, 3);
    EXPECT_EQ(loaded->start + loaded->pattern->head->time, 768);
    EXPECT_EQ(loaded->start + loaded->pattern->tail->time, 1280);
    cStandInInstrument* instrument = StandIn(2);
    ASSERT_NE(instrument, nullptr);
    EXPECT_STREQ(instrument->GetName(), "Kest 1") << "named after the exported track";
    cRecordingModule& module = instrument->Module();
    module.Take();
    const auto preset = std::find_if(module.events, module.events + module.count, [](const cAudioEvent& event) {
        return event.type == kAudioEventSetIntParam && event.wordA == 1;
    });
    ASSERT_NE(preset, module.events + module.count);
    EXPECT_EQ(preset->GetIntValue(), 2 * 256 + 7);
}

TEST_F(cProjectJobsTest, SaveAndLoadJobsReportTheProjectsOutcome)
{
    cProject& p = SavedSong();
    cSetupPanelProject::cJobSaveProject save(&p, cGenString("User/Projects/Other.prj"));
    save.Run(nullptr);
    EXPECT_TRUE(save.result) << save.errorText.CStr();
    EXPECT_TRUE(Exists("User/Projects/Other.prj/Loop.wav"));

    WriteText(Native("User/Projects/Blocked.prj"), "a file");
    cSetupPanelProject::cJobSaveProject blocked(&p, cGenString("User/Projects/Blocked.prj"));
    blocked.Run(nullptr);
    EXPECT_FALSE(blocked.result);
    EXPECT_STREQ(blocked.errorText.CStr(),
                 "Couldn't create a folder for the project: a file of its name is in the way.");

    auto load = LoadJob("User/Projects/Other.prj");
    EXPECT_TRUE(load->result) << load->errorText.CStr();
    load = LoadJob("User/Projects/Missing.prj");
    EXPECT_FALSE(load->result);
    EXPECT_STREQ(load->errorText.CStr(), "The project file could not be opened.");
}

// The file browser's backup and auto-save rows hand the page the folder and
// their generation: the load reads that generation of the folder, which the
// project keeps as its path.
TEST_F(cProjectJobsTest, ABrowserRowOfABackupOrAnAutoSaveLoadsThatGeneration)
{
    cProject& p = SavedSong();
    const cGenString folder("User/Projects/Song.prj");
    p.SetTranspose(1);
    ASSERT_TRUE(p.Save(folder, eGeneration::kLastSave));
    p.SetTranspose(2);
    ASSERT_TRUE(p.Save(folder, eGeneration::kLastSave));
    p.SetTranspose(3);
    ASSERT_TRUE(p.Save(folder, eGeneration::kAutoSave)) << p.GetErrorText().CStr();
    const struct
    {
        eGeneration generation;
        int32_t transpose;
    } rows[] = {{eGeneration::kLastSave, 2}, {eGeneration::kSaveBefore, 1}, {eGeneration::kAutoSave, 3}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(int(row.generation));
        const auto load = LoadJob(folder.CStr(), row.generation);
        ASSERT_TRUE(load->result) << load->errorText.CStr();
        EXPECT_EQ(project->GetTranspose(), row.transpose);
        EXPECT_STREQ(project->GetPath().CStr(), folder.CStr());
    }
}
} // namespace
} // namespace ProjectTest

namespace ProjectTest
{
namespace
{
// A close asks the running load to stop: at whatever step it has reached
// (before the banks, before the project file, between its instruments,
// before the song, while an archive unpacks) it stops there. No later step
// runs, the record is left empty for nothing to save it half read, and not
// a file of the documents changes.
TEST_F(cProjectJobsTest, ALoadAskedToStopEndsAtItsStepLeavingTheRecordEmptyAndTheFilesAsTheyWere)
{
    kest->bank = "the project's sounds";
    SavedSong();
    ASSERT_TRUE(Export("User/Projects/Song.qpk")->result);
    enum eStop
    {
        kAtStep,      // when the status line reads the step
        kAtFirstKest, // once the first synthesizer has been read
        kAtOnce,
    };
    const struct
    {
        const char* what;
        const char* path;
        eStop stop;
        const char* step; // the last status line
        bool banksRead;
        int kestsRead;
    } cases[] = {
        {"before the sound banks", "User/Projects/Song.prj", kAtStep, "Loading sound banks", false, 0},
        {"before the project file", "User/Projects/Song.prj", kAtStep, "Loading project", true, 0},
        {"between the instruments", "User/Projects/Song.prj", kAtFirstKest, "Loading project", true, 1},
        {"before the song", "User/Projects/Song.prj", kAtStep, "Loading song", true, 4},
        {"while the archive unpacks", "User/Projects/Song.qpk", kAtOnce, "Decompressing ...", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = DocumentFiles();
        // Into the project the page had open, as it loads.
        NewProject("User/Projects/Earlier.prj");
        cSetupPanelProject::cJobLoadProject job(project.get(), cGenString(c.path));
        cStoppingHost stopping;
        stopping.job = &job;
        stopping.stopAt = c.stop == kAtStep ? c.step : "";
        job.mCancel = c.stop == kAtOnce;
        kest->loadedBank.clear();
        kest->created = 0;
        kest->onCreate = [&] { job.mCancel = job.mCancel || c.stop == kAtFirstKest; };

        JobQueue::RunJob(&job, nullptr);
        kest->onCreate = nullptr;
        EXPECT_FALSE(job.result);
        ASSERT_FALSE(stopping.statusTexts.empty());
        EXPECT_EQ(stopping.statusTexts.back(), c.step) << "a step after the stop ran";
        EXPECT_EQ(!kest->loadedBank.empty(), c.banksRead);
        EXPECT_EQ(kest->created, c.kestsRead);
        EXPECT_STREQ(project->GetPath().CStr(), "");
        for (int32_t slot = 0; slot < cProject::kSlotCount; ++slot)
            EXPECT_EQ(Slot(slot), nullptr) << slot;
        EXPECT_EQ(DocumentFiles(), before);
    }

    // Not asked to stop, the same loads run whole.
    for (const char* path : {"User/Projects/Song.prj", "User/Projects/Song.qpk"})
    {
        auto job = LoadJob(path);
        EXPECT_TRUE(job->result) << path << ": " << job->errorText.CStr();
        EXPECT_EQ(kest->loadedBank, "the project's sounds");
        EXPECT_NE(StandIn(5), nullptr) << "the last synthesizer";
    }
}

// A load that runs in a job, its result as the load gives it.
class cLoadJob : public JobQueue::cJob
{
public:
    cLoadJob(cProject& project, const char* path) : mProject(project), mPath(path) {}
    void Run(JobQueue::cJobQueue*) override { result = mProject.Load(mPath); }

    eLoadResult result = eLoadResult::kFailed;

private:
    cProject& mProject;
    cGenStringFixed<260> mPath;
};

// A stop that comes while the song is read, past the load's own stop points,
// is a stopped load however the reader ends: here the folder's MIDI song,
// which reads on to its end and gives a song. Nothing of it counts, and the
// load says it was stopped rather than loaded or failed.
TEST_F(cProjectJobsTest, AStopThatComesWhileTheSongIsReadIsAStoppedLoad)
{
    SavedSong();
    ASSERT_TRUE(AddThreeNotesOnSlotTwo());
    ASSERT_TRUE(project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kLastSave));
    cGenStringFixed<128> error;
    ASSERT_TRUE(ExportSongToMIDIFile("User/Projects/Song.prj/Package.mid", "Song", error)) << error.CStr();
    fs::remove(Native("User/Projects/Song.prj/Package.sng"));
    fs::remove(Native("User/Projects/Song.prj/Package.sng.bak"));

    NewProject("User/Projects/Earlier.prj");
    cLoadJob job(*project, "User/Projects/Song.prj");
    cStoppingHost stopping;
    bool readingSong = false;
    stopping.onStatus = [&](const std::string& text) { readingSong = readingSong || text == "Loading song"; };
    // The song's instrument, made by the reader of the MIDI song.
    kest->onCreate = [&] { job.mCancel = job.mCancel || readingSong; };
    kest->created = 0;
    JobQueue::RunJob(&job, nullptr);
    kest->onCreate = nullptr;
    EXPECT_TRUE(job.mCancel.load()) << "the song's reader made no instrument";
    EXPECT_EQ(job.result, eLoadResult::kStopped);
    EXPECT_STREQ(project->GetErrorText().CStr(), "The project's load was cancelled.");
    EXPECT_STREQ(project->GetPath().CStr(), "");
    for (int32_t slot = 0; slot < cProject::kSlotCount; ++slot)
        EXPECT_EQ(Slot(slot), nullptr) << slot;

    // Not asked to stop, the same load runs whole.
    cLoadJob whole(*project, "User/Projects/Song.prj");
    JobQueue::RunJob(&whole, nullptr);
    EXPECT_EQ(whole.result, eLoadResult::kLoaded) << project->GetErrorText().CStr();
}
} // namespace
} // namespace ProjectTest
