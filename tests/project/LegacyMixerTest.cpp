/*
 * Checks that a project file from before version 3 has its old mixing desk turned into today's
 * input strips, effect returns and master. A loading test hands Load a file version and the
 * content of an AM element; Load writes a small package, reads it into a new cProject and leaves
 * its mixer in mixerModule. The test then reads strips there and effects through ReturnEffect, so
 * Load has to come before either. The first test needs no file: it pins down the conversion from
 * gain to fader, which several of the later expected volumes are computed with.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "base/FileSystemRegistry.h"
#include "mixer/EffectChorusDelay.h"
#include "mixer/EffectRack.h"
#include "mixer/EffectReverb.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "project/LegacyMixerSettings.h"
#include "project/ProjectSlots.h"

namespace ProjectTest
{
namespace
{
// The package is written under this path through Native and read back by the same path in the
// "Doc" file system, so both have to lead to the same place.
constexpr const char* kOldPackage = "User/Projects/Old.prj/Package.prj";

class cLegacyMixerTest : public cProjectFixture
{
protected:
    // A file of that version with the mixer (holding am as its "AM"), the pads
    // and one synthesizer; loaded into a fresh record.
    void Load(const char* version, const std::string& am, const char* mixerType = "Mixer")
    {
        std::string mixer = std::string("<Instr Type=\"") + mixerType + "\" Index=\"0\">";
        // An empty am leaves the AM element out, which is a file without an old desk. An AM that
        // is there but sets little still counts as a desk and gets the old defaults.
        if (!am.empty())
            mixer += "<AM>" + am + "</AM>";
        mixer += "</Instr>";
        WriteText(Native(kOldPackage), std::string("<Root FileVersion=\"") + version + "\"><Instruments>" + mixer +
                                           "<Instr Type=\"VRX\" Index=\"1\"/><Instr Type=\"Kest\" Index=\"2\"/>"
                                           "<Instr Type=\"Kest\" Index=\"3\"/><Instr Type=\"Kest\" Index=\"4\"/>"
                                           "</Instruments></Root>");
        // A new record for each call lets one test load several files in turn without values of
        // one showing up in the next.
        project = std::make_unique<cProject>();
        ASSERT_TRUE(project->Serialise(gFileSystemRegistry->FindFileSystem("Doc"), cGenString(kOldPackage),
                                       cProject::kRead, nullptr, nullptr));
        // Fetched again after each load, since the project it came from has been replaced. gtest's
        // ASSERT macros need a function returning void, so the mixer is handed on through this
        // member.
        mixerModule = GetMixer();
        ASSERT_NE(mixerModule, nullptr);
    }

    cEffect* ReturnEffect(int32_t index) const
    {
        // The tests cast the result with dynamic_cast, which gives null when another kind of
        // effect sits in the slot.
        return mixerModule->GetReturn(index)->insertRack.FindNode("SLOT1")->GetEffect();
    }

    cMixer* mixerModule = nullptr;
};

TEST_F(cLegacyMixerTest, FaderPositionsOfOldGains)
{
    // Down to 0.01 the values follow 1 + log2(gain) / 4: 0.5 gives 1 - 1/4 = 0.75, and 0.01 gives
    // 1 - 1.661 = -0.661. At 0.005 the formula would give -0.911, but a gain that small counts as
    // silence and gives 0. The result isn't held to 1 at the top either: 2.0 gives 1.25.
    const struct
    {
        float gain;
        float fader;
    } cases[] = {{1.0f, 1.0f},      {0.5f, 0.75f},  {0.25f, 0.5f}, {0.56f, 0.7909f}, {0.0625f, 0.0f},
                 {0.01f, -0.6610f}, {0.005f, 0.0f}, {0.0f, 0.0f},  {2.0f, 1.25f}};
    for (const auto& c : cases)
        EXPECT_NEAR(LegacyVolumeToFader(c.gain), c.fader, 1e-4f) << c.gain;
}

TEST_F(cLegacyMixerTest, AnOldDeskBecomesTodaysReturnsMasterAndInputs)
{
    // Input03 stands before Input01, and 00 and 02 are missing, so the number in the tag has to
    // pick the channel, not the order in the file.
    Load("2.000000", "<Input03 Vol=\"1.0\" Pan=\"0.25\"/><Input01 Vol=\"0.005\" Pan=\"0.9\"/>"
                     "<Output Vol=\"0.5\" Pan=\"0.1\"/>"
                     "<Reverb Preset=\"Room 2\" Enable=\"0\" DryWet=\"0.6\"/>"
                     "<Chorus Type=\"Chorus\" Enable=\"1\" Sync=\"0\" CRate=\"0.3\" DAmount=\"0.4\"/>");
    // Inputs: the file's where given, the old defaults elsewhere.
    ASSERT_EQ(mixerModule->GetInputCount(), 4);
    const float defaultFader = LegacyVolumeToFader(0.56f);
    const float volumes[] = {defaultFader, 0.0f, defaultFader, 1.0f};
    const float pans[] = {0.5f, 0.9f, 0.5f, 0.25f};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(mixerModule->GetChannel(i)->volume, volumes[i], 1e-4f) << i;
        EXPECT_NEAR(mixerModule->GetChannel(i)->workingVolume, volumes[i], 1e-4f) << i;
        EXPECT_NEAR(mixerModule->GetChannel(i)->pan, pans[i], 1e-6f) << i;
    }
    // The master is scaled by 0.85 after the conversion: gain 0.5 gives fader 0.75, then 0.6375.
    // The inputs above are not scaled.
    EXPECT_NEAR(mixerModule->GetMaster()->volume, 0.75f * 0.85f, 1e-5f);

    cMixerChannel* returnA = mixerModule->GetReturn(0);
    EXPECT_FLOAT_EQ(returnA->volume, 0.8f);
    auto* reverb = dynamic_cast<cEffectReverb*>(ReturnEffect(0));
    ASSERT_NE(reverb, nullptr);
    EXPECT_STREQ(reverb->GetPackage()->GetShortName(), "Q-HALLS");
    EXPECT_EQ(reverb->GetParamInt(cEffectReverb::kParamEnable), 0);
    EXPECT_EQ(reverb->GetParamInt(cEffectReverb::kParamPreset), 7);
    // The file's DryWet of 0.6 does not become the effect's own mix: on a return the effect runs
    // fully wet. The chorus likewise ends with DAmount 1.0 although the file says 0.4.
    EXPECT_EQ(reverb->GetParamFloat(cEffectReverb::kParamDryWet), 1.0f);

    cMixerChannel* returnB = mixerModule->GetReturn(1);
    EXPECT_FLOAT_EQ(returnB->volume, 1.0f);
    auto* chorus = dynamic_cast<cEffectChorusDelay*>(ReturnEffect(1));
    ASSERT_NE(chorus, nullptr);
    EXPECT_STREQ(chorus->GetPackage()->GetShortName(), "VELTRIX");
    EXPECT_TRUE(chorus->IsEnabled());
    EXPECT_EQ(chorus->params.Type, cChorusDelayParams::kTypeChorus);
    EXPECT_EQ(chorus->params.Sync, 0);
    EXPECT_FLOAT_EQ(chorus->params.CRate, 0.3f);
    // The file has no DFeedback, so this is the old default beside values taken from the file.
    EXPECT_FLOAT_EQ(chorus->params.DFeedback, 0.17f);
    EXPECT_FLOAT_EQ(chorus->params.DAmount, 1.0f);

    // The mixer's own parameters follow the strips at its next block.
    cAudioBuffer silence;
    // Room for 128 frames of 2 channels, as described on the next line.
    float frames[256] = {};
    silence.Describe(kAudioFormatFloat, 128, 2, frames);
    cAudioProcessInfo info;
    mixerModule->Process(info, silence);
    EXPECT_NEAR(mixerModule->GetParamValue(cMixer::kParamMasterVolume), 0.75f * 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ(mixerModule->GetParamValue(cMixer::kParamSend1Volume), 0.8f);
}

TEST_F(cLegacyMixerTest, TheOldDefaultsStandForWhatTheFileLeavesOut)
{
    // The desk is also accepted under the type name MixingDesk. Its Output has no Vol, and there
    // is no Reverb or Chorus element, so each value checked below is a default.
    Load("2.5", "<Output/>", "MixingDesk");
    EXPECT_NEAR(mixerModule->GetMaster()->volume, LegacyVolumeToFader(0.56f) * 0.85f, 1e-5f);
    auto* reverb = dynamic_cast<cEffectReverb*>(ReturnEffect(0));
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->GetParamInt(cEffectReverb::kParamEnable), 1);
    EXPECT_EQ(reverb->GetParamInt(cEffectReverb::kParamPreset), 3);
    auto* chorus = dynamic_cast<cEffectChorusDelay*>(ReturnEffect(1));
    ASSERT_NE(chorus, nullptr);
    EXPECT_EQ(chorus->params.Type, cChorusDelayParams::kTypeCrossDelay);
    EXPECT_FLOAT_EQ(chorus->params.CDelay, 0.015f);
}

TEST_F(cLegacyMixerTest, ValuesThatAreNotNumbersOrOutOfRangeKeepTheDesksFaders)
{
    // Text that reads as nan or an infinity is not a value and gives the default, even where its
    // sign would suggest an end of the range. Finite values out of range are limited instead:
    // volume 1e30 becomes 1, pan -4 becomes 0 and pan 2 becomes 1. Preset 57 falls back to 3.
    Load("2.0", "<Input00 Vol=\"nan\" Pan=\"inf\"/><Input01 Vol=\"1e30\" Pan=\"-4\"/>"
                "<Input02 Vol=\"-inf\" Pan=\"2\"/><Output Vol=\"infinity\"/><Reverb Preset=\"57\"/>");
    const float defaultFader = LegacyVolumeToFader(0.56f);
    EXPECT_NEAR(mixerModule->GetChannel(0)->volume, defaultFader, 1e-5f);
    EXPECT_FLOAT_EQ(mixerModule->GetChannel(0)->pan, 0.5f);
    EXPECT_FLOAT_EQ(mixerModule->GetChannel(1)->volume, 1.0f);
    EXPECT_FLOAT_EQ(mixerModule->GetChannel(1)->pan, 0.0f);
    EXPECT_NEAR(mixerModule->GetChannel(2)->volume, defaultFader, 1e-5f);
    EXPECT_FLOAT_EQ(mixerModule->GetChannel(2)->pan, 1.0f);
    EXPECT_NEAR(mixerModule->GetMaster()->volume, defaultFader * 0.85f, 1e-5f);
    auto* reverb = dynamic_cast<cEffectReverb*>(ReturnEffect(0));
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->GetParamInt(cEffectReverb::kParamPreset), 3);
}

TEST_F(cLegacyMixerTest, FilesWithoutAnOldDeskOrFromVersion3OnAreLeftAlone)
{
    const struct
    {
        const char* version;
        const char* am;
    } cases[] = {{"2.0", ""}, {"3.0", "<Output Vol=\"0.1\"/>"}, {"6.0", "<Output Vol=\"0.1\"/>"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Load(c.version, c.am);
        // A desk that was converted would show here: gain 0.1 gives a fader of about 0.17, and
        // 0.144 after the master's 0.85.
        EXPECT_FLOAT_EQ(mixerModule->GetMaster()->volume, cMixerChannel::kDefaultVolume);
        EXPECT_STREQ(ReturnEffect(0)->GetPackage()->GetShortName(), "Q-HALLS");
        EXPECT_FLOAT_EQ(mixerModule->GetReturn(0)->volume, cMixerChannel::kDefaultVolume);
    }
}
} // namespace
} // namespace ProjectTest
