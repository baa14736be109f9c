#include "CommitStepKill.h"
#include "FileTestFolder.h"
#include "PipeWatch.h"
#include "ScratchFolderLacks.h"

#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystemDisk.h"
#include "base/SafeWrite.h"
#include "base/SaveGeneration.h"
#include "base/StaleTemporaries.h"
#include "base/Zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class FileSystemDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearDeletableRoots();
        mFolder.Write("Documents/.keep", "");
        mFolder.Write("Resource/.keep", "");
        AddDeletableRoot((mFolder / "Documents").c_str());
        mDoc = std::make_unique<File::cFileSystemDisk>("Doc", (mFolder / "Documents").c_str());
        mRes = std::make_unique<File::cFileSystemDisk>("Res", (mFolder / "Resource").c_str());
    }
    void TearDown() override { ClearDeletableRoots(); }

    static bool Save(File::cFileSystem& fs, const char* path, const std::string& content, uint32_t flags = 0)
    {
        File::cFile* stream = fs.Open(path, File::kModeWrite, File::kFlagSafeWrite | flags);
        if (!stream)
            return false;
        const bool written = stream->Write(content.data(), int(content.size())) == int(content.size());
        const bool closed = stream->Close(false);
        delete stream;
        return written && closed;
    }

    std::string Doc(const std::string& name) const { return "Documents/" + name; }

    cFileTestFolder mFolder;
    std::unique_ptr<File::cFileSystemDisk> mDoc;
    std::unique_ptr<File::cFileSystemDisk> mRes;
};
} // namespace

TEST_F(FileSystemDiskTest, EachSafeWriteKeepsThePreviousFileAsTheOneBackup)
{
    for (File::cFileSystem* fs :
         {static_cast<File::cFileSystem*>(mDoc.get()), static_cast<File::cFileSystem*>(mRes.get())})
    {
        const std::string root = fs == mDoc.get() ? "Documents/" : "Resource/";
        ASSERT_TRUE(Save(*fs, "Song.prj", "first"));
        EXPECT_FALSE(mFolder.Exists(root + "Song.prj.bak"));
        ASSERT_TRUE(Save(*fs, "Song.prj", "second"));
        EXPECT_EQ(mFolder.Read(root + "Song.prj"), "second");
        EXPECT_EQ(mFolder.Read(root + "Song.prj.bak"), "first");
        // The third save replaces the older backup, outside the deletable
        // roots too, and the file is never missing.
        ASSERT_TRUE(Save(*fs, "Song.prj", "third")) << root;
        EXPECT_EQ(mFolder.Read(root + "Song.prj"), "third");
        EXPECT_EQ(mFolder.Read(root + "Song.prj.bak"), "second");
        EXPECT_FALSE(mFolder.Exists(root + "Song.prj.tmp"));
        EXPECT_EQ(fs->GetLastError(), File::kErrorNone);
    }
}

TEST_F(FileSystemDiskTest, DropBackupLeavesNoBackup)
{
    ASSERT_TRUE(Save(*mDoc, "a.dat", "one"));
    ASSERT_TRUE(Save(*mDoc, "a.dat", "two"));
    ASSERT_TRUE(Save(*mDoc, "a.dat", "three", File::kFlagDropBackup));
    EXPECT_EQ(mFolder.Read(Doc("a.dat")), "three");
    EXPECT_FALSE(mFolder.Exists(Doc("a.dat.bak")));
    EXPECT_FALSE(mFolder.Exists(Doc("a.dat.tmp")));
    // A scratch file skips the flush to disk and is committed all the same.
    ASSERT_TRUE(Save(*mDoc, "a.dat", "four", File::kFlagDropBackup | File::kFlagNoSync));
    EXPECT_EQ(mFolder.Read(Doc("a.dat")), "four");
    EXPECT_FALSE(mFolder.Exists(Doc("a.dat.bak")));
}

