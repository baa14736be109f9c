/*
 * Tests recording the main output into a sample, at two levels. The first group works through the
 * sampler panel: it starts the audio output, sets monitor, length and loop record, presses REC,
 * lets a job capture, then checks the sample handed to the page. The second group has no panel or
 * audio device and drives the capture job by hand: BeginTake, then Process per block, then
 * FinishTake. Panel tests read and write the global transport and settings, so loop, tempo and
 * position are set before the take starts.
 */
#include "SamplerPanelFixture.h"

#include <sstream>

#include "project/Project.h"
#include "project/ProjectList.h"
#include "sampler/WidgetSamplerPanelSample.h"

using namespace MixdownTest;
using namespace SamplerPanelTest;

namespace
{
using cJobSample = cWidgetSamplerPanelSample::cJobSample;

// Processor time of the "JobQueue" thread in clock ticks (1/100 s), from
// its user and system times in /proc; -1 when it is not found.
long JobThreadCpuTicks()
{
    // Each entry is one thread of this process; the thread is picked by the name in its stat line.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        const std::string stat = ReadBytes(task.path().string() + "/stat");
        // The name stands in parentheses and may itself contain spaces or parentheses, so it runs
        // from the first '(' to the last ')'. Splitting the whole line at spaces could shift the
        // fields after it.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            stat.substr(open + 1, close - open - 1) != "JobQueue")
            continue;
        // Skips ") " so that the stream starts at field 3, the thread state. Fields 14 and 15,
        // counted from 1 as in the proc documentation, are user and system time.
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
        {
            if (i == 14)
                user = std::stol(field);
            if (i == 15)
                system = std::stol(field);
        }
        return user + system;
    }
    return -1;
}

// The frames where a sound starts after at least a tenth of a second of
// silence on the left channel.
std::vector<size_t> Onsets(const std::vector<int16_t>& samples, int32_t threshold)
{
    std::vector<size_t> onsets;
    // Holds the last loud frame seen, so f - quietSince is the distance since sound was last
    // heard.
    size_t quietSince = 0;
    for (size_t f = 0; f < samples.size() / 2; ++f)
    {
        // Samples are interleaved stereo: f * 2 is the left channel. The value is widened before
        // abs so that -32768 has a positive counterpart.
        if (std::abs(int32_t(samples[f * 2])) < threshold)
            continue;
        // 4410 frames are 0.1 s at 44100 Hz. Zero crossings and short dips within a sound stay
        // below that and add no onset. The first loud frame counts even at frame 0, where there is
        // no silence before it.
        if (onsets.empty() || f - quietSince > 4410)
            onsets.push_back(f);
        quietSince = f;
    }
    return onsets;
}

// Panel fixture for whole takes. Take() presses REC the way a user does, so a test has to call
// StartAudio first or the button is disabled.
class SamplerCapture : public cPanelFixture<cWidgetSamplerPanelSample>
{
protected:
    void SetUp() override
    {
        cPanelFixture::SetUp();
        gSettings.normalizeSample = false;
    }

    // The tab's values, then REC; with wait, until the overlay has
    // completed the take.
    void Take(int32_t monitor, int32_t seconds, bool loopRecord, bool wait = true)
    {
        // Refreshes the range from the transport's loop before the monitor is chosen, since a song
        // take gets its length from that range.
        panel->UpdateSongRange();
        panel->SetMonitor(monitor);
        // The song monitor disables the length field, so `seconds` has no effect there and callers
        // pass 0.
        if (monitor != cWidgetSamplerPanelSample::kMonitorSong)
            panel->SetLength(seconds);
        panel->GetLoopRecord()->value = loopRecord ? 1 : 0;
        Frames(1);
        Click(panel->GetRecButton());
        if (wait)
            Settle();
    }
};
} // namespace

