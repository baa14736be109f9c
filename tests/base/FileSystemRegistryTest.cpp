#include "FileTestFolder.h"
#include "ScopedEnv.h"
#include "ScratchFolderLacks.h"

#include "base/DeletableRoots.h"
#include "base/File.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/RootPaths.h"
#include "base/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

TEST(FileSystemRegistry, FindsMountsByTheNameBeforeTheBar)
{
    cFileSystemRegistry registry;
    EXPECT_EQ(gFileSystemRegistry, &registry);
    for (const char* name : {"Native", "Res", "Doc", "Tmp"})
        registry.Mount(new File::cFileSystemDisk(name, ""));
    EXPECT_EQ(registry.GetCount(), 4u);
    const struct
    {
        const char* text;
        const char* mount;
        int nameLength;
    } cases[] = {
        {"doc|User/x", "Doc", 3}, {"DOC|User/x", "Doc", 3}, {"Doc", "Doc", 3},     {"Documents|x", nullptr, 9},
        {"D|x", "Doc", 1},        {"|x", "Native", 0},      {"tmp|a|b", "Tmp", 3},
    };
    for (const auto& c : cases)
    {
        int length = -1;
        File::cFileSystem* found = registry.FindFileSystem(c.text, &length);
        EXPECT_STREQ(found ? found->GetName() : nullptr, c.mount) << c.text;
        EXPECT_EQ(length, c.nameLength) << c.text;
    }
    EXPECT_EQ(registry.OpenIn("Nowhere", "x", 1, 0), nullptr);
    EXPECT_EQ(registry.GetLastError(), File::kErrorNotFound);
    registry.Shutdown();
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(gFileSystemRegistry, nullptr);
}

TEST(FileSystemRegistry, OpensThroughTheMountAndKeepsItsResult)
{
    cFileTestFolder folder;
    folder.Write("Res/Fonts/FontDefault.fnt", "font");
    cFileSystemRegistry registry;
    registry.Mount(new File::cFileSystemDisk("Res", (folder / "Res").c_str()));
    File::cFile* file = registry.Open("res|Fonts/FontDefault.fnt", 1, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 4);
    EXPECT_STREQ(file->GetName(), "Fonts/FontDefault.fnt");
    delete file;
    EXPECT_EQ(registry.OpenIn("Res", "Fonts/none.fnt", 1, 0), nullptr);
    EXPECT_EQ(registry.GetLastError(), File::kErrorNotFound);
}

namespace
{
// The program may name a folder by its resolved path or by the one it was
// given, which differ in a checkout reached through a link: a test compares
// the folders, not their spellings.
bool IsSameFolder(const std::string& named, const std::string& expected)
{
    std::error_code error;
    return std::filesystem::equivalent(named, expected, error);
}
} // namespace

TEST(RootPaths, DataFoldersLiveUnderTheDataHomeOrBesideTheProgram)
{
    cFileTestFolder folder;
    cGenStringFixed<260> path;
    std::string reason;
    EXPECT_EQ(BuildDataFolderPath((folder / "share").c_str(), (folder / "prog").c_str(), "Documents", path, reason),
              eDataFolder::kDataHome);
    EXPECT_TRUE(IsSameFolder(path.CStr(), folder / "share/Quilwright/Documents")) << path.CStr();
    EXPECT_TRUE(folder.Exists("share/Quilwright/Documents"));
    EXPECT_EQ(reason, "");

    // With no writable folder at all the reason names both places.
    folder.Write("blocked", "a file where the data home should be");
    reason.clear();
    EXPECT_EQ(BuildDataFolderPath("/proc", (folder / "blocked").c_str(), "Documents", path, reason),
              eDataFolder::kNone);
    EXPECT_NE(reason.find("/proc cannot be used"), std::string::npos) << reason;
    EXPECT_NE(reason.find(folder / "blocked/Documents"), std::string::npos) << reason;

    // Each unusable data home falls back beside the program, a folder only
    // the user can change, and says why.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    folder.Write("prog/quilwright", "");
    const std::string longHome = folder.Path() + "/" + std::string(250 - folder.Path().size(), 'x');
    const struct
    {
        std::string home;
        const char* why;
    } cases[] = {
        {"", "no data home is known"},           {"relative/share", "not an absolute path"},
        {folder / "blocked", "Not a directory"}, {longHome, "longer than 259 bytes"},
        {"/proc", "/proc cannot be used"}, // nothing can be made there, even as root
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.home);
        reason.clear();
        EXPECT_EQ(BuildDataFolderPath(c.home.c_str(), (folder / "prog").c_str(), "Temp", path, reason),
                  eDataFolder::kBesideProgram);
        EXPECT_TRUE(IsSameFolder(path.CStr(), folder / "prog/Temp")) << path.CStr();
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    }
    EXPECT_TRUE(folder.Exists("prog/Temp"));
}