TEST_F(FileSystemDiskTest, AFailedWriteKeepsTheFileAndReportsFailure)
{
    ASSERT_TRUE(Save(*mDoc, "Song.prj", "good content"));
    ASSERT_TRUE(Save(*mDoc, "Song.prj", "good content 2"));
    const std::string big(200000, 'x');
    {
        cFileSizeLimit fullDisk(5000);
        File::cFile* stream = mDoc->Open("Song.prj", File::kModeWrite, File::kFlagSafeWrite);
        ASSERT_NE(stream, nullptr);
        stream->Write(big.data(), int(big.size()));
        EXPECT_FALSE(stream->Close(false));
        EXPECT_NE(stream->GetErrorFlag(), 0);
        delete stream;
    }
    EXPECT_EQ(mFolder.Read(Doc("Song.prj")), "good content 2");
    EXPECT_EQ(mFolder.Read(Doc("Song.prj.bak")), "good content");
    EXPECT_FALSE(mFolder.Exists(Doc("Song.prj.tmp")));
}

// A close that fails leaves the system's cause in errno, for the writer's
// caller to word, and no temporary behind: a write past the disk's room, a
// commit the folder refuses. A commit the program refuses on its own (a
// folder at the file's name) leaves none of the system's.
TEST_F(FileSystemDiskTest, AFailedCloseLeavesItsCauseAndNoTemporary)
{
    mFolder.Write("Documents/Folder/.keep", "");
    auto causeOfClose = [&](const char* name, const std::string& content) {
        File::cFile* stream = mDoc->Open(name, File::kModeWrite, File::kFlagSafeWrite);
        if (!stream)
            return -1;
        stream->Write(content.data(), int(content.size()));
        const bool closed = stream->Close(false);
        const int cause = errno;
        delete stream;
        return closed ? -1 : cause;
    };
    {
        cFileSizeLimit fullDisk(5000);
        EXPECT_EQ(causeOfClose("Big.wav", std::string(200000, 'x')), EFBIG);
    }
    {
        const cRenamesFailWith readOnly(EROFS);
        EXPECT_EQ(causeOfClose("Song.prj", "content"), EROFS);
    }
    errno = EIO;
    EXPECT_EQ(causeOfClose("Folder", "content"), 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "Documents"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".keep", "Folder"}));
}

// A long save in small pieces, its start patched at the end as a WAV
// header is, arrives whole through the stream's buffer.
TEST_F(FileSystemDiskTest, ALongSaveInSmallPiecesArrivesWhole)
{
    std::string expected;
    for (int i = 0; expected.size() < 700000; ++i)
        expected += std::to_string(i * 7919) + ",";
    File::cFile* stream = mDoc->Open("Mix.wav", File::kModeWrite, File::kFlagSafeWrite);
    ASSERT_NE(stream, nullptr);
    for (size_t done = 0; done < expected.size(); done += 509)
    {
        const int piece = int(std::min<size_t>(509, expected.size() - done));
        ASSERT_EQ(stream->Write(expected.data() + done, piece), piece);
    }
    expected.replace(0, 4, "HEAD");
    ASSERT_EQ(stream->Seek(0, 0), 0);
    ASSERT_EQ(stream->Write("HEAD", 4), 4);
    ASSERT_EQ(stream->Seek(int(expected.size()), 0), int(expected.size()));
    EXPECT_TRUE(stream->Close(false));
    delete stream;
    EXPECT_EQ(mFolder.Read(Doc("Mix.wav")), expected);
}

