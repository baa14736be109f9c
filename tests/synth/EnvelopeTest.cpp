/*
 * Runs a single envelope block by block and checks its level, its stage and the time it spends in
 * each stage. The tests change the parameter record directly, and the envelope reads it through a
 * pointer while it runs. Most of them count blocks until a stage ends or compare levels with the
 * closed formula of the curve. The last test leaves the envelope aside and checks that its
 * parameter record survives the XML form and both binary forms.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/RecordForms.h"
#include "instruments/synth/Envelope.h"

namespace
{
// About 2.9025 ms. Stage times below are turned into block counts by dividing by this.
constexpr float kBlockSeconds = 128.0f / 44100.0f;

class EnvelopeTest : public ::testing::Test
{
protected:
    // The envelope holds a pointer, so a test can change params between two blocks without
    // triggering again.
    EnvelopeTest() { envelope.params = &params; }

    // Blocks processed until the stage leaves `stage`, counting the block
    // that leaves it.
    int BlocksIn(int32_t stage, const float* modulation = nullptr)
    {
        // Returns 0 if the envelope is not in the given stage. The limit, about 48 minutes of
        // sound, stops the loop for a stage that does not end by itself.
        int blocks = 0;
        while (envelope.GetStage() == stage && blocks < 1000000)
        {
            envelope.Process(modulation, kBlockSeconds);
            ++blocks;
        }
        return blocks;
    }

    // Takes the envelope to its sustain stage.
    void Sustain()
    {
        // The order matters: waiting for the decay while the attack is still running would return
        // at once.
        envelope.Trigger();
        BlocksIn(cEnvelope::kStageAttack);
        BlocksIn(cEnvelope::kStageDecay);
    }

    cEnvelopeParams params;
    cEnvelope envelope;
};
} // namespace

TEST_F(EnvelopeTest, StageTimesFromTheKnobs)
{
    struct cCase
    {
        float knob;
        double attack, decay;
    };
    // The times grow with the cube of the knob: 0.001 + 9.999 * k^3 for the attack and 0.01 + 9.99
    // * k^3 for the decay. At 0.5 the cube is 0.125, which gives 1.250875 s and 1.25875 s.
    const cCase cases[] = {{0.0f, 0.001, 0.01}, {0.5f, 1.250875, 1.25875}, {1.0f, 10.0, 10.0}};
    for (const cCase& c : cases)
    {
        params = {};
        params.A = c.knob;
        params.D = c.knob;
        params.S = 0.5f;
        envelope.Trigger();
        const int attack = BlocksIn(cEnvelope::kStageAttack);
        // At knob 0 the attack takes about a third of a block, but a stage can't be left in less
        // than one, hence the lower bound.
        EXPECT_NEAR(attack, std::max(1.0, c.attack / kBlockSeconds), 1.0) << c.knob;
        // The decay starts in the block that ends the attack.
        const int decay = BlocksIn(cEnvelope::kStageDecay) + 1;
        EXPECT_NEAR(decay, c.decay / kBlockSeconds, 1.0) << c.knob;

        params.R = c.knob;
        envelope.Release();
        const int release = BlocksIn(cEnvelope::kStageRelease);
        // A release uses the decay's time formula but ends once 0.5% of its starting level is
        // left, which a straight line reaches at 0.995 of the time. At knob 0.5 that is about
        // 431.5 blocks.
        EXPECT_NEAR(release, 0.995 * c.decay / kBlockSeconds, 1.0) << c.knob;
    }
}

TEST_F(EnvelopeTest, ShortestStagesInBlocksOf128Frames)
{
    params.S = 0.0f;
    envelope.Trigger();
    // A 0: done within the first block, which goes straight into the decay.
    envelope.Process(nullptr, kBlockSeconds);
    EXPECT_EQ(envelope.GetStage(), cEnvelope::kStageDecay);
    // The decay is given the whole block, not what the attack left of it: 10 ms is 100 per second,
    // so the level is 1 - 0.29025 = 0.70975.
    EXPECT_NEAR(envelope.GetLevel(), 1.0f - 100.0f * kBlockSeconds, 1e-5f);

    // R 0 from sustain at 1: linear, idle on the fourth block, never below 0.
    params.S = 1.0f;
    Sustain();
    envelope.Release();
    // Each block takes 2.9025 / 10 of the starting level. After three blocks 0.12925 is left, less
    // than one more step, so the fourth has to stop at 0.
    const float expected[3] = {1.0f - 0.29025f, 1.0f - 0.5805f, 1.0f - 0.87075f};
    for (float level : expected)
    {
        envelope.Process(nullptr, kBlockSeconds);
        EXPECT_NEAR(envelope.GetLevel(), level, 1e-4f);
        EXPECT_EQ(envelope.GetStage(), cEnvelope::kStageRelease);
    }
    envelope.Process(nullptr, kBlockSeconds);
    EXPECT_EQ(envelope.GetStage(), cEnvelope::kStageIdle);
    EXPECT_EQ(envelope.GetLevel(), 0.0f);
}

TEST_F(EnvelopeTest, CurvedStages)
{
    params.Flags = cEnvelopeParams::kFlagCurvedDecay | cEnvelopeParams::kFlagCurvedRelease;
    params.D = 0.5f;
    params.S = 0.2f;
    envelope.Trigger();
    envelope.Process(nullptr, kBlockSeconds); // attack done; decay has run one block
    const float p = kBlockSeconds / 1.25875f;
    // p is the share of the decay time that one block covers, about 0.0023. The curve covers 1 -
    // 10^(-4p), or 0.021, of the way from 1 to 0.2, which gives about 0.9832.
    EXPECT_NEAR(envelope.GetLevel(), 1.0f + (0.2f - 1.0f) * (1.0f - std::pow(10.0f, -4.0f * p)), 1e-5f);

    params.R = 0.5f;
    Sustain();
    envelope.Release();
    const int release = BlocksIn(cEnvelope::kStageRelease);
    // 2.4^(-5p) falls below 0.005 at p of about 1.21.
    EXPECT_NEAR(release * kBlockSeconds / 1.25875, 1.2104, 0.003);
}

// Voices share the powers of their curved stages; what other envelopes ran
// between the blocks must not change a level by one bit.
TEST_F(EnvelopeTest, CurvedLevelsDoNotDependOnOtherEnvelopes)
{
    params.Flags = cEnvelopeParams::kFlagCurvedDecay | cEnvelopeParams::kFlagCurvedRelease;
    params.D = 0.3f;
    params.S = 0.4f;
    params.R = 0.3f;
    // Both runs use the same envelope. At knob 0.3 the release takes about 117 blocks, so one that
    // starts at block 200 is idle before block 400 and the second run triggers from the same state
    // as the first.
    const auto levels = [this](cEnvelope* others, int count) {
        std::vector<float> run;
        envelope.Trigger();
        for (int block = 0; block < 400; ++block)
        {
            if (block == 200)
                envelope.Release();
            run.push_back(envelope.Process(nullptr, kBlockSeconds));
            // The others advance by 2/3, 1, 4/3 and so on up to 25/3 of a block, so they need
            // different powers from the envelope under test.
            for (int i = 0; i < count; ++i)
                others[i].Process(nullptr, kBlockSeconds * float(i + 2) / 3.0f);
        }
        return run;
    };
    const std::vector<float> alone = levels(nullptr, 0);
    cEnvelope others[24];
    for (int i = 0; i < 24; ++i)
    {
        others[i].params = &params;
        others[i].Trigger();
        if (i % 2)
            others[i].Release();
    }
    const std::vector<float> among = levels(others, 24);
    ASSERT_EQ(alone.size(), among.size());
    // Comparing the bits is stricter than comparing floats, which would take 0 and -0 as equal.
    for (size_t block = 0; block < alone.size(); ++block)
        ASSERT_EQ(std::bit_cast<uint32_t>(alone[block]), std::bit_cast<uint32_t>(among[block])) << block;
}

TEST_F(EnvelopeTest, SustainFollowsItsSettingAndModulation)
{
    params.S = 0.6f;
    Sustain();
    EXPECT_FLOAT_EQ(envelope.Process(nullptr, kBlockSeconds), 0.6f);
    // Offsets are added to the knobs by position, with sustain at 2 and amount at 4. Sustain
    // becomes 0.6 + 0.7 = 1.3 and is limited to 1, while the amount of 1.25 is not limited.
    const float past[5] = {0.0f, 0.0f, 0.7f, 0.0f, 0.25f};
    EXPECT_FLOAT_EQ(envelope.Process(past, kBlockSeconds), 1.0f);
    EXPECT_FLOAT_EQ(envelope.GetAmount(), 1.25f);
    params.S = 0.3f;
    EXPECT_FLOAT_EQ(envelope.Process(nullptr, kBlockSeconds), 0.3f);
    EXPECT_FLOAT_EQ(envelope.GetAmount(), 1.0f);
}

TEST_F(EnvelopeTest, ReleaseDuringTheAttackStartsFromTheLevelReached)
{
    // Solves 0.001 + 9.999 * A^3 = 1 for the knob, about 0.464.
    params.A = std::cbrt((1.0f - 0.001f) / 9.999f); // a 1 s attack
    envelope.Trigger();
    envelope.Process(nullptr, 0.4f);
    EXPECT_NEAR(envelope.GetLevel(), 0.4f, 1e-4f);
    envelope.Release();
    params.R = 0.5f;
    // Half of the release time at knob 0.5, so half of the 0.4 reached is left. R was set after
    // Release() and still counts.
    envelope.Process(nullptr, 1.25875f * 0.5f);
    EXPECT_NEAR(envelope.GetLevel(), 0.2f, 1e-4f);
}

// Each stage's time follows its knob and offset block by block, also when
// they move in the middle of the stage.
TEST_F(EnvelopeTest, AStageTimeTurnedMidStageTakesEffectNextBlock)
{
    params.D = 1.0f; // 10 s
    params.S = 0.5f;
    params.R = 1.0f;
    envelope.Trigger();
    BlocksIn(cEnvelope::kStageAttack);
    EXPECT_EQ(envelope.GetStage(), cEnvelope::kStageDecay);
    params.D = 0.0f; // 10 ms: over in four blocks of 2.9 ms
    EXPECT_LE(BlocksIn(cEnvelope::kStageDecay), 4);

    envelope.Release();
    // Eight blocks are 23 ms, more than twice the shortest release, so still being in the stage
    // shows that the long setting is in use.
    for (int block = 0; block < 8; ++block)
        envelope.Process(nullptr, kBlockSeconds);
    EXPECT_EQ(envelope.GetStage(), cEnvelope::kStageRelease);
    // Position 3 is the release: 1 - 1 = 0 gives the 10 ms time without touching the knob.
    const float shorter[5] = {0.0f, 0.0f, 0.0f, -1.0f, 0.0f};
    EXPECT_LE(BlocksIn(cEnvelope::kStageRelease, shorter), 5);
}

TEST_F(EnvelopeTest, InvertReportsOneMinusTheLevel)
{
    params.Invert = 1;
    // Not triggered yet, so the level is 0 and its inverse 1.
    EXPECT_EQ(envelope.Process(nullptr, kBlockSeconds), 1.0f);
    params.S = 0.25f;
    Sustain();
    EXPECT_FLOAT_EQ(envelope.Process(nullptr, kBlockSeconds), 0.75f);
    EXPECT_FLOAT_EQ(envelope.GetLevel(), 0.25f);
}

TEST_F(EnvelopeTest, FormsRoundTrip)
{
    // All seven values differ, so two fields swapped in a form would show.
    cEnvelopeParams written{3, 0.125f, 0.25f, 0.5f, 0.75f, -0.5f, 1};
    const std::string xml = SaveRecordXml(written);
    EXPECT_NE(xml.find("Flags=\"3\""), std::string::npos);
    cEnvelopeParams fromXml{};
    ASSERT_TRUE(LoadRecordXml(xml, fromXml));
    EXPECT_EQ(std::memcmp(&fromXml, &written, sizeof written), 0);
    for (int legacy : {0, 1})
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(written, legacy);
        EXPECT_EQ(bytes.size(), legacy ? 28u : 32u);
        cEnvelopeParams read{};
        ASSERT_TRUE(LoadRecordBinary(bytes, read, legacy));
        EXPECT_EQ(std::memcmp(&read, &written, sizeof written), 0);
    }
    cEnvelopeParams p;
    for (int32_t field = cEnvelopeParams::kFieldA; field <= cEnvelopeParams::kFieldAmount; ++field)
    {
        p.SetParamFloat(field, 0.1f * float(field + 1));
        EXPECT_EQ(p.GetParamFloat(field), 0.1f * float(field + 1));
    }
    p.SetParamInt(cEnvelopeParams::kFieldInvert, 1);
    EXPECT_EQ(p.Invert, 1);
    // Invert is an integer field, and the float getter answers 0 for it even though it holds 1.
    EXPECT_EQ(p.GetParamFloat(cEnvelopeParams::kFieldInvert), 0.0f);
}
