#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "CommitStepKill.h"
#include "HeldElsewhere.h"
#include "ProjectFixture.h"
#include "audio/Sample.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/RecoveryFiles.h"
#include "project/ProjectLock.h"

// Every writer of the documents' mount asks one gate before it changes
// anything: inside a project another run holds it is refused, in this run's
// own project and where no lock can be had it writes.
namespace ProjectTest
{
namespace DocumentGate
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/K.prj";

std::string InFolder(const char* name) { return std::string(kFolder) + "/" + name; }

// What the documents hold, file by file, but for the lock's file, which the
// holders make and remove.
std::map<std::string, std::string> DiskNow()
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(Native("User")))
        if (entry.path().filename() != kProjectLockName)
            entries[entry.path().string()] = entry.is_regular_file() ? ReadText(entry.path().string()) : "folder";
    return entries;
}

class DocumentGateTest : public cProjectFixture
{
protected:
    void TearDown() override
    {
        SetFileLocks(eFileLocks::kReal);
        cProjectFixture::TearDown();
    }

    // Every round starts from a project with its save, a temporary a save
    // cut short left, a sample, and a sample of the user's own outside it.
    static void MakeFolders()
    {
        std::error_code ignored;
        fs::remove_all(Native("User"), ignored);
        WriteText(Native(InFolder("Package.prj")), "K's save");
        WriteText(Native(InFolder("Package.prj.tmp")), "a save cut short");
        WriteWav(Native(InFolder("Kick.wav")), 100);
        WriteText(Native("User/Samples/Tom.wav"), "the user's tom");
    }

    static File::cFileSystem& Documents() { return *gFileSystemRegistry->FindFileSystem("Doc"); }
};