TEST_F(FileSystemDiskTest, ClosingAStreamDecidesTheCommit)
{
    ASSERT_TRUE(Save(*mDoc, "x.dat", "kept"));
    // Discarding leaves the target untouched.
    File::cFile* discarded = mDoc->Open("x.dat", File::kModeWrite, File::kFlagSafeWrite);
    discarded->Write("new", 3);
    EXPECT_TRUE(discarded->Close(true));
    delete discarded;
    EXPECT_EQ(mFolder.Read(Doc("x.dat")), "kept");
    EXPECT_FALSE(mFolder.Exists(Doc("x.dat.tmp")));

    // Destroying an open safe-write stream commits it.
    File::cFile* destroyed = mDoc->Open("x.dat", File::kModeWrite, File::kFlagSafeWrite);
    destroyed->Write("new", 3);
    delete destroyed;
    EXPECT_EQ(mFolder.Read(Doc("x.dat")), "new");
    EXPECT_EQ(mFolder.Read(Doc("x.dat.bak")), "kept");

    // An update stream writes the target itself and commits nothing.
    File::cFile* update = mDoc->Open("y.dat", File::kModeUpdate, File::kFlagSafeWrite);
    ASSERT_NE(update, nullptr);
    update->Write("up", 2);
    EXPECT_TRUE(update->Close(false));
    delete update;
    EXPECT_EQ(mFolder.Read(Doc("y.dat")), "up");
    EXPECT_FALSE(mFolder.Exists(Doc("y.dat.bak")));
}

// Two saves of one file at once each write their own temporary: whichever
// commits last is the file, whole, and the other is its backup, whole.
TEST_F(FileSystemDiskTest, SavesOfOneFileAtOnceDoNotShareATemporary)
{
    ASSERT_TRUE(Save(*mDoc, "Song.prj", "before"));
    const std::string first(100000, 'a');
    const std::string second(50000, 'b');
    File::cFile* a = mDoc->Open("Song.prj", File::kModeWrite, File::kFlagSafeWrite);
    File::cFile* b = mDoc->Open("Song.prj", File::kModeWrite, File::kFlagSafeWrite);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Write(first.data(), int(first.size())), int(first.size()));
    EXPECT_EQ(b->Write(second.data(), int(second.size())), int(second.size()));
    EXPECT_TRUE(a->Close(false));
    EXPECT_EQ(mFolder.Read(Doc("Song.prj")), first);
    EXPECT_TRUE(b->Close(false));
    delete a;
    delete b;
    EXPECT_EQ(mFolder.Read(Doc("Song.prj")), second);
    EXPECT_EQ(mFolder.Read(Doc("Song.prj.bak")), first);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "Documents"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".keep", "Song.prj", "Song.prj.bak"})) << "no temporary is left";
}

// A link at the name a save writes is replaced, never followed: the file it
// names (anyone's, another user's planting) keeps its bytes, and the link
// itself is the backup, so what the name read before is still there. A
// write without safe writing refuses the link.
TEST_F(FileSystemDiskTest, ASaveReplacesALinkAtItsNameAndNeverWritesWhatItNames)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    const struct
    {
        const char* what;
        std::string link;
    } cases[] = {
        {"relative", "../Elsewhere/Song.prj"},
        {"absolute", mFolder / "Elsewhere/Song.prj"},
        {"dangling", mFolder / "Elsewhere/Missing.prj"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mFolder.Write("Elsewhere/Song.prj", "the user's own");
        std::filesystem::remove(mFolder / Doc("Song.prj"));
        ASSERT_EQ(symlink(c.link.c_str(), (mFolder / Doc("Song.prj")).c_str()), 0);
        ASSERT_TRUE(Save(*mDoc, "Song.prj", "saved"));
        EXPECT_FALSE(std::filesystem::is_symlink(mFolder / Doc("Song.prj")));
        EXPECT_EQ(mFolder.Read(Doc("Song.prj")), "saved");
        EXPECT_EQ(mFolder.Read("Elsewhere/Song.prj"), "the user's own");
        EXPECT_FALSE(mFolder.Exists("Elsewhere/Missing.prj"));
        EXPECT_FALSE(mFolder.Exists("Elsewhere/Song.prj.bak"));
        EXPECT_TRUE(std::filesystem::is_symlink(mFolder / Doc("Song.prj.bak")));
    }

    std::filesystem::remove(mFolder / Doc("Plain.dat"));
    ASSERT_EQ(symlink("../Elsewhere/Song.prj", (mFolder / Doc("Plain.dat")).c_str()), 0);
    for (int mode : {File::kModeWrite, File::kModeUpdate})
        EXPECT_EQ(mDoc->Open("Plain.dat", mode, 0), nullptr) << mode;
    EXPECT_EQ(mFolder.Read("Elsewhere/Song.prj"), "the user's own");
}