// The rows run in order on one panel and carry state over. The 60 set before the loop lasts
// through the first two rows; each song row then replaces it with its own length, and the last row
// still shows the 190 of the row before.
TEST_F(SamplerCapture, TheMonitorShowsTheClickOrTheSongRange)
{
    struct
    {
        const char* name;
        float tempo;
        int32_t loopStart, loopEnd;
        int32_t monitor;
        const char* text;
        // Song lengths are bars times bar time: one bar at 120 BPM is 2 s, four bars at 60 BPM are
        // 16 s. Without a loop, 95 bars of 2 s reach the 190 s limit.
        int32_t seconds; // the length shown; -1: the user's 60
        bool lengthEnabled;
    } const cases[] = {
        {"off", 120.0f, 0, 4 * kBar, 0, "Off", 60, true},
        {"the click", 96.5f, 0, 4 * kBar, 1, "Click 96.5 BPM", 60, true},
        {"a one-bar loop", 120.0f, kBar, 2 * kBar, 2, "Song (2-2)", 2, false},
        {"a four-bar loop at 60", 60.0f, 0, 4 * kBar, 2, "Song (1-4)", 16, false},
        {"no loop: whole bars that fit one sample", 120.0f, 0, 0, 2, "Song (1-95)", 190, false},
        {"back to off", 120.0f, 0, 0, 0, "Off", 190, true},
    };
    panel->SetLength(60);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sequencer().SetTempo(c.tempo);
        gTransport.loopStart = c.loopStart;
        gTransport.loopEnd = c.loopEnd;
        panel->UpdateSongRange();
        panel->SetMonitor(c.monitor);
        EXPECT_STREQ(panel->GetMonitor()->GetText(), c.text);
        EXPECT_EQ(panel->GetLength()->GetValue(), c.seconds);
        EXPECT_EQ(panel->GetLength()->IsEnabled(), c.lengthEnabled);
    }
    // 33554432 bytes / (44100 * 4 bytes per second) = 190.2, cut to 190 whole seconds.
    EXPECT_EQ(panel->GetLength()->maximum, 190) << "32 MB of 16-bit stereo at 44100 Hz";
    panel->SetLength(500);
    EXPECT_STREQ(panel->GetLength()->GetText(), "190s");
}

// Without a running audio output there is nothing to record; with one, REC
// is offered and a take runs with the transport playing its source.
TEST_F(SamplerCapture, ModesFollowTheAudioOutputAndTheTake)
{
    gl->SetDrawing(true);
    Frames(2);
    EXPECT_EQ(panel->GetMode(), cWidgetSamplerPanelSample::kModeNotReady);
    EXPECT_FALSE(panel->GetRecButton()->IsEnabled());
    EXPECT_EQ(page.host.title, "Sample main output");
    Save("sampler-sample-no-output");
    // Called directly because the disabled button would swallow a click; the panel has to refuse
    // by itself.
    panel->StartSampling();
    EXPECT_EQ(panel->GetJob(), nullptr) << "nothing starts without output";

    StartAudio(true);
    Frames(2);
    EXPECT_EQ(panel->GetMode(), cWidgetSamplerPanelSample::kModeReady);
    EXPECT_TRUE(panel->GetRecButton()->IsEnabled());
    Save("sampler-sample");

    struct
    {
        int32_t monitor;
        int32_t state; // while recording
    } const cases[] = {
        {cWidgetSamplerPanelSample::kMonitorOff, cTransport::kStopped},
        {cWidgetSamplerPanelSample::kMonitorClick, cTransport::kMetronomeCountIn},
        {cWidgetSamplerPanelSample::kMonitorSong, cTransport::kPlayCountIn},
    };
    gTransport.loopStart = kBar;
    gTransport.loopEnd = 2 * kBar;
    // Off the bar line and outside the loop, so a position reset to the loop start or rounded to a
    // bar would not pass for the restored one.
    Sequencer().SetPosition(3 * kBar + 100);
    const int32_t loopOn = gTransport.loopOn;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.monitor);
        // Loop record keeps the take from ending when full, and without waiting the checks below
        // see it still running.
        Take(c.monitor, 10, true, false);
        EXPECT_EQ(panel->GetMode(), cWidgetSamplerPanelSample::kModeCapturing);
        ASSERT_NE(panel->GetJob(), nullptr);
        ASSERT_TRUE(WaitUntil(
            [&] {
                Step();
                // A song take captures nothing during its count-in. Waiting for captured frames
                // alone would miss that state, so reaching the count-in ends the wait too.
                return panel->GetJob()->GetCaptured() > 0 || gTransport.state == cTransport::kPlayCountIn;
            },
            20s));
        EXPECT_EQ(gTransport.state, c.state);
        if (c.monitor == cWidgetSamplerPanelSample::kMonitorClick)
        {
            Step(30); // the overlay's zoom-in, and clicks on the meter
            Save("sampler-sample-capturing");
        }
        Click(page.host.progress->GetButton());
        Settle();
        EXPECT_EQ(gTransport.state, cTransport::kStopped);
        EXPECT_EQ(gTransport.position, 3 * kBar + 100) << "the position is put back";
        EXPECT_EQ(gTransport.loopOn, loopOn);
        EXPECT_EQ(gTransport.loopStart, kBar);
        EXPECT_EQ(gTransport.loopEnd, 2 * kBar);
        EXPECT_EQ(panel->GetMode(), cWidgetSamplerPanelSample::kModeReady);
        EXPECT_EQ(panel->GetJob(), nullptr);
        // Drops the finished take so that the next case starts with an empty page.
        page.SetSample(nullptr);
    }
}

