#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FrameTiming.h"
#include "ui/PressRepeat.h"

namespace
{
constexpr cRepeatPace kArrowPace = {20, 6, 80};

class PressRepeatTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFrameTiming(60.0f); }
};

// A press steps once, at the first tick or at a release read before any
// frame; a slide onto the other arrow starts without a step. Each script is
// a row of p (press), s (slide), t (a frame's tick) and r (the release).
TEST_F(PressRepeatTest, APressStepsOnceWhicheverOfATickAndTheReleaseComesFirst)
{
    const struct
    {
        const char* script;
        std::vector<uint32_t> steps; // what each t and r took
    } cases[] = {
        {"pr", {1}},  {"ptr", {1, 0}},  {"prt", {1, 0}},  {"pttr", {1, 0, 0}},
        {"psr", {0}}, {"pstr", {0, 0}}, {"prpr", {1, 1}},
    };
    for (const auto& c : cases)
    {
        cPressRepeat repeat;
        std::vector<uint32_t> steps;
        for (const char* action = c.script; *action; ++action)
        {
            if (*action == 'p')
                repeat.Press(kArrowPace.firstRate);
            else if (*action == 's')
                repeat.Slide(kArrowPace.firstRate);
            else if (*action == 't')
                steps.push_back(repeat.Tick(kArrowPace));
            else
                steps.push_back(repeat.Release());
        }
        EXPECT_EQ(steps, c.steps) << c.script;
    }
}

// Held, the repeat ticks every other frame at 60 frames a second, takes the
// second step about a third of a second after the first, and comes ever
// closer; the widest spin range's pace runs the rate to its limit without
// the count wrapping.
TEST_F(PressRepeatTest, AHeldPressQuickensToItsLimit)
{
    cPressRepeat repeat;
    repeat.Press(kArrowPace.firstRate);
    std::vector<int> stepFrames;
    for (int frame = 0; frame < 600; ++frame)
        for (uint32_t step = repeat.Tick(kArrowPace); step > 0; --step)
            stepFrames.push_back(frame);
    ASSERT_GE(stepFrames.size(), 3u);
    EXPECT_EQ(stepFrames[0], 0);
    EXPECT_EQ(stepFrames[1], 22);
    for (size_t i = 1; i < stepFrames.size(); ++i)
        EXPECT_EQ(stepFrames[i] % 2, 0) << "steps come on ticks only";
    const int lastGap = stepFrames.back() - stepFrames[stepFrames.size() - 2];
    EXPECT_LE(lastGap, 8) << "at the top, 80/256 of a step a tick";

    const cRepeatPace widest = {40, 20, 0xffffff00u};
    repeat.Press(widest.firstRate);
    uint32_t steps = 0;
    for (int frame = 0; frame < 4000; ++frame)
        steps = std::max(steps, repeat.Tick(widest));
    EXPECT_EQ(steps, 0xffffffu);
}
} // namespace
