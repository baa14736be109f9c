/*
 * Checks a single mixer strip on its own, with no mixer around it. A test sets the strip's inputs
 * (level, enabled, working volume, working pan) and calls UpdateGains, which computes a target
 * gain for each side; with false the current gains stay behind for a ramp, with true they jump to
 * the targets. Other paths into the same gains, SetEnabled and Serialise, are checked for whether
 * they ramp or jump. Strips are built with a null owner except where ownership or the display name
 * is what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/Instrument.h"
#include "MixerTestUtil.h"
#include "mixer/MixerChannel.h"

namespace
{
// An instrument that owns mixer strips as the instruments do.
class cStripOwner : public cInstrument
{
public:
    // Strip i is built with i as its output index, so its place in the instrument and its output
    // agree. The strips are handed over to AddChannel and not deleted here.
    explicit cStripOwner(int strips)
    {
        for (int i = 0; i < strips; ++i)
            AddChannel(new cMixerChannel(cMixerChannel::kKindInstrument, 2.4f, this, i));
    }
    void Select() override {}
};
} // namespace

// A new strip already carries the gains of volume 0.79 at the centre pan,
// 2^-4(1 - 0.79) x 0.75 of its level on each side, with nothing to ramp.
TEST(MixerChannelTest, StartsAtTheDefaultGainsWithoutARamp)
{
    const struct
    {
        int32_t kind;
        // Scales both gains: 2.4 x 2^-0.84 x 0.75 is about 1.005558, so an instrument at its
        // defaults passes at nearly its own level.
        float level;
    } cases[] = {
        {cMixerChannel::kKindInstrument, 2.4f}, {cMixerChannel::kKindReturn, 1.2f}, {cMixerChannel::kKindMaster, 0.9f}};
    for (const auto& c : cases)
    {
        cMixerChannel channel(c.kind, c.level, nullptr, 0);
        const float expected = c.level * std::pow(2.0f, -4.0f * (1.0f - 0.79f)) * 0.75f;
        EXPECT_NEAR(channel.targetGainLeft, expected, 1e-6f) << c.kind;
        // Exact, unlike the check above: the centre pan gives both sides the same factor, so even
        // the last bit agrees. Current equal to target is what leaves the first block nothing to
        // ramp.
        EXPECT_EQ(channel.targetGainRight, channel.targetGainLeft);
        EXPECT_EQ(channel.currentGainLeft, channel.targetGainLeft);
        EXPECT_EQ(channel.currentGainRight, channel.targetGainLeft);
        EXPECT_EQ(channel.volume, 0.79f);
        EXPECT_EQ(channel.pan, 0.5f);
        EXPECT_EQ(channel.enabled, 1);
        // All three kinds are built with index 0 here and get the same pair of parameter indices.
        EXPECT_EQ(channel.volumeParamIndex, 1);
        EXPECT_EQ(channel.panParamIndex, 2);
    }
}

TEST(MixerChannelTest, ReturnsAndTheMasterOwnABlockInstrumentOutputsNone)
{
    cMixerChannel input(cMixerChannel::kKindInstrument, 2.4f, nullptr, 1);
    // An instrument's strip starts with a null block of zero frames, so its samples must not be
    // touched until a buffer is described for it.
    EXPECT_EQ(input.buffer.data, nullptr);
    EXPECT_EQ(input.buffer.frames, 0u);
    for (int32_t kind : {cMixerChannel::kKindReturn, cMixerChannel::kKindMaster})
    {
        cMixerChannel channel(kind, 1.0f, nullptr, 0);
        ASSERT_NE(channel.buffer.data, nullptr);
        EXPECT_EQ(channel.buffer.format, uint32_t(kAudioFormatFloat));
        EXPECT_EQ(channel.buffer.reserved, 1u);
        EXPECT_EQ(channel.buffer.frames, 128u);
        EXPECT_EQ(channel.buffer.channels, 2u);
        // 128 frames x 2 channels x 4 bytes of float. That is 256 floats, so index 255 below is
        // the right sample of the last frame.
        EXPECT_EQ(channel.buffer.bytes, 1024u);
        channel.buffer.Floats()[255] = 1.0f; // the whole block is the strip's
    }
}

TEST(MixerChannelTest, AnInstrumentOwnsItsStrips)
{
    cStripOwner owner(3);
    ASSERT_EQ(owner.GetChannelCount(), 3);
    // GetChannel hands back the base type; the cast holds because cStripOwner adds nothing but
    // cMixerChannel objects.
    const cMixerChannel* last = static_cast<const cMixerChannel*>(owner.GetChannel(2));
    EXPECT_EQ(last->owner, &owner);
    EXPECT_EQ(last->outputIndex, 2);
    EXPECT_EQ(last->kind, cMixerChannel::kKindInstrument);
}

// The master trades its fourth slot for a RETURNS node between SLOT1 and SLOT2, so an effect in
// its first slot sits ahead of that node and the others after it. The order of the list matters as
// well as its content.
TEST(MixerChannelTest, InsertRackByKind)
{
    const struct
    {
        int32_t kind;
        const char* nodes;
    } cases[] = {{cMixerChannel::kKindInstrument, "IN SLOT1 SLOT2 SLOT3 SLOT4 OUT "},
                 {cMixerChannel::kKindReturn, "IN SLOT1 SLOT2 SLOT3 SLOT4 OUT "},
                 {cMixerChannel::kKindMaster, "IN SLOT1 RETURNS SLOT2 SLOT3 OUT "}};
    for (const auto& c : cases)
    {
        cMixerChannel channel(c.kind, 1.0f, nullptr, 0);
        std::string names;
        // A null next node ends the list. A space follows every name, the last one included, which
        // is why the expected strings end in one.
        for (const cEffectRackNode* node = channel.insertRack.GetFirst(); node; node = node->GetNext())
            names += std::string(node->GetName().CStr()) + " ";
        EXPECT_EQ(names, c.nodes) << c.kind;
    }
    cMixerChannel master(cMixerChannel::kKindMaster, 0.9f, nullptr, 0);
    EXPECT_EQ(master.insertRack.FindNode("RETURNS")->GetKind(), 24);
    EXPECT_EQ(master.insertRack.FindNode("SLOT2")->GetKind(), 52);
}

// From 0.2 up the volume's gain is 2^(-4(1 - v)), which gives 2^-3.2 = 0.108819 at 0.2. Below that
// it is 0.108819 x (v / 0.2)^2, so that 0.1 gives a quarter of it and 0 gives true silence, which
// the exponential never reaches.
TEST(MixerChannelTest, GainsFollowTheVolumeCurveAndThePanLaw)
{
    const struct
    {
        float level, volume, pan;
        // The expected sides fit 1 - pan^2 on the left and 1 - (1 - pan)^2 on the right: pan 0.25
        // gives 0.9375 and 0.4375, the centre 0.75 each, and a full turn 1 and 0.
        float left, right;
    } cases[] = {
        {2.4f, 0.79f, 0.5f, 1.005558f, 1.005558f},
        {1.0f, 0.2f, 0.0f, 0.108819f, 0.0f},
        {1.0f, 0.2f - 1e-6f, 0.0f, 0.108819f, 0.0f}, // the lower branch meets the upper
        {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 1.0f, 0.25f, 0.9375f, 0.4375f},
        {1.0f, 1.0f, 0.5f, 0.75f, 0.75f},
        {1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {1.0f, 0.0f, 0.5f, 0.0f, 0.0f},
        {0.9f, 0.1f, 0.5f, 0.9f * 0.25f * 0.10881881f * 0.75f, 0.9f * 0.25f * 0.10881881f * 0.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.volume << " " << c.pan);
        cMixerChannel channel(cMixerChannel::kKindInstrument, c.level, nullptr, 0);
        // UpdateGains works from the working pair; the stored volume and pan keep their defaults
        // here and have no say in the result.
        channel.workingVolume = c.volume;
        channel.workingPan = c.pan;
        channel.UpdateGains(false);
        EXPECT_NEAR(channel.targetGainLeft, c.left, 2e-6f);
        EXPECT_NEAR(channel.targetGainRight, c.right, 2e-6f);
        // 0.55864356 is 2^-0.84, so the current gain is still the one the constructor set, while
        // the target has moved.
        EXPECT_NEAR(channel.currentGainLeft, c.level * 0.55864356f * 0.75f, 2e-6f); // ramps, no jump
        channel.UpdateGains(true);
        EXPECT_EQ(channel.currentGainLeft, channel.targetGainLeft);
        EXPECT_EQ(channel.currentGainRight, channel.targetGainRight);
    }
}

// One strip updated again and again, moving one input at a time (or none),
// carries the targets a new strip computes from the same inputs.
TEST(MixerChannelTest, EachUpdateFollowsWhicheverInputMoved)
{
    // Each row differs from the one before in at most one value; the second and the last repeat
    // their predecessor. The step to volume 0.1 also crosses into the lower branch of the curve.
    const struct
    {
        float volume, pan, level;
        uint8_t enabled;
    } steps[] = {{0.79f, 0.5f, 2.4f, 1}, {0.79f, 0.5f, 2.4f, 1}, {0.5f, 0.5f, 2.4f, 1},
                 {0.5f, 0.2f, 2.4f, 1},  {0.5f, 0.2f, 1.1f, 1},  {0.5f, 0.2f, 1.1f, 0},
                 {0.5f, 0.2f, 1.1f, 1},  {0.1f, 0.2f, 1.1f, 1},  {0.1f, 0.2f, 1.1f, 1}};
    cMixerChannel channel(cMixerChannel::kKindInstrument, 2.4f, nullptr, 0);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.volume << " " << step.pan << " " << step.level << " "
                                        << int(step.enabled));
        // Has no earlier updates behind it, so nothing kept from a previous step can reach its
        // targets.
        cMixerChannel fresh(cMixerChannel::kKindInstrument, step.level, nullptr, 0);
        for (cMixerChannel* strip : {&channel, &fresh})
        {
            strip->level = step.level;
            strip->enabled = step.enabled;
            strip->workingVolume = step.volume;
            strip->workingPan = step.pan;
            strip->UpdateGains(false);
        }
        // Compared exactly: a part of the last result wrongly kept would show. Disabling must give
        // 0, and enabling again must bring back the gains of two steps before.
        EXPECT_EQ(channel.targetGainLeft, fresh.targetGainLeft);
        EXPECT_EQ(channel.targetGainRight, fresh.targetGainRight);
    }
}

TEST(MixerChannelTest, DisabledTargetsSilenceAndRampsThere)
{
    cMixerChannel channel(cMixerChannel::kKindInstrument, 2.4f, nullptr, 0);
    const float before = channel.currentGainLeft;
    // SetEnabled moves the targets itself, with no UpdateGains call needed. The current gain
    // stays, so the next block can fade instead of clicking.
    channel.SetEnabled(false);
    EXPECT_EQ(channel.targetGainLeft, 0.0f);
    EXPECT_EQ(channel.targetGainRight, 0.0f);
    EXPECT_EQ(channel.currentGainLeft, before);
    channel.SetEnabled(true);
    EXPECT_EQ(channel.targetGainLeft, before);
}

TEST(MixerChannelTest, LoadJumpsToTheStoredValuesAndKeepsTheChain)
{
    cMixerChannel channel(cMixerChannel::kKindReturn, 1.2f, nullptr, 0);
    // Sets the stored values without updating any gain; these are what Serialise writes, to six
    // decimals.
    channel.volume = 1.0f;
    channel.pan = 0.0f;
    channel.muteState = 1;
    const std::string saved = MixerTest::SaveXML([&](Base::cSerialise& s) { EXPECT_TRUE(channel.Serialise(s)); });
    EXPECT_NE(saved.find("Vol=\"1.000000\" Pan=\"0.000000\" Mute=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<InsertFX>"), std::string::npos) << saved;

    cMixerChannel loaded(cMixerChannel::kKindReturn, 1.2f, nullptr, 0);
    ASSERT_TRUE(MixerTest::LoadXML(saved, [&](Base::cSerialise& s) { EXPECT_TRUE(loaded.Serialise(s)); }));
    EXPECT_EQ(loaded.volume, 1.0f);
    // Loading must set the working pan too, since the gains are computed from it. Volume 1 at pan
    // 0 then gives 1.2 x 1 x 1 on the left and 0 on the right, reached at once.
    EXPECT_EQ(loaded.workingPan, 0.0f);
    EXPECT_EQ(loaded.muteState, 1);
    EXPECT_NEAR(loaded.targetGainLeft, 1.2f, 1e-6f);
    EXPECT_EQ(loaded.currentGainLeft, loaded.targetGainLeft);
    EXPECT_EQ(loaded.currentGainRight, 0.0f);
}

// Unchecked values from a file: a NaN or huge volume poisoned the mix, a mute
// state past solo meant nothing.
TEST(MixerChannelTest, StoredValuesAreHeldToTheirRanges)
{
    // A volume that is not a number becomes 0, an infinite pan goes to the upper bound, and a mute
    // state is held to 0..2. With no attributes the defaults stay.
    const struct
    {
        const char* attributes;
        float volume, pan;
        int32_t mute;
    } cases[] = {
        {"Vol=\"nan\" Pan=\"inf\" Mute=\"7\"", 0.0f, 1.0f, 2},
        {"Vol=\"1e38\" Pan=\"-3\" Mute=\"-1\"", 1.0f, 0.0f, 0},
        {"Vol=\"0.5\" Pan=\"0.25\" Mute=\"2\"", 0.5f, 0.25f, 2},
        {"", 0.79f, 0.5f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        cMixerChannel channel(cMixerChannel::kKindInstrument, 2.4f, nullptr, 0);
        ASSERT_TRUE(MixerTest::LoadXML(std::string("<Root FileVersion=\"1.0\" ") + c.attributes + "/>",
                                       [&](Base::cSerialise& s) { channel.Serialise(s); }));
        EXPECT_EQ(channel.volume, c.volume);
        EXPECT_EQ(channel.pan, c.pan);
        EXPECT_EQ(channel.muteState, c.mute);
        EXPECT_TRUE(std::isfinite(channel.targetGainLeft));
    }
    cMixerChannel channel(cMixerChannel::kKindInstrument, 2.4f, nullptr, 0);
    // The setter differs from loading: it refuses a NaN and leaves the volume at 0.79. A finite
    // value out of range is still accepted and clamped, so 4 becomes pan 1. Selector 2 names
    // neither value and is refused.
    EXPECT_FALSE(channel.SetVolumeOrPan(cMixerChannel::kSelectVolume, std::nanf("")));
    EXPECT_FALSE(channel.SetVolumeOrPan(2, 0.5f));
    EXPECT_TRUE(channel.SetVolumeOrPan(cMixerChannel::kSelectPan, 4.0f));
    EXPECT_EQ(channel.volume, 0.79f);
    EXPECT_EQ(channel.GetVolumeOrPan(cMixerChannel::kSelectPan), 1.0f);
}

TEST(MixerChannelTest, DisplayNameAndMeters)
{
    cStripOwner owner(1);
    owner.SetName("Kest-1");
    auto* strip = static_cast<cMixerChannel*>(owner.GetChannel(0));
    // An instrument's strip asks its owner for the name each time, so a rename shows at once. A
    // return shows its own name even when it is given an owner.
    EXPECT_STREQ(strip->GetDisplayName(), "Kest-1");
    owner.SetName("Lead");
    EXPECT_STREQ(strip->GetDisplayName(), "Lead");
    cMixerChannel send(cMixerChannel::kKindReturn, 1.2f, &owner, 0);
    send.name = "SEND 1";
    EXPECT_STREQ(send.GetDisplayName(), "SEND 1");

    strip->peakLeft = 0.5f;
    strip->peakRight = 0.0f;
    strip->meterRight = 0.8f;
    // The argument is the share to lose. The left meter takes its peak of 0.5 undiminished; the
    // right has no peak and falls to 0.8 x 0.75 = 0.6.
    strip->DecayMeters(0.25f);
    EXPECT_EQ(strip->meterLeft, 0.5f);
    EXPECT_FLOAT_EQ(strip->meterRight, 0.6f);
}
