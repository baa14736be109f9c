#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "ProgramTrial.h"
#include "ScratchFolderLacks.h"

// What the program tells on its alert, tried as a user meets it: documents
// kept beside the program because the data home cannot hold them (here a
// file where the folder should be), or in a folder of the session when the
// program's folder cannot either, and a Temp folder nothing can hold, said
// at start before the main screens;
// the manual asked for by holding the status bar's screen where the
// desktop's opener fails at once. OK closes the alert and the program goes on.
namespace
{
// The status bar's screen; inside the desktop alert's body, left of where the
// intro help would lie, light while the alert shows and over a dark page
// otherwise; the alert's OK.
constexpr int kScreenX = 300, kScreenY = 15;
constexpr int kAlertBodyX = 320, kAlertBodyY = 150;
constexpr int kAlertOKX = 668, kAlertOKY = 194;

bool IsAlertGrey(const cRGB& c) { return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }

class AlertTrialTest : public cProgramTrial
{
protected:
    AlertTrialTest() : cProgramTrial("alert-trial", "alert-trial") {}

    void TearDown() override
    {
        std::filesystem::remove_all(mData + "-program");
        cProgramTrial::TearDown();
    }

    bool AlertShown() { return IsAlertGrey(Pixel(Shot("probe"), kAlertBodyX, kAlertBodyY)); }
    bool CloseAlert()
    {
        return TapUntil(kAlertOKX, kAlertOKY, [&] { return !AlertShown(); });
    }

    // The program, linked into a folder of the trial's with its content
    // beside it, so the documents it keeps beside itself are the trial's;
    // copied where the folder makes no link (exFAT through FUSE).
    std::string PlaceProgram()
    {
        namespace fs = std::filesystem;
        const fs::path folder = mData + "-program";
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::error_code error;
        fs::create_hard_link(BuildFile("bin/quilwright"), folder / "quilwright", error);
        if (error)
            fs::copy_file(BuildFile("bin/quilwright"), folder / "quilwright");
        fs::create_directory_symlink(BuildFile("bin/Resource"), folder / "Resource", error);
        if (error)
            fs::copy(BuildFile("bin/Resource"), folder / "Resource", fs::copy_options::recursive);
        return folder.string();
    }

    // An opener first on the path that notes the address and fails as one
    // does that finds nothing to open it with.
    std::string InstallFailingOpener()
    {
        const std::string folder = mData + "/bin";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << Asked() << "'\nexit 3\n";
        std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
        return folder;
    }
    std::string Asked() const { return mData + "/asked.txt"; }

