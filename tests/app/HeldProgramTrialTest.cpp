#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ProgramTrial.h"

// The trials' waits on a held program: one that runs out is a failure that
// says what it waited for and how far the program got, never a screen
// looked at afterwards as if the wait had ended.
namespace
{
class HeldProgramTrialTest : public cProgramTrial
{
protected:
    HeldProgramTrialTest() : cProgramTrial("held-trial", "held-trial") {}

    // The count in "<count> <what>" of a wait's message; -1 without one.
    static int CountBefore(const std::string& message, const std::string& what)
    {
        std::smatch match;
        if (!std::regex_search(message, match, std::regex("([0-9]+) " + what)))
            return -1;
        return std::stoi(match[1].str());
    }
};
} // namespace

TEST_F(HeldProgramTrialTest, AWaitThatRunsOutSaysWhatItWaitedForAndHowFarTheProgramGot)
{
    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    {
        cHold hold(*program);
        // Let run a frame at a time for five frames, for what never comes.
        const ::testing::AssertionResult stepped = StepUntil(
            hold, "a state that never comes", [] { return false; }, 5);
        EXPECT_FALSE(stepped);
        EXPECT_THAT(stepped.message(), ::testing::HasSubstr("for a state that never comes: it never came"));
        EXPECT_EQ(CountBefore(stepped.message(), "of the program's frames"), 5) << stepped.message();

        // Held, the program writes no audio.
        const size_t written = Frames();
        const ::testing::AssertionResult heard = WaitForFrames(written + size_t(kTrialSampleRate), 1.0);
        EXPECT_FALSE(heard);
        EXPECT_THAT(heard.message(), ::testing::HasSubstr("the program's audio to reach frame " +
                                                          std::to_string(written + size_t(kTrialSampleRate))));
    }
    // Let go, it plays on.
    EXPECT_TRUE(WaitForFrames(Frames() + size_t(kTrialSampleRate)));
    Close(*program);
}
