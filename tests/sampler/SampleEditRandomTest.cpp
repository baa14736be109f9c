/*
 * Drives the model with random edits, undos, redos and jumps and keeps a second history beside it
 * that stores a full copy of the sample after every edit. Delete, Trim and replace are predicted
 * from the plain copy, while for volume edits the result is taken from the sample once the frames
 * outside the region are shown to be unchanged. After each step the two histories must agree on
 * count, current index and sample state, and the number of undo files must match the edits in
 * effect that saved data.
 */
#include "SampleEditFixture.h"

#include <deque>
#include <random>

namespace
{
// The sample as the editor leaves it.
struct cState
{
    // Holds the whole buffer, including what lies past the edited length given by frames.
    tBytes data;
    int32_t frames = 0;
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    bool saved = false; // the command that led here keeps an undo file

    // The comparison includes saved, which cannot be read from the sample, so Observe takes it as
    // an argument.
    bool operator==(const cState&) const = default;
};

// The history kept as plain copies of the sample after each edit: what every
// undo, redo and jump must give back.
class cPlainHistory
{
public:
    // The first state is the sample before any listed edit. The state after edit i is therefore at
    // i + 1, and a current index of -1 means the start.
    explicit cPlainHistory(const cState& start) { mStates.push_back(start); }

    const cState& Current() const { return mStates[size_t(mCurrent + 1)]; }
    const cState& At(int32_t index) const { return mStates[size_t(index + 1)]; }
    int32_t GetCount() const { return int32_t(mStates.size()) - 1; }
    int32_t GetCurrent() const { return mCurrent; }
    void SetCurrent(int32_t index) { mCurrent = index; }
    void Push(const cState& state)
    {
        // Drops the undone states before adding one: with the current index at 0, two states stay,
        // the start and edit 0. This has to come before the capacity check, which counts only the
        // edits in effect.
        mStates.resize(size_t(mCurrent + 2));
        if (mCurrent + 1 >= cSampleEditHistory::Capacity)
        {
            // The state after the oldest edit becomes the new start, since that edit can no longer
            // be undone. With a capacity of 4 and current index 3, five states become four, the
            // index drops to 2, and the push brings them back to five and 3.
            mStates.pop_front();
            --mCurrent;
        }
        mStates.push_back(state);
        ++mCurrent;
    }
    int32_t SavedInEffect() const
    {
        int32_t saved = 0;
        // Undone edits are left out because their undo deleted the file. The start state is left
        // out too: its flag may be set, but the command it came from has been dropped.
        for (int32_t i = 0; i <= mCurrent; ++i)
            saved += At(i).saved ? 1 : 0;
        return saved;
    }

private:
    std::deque<cState> mStates;
    int32_t mCurrent = -1;
};

tBytes Part(const cState& state, int32_t first, int32_t count)
{
    const int32_t frameBytes = state.bits / 8 * state.channels;
    const auto begin = state.data.begin() + ptrdiff_t(first) * frameBytes;
    return tBytes(begin, begin + ptrdiff_t(count) * frameBytes);
}

tBytes Join(std::initializer_list<tBytes> parts)
{
    tBytes joined;
    for (const tBytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Delete and Trim, computed from the plain copy.
cState Deleted(const cState& state, int32_t start, int32_t end)
{
    cState after = state;
    const int32_t frameBytes = state.bits / 8 * state.channels;
    // The total counts the whole buffer, which can be longer than the edited length after earlier
    // deletes and trims.
    const int32_t total = int32_t(state.data.size()) / frameBytes;
    const int32_t length = end - start;
    // The parts keep the buffer's size. With 2000 frames in the buffer, 1000 of them edited,
    // deleting 100 to 200 joins 100 kept, 800 moved down, 100 zeroed and the 1000 past the edited
    // length untouched.
    after.data = Join({Part(state, 0, start), Part(state, end, state.frames - end),
                       tBytes(size_t(length * frameBytes), 0), Part(state, state.frames, total - state.frames)});
    after.frames = state.frames - length;
    after.saved = length > 0;
    return after;
}

cState Trimmed(const cState& state, int32_t start, int32_t end)
{
    cState after = state;
    // The copy carries the flag of the edit before, so it is cleared before the early return.
    after.saved = false;
    if (end == start)
        return after; // nothing to keep is no trim at all
    const int32_t frameBytes = state.bits / 8 * state.channels;
    const int32_t total = int32_t(state.data.size()) / frameBytes;
    const int32_t length = end - start;
    after.data = Join({Part(state, start, length), tBytes(size_t((state.frames - length) * frameBytes), 0),
                       Part(state, state.frames, total - state.frames)});
    after.frames = length;
    // A trim that keeps the full edited length counts as saving too, although it changes no byte.
    after.saved = length > 0;
    return after;
}

class SampleEditRandomTest : public SampleEditTest
{
protected:
    cState Observe(bool saved = false) const
    {
        return {Bytes(*mSample),        mModel.GetFrames(),       mSample->GetBits(),
                mSample->GetChannels(), mSample->GetSampleRate(), saved};
    }

    size_t UndoFiles() const
    {
        // Renders owned by replace commands lie in the same folder, so only names ending in
        // Undo.tmp are counted.
        const std::vector<std::string> files = SamplerFiles();
        return size_t(
            std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.ends_with("Undo.tmp"); }));
    }

    // A WAV file of random length, channels, rate and values to replace the sample with.
    std::string MakeRender(std::mt19937& random, cState& expected)
    {
        const int channels = int(random() % 2) + 1;
        const int frames = int(random() % 400) + 1;
        const int rate = 8000 + int(random() % 40000);
        std::vector<int16_t> values(size_t(frames * channels));
        for (int16_t& v : values)
            v = int16_t(random());
        const std::string path = Sampler() + "/Render.wav";
        WriteFile(path, Wav16(channels, rate, values));
        // The sample is expected to hold the file's values byte for byte as 16-bit data, with the
        // file's channels and rate. The flag is true because a replace saves the old sample for
        // its undo.
        expected = {tBytes(reinterpret_cast<const uint8_t*>(values.data()),
                           reinterpret_cast<const uint8_t*>(values.data() + values.size())),
                    frames,
                    16,
                    channels,
                    rate,
                    true};
        return path;
    }
};
} // namespace

