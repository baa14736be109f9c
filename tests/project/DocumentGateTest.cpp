#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "CommitStepKill.h"
#include "DocumentGateTable.h"
#include "ProjectFixture.h"
#include "audio/Sample.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/RecoveryFiles.h"
#include "base/Zip.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "project/Project.h"
#include "project/ProjectLock.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetInstaller.h"
#include "project/ui/WidgetOpenURL.h"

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

    // An archive of content for the project: a file it lacks and its save,
    // which it has.
    static std::string ContentArchive()
    {
        WriteText(Native("Stage/" + InFolder("Notes.txt")), "the content's notes");
        WriteText(Native("Stage/" + InFolder("Package.prj")), "the content's save");
        Zip::cZipCompressor compressor{};
        EXPECT_EQ(compressor.Compress("Stage", "Content.zip"), Zip::kResultOk);
        return Native("Content.zip");
    }

    // A file handed to the program on its command line, outside the
    // documents.
    static std::string HandedFile()
    {
        const std::string handed = DataHome() + "/Handed/Kick.wav";
        WriteWav(handed, 7);
        return handed;
    }
};

// A row per writer of the mount and of the documents below it, each meeting
// the project held by another run, by this run and where no lock can be had
// (DocumentGateTable.h).
TEST_F(DocumentGateTest, EveryWriterOfTheDocumentsRefusesAPathInsideAProjectAnotherRunHolds)
{
    const auto view = [](const std::string& path) { return cGenString(path.c_str()); };
    File::cFileSystem& d = Documents();
    std::unique_ptr<File::cFile> stream;
    cSample* sample = nullptr;
    const auto nothing = [] {};
    const auto opens = [&](const char* name, int mode, uint32_t flags) {
        return [=, &d](std::string& held) {
            std::unique_ptr<File::cFile> file(d.Open(view(InFolder(name)), mode, flags, &held));
            return file != nullptr;
        };
    };
    const std::vector<cGatedWriter> rows = {
        {"opening a new file for writing", nothing, opens("Notes.txt", File::kModeWrite, 0)},
        {"opening a file for update", nothing, opens("Package.prj", File::kModeUpdate, 0)},
        {"opening a file for safe writing", nothing, opens("Package.prj", File::kModeWrite, File::kFlagSafeWrite)},
        {"a copy into it", nothing,
         [&](std::string& held) { return d.Copy(view("User/Samples/Tom.wav"), view(InFolder("Tom.wav")), 1, &held); }},
        {"a folder made in it", nothing,
         [&](std::string& held) { return d.CreateFolder(view(InFolder("Stems")), &held); }},
        {"a file in it deleted", nothing,
         [&](std::string& held) { return d.Delete(view(InFolder("Kick.wav")), &held); }},
        {"its folder deleted", nothing, [&](std::string& held) { return d.Delete(view(kFolder), &held); }, true},
        {"a folder holding it deleted", nothing,
         [&](std::string& held) { return d.Delete(view("User/Projects"), &held); }, true},
        {"a file in it renamed", nothing,
         [&](std::string& held) { return d.Rename(view(InFolder("Kick.wav")), view(InFolder("Snare.wav")), &held); }},
        {"its folder renamed", nothing,
         [&](std::string& held) { return d.Rename(view(kFolder), view("User/Projects/L.prj"), &held); }},
        {"a folder holding it renamed", nothing,
         [&](std::string& held) { return d.Rename(view("User/Projects"), view("User/Old Projects"), &held); }},
        {"a file renamed into it", nothing,
         [&](std::string& held) { return d.Rename(view("User/Samples/Tom.wav"), view(InFolder("Tom.wav")), &held); }},
        {"a temporary committed", nothing,
         [&](std::string& held) { return d.CommitTemp(view(InFolder("Package.prj")), false, &held); }},
        {"a temporary discarded", nothing,
         [&](std::string& held) { return d.DiscardTemp(view(InFolder("Package.prj")), &held); }},
        {"a safe write opened before the hold, committed at its close",
         [&] {
             stream.reset(d.Open(view(InFolder("Package.prj")), File::kModeWrite, File::kFlagSafeWrite));
             ASSERT_NE(stream, nullptr);
             ASSERT_EQ(stream->Write("new save", 8), 8);
         },
         [&](std::string& held) {
             const std::unique_ptr<File::cFile> closing(stream.release());
             const bool committed = closing->Close(false);
             held = closing->GetHeldElsewhere();
             return committed;
         }},
        {"a sample's save (the sampler's Save)",
         [&] { ASSERT_NE(sample = cSample::Load(InFolder("Kick.wav").c_str(), 0), nullptr); },
         [&](std::string& held) {
             if (!sample)
                 return false;
             cSample* saved = cSample::SaveAs(sample, InFolder("Kick.wav").c_str(), &held);
             if (saved)
                 saved->Release();
             sample->Release();
             return saved != nullptr;
         }},
        {"a pad bank's save, built aside", nothing,
         [&](std::string& held) {
             cTriggerPadInstrument pads(nullptr, false);
             return pads.GetPads()->SaveBank(view(InFolder("Live.vrx")), &held);
         }},
        {"the copy of a file handed to the program", nothing,
         [&](std::string& held) {
             cWidgetOpenURL::cJobCopyFile copy(HandedFile(), Native(InFolder("Handed.wav")));
             copy.Run(nullptr);
             held = copy.heldElsewhere;
             return copy.success;
         }},
        {"the content installer's unpacking", nothing,
         [&, archive = ContentArchive()](std::string& held) {
             cWidgetInstaller::cJobInstaller install;
             install.archivePath = archive;
             install.Run(nullptr);
             held = install.heldElsewhere;
             return install.success;
         }},
    };
    ExpectEveryWriterGated(rows, kFolder, MakeFolders);
}

