/*
 * Renders songs to folders of stem files, one per mixer channel or one per song part, and checks
 * the names, count, sizes and sound of what lands on disk. A test places parts by slot, start,
 * length and note, mutes tracks, then calls Render, which makes a folder of the path and stores
 * how many files it wrote. The files are read back as interleaved 16-bit stereo values. A render
 * meant to succeed needs a folder that does not exist yet, so the tests take a new name or rely on
 * the last attempt having left nothing.
 */
#include "CommitStepKill.h"
#include "MixdownFixture.h"

using namespace MixdownTest;

namespace
{
// A 44-byte WAV header and 88320 stereo frames of 4 bytes, 353324 bytes in all. 88320 is 690 times
// the 128 frames counted in kOneBlockBytes, so a change of block size can move both values.
constexpr size_t kOneBarBytes = 44 + 88320 * 4;
// The same header and 128 frames: 44 + 128 * 4 = 556.
constexpr size_t kOneBlockBytes = 556;

using MixdownStems = cMixdownFixture;

using tNames = std::vector<std::string>;

// Correlates the left channel with a cosine and a sine of the given pitch, so the phase of the
// tone does not matter; a steady sine of amplitude A gives about A / 2. Empty input divides 0 by
// 0, and the NaN fails any EXPECT_GT it enters.
double ToneLevel(const std::vector<int16_t>& samples, double hertz)
{
    double re = 0.0, im = 0.0;
    // At most one second is measured. Over a full second 440 Hz and 880 Hz both complete whole
    // cycles, so neither leaks into the other's level.
    const size_t frames = std::min<size_t>(samples.size() / 2, 44100);
    for (size_t f = 0; f < frames; ++f)
    {
        const double phase = 2.0 * M_PI * hertz * double(f) / 44100.0;
        re += samples[f * 2] * std::cos(phase);
        im += samples[f * 2] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / double(frames);
}

// The sizes come in the order of FolderNames, so they can be matched to the names by index.
std::vector<size_t> FileSizes(const std::string& folder)
{
    std::vector<size_t> sizes;
    for (const std::string& name : FolderNames(folder))
        sizes.push_back(std::filesystem::file_size(folder + "/" + name));
    return sizes;
}
} // namespace

// A new project's desk holds the pads' three buses and the four
// synthesizers; its two returns, fed by no input under a stem's mask, give
// no file.
TEST_F(MixdownStems, EveryChannelWithAnAudibleTrackBecomesAStem)
{
    int32_t files = 0;
    ASSERT_EQ(Render("User/Mixdowns/Stems", cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false, &files),
              cMixdown::kResultWritten);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Stems")),
              (tNames{"Ch1-VRX.wav", "Ch2-VRX.wav", "Ch3-VRX.wav", "Ch4-Kest 1.wav", "Ch5-Kest 2.wav", "Ch6-Kest 3.wav",
                      "Ch7-Kest 4.wav"}));
    EXPECT_EQ(files, 7);
    // This test places no part, and still each audible channel gives a file, one block long.
    EXPECT_EQ(FileSizes(Native("User/Mixdowns/Stems")), std::vector<size_t>(7, kOneBlockBytes));
}

// The reverb of a strip's send rings on in that strip's own stem, after
// its note has stopped dead: the returns lose nothing by giving no file.
TEST_F(MixdownStems, AStemCarriesWhatItsChannelSendsToTheReturns)
{
    AddPart(2, 0, kBar, 69, kBar);
    MuteAllBut(TrackIndexOfSlot(2));
    const size_t barFrames = (kOneBarBytes - 44) / 4;
    // Set by the dry pass and read by the wet one, so the send of 0 must stay first in the loop.
    size_t dryFrames = 0;
    for (const float send : {0.0f, 1.0f})
    {
        SCOPED_TRACE(send);
        Tone(2).settings.send1 = send;
        const std::string folder = send > 0.0f ? "User/Mixdowns/Wet" : "User/Mixdowns/Dry";
        int32_t files = 0;
        ASSERT_EQ(Render(folder, cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, true, &files),
                  cMixdown::kResultWritten);
        ASSERT_EQ(FolderNames(Native(folder)), tNames{"Ch4-Kest 1.wav"});
        const std::vector<int16_t> stem = Samples(ReadBytes(Native(folder + "/Ch4-Kest 1.wav")));
        ASSERT_GE(stem.size() / 2, barFrames);
        int32_t after = 0;
        // Two values make a frame, so the scan starts at value 88320 * 2 + 4410 * 2 = 185460, a
        // tenth of a second past the bar. A dry file that ends before that point leaves the peak
        // at 0 and passes as well.
        for (size_t i = barFrames * 2 + 4410 * 2; i < stem.size(); ++i)
            after = std::max(after, std::abs(int32_t(stem[i])));
        if (send == 0.0f)
        {
            dryFrames = stem.size() / 2;
            EXPECT_EQ(after, 0) << "nothing rings on a dry strip";
        }
        else
        {
            // The dry stem is at least a bar long, so this also proves that the scan above had wet
            // samples to look at.
            EXPECT_GT(stem.size() / 2, dryFrames + 4410) << "the tail runs while the reverb rings";
            EXPECT_GT(after, 30) << "the reverb is heard a tenth of a second after the note";
        }
    }
}

