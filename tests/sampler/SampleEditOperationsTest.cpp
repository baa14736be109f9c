/*
 * Runs each kind of edit on samples of known content and checks the resulting bytes, edited length
 * and selection, then undoes it and expects the old state back. The model keeps the edited length
 * apart from the size of the sample's buffer, and many checks turn on that difference. Expected
 * results come from slices of the bytes before the edit, from worked values, or from a second
 * sample changed in a single pass. The replace test also follows the files a command owns through
 * undo, redo and Clear.
 */
#include "SampleEditFixture.h"

#include <algorithm>
#include <functional>

namespace
{
using SampleEditOperationsTest = SampleEditTest;

// The bytes of frames first..first+count of a buffer.
tBytes Frames(const tBytes& buffer, const cSampleFormat& format, int32_t first, int32_t count)
{
    // The first frame is widened before the multiplication, so the byte offset is computed in
    // ptrdiff_t. With 16-bit stereo a frame is 4 bytes, and frame 100 starts at byte 400.
    const auto begin = buffer.begin() + ptrdiff_t(first) * format.FrameBytes();
    return tBytes(begin, begin + ptrdiff_t(count) * format.FrameBytes());
}

// Silence is zero bytes whatever the format, so 100 frames of 16-bit stereo are 400 zeros.
tBytes Zeros(const cSampleFormat& format, int32_t count) { return tBytes(size_t(count * format.FrameBytes()), 0); }

using tEdit = std::function<bool(cSampleEditModel&)>;

// Tests below pick rows by index, 2 for Normalize up to 5 for Fade out, so a row added or moved
// here changes what they run.
const struct
{
    const char* name;
    tEdit edit;
} kEdits[] = {
    {"Delete", [](cSampleEditModel& m) { return m.Delete(); }},
    {"Trim", [](cSampleEditModel& m) { return m.Trim(); }},
    {"Normalize", [](cSampleEditModel& m) { return m.Normalize(); }},
    {"Silence", [](cSampleEditModel& m) { return m.Silence(); }},
    {"Fade in", [](cSampleEditModel& m) { return m.FadeIn(); }},
    {"Fade out", [](cSampleEditModel& m) { return m.FadeOut(); }},
};
} // namespace

TEST_F(SampleEditOperationsTest, DeleteMovesTheRestDownAndItsUndoPutsTheRegionBack)
{
    for (const cSampleFormat& format : kFormats)
    {
        SCOPED_TRACE(Describe(format));
        const tBytes before = Bytes(*MakeSample(format, 1000));
        mModel.SetSelection(100, 200);
        ASSERT_TRUE(mModel.Delete());
        const tBytes after = Bytes(*mSample);
        // Frames 200 to 999 now sit at 100 to 899, and the last 100 frames of the buffer are
        // zeroed.
        EXPECT_EQ(Frames(after, format, 100, 800), Frames(before, format, 200, 800));
        EXPECT_EQ(Frames(after, format, 0, 100), Frames(before, format, 0, 100));
        EXPECT_EQ(Frames(after, format, 900, 100), Zeros(format, 100));
        EXPECT_EQ(mModel.GetFrames(), 900);
        EXPECT_EQ(mSample->GetFrames(), 1000) << "the buffer keeps its size until a commit";
        // The selection collapses to the point of the cut, and the undo must bring back both of
        // its ends.
        EXPECT_EQ(mModel.GetSelectionStart(), 100);
        EXPECT_EQ(mModel.GetSelectionEnd(), 100);

        ASSERT_TRUE(mModel.GetHistory().Undo());
        EXPECT_EQ(Bytes(*mSample), before);
        EXPECT_EQ(mModel.GetFrames(), 1000);
        EXPECT_EQ(mModel.GetSelectionStart(), 100);
        EXPECT_EQ(mModel.GetSelectionEnd(), 200);
    }
}