// A project saved or exported into a project another run holds, as a new
// folder or into one already there, is refused before anything is made:
// nothing of it stands in the holder's folder, and the refusal names the
// holder's project, never the disk's refusal of the folder. Where no lock
// can be had no hold is seen, and the save is made.
TEST_F(DocumentGateTest, ASaveOrAnExportInsideAProjectAnotherRunHoldsLeavesNothingAndNamesIt)
{
    MakeFolders();
    fs::create_directories(Native(InFolder("Old.prj")));
    NewProject("User/Projects/Inner.prj");
    const cHeldElsewhere other(kFolder);
    const auto before = DocumentsBelow("User");
    const char* expected = "'K' is open in another Quilwright window.";
    for (const char* inner : {"Inner.prj", "Old.prj"})
    {
        SCOPED_TRACE(inner);
        const bool saved = project->Save(cGenString(InFolder(inner).c_str()), eGeneration::kLastSave);
        if (!AnotherRunsLockIsSeen())
        {
            EXPECT_TRUE(saved) << project->GetErrorText().CStr();
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_STREQ(project->GetErrorText().CStr(), expected);
        EXPECT_EQ(project->GetFailure(), cProject::eFailure::kOpenElsewhere);
        EXPECT_EQ(DocumentsBelow("User"), before);
    }
    if (!AnotherRunsLockIsSeen())
        return;
    cSetupPanelProject::cJobExportProject exported(project.get(), cGenString(InFolder("Inner.qpk").c_str()));
    exported.Run(nullptr);
    EXPECT_EQ(exported.result, 0);
    EXPECT_STREQ(exported.errorText.CStr(), expected);
    EXPECT_EQ(DocumentsBelow("User"), before);
}

// A file handed to the program and copied into a project another run holds
// is refused before anything is written: nothing of it stands in the
// holder's folder, and the import's failure names the holder's project.
TEST_F(DocumentGateTest, AHandedFileCopiedIntoAProjectAnotherRunHoldsLeavesNothingAndNamesIt)
{
    MakeFolders();
    const cHeldElsewhere other(kFolder);
    const auto before = DocumentsBelow("User");
    cWidgetOpenURL::cJobCopyFile copy(HandedFile(), Native(InFolder("Kick.wav")));
    copy.Run(nullptr);
    if (!AnotherRunsLockIsSeen())
    {
        EXPECT_TRUE(copy.success) << copy.errorText.CStr();
        return;
    }
    EXPECT_FALSE(copy.success);
    EXPECT_STREQ(copy.errorText.CStr(), "'K' is open in another Quilwright window.");
    EXPECT_EQ(DocumentsBelow("User"), before);
}

// The content installer adds what the documents lack, but nothing to a
// project another run holds: every other file of the content is unpacked,
// the held project stays as it was, and the install names it; once the
// project is let go, a second install brings what it lacks.
TEST_F(DocumentGateTest, TheInstallerAddsNothingToAProjectAnotherRunHolds)
{
    MakeFolders();
    WriteText(Native("Stage/User/Samples/Snare.wav"), "the content's snare");
    const std::string archive = ContentArchive();
    const auto install = [&] {
        cWidgetInstaller::cJobInstaller job;
        job.archivePath = archive;
        job.Run(nullptr);
        return std::pair{job.success, job.heldElsewhere};
    };
    {
        const cHeldElsewhere other(kFolder);
        const auto before = DocumentsBelow(kFolder);
        const auto [installed, held] = install();
        EXPECT_EQ(ReadText(Native("User/Samples/Snare.wav")), "the content's snare");
        if (AnotherRunsLockIsSeen())
        {
            EXPECT_FALSE(installed);
            EXPECT_EQ(held, kFolder);
            EXPECT_EQ(DocumentsBelow(kFolder), before);
        }
    }
    const auto [installed, held] = install();
    EXPECT_TRUE(installed);
    EXPECT_EQ(held, "");
    EXPECT_EQ(ReadText(Native(InFolder("Notes.txt"))), "the content's notes");
    EXPECT_EQ(ReadText(Native(InFolder("Package.prj"))), "K's save") << "the user's file was replaced";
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
