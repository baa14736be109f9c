#include <filesystem>
#include <string>
#include <vector>

#include "MixdownFixture.h"
#include "project/DocumentGateTable.h"
#include "project/ProjectLockGate.h"
#include "sampler/WidgetMixdown.h"

// The mixdown's writers meet the one gate of the documents as every other
// writer does (tests/project/DocumentGateTable.h): a final mix, a folder of
// stems, an Ogg and a zip into a project another run holds are refused,
// name it and leave nothing behind.
namespace
{
using namespace MixdownTest;

constexpr char kHeldProject[] = "User/Projects/K.prj";

std::string InHeldProject(const char* name) { return std::string(kHeldProject) + "/" + name; }

// A tenth of a second of 16-bit stereo silence at 44.1 kHz, as a render
// leaves it for the conversion.
std::string SilentWav()
{
    constexpr uint32_t kDataBytes = 4410 * 4;
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + le32(36 + kDataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(44100) + le32(44100 * 4) +
           le16(4) + le16(16) + "data" + le32(kDataBytes) + std::string(kDataBytes, '\0');
}

class MixdownGate : public cMixdownFixture
{
protected:
    void SetUp() override
    {
        cMixdownFixture::SetUp();
        cProjectLockGate::Install();
        AddPart(2, 0, kBar, 69, kBar);
    }
    void TearDown() override
    {
        SetFileLocks(eFileLocks::kReal);
        cMixdownFixture::TearDown();
    }

    // Every round starts from the held project's save and a rendered WAV in
    // the mixdowns' folder. The current project's folder stays: its lock's
    // file is open, and a FUSE mount would keep it there under a hidden name.
    static void MakeFolders()
    {
        RemoveScratchTree(Native(kHeldProject));
        RemoveScratchTree(Native("User/Mixdowns"));
        WriteBytes(Native(InHeldProject("Package.prj")), "K's save");
        WriteBytes(Native("User/Mixdowns/M.wav"), SilentWav());
    }

    // A render as the dialogue's job runs it.
    static bool Rendered(const char* path, int32_t output, std::string& held)
    {
        cMixdown::cJob job(path, cMixdown::kRegionEntireSong, output, false);
        job.Run(nullptr);
        held = job.GetHeldElsewhere();
        return job.GetResult() <= cMixdown::kResultClipping;
    }

    // A conversion of the WAV as the dialogue's job runs it.
    static bool Converted(const char* target, int32_t format, std::string& held)
    {
        cWidgetMixdown::cJobConvertFormat job("User/Mixdowns/M.wav", target, format, 1);
        job.Run(nullptr);
        held = job.GetHeldElsewhere();
        return job.GetResult() == cWidgetMixdown::cJobConvertFormat::kResultDone;
    }
};
} // namespace

TEST_F(MixdownGate, EveryMixdownWriterRefusesAProjectAnotherRunHolds)
{
    const auto nothing = [] {};
    const std::string wav = InHeldProject("M.wav"), stems = InHeldProject("St"), ogg = InHeldProject("M.ogg"),
                      zip = InHeldProject("M.zip");
    const std::vector<ProjectTest::cGatedWriter> rows = {
        {"the mixdown's final mix", nothing,
         [&](std::string& held) { return Rendered(wav.c_str(), cMixdown::kOutputFinalMix, held); }},
        {"the mixdown's stems, built aside", nothing,
         [&](std::string& held) { return Rendered(stems.c_str(), cMixdown::kOutputMixerChannels, held); }},
        {"the mixdown's Ogg", nothing,
         [&](std::string& held) { return Converted(ogg.c_str(), cWidgetMixdown::kFormatOgg128, held); }},
        {"the mixdown's zip", nothing,
         [&](std::string& held) { return Converted(zip.c_str(), cWidgetMixdown::kFormatZippedWav, held); }},
    };
    ProjectTest::ExpectEveryWriterGated(rows, kHeldProject, MakeFolders);
}
