/*
 * Checks the scale table: names by index, step counts, in-scale semitones and the key layout data
 * of each step. Each test builds its own table on the stack, which registers itself as the shared
 * instance while it lives and is reached through GetScale. The expected values are written out by
 * hand, so reordering or editing a scale has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/ScaleTable.h"

namespace
{
std::vector<int32_t> InScale(const cScale& scale)
{
    // The count bounds the copy; as a vector, a wrong length fails the comparison as well as a
    // wrong note.
    return std::vector<int32_t>(scale.GetInScaleSemitones(), scale.GetInScaleSemitones() + scale.GetInScaleCount());
}
} // namespace

TEST(ScaleTableTest, ThirtyScalesInOrder)
{
    // Too many names fail to compile; too few leave null entries, which EXPECT_STREQ reports as
    // mismatches.
    const char* const names[cScaleTable::kScaleCount] = {
        "Off",         "Chromatic",  "Major",     "Major Pentatonic", "Minor",    "Minor Pentatonic", "Major Blues",
        "Minor Blues", "Dorian",     "Ionian",    "Phrygian",         "Lydian",   "Mixolydian",       "Aeolian",
        "Locrian",     "Diminished", "Wholetone", "Klezmer",          "Ryukyu",   "Japanese",         "Spanish",
        "Gypsy",       "Arabian",    "Egyptian",  "Hawaiian",         "Balinese", "Minor 3rd",        "3rd",
        "4th",         "5th"};
    cScaleTable table;
    EXPECT_EQ(cScaleTable::GetInstance(), &table);
    for (int32_t i = 0; i < cScaleTable::kScaleCount; ++i)
        EXPECT_STREQ(table.GetScale(i)->GetName(), names[i]) << i;
    // The valid indices are 0 to 29, so 30 is the first one past the end.
    EXPECT_EQ(table.GetScale(30), nullptr);
    EXPECT_EQ(table.GetScale(-1), nullptr);
}

TEST(ScaleTableTest, StepCountsAndSemitones)
{
    struct cCase
    {
        int32_t index;
        // In each case this is inScale plus outOfScale: scale 0 keeps all 12 steps, 7 in and 5
        // out, while scale 2 has only its 7 notes.
        int32_t steps;
        int32_t inScale;
        int32_t outOfScale;
        std::vector<int32_t> semitones;
    };
    const cCase cases[] = {
        {0, 12, 7, 5, {0, 2, 4, 5, 7, 9, 11}},
        {1, 12, 12, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {2, 7, 7, 0, {0, 2, 4, 5, 7, 9, 11}},
        {9, 7, 7, 0, {0, 2, 4, 5, 7, 9, 11}},
        {15, 8, 8, 0, {0, 2, 3, 5, 6, 8, 9, 11}},
        {26, 4, 4, 0, {0, 3, 6, 9}},
        {29, 2, 2, 0, {0, 7}},
    };
    cScaleTable table;
    for (const cCase& c : cases)
    {
        // Dereferenced unchecked, so a case index must stay within 0 to 29.
        const cScale& scale = *table.GetScale(c.index);
        EXPECT_EQ(scale.GetStepCount(), c.steps) << c.index;
        EXPECT_EQ(scale.GetInScaleCount(), c.inScale) << c.index;
        EXPECT_EQ(scale.GetOutOfScaleCount(), c.outOfScale) << c.index;
        EXPECT_EQ(InScale(scale), c.semitones) << c.index;
    }
    // Separate entries, the same notes.
    EXPECT_NE(table.GetScale(2), table.GetScale(9));
}

TEST(ScaleTableTest, PianoLayoutPlacesEveryKey)
{
    // Steps 8 and 9 share position 5; only their texture rows, 1/3 and 0, and their inScale flags
    // tell them apart here.
    const float positions[12] = {0, 0.85f, 1, 2.15f, 2, 3, 3.85f, 4, 5, 5, 6.15f, 6};
    const float rows[12] = {0, 0, 0, 0.666667f, 0, 0, 0, 0, 0.333333f, 0, 0.666667f, 0};
    const uint8_t inScale[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    cScaleTable table;
    const cScaleStep* steps = table.GetScale(0)->GetSteps();
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(steps[i].semitone, i);
        EXPECT_EQ(steps[i].inScale, inScale[i]) << i;
        EXPECT_FLOAT_EQ(steps[i].keyPosition, positions[i]) << i;
        // The expected thirds are rounded to six decimals: 0.666667 is about 3.3e-7 from 2/3, more
        // than the four ULPs EXPECT_FLOAT_EQ allows.
        EXPECT_NEAR(steps[i].textureRow, rows[i], 1e-6f) << i;
    }
    // Every other scale's keys are full width, one per position.
    const cScale& lydian = *table.GetScale(11);
    for (int32_t k = 0; k < lydian.GetStepCount(); ++k)
    {
        EXPECT_EQ(lydian.GetSteps()[k].keyPosition, float(k));
        EXPECT_EQ(lydian.GetSteps()[k].textureRow, 0.0f);
    }
}

TEST(ScaleTableTest, DestroyingClearsTheInstance)
{
    {
        // The inner scope ends the table's life before the instance is read.
        cScaleTable table;
    }
    EXPECT_EQ(cScaleTable::GetInstance(), nullptr);
}