    // True when the program's output says it uses the folder for its
    // Documents. The program may name a folder by its resolved path or by the
    // one it was given, which differ in a checkout reached through a link:
    // the folders are compared, not their spellings.
    static bool SaysDocumentsIn(const std::string& said, const std::string& folder)
    {
        const std::string lead = "using ", tail = " for the Documents folder";
        const size_t end = said.find(tail);
        const size_t start = end == std::string::npos ? std::string::npos : said.rfind(lead, end);
        if (start == std::string::npos)
            return false;
        std::error_code error;
        return std::filesystem::equivalent(said.substr(start + lead.size(), end - start - lead.size()), folder, error);
    }
};

TEST_F(AlertTrialTest, DocumentsBesideTheProgramAreToldAtStart)
{
    // The program takes a folder to fall back to only as the user's own.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    const std::string folder = PlaceProgram();
    std::filesystem::remove_all(mData);
    std::ofstream(mData) << "a file where the data home should be";
    // The alert comes before the main screen.
    const std::unique_ptr<cProgram> program = LaunchProgram("-desktop", {}, {}, folder + "/quilwright");
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();

    ASSERT_TRUE(WaitUntil([&] { return AlertShown(); })) << "nothing said of the data folder";
    Shot("data-folder-1-told");
    EXPECT_TRUE(SaysDocumentsIn(program->ErrorOutput(), folder + "/Documents")) << program->ErrorOutput();
    ASSERT_TRUE(CloseAlert()) << "OK left the alert up";
    EXPECT_TRUE(WaitUntilUncovered()) << "the main screen never showed";
    Shot("data-folder-2-after-ok");

    Close(*program);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Documents/GlobalSettings.dat")) << "the settings kept beside it";
}
// An installed program's folder is read-only, like the data home here: the
// documents go to a folder of the session, which the program's own alert
// names with the folder that could not be used, and the program works on.
TEST_F(AlertTrialTest, WithNoDataFolderAtAllTheSessionsFolderIsToldInTheWindow)
{
    // The program takes a folder to fall back to only as the user's own.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kOwnFiles);
    const std::string folder = PlaceProgram();
    for (const char* blocked : {"/Documents", "/Temp"})
        std::ofstream(folder + blocked) << "a file where the folder should be";
    std::filesystem::remove_all(mData);
    std::ofstream(mData) << "a file where the data home should be";
    const std::string session = mData + "-run";
    std::filesystem::create_directories(session);
    const std::unique_ptr<cProgram> program =
        LaunchProgram("-desktop", {"XDG_RUNTIME_DIR=" + session}, {}, folder + "/quilwright");
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();

    ASSERT_TRUE(WaitUntil([&] { return AlertShown(); })) << "nothing said of the data folder in the window";
    Shot("session-folder-1-told");
    EXPECT_TRUE(SaysDocumentsIn(program->ErrorOutput(), session + "/Quilwright/Documents")) << program->ErrorOutput();
    ASSERT_TRUE(CloseAlert()) << "OK left the alert up";
    EXPECT_TRUE(WaitUntilUncovered()) << "the main screen never showed";

    Close(*program);
    EXPECT_TRUE(std::filesystem::exists(session + "/Quilwright/Documents/GlobalSettings.dat")) << "the settings kept";
    std::filesystem::remove_all(session);
}

// Only the Temp folder can be kept nowhere: the window says so, and what is
// said is what cannot be done; projects and settings are saved as ever.
TEST_F(AlertTrialTest, WithNoTempFolderTheWindowSaysWhatCannotBeDone)
{
    const std::string folder = PlaceProgram();
    std::ofstream(folder + "/Temp") << "a file where the folder should be";
    std::ofstream(mData + "/Quilwright/Temp") << "a file where the folder should be";
    const std::string blocked = mData + "/blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    const std::unique_ptr<cProgram> program =
        LaunchProgram("-desktop", {"XDG_RUNTIME_DIR=" + blocked, "TMPDIR=" + blocked}, {}, folder + "/quilwright");
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();

    ASSERT_TRUE(WaitUntil([&] { return AlertShown(); })) << "nothing said of the Temp folder in the window";
    Shot("temp-folder-1-told");
    const std::string said = program->ErrorOutput();
    EXPECT_NE(said.find("no folder can hold the Temp folder, so sample edits cannot be undone"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("projects and settings cannot be saved"), std::string::npos) << said;
    ASSERT_TRUE(CloseAlert()) << "OK left the alert up";
    EXPECT_TRUE(WaitUntilUncovered()) << "the main screen never showed";

    std::filesystem::remove(Documents("GlobalSettings.dat"));
    Close(*program);
    EXPECT_TRUE(std::filesystem::exists(Documents("GlobalSettings.dat"))) << "the settings saved";
}

TEST_F(AlertTrialTest, AFailedOpenerIsToldOnTheAlert)
{
    const std::unique_ptr<cProgram> program = StartProgram("-desktop", {"PATH=" + InstallFailingOpener()});
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    ASSERT_FALSE(AlertShown()) << "an alert before anything was asked";

    // A second's hold opens the manual: held until it is asked for, as a
    // busy program may take the press late.
    Input(MoveTo(kScreenX, kScreenY) + " sleep 0.1 mousedown 1");
    const bool requested = WaitUntil([&] { return std::filesystem::exists(Asked()); });
    Input("mouseup 1");
    ASSERT_TRUE(requested) << "the hold asked for nothing; see " << KeepShot("manual-0-no-request");
    ASSERT_TRUE(WaitUntil([&] { return AlertShown(); }))
        << "no alert after the opener failed: " << program->ErrorOutput();
    Shot("manual-1-not-opened");
    std::ifstream asked(Asked());
    const std::string address((std::istreambuf_iterator<char>(asked)), std::istreambuf_iterator<char>());
    EXPECT_EQ(address.rfind("file://", 0), 0u) << address;
    EXPECT_NE(program->ErrorOutput().find("couldn't open " + address + ": xdg-open failed with status 3"),
              std::string::npos)
        << program->ErrorOutput();

    ASSERT_TRUE(CloseAlert()) << "OK left the alert up";

    Close(*program);
}
} // namespace