TEST_F(SamplerCapture, TheClickPlaysABeatEveryHalfSecond)
{
    StartAudio(true);
    Take(cWidgetSamplerPanelSample::kMonitorClick, 4, false);
    ASSERT_NE(page.sample, nullptr);
    EXPECT_EQ(page.sample->GetFrames(), 4 * 44100) << "a take without loop record stops when full";
    EXPECT_TRUE(page.modified);
    EXPECT_EQ(page.editSelections, 1);
    const std::vector<size_t> onsets = Onsets(Frames16(page.sample), 2000);
    // Four seconds hold eight half-second beats; one may be lost at the edges of the take.
    ASSERT_GE(onsets.size(), 7u) << PeakOf(Frames16(page.sample), 0, 4 * 44100);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(double(onsets[i] - onsets[i - 1]), 22050.0, 128.0) << i;
}

// The song range after its two-bar count-in: the take starts on the bar's
// first frame and holds the bar once, as loop record is off.
TEST_F(SamplerCapture, TheSongRangeStartsOnItsFirstFrame)
{
    // Two notes half a bar apart. A bar at this tempo is 88200 frames, so the second is expected
    // at 44100.
    AddPart(2, kBar, kBar / 4, 69, kBar / 8);
    AddPart(2, kBar + kBar / 2, kBar / 4, 69, kBar / 8);
    gTransport.loopStart = kBar;
    gTransport.loopEnd = 2 * kBar;
    StartAudio(true);
    Take(cWidgetSamplerPanelSample::kMonitorSong, 0, false);
    ASSERT_NE(page.sample, nullptr);
    EXPECT_EQ(page.sample->GetFrames(), 88200);
    const std::vector<int16_t> samples = Frames16(page.sample);
    const std::vector<size_t> onsets = Onsets(samples, 1000);
    ASSERT_EQ(onsets.size(), 2u) << "the count-in's clicks are not in it";
    EXPECT_LT(onsets[0], 4u) << "the note on the bar's first frame";
    EXPECT_NEAR(double(onsets[1]), 44100.0, 128.0) << "events fall on the engine's blocks";
    EXPECT_EQ(gTransport.loopStart, kBar);
}

// Sixty seconds of 16-bit stereo are allocated before the first block is
// heard; stopped early, the take keeps what it heard.
TEST_F(SamplerCapture, ASixtySecondTakeIsAllocatedBeforeListening)
{
    StartAudio(true);
    Take(cWidgetSamplerPanelSample::kMonitorOff, 60, false, false);
    ASSERT_TRUE(WaitUntil(
        [&] {
            Frames(1);
            return panel->GetJob()->GetSample() != nullptr;
        },
        20s));
    // 60 s * 44100 frames * 4 bytes = 10584000.
    EXPECT_EQ(panel->GetJob()->GetSample()->GetDataBytes(), 10584000);
    EXPECT_LT(panel->GetJob()->GetCaptured(), 44100);
    // Read after the allocation, so that its cost is left out. The limit of 30 ticks is 0.3 s; a
    // job spinning through the one-second take would use about 100.
    const long ticksBefore = JobThreadCpuTicks();
    ASSERT_GE(ticksBefore, 0);
    // Buffers at about a device's pace, so the take lasts about a second.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::this_thread::sleep_for(10ms);
            output->Render(2);
            return panel->GetJob()->GetCaptured() >= 44100;
        },
        20s));
    // The waiting job sleeps between its looks: a second of take costs far
    // less than a second of processor time.
    EXPECT_LT(JobThreadCpuTicks() - ticksBefore, 30);
    Click(page.host.progress->GetButton());
    Settle();
    ASSERT_NE(page.sample, nullptr);
    EXPECT_GE(page.sample->GetFrames(), 44100);
    EXPECT_LT(page.sample->GetFrames(), 60 * 44100);
}

TEST_F(SamplerCapture, TakesAreNamedSampleOneThenTwo)
{
    StartAudio(true);
    Take(cWidgetSamplerPanelSample::kMonitorOff, 1, false);
    ASSERT_NE(page.sample, nullptr);
    EXPECT_EQ(SamplePath(), ProjectFolder() + "/Sample-01.wav");
    EXPECT_EQ(page.sample->GetFrames(), 44100);
    cSample* first = page.sample;
    // The extra reference keeps the first sample alive while the page moves on to the second take.
    first->AddRef();
    Take(cWidgetSamplerPanelSample::kMonitorOff, 1, false);
    ASSERT_NE(page.sample, nullptr);
    EXPECT_EQ(SamplePath(), ProjectFolder() + "/Sample-02.wav");
    first->Release();
}