// Where neither the data home nor the program's folder can hold a root (an
// installed program's folder is read-only), a folder of this session does:
// the user's runtime folder, else a folder of this user's alone in the
// shared temporary folder.
TEST(RootPaths, AFolderOfTheSessionHoldsWhatNothingElseCan)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    cFileTestFolder folder;
    folder.Write("blocked", "a file where a folder should be");
    folder.Write("run/.keep", "");
    folder.Write("tmp/.keep", "");
    const std::string own = "Quilwright-" + std::to_string(getuid());
    const struct
    {
        const char* what;
        std::string runtime, shared, expected;
    } cases[] = {
        {"the runtime folder", folder / "run", folder / "tmp", folder / "run/Quilwright/Documents"},
        {"no runtime folder", "", folder / "tmp", folder / ("tmp/" + own + "/Documents")},
        {"an unusable runtime folder", folder / "blocked", folder / "tmp", folder / ("tmp/" + own + "/Documents")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cGenStringFixed<260> path;
        std::string reason;
        EXPECT_EQ(BuildSessionDataFolder(c.runtime.c_str(), c.shared.c_str(), "Documents", path, reason),
                  eDataFolder::kSession);
        EXPECT_TRUE(IsSameFolder(path.CStr(), c.expected)) << path.CStr();
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    EXPECT_EQ(std::filesystem::status(folder / ("tmp/" + own)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

namespace
{
namespace fs = std::filesystem;

fs::perms Permissions(const std::string& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// What a fallback root came to: where, and why not.
struct sBuilt
{
    eDataFolder where;
    std::string path, reason;
};

sBuilt BuildSession(const std::string& runtime, const std::string& shared, const char* leaf = "Documents")
{
    cGenStringFixed<260> path;
    std::string reason;
    const eDataFolder where = BuildSessionDataFolder(runtime.c_str(), shared.c_str(), leaf, path, reason);
    return {where, path.CStr(), reason};
}
} // namespace

// A folder the program falls back to is taken only as the user's own: one
// on a way another user can change, one another user owns or can write
// into, or a link, is refused with the reason, and nothing is written there
// or where its links lead. A folder of the user's own that others could
// only read is closed to them and used.
TEST(RootPaths, AFallbackFolderAnotherUserCouldChangeIsRefused)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    cFileTestFolder folder;
    const std::string root = folder.Path();
    fs::create_directories(root + "/elsewhere");
    folder.Write("blocked", "a file where the shared temporary folder should be");
    const auto open = [&](const std::string& path) {
        fs::create_directories(root + "/" + path);
        fs::permissions(root + "/" + path, fs::perms::all);
    };
    const auto link = [&](const std::string& path) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        fs::create_directory_symlink(root + "/elsewhere", root + "/" + path);
    };
    struct sCase
    {
        const char* what;
        std::function<void()> place;
        std::string runtime;
        const char* why;
    };
    std::vector<sCase> cases = {
        {"a runtime folder others can write into", [&] { open("run1"); }, "run1", "can be changed by another user"},
        {"under a folder others can write into",
         [&] {
             open("run2");
             fs::create_directories(root + "/run2/in");
         },
         "run2/in", "can be changed by another user"},
        {"its folder open to others", [&] { open("run3/Quilwright"); }, "run3", "other users can write into it"},
        {"its folder a link", [&] { link("run4/Quilwright"); }, "run4", "it is not a folder"},
        {"the leaf a link", [&] { link("run5/Quilwright/Documents"); }, "run5", "it is not a folder"},
    };
    if (geteuid() == 0) // only root can make a folder another user's
        cases.push_back({"its folder another user's",
                         [&] {
                             fs::create_directories(root + "/run6/Quilwright");
                             ASSERT_EQ(chown((root + "/run6/Quilwright").c_str(), 65534, 65534), 0);
                         },
                         "run6", "it is another user's folder"});
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.place();
        const sBuilt built = BuildSession(root + "/" + c.runtime, root + "/blocked");
        EXPECT_EQ(built.where, eDataFolder::kNone);
        EXPECT_NE(built.reason.find(c.why), std::string::npos) << built.reason;
    }
    EXPECT_TRUE(fs::is_empty(root + "/elsewhere"));

    // Beside a program in a folder others can write into, or where the
    // folder is a link.
    open("prog1");
    link("prog2/Documents");
    for (const char* program : {"prog1", "prog2"})
    {
        SCOPED_TRACE(program);
        cGenStringFixed<260> path;
        std::string reason;
        EXPECT_EQ(BuildDataFolderPath("", (root + "/" + program).c_str(), "Documents", path, reason),
                  eDataFolder::kNone);
        EXPECT_NE(reason.find(root + "/" + program + "/Documents ("), std::string::npos) << reason;
    }
    EXPECT_TRUE(fs::is_empty(root + "/elsewhere"));

    // The user's own folders that others could read are closed to them.
    fs::create_directories(root + "/own/Quilwright/Documents");
    fs::permissions(root + "/own/Quilwright", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    const sBuilt built = BuildSession(root + "/own", root + "/blocked");
    EXPECT_EQ(built.where, eDataFolder::kSession) << built.reason;
    EXPECT_TRUE(IsSameFolder(built.path, root + "/own/Quilwright/Documents")) << built.path;
    for (const char* level : {"/own/Quilwright", "/own/Quilwright/Documents"})
        EXPECT_EQ(Permissions(root + level), fs::perms::owner_all) << level;
}

// The shared temporary folder's fixed name for the user, taken first by
// another (a link, a folder open to all), does not keep the user out: a
// folder of the user's own made under a random name serves instead, and
// the next start finds that one again, for both roots.
TEST(RootPaths, TheSharedTemporaryFallbackCannotBeTakenInAdvance)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    cFileTestFolder folder;
    const std::string own = "Quilwright-" + std::to_string(getuid());
    fs::create_directories(folder / "planted/elsewhere");
    fs::create_directory_symlink(folder / "planted/elsewhere", folder / ("planted/" + own));
    fs::create_directories(folder / ("open/" + own));
    fs::permissions(folder / ("open/" + own), fs::perms::all);
    const std::regex randomName(own + "-[A-Za-z0-9]{6}");
    for (const char* shared : {"planted", "open"})
    {
        SCOPED_TRACE(shared);
        const sBuilt documents = BuildSession("", folder / shared);
        ASSERT_EQ(documents.where, eDataFolder::kSession) << documents.reason;
        const fs::path made = fs::path(documents.path).parent_path();
        EXPECT_TRUE(IsSameFolder(made.parent_path(), folder / shared)) << made;
        EXPECT_TRUE(std::regex_match(made.filename().string(), randomName)) << made;
        EXPECT_EQ(Permissions(made), fs::perms::owner_all);

        const sBuilt again = BuildSession("", folder / shared, "Temp");
        EXPECT_EQ(again.path, (made / "Temp").string());
        EXPECT_EQ(BuildSession("", folder / shared).path, documents.path);
    }
    EXPECT_TRUE(fs::is_empty(folder / "planted/elsewhere"));
}

// Another user held the fixed name at the start that made a folder of the
// user's under a random name, and frees it later: the next two starts keep
// to the folder that holds the user's work, for both roots, and make
// nothing under the fixed name.
TEST(RootPaths, TheFallbackStaysWithTheUsersWorkWhenAnotherUserFreesTheFixedName)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    cFileTestFolder folder;
    const std::string own = "Quilwright-" + std::to_string(getuid());
    const std::string shared = folder / "tmp";
    fs::create_directories(folder / "elsewhere");
    fs::create_directories(shared);
    fs::create_directory_symlink(folder / "elsewhere", shared + "/" + own);
    const sBuilt first = BuildSession("", shared);
    ASSERT_EQ(first.where, eDataFolder::kSession) << first.reason;
    const fs::path used = fs::path(first.path).parent_path();
    ASSERT_NE(used.filename(), own);
    folder.Write("tmp/" + used.filename().string() + "/Documents/GlobalSettings.dat", "the user's settings");

    fs::remove(shared + "/" + own);
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start) + " after the fixed name came free");
        EXPECT_EQ(BuildSession("", shared).path, first.path);
        EXPECT_EQ(BuildSession("", shared, "Temp").path, (used / "Temp").string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(shared + "/" + own)));
    }
    EXPECT_EQ(folder.Read("tmp/" + used.filename().string() + "/Documents/GlobalSettings.dat"), "the user's settings");
}

