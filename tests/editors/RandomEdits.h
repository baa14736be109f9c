#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ChoiceSource.h"

// A seeded generator's choices, for the randomised tests.
class cRandomChoices : public cChoiceSource
{
public:
    explicit cRandomChoices(uint32_t seed) : mRandom(seed) {}
    uint32_t Next(uint32_t range) override { return range ? uint32_t(mRandom() % range) : 0; }
    bool IsExhausted() const override { return false; }

private:
    std::mt19937 mRandom;
};

// An exerciser's random edits from each seed (QUIL_EDIT_SEED runs one of
// one's own choosing instead): filled, stepped, then every step undone and
// redone, whole after each; and edits among the steps.
template <class tExerciser, class tFill>
void RunRandomEdits(const char* name, std::vector<uint32_t> seeds, int steps, const tFill& fill)
{
    if (const char* seed = std::getenv("QUIL_EDIT_SEED"))
        seeds = {uint32_t(std::strtoul(seed, nullptr, 10))};
    for (uint32_t seed : seeds)
    {
        std::printf("%s seed %u\n", name, seed);
        cRandomChoices choices(seed);
        tExerciser exerciser(choices);
        fill(exerciser);
        for (int step = 0; step < steps; ++step)
            ASSERT_TRUE(exerciser.Step()) << "seed " << seed << " step " << step << " " << exerciser.GetFailure();
        ASSERT_TRUE(exerciser.UndoAllRedoAll()) << "seed " << seed << " " << exerciser.GetFailure();
        EXPECT_GT(exerciser.GetEditCount(), steps / 8) << "edits among the steps";
    }
}