TEST_F(MixdownStems, AStemHoldsOnlyItsChannel)
{
    AddPart(2, 0, kBar, 69, kBar); // 440 Hz
    AddPart(3, 0, kBar, 81, kBar); // 880 Hz
    // MuteAllBut silences slot 3 too, so its track is set back to normal afterwards; in the other
    // order only one stem would come out.
    MuteAllBut(TrackIndexOfSlot(2));
    Sequencer().SetTrackMuteSolo(TrackIndexOfSlot(3), cTrack::kNormal);
    int32_t files = 0;
    ASSERT_EQ(
        Render("User/Mixdowns/Two.wav", cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false, &files),
        cMixdown::kResultWritten);
    // The ".wav" of the requested path is dropped: "Two.wav" gives the folder "Two".
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Two")), (tNames{"Ch4-Kest 1.wav", "Ch5-Kest 2.wav"}));
    EXPECT_EQ(files, 2);
    const std::vector<int16_t> first = Samples(ReadBytes(Native("User/Mixdowns/Two/Ch4-Kest 1.wav")));
    const std::vector<int16_t> second = Samples(ReadBytes(Native("User/Mixdowns/Two/Ch5-Kest 2.wav")));
    // A factor of 100 is 40 dB. 880 Hz is also the second harmonic of 440 Hz, so this holds only
    // while the fixture's tone is close to a pure sine.
    EXPECT_GT(ToneLevel(first, 440.0), 100.0 * ToneLevel(first, 880.0));
    EXPECT_GT(ToneLevel(second, 880.0), 100.0 * ToneLevel(second, 440.0));
}

TEST_F(MixdownStems, OnlyTheAudibleSlotsGiveStems)
{
    MuteAllBut(TrackIndexOfSlot(2));
    int32_t files = 0;
    EXPECT_EQ(Render("User/Mixdowns/One", cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false, &files),
              cMixdown::kResultWritten);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/One")), tNames{"Ch4-Kest 1.wav"});
    EXPECT_EQ(files, 1);

    // No track has the index -1, so nothing stays audible. Such a render still counts as written,
    // with no files.
    MuteAllBut(-1);
    for (int32_t output : {cMixdown::kOutputMixerChannels, cMixdown::kOutputSongParts})
    {
        // The first pass leaves its empty folder behind and an existing folder is refused, so each
        // output kind gets a name of its own.
        const std::string folder = "User/Mixdowns/None" + std::to_string(output);
        EXPECT_EQ(Render(folder, cMixdown::kRegionEntireSong, output, false, &files), cMixdown::kResultWritten);
        EXPECT_EQ(files, 0);
        EXPECT_TRUE(std::filesystem::is_directory(Native(folder))) << "the empty folder stays";
        EXPECT_EQ(FolderNames(Native(folder)), tNames{});
    }
}

TEST_F(MixdownStems, AFolderThatExistsIsRefused)
{
    AddPart(2, 0, kBar, 69, kBar);
    WriteBytes(Native("User/Mixdowns/Taken/keep.txt"), "mine");
    for (int32_t output : {cMixdown::kOutputMixerChannels, cMixdown::kOutputSongParts})
    {
        // Starting at -1 shows that Render stores the 0 itself even when it refuses.
        int32_t files = -1;
        EXPECT_EQ(Render("User/Mixdowns/Taken.wav", cMixdown::kRegionEntireSong, output, false, &files),
                  cMixdown::kResultFailed);
        EXPECT_EQ(files, 0);
        EXPECT_EQ(FolderNames(Native("User/Mixdowns/Taken")), tNames{"keep.txt"});
    }
    // The progress callback was not called once, so the refusal comes before any audio is
    // rendered.
    EXPECT_EQ(probe.calls, 0);
}

// Where a lock can be had only on a file open for writing (a network
// mount) or not at all, the stems are mixed down as on a local disk, their
// folder built aside and put in place whole.
TEST_F(MixdownStems, StemsAreMixedDownWhereOnlyAWritersLockOrNoLockCanBeHad)
{
    AddPart(2, 0, kBar, 69, kBar);
    for (const eFileLocks locks : {eFileLocks::kNetwork, eFileLocks::kUnavailable})
    {
        SCOPED_TRACE(FileLocksName(locks));
        const std::string folder = std::string("User/Mixdowns/") + FileLocksName(locks);
        SetFileLocks(locks);
        int32_t files = -1;
        const int32_t result =
            Render(folder, cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false, &files);
        // The real locks come back before anything is checked, which is why the result is kept in
        // a variable first.
        SetFileLocks(eFileLocks::kReal);
        EXPECT_EQ(result, cMixdown::kResultWritten);
        EXPECT_GT(files, 0);
        EXPECT_EQ(FolderNames(Native(folder)).size(), size_t(files));
    }
    // Both folders are named by FileLocksName, so any third name here would be something the build
    // left beside them.
    EXPECT_EQ(FolderNames(Native("User/Mixdowns")), (tNames{"network", "unavailable"})) << "a temporary stayed";
}