TEST_F(FileSystemDiskTest, OpenReadsWhatWasSavedAndReportsWhatItCannotOpen)
{
    ASSERT_TRUE(Save(*mDoc, "r.dat", "0123456789"));
    File::cFile* stream = mDoc->Open("r.dat", File::kModeRead, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->GetName(), "r.dat");
    EXPECT_EQ(stream->GetLength(), 10);
    char buffer[4];
    stream->Seek(6, 0);
    EXPECT_EQ(stream->Read(buffer, 4), 4);
    EXPECT_EQ(stream->GetRemaining(), 0);
    EXPECT_EQ(stream->Seek(-1, 0), -1);
    delete stream;

    EXPECT_EQ(mDoc->Open("missing.dat", File::kModeRead, 0), nullptr);
    EXPECT_EQ(mDoc->GetLastError(), File::kErrorNotFound);
    EXPECT_EQ(mDoc->Open("r.dat", 4, 0), nullptr);
    EXPECT_EQ(mDoc->Open("", File::kModeRead, 0), nullptr) << "the root folder is no file";
}

// Only a regular file is a document. A pipe at a document's name would hold
// its reader until some writer came, so nothing waits in the open: whatever
// else stands at the name, directly or through a link, is refused in every
// mode, as a missing file is, and stays as it was. A link to a file reads as
// the file.
TEST_F(FileSystemDiskTest, NothingButARegularFileOpensAndNoOpenWaits)
{
    const bool pipes = ScratchFolderLacks(eScratchNeed::kNamedPipe).empty();
    const bool links = ScratchFolderLacks(eScratchNeed::kSymbolicLink).empty();
    mFolder.Write("Elsewhere/Song.prj", "the user's own");
    mFolder.Write(Doc("Folder.prj/.keep"), "");
    std::vector<std::string> pipeNames;
    if (pipes)
        pipeNames = {mFolder / Doc("Pipe.prj"), mFolder / "Elsewhere/Pipe.prj"};
    cPipeWatch watch(pipeNames);
    ASSERT_TRUE(watch.Made());
    if (links)
    {
        for (const auto& [name, target] : {std::pair{"Linked.prj", mFolder / "Elsewhere/Song.prj"},
                                           {"LinkToPipe.prj", mFolder / "Elsewhere/Pipe.prj"},
                                           {"Device.prj", std::string("/dev/null")}})
            ASSERT_EQ(symlink(target.c_str(), (mFolder / Doc(name)).c_str()), 0) << name;
    }

    const struct
    {
        const char* name;
        std::vector<eScratchNeed> needs;
    } refused[] = {
        {"Pipe.prj", {eScratchNeed::kNamedPipe}},
        {"LinkToPipe.prj",
         {eScratchNeed::kNamedPipe, eScratchNeed::kSymbolicLink, eScratchNeed::kAbsoluteSymbolicLink}},
        {"Device.prj", {eScratchNeed::kSymbolicLink, eScratchNeed::kAbsoluteSymbolicLink}},
        {"Folder.prj", {}},
    };
    cCasesLeftOut leftOut;
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.name);
        if (std::any_of(r.needs.begin(), r.needs.end(),
                        [&](eScratchNeed need) { return leftOut.LeaveOut(need, r.name); }))
            continue;
        for (const int mode : {File::kModeRead, File::kModeWrite, File::kModeUpdate})
        {
            const std::unique_ptr<File::cFile> stream(mDoc->Open(r.name, mode, 0));
            EXPECT_EQ(stream, nullptr) << "mode " << mode;
            EXPECT_EQ(mDoc->GetLastError(), File::kErrorNotFound) << "mode " << mode;
        }
        EXPECT_FALSE(FilesHaveSameBytes((mFolder / Doc(r.name)).c_str(), (mFolder / Doc(r.name)).c_str()));
        EXPECT_EQ(
            Zip::cZipExtractor().ExtractArchive((mFolder / Doc(r.name)).c_str(), (mFolder / "Out").c_str(), false),
            Zip::kResultFailed);
    }
    EXPECT_EQ(watch.Stop(), "") << "an open waited on the pipe";
    for (const std::string& pipe : pipeNames)
        EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << pipe;

    if (!leftOut.LeaveOut(eScratchNeed::kSymbolicLink, "Linked.prj") &&
        !leftOut.LeaveOut(eScratchNeed::kAbsoluteSymbolicLink, "Linked.prj"))
    {
        const std::unique_ptr<File::cFile> linked(mDoc->Open("Linked.prj", File::kModeRead, 0));
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->GetLength(), 14);
    }
    SKIP_CASES_LEFT_OUT(leftOut);
}