TEST_F(SampleEditOperationsTest, TrimKeepsTheRegionAndItsUndoPutsBothSidesBack)
{
    for (const cSampleFormat& format : kFormats)
    {
        SCOPED_TRACE(Describe(format));
        const tBytes before = Bytes(*MakeSample(format, 1000));
        mModel.SetSelection(100, 200);
        ASSERT_TRUE(mModel.Trim());
        const tBytes after = Bytes(*mSample);
        EXPECT_EQ(Frames(after, format, 0, 100), Frames(before, format, 100, 100));
        // The kept region moves to the front, and everything behind it up to the old length is
        // zeroed.
        EXPECT_EQ(Frames(after, format, 100, 900), Zeros(format, 900));
        EXPECT_EQ(mModel.GetFrames(), 100);
        EXPECT_EQ(mModel.GetSelectionStart(), 0);
        EXPECT_EQ(mModel.GetSelectionEnd(), 100);
        // The undo data holds only what was cut away, 900 of the 1000 frames; the kept region is
        // still in the buffer.
        EXPECT_EQ(mModel.GetHistory().GetSlot(0)->GetUndoHeader().frames, 900) << "100 before, 800 after";

        ASSERT_TRUE(mModel.GetHistory().Undo());
        EXPECT_EQ(Bytes(*mSample), before);
        EXPECT_EQ(mModel.GetFrames(), 1000);
        EXPECT_EQ(mModel.GetSelectionStart(), 100);
        EXPECT_EQ(mModel.GetSelectionEnd(), 200);
    }
}

TEST_F(SampleEditOperationsTest, NormalizeRaisesByAtMostTwentyDecibelsAndLeavesFullScale)
{
    // Twenty decibels is a factor of ten, so a peak below 3276 gets the gain 32767 / 3276, about
    // 10.002: 1000 becomes 10002 and -500 becomes -5001. A peak of 20000 gets about 1.638, and
    // 10000 gives 16383.5, cut to 16383. In the last two rows a peak of either sign is already at
    // full scale; scaling -32768 to 32767 would turn its 100 into 99.
    const struct
    {
        const char* what;
        std::vector<int16_t> values;
        std::vector<int16_t> after;
    } cases[] = {
        {"a quiet region rises as if its peak were 3276", {1000, -500, 0}, {10002, -5001, 0}},
        {"peak 20000", {20000, 10000, -20000}, {32767, 16383, -32767}},
        {"a lone 32767", {32767, 100, -100}, {32767, 100, -100}},
        {"a lone -32768", {-32768, 100, -100}, {-32768, 100, -100}},
    };
    for (const auto& c : cases)
    {
        MakeSample16(c.values);
        ASSERT_TRUE(mModel.Normalize()) << c.what;
        EXPECT_EQ(std::vector<int16_t>(mSample->GetData16(), mSample->GetData16() + c.values.size()), c.after)
            << c.what;
        // No selection was set, so the edit covered every frame, and it must not leave one behind.
        EXPECT_EQ(mModel.GetSelectionLength(), 0) << c.what;
    }
}

TEST_F(SampleEditOperationsTest, WithoutASelectionTheVolumeEditsStopAtTheEditedLength)
{
    for (const auto& edit : kEdits)
    {
        if (std::string(edit.name) == "Delete" || std::string(edit.name) == "Trim")
            continue;
        MakeSample16(std::vector<int16_t>(1000, 1000));
        // The buffer still holds 1000 frames, but only the first 500 count as the edited sample.
        mModel.SetFrames(500);
        ASSERT_TRUE(edit.edit(mModel)) << edit.name;
        const cSampleEditCommand* command = mModel.GetHistory().GetSlot(0);
        EXPECT_EQ(command->GetRegionStart(), 0) << edit.name;
        EXPECT_EQ(command->GetRegionEnd(), 500) << edit.name;
        const int16_t* values = mSample->GetData16();
        // Only some change is asked for, because a fade leaves the value at its full-gain end at
        // 1000.
        EXPECT_LT(std::count(values, values + 500, int16_t(1000)), 500) << edit.name;
        EXPECT_EQ(std::count(values + 500, values + 1000, int16_t(1000)), 500)
            << edit.name << ": past the edited length";
        EXPECT_EQ(mModel.GetFrames(), 500) << edit.name;
    }
}