TEST_F(MixdownStems, ACancelLeavesNeitherTheFolderNorAStem)
{
    AddPart(2, 0, kBar, 69, kBar);
    AddPart(3, 0, kBar, 81, kBar);
    for (int32_t output : {cMixdown::kOutputMixerChannels, cMixdown::kOutputSongParts})
    {
        // A new probe for each pass: its call count would otherwise run on from the first pass,
        // and the cancel would not fall at the same place.
        probe = cProgressProbe();
        // The call must come after the first file's last and before the second file's last, so a
        // change to the bar, the block size or the progress calls may need another number.
        probe.cancelAtCall = 1000; // inside the second file
        int32_t files = -1;
        EXPECT_EQ(Render("User/Mixdowns/Gone", cMixdown::kRegionEntireSong, output, false, &files),
                  cMixdown::kResultCancelled);
        // The count tells what was written before the cancel, although that file is then removed
        // with its folder.
        EXPECT_EQ(files, 1) << "the first file was written before the cancel";
        // The second pass renders to this same path and would be refused if the first had left the
        // folder.
        EXPECT_FALSE(std::filesystem::exists(Native("User/Mixdowns/Gone")));
        EXPECT_EQ(FolderNames(Native("User/Mixdowns")), tNames{});
    }
}

// One file per part inside the region, numbered among its track's rendered
// parts; the desk's own parts are no stems.
TEST_F(MixdownStems, EveryPartInTheRegionBecomesAStem)
{
    AddPart(2, 0, kBar, 69, kBar);
    AddPart(2, 2 * kBar, kBar, 69, kBar);
    AddPart(3, kBar, kBar, 81, kBar);
    // Slot 0 is the desk. Its four-bar part gives no file and does not lengthen the others, which
    // stay one bar each.
    AddPart(0, 0, 4 * kBar);
    int32_t files = 0;
    ASSERT_EQ(Render("User/Mixdowns/Parts", cMixdown::kRegionEntireSong, cMixdown::kOutputSongParts, false, &files),
              cMixdown::kResultWritten);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Parts")),
              (tNames{"Tr3-1 Kest 1.wav", "Tr3-2 Kest 1.wav", "Tr4-1 Kest 2.wav"}));
    EXPECT_EQ(files, 3);
    EXPECT_EQ(FileSizes(Native("User/Mixdowns/Parts")), std::vector<size_t>(3, kOneBarBytes));
    // This part starts at bar 1 of the song. ToneLevel hears only the first second, so a file that
    // began at the song's start would show silence here.
    const std::vector<int16_t> part = Samples(ReadBytes(Native("User/Mixdowns/Parts/Tr4-1 Kest 2.wav")));
    EXPECT_GT(ToneLevel(part, 880.0), 100.0 * ToneLevel(part, 440.0)) << "the part plays alone from its start";

    // The loop spans bars 1 to 3. Slot 2's first part ends just where the loop begins and is left
    // out, so its second part is now numbered Tr3-1.
    gTransport.loopStart = kBar;
    gTransport.loopEnd = 3 * kBar;
    ASSERT_EQ(Render("User/Mixdowns/Loop", cMixdown::kRegionSongLoop, cMixdown::kOutputSongParts, false, &files),
              cMixdown::kResultWritten);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Loop")), (tNames{"Tr3-1 Kest 1.wav", "Tr4-1 Kest 2.wav"}));
}

// An instrument's name is the user's text; a "/" in it once wrote the stem
// outside its folder.
TEST_F(MixdownStems, NamesLoseWhatNoFileNameMayHold)
{
    // The slashes, the colon and the question mark go and the dots stay, which leaves
    // "....Evilxy".
    Slot(2)->SetName("../../Evil/x:y?");
    AddPart(2, 0, kBar, 69, kBar);
    MuteAllBut(TrackIndexOfSlot(2));
    ASSERT_EQ(Render("User/Mixdowns/Ch", cMixdown::kRegionEntireSong, cMixdown::kOutputMixerChannels, false),
              cMixdown::kResultWritten);
    // Part stems build their names in another pattern than channel stems, so both outputs are
    // tried.
    ASSERT_EQ(Render("User/Mixdowns/Tr", cMixdown::kRegionEntireSong, cMixdown::kOutputSongParts, false),
              cMixdown::kResultWritten);
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Ch")), tNames{"Ch4-....Evilxy.wav"});
    EXPECT_EQ(FolderNames(Native("User/Mixdowns/Tr")), tNames{"Tr3-1 ....Evilxy.wav"});
    // The two ".." steps in the name would lead out of the stem folder, so the folders above are
    // checked for strays as well.
    EXPECT_EQ(FolderNames(Native("User/Mixdowns")), (tNames{"Ch", "Tr"}));
    EXPECT_EQ(FolderNames(Documents()), tNames{"User"});
}