// Each generation reads one file of a document: the last save the document,
// the save before its backup, the auto-save its own file, or, for an earlier
// version's auto-save without a manifest and without a file of the document,
// the document as last saved; with a manifest, nothing.
TEST_F(FileSystemDiskTest, EachGenerationReadsOneFileOfADocument)
{
    mFolder.Write(Doc("Song.prj/Package.sng"), "song");
    mFolder.Write(Doc("Song.prj/Kest.bnk"), "bank");
    mFolder.Write(Doc("Song.prj/Package.sng.as"), "auto-saved song");
    const struct
    {
        const char* document;
        eGeneration generation;
        const char* suffix; // null: none to read
        bool manifest;
    } cases[] = {
        {"Song.prj/Package.sng", eGeneration::kLastSave, "", false},
        {"Song.prj/Package.sng", eGeneration::kSaveBefore, ".bak", false},
        {"Song.prj/Package.sng", eGeneration::kAutoSave, ".as", false},
        {"Song.prj/Kest.bnk", eGeneration::kAutoSave, "", false},
        {"Song.prj/Kest.bnk", eGeneration::kAutoSave, nullptr, true},
        {"Song.prj/Package.sng", eGeneration::kAutoSave, ".as", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.document) + " " + std::to_string(int(c.generation)));
        if (c.manifest)
            mFolder.Write(Doc("Song.prj/AutoSave.manifest"), "");
        const char* suffix = SuffixToRead(*mDoc, c.document, c.generation);
        if (c.suffix)
        {
            ASSERT_NE(suffix, nullptr);
            EXPECT_STREQ(suffix, c.suffix);
        }
        else
            EXPECT_EQ(suffix, nullptr);
    }
}