TEST_F(SampleEditOperationsTest, FadesRampInSinglePrecisionAndOneFrameTakesTheStartGain)
{
    // With 101 frames the gain rises by 1/100 a frame, so frame 50 gives 5000. Frames 33 and 99
    // come out one below 3300 and 9900, since the single-precision gain falls just short and the
    // product is cut, not rounded.
    MakeSample16(std::vector<int16_t>(101, 10000));
    ASSERT_TRUE(mModel.FadeIn());
    const int32_t frames[] = {0, 33, 50, 99, 100};
    const int16_t values[] = {0, 3299, 5000, 9899, 10000};
    for (size_t i = 0; i < std::size(frames); ++i)
        EXPECT_EQ(Value16(*mSample, frames[i]), values[i]) << "frame " << frames[i];

    // A region of one frame has no length to ramp over, so Fade out leaves it at gain 1 and Fade
    // in takes it to 0.
    const struct
    {
        const char* name;
        tEdit edit;
        int16_t after;
    } oneFrame[] = {
        {"Fade out", kEdits[5].edit, 10000},
        {"Fade in", kEdits[4].edit, 0},
        {"Silence", kEdits[3].edit, 0},
    };
    for (const auto& c : oneFrame)
    {
        MakeSample16({10000, 10000, 10000});
        mModel.SetSelection(1, 2);
        ASSERT_TRUE(c.edit(mModel)) << c.name;
        EXPECT_EQ(Value16(*mSample, 1), c.after) << c.name;
        EXPECT_EQ(Value16(*mSample, 0), 10000) << c.name;
        EXPECT_EQ(Value16(*mSample, 2), 10000) << c.name;
        EXPECT_EQ(mModel.GetSelectionStart(), 1) << c.name << ": the selection stays";
        EXPECT_EQ(mModel.GetSelectionEnd(), 2) << c.name;
    }
}

// Long ranges change a piece at a time, so the audio thread never waits
// long for its lock; the pieces give what the whole range in one pass does.
TEST_F(SampleEditOperationsTest, LongVolumeEditsGiveWhatOnePassGives)
{
    for (const cSampleFormat& format : kFormats)
        for (int edit : {2, 3, 4, 5})
        {
            // The loop below divides the last byte of each value, which is its high byte, by four.
            // That keeps every peak under half of full scale, whatever the format.
            cSample* sample = MakeSample(format, 300001);
            // Quiet enough for Normalize to raise.
            for (int64_t i = 0; i < sample->GetDataBytes(); i += format.bits / 8)
                sample->GetData()[i + format.bits / 8 - 1] /= 4;
            // The selection is given by its ends, while the calls on the second sample take a
            // start and a length: 7 to 250007 is 250000 frames from 7. Frames on both sides stay
            // outside the region.
            mModel.SetSelection(7, 250007);
            tSampleRef whole(cSample::Create("whole.wav", format.bits, format.channels, format.rate, 300001));
            ASSERT_NE(whole.Get(), nullptr) << cSample::GetErrorText();
            whole->Release();
            std::memcpy(whole->GetData(), sample->GetData(), size_t(sample->GetDataBytes()));
            if (edit == 2)
                whole->Normalize(7, 250000);
            else
            {
                // Indexed like kEdits: row 3 is Silence, 4 Fade in and 5 Fade out. Rows 0 to 2 are
                // not used here and only keep the indexes in step.
                const float gains[][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 0}};
                whole->ApplyGainRamp(7, 250000, gains[edit][0], gains[edit][1]);
            }
            ASSERT_TRUE(kEdits[edit].edit(mModel)) << kEdits[edit].name;
            EXPECT_EQ(Bytes(*sample), Bytes(*whole)) << kEdits[edit].name << ", " << Describe(format);
            whole.Release();
        }
}

// Every edit then its undo gives the buffer back byte for byte, with a
// selection and without, in every format.
TEST_F(SampleEditOperationsTest, EachEditThenItsUndoGivesTheSampleBack)
{
    for (const cSampleFormat& format : kFormats)
        for (const auto& edit : kEdits)
            for (const bool selected : {true, false})
            {
                SCOPED_TRACE(Describe(format) + " " + edit.name + (selected ? " of 37..613" : " of all"));
                const tBytes before = Bytes(*MakeSample(format, 701));
                if (selected)
                    mModel.SetSelection(37, 613);
                ASSERT_TRUE(edit.edit(mModel));
                // Without a selection Delete and Trim have nothing to remove.
                const std::string name = edit.name;
                // An edit that changes nothing still fills a slot, so the undo below must succeed
                // for it as well.
                const bool changes = selected || (name != "Delete" && name != "Trim");
                EXPECT_EQ(Bytes(*mSample) != before, changes);
                ASSERT_TRUE(mModel.GetHistory().Undo());
                EXPECT_EQ(Bytes(*mSample), before);
                EXPECT_EQ(mModel.GetFrames(), 701);
                EXPECT_TRUE(SamplerFiles().empty()) << "the undo deleted its file";
            }
}

