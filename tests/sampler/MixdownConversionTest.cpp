/*
 * Renders a short song to WAV files and converts them to Ogg or zip with the mixdown dialogue's
 * own job, then looks at what is left on disk. The number of files written by the render goes on
 * to the job, so the render has to come first. Success leaves just the converted files, a failure
 * keeps the WAVs not yet converted, and a cancel removes what the run made. The results are read
 * back with the command-line tools oggdec and unzip, which the tests therefore need.
 */
#include "MixdownFixture.h"

#include "audio/SampleFiles.h"
#include "sampler/WidgetMixdown.h"

using namespace MixdownTest;

namespace
{
using tNames = std::vector<std::string>;
using tJob = cWidgetMixdown::cJobConvertFormat;

class MixdownConversion : public cMixdownFixture
{
protected:
    // Two tracks with different notes are left sounding, which gives the stem tests their two
    // files. MuteAllBut silences slot 3 as well, so that track has to be set back to normal after
    // it.
    void SetUp() override
    {
        cMixdownFixture::SetUp();
        AddPart(2, 0, kBar, 69, kBar);
        AddPart(3, 0, kBar, 76, kBar);
        MuteAllBut(TrackIndexOfSlot(2));
        Sequencer().SetTrackMuteSolo(TrackIndexOfSlot(3), cTrack::kNormal);
    }

    // The render and the conversion one after the other, as the dialogue
    // runs them; the conversion's result.
    int32_t RenderAndConvert(const std::string& render, const std::string& chosen, int32_t output, int32_t format,
                             bool cancel = false)
    {
        // Filled in by Render and handed to the job. A render that clipped is accepted too, since
        // the conversion is what is tested.
        int32_t files = 0;
        EXPECT_LE(Render(render, cMixdown::kRegionEntireSong, output, false, &files), cMixdown::kResultClipping);
        tJob job(render.c_str(), chosen.c_str(), format, files);
        // Set before the job starts, so a cancelled run has finished its render but is stopped in
        // the conversion.
        job.mCancel = cancel;
        JobQueue::RunJob(&job, nullptr);
        return job.GetResult();
    }

    // Frames of a decoded Ogg file, or -1.
    static long DecodedFrames(const std::string& ogg, std::vector<int16_t>* samples = nullptr)
    {
        // The decoded file lies beside the Ogg and is removed once read, because the tests compare
        // the folder's whole list of names.
        const std::string wav = ogg + ".decoded.wav";
        int status = -1;
        // The quotes are needed for stem names with a blank, such as "Ch4-Kest 1.ogg".
        RunCommand("oggdec -Q -o '" + wav + "' '" + ogg + "'", &status);
        if (status != 0)
            return -1;
        const std::string bytes = ReadBytes(wav);
        std::filesystem::remove(wav);
        if (samples)
            *samples = Samples(bytes);
        // In a WAV file with a plain 44-byte header, byte 40 holds the size of the sample data. A
        // stereo frame of 16-bit samples takes 4 bytes, so 176400 bytes are 44100 frames.
        return long(Le32(bytes, 40) / 4);
    }
};

// The root of the mean square over both channels together. Dividing by at least 1 makes an empty
// list give 0 instead of a division by zero.
double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t v : samples)
        sum += double(v) * double(v);
    return std::sqrt(sum / double(std::max<size_t>(samples.size(), 1)));
}
} // namespace

TEST_F(MixdownConversion, AnOggLeavesOnlyItselfAndDecodesToTheRender)
{
    // The same song rendered on its own first, to compare the level with. Its file is deleted
    // before the conversion, or the list of names below would hold it too.
    const std::vector<int16_t> rendered = [&] {
        Render("User/Mixdowns/Reference.wav", cMixdown::kRegionEntireSong, cMixdown::kOutputFinalMix, false);
        return Samples(ReadBytes(Native("User/Mixdowns/Reference.wav")));
    }();
    std::filesystem::remove(Native("User/Mixdowns/Reference.wav"));
    EXPECT_EQ(RenderAndConvert("User/Mixdowns/Song-01.wav", "User/Mixdowns/Song.ogg", cMixdown::kOutputFinalMix,
                               cWidgetMixdown::kFormatOgg128),
              tJob::kResultDone);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns")), tNames{"Song.ogg"});
    std::vector<int16_t> decoded;
    // The length must match to the frame, so padding added by the encoder's blocks must not show
    // after decoding.
    EXPECT_EQ(DecodedFrames(Native("User/Mixdowns/Song.ogg"), &decoded), long(kOneBarFrames));
    // Ogg is lossy, so levels are compared and not samples. One decibel allows a ratio from about
    // 0.89 to 1.12.
    EXPECT_NEAR(20.0 * std::log10(Rms(decoded) / Rms(rendered)), 0.0, 1.0);
}

TEST_F(MixdownConversion, StemsBecomeOneOggEach)
{
    // For stems both paths name the folder, and the Ogg files take the place of the WAVs in it
    // under the same names.
    EXPECT_EQ(RenderAndConvert("User/Mixdowns/Stems", "User/Mixdowns/Stems", cMixdown::kOutputMixerChannels,
                               cWidgetMixdown::kFormatOgg64),
              tJob::kResultDone);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Stems")), (tNames{"Ch4-Kest 1.ogg", "Ch5-Kest 2.ogg"}));
    for (const std::string& name : FolderNames(Native("User/Mixdowns/Stems")))
        EXPECT_EQ(DecodedFrames(Native("User/Mixdowns/Stems/" + name)), long(kOneBarFrames)) << name;
}