// A row per writer: what it does, made ready before another run takes the
// project where it must be (a stream opened, a sample loaded), and whether
// it did it. Each row meets the project held by another run (refused,
// naming the project, nothing on the disk changed), held by this run, and
// held where no lock can be had (a mount without locks): done.
TEST_F(DocumentGateTest, EveryWriterOfTheDocumentsRefusesAPathInsideAProjectAnotherRunHolds)
{
    const auto view = [](const std::string& path) { return cGenString(path.c_str()); };
    std::unique_ptr<File::cFile> stream;
    cSample* sample = nullptr;
    struct cRow
    {
        const char* writer;
        std::function<void(File::cFileSystem&)> ready;
        std::function<bool(File::cFileSystem&)> act;
    };
    const auto nothing = [](File::cFileSystem&) {};
    const auto opens = [&](const char* name, int mode, uint32_t flags) {
        return [=](File::cFileSystem& documents) {
            std::unique_ptr<File::cFile> file(documents.Open(view(InFolder(name)), mode, flags));
            return file != nullptr;
        };
    };
    const cRow rows[] = {
        {"opening a new file for writing", nothing, opens("Notes.txt", File::kModeWrite, 0)},
        {"opening a file for update", nothing, opens("Package.prj", File::kModeUpdate, 0)},
        {"opening a file for safe writing", nothing, opens("Package.prj", File::kModeWrite, File::kFlagSafeWrite)},
        {"a copy into it", nothing,
         [&](File::cFileSystem& d) { return d.Copy(view("User/Samples/Tom.wav"), view(InFolder("Tom.wav")), 1); }},
        {"a folder made in it", nothing, [&](File::cFileSystem& d) { return d.CreateFolder(view(InFolder("Stems"))); }},
        {"a file in it deleted", nothing, [&](File::cFileSystem& d) { return d.Delete(view(InFolder("Kick.wav"))); }},
        {"its folder deleted", nothing, [&](File::cFileSystem& d) { return d.Delete(view(kFolder)); }},
        {"a folder holding it deleted", nothing, [&](File::cFileSystem& d) { return d.Delete(view("User/Projects")); }},
        {"a file in it renamed", nothing,
         [&](File::cFileSystem& d) { return d.Rename(view(InFolder("Kick.wav")), view(InFolder("Snare.wav"))); }},
        {"its folder renamed", nothing,
         [&](File::cFileSystem& d) { return d.Rename(view(kFolder), view("User/Projects/L.prj")); }},
        {"a folder holding it renamed", nothing,
         [&](File::cFileSystem& d) { return d.Rename(view("User/Projects"), view("User/Old Projects")); }},
        {"a file renamed into it", nothing,
         [&](File::cFileSystem& d) { return d.Rename(view("User/Samples/Tom.wav"), view(InFolder("Tom.wav"))); }},
        {"a temporary committed", nothing,
         [&](File::cFileSystem& d) { return d.CommitTemp(view(InFolder("Package.prj")), false); }},
        {"a temporary discarded", nothing,
         [&](File::cFileSystem& d) { return d.DiscardTemp(view(InFolder("Package.prj"))); }},
        {"a safe write opened before the hold, committed at its close",
         [&](File::cFileSystem& d) {
             stream.reset(d.Open(view(InFolder("Package.prj")), File::kModeWrite, File::kFlagSafeWrite));
             ASSERT_NE(stream, nullptr);
             ASSERT_EQ(stream->Write("new save", 8), 8);
         },
         [&](File::cFileSystem&) { return std::unique_ptr<File::cFile>(stream.release())->Close(false); }},
        {"a sample's save (the sampler's Save)",
         [&](File::cFileSystem&) { ASSERT_NE(sample = cSample::Load(InFolder("Kick.wav").c_str(), 0), nullptr); },
         [&](File::cFileSystem&) {
             if (!sample)
                 return false;
             cSample* saved = cSample::SaveAs(sample, InFolder("Kick.wav").c_str());
             if (saved)
                 saved->Release();
             sample->Release();
             return saved != nullptr;
         }},
    };
    enum class eHold
    {
        kElsewhere,
        kHere,
        kNoLocks,
    };
    const std::pair<eHold, const char*> holds[] = {
        {eHold::kElsewhere, "held by another run"},
        {eHold::kHere, "held by this run"},
        {eHold::kNoLocks, "where no lock can be had"},
    };
    // Where the folder's kind gives no lock, no run's hold is seen, and every
    // writer acts.
    const bool locks = AnotherRunsLockIsSeen();
    for (const cRow& row : rows)
        for (const auto& [hold, how] : holds)
        {
            SCOPED_TRACE(std::string(row.writer) + ", " + how);
            MakeFolders();
            Documents().SetLastError(File::kErrorNone);
            const auto before = DiskNow();
            row.ready(Documents());
            cProjectLock mine;
            std::unique_ptr<cHeldElsewhere> other;
            if (hold == eHold::kHere)
                ASSERT_EQ(mine.Take(cGenString(kFolder)),
                          locks ? cProjectLock::eTaken::kTaken : cProjectLock::eTaken::kUnguarded);
            else
                other = std::make_unique<cHeldElsewhere>(kFolder);
            if (hold == eHold::kNoLocks)
                SetFileLocks(eFileLocks::kUnavailable, kProjectLockName);
            const bool done = row.act(Documents());
            SetFileLocks(eFileLocks::kReal);
            std::string held;
            if (hold != eHold::kElsewhere || !locks)
            {
                EXPECT_TRUE(done) << "the gate blocked work it guards";
                EXPECT_FALSE(Documents().WasRefusedForHold(held)) << held;
                continue;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(Documents().GetLastError(), File::kErrorHeldElsewhere);
            EXPECT_TRUE(Documents().WasRefusedForHold(held));
            EXPECT_EQ(held, kFolder);
            EXPECT_EQ(DiskNow(), before);
        }
}

// The gate's look at a project folder takes nothing and writes nothing: the
// lock's file a killed run left stays as it was, the same file with the same
// bytes, however many writes in the folder look at it.
TEST_F(DocumentGateTest, TheGatesLookLeavesAProjectsLockFileAsItWas)
{
    MakeFolders();
    const std::string lockFile = Native(InFolder(kProjectLockName));
    const std::string left = "process 1\nhost a killed run's computer\nsince 1\n";
    WriteText(lockFile, left);
    struct stat before = {};
    ASSERT_EQ(::stat(lockFile.c_str(), &before), 0);
    File::cFileSystem& documents = Documents();
    std::unique_ptr<File::cFile> notes(documents.Open(cGenString(InFolder("Notes.txt").c_str()), File::kModeWrite, 0));
    EXPECT_NE(notes, nullptr);
    notes.reset();
    EXPECT_TRUE(documents.CreateFolder(cGenString(InFolder("Stems").c_str())));
    EXPECT_TRUE(documents.Delete(cGenString(InFolder("Kick.wav").c_str())));
    struct stat after = {};
    ASSERT_EQ(::stat(lockFile.c_str(), &after), 0) << "the look removed the lock's file";
    EXPECT_EQ(after.st_ino, before.st_ino) << "the look made the lock's file anew";
    EXPECT_EQ(ReadText(lockFile), left) << "the look wrote into the lock's file";
}

// Reading changes nothing, and a project another run holds is read as any
// folder is.
TEST_F(DocumentGateTest, ReadsAreNeverGated)
{
    MakeFolders();
    cHeldElsewhere other(kFolder);
    File::cFileSystem& documents = Documents();
    std::unique_ptr<File::cFile> read(documents.Open(cGenString(InFolder("Package.prj").c_str()), File::kModeRead, 0));
    ASSERT_NE(read, nullptr);
    char text[16] = {};
    EXPECT_EQ(read->Read(text, 8), 8);
    EXPECT_STREQ(text, "K's save");
    File::sFileStatus status;
    EXPECT_TRUE(documents.Stat(cGenString(kFolder), &status));
    EXPECT_TRUE(documents.Exists(cGenString(InFolder("Kick.wav").c_str())));
    EXPECT_EQ(documents.GetLastError(), File::kErrorNone);
    cSample* sample = cSample::Load(InFolder("Kick.wav").c_str(), 0);
    ASSERT_NE(sample, nullptr);
    sample->Release();
}
} // namespace DocumentGate
} // namespace ProjectTest
