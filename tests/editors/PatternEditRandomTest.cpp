/*
 * Runs random edits on patterns and checks that the event pool ends at the count it started from.
 */
#include <gtest/gtest.h>

#include "RandomEdits.h"
#include "PatternEditExerciser.h"

TEST(PatternEditRandomTest, RandomEditsKeepThePatternItsViewsAndItsHistoryWhole)
{
    // The pool is static, so its count need not start at zero.
    const int32_t eventsBefore = cPatternEvent::GetPoolUsedCount();
    RunRandomEdits<cPatternEditExerciser>("pattern edit", {1, 2, 3, 4}, 2500,
                                          [](cPatternEditExerciser& exerciser) { exerciser.Fill(1000); });
    EXPECT_EQ(cPatternEvent::GetPoolUsedCount(), eventsBefore) << "events leaked or freed twice";
}
