/*
 * Drives a whole mixer, reached through its desk instrument, block by block and compares what it
 * writes with gains worked out by hand. A test adds instruments whose level, sends and bursts it
 * sets directly, posts events to the mixer, and renders; the events show their effect in the
 * blocks rendered after them. A gain change ramps across one block, so tests either check that
 * ramp frame by frame or render one block to absorb it and check the next. Samples, return buses,
 * meters, parameters and saved XML are the results looked at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "MixerTestUtil.h"
#include "TestDesk.h"
#include "TestEffects.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Metronome.h"
#include "audio/SampleConvert.h"
#include "audio/Transport.h"
#include "WideVectorsComparison.h"
#include "mixer/EffectRegistry.h"
#include "sequencer/Sequencer.h"

using namespace MixerTest;

namespace
{
// Each kind's level x the default volume's gain 2^-0.84 x the centre pan's 0.75.
const float kInputGain = 2.4f * std::exp2(-0.84f) * 0.75f; // 1.005558
// About 0.502779.
const float kReturnGain = 1.2f * std::exp2(-0.84f) * 0.75f;
// About 0.377084, so an input of 0.5 leaves the master at 0.5 x 1.005558 x 0.377084 = 0.18959.
const float kMasterGain = 0.9f * std::exp2(-0.84f) * 0.75f;

// Gives each test a fresh desk and mixer without instruments. The helpers all work on that one
// mixer, so settings and ramps carry over from one Render to the next within a test.
class Mixer : public testing::Test
{
protected:
    // The instruments are held by pointer, so the returned reference, and the pointer the mixer
    // was given, stay good when the vector grows. A null second argument to InsertChannels puts
    // the new strips behind the inputs already there.
    cUnitInstrument& AddInstrument(int outputs = 1, float level = 0.5f)
    {
        instruments.push_back(std::make_unique<cUnitInstrument>(outputs));
        instruments.back()->Module().level = level;
        mixer.InsertChannels(instruments.back().get(), nullptr);
        return *instruments.back();
    }

    // One block into a float buffer; returns it.
    cStereoBlock Render(uint32_t frames = kBlock, const uint32_t* mask = nullptr)
    {
        // The same length goes into the info and the buffer. By default there is neither a mask
        // nor a song, so all channels are heard and no sequencer is moved.
        cStereoBlock out(frames);
        mixer.RenderGraph(MakeInfo(frames), out.buffer, mask, song);
        return out;
    }

    // A failed ASSERT returns from this helper, not from the test that called it; the test is
    // marked failed but runs on.
    void Post(const cAudioEvent& event) { ASSERT_TRUE(mixer.PostEvent(event)); }
    // Position -1 is the master, then come the inputs and after them the returns. Value 1 toggles
    // mute, 2 toggles solo and 0 clears both.
    void PostMute(int32_t position, int32_t value)
    {
        Post(MakeSetIntEvent(cMixer::MakeMuteId(cMixer::kIdSetMute, position), value));
    }

    // With storeOnly at 0 the strip's own value follows the parameter. With 1 just the working
    // value moves, and the strip keeps the volume or pan it had.
    cAudioEvent ModuleParam(uint32_t index, float value, uint32_t storeOnly = 0)
    {
        cAudioEvent event;
        event.type = kAudioEventModuleParam;
        event.wordA = storeOnly;
        event.wordB = index;
        event.valueF = value;
        return event;
    }

    cMixingDeskInstrument desk{nullptr};
    // Bound from the desk, so the desk has to be declared before it.
    cMixer& mixer = *desk.GetMixer();
    std::vector<std::unique_ptr<cUnitInstrument>> instruments;
    cSequencer* song = nullptr; // what Render's blocks advance
};
} // namespace

TEST_F(Mixer, ANewMixerHasItsReturnsAndTheNamedMaster)
{
    // The two returns are counted, the master is not: it is reached by GetMaster or as position
    // -1, and is the desk's own channel 0.
    EXPECT_EQ(mixer.GetChannelCount(), 2);
    EXPECT_EQ(mixer.GetInputCount(), 0);
    EXPECT_STREQ(mixer.GetReturn(0)->name.CStr(), "SEND 1");
    EXPECT_STREQ(mixer.GetReturn(1)->name.CStr(), "SEND 2");
    EXPECT_EQ(mixer.GetReturn(1)->volumeParamIndex, 6);
    EXPECT_STREQ(mixer.GetMaster()->name.CStr(), "OUT");
    EXPECT_EQ(mixer.GetMaster(), desk.GetChannel(0));
    const float params[] = {0.0f, 0.79f, 0.5f, 0.0f, 0.79f, 0.5f, 0.79f, 0.5f};
    for (int32_t i = 0; i < cMixer::kParamCount; ++i)
        EXPECT_EQ(mixer.GetParamValue(i), params[i]) << i;
    // One bit for each of the eight values above: a new mixer reports them all as changed.
    EXPECT_EQ(mixer.GetChangedMask(), 0xffu);
    // The same flags as an instrument with a single output gets: a return is a group of its own.
    EXPECT_EQ(mixer.GetReturn(0)->groupFlags, 0x11u);
}

TEST_F(Mixer, RendersExactMasterSamplesAndPostFaderSends)
{
    cUnitInstrument& unit = AddInstrument();
    // A factor on the level, not a level: the right side gets 0.5 x 0.5 = 0.25.
    unit.Module().right = 0.5f;
    cStereoBlock out = Render();
    // An odd step makes the checked frames fall on every position within a group of four or eight,
    // so a fault in one vector lane would show.
    for (uint32_t f = 0; f < kBlock; f += 17)
    {
        ASSERT_NEAR(out.L(f), 0.5f * kInputGain * kMasterGain, 1e-6f) << f;
        ASSERT_NEAR(out.R(f), 0.25f * kInputGain * kMasterGain, 1e-6f) << f;
    }
    EXPECT_NEAR(out.L(0), 0.18959f, 1e-5f); // 0.5 in at the default settings

    // The returns hold no effect here: the sends reach the master dry.
    unit.Module().send1 = 0.5f;
    unit.Module().send2 = 0.25f;
    unit.Module().volume = 0.5f;
    Render(); // the volume ramps down over this block
    out = Render();
    // The level after the strip's fader, 0.5 x 1.005558 x 0.5 = 0.25139. The sends are taken from
    // here, so the module's volume lowers them along with the direct sound.
    const float channel = 0.5f * kInputGain * 0.5f;
    // Both returns have the same gain, so their sends add up to 0.75 of the channel: (0.25139 +
    // 0.75 x 0.25139 x 0.502779) x 0.377084, about 0.13054.
    EXPECT_NEAR(out.L(64), (channel + 0.75f * channel * kReturnGain) * kMasterGain, 1e-6f);
    // After the render a return's buffer still holds what was sent to it, before the return's own
    // gain. The right sample of the second bus carries the factor 0.5 of the right side as well.
    EXPECT_NEAR(mixer.GetReturn(0)->buffer.Floats()[2 * 64], 0.5f * channel, 1e-6f);
    EXPECT_NEAR(mixer.GetReturn(1)->buffer.Floats()[2 * 64 + 1], 0.25f * 0.5f * channel, 1e-6f);
}

// A return bus reached the master only in blocks where some return's chain
// ran: with both send effects off or missing the sends were lost.
TEST_F(Mixer, AReturnWithoutARunningChainIsStillHeard)
{
    cUnitInstrument& unit = AddInstrument();
    unit.Module().send1 = 1.0f;
    for (int block = 0; block < 3; ++block)
    {
        const cStereoBlock out = Render();
        // The direct sound plus one full send through a return: 0.189594 x 1.502779, about
        // 0.28492, in the first block as in the later ones, since nothing ramps.
        EXPECT_NEAR(out.L(100), 0.5f * kInputGain * (1.0f + kReturnGain) * kMasterGain, 1e-6f) << block;
    }
}

TEST_F(Mixer, AMaskedChannelRendersButAddsNothing)
{
    cUnitInstrument& first = AddInstrument(1, 0.25f);
    AddInstrument(1, 0.5f);
    // Bit n stands for list position n and a set bit is heard, so 0x2 keeps the second instrument
    // and leaves out the first.
    const uint32_t mask[1] = {0x2};
    const cStereoBlock out = Render(kBlock, mask);
    // The masked module must still run, so that its voices move on with the song, but its strip
    // shows no peak.
    EXPECT_EQ(first.Module().processed, 1);
    EXPECT_NEAR(out.L(10), 0.5f * kInputGain * kMasterGain, 1e-6f);
    EXPECT_EQ(first.Strip(0).peakLeft, 0.0f);
}

TEST_F(Mixer, EachOutputOfAnInstrumentIsRenderedWithItsIndex)
{
    cUnitInstrument& pads = AddInstrument(3, 0.0f);
    const cStereoBlock out = Render();
    // Processed counts calls, and there is one for each output: a block costs a three-output
    // instrument three of them, the last with index 2.
    EXPECT_EQ(pads.Module().processed, 3);
    EXPECT_EQ(pads.Module().lastOutput, 2);
    // Outputs 0, 1 and 2 render levels 0, 1 and 2.
    EXPECT_NEAR(out.L(0), 3.0f * kInputGain * kMasterGain, 1e-5f);
}

// The levels 1, 2 and 4 add up to a different sum for every set of channels, so one sample tells
// who is heard.
TEST_F(Mixer, MuteAndSoloDecideWhoIsHeard)
{
    AddInstrument(1, 1.0f);
    AddInstrument(1, 2.0f);
    AddInstrument(1, 4.0f);
    const struct
    {
        // Requests are applied in order and act on the state the earlier ones left. Mute and solo
        // exclude each other on a channel: soloing a muted one makes it heard, and muting a soloed
        // one ends its solo.
        std::vector<std::pair<int32_t, int32_t>> requests; // position, event value
        float heard;                                       // sum of the levels heard
        int32_t solos;
    } cases[] = {
        {{}, 7.0f, 0},
        {{{1, 1}}, 5.0f, 0},
        {{{0, 2}}, 1.0f, 1},
        {{{0, 2}, {2, 2}}, 5.0f, 2},
        {{{0, 2}, {2, 1}}, 1.0f, 1},
        {{{0, 2}, {0, 2}}, 7.0f, 0},
        {{{1, 1}, {1, 2}}, 2.0f, 1}, // soloing a muted channel
        {{{1, 1}, {0, 2}, {0, 0}}, 5.0f, 0},
        {{{3, 2}, {4, 2}}, 7.0f, 0}, // returns ignore solo
        {{{-1, 1}}, 0.0f, 0},        // the master
        {{{-1, 1}, {-1, 1}}, 7.0f, 0},
        {{{7, 1}, {-9, 2}}, 7.0f, 0}, // nothing there
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.heard);
        // Clears the master, inputs and returns of the case before. The first render fades to the
        // cleared state, so the second leaves the gains settled.
        for (int32_t position = -1; position < mixer.GetChannelCount(); ++position)
            mixer.SetChannelMuteState(position, 0);
        Render();
        Render();
        for (const auto& request : c.requests)
            PostMute(request.first, request.second);
        Render();
        const cStereoBlock out = Render(); // after the fade
        EXPECT_NEAR(out.L(0), c.heard * kInputGain * kMasterGain, 1e-5f);
        EXPECT_EQ(mixer.GetSoloCount(), c.solos);
    }
}

TEST_F(Mixer, MutesFadeOverOneBlock)
{
    AddInstrument(1, 1.0f);
    Render();
    PostMute(0, 1);
    const cStereoBlock out = Render();
    // The ramp starts at the old gain, so frame 0 is still at full level, frame 64 at half and
    // frame 127 at 1/128; true silence begins with the next block.
    for (uint32_t f = 0; f < kBlock; f += 16)
        EXPECT_NEAR(out.L(f), kInputGain * kMasterGain * (1.0f - float(f) / kBlock), 1e-5f) << f;
}

TEST_F(Mixer, LevelChangesRampLinearlyAcrossTheNextBlock)
{
    AddInstrument(1, 1.0f);
    Render();
    Post(MakeSetFloatEvent(cMixer::MakeListChannelId(0, cMixerChannel::kSelectVolume), 1.0f));
    cStereoBlock out = Render();
    // Volume 1 at the centre pan: 1.8.
    const float to = 2.4f * 0.75f;
    // The ramp is linear in the gain, not in the volume: at frame 64 the strip passes (1.005558 +
    // 1.8) / 2 = 1.402779, whatever the volume curve does in between.
    for (uint32_t f = 0; f < kBlock; f += 16)
        EXPECT_NEAR(out.L(f), (kInputGain + float(f) / kBlock * (to - kInputGain)) * kMasterGain, 1e-5f) << f;
    out = Render();
    EXPECT_NEAR(out.L(5), to * kMasterGain, 1e-5f);

    // The master volume as a module parameter, as a MIDI controller sends it.
    Post(ModuleParam(cMixer::kParamMasterVolume, 1.0f));
    // The master ramps by the same rule, towards 0.9 x 0.75 = 0.675, while the input's gain now
    // stands still at 1.8.
    out = Render();
    for (uint32_t f = 0; f < kBlock; f += 16)
        EXPECT_NEAR(out.L(f), to * (kMasterGain + float(f) / kBlock * (0.675f - kMasterGain)), 1e-5f) << f;
    EXPECT_EQ(mixer.GetMaster()->volume, 1.0f); // stored, not store-only
    // The third argument keeps the strip's own pan as it was, at 0.5, while the working pan, which
    // the gains follow, goes to 0.
    Post(ModuleParam(cMixer::kParamMasterPan, 0.0f, 1));
    Render();
    EXPECT_EQ(mixer.GetMaster()->pan, 0.5f);
    EXPECT_EQ(mixer.GetMaster()->workingPan, 0.0f);
}

TEST_F(Mixer, ParameterIdentifiersAddressTheList)
{
    AddInstrument();
    // With one instrument the list holds the input at 0 and the returns at 1 and 2. Position 3 is
    // past its end and selector 2 is neither volume nor pan; both read as 0 instead of failing.
    const struct
    {
        uint32_t id;
        float value;
    } floats[] = {
        {cMixer::MakeListChannelId(0, 0), 0.79f},
        {cMixer::MakeListChannelId(0, 1), 0.5f},
        {cMixer::MakeListChannelId(0, 2), 0.0f},
        {cMixer::MakeListChannelId(3, 0), 0.0f},
        {cMixer::MakeMasterId(0), 0.79f},
        {cMixer::MakeMasterId(1), 0.5f},
        {cMixer::MakeMuteId(cMixer::kIdGetMute, 0), 0.0f},
    };
    for (const auto& f : floats)
        EXPECT_EQ(mixer.GetParamFloat(f.id), f.value) << std::hex << f.id;

    Post(MakeSetFloatEvent(cMixer::MakeListChannelId(2, cMixerChannel::kSelectPan), 0.25f));
    Post(MakeSetFloatEvent(cMixer::MakeMasterId(cMixerChannel::kSelectVolume), 0.5f));
    // Posting succeeds for a position that does not exist; the event is dropped later without
    // touching a channel, as is the mute of position 100 below.
    Post(MakeSetFloatEvent(cMixer::MakeListChannelId(9, 0), 0.5f)); // past the list
    PostMute(-1, 1);
    PostMute(1, 1);
    PostMute(100, 1);
    Render();
    // A return's stored pan follows; its working pan follows its module parameter.
    EXPECT_EQ(mixer.GetReturn(1)->pan, 0.25f);
    // Reading by identifier gives the working pan, so the return still answers 0.5 although its
    // stored pan is now 0.25. For an input, below, the two move together.
    EXPECT_EQ(mixer.GetParamFloat(cMixer::MakeListChannelId(2, 1)), 0.5f);
    Post(MakeSetFloatEvent(cMixer::MakeListChannelId(0, cMixerChannel::kSelectPan), 0.25f));
    Render();
    EXPECT_EQ(mixer.GetParamFloat(cMixer::MakeListChannelId(0, 1)), 0.25f);
    EXPECT_EQ(mixer.GetMaster()->volume, 0.5f);
    EXPECT_EQ(mixer.GetParamInt(cMixer::MakeMuteId(cMixer::kIdGetMute, -1)), 1);
    EXPECT_EQ(mixer.GetParamInt(cMixer::MakeMuteId(cMixer::kIdGetMute, 1)), 1);
    EXPECT_EQ(mixer.GetParamInt(cMixer::MakeMuteId(cMixer::kIdGetMute, 100)), 0);
    // An identifier made for setting reads as 0, even though this channel is muted.
    EXPECT_EQ(mixer.GetParamInt(cMixer::MakeMuteId(cMixer::kIdSetMute, 1)), 0);
}

// Values that are not numbers poisoned the whole mix.
TEST_F(Mixer, NonNumbersAreRefused)
{
    AddInstrument();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Post(ModuleParam(cMixer::kParamMasterVolume, nan));
    // An infinity is refused here like a NaN and the old pan stays. The 7 further down is finite,
    // so it is clamped to 1 instead.
    Post(ModuleParam(cMixer::kParamSend1Pan, std::numeric_limits<float>::infinity()));
    Post(MakeSetFloatEvent(cMixer::MakeListChannelId(0, 0), nan));
    Post(ModuleParam(cMixer::kParamSend2Volume, 7.0f));
    const cStereoBlock out = Render();
    // The second return's volume did change, but nothing is sent to it, so the mix is that of the
    // defaults.
    EXPECT_NEAR(out.L(3), 0.5f * kInputGain * kMasterGain, 1e-6f);
    EXPECT_EQ(mixer.GetMaster()->volume, 0.79f);
    EXPECT_EQ(mixer.GetReturn(0)->pan, 0.5f);
    EXPECT_EQ(mixer.GetReturn(1)->volume, 1.0f);
}

TEST_F(Mixer, ClipHoldNeedsEightFramesOverFullScale)
{
    cUnitInstrument& loud = AddInstrument(1, 10.0f);
    // A burst is the number of frames that sound. At level 10 each of them leaves the master at
    // about 3.8, far over full scale: seven leave the hold at 0, eight set it to 1.
    for (int32_t burst : {7, 8})
    {
        SCOPED_TRACE(burst);
        loud.Module().burst = burst;
        Render();
        EXPECT_EQ(mixer.GetClipHoldLeft(), burst == 8 ? 1.0f : 0.0f);
    }
    loud.Module().burst = 0;
    Render();
    // Without a new clip the hold loses the block's length in seconds, 128 / 44100 or about
    // 0.0029.
    EXPECT_NEAR(mixer.GetClipHoldLeft(), 1.0f - 128.0f / 44100.0f, 1e-6f);
}

TEST_F(Mixer, MetersDecayByTheBlocksShareOfASecond)
{
    cUnitInstrument& unit = AddInstrument();
    // An idle module gives its strip no peak, so the meters set by hand below can do nothing but
    // fall.
    unit.Module().idle = true;
    unit.Strip(0).meterLeft = 1.0f;
    mixer.GetMaster()->meterRight = 0.5f;
    Render();
    // The share lost is five times the block's length in seconds: 5 x 128 / 44100 = 0.0145125. It
    // is a share of the meter's value, so 0.5 loses half as much as 1.
    EXPECT_NEAR(unit.Strip(0).meterLeft, 1.0f - 0.0145125f, 1e-6f);
    EXPECT_NEAR(mixer.GetMaster()->meterRight, 0.5f * (1.0f - 0.0145125f), 1e-6f);
    unit.Module().idle = false;
    Render();
    Render();
    EXPECT_NEAR(unit.Strip(0).peakLeft, 0.5f * kInputGain, 1e-6f);
    // The master's peak is taken in whole 16-bit steps, rounded down: 0.189594 x 32767 is 6212.4,
    // which reads back as 6212 / 32767 = 0.189581. The tolerance is tight enough to tell the two
    // apart.
    EXPECT_NEAR(mixer.GetMaster()->peakLeft, float(int(0.5f * kInputGain * kMasterGain * 32767.0f)) / 32767.0f, 1e-6f);
}

TEST_F(Mixer, WritesEveryFormatButTheUnconvertedOne)
{
    AddInstrument();
    // The level is constant and nothing ramps, so every later render gives these same samples and
    // one reference serves all formats.
    const cStereoBlock reference = Render();
    const struct
    {
        uint32_t format;
        bool written;
    } formats[] = {{kAudioFormatS16, true},
                   {kAudioFormatS24, true},
                   {kAudioFormatS32Converted, true},
                   {kAudioFormatFloat, true},
                   {kAudioFormatS32, false}};
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.format);
        // Room for the widest format, 1024 bytes. The 16-bit one fills 512 and the 24-bit one 768,
        // so the pattern left behind them also shows that nothing is written past the end.
        std::vector<uint8_t> bytes(kBlock * 2 * 4, 0x55);
        std::vector<uint8_t> expected(bytes.size(), 0x55);
        cAudioBuffer out;
        out.Describe(f.format, kBlock, 2, bytes.data());
        mixer.RenderGraph(MakeInfo(), out, nullptr, nullptr);
        // No branch matches kAudioFormatS32, so its expected bytes stay the pattern: the buffer
        // must come back untouched.
        if (f.format == kAudioFormatS16)
            FloatToInt16(reference.samples.data(), reinterpret_cast<int16_t*>(expected.data()), kBlock * 2);
        else if (f.format == kAudioFormatS24)
            FloatToInt24(reference.samples.data(), expected.data(), kBlock * 2);
        else if (f.format == kAudioFormatS32Converted)
            FloatToInt32(reference.samples.data(), reinterpret_cast<int32_t*>(expected.data()), kBlock * 2);
        else if (f.format == kAudioFormatFloat)
            std::memcpy(expected.data(), reference.samples.data(), kBlock * 2 * 4);
        EXPECT_EQ(bytes, expected);
    }
}

// Buffers longer than 128 frames overran the mixer's own blocks; the ramp's
// odd last frame was left unscaled and the converters' last samples unwritten.
TEST_F(Mixer, AnyLengthIsRenderedWholeInBlocksOf128)
{
    AddInstrument();
    // 300 splits into 128, 128 and 44, and 129 into 128 and a single frame; 127 and 1 fit into one
    // short block.
    for (uint32_t frames : {300u, 129u, 127u, 1u})
    {
        SCOPED_TRACE(frames);
        // Odd lengths run at master volume 1 and the even one at the default. The render after it
        // takes up any ramp, so the samples checked next must all be equal.
        Post(ModuleParam(cMixer::kParamMasterVolume, frames % 2 ? 1.0f : 0.79f));
        Render();
        const cStereoBlock out = Render(frames);
        for (uint32_t f = 0; f < frames; ++f)
            ASSERT_NEAR(out.L(f), out.L(0), 1e-6f) << f;
        EXPECT_NE(out.L(frames - 1), 0.0f);

        std::vector<int16_t> device(frames * 2, 0x5555);
        cAudioBuffer deviceBuffer;
        deviceBuffer.Describe(kAudioFormatS16, frames, 2, device.data());
        mixer.RenderGraph(MakeInfo(frames), deviceBuffer, nullptr, nullptr);
        // The last right sample is the one a converter working in groups would miss. The
        // conversion cuts off the fraction, as the cast here does.
        EXPECT_EQ(device[frames * 2 - 1], int16_t(out.R(0) * 32767.0f));
    }
    // The ramp reaches its last frame too.
    Post(ModuleParam(cMixer::kParamMasterVolume, 1.0f));
    Render();
    Post(ModuleParam(cMixer::kParamMasterVolume, 0.79f));
    const cStereoBlock ramp = Render(127);
    // The master's gain at volume 1, 0.9 x 0.75.
    const float from = 0.5f * kInputGain * 0.675f;
    const float to = 0.5f * kInputGain * kMasterGain;
    // A ramp spans the frames actually rendered, 127 here and not 128, so the last frame is
    // 126/127 of the way and the target is reached by the next block.
    EXPECT_NEAR(ramp.L(126), from + 126.0f / 127.0f * (to - from), 1e-5f);
}

// The 256-bit strip mix gives the 128-bit bits in the master and both send
// buses: every send combination, gains ramping every block, lengths that
// leave every remainder.
TEST_F(Mixer, WideStripMixGivesTheSameBits)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    const struct
    {
        float send1, send2;
        uint32_t frames;
    } kCases[] = {
        {0.0f, 0.0f, 128}, {0.5f, 0.0f, 127}, {0.0f, 0.25f, 61}, {0.7f, 0.3f, 300}, {0.4f, 0.6f, 13}, {1.0f, 1.0f, 3},
    };
    // Each call builds its own desk and instrument and starts the noise from the same seed, so the
    // two runs differ in nothing but the vector width.
    const auto render = [](const auto& c, bool wide) {
        AllowWideVectors(wide);
        cMixingDeskInstrument desk{nullptr};
        cUnitInstrument unit;
        cMixer& mixer = *desk.GetMixer();
        mixer.InsertChannels(&unit, nullptr);
        unit.Module().send1 = c.send1;
        unit.Module().send2 = c.send2;
        std::vector<float> heard;
        uint32_t noise = 4242;
        const auto next = [&noise] {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits times 2^-24 lie in [0, 1) and fit a float exactly, so the draws are
            // the same numbers in both runs.
            return float(noise >> 8) * 0x1p-24f;
        };
        for (int block = 0; block < 12; ++block)
        {
            // New values for every block: a level in [-0.5, 0.5), so both signs occur, and a
            // volume in [0, 2), so the strip's gain has a ramp each time. The draws must keep
            // their order, since each moves the sequence on.
            unit.Module().level = next() - 0.5f;
            unit.Module().right = next();
            unit.Module().volume = next() * 2.0f;
            unit.Module().burst = int32_t(next() * float(c.frames));
            cStereoBlock out(c.frames);
            mixer.RenderGraph(MakeInfo(c.frames), out.buffer, nullptr, nullptr);
            heard.insert(heard.end(), out.samples.begin(), out.samples.end());
            for (int32_t j = 0; j < 2; ++j)
            {
                const cAudioBuffer& bus = mixer.GetReturn(j)->buffer;
                // The bus's own length is copied, not the render's: a bus holds 128 frames, so
                // after 300 it cannot have them all.
                heard.insert(heard.end(), bus.Floats(), bus.Floats() + bus.frames * 2);
            }
        }
        return heard;
    };
    for (const auto& c : kCases)
    {
        const std::vector<float> narrow = render(c, false), wide = render(c, true);
        // Must hold before the comparison below, which reads the narrow run's length from both.
        ASSERT_EQ(narrow.size(), wide.size());
        // Compares bits, not values: it tells 0.0 from -0.0, which == would let pass.
        EXPECT_EQ(std::memcmp(narrow.data(), wide.data(), narrow.size() * sizeof(float)), 0)
            << "sends " << c.send1 << ", " << c.send2 << " over " << c.frames << " frames";
    }
}

TEST_F(Mixer, ChannelsFollowSlotOrderInGroups)
{
    cUnitInstrument first(1, "first"), pads(3, "pads"), last(1, "last");
    mixer.InsertChannels(&first, nullptr);
    mixer.InsertChannels(&last, nullptr);
    // The second argument names the instrument to go in front of, so the pads land between the two
    // although they were inserted last.
    mixer.InsertChannels(&pads, &last);
    ASSERT_EQ(mixer.GetInputCount(), 5);
    const struct
    {
        cInstrument* owner;
        // An instrument with one output gets 0x11. With three, the first, middle and last strips
        // get 0, 3 and 0x10.
        uint32_t group;
    } expected[] = {{&first, 0x11}, {&pads, 0}, {&pads, 3}, {&pads, 0x10}, {&last, 0x11}};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mixer.GetChannel(i)->owner, expected[i].owner) << i;
        EXPECT_EQ(mixer.GetChannel(i)->groupFlags, expected[i].group) << i;
    }
    // The returns follow the inputs directly, so their positions shift whenever an instrument
    // comes or goes.
    EXPECT_EQ(mixer.GetChannel(5), mixer.GetReturn(0));
    // Takes out all three strips of the instrument at once, closing the gap: last moves from
    // position 4 to 1.
    mixer.RemoveChannels(&pads);
    EXPECT_EQ(mixer.GetInputCount(), 2);
    EXPECT_EQ(mixer.GetChannel(1)->owner, &last);
    mixer.RemoveChannels(&first);
    mixer.RemoveChannels(&last);
}

TEST_F(Mixer, ReturnsSaveAndLoadAndASecondOneMayBeMissing)
{
    mixer.GetReturn(0)->volume = 0.25f;
    mixer.GetReturn(1)->pan = 0.75f;
    const std::string saved = SaveXML([&](Base::cSerialise& s) { mixer.Serialise(s, &desk, nullptr); });
    EXPECT_NE(saved.find("<Send00 Vol=\"0.250000\""), std::string::npos) << saved;

    cMixingDeskInstrument other(nullptr);
    cMixer& loaded = *other.GetMixer();
    ASSERT_TRUE(LoadXML(saved, [&](Base::cSerialise& s) { loaded.Serialise(s, &other, nullptr); }));
    // The module parameters must follow a load as well as the strips, since the returns' working
    // values come from them.
    EXPECT_EQ(loaded.GetParamValue(cMixer::kParamSend1Volume), 0.25f);
    EXPECT_EQ(loaded.GetParamValue(cMixer::kParamSend2Pan), 0.75f);

    cMixingDeskInstrument third(nullptr);
    ASSERT_TRUE(LoadXML("<Root FileVersion=\"1.0\"><Send00 Vol=\"1.0\"/></Root>",
                        [&](Base::cSerialise& s) { third.GetMixer()->Serialise(s, &third, nullptr); }));
    EXPECT_EQ(third.GetMixer()->GetReturn(0)->volume, 1.0f);
    // With no element for it in the file, the second return keeps its default and the load still
    // succeeds.
    EXPECT_EQ(third.GetMixer()->GetReturn(1)->volume, 0.79f);
}

TEST_F(Mixer, ResetClearsBuffersAndResetsChains)
{
    cEffectRegistry registry;
    // The package has to be in the registry before InstallEffect, which looks the effect up by
    // name.
    registry.AddPackage(new cTailEffectPackage());
    cUnitInstrument& unit = AddInstrument();
    unit.Strip(0).insertRack.FindNode("SLOT1")->InstallEffect("TEST-TAIL");
    auto* tail = static_cast<cTailEffect*>(unit.Strip(0).insertRack.FindNode("SLOT1")->GetEffect());
    tail->SetEnabled(true);
    Render();
    EXPECT_NE(tail->memory[0], 0.0f);
    const int resets = tail->resets;
    cAudioEvent reset;
    reset.type = kAudioEventReset;
    Post(reset);
    // The reset is carried out during the next render. The input is silenced first, or the same
    // block would fill the effect's memory again and hide that it was cleared.
    unit.Module().level = 0.0f;
    unit.Module().idle = true;
    Render();
    EXPECT_EQ(tail->resets, resets + 1);
    EXPECT_EQ(tail->memory[0], 0.0f);
}

// A rack whose effects were all off was skipped: the effect never faded out
// and, switched on again, replayed its old tail.
TEST_F(Mixer, AnInsertSwitchedOffFadesAndComesBackWithoutItsOldTail)
{
    cEffectRegistry registry;
    registry.AddPackage(new cTailEffectPackage());
    cUnitInstrument& unit = AddInstrument();
    cEffectRackNode* slot = unit.Strip(0).insertRack.FindNode("SLOT1");
    slot->InstallEffect("TEST-TAIL");
    auto* tail = static_cast<cTailEffect*>(slot->GetEffect());
    tail->SetEnabled(true);
    Render();
    Render();
    const int before = tail->processed;
    // Parameter 0 is the effect's switch. The effect still has to run for one block after this, so
    // that it can fade out instead of being cut.
    tail->PostEvent(MakeSetIntEvent(0, 0));
    Render();
    EXPECT_EQ(tail->processed, before + 1); // its last block
    Render();
    EXPECT_EQ(tail->processed, before + 1);
    // Switching off leaves the old tail in memory; it has to be gone by the time the effect runs
    // again.
    EXPECT_NE(tail->memory[0], 0.0f);
    tail->PostEvent(MakeSetIntEvent(0, 1));
    // With no input, anything heard in the next block could come from nowhere but the old tail.
    unit.Module().level = 0.0f;
    const cStereoBlock out = Render();
    EXPECT_EQ(out.L(0), 0.0f); // no old tail
}

TEST_F(Mixer, TheDeskKeepsItsViewWithTheProject)
{
    EXPECT_EQ(desk.GetFirstShownChannel(), 0);
    // -1 stands for no channel's inserts being shown.
    EXPECT_EQ(desk.GetInsertChannel(), -1);
    desk.SetName("Desk");
    desk.SetInsertChannel(1);
    const std::string saved = SaveXML([&](Base::cSerialise& s) { desk.Serialise(s, nullptr); });
    EXPECT_NE(saved.find("InChan=\"0\" InsertFX=\"1\""), std::string::npos) << saved;
    // The desk saves more than its view: Channel00 is the master, its own channel, and the mixer's
    // returns are written along with it.
    EXPECT_NE(saved.find("<Channel00"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Send01"), std::string::npos) << saved;

    cMixingDeskInstrument loaded(nullptr);
    ASSERT_TRUE(LoadXML(saved, [&](Base::cSerialise& s) { loaded.Serialise(s, nullptr); }));
    EXPECT_EQ(loaded.GetInsertChannel(), 1);
    EXPECT_STREQ(loaded.GetName(), "Desk");
    // Slot 0 is read before the other instruments' channels exist, so only
    // the lower bounds refuse a value; the desk clamps the rest on use.
    cMixingDeskInstrument ahead(nullptr);
    ASSERT_TRUE(LoadXML("<Root FileVersion=\"1.0\" InChan=\"5\" InsertFX=\"7\"/>",
                        [&](Base::cSerialise& s) { ahead.Serialise(s, nullptr); }));
    EXPECT_EQ(ahead.GetFirstShownChannel(), 5);
    EXPECT_EQ(ahead.GetInsertChannel(), 7);
    cMixingDeskInstrument refused(nullptr);
    // Each value is one below its lower bound, since -1 is legal for InsertFX but not for InChan.
    // A refused value leaves the default.
    ASSERT_TRUE(LoadXML("<Root FileVersion=\"1.0\" InChan=\"-1\" InsertFX=\"-2\"/>",
                        [&](Base::cSerialise& s) { refused.Serialise(s, nullptr); }));
    EXPECT_EQ(refused.GetFirstShownChannel(), 0);
    EXPECT_EQ(refused.GetInsertChannel(), -1);
}

// Each block of a long buffer is a block of the song of its own: its
// instruments hear the transport the sequencer left in it and the time of its
// first frame. Without a sequencer the blocks keep the caller's transport.
TEST_F(Mixer, EachBlockHearsItsSongsTransportAndItsOwnTime)
{
    cUnitModule& unit = AddInstrument().Module();
    // Makes the module keep a copy of the info of every call, one for each block of this
    // single-output instrument.
    unit.keepInfos = true;
    cAudioProcessInfo info = MakeInfo(512);
    info.timeSeconds = 100.0;
    // A clock no song would give: finding it in every block shows that the caller's transport was
    // passed through.
    info.transport.clock = -7;
    cStereoBlock out(512);
    mixer.RenderGraph(info, out.buffer, nullptr, nullptr);
    ASSERT_EQ(unit.infos.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(unit.infos[i].transport.clock, -7) << i;
        // Compared exactly, with each time worked out from the start of the buffer: block 1 begins
        // at 100 plus 128 samples. A running sum could round differently.
        EXPECT_EQ(unit.infos[i].timeSeconds, 100.0 + double(i * kBlock) * double(info.secondsPerSample)) << i;
    }

    cSequencer sequencer;
    sequencer.Play(0);
    // Without this the four infos of the first render would stay in front.
    unit.infos.clear();
    mixer.RenderGraph(info, out.buffer, nullptr, &sequencer);
    ASSERT_EQ(unit.infos.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(unit.infos[i].transport.state, int32_t(cTransport::kPlaying)) << i;
        EXPECT_EQ(unit.infos[i].transport.position, unit.infos[i].transport.clock) << i;
        // The song is moved before the instruments render, so a block hears the clock at its own
        // end: the first already stands at 128 samples, not 0.
        EXPECT_EQ(unit.infos[i].transport.clock, sequencer.TicksFromSamples(int32_t((i + 1) * kBlock))) << i;
    }
    EXPECT_EQ(unit.infos[3].transport.clock, gTransport.clock.load()) << "the pages' copy agrees";
    sequencer.Stop();
}

TEST_F(Mixer, EachBlockMovesTheSongAndAddsTheClick)
{
    auto manager = MakePausedAudioManager(); // the click takes its scratch from the pool
    ASSERT_NE(manager, nullptr);
    cInstrumentSlotTable slots;
    cSequencer sequencer;
    song = &sequencer;
    gMetronome.Init();
    sequencer.Play(1);
    // Read after Play, so the differences below count just what the renders add: 128 for a block,
    // whatever length the caller asks for at a time.
    const int32_t start = gTransport.clockCounter;
    Render();
    // The count-in's first click started in this block and was rendered into it.
    EXPECT_GT(gMetronome.GetEnvelope(), 0.0f);
    // Below 1 means the click has already begun to decay, so it was rendered and not merely
    // started.
    EXPECT_LT(gMetronome.GetEnvelope(), 1.0f);
    Render();
    Render();
    Render();
    EXPECT_EQ(gTransport.clockCounter - start, 4 * 128);
    // A long buffer is four blocks of the song.
    Render(512);
    EXPECT_EQ(gTransport.clockCounter - start, 8 * 128);
    sequencer.Stop();
}
