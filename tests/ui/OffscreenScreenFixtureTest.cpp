#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "ui/OffscreenScreenFixture.h"

namespace
{
// The fixture run outside the framework, as a test's set-up, frames and
// tear-down use it, so the failures it reports can be read.
class cScreenOnly : public OffscreenScreenFixture
{
public:
    using OffscreenScreenFixture::Frames;
    using OffscreenScreenFixture::StartScreen;
    using OffscreenScreenFixture::TearDown;
    void TestBody() override {}
};

// The failures one screen's set-up, two frames and tear-down report.
void RunAScreen(int width, int height, ::testing::TestPartResultArray& failures)
{
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    cScreenOnly screen;
    screen.StartScreen(width, height);
    screen.Frames(2);
    screen.TearDown();
}
} // namespace

// A frame larger than the shared surface takes the path of a window that
// cannot be made: the test fails once, saying why, and what its set-up
// goes on to do draws on nothing instead of crashing the whole program.
TEST(OffscreenScreenFixtureTest, AScreenWithoutAWindowFailsItsTestWithTheReasonAndLeavesTheNextScreenWhole)
{
    ::testing::TestPartResultArray failures;
    RunAScreen(2048, 768, failures);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("frame larger than the test surface"));
    EXPECT_EQ(gRenderer, nullptr) << "the stand-in renderer outlived its test";

    ::testing::TestPartResultArray next;
    RunAScreen(1024, 768, next);
    EXPECT_EQ(next.size(), 0) << "the screen after a failed one did not start";
}