// Random edits, undos, redos and jumps, 500 in each format, against the
// history kept as plain copies.
TEST_F(SampleEditRandomTest, EveryStepMatchesThePlainCopies)
{
    int32_t formatIndex = 0;
    for (const cSampleFormat& format : kFormats)
    {
        SCOPED_TRACE(Describe(format));
        // A fixed seed for each format, 43 for the first and one more for each after it, makes a
        // failing step repeat.
        std::mt19937 random(uint32_t(43 + formatIndex++));
        MakeSample(format, 2000);
        cSampleEditHistory& history = mModel.GetHistory();
        cPlainHistory plain(Observe());
        for (int step = 0; step < 500; ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step));
            const uint32_t choice = random() % 100;
            if (choice < 60)
            {
                const int32_t frames = mModel.GetFrames();
                // Adding one allows the position after the last frame and keeps the modulo valid
                // when the edited length is 0.
                const int32_t a = int32_t(random() % uint32_t(frames + 1));
                // About one time in five both ends are equal, to exercise edits without a
                // selection.
                const int32_t b = random() % 5 == 0 ? a : int32_t(random() % uint32_t(frames + 1));
                mModel.SetSelection(a, b);
                // The ends are read back from the model because b may be below a.
                const int32_t start = mModel.GetSelectionStart(), end = mModel.GetSelectionEnd();
                const cState before = Observe();
                cState expected;
                // Of 31 values, 6 are Delete, 6 Trim, 18 a volume edit and one a replace, the only
                // edit here that can make the sample longer again.
                const uint32_t kind = random() % 31;
                if (kind < 6)
                {
                    ASSERT_TRUE(mModel.Delete());
                    expected = Deleted(before, start, end);
                    // The predicted flag is passed in, so this compares only the sample; the file
                    // count at the end of the step checks the flag.
                    ASSERT_EQ(Observe(expected.saved), expected);
                }
                else if (kind < 12)
                {
                    ASSERT_TRUE(mModel.Trim());
                    expected = Trimmed(before, start, end);
                    ASSERT_EQ(Observe(expected.saved), expected);
                }
                else if (kind < 30)
                {
                    const uint32_t which = kind % 4;
                    const bool done = which == 0   ? mModel.Normalize()
                                      : which == 1 ? mModel.Silence()
                                      : which == 2 ? mModel.FadeIn()
                                                   : mModel.FadeOut();
                    ASSERT_TRUE(done);
                    // A volume edit saves its region whenever there are frames, since without a
                    // selection it works on the whole edited length.
                    expected = Observe(before.frames > 0);
                    // Only the region changes, never past the edited length.
                    const int32_t first = end > start ? start : 0, last = end > start ? end : before.frames;
                    ASSERT_EQ(Part(expected, 0, first), Part(before, 0, first));
                    const int32_t total = int32_t(before.data.size()) / (before.bits / 8 * before.channels);
                    ASSERT_EQ(Part(expected, last, total - last), Part(before, last, total - last));
                }
                else
                {
                    const std::string render = MakeRender(random, expected);
                    ASSERT_TRUE(mModel.ReplaceFromFile(render.c_str())) << mModel.GetErrorText();
                    ASSERT_EQ(Observe(true), expected);
                }
                plain.Push(expected);
            }
            else if (choice < 75)
            {
                const bool can = plain.GetCurrent() >= 0;
                ASSERT_EQ(history.Undo() != nullptr, can);
                if (can)
                    plain.SetCurrent(plain.GetCurrent() - 1);
            }
            else if (choice < 90)
            {
                // With three edits the last index is 2, so a redo is possible only below that.
                const bool can = plain.GetCurrent() < plain.GetCount() - 1;
                ASSERT_EQ(history.Redo() != nullptr, can);
                if (can)
                    plain.SetCurrent(plain.GetCurrent() + 1);
            }
            else
            {
                // With four edits this gives -1 to 3, which covers undoing everything, redoing
                // everything and staying in place, where GoTo returns null.
                const int32_t target = int32_t(random() % uint32_t(plain.GetCount() + 1)) - 1;
                ASSERT_EQ(history.GoTo(target) != nullptr, target != plain.GetCurrent());
                plain.SetCurrent(target);
            }
            ASSERT_STREQ(mModel.GetErrorText(), "");
            ASSERT_EQ(history.GetCount(), plain.GetCount());
            ASSERT_EQ(history.GetCurrent(), plain.GetCurrent());
            // A jump may pass over several edits, so this checks their combined result against the
            // one copy stored for the target.
            ASSERT_EQ(Observe(plain.Current().saved), plain.Current());
            ASSERT_EQ(UndoFiles(), size_t(plain.SavedInEffect())) << "one file per edit in effect that saved data";
        }
        // Taking the sample away empties the history, so the next format starts with no commands
        // or files from this one.
        mModel.SetSample(nullptr);
        EXPECT_TRUE(SamplerFiles().empty()) << "clearing the history deletes every file";
    }
}