// Where several folders of the user's wait in the shared temporary folder,
// a start takes the one used last; among folders no start marked (made
// before starts marked them), the fixed name, which such a start always
// took when it could. A folder of the user's that cannot be used is left
// as it is and named, so no work is left behind unsaid.
TEST(RootPaths, TheFallbackTakesTheFolderOfTheUsersUsedLast)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    const std::string own = "Quilwright-" + std::to_string(getuid());
    const auto makeOwn = [](const std::string& path) {
        fs::create_directories(path + "/Documents");
        fs::permissions(path, fs::perms::owner_all);
    };
    struct sCase
    {
        const char* what;
        std::function<std::string(const std::string& shared)> place; // returns the folder expected
        const char* passedOver;
    };
    const sCase cases[] = {
        {"two unmarked folders",
         [&](const std::string& shared) {
             makeOwn(shared + "/" + own + "-aaaaaa");
             makeOwn(shared + "/" + own);
             return shared + "/" + own;
         },
         nullptr},
        {"a marked random folder beside an unmarked fixed one",
         [&](const std::string& shared) {
             fs::create_directories(shared + "/elsewhere");
             fs::create_directory_symlink(shared + "/elsewhere", shared + "/" + own);
             const std::string marked = fs::path(BuildSession("", shared).path).parent_path().string();
             fs::remove(shared + "/" + own);
             makeOwn(shared + "/" + own);
             return marked;
         },
         nullptr},
        {"a folder of the user's open to others",
         [&](const std::string& shared) {
             makeOwn(shared + "/" + own + "-bbbbbb");
             fs::permissions(shared + "/" + own + "-bbbbbb", fs::perms::all);
             return shared + "/" + own;
         },
         "-bbbbbb (other users can write into it)"},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cFileTestFolder folder;
        const std::string shared = folder / "tmp";
        fs::create_directories(shared);
        const std::string expected = c.place(shared);
        for (int start = 1; start <= 2; ++start)
        {
            const sBuilt built = BuildSession("", shared);
            EXPECT_TRUE(IsSameFolder(built.path, expected + "/Documents")) << "start " << start << ": " << built.path;
            if (c.passedOver)
            {
                EXPECT_NE(built.reason.find(c.passedOver), std::string::npos) << built.reason;
            }
        }
    }
}

