/*
 * Puts the song editor through random edits, then checks that the part and event pools are back at
 * their earlier counts.
 */
#include <gtest/gtest.h>

#include "RandomEdits.h"
#include "SongEditExerciser.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"

TEST(SongEditRandomTest, RandomEditsKeepTheSongItsViewsAndItsHistoryWhole)
{
    // The counts are compared with a starting value, not zero, so entries already in use do not
    // matter.
    const int32_t partsBefore = cPatternInstance::GetPoolUsedCount();
    const int32_t eventsBefore = cPatternEvent::GetPoolUsedCount();
    RunRandomEdits<cSongEditExerciser>("song edit", {1, 2, 3, 4, 5, 6, 7, 8}, 5000,
                                       [](cSongEditExerciser& exerciser) { exerciser.Fill(); });
    EXPECT_EQ(cPatternInstance::GetPoolUsedCount(), partsBefore) << "parts leaked or freed twice";
    EXPECT_EQ(cPatternEvent::GetPoolUsedCount(), eventsBefore) << "events leaked or freed twice";
}
