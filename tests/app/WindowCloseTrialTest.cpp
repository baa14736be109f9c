#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "ProgramTrial.h"
#include "WindowCloseMessage.h"

// One close of the window, as a desktop's close button sends it, ends the
// program at whatever moment of its start-up it comes: over the installer of
// a first start, while the recent project loads, over the question about a
// project that did not open, over the offer of an auto-save; over the cover
// fading after the load and the help box it hands over to. A dozen starts,
// each closed at a random moment of its own twelfth of the six seconds after
// the window maps, cover the whole start-up, its end included.
namespace
{
constexpr int kStarts = 12;
constexpr double kLatestClose = 6.0;
constexpr const char* kDemo = "User/Projects/Demos/Rock On.prj";

enum eStartUp
{
    kFirstStart,
    kRecentProject,
    kDidNotOpen,
    kAutoSaveOffer,
    kStartUpCount
};
constexpr const char* kStartUpNames[kStartUpCount] = {"first start", "recent project loading",
                                                      "\"Did Not Open\" question", "auto-save offer"};

class WindowCloseTrialTest : public cProgramTrial
{
protected:
    WindowCloseTrialTest() : cProgramTrial("close-trial", "close-trial") {}

    // The settings and the marks a start-up of that kind finds; with the
    // help box or without.
    void Prepare(eStartUp startUp, bool helpBox = false)
    {
        const bool installed = startUp != kFirstStart;
        std::ofstream(Documents("GlobalSettings.dat"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root FileVersion=\"1.000000\" RecentProject=\"" << kDemo
            << "\" AutoSaved=\"" << (startUp == kAutoSaveOffer ? "true" : "false") << "\""
            << (installed ? " InstallerVersion=\"9\"" : "") << " IntroHelp=\"" << (helpBox ? 0 : 5) << "\"/>\n";
        const std::string mark = mData + "/Quilwright/Temp/Opening Project.txt";
        std::filesystem::create_directories(mData + "/Quilwright/Temp");
        if (startUp == kDidNotOpen)
            std::ofstream(mark) << kDemo;
        else
            std::filesystem::remove(mark);
        // The offer comes from an auto-save the demo's folder holds.
        const std::string project = Documents(std::string(kDemo) + "/Package.prj");
        std::error_code absent;
        if (startUp == kAutoSaveOffer && std::filesystem::exists(project))
            std::filesystem::copy_file(project, project + ".as", std::filesystem::copy_options::overwrite_existing);
        else
            std::filesystem::remove(project + ".as", absent);
    }

    bool SendClose() { return SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow); }

    // A first start that runs to its end puts the demo in place.
    void Install()
    {
        Prepare(kFirstStart);
        const std::unique_ptr<cProgram> program = LaunchProgram();
        ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Documents(std::string(kDemo) + "/Package.sng")); },
                              kFirstStartSeconds))
            << "the installer put no demo in place";
        ASSERT_TRUE(SendClose());
        ASSERT_TRUE(program->WaitForExit(kFirstStartSeconds)) << program->ErrorOutput();
    }
};
} // namespace

TEST_F(WindowCloseTrialTest, OneCloseAtAnyMomentOfStartUpEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    std::uniform_real_distribution<double> withinItsTwelfth(0.0, kLatestClose / kStarts);
    for (int start = 0; start < kStarts; ++start)
    {
        const auto startUp = eStartUp(start % kStartUpCount);
        const bool helpBox = start / kStartUpCount % 2 == 0;
        const double moment = kLatestClose * start / kStarts + withinItsTwelfth(draw);
        SCOPED_TRACE("start " + std::to_string(start + 1) + " of " + std::to_string(kStarts) + " (seed " +
                     std::to_string(seed) + "): " + kStartUpNames[startUp] + (helpBox ? ", help box" : "") +
                     ", closed " + std::to_string(moment) + " s after the window showed");
        Prepare(startUp, helpBox);
        const std::unique_ptr<cProgram> program = LaunchProgram();
        ASSERT_FALSE(mWindow.empty()) << "no window: " << program->ErrorOutput();
        std::this_thread::sleep_for(std::chrono::duration<double>(moment));
        ASSERT_TRUE(SendClose()) << "the window was gone before the close: " << program->ErrorOutput();
        ASSERT_TRUE(program->WaitForExit(kFirstStartSeconds))
            << "one close left the program running; see " << KeepShot("still-running");
        EXPECT_EQ(program->ExitStatus(), 0) << program->ErrorOutput();
    }
}