TEST_F(FileSystemDiskTest, DeletesOnlyBelowTheRoots)
{
    mFolder.Write("Documents/User/a.txt", "a");
    mFolder.Write("DocumentsOld/b.txt", "b");
    mFolder.Write("outside.txt", "c");
    const std::string docs = mFolder / "Documents";
    const struct
    {
        std::string path;
        bool deleted;
    } cases[] = {
        {mFolder / "outside.txt", false},
        {docs + "/../outside.txt", false},
        {docs + "/User/../../outside.txt", false},
        {mFolder / "DocumentsOld/b.txt", false},
        {docs + "Old/b.txt", false},
        {docs, false},
        {docs + "/", false},
        {docs + "//User/./a.txt", true},
        {docs + "/never-there.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteFileOrDirectory(c.path.c_str()), c.deleted) << c.path;
    EXPECT_TRUE(mFolder.Exists("outside.txt"));
    EXPECT_TRUE(mFolder.Exists("DocumentsOld/b.txt"));
    EXPECT_FALSE(mFolder.Exists("Documents/User/a.txt"));
    EXPECT_FALSE(DeleteFileSafe((docs + "/User").c_str())) << "a folder is never a file";

    // Short paths are refused even under a root.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(mFolder.Path());
    mFolder.Write("d/abc", "x");
    AddDeletableRoot("d");
    EXPECT_FALSE(DeleteFileOrDirectory("d/abc"));
    EXPECT_TRUE(mFolder.Exists("d/abc"));
    EXPECT_TRUE(DeleteFileOrDirectory("./d/abc"));
    std::filesystem::current_path(here);
}

TEST_F(FileSystemDiskTest, DeletingATreeRemovesLinksWithoutFollowingThem)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    mFolder.Write("Documents/Project.prj/Package.prj", "p");
    mFolder.Write("Documents/Project.prj/Samples/kick.wav", "k");
    mFolder.Write("precious/keep.txt", "keep");
    ASSERT_EQ(symlink((mFolder / "precious").c_str(), (mFolder / "Documents/Project.prj/link").c_str()), 0);
    EXPECT_TRUE(mDoc->Delete("Project.prj"));
    EXPECT_FALSE(mFolder.Exists("Documents/Project.prj"));
    EXPECT_EQ(mFolder.Read("precious/keep.txt"), "keep");
    EXPECT_FALSE(mRes->Delete("anything")) << "outside the roots";
    EXPECT_EQ(mRes->GetLastError(), File::kErrorFolderFailed);
    EXPECT_FALSE(AddDeletableRoot("/b") && AddDeletableRoot("/c") && AddDeletableRoot("/d") && AddDeletableRoot("/e"))
        << "the table holds four roots";
}

// A mount that learns of a close after close has returned (sshfs) keeps the
// last file of a folder, removed while open, under a hidden name for a
// moment: the folder goes once that name has gone. A name that stays (a
// file open elsewhere) or any other file keeps the folder, and says so.
TEST_F(FileSystemDiskTest, AnEmptiedFolderGoesOnceTheNameAMountHidesItsLastFileUnderHasGone)
{
    const std::string folder = mFolder / "Documents/Project.prj";
    const std::string hidden = folder + "/.fuse_hidden0000000e00000001";
    mFolder.Write("Documents/Project.prj/.fuse_hidden0000000e00000001", "");
    // The mount drops the name once the remover has looked into the folder
    // and found it there.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    std::thread mount([&] {
        alignas(inotify_event) char events[4096];
        if (::read(watch, events, sizeof(events)) > 0)
            ::unlink(hidden.c_str());
    });
    EXPECT_TRUE(RemoveEmptiedFolder(folder.c_str()));
    if (mFolder.Exists("Documents/Project.prj")) // the remover never looked: the mount stops waiting
        ::close(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    mount.join();
    ::close(watch);
    EXPECT_FALSE(mFolder.Exists("Documents/Project.prj"));

    for (const char* left : {".fuse_hidden0000000f00000002", "Package.prj"})
    {
        SCOPED_TRACE(left);
        mFolder.Write(std::string("Documents/Project.prj/") + left, "");
        errno = 0;
        EXPECT_FALSE(RemoveEmptiedFolder(folder.c_str()));
        EXPECT_EQ(errno, ENOTEMPTY);
        EXPECT_TRUE(mFolder.Exists(std::string("Documents/Project.prj/") + left));
        std::filesystem::remove(mFolder / (std::string("Documents/Project.prj/") + left));
    }
}

