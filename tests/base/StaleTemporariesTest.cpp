#include "CommitStepKill.h"
#include "LockOfAnotherRun.h"
#include "FileTestFolder.h"
#include "KillHarness.h"
#include "ScratchFolderLacks.h"

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/File.h"
#include "base/FileSystemDisk.h"
#include "base/NameReservation.h"
#include "base/RecoveryFiles.h"
#include "base/SafeWrite.h"
#include "base/StaleTemporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
namespace fs = std::filesystem;
using namespace std::string_literals;

// A journal's delete of the file named, recording the bytes it held.
std::string DeleteStep(const std::string& name, const std::string& bytes)
{
    char fields[64];
    std::snprintf(fields, sizeof(fields), "\t%zu\t%08lx\n", bytes.size(),
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    return "D\t" + name + fields;
}

class StaleTemporariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearDeletableRoots();
        mFolder.Write("Documents/.keep", "");
        AddDeletableRoot(Doc("").c_str());
        mDoc = std::make_unique<File::cFileSystemDisk>("Doc", Doc("").c_str());
    }
    void TearDown() override { ClearDeletableRoots(); }

    std::string Doc(const std::string& name) const { return mFolder / ("Documents/" + name); }
    std::string Read(const std::string& name) const { return mFolder.Read("Documents/" + name); }
    void Write(const std::string& name, const std::string& text) const { mFolder.Write("Documents/" + name, text); }
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(Doc(name))); }
    // Last written an hour ago: well before any start's quiet time.
    void Age(const std::string& name) const
    {
        DateScratchFile(Doc(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    void WriteOld(const std::string& name, const std::string& text) const
    {
        Write(name, text);
        Age(name);
    }
    // Where the folder's kind gives no lock, a commit journal written within
    // the quiet time may be a writer's at work on another computer: a load
    // leaves it, saying why, and changes nothing. It is then made as old as
    // a load after the quiet time finds it.
    void WaitOutTheQuietTimeWhereNoLockTells(const std::string& folder) const
    {
        if (AnotherRunsLockIsSeen())
            return;
        const std::vector<std::string> before = Listing(Doc(""));
        const sInterruptedCommit left = FinishInterruptedCommit(Doc(folder).c_str());
        EXPECT_EQ(left.state, eInterruptedCommit::kPending);
        EXPECT_EQ(left.error, ENOLCK);
        EXPECT_EQ(Listing(Doc("")), before);
        Age(folder + "/Commit.journal");
    }
    // Every entry below the folder with its bytes ("/" for a folder, "->"
    // and the target for a link).
    std::vector<std::string> Listing(const std::string& folder) const
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().string().substr(folder.size());
            if (entry.is_symlink())
                entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
            else if (entry.is_directory())
                entries.push_back(name + "/");
            else
                entries.push_back(name + " = " + mFolder.Read(entry.path().string().substr(mFolder.Path().size() + 1)));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // An open safe write of the file, as a save that is still at work.
    File::cFile* StartSave(const char* name, const std::string& text)
    {
        File::cFile* stream = mDoc->Open(cGenString(name), File::kModeWrite, File::kFlagSafeWrite);
        if (stream)
            stream->Write(text.data(), int(text.size()));
        return stream;
    }

    cFileTestFolder mFolder;
    std::unique_ptr<File::cFileSystemDisk> mDoc;
};

TEST_F(StaleTemporariesTest, OnlyTemporaryNamesOfTheWritersAreRecognised)
{
    const struct
    {
        const char* name;
        const char* target; // null: not a temporary
    } cases[] = {
        {".Kick.wav.quil-ab12cd34.tmp", "Kick.wav"},
        {".Live.vrx.quil-00000000.tmp", "Live.vrx"},
        {".a.quil-zzzzzzzz.tmp", "a"},
        {"..quil-ab12cd34.tmp", nullptr},
        {".quil-ab12cd34.tmp", nullptr},
        {"Kick.wav.quil-ab12cd34.tmp", nullptr},
        {".Kick.wav.quil-AB12CD34.tmp", nullptr},
        {".Kick.wav.quil-ab12cd3.tmp", nullptr},
        {".Kick.wav.quil-ab12cd345.tmp", nullptr},
        {".Kick.wav-quil-ab12cd34.tmp", nullptr},
        {".Kick.wav.quil-ab12cd34.TMP", nullptr},
        // What an earlier version made, and what users name their files.
        {"Kick.wav.ab12cd34.tmp", nullptr},
        {"Loops.20240611.tmp", nullptr},
        {"Drums.backup01.tmp", nullptr},
        {"Kick.wav.tmp", nullptr},
    };
    for (const auto& c : cases)
    {
        std::string target;
        EXPECT_EQ(IsTemporaryName(c.name, &target), c.target != nullptr) << c.name;
        if (c.target)
        {
            EXPECT_EQ(target, c.target) << c.name;
        }
    }
}

// A start removes what dead writers left, at any depth: a temporary file, or
// a temporary folder holding its marker, not held and last written before
// the quiet time of the start. What a live writer holds, what was written
// since, files of other names, links named like temporaries and what they
// point at all stay.
TEST_F(StaleTemporariesTest, AStartSweepsOnlyWhatDeadWritersLeft)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    WriteOld(".Settings.dat.quil-ab12cd34.tmp", "dead writer");
    WriteOld("User/Samples/.Kick.wav.quil-0a1b2c3d.tmp", "dead writer, deeper");
    WriteOld("User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp/Package.vrx", "dead package writer");
    WriteOld(std::string("User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp/") + kTemporaryFolderMarker, "");
    Age("User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp");
    fs::create_directories(Doc("User/VRX Banks/.Dry.vrx.quil-aa00bb11.tmp"));
    Age("User/VRX Banks/.Dry.vrx.quil-aa00bb11.tmp");
    Write("User/Samples/Notes.txt", "the user's own");
    mFolder.Write("Outside/Precious.wav", "outside");
    ASSERT_EQ(symlink((mFolder / "Outside/Precious.wav").c_str(), Doc(".Link.wav.quil-ab12cd34.tmp").c_str()), 0);
    ASSERT_EQ(symlink((mFolder / "Outside").c_str(), Doc("User/Linked").c_str()), 0);
    mFolder.Write("Outside/.Far.wav.quil-ab12cd34.tmp", "reached only through a link");
    DateScratchFile(mFolder / "Outside/.Far.wav.quil-ab12cd34.tmp",
                    fs::file_time_type::clock::now() - std::chrono::hours(1));

    File::cFile* live = StartSave("Live.dat", "a save at work");
    ASSERT_NE(live, nullptr);
    for (const auto& entry : fs::directory_iterator(Doc("")))
        if (IsTemporaryName(entry.path().filename().c_str()) && !entry.is_symlink())
            DateScratchFile(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    MarkProgramStart();
    File::cFile* later = StartSave("Later.dat", "begun after the start");
    ASSERT_NE(later, nullptr);
    later->Close(true);
    delete later;
    Write(".Fresh.dat.quil-ab12cd34.tmp", "written within the quiet time");
    DateScratchFile(Doc(".Fresh.dat.quil-ab12cd34.tmp"), fs::file_time_type::clock::now() - std::chrono::minutes(2));

    EXPECT_EQ(SweepStaleTemporaries(Doc("").c_str()).removed, 4);
    for (const char* gone : {".Settings.dat.quil-ab12cd34.tmp", "User/Samples/.Kick.wav.quil-0a1b2c3d.tmp",
                             "User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp", "User/VRX Banks/.Dry.vrx.quil-aa00bb11.tmp"})
        EXPECT_FALSE(Exists(gone)) << gone;
    for (const char* kept : {"User/Samples/Notes.txt", ".Link.wav.quil-ab12cd34.tmp", ".Fresh.dat.quil-ab12cd34.tmp"})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_EQ(mFolder.Read("Outside/Precious.wav"), "outside");
    EXPECT_TRUE(fs::exists(mFolder / "Outside/.Far.wav.quil-ab12cd34.tmp"));

    // The save still at work is untouched and commits.
    EXPECT_TRUE(live->Close(false));
    delete live;
    EXPECT_EQ(Read("Live.dat"), "a save at work");
}

// A mount that keeps a file removed while open under a hidden name until it
// is closed (FUSE, NFS) keeps no folder of a killed writer the sweep
// removes, whether its marker or a new project's lock tells it.
TEST_F(StaleTemporariesTest, AKilledWritersFolderGoesWhereAFileRemovedWhileOpenStaysHidden)
{
    const std::string folders[] = {"User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp",
                                   "User/Projects/.Song.prj.quil-ab12cd34.tmp"};
    WriteOld(folders[0] + "/Package.vrx", "dead package writer");
    WriteOld(folders[0] + "/" + kTemporaryFolderMarker, "");
    WriteOld(folders[1] + "/" + kProjectLockName, "");
    const cStandInWhile mount(HideFilesRemovedWhileOpen);
    for (const std::string& folder : folders)
        Age(folder);
    EXPECT_EQ(SweepStaleTemporaries(Doc("").c_str()).removed, 2);
    for (const std::string& folder : folders)
        EXPECT_FALSE(Exists(folder)) << folder;
}

// The user's own files and folders named the way temporaries once were, or
// a folder named like ours that we did not fill, are never the sweep's, at
// any age; nor is the lock a run that had a project open left at its kill,
// which may be another live run's.
TEST_F(StaleTemporariesTest, TheUsersFilesNamedLikeTemporariesSurviveTheSweep)
{
    for (const char* name : {"User/Samples/Loops.20240611.tmp/Kick.wav", "User/Samples/Loops.20240611.tmp/Snare.wav",
                             "User/Samples/Loops.20240611.tmp/Hat.wav", "User/Samples/Drums.backup01.tmp",
                             "User/Mixdowns/Final.20240611.tmp", "User/Samples/.Mine.wav.quil-ab12cd34.tmp/Take.wav",
                             "User/Projects/Song.prj/.quil-open.lock"})
        WriteOld(name, std::string("the user's ") + name);
    for (const char* folder : {"User/Samples/Loops.20240611.tmp", "User/Samples/.Mine.wav.quil-ab12cd34.tmp"})
        Age(folder);
    const std::vector<std::string> before = Listing(Doc(""));
    MarkProgramStart();
    SweepStaleTemporaries(Doc("").c_str());
    EXPECT_EQ(Listing(Doc("")), before);
}

// On a file system whose locks another machine does not see, a save at work
// there looks unlocked: what it has written within the quiet time is left to
// it, and it commits.
TEST_F(StaleTemporariesTest, ARecentTemporaryIsLeftToAWriterWhoseLockIsNotSeen)
{
    std::unique_ptr<File::cFile> live(StartSave("Live.dat", "a save on another machine"));
    ASSERT_NE(live, nullptr);
    SetFileLocks(eFileLocks::kUnseen);
    MarkProgramStart();
    SweepStaleTemporaries(Doc("").c_str());
    SetFileLocks(eFileLocks::kReal);
    EXPECT_TRUE(live->Close(false));
    EXPECT_EQ(Read("Live.dat"), "a save on another machine");
}

// A writer of another run holds its temporary by its lock, however old its
// date (a server's clock behind ours dates it so): a start's sweep leaves a
// temporary file, a folder by its marker and a name's reservation while that
// run holds them, and removes them once it has let go. Where the folder's
// kind gives no lock, nothing tells such a writer: the quiet time alone.
TEST_F(StaleTemporariesTest, ATemporaryAnotherRunHoldsIsLeftHoweverOld)
{
    const std::string file = ".Settings.dat.quil-ab12cd34.tmp";
    const std::string folder = "User/VRX Banks/.Live.vrx.quil-zz99yy88.tmp";
    const std::string reservation = ReservationNameOf("User/Projects/Song.prj");
    const struct
    {
        const char* what;
        std::string temporary;
        // The file whose lock tells that the writer is at work.
        std::string locked;
    } held[] = {
        {"a temporary file", file, file},
        {"a temporary folder", folder, folder + "/" + kTemporaryFolderMarker},
        {"a name's reservation", reservation, reservation},
    };
    for (const auto& h : held)
        WriteOld(h.locked, "a writer at work");
    for (const auto& h : held)
        Age(h.temporary);
    const bool locks = AnotherRunsLockIsSeen();
    MarkProgramStart();
    {
        std::vector<std::unique_ptr<cLockOfAnotherRun>> runs;
        for (const auto& h : held)
        {
            runs.push_back(std::make_unique<cLockOfAnotherRun>(Doc(h.locked)));
            EXPECT_EQ(runs.back()->IsHeld(), locks) << h.what;
        }
        EXPECT_EQ(SweepStaleTemporaries(Doc("").c_str()).removed, locks ? 0 : 3);
        for (const auto& h : held)
            EXPECT_EQ(Exists(h.temporary), locks) << h.what;
    }
    EXPECT_EQ(SweepStaleTemporaries(Doc("").c_str()).removed, locks ? 3 : 0);
    for (const auto& h : held)
        EXPECT_FALSE(Exists(h.temporary)) << h.what;
}

// Several files saved as one: nothing changes until the commit, then every
// write and delete happens; a group dropped uncommitted leaves no trace.
TEST_F(StaleTemporariesTest, ACommitGroupReplacesItsFilesTogetherOrNotAtAll)
{
    Write("Song.prj/Package.prj", "old project");
    Write("Song.prj/Package.sng", "old song");
    Write("Song.prj/Package.prj.as", "old auto-save");
    Write("Other.dat", "old other");
    for (const bool commit : {false, true})
    {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        {
            cCommitGroup group(Doc("Song.prj").c_str());
            for (const char* name : {"Song.prj/Package.prj", "Song.prj/Package.sng", "Other.dat"})
            {
                std::unique_ptr<File::cFile> stream(StartSave(name, std::string("new ") + name));
                ASSERT_TRUE(stream && stream->Close(false)) << name;
            }
            EXPECT_TRUE(mDoc->Delete(cGenString("Song.prj/Package.prj.as")));
            // Outside the folder a save commits at once.
            EXPECT_EQ(Read("Other.dat"), "new Other.dat");
            EXPECT_EQ(Read("Song.prj/Package.prj"), "old project");
            EXPECT_TRUE(Exists("Song.prj/Package.prj.as"));
            if (commit)
            {
                EXPECT_TRUE(group.Commit());
            }
        }
        EXPECT_EQ(Read("Song.prj/Package.prj"), commit ? "new Song.prj/Package.prj" : "old project");
        EXPECT_EQ(Read("Song.prj/Package.sng"), commit ? "new Song.prj/Package.sng" : "old song");
        EXPECT_EQ(Exists("Song.prj/Package.prj.as"), !commit);
        EXPECT_FALSE(Exists(std::string("Song.prj/") + kCommitJournalName));
    }
    EXPECT_EQ(Read("Song.prj/Package.prj.bak"), "old project");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Doc("Song.prj")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Package.prj", "Package.prj.bak", "Package.sng", "Package.sng.bak"}));
}

// An auto-save's group puts each document its thread writes in the folder
// into the auto-save's own folder, under its name plus ".as", never over
// the last save: what it lists and commits in the folder are the program's
// own files alone, under their names; deletes remove what they name, and a
// write outside the folder is as asked, at once.
TEST_F(StaleTemporariesTest, AnAutoSavesGroupWritesEachDocumentIntoItsOwnFolder)
{
    Write("Song.prj/Package.prj", "last save");
    Write("Song.prj/AutoSave.declined", "mark");
    Write("Song.prj/Built/.keep", "");
    cCommitGroup group(Doc("Song.prj").c_str());
    group.WriteAutoSaveInto(Doc("Song.prj/Built"));
    for (const char* name : {"Song.prj/Package.prj", "Song.prj/Kest.bnk", "Song.prj/AutoSave.manifest", "Other.dat"})
    {
        std::unique_ptr<File::cFile> stream(StartSave(name, "auto-save"));
        ASSERT_TRUE(stream && stream->Close(false)) << name;
    }
    std::vector<std::string> targets;
    for (const auto& [temp, target] : group.GetWrites())
        targets.push_back(fs::path(target).filename().string());
    EXPECT_EQ(targets, std::vector<std::string>{"AutoSave.manifest"});
    ASSERT_TRUE(mDoc->Delete(cGenString("Song.prj/AutoSave.declined")));
    ASSERT_TRUE(group.Commit());
    EXPECT_EQ(Read("Song.prj/Built/Package.prj.as"), "auto-save");
    EXPECT_EQ(Read("Song.prj/Built/Kest.bnk.as"), "auto-save");
    EXPECT_EQ(Read("Song.prj/AutoSave.manifest"), "auto-save");
    EXPECT_EQ(Read("Other.dat"), "auto-save");
    EXPECT_EQ(Read("Song.prj/Package.prj"), "last save");
    EXPECT_FALSE(Exists("Song.prj/Kest.bnk"));
    EXPECT_FALSE(Exists("Song.prj/Package.prj.as"));
    EXPECT_FALSE(Exists("Song.prj/AutoSave.declined"));
}

// A document an auto-save's group puts into the folder built for it is
// told as its bytes went out, the size and CRC-32 they have there, so its
// manifest reads nothing back; one whose stream went back over what it
// wrote is not told, and is read back instead.
TEST_F(StaleTemporariesTest, AnAutoSavesGroupTellsEachDocumentAsItsBytesWentOut)
{
    Write("Song.prj/Built/.keep", "");
    const std::string built = Doc("Song.prj/Built");
    cCommitGroup group(Doc("Song.prj").c_str());
    group.WriteAutoSaveInto(built);
    std::string song;
    for (int i = 0; i < 70000; ++i)
        song += char('a' + i % 23);
    {
        std::unique_ptr<File::cFile> stream(StartSave("Song.prj/Package.sng", song.substr(0, 40000)));
        ASSERT_TRUE(stream);
        stream->Write(song.data() + 40000, int(song.size() - 40000));
        ASSERT_TRUE(stream->Close(false));
    }
    {
        std::unique_ptr<File::cFile> stream(StartSave("Song.prj/Package.prj", "0123456789"));
        ASSERT_TRUE(stream);
        stream->Seek(2, 0);
        stream->Write("ab", 2);
        ASSERT_TRUE(stream->Close(false));
    }
    EXPECT_EQ(Read("Song.prj/Built/Package.sng.as"), song);
    EXPECT_EQ(Read("Song.prj/Built/Package.prj.as"), "01ab456789");
    uint64_t size = 0;
    uint32_t checksum = 0;
    ASSERT_TRUE(group.WrittenAs(built + "/Package.sng.as", size, checksum));
    EXPECT_EQ(size, song.size());
    EXPECT_EQ(checksum, crc32(0L, reinterpret_cast<const Bytef*>(song.data()), uInt(song.size())));
    EXPECT_FALSE(group.WrittenAs(built + "/Package.prj.as", size, checksum)) << "written out of order";
}

// Two saves of one folder that overlap, each checking for an interrupted
// commit, writing its files and committing in the same instant, round after
// round: one holds the folder from its check to its commit and the other is
// refused, so the folder always holds the files of the one save that
// reported success, never a mixture.
TEST_F(StaleTemporariesTest, OfTwoOverlappingSavesOfAFolderOneIsRefusedAndNoneMixes)
{
    constexpr int kRounds = 300;
    Write("Song.prj/Package.prj", "no save yet");
    Write("Song.prj/Package.sng", "no save yet");
    const std::string folder = Doc("Song.prj");
    std::barrier written(2), committed(2), checked(2);
    bool succeeded[2] = {};
    int mixed = 0, notOneSuccess = 0, notTheWinnersFiles = 0;
    const auto text = [](int saver, int round) {
        return "save " + std::to_string(saver) + ", round " + std::to_string(round);
    };
    const auto save = [&](int saver) {
        File::cFileSystemDisk documents("Doc", Doc("").c_str());
        for (int round = 0; round < kRounds; ++round)
        {
            {
                cCommitGroup group(folder.c_str());
                FinishInterruptedCommit(folder.c_str());
                for (const char* name : {"Song.prj/Package.prj", "Song.prj/Package.sng"})
                {
                    std::unique_ptr<File::cFile> stream(
                        documents.Open(cGenString(name), File::kModeWrite, File::kFlagSafeWrite));
                    const std::string bytes = text(saver, round);
                    if (stream && stream->Write(bytes.data(), int(bytes.size())) == int(bytes.size()))
                        stream->Close(false);
                }
                written.arrive_and_wait();
                succeeded[saver] = group.Commit();
            }
            committed.arrive_and_wait();
            if (saver == 0)
            {
                const std::string project = Read("Song.prj/Package.prj"), song = Read("Song.prj/Package.sng");
                mixed += project != song;
                notOneSuccess += succeeded[0] == succeeded[1];
                notTheWinnersFiles += project != text(succeeded[0] ? 0 : 1, round);
            }
            checked.arrive_and_wait();
        }
    };
    std::thread other(save, 1);
    save(0);
    other.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(notOneSuccess, 0);
    EXPECT_EQ(notTheWinnersFiles, 0);
    EXPECT_FALSE(Exists("Song.prj/Commit.journal"));
}

// A commit cut short after its journal is finished by the next load or
// start, whether an earlier version or this one named its temporaries, each
// replaced file kept as its ".bak", left, or kept aside as its ".kept", as
// the journal says; where the folder's kind gives no lock, once the quiet
// time has passed.
TEST_F(StaleTemporariesTest, AnInterruptedCommitIsFinished)
{
    const std::string header = "commit journal 1\n";
    for (const char* temp : {".Package.prj.quil-ab12cd34.tmp", "Package.prj.ab12cd34.tmp"})
    {
        SCOPED_TRACE(temp);
        Write("Song.prj/Package.prj", "old project");
        Write("Song.prj/Package.sng", "new song, already in place");
        Write(std::string("Song.prj/") + temp, "new project");
        Write("Song.prj/Package.prj.as", "old auto-save");
        // A save over a damaged document leaves the save before as it was.
        Write("Song.prj/Kest.bnk", "damaged bank");
        Write("Song.prj/Kest.bnk.bak", "the save before's bank");
        Write("Song.prj/.Kest.bnk.quil-ab12cd35.tmp", "new bank");
        // One that may be a whole save of another copy is kept aside.
        Write("Song.prj/VRX.bnk", "a bank of another copy");
        Write("Song.prj/VRX.bnk.bak", "the save before's kit");
        Write("Song.prj/.VRX.bnk.quil-ab12cd36.tmp", "new kit");
        Write("Song.prj/Commit.journal", header + "C\t0\t" + temp +
                                             "\tPackage.prj\nC\t0\t.Package.sng.quil-zz00zz00.tmp\tPackage.sng\n"
                                             "C\t2\t.Kest.bnk.quil-ab12cd35.tmp\tKest.bnk\n"
                                             "C\t3\t.VRX.bnk.quil-ab12cd36.tmp\tVRX.bnk\n" +
                                             DeleteStep("Package.prj.as", "old auto-save"));
        WaitOutTheQuietTimeWhereNoLockTells("Song.prj");
        EXPECT_EQ(FinishInterruptedCommit(Doc("Song.prj").c_str()).state, eInterruptedCommit::kFinished);
        EXPECT_EQ(Read("Song.prj/Package.prj"), "new project");
        EXPECT_EQ(Read("Song.prj/Package.prj.bak"), "old project");
        EXPECT_EQ(Read("Song.prj/Package.sng"), "new song, already in place");
        EXPECT_EQ(Read("Song.prj/Kest.bnk"), "new bank");
        EXPECT_EQ(Read("Song.prj/Kest.bnk.bak"), "the save before's bank");
        EXPECT_EQ(Read("Song.prj/VRX.bnk"), "new kit");
        EXPECT_EQ(Read("Song.prj/VRX.bnk.bak"), "the save before's kit");
        EXPECT_EQ(Read("Song.prj/VRX.bnk.kept"), "a bank of another copy");
        EXPECT_FALSE(Exists("Song.prj/Package.prj.as"));
        EXPECT_FALSE(Exists("Song.prj/Commit.journal"));
        EXPECT_FALSE(Exists(std::string("Song.prj/") + temp));
    }
}

// A commit's deletes are of the files its act met, each known by the bytes
// it held as the delete was asked for: they go, at the commit or at a start
// that finishes it after a kill, only while each holds those bytes or is
// gone. Where one holds others (another version written under the same
// names since, a file alike to the one met among its files), none goes; a
// journal of an earlier version, which recorded no bytes, deletes nothing.
TEST_F(StaleTemporariesTest, ACommitDeletesItsFilesOnlyWhileEachHoldsTheBytesItRecorded)
{
    const std::string recorded = DeleteStep("Kest.bnk.as", "bank") + DeleteStep("AutoSave.manifest", "manifest");
    const struct
    {
        const char* what;
        std::function<void()> meanwhile;
        std::string journal;
        bool deleted;
    } cases[] = {
        {"each as recorded", [] {}, recorded, true},
        {"one gone already", [this] { fs::remove(Doc("Song.prj/Kest.bnk.as")); }, recorded, true},
        {"another version's manifest beside a bank alike",
         [this] { Write("Song.prj/AutoSave.manifest", "another manifest"); }, recorded, false},
        {"an earlier version's journal, no bytes recorded", [] {}, "D\tKest.bnk.as\nD\tAutoSave.manifest\n", false},
    };
    for (const bool killed : {true, false})
        for (const auto& c : cases)
        {
            // A commit of this version records the bytes of every delete.
            if (!killed && c.journal != recorded)
                continue;
            SCOPED_TRACE(std::string(killed ? "finished at a start, " : "the commit itself, ") + c.what);
            Write("Song.prj/Package.prj", "old project");
            Write("Song.prj/Kest.bnk.as", "bank");
            Write("Song.prj/AutoSave.manifest", "manifest");
            std::vector<std::string> left;
            if (killed)
            {
                Write("Song.prj/.Package.prj.quil-ab12cd34.tmp", "new project");
                Write("Song.prj/Commit.journal",
                      "commit journal 1\nC\t0\t.Package.prj.quil-ab12cd34.tmp\tPackage.prj\n" + c.journal);
                c.meanwhile();
                left = {Read("Song.prj/Kest.bnk.as"), Read("Song.prj/AutoSave.manifest")};
                WaitOutTheQuietTimeWhereNoLockTells("Song.prj");
                EXPECT_EQ(FinishInterruptedCommit(Doc("Song.prj").c_str()).state, eInterruptedCommit::kFinished);
            }
            else
            {
                cCommitGroup group(Doc("Song.prj").c_str());
                std::unique_ptr<File::cFile> save(StartSave("Song.prj/Package.prj", "new project"));
                ASSERT_TRUE(save && save->Close(false));
                ASSERT_TRUE(mDoc->Delete(cGenString("Song.prj/Kest.bnk.as")));
                ASSERT_TRUE(mDoc->Delete(cGenString("Song.prj/AutoSave.manifest")));
                EXPECT_TRUE(Exists("Song.prj/Kest.bnk.as")) << "deleted before the commit";
                c.meanwhile();
                left = {Read("Song.prj/Kest.bnk.as"), Read("Song.prj/AutoSave.manifest")};
                EXPECT_TRUE(group.Commit());
            }
            EXPECT_EQ(Read("Song.prj/Package.prj"), "new project");
            EXPECT_FALSE(Exists("Song.prj/Commit.journal"));
            if (c.deleted)
            {
                EXPECT_FALSE(Exists("Song.prj/Kest.bnk.as"));
                EXPECT_FALSE(Exists("Song.prj/AutoSave.manifest"));
            }
            else
            {
                EXPECT_EQ(Read("Song.prj/Kest.bnk.as"), left[0]) << "a file alike to the one met, deleted";
                EXPECT_EQ(Read("Song.prj/AutoSave.manifest"), left[1]);
            }
            fs::remove_all(Doc("Song.prj"));
        }
}

// A journal is left to a writer that may be at work (locks out of reach, or
// a start leaving recent ones) only while its date lies within the quiet
// time on either side of the clock. One dated further ahead, as a clock set
// back after a crash or a server's clock ahead of ours dates it, is finished
// at once, not refused until the clock gets there.
TEST_F(StaleTemporariesTest, AJournalDatedAheadOfTheClockIsWaitedForNoLongerThanTheQuietTime)
{
    using namespace std::chrono_literals;
    const struct
    {
        const char* what;
        std::chrono::seconds ahead;
        eInterruptedCommit state;
    } dates[] = {
        {"a minute ago", -60s, eInterruptedCommit::kPending},
        {"a minute ahead", 60s, eInterruptedCommit::kPending},
        {"five and a half minutes ahead", 330s, eInterruptedCommit::kFinished},
        {"an hour ahead", 1h, eInterruptedCommit::kFinished},
        {"a day ahead", 24h, eInterruptedCommit::kFinished},
        {"a year ahead", 24h * 365, eInterruptedCommit::kFinished},
    };
    const std::string temp = "Song.prj/.Package.prj.quil-ab12cd34.tmp";
    for (const bool start : {false, true})
    {
        SCOPED_TRACE(start ? "a start's sweep" : "a load without file locks");
        MarkProgramStart();
        SetFileLocks(start ? eFileLocks::kReal : eFileLocks::kUnavailable);
        for (const auto& d : dates)
        {
            SCOPED_TRACE(d.what);
            Write("Song.prj/Package.prj", "old project");
            Write(temp, "new project");
            Write("Song.prj/Commit.journal", "commit journal 1\nC\t0\t.Package.prj.quil-ab12cd34.tmp\tPackage.prj\n");
            DateScratchFile(Doc("Song.prj/Commit.journal"), fs::file_time_type::clock::now() + d.ahead);
            const sInterruptedCommit found = FinishInterruptedCommit(Doc("Song.prj").c_str(), start);
            EXPECT_EQ(found.state, d.state);
            const bool finished = d.state == eInterruptedCommit::kFinished;
            EXPECT_EQ(Read("Song.prj/Package.prj"), finished ? "new project" : "old project");
            EXPECT_EQ(Exists("Song.prj/Commit.journal"), !finished);
            fs::remove(Doc("Song.prj/Commit.journal"));
            fs::remove(Doc(temp));
        }
    }
    SetFileLocks(eFileLocks::kReal);
}

// A journal that names anything but its own temporaries and plain files of
// its own folder, or is not a journal at all, moves nothing and is left
// where it is; where the folder's kind gives no lock, once the quiet time
// has passed as before it.
TEST_F(StaleTemporariesTest, AForgedJournalMovesNothing)
{
    const std::string header = "commit journal 1\n";
    Write("Song.prj/Package.prj", "project");
    Write("Song.prj/Package.sng", "song");
    Write("Song.prj/Kit/Kick.wav", "kick");
    Write("Song.prj/.Package.sng.quil-ab12cd34.tmp", "planted");
    Write("Song.prj/.Victim.txt.quil-ab12cd34.tmp", "planted");
    fs::create_directories(Doc("Song.prj/.Package.prj.quil-ab12cd34.tmp"));
    mFolder.Write("Outside/Victim.txt", "outside");
    const struct
    {
        const char* what;
        std::string journal;
    } forged[] = {
        {"a path out of the folder", header + "C\t0\t.Victim.txt.quil-ab12cd34.tmp\t../../Outside/Victim.txt\n"},
        {"another file's temporary", header + "C\t0\t.Package.sng.quil-ab12cd34.tmp\tPackage.prj\n"},
        {"a name that is no temporary", header + "C\t0\tPackage.sng\tPackage.prj\n"},
        {"a temporary that is a folder", header + "C\t0\t.Package.prj.quil-ab12cd34.tmp\tPackage.prj\n"},
        {"a delete out of the folder", header + "D\t..\n"},
        {"a delete of the folder itself", header + "D\t.\n"},
        {"a delete cut short by a NUL", header + "D\t\0\n"s},
        {"a NUL inside a name", header + "D\tPackage.sng\0x\n"s},
        {"a control byte", header + "D\tPackage\x01.sng\n"},
        {"a delete of a folder", header + "D\tKit\n"},
        {"a name too long for a folder", header + "D\t" + std::string(256, 'a') + "\n"},
        {"an unknown way with the replaced file", header + "C\t4\t.Package.sng.quil-ab12cd34.tmp\tPackage.sng\n"},
        {"no header", "C\t0\t.Package.sng.quil-ab12cd34.tmp\tPackage.sng\n"},
        {"cut short", header + "C\t0\t.Package.sng.quil-ab12cd34.tmp\tPackage.sng"},
    };
    for (const auto& f : forged)
    {
        SCOPED_TRACE(f.what);
        Write("Song.prj/Commit.journal", f.journal);
        WaitOutTheQuietTimeWhereNoLockTells("Song.prj");
        const std::vector<std::string> before = Listing(Doc(""));
        EXPECT_EQ(FinishInterruptedCommit(Doc("Song.prj").c_str()).state, eInterruptedCommit::kForeign);
        EXPECT_EQ(Listing(Doc("")), before);
        EXPECT_EQ(mFolder.Read("Outside/Victim.txt"), "outside");
    }
}

// A journal of one NUL step where a start looks: the start leaves the folder
// and every file in it, and reports the journal.
TEST_F(StaleTemporariesTest, AJournalWithANulStepLeavesItsFolderWhole)
{
    for (const char* sample : {"Kick.wav", "Snare.wav", "Hat.wav"})
        Write(std::string("User/Samples/") + sample, sample);
    WriteOld("User/Samples/Commit.journal", "commit journal 1\nD\t\0\n"s);
    const std::vector<std::string> before = Listing(Doc(""));
    MarkProgramStart();
    SweepStaleTemporaries(Doc("").c_str());
    EXPECT_EQ(Listing(Doc("")), before);
}

// A pipe named like a journal would hold a start forever, waiting for a
// writer: it is no journal, and the start goes on.
TEST_F(StaleTemporariesTest, APipeNamedLikeAJournalDoesNotHoldTheStart)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kNamedPipe);
    Write("User/Samples/Kick.wav", "kick");
    ASSERT_EQ(mkfifo(Doc("User/Samples/Commit.journal").c_str(), 0666), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        // A sweep still waiting then is taken as hung.
        alarm(60);
        MarkProgramStart();
        SweepStaleTemporaries(Doc("").c_str());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sweep waited on the pipe";
    EXPECT_EQ(Read("User/Samples/Kick.wav"), "kick");
}

// A package folder that a save cut short left missing comes back from the
// newest whole version beside it, a temporary its killed writer left marked
// too; an unfinished one (no main file) or one a live writer holds never
// does, nor, where the folder's kind gives no lock to tell, one written
// within the quiet time.
TEST_F(StaleTemporariesTest, AMissingPackageFolderComesBackFromItsNewestWholeVersion)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    const auto make = [&](const std::string& folder, const char* text, int age) {
        Write(folder + "/Package.vrx", text);
        const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(age);
        DateScratchFile(Doc(folder + "/Package.vrx"), when);
    };
    const struct
    {
        const char* what;
        std::function<void()> leave;
        const char* recovered; // null: nothing to recover
    } cases[] = {
        {"the backup", [&] { make("Live.vrx.bak", "backup", 20); }, "backup"},
        {"the old fixed temporary", [&] { make("Live.vrx.tmp", "old temporary", 20); }, "old temporary"},
        {"the newest of three",
         [&] {
             make("Live.vrx.bak", "backup", 30);
             make("Live.vrx.tmp", "old temporary", 20);
             make(".Live.vrx.quil-ab12cd34.tmp", "new temporary", 10);
         },
         "new temporary"},
        {"a killed writer's marked temporary beside the backup",
         [&] {
             make("Live.vrx.bak", "backup", 30);
             make(".Live.vrx.quil-ab12cd34.tmp", "killed writer's", 20);
             Write(std::string(".Live.vrx.quil-ab12cd34.tmp/") + kTemporaryFolderMarker, "");
             Age(".Live.vrx.quil-ab12cd34.tmp");
         },
         "killed writer's"},
        {"an unfinished one only", [&] { Write(".Live.vrx.quil-ab12cd34.tmp/Kick.wav", "a sample"); }, nullptr},
        {"a link only",
         [&] {
             make("../Outside.vrx", "outside", 5);
             ASSERT_EQ(symlink((mFolder / "Outside.vrx").c_str(), Doc("Live.vrx.tmp").c_str()), 0);
         },
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Doc(""));
        fs::create_directories(Doc(""));
        c.leave();
        std::string from;
        EXPECT_EQ(RecoverMissingFolder(Doc("Live.vrx").c_str(), "Package.vrx", &from), c.recovered != nullptr);
        if (c.recovered)
            EXPECT_EQ(Read("Live.vrx/Package.vrx"), c.recovered);
        else
            EXPECT_FALSE(Exists("Live.vrx"));
    }

    // A folder that is there is never replaced; one held by a live writer
    // (marked from its first moment) is not taken.
    make("Live.vrx", "current", 10);
    EXPECT_FALSE(RecoverMissingFolder(Doc("Live.vrx").c_str(), "Package.vrx"));
    EXPECT_EQ(Read("Live.vrx/Package.vrx"), "current");
    fs::remove_all(Doc("Live.vrx"));
    make(".Live.vrx.quil-ab12cd34.tmp", "at work", 0);
    Write(std::string(".Live.vrx.quil-ab12cd34.tmp/") + kTemporaryFolderMarker, "");
    const cLockOfAnotherRun writer(Doc(".Live.vrx.quil-ab12cd34.tmp/") + kTemporaryFolderMarker);
    ASSERT_EQ(writer.IsHeld(), AnotherRunsLockIsSeen());
    EXPECT_FALSE(RecoverMissingFolder(Doc("Live.vrx").c_str(), "Package.vrx"));
}
} // namespace
