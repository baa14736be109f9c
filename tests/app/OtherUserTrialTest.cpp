#include <gtest/gtest.h>

#include "ProgramProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Two real users of one machine. B gets in first: B owns the folder the
// program sits in, makes the runtime folder A's session names before
// anything else does, takes A's name in the shared temporary folder, and
// puts links to A's own file where A's settings would be saved. A's
// program keeps its documents in a folder of A's alone, writes nothing
// where B could read or redirect it, leaves A's file as it was, and finds
// the same folder at its next start.
namespace
{
namespace fs = std::filesystem;

// A close finishes the work under way first, which a loaded machine may
// stretch to many seconds.
constexpr double kOtherExitSeconds = 30.0;
constexpr double kStartSeconds = 60.0;
constexpr const char* kSettings = "/Documents/GlobalSettings.dat";

[[nodiscard]] bool WaitUntil(const std::function<bool()>& done)
{
    for (int poll = 0; poll < int(kStartSeconds * 20); ++poll)
    {
        if (done())
            return true;
        usleep(50000);
    }
    return done();
}

int RunCommand(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += "'" + word + "' ";
    return std::system((line + ">/dev/null 2>&1").c_str());
}

// A user of the system, made for the test and removed with its home after.
class cSystemUser
{
public:
    explicit cSystemUser(const std::string& name) : mName(name)
    {
        if (geteuid() != 0)
            return;
        // Another test program may be adding a user at the same moment,
        // holding the user database's lock: try again.
        for (int attempt = 0; attempt < 20 && !getpwnam(name.c_str()); ++attempt)
            if (RunCommand({"useradd", "--create-home", "--shell", "/bin/sh", name}) != 0)
                usleep(100000);
        if (const passwd* entry = getpwnam(name.c_str()))
        {
            mUid = entry->pw_uid;
            mGid = entry->pw_gid;
            mHome = entry->pw_dir;
        }
    }
    ~cSystemUser()
    {
        for (int attempt = 0; attempt < 20 && getpwnam(mName.c_str()); ++attempt)
            if (RunCommand({"userdel", "--remove", mName}) != 0)
                usleep(100000);
    }

    bool Exists() const { return !mHome.empty(); }
    uid_t Uid() const { return mUid; }
    const std::string& Home() const { return mHome; }