TEST_F(FileSystemDiskTest, DescribeGivesDateAndSize)
{
    const struct
    {
        size_t size;
        const char* suffix;
    } cases[] = {
        {1048576, ", 1024KB"}, {1048577, ", 1MB"}, {1024, ", 1024B"}, {1025, ", 1KB"}, {3, ", 3B"}, {0, ""},
    };
    const std::regex date(R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
    for (const auto& c : cases)
    {
        mFolder.Write("Documents/f.bin", std::string(c.size, 'z'));
        cGenStringFixed<64> text;
        ASSERT_TRUE(mDoc->Describe(text, "f.bin"));
        const std::string described = text.CStr();
        ASSERT_GE(described.size(), 16u);
        EXPECT_TRUE(std::regex_match(described.substr(0, 16), date)) << described;
        EXPECT_EQ(described.substr(16), c.suffix) << c.size;
    }
    cGenStringFixed<64> text("old");
    EXPECT_FALSE(mDoc->Describe(text, "missing"));
    EXPECT_STREQ(text.CStr(), "");
}

TEST_F(FileSystemDiskTest, CopyNeverHarmsTheSourceOrAnEarlierTarget)
{
    mFolder.Write("Documents/a.wav", "source");
    mFolder.Write("Documents/b.wav", "earlier");
    mFolder.Write("Documents/x/.keep", "");
    cCasesLeftOut leftOut;
    // A hard link the test can tell is the source under another name.
    const bool hardLink = !leftOut.LeaveOut(eScratchNeed::kHardLink, "a copy onto its hard link") &&
                          !leftOut.LeaveOut(eScratchNeed::kHardLinkIdentity, "a copy onto its hard link");
    if (hardLink)
    {
        ASSERT_EQ(link((mFolder / "Documents/a.wav").c_str(), (mFolder / "Documents/hard.wav").c_str()), 0);
    }
    for (const char* self : {"a.wav", "./a.wav", "x/../a.wav", "hard.wav"})
    {
        if (std::string(self) == "hard.wav" && !hardLink)
            continue;
        EXPECT_FALSE(mDoc->Copy("a.wav", self, 1)) << self;
        EXPECT_EQ(mDoc->GetLastError(), File::kErrorCopyFailed);
        EXPECT_EQ(mFolder.Read("Documents/a.wav"), "source") << self;
    }
    EXPECT_FALSE(mDoc->Copy("a.wav", "b.wav", 0));
    EXPECT_EQ(mFolder.Read("Documents/b.wav"), "earlier");
    EXPECT_FALSE(mDoc->Copy("missing.wav", "c.wav", 0));

    const std::string big(300000, 'q');
    mFolder.Write("Documents/big.wav", big);
    {
        cFileSizeLimit fullDisk(100000);
        EXPECT_FALSE(mDoc->Copy("big.wav", "b.wav", 1));
    }
    EXPECT_EQ(mFolder.Read("Documents/b.wav"), "earlier");
    EXPECT_FALSE(mFolder.Exists("Documents/b.wav.tmp"));

    EXPECT_TRUE(mDoc->Copy("big.wav", "b.wav", 1));
    EXPECT_EQ(mFolder.Read("Documents/b.wav"), big);
    EXPECT_TRUE(mDoc->Copy("a.wav", "c.wav", 0));
    EXPECT_EQ(mFolder.Read("Documents/c.wav"), "source");
    SKIP_CASES_LEFT_OUT(leftOut);
}

// A USB stick's exFAT through FUSE renames without flags and makes no hard
// link: a copy that keeps what stands at its name lands there all the same,
// replaces nothing and leaves no temporary.
TEST_F(FileSystemDiskTest, ACopyThatKeepsAnEarlierTargetLandsWhereNoHardLinkCanBeMade)
{
    mFolder.Write("Documents/a.wav", "source");
    mFolder.Write("Documents/b.wav", "earlier");
    const cStandInWhile stick(RefuseRenameFlagsAndLinks);
    EXPECT_TRUE(mDoc->Copy("a.wav", "c.wav", 0));
    EXPECT_EQ(mFolder.Read("Documents/c.wav"), "source");
    EXPECT_FALSE(mDoc->Copy("a.wav", "b.wav", 0));
    EXPECT_EQ(mFolder.Read("Documents/b.wav"), "earlier");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder / "Documents"))
        EXPECT_FALSE(IsTemporaryName(entry.path().filename().c_str())) << entry.path();
}