TEST_F(MixdownConversion, AZipHoldsTheWavsAndLeavesOnlyItself)
{
    struct
    {
        const char* render;
        const char* chosen;
        int32_t output;
        const char* listed;
    } const cases[] = {
        {"User/Mixdowns/Song-01.wav", "User/Mixdowns/Song.zip", cMixdown::kOutputFinalMix, "Song-01.wav"},
        {"User/Mixdowns/Stems", "User/Mixdowns/Stems.zip", cMixdown::kOutputMixerChannels, "Ch5-Kest 2.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(RenderAndConvert(c.render, c.chosen, c.output, cWidgetMixdown::kFormatZippedWav), tJob::kResultDone);
        const std::string zip = Native(c.chosen);
        // With stems this also shows that their folder is gone, as it would be listed beside the
        // zip.
        EXPECT_EQ(FolderNames(Native("User/Mixdowns")), tNames{std::filesystem::path(zip).filename().string()});
        const std::string listing = RunCommand("unzip -l '" + zip + "'");
        EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
        // The search starts at the dashes under the column titles, because unzip prints the
        // archive's own path, slashes included, above them.
        EXPECT_EQ(listing.find('/', listing.find("----")), std::string::npos) << "names relative to the folder";
        // The next case expects to find its own zip alone in the folder.
        std::filesystem::remove(zip);
    }
}

// A failed conversion used to delete the render as well: now the WAVs stay,
// and stems already converted keep their Ogg files.
TEST_F(MixdownConversion, AFailureKeepsTheWavs)
{
    // Nothing here creates the folder "Missing", so the output cannot be written. The two renders
    // have different names so that both WAVs can be found afterwards.
    EXPECT_EQ(RenderAndConvert("User/Mixdowns/Song-01.wav", "User/Mixdowns/Missing/Song.ogg", cMixdown::kOutputFinalMix,
                               cWidgetMixdown::kFormatOgg128),
              tJob::kResultFailed);
    EXPECT_EQ(RenderAndConvert("User/Mixdowns/Song-02.wav", "User/Mixdowns/Missing/Song.zip", cMixdown::kOutputFinalMix,
                               cWidgetMixdown::kFormatZippedWav),
              tJob::kResultFailed);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns")), (tNames{"Song-01.wav", "Song-02.wav"}));
    // The header's 44 bytes and 4 for each frame: the WAV is still whole, not just present.
    EXPECT_EQ(ReadBytes(Native("User/Mixdowns/Song-01.wav")).size(), 44 + kOneBarFrames * 4);

    // The second stem cannot be encoded.
    int32_t files = 0;
    // Render and job are run separately here, because the second stem has to be spoilt between the
    // two.
    ASSERT_EQ(Render("User/Mixdowns/Stems", cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false, &files),
              cMixdown::kResultWritten);
    WriteBytes(Native("User/Mixdowns/Stems/Ch5-Kest 2.wav"), "not a WAV file");
    tJob job("User/Mixdowns/Stems", "User/Mixdowns/Stems", cWidgetMixdown::kFormatOgg256, files);
    JobQueue::RunJob(&job, nullptr);
    EXPECT_EQ(job.GetResult(), tJob::kResultFailed);
    // The first stem was converted and its WAV removed before the second one failed, whose WAV
    // stays with no Ogg beside it.
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Stems")), (tNames{"Ch4-Kest 1.ogg", "Ch5-Kest 2.wav"}));
}

// A cancel leaves nothing of the run, and a file of the chosen name that was
// there before stays as it was.
TEST_F(MixdownConversion, ACancelLeavesNothingButWhatWasThere)
{
    // Both files are there in all four cases, so each cancel is checked against the file it would
    // have replaced and against one it has nothing to do with.
    WriteBytes(Native("User/Mixdowns/Song.ogg"), "an earlier Ogg");
    WriteBytes(Native("User/Mixdowns/Song.zip"), "an earlier zip");
    struct
    {
        const char* render;
        const char* chosen;
        int32_t output;
        int32_t format;
    } const cases[] = {
        {"User/Mixdowns/Song-01.wav", "User/Mixdowns/Song.ogg", cMixdown::kOutputFinalMix,
         cWidgetMixdown::kFormatOgg128},
        {"User/Mixdowns/Song-01.wav", "User/Mixdowns/Song.zip", cMixdown::kOutputFinalMix,
         cWidgetMixdown::kFormatZippedWav},
        {"User/Mixdowns/Stems", "User/Mixdowns/Stems", cMixdown::kOutputMixerChannels, cWidgetMixdown::kFormatOgg128},
        {"User/Mixdowns/Stems", "User/Mixdowns/Stems.zip", cMixdown::kOutputMixerChannels,
         cWidgetMixdown::kFormatZippedWav},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.chosen) + " " + std::to_string(c.format));
        EXPECT_EQ(RenderAndConvert(c.render, c.chosen, c.output, c.format, true), tJob::kResultCancelled);
        // No rendered WAV, no stems folder and no partial output may be listed here; a leftover
        // would also show up in the cases that follow.
        EXPECT_EQ(FolderNames(Native("User/Mixdowns")), (tNames{"Song.ogg", "Song.zip"}));
        EXPECT_EQ(ReadBytes(Native("User/Mixdowns/Song.ogg")), "an earlier Ogg");
        EXPECT_EQ(ReadBytes(Native("User/Mixdowns/Song.zip")), "an earlier zip");
    }
}

TEST_F(MixdownConversion, AWavNeedsNoConversion)
{
    // The render and the chosen file are the same path, so the job must report success without
    // removing its source.
    EXPECT_EQ(RenderAndConvert("User/Mixdowns/Song.wav", "User/Mixdowns/Song.wav", cMixdown::kOutputFinalMix,
                               cWidgetMixdown::kFormatWav),
              tJob::kResultDone);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns")), tNames{"Song.wav"});
}
