#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "ProgramTrial.h"

// The help box of a new user's first starts, in the real program: it comes
// at the first three starts and not after, closed with its X, however each
// run ends: its window closed as the desktop closes it, or the program
// killed, as a crash or a power cut ends it.
namespace
{
// Inside the help box, a light panel below the song position; its X; a
// pad far right of it, light on the new project's pad page, shaded while
// the help box shows.
constexpr int kBoxX = 512, kBoxY = 125;
constexpr int kCloseX = 377, kCloseY = 57;
constexpr int kShadedX = 932, kShadedY = 130;

bool IsPale(const cRGB& c) { return c.r > 180 && c.g > 180 && c.b > 180; }

const cTrialPage kHelpBox = {"the help box", [](const cScreenshot& shot) {
                                 return IsPale(shot.At(kBoxX, kBoxY)) && !IsPale(shot.At(kShadedX, kShadedY));
                             }};

class IntroHelpTrialTest : public cProgramTrial
{
protected:
    IntroHelpTrialTest() : cProgramTrial("intro-help-trial", "intro-help-trial") {}

    std::string Settings() const
    {
        std::ifstream in(Documents("GlobalSettings.dat"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
} // namespace

TEST_F(IntroHelpTrialTest, TheHelpBoxComesAtTheFirstThreeStartsOnlyHoweverEachRunEnds)
{
    // An installed program that has never shown the help, with nothing to load.
    std::ofstream(Documents("GlobalSettings.dat"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Root FileVersion=\"1.000000\" RecentProject=\"\" AutoSaved=\"false\" InstallerVersion=\"9\" "
           "IntroHelp=\"0\"/>\n";
    const struct
    {
        const char* name;
        bool helpBox;
        bool killed;
    } starts[] = {
        {"the first start, closed", true, false},
        {"the second start, killed", true, true},
        {"the third start, killed", true, true},
        {"the fourth start", false, false},
    };
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.name);
        const std::unique_ptr<cProgram> program = StartProgram();
        ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
        const std::string shot = ShotName(start.name);
        if (start.helpBox)
        {
            ASSERT_TRUE(WaitForPage(kHelpBox));
            StillShot(shot);
            ASSERT_TRUE(TapUntil(kCloseX, kCloseY, [&] { return !kHelpBox.shows(Shot("probe")); }))
                << "its X left the help box up";
        }
        else
            EXPECT_FALSE(kHelpBox.shows(StillShot(shot))) << "the help box came again";
        if (!start.killed)
        {
            ASSERT_NO_FATAL_FAILURE(Close(*program));
            continue;
        }
        program->Signal(SIGKILL);
        ASSERT_TRUE(program->WaitForExit(kExitSeconds)) << "still running " << kExitSeconds << " s after SIGKILL";
    }
    EXPECT_NE(Settings().find("IntroHelp=\"3\""), std::string::npos) << Settings();
}
