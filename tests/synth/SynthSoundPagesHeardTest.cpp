#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "SynthEditorFixture.h"
#include "audio/AudioDevicePort.h"
#include "audio/DrivenOutput.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/SignalMeasure.h"
#include "audio/WaitUntil.h"
#include "base/JobQueue.h"
#include "instruments/synth/ui/AnalogueSynthPanelOsc.h"
#include "instruments/synth/ui/AnalogueSynthPanelSampler.h"
#include "instruments/synth/ui/AnalogueSynthPanelStrips.h"
#include "instruments/synth/ui/AnalogueSynthStripEnvelope.h"
#include "instruments/synth/ui/AnalogueSynthUIHost.h"
#include "mixer/Mixer.h"
#include "mixer/MixingDeskInstrument.h"
#include "project/ProjectList.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"

namespace
{
constexpr int32_t kHeardBlock = 128;
const uint32_t kAmpAmountId = MakeSynthParamId(kSynthParamSingle, kSingleGroupAmpEnv, 4);

// Before the mixer in every block: counts frames, and notes the first block
// whose start sees the amp envelope's amount changed, so the block before
// it drained the editor's event.
class cWatch : public cAudioModuleBase
{
public:
    explicit cWatch(cAnalogueSynth* synth) : cAudioModuleBase(0), mSynth(synth) {}

    int32_t Process(const cAudioProcessInfo&, cAudioBuffer& buffer) override
    {
        if (drainedBlockStart < 0 && mSynth->GetParamFloat(kAmpAmountId) < 0.75f)
            drainedBlockStart = int64_t(frames) - kHeardBlock;
        frames += buffer.frames;
        return 0;
    }

    uint64_t frames = 0;
    int64_t drainedBlockStart = -1;

private:
    cAnalogueSynth* mSynth;
};

class cLoadingHost : public cAnalogueSynthUIHost
{
public:
    bool ShowFileBrowser(const cSynthBrowserRequest&, const cDelegate& chosen) override
    {
        completion = chosen;
        return true;
    }
    cDelegate completion;
};

cAudioEvent HeldNote(uint8_t type, int note, uint32_t id)
{
    cAudioEvent event;
    event.type = type;
    event.SetNote(uint8_t(note), 100);
    event.wordB = kVoiceSourceUser << 24 | id;
    return event;
}

} // namespace

// The editor over the audio manager on the driven clock, a frame's audio
// rendered after each frame: what the pages post is heard in what was played.
class SynthSoundPagesHeard : public SynthEditor
{
protected:
    void SetUp() override
    {
        SynthEditor::SetUp();
        manager.reset(); // the paused one gives way to the one that plays
        mixer = desk.GetMixer();
        slots.SetSlot(3, instrument.get(), false);
        mixer->InsertChannels(instrument.get(), nullptr);
    }
    void TearDown() override
    {
        mixer->RemoveChannels(instrument.get());
        slots.SetSlot(3, nullptr, false);
        SetAnalogueSynthUIHost(nullptr);
        SynthEditor::TearDown();
    }
    // Runs the engine while the script plays on the main thread, then reads
    // the left channel from the engine's first frame on.
    template <class Script>
    std::vector<float> Play(cWatch& watch, Script script)
    {
        std::vector<int16_t> samples;
        {
            cAudioManager audio(cAudioManager::eClock::kDriven);
            audio.GetOutputPort()->AddListener(&watch);
            audio.GetOutputPort()->AddListener(mixer);
            cAudioSettings settings;
            settings.poolBufferCount = 8;
            EXPECT_TRUE(audio.Init(settings)) << audio.GetErrorText();
            output = std::make_unique<cDrivenOutput>(audio);
            script(audio);
            samples = output->Samples();
            output.reset();
            audio.Shutdown();
            audio.GetOutputPort()->RemoveListener(mixer);
            audio.GetOutputPort()->RemoveListener(&watch);
        }
        std::vector<float> left(samples.size() / 2);
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = float(samples[n * 2]) / 32768.0f;
        return left;
    }
    // Main-thread frames, each with a frame's audio, until the condition
    // holds: what the engine plays, or what a job brings about with it.
    template <class Condition>
    void FramesUntil(Condition condition)
    {
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (condition())
                    return true;
                Frame();
                output->Render(kBuffersPerFrame);
                return false;
            },
            kStateWait));
    }
    // Until the engine has played that many seconds.
    void FramesUntil(cWatch& watch, double seconds)
    {
        FramesUntil([&] { return double(watch.frames) >= seconds * kRate; });
    }
    // Until the engine has played the seconds after a frame of its own.
    void FramesPast(cWatch& watch, int64_t frame, double seconds)
    {
        FramesUntil([&] { return double(int64_t(watch.frames) - frame) >= seconds * kRate; });
    }

    // A frame's audio at 60 frames a second, rounded up to device buffers.
    static constexpr uint32_t kBuffersPerFrame = 4;

    cInstrumentSlotTable slots;
    cMixingDeskInstrument desk{nullptr};
    cMixer* mixer = nullptr;
    std::unique_ptr<cDrivenOutput> output;
};