TEST_F(SampleEditOperationsTest, ARedoneDeleteRemovesTheRegionItFirstRemoved)
{
    const tBytes before = Bytes(*MakeSample({16, 2, 44100}, 1000));
    mModel.SetSelection(100, 200);
    ASSERT_TRUE(mModel.Delete());
    const tBytes deleted = Bytes(*mSample);
    ASSERT_TRUE(mModel.GetHistory().Undo());
    // The selection is moved so that a redo working from it would remove 200 frames and leave 800.
    // The expected 900 shows that the command keeps its own region.
    mModel.SetSelection(500, 700);
    ASSERT_TRUE(mModel.GetHistory().Redo());
    EXPECT_EQ(Bytes(*mSample), deleted);
    EXPECT_EQ(mModel.GetFrames(), 900);
    EXPECT_EQ(mModel.GetSelectionStart(), 100);
    // The first undo used up its file, so this one depends on the redo having saved the region
    // again.
    ASSERT_TRUE(mModel.GetHistory().Undo());
    EXPECT_EQ(Bytes(*mSample), before);
}

TEST_F(SampleEditOperationsTest, AReplaceTakesTheFilesFormatAndItsUndoTheOldOne)
{
    for (const cSampleFormat& format : {kFormats[0], kFormats[3]})
    {
        SCOPED_TRACE(Describe(format));
        const tBytes before = Bytes(*MakeSample(format, 1000));
        mModel.SetSelection(10, 20);
        const std::string render = Sampler() + "/EffectRender.wav";
        const std::vector<int16_t> rendered = {5, -5, 7, 300, -300};
        // The render is mono, 32000 Hz and five frames long, so a replace has to change the
        // buffer's size as well as its content.
        WriteFile(render, Wav16(1, 32000, rendered));
        ASSERT_TRUE(mModel.ReplaceFromFile(render.c_str())) << mModel.GetErrorText();
        const cSampleEditCommand* command = mModel.GetHistory().GetSlot(0);
        EXPECT_STREQ(command->GetName(), "Effects");
        char adopted[32];
        // The command renames the render with its identity, so a later render written to the same
        // path cannot overwrite the one a redo needs.
        std::snprintf(adopted, sizeof(adopted), "EffectRender%X.wav", command->GetIdentity());
        EXPECT_EQ(command->GetPath(), Sampler() + "/" + adopted);
        char undo[32];
        std::snprintf(undo, sizeof(undo), "%XUndo.tmp", command->GetIdentity());
        // Listed sorted: the names' order follows the command's identity.
        std::vector<std::string> owned = {undo, adopted};
        std::sort(owned.begin(), owned.end());
        EXPECT_EQ(SamplerFiles(), owned) << "the command owns the render";
        EXPECT_EQ(mSample->GetChannels(), 1);
        EXPECT_EQ(mSample->GetSampleRate(), 32000);
        EXPECT_EQ(mSample->GetBits(), 16);
        // Unlike Delete and Trim, a replace resizes the buffer itself at once.
        EXPECT_EQ(mSample->GetFrames(), 5);
        EXPECT_EQ(std::vector<int16_t>(mSample->GetData16(), mSample->GetData16() + 5), rendered);
        EXPECT_EQ(mModel.GetFrames(), 5);
        EXPECT_EQ(mModel.GetSelectionLength(), 0);

        ASSERT_TRUE(mModel.GetHistory().Undo());
        EXPECT_EQ(mSample->GetChannels(), format.channels);
        EXPECT_EQ(mSample->GetSampleRate(), format.rate);
        EXPECT_EQ(mSample->GetBits(), format.bits);
        EXPECT_EQ(mSample->GetFrames(), 1000);
        EXPECT_EQ(Bytes(*mSample), before);
        EXPECT_EQ(mModel.GetFrames(), 1000);
        // The undo file is gone, but the render stays because the redo below reads it again.
        EXPECT_EQ(SamplerFiles(), (std::vector<std::string>{adopted}));

        ASSERT_TRUE(mModel.GetHistory().Redo());
        EXPECT_EQ(mSample->GetFrames(), 5);
        EXPECT_EQ(mModel.GetFrames(), 5);
        ASSERT_TRUE(mModel.GetHistory().Undo());
        // The command is undone at this point, so its render is the only file left for Clear to
        // delete.
        mModel.GetHistory().Clear();
        EXPECT_TRUE(SamplerFiles().empty()) << "an undone replace deletes its file when it goes";
    }
}