TEST_F(FileSystemDiskTest, TheTotalSizeOfAFolderCountsEveryFileBelowIt)
{
    mFolder.Write("Documents/Kit/one.wav", "1");
    mFolder.Write("Documents/Kit/Sub/two.wav", "2");
    mFolder.Write("Documents/Kit/.SVN/entries", "e");
    uint32_t bytes = 0, files = 0;
    EXPECT_TRUE(mDoc->GetTotalSize("Kit", &bytes, &files));
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(bytes, 3u);
    EXPECT_FALSE(mDoc->GetTotalSize("none", &bytes, &files));
}

TEST_F(FileSystemDiskTest, IteratorListsByNameIgnoringCase)
{
    for (const char* name : {"b.txt", "A.txt", "c/x", "_z"})
        mFolder.Write(std::string("Documents/List/") + name, "");
    mFolder.Write("Documents/Empty/.x", "");
    std::remove((mFolder / "Documents/Empty/.x").c_str());

    std::unique_ptr<File::cFileSystem::cFileIterator> it(mDoc->NewIterator("List"));
    std::vector<std::string> names;
    for (bool found = it->First(); found; found = it->Next())
        names.push_back(std::string(it->GetName()) + (it->IsFolder() ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"_z", "A.txt", "b.txt", "c/"}));
    EXPECT_STREQ(it->GetName(), "");

    std::unique_ptr<File::cFileSystem::cFileIterator> empty(mDoc->NewIterator("Empty"));
    EXPECT_FALSE(empty->First());
    std::unique_ptr<File::cFileSystem::cFileIterator> missing(mDoc->NewIterator("Missing"));
    EXPECT_FALSE(missing->First());
}

TEST_F(FileSystemDiskTest, RenameNeverReplacesAndFoldersAreMadeWhole)
{
    mFolder.Write("Documents/a", "a");
    mFolder.Write("Documents/b", "b");
    EXPECT_FALSE(mDoc->Rename("a", "b"));
    EXPECT_EQ(mDoc->GetLastError(), File::kErrorNotFound);
    EXPECT_EQ(mFolder.Read("Documents/b"), "b");
    EXPECT_TRUE(mDoc->Rename("a", "c"));
    EXPECT_EQ(mFolder.Read("Documents/c"), "a");

    EXPECT_TRUE(mDoc->CreateFolder("User/MIDI Files/Deep"));
    EXPECT_TRUE(mDoc->Exists("User/MIDI Files/Deep"));
    EXPECT_FALSE(mDoc->CreateFolder("c/under-a-file"));
    EXPECT_EQ(mDoc->GetLastError(), File::kErrorFolderFailed);
    EXPECT_EQ(mDoc->GetFileSize("c"), 1);
    EXPECT_EQ(mDoc->GetFileSize("none"), 0);
}

// Where a folder of the program's own may be made or used: nothing there, or
// a folder itself; never a file, nor a link, to a folder or to nothing.
TEST_F(FileSystemDiskTest, OnlyARealFolderOrNothingIsWhereAFolderOfOurOwnGoes)
{
    mFolder.Write("folder/file", "x");
    std::filesystem::create_directory_symlink(mFolder / "folder", mFolder / "link");
    std::filesystem::create_symlink(mFolder / "none", mFolder / "dangling");
    const struct
    {
        const char* name;
        bool realFolder;
        bool realFolderOrMissing;
    } cases[] = {
        {"none", false, true},  {"folder", true, true},     {"folder/file", false, false},
        {"link", false, false}, {"dangling", false, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(IsRealFolder((mFolder / each.name).c_str()), each.realFolder);
        EXPECT_EQ(IsRealFolderOrMissing((mFolder / each.name).c_str()), each.realFolderOrMissing);
    }
}