TEST_F(SynthSoundPagesHeard, AmpAmountAtHalfFallsBySixDecibelsWithinTwoBlocks)
{
    Open(kScreenWidth, kScreenHeight);
    editor->ShowPanel("Amp");
    Frame(2);
    auto* amp = static_cast<cAnalogueSynthPanelTwoStrips*>(editor->GetPanel(cAnalogueSynthUI::kPanelAmp));
    cWidgetKnob* amount = static_cast<cAnalogueSynthStripEnvelope*>(amp->GetUpper())->GetKnob(4);
    ASSERT_FLOAT_EQ(amount->GetValue(), 1.0f);
    cWatch watch(&Synth());
    const std::vector<float> left = Play(watch, [&](cAudioManager&) {
        Synth().PostEvent(HeldNote(kAudioEventNoteOn, 57, 1));
        FramesUntil(watch, 1.0);
        amount->SetValue(0.5f);
        amount->valueDelegate.Invoke(0.5f, amount);
        FramesUntil([&] { return watch.drainedBlockStart >= 0; });
        FramesPast(watch, watch.drainedBlockStart, 0.4);
    });
    const int64_t drained = watch.drainedBlockStart;
    ASSERT_GT(drained, 0);
    ASSERT_GT(int64_t(left.size()), drained + int64_t(0.4 * kRate));
    // 220 Hz: windows of whole periods' worth, long enough to even out.
    const int64_t window = int64_t(0.1 * kRate);
    const double before = Rms(left, drained - window - kHeardBlock, drained - kHeardBlock);
    const double after = Rms(left, drained + 2 * kHeardBlock, drained + 2 * kHeardBlock + window);
    ASSERT_GT(before, 0.01);
    EXPECT_NEAR(ToDb(after / before), -6.02, 0.3);
}

TEST_F(SynthSoundPagesHeard, ASampleLoadedThroughThePanelPlaysAtItsPitch)
{
    std::vector<int16_t> tone(size_t(kRate) * 2 * 2);
    for (size_t n = 0; n < tone.size() / 2; ++n)
        tone[2 * n] = tone[2 * n + 1] = int16_t(12000.0 * std::sin(2.0 * M_PI * 1000.0 * double(n) / kRate));
    folder->Write("User/Samples/Tone.wav", SimpleWav(cWavFormat(), Samples16(tone)));
    JobQueue::cJobQueue jobs;
    cLoadingHost host;
    SetAnalogueSynthUIHost(&host);
    Open(kScreenWidth, kScreenHeight);
    editor->ShowPanel("Osc");
    Frame(2);
    auto* osc = static_cast<cAnalogueSynthPanelOsc*>(editor->GetPanel(cAnalogueSynthUI::kPanelOsc));
    osc->GetModeButton()->value = cAnalogueSynthPanelOsc::kModeSample;
    osc->OnModeChanged(cAnalogueSynthPanelOsc::kModeSample, osc->GetModeButton());
    Synth().DrainEvents();
    Frame(2);
    cAnalogueSynthPanelSampler* sampler = osc->GetSampler();
    {
        // LOAD needs an open project; a new project fills the slot table
        // anew, so the instrument leaves it meanwhile.
        slots.SetSlot(3, nullptr, false);
        cProjectList projects;
        projects.NewProject();
        sampler->OnButtonClicked(0, sampler->GetButton(cAnalogueSynthPanelSampler::kLoad));
        slots.SetSlot(3, nullptr, false);
    }
    ASSERT_EQ(sampler->GetPending(), cAnalogueSynthPanelSampler::kLoad);
    cWatch watch(&Synth());
    const std::vector<float> left = Play(watch, [&](cAudioManager&) {
        host.completion.Invoke(1, "User/Samples/Tone.wav");
        FramesUntil([&] { return Synth().GetSampleManager().GetSample(0) != nullptr; });
        FramesUntil(watch, 0.5);
        const int64_t posted = int64_t(watch.frames);
        Synth().PostEvent(HeldNote(kAudioEventNoteOn, 60, 1));
        FramesPast(watch, posted, 0.7);
    });
    // From 0.3 s after the note began, past its attack.
    const auto onset = std::find_if(left.begin(), left.end(), [](float x) { return std::fabs(x) > 1e-3f; });
    ASSERT_NE(onset, left.end()) << "the note never sounded";
    const size_t from = size_t(onset - left.begin()) + size_t(0.3 * kRate), to = from + size_t(0.3 * kRate);
    ASSERT_GT(left.size(), to);
    EXPECT_NEAR(CrossingFrequency(left, from, to), 1000.0, 2.0);
    EXPECT_GT(Rms(left, from, to), 0.005);
}