TEST(RootPaths, ProgramRootsAreBesideTheRunningProgramAndComputedOnce)
{
    const std::string program = GetProgramFolderPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(std::string(GetResourceFolderPath()), program + "/Resource");
    EXPECT_EQ(std::string(GetAssetsFolderPath()), program + "/Resource/Assets");
    EXPECT_EQ(std::string(GetCodeFolderPath()), program + "/code");
    EXPECT_EQ(GetResourceFolderPath(), GetResourceFolderPath());
}

TEST(TempFiles, ScratchFilesLiveInTheTempMount)
{
    cFileTestFolder folder;
    folder.Write("Temp/.keep", "");
    ClearDeletableRoots();
    AddDeletableRoot((folder / "Temp").c_str());
    cFileSystemRegistry registry;
    registry.Mount(new File::cFileSystemDisk("Tmp", (folder / "Temp").c_str()));

    folder.Write("Temp/Sample.tmp", "old and longer");
    File::cFile* out = OpenTempFile("Sample.tmp", false);
    ASSERT_NE(out, nullptr);
    out->Write("new", 3);
    delete out;
    File::cFile* in = OpenTempFileRead("Sample.tmp");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetLength(), 3);
    delete in;
    EXPECT_TRUE(DeleteTempFile("Sample.tmp"));
    EXPECT_FALSE(folder.Exists("Temp/Sample.tmp"));
    ClearDeletableRoots();
}

TEST(ProgramFileSystems, StartUpMountsSixAndMakesOnlyTheDataFolders)
{
    // The data roots are computed once per process: one data home serves
    // every run of this test.
    static const cFileTestFolder folder;
    const std::string dataHome = folder / "data";
    const cScopedEnv home("XDG_DATA_HOME", dataHome.c_str());
    ClearDeletableRoots();

    MountProgramFileSystems();
    ASSERT_NE(gFileSystemRegistry, nullptr);
    std::vector<std::string> names;
    for (File::cFileSystem* fs = gFileSystemRegistry->FindFileSystem(""); fs; fs = fs->GetNext())
        names.push_back(fs->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Native", "Res", "Doc", "Tmp", "Assets", "Code"}));
    EXPECT_EQ(std::string(GetDocumentsFolderPath()), dataHome + "/Quilwright/Documents");
    EXPECT_EQ(std::string(GetTempFolderPath()), dataHome + "/Quilwright/Temp");

    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataHome))
        made.push_back(entry.path().string().substr(dataHome.size()));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"/Quilwright", "/Quilwright/Documents", "/Quilwright/Temp"}));

    // Only the documents and temporary folders are deletable.
    folder.Write("data/Quilwright/Temp/scratch.wav", "s");
    EXPECT_TRUE(gFileSystemRegistry->FindFileSystem("Tmp")->Delete("scratch.wav"));
    EXPECT_FALSE(gFileSystemRegistry->FindFileSystem("Res")->Delete("Fonts"));

    ShutdownProgramFileSystems();
    EXPECT_EQ(gFileSystemRegistry, nullptr);
    EXPECT_FALSE(DeleteFileOrDirectory((dataHome + "/Quilwright/Temp/none").c_str())) << "the roots go at shutdown";
}