    // Runs the work in a process of this user's; true when it succeeded.
    bool Do(const std::function<bool()>& work) const
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(setgroups(0, nullptr) == 0 && setresgid(mGid, mGid, mGid) == 0 && setresuid(mUid, mUid, mUid) == 0 &&
                          work()
                      ? 0
                      : 1);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // A script that starts the program as this user.
    std::string Launcher(const std::string& folder, const std::string& program) const
    {
        const std::string path = folder + "/as-" + mName;
        std::ofstream(path) << "#!/bin/sh\nexec setpriv --reuid=" << mUid << " --regid=" << mGid << " --clear-groups '"
                            << program << "' \"$@\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

private:
    std::string mName, mHome;
    uid_t mUid = 0;
    gid_t mGid = 0;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Plant(const std::string& folder, const std::string& target)
{
    std::error_code error;
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::all, error);
    fs::create_symlink(target, folder + "/GlobalSettings.dat", error);
    return !error;
}

// Every entry below the folder, links as their targets, so a change shows.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(entry.path().string() +
                          (entry.is_symlink() ? " -> " + fs::read_symlink(entry.path()).string() : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A folder of root's under the system's temporary folder that every user may
// enter: the build's own scratch folder may sit below one they cannot.
std::string SharedScratchFolder()
{
    std::string path = (fs::temp_directory_path() / "quil-other-user-XXXXXX").string();
    if (!mkdtemp(path.data()))
        return TestScratchFolder() + "/other-user";
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
}

class OtherUserTrialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "making two users of the machine needs root; the library's checks are tried in "
                            "test_base (RootPaths)";
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        ASSERT_TRUE(mA.Exists() && mB.Exists()) << "useradd could not make the trial's users";
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // The program beside its content in a folder of B's that anyone can
    // write into.
    std::string PlaceProgram()
    {
        const std::string folder = mFolder + "/program";
        fs::create_directories(folder);
        std::error_code error;
        fs::create_hard_link(BuildFile("bin/quilwright"), folder + "/quilwright", error);
        if (error)
            fs::copy_file(BuildFile("bin/quilwright"), folder + "/quilwright");
        // A copy, not a link: the build may sit in a folder the trial's users cannot enter.
        fs::copy(BuildFile("bin/Resource"), folder + "/Resource",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        EXPECT_EQ(chown(folder.c_str(), mB.Uid(), mB.Uid()), 0);
        fs::permissions(folder, fs::perms::all);
        return folder;
    }

    std::unique_ptr<cProgram> StartAsA(const std::string& launcher)
    {
        auto program =
            std::make_unique<cProgram>("-desktop",
                                       std::vector<std::string>{"SDL_VIDEODRIVER=offscreen", "HOME=" + mA.Home(),
                                                                "TMPDIR=" + mShared, "XDG_RUNTIME_DIR=" + mRuntime},
                                       "/proc", std::vector<std::string>{}, launcher);
        EXPECT_TRUE(program->Started());
        EXPECT_TRUE(program->WaitUntilStarted(kStartSeconds)) << program->ErrorOutput();
        return program;
    }

    // Starts A's program where only the shared temporary folder can hold
    // the documents, waits until it has saved its settings there and closes
    // it: the folder of A's it used, a random name beside A's fixed one.
    std::string StartAsAInSharedFolder(const std::string& launcher)
    {
        const std::regex usingShared("using (" + mShared + "/" + Own() + "[^/]*)/Documents for the Documents folder");
        const std::unique_ptr<cProgram> running = StartAsA(launcher);
        if (!running->Started() || running->HasExited())
            return "";
        // The line may reach its file a moment after the window is up.
        std::string said;
        EXPECT_TRUE(WaitUntil([&] {
            said = running->ErrorOutput();
            return std::regex_search(said, usingShared);
        })) << "the shared folder named on standard error";
        std::smatch found;
        EXPECT_TRUE(std::regex_search(said, found, usingShared)) << said;
        const std::string used = found.empty() ? "" : found.str(1);
        EXPECT_TRUE(std::regex_match(used, std::regex(".*/" + Own() + "-[A-Za-z0-9]{6}"))) << used;
        // The start saves the settings once its content is in place.
        EXPECT_TRUE(WaitUntil([&] { return fs::is_regular_file(fs::symlink_status(used + kSettings)); }))
            << "the settings were not kept in A's own folder: " << running->ErrorOutput();
        Close(*running);
        return used;
    }

    // A's fixed name in the shared temporary folder.
    std::string Own() const { return "Quilwright-" + std::to_string(mA.Uid()); }

    static void Close(cProgram& program)
    {
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.WaitForExit(kOtherExitSeconds))
            << "still running " << kOtherExitSeconds << " s after the signal";
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
    }

    const std::string mTag = std::to_string(getpid());
    const std::string mFolder = SharedScratchFolder();
    const std::string mShared = mFolder + "/tmp";
    const std::string mRuntime = mShared + "/runtime-a";
    cSystemUser mA{"quiltriala" + mTag};
    cSystemUser mB{"quiltrialb" + mTag};
};
} // namespace

TEST_F(OtherUserTrialTest, FoldersAnotherUserPlacedNeverTakeTheDocuments)
{
    const std::string canary = mA.Home() + "/canary.txt";
    ASSERT_TRUE(mA.Do([&] { return bool(std::ofstream(canary) << "A's own words"); }));
    const std::string program = PlaceProgram();
    fs::create_directories(mShared);
    fs::permissions(mShared, fs::perms::all | fs::perms::sticky_bit);
    const std::string own = Own();
    ASSERT_TRUE(mB.Do([&] {
        std::error_code error;
        fs::create_directories(mShared + "/b-elsewhere", error);
        fs::create_directory_symlink(mShared + "/b-elsewhere", mShared + "/" + own, error);
        return Plant(program + "/Documents", canary) && Plant(mRuntime + "/Quilwright/Documents", canary) && !error;
    }));
    fs::permissions(mRuntime, fs::perms::all);
    const std::vector<std::string> planted = Listing(mRuntime), besideProgram = Listing(program + "/Documents");

    const std::string launcher = mA.Launcher(mFolder, program + "/quilwright");
    std::string first;
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        const std::string used = StartAsAInSharedFolder(launcher);
        ASSERT_FALSE(HasFatalFailure());
        if (start == 1)
            first = used;
        EXPECT_EQ(used, first) << "the folder of the first start is found again";
    }

    struct stat status;
    ASSERT_EQ(lstat((first + kSettings).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, mA.Uid());
    ASSERT_EQ(lstat(first.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "closed to others";
    EXPECT_EQ(FileText(canary), "A's own words");
    EXPECT_EQ(Listing(mRuntime), planted) << "nothing written where B placed the runtime folder";
    EXPECT_EQ(Listing(program + "/Documents"), besideProgram) << "nothing written in B's folder";
    EXPECT_TRUE(fs::is_empty(mShared + "/b-elsewhere"));
}

// B holds A's fixed name in the shared temporary folder at A's first start,
// so A's documents go to a folder of A's with a random name; then B frees
// the name. A's next two starts keep to the folder that holds A's work and
// make nothing under the fixed name.
TEST_F(OtherUserTrialTest, TheDocumentsStayWhereTheyAreWhenAnotherUserFreesTheFixedName)
{
    const std::string program = PlaceProgram();
    fs::create_directories(mShared);
    fs::permissions(mShared, fs::perms::all | fs::perms::sticky_bit);
    const std::string fixed = mShared + "/" + Own();
    ASSERT_TRUE(mB.Do([&] { return fs::create_directory(fixed); }));
    const std::string launcher = mA.Launcher(mFolder, program + "/quilwright");
    const std::string first = StartAsAInSharedFolder(launcher);
    ASSERT_FALSE(HasFailure());
    const std::string work = first + "/Documents/User/Projects/Song.prj/Package.prj";
    ASSERT_TRUE(mA.Do([&] {
        fs::create_directories(fs::path(work).parent_path());
        return bool(std::ofstream(work) << "A's work");
    }));

    ASSERT_TRUE(mB.Do([&] { return fs::remove(fixed); }));
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start) + " after B freed the name");
        EXPECT_EQ(StartAsAInSharedFolder(launcher), first);
        EXPECT_FALSE(fs::exists(fs::symlink_status(fixed))) << "a folder was made under the fixed name";
    }
    EXPECT_EQ(FileText(work), "A's work");
}