// Fixture for driving the job without a panel. It puts the global normalise setting back
// afterwards, as the job tests change it for the whole process.
class SamplerCaptureRing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mKept = gSettings.normalizeSample;
        gSettings.normalizeSample = false;
    }
    void TearDown() override { gSettings.normalizeSample = mKept; }

private:
    bool mKept = true;
};

// The ring driven block by block: 1.5 times its capacity ends with the
// oldest of the last capacity frames first; the count-in of a song take is
// dropped; a take stopped before any frame is one silent frame.
TEST_F(SamplerCaptureRing, LoopRecordKeepsTheLastCapacityOldestFirst)
{
    cJobSample::cSettings settings;
    // Written as a fraction to match the 1000 frames of the sample created below.
    settings.seconds = 1000.0f / 44100.0f;
    settings.loopRecord = true;
    cJobSample job(nullptr, settings);
    cSample* sample = cSample::Create("ring.wav", 16, 2, 44100, 1000);
    ASSERT_NE(sample, nullptr);
    job.BeginTake(sample);
    std::vector<int16_t> block(128 * 2);
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatS16, 128, 2, block.data());
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    int32_t frame = 0;
    while (frame < 1500)
    {
        // 1500 frames are eleven blocks of 128 and a last one of 92. The block starting at frame
        // 896 crosses the ring's end: 104 frames fit and 24 continue at the start.
        const int32_t n = std::min(128, 1500 - frame);
        buffer.frames = uint32_t(n);
        // Each frame holds its own number on both channels, so the order after FinishTake can be
        // read from the values.
        for (int32_t i = 0; i < n; ++i)
            block[size_t(i) * 2] = block[size_t(i) * 2 + 1] = int16_t(frame + i);
        job.Process(info, buffer);
        frame += n;
    }
    EXPECT_FALSE(job.IsStopRequested()) << "a ring never fills";
    EXPECT_EQ(job.GetCaptured(), 1000);
    // 1500 - 1000 = 500: the next write would hit frame 500, the oldest one kept, which FinishTake
    // has to bring to the front.
    EXPECT_EQ(job.GetWritePosition(), 500);
    job.FinishTake();
    const int16_t* data = sample->GetData16();
    ASSERT_EQ(sample->GetFrames(), 1000);
    for (int32_t f = 0; f < 1000; ++f)
        ASSERT_EQ(data[f * 2], 500 + f) << f;
}

TEST_F(SamplerCaptureRing, ATakeStoppedBeforeAnyFrameIsSilent)
{
    cJobSample::cSettings settings;
    cJobSample job(nullptr, settings);
    cSample* sample = cSample::Create("silent.wav", 16, 2, 44100, 4410);
    ASSERT_NE(sample, nullptr);
    // Filled with a non-zero pattern, so the zeros checked below must have been written by the
    // job.
    std::memset(sample->GetData(), 0x55, size_t(sample->GetDataBytes()));
    job.BeginTake(sample);
    job.FinishTake();
    ASSERT_EQ(sample->GetFrames(), 1);
    EXPECT_EQ(sample->GetData16()[0], 0);
    EXPECT_EQ(sample->GetData16()[1], 0);
}

// The first block arrives at the sample's rate and is kept; the second arrives at 48000 Hz, adds
// no frames and requests the stop. FinishTake then shortens the 1000-frame sample to the 128
// captured.
TEST_F(SamplerCaptureRing, AFormatChangeStopsTheTakeKeepingWhatItHas)
{
    cJobSample::cSettings settings;
    settings.loopRecord = false;
    cJobSample job(nullptr, settings);
    cSample* sample = cSample::Create("format.wav", 16, 2, 44100, 1000);
    ASSERT_NE(sample, nullptr);
    job.BeginTake(sample);
    std::vector<int16_t> block(128 * 2, 1234);
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatS16, 128, 2, block.data());
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    job.Process(info, buffer);
    info.sampleRate = 48000.0f;
    job.Process(info, buffer);
    EXPECT_TRUE(job.IsStopRequested());
    EXPECT_EQ(job.GetCaptured(), 128);
    // The level is in decibels relative to 32767: a constant 1234 gives about -28.5.
    EXPECT_NEAR(job.GetLevel(), 20.0f * std::log10(1234.0f / 32767.0f), 0.01f);
    job.FinishTake();
    EXPECT_EQ(sample->GetFrames(), 128);
}
