#pragma once

#include "audio/DrivenOutput.h"
#include "MixdownFixture.h"

#include <chrono>
#include <cstdio>

#include "audio/AudioDevicePort.h"
#include "audio/AudioManager.h"
#include "audio/Metronome.h"
#include "audio/Wavetable.h"
#include "audio/Sample.h"
#include "audio/SampleRegistry.h"
#include "base/UniqueFileName.h"
#include "audio/WaitUntil.h"
#include "base/JobQueue.h"
#include "platform/GlobalSettingValues.h"
#include "platform/MouseTouchTranslator.h"
#include "project/RecordingBrowserHost.h"
#include "sampler/SampleEditor.h"
#include "sampler/SamplerPage.h"
#include "ui/OffscreenScreenFixture.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"
#include "ui/WidgetSpinButton.h"

namespace SamplerPanelTest
{
using namespace std::chrono_literals;
using MixdownTest::kBar;
// A frame's audio at 60 frames a second, rounded up to device buffers.
constexpr uint32_t kBuffersPerFrame = 4;

// The page the tabs hand their samples to, kept for the test: the sample it
// holds, whether it is modified and how often "Edit" was selected; the
// shared dialogues are real.
class cTestSamplerPage : public cSamplerPage
{
public:
    ~cTestSamplerPage() override
    {
        SetSample(nullptr);
        if (mEditor)
            mEditor->Release();
    }

    cSample* GetSample() const override { return sample; }
    void SetSample(cSample* next) override
    {
        if (next)
            next->AddRef();
        if (sample)
            sample->Release();
        sample = next;
        modified = false;
        ++samplesSet;
    }
    void MarkModified() override { modified = true; }
    void SelectEditTab() override { ++editSelections; }
    cSampleEditor& GetSampleEditor() override
    {
        if (!mEditor)
            mEditor = new cSampleEditor(nullptr);
        return *mEditor;
    }
    cFileBrowserHost& GetHost() override { return host; }

    ProjectTest::cRecordingBrowserHost host;
    cSample* sample = nullptr;
    bool modified = false;
    int samplesSet = 0;
    int editSelections = 0;

private:
    cSampleEditor* mEditor = nullptr;
};

// A tab on a 1024 x 768 desktop screen drawn by the real renderer, over the
// engine with a new project (the desk in slot 0, a tone instrument in slot
// 2), with the job thread running; driven by the mouse.
template <class tPanel>
class cPanelFixture : public OffscreenScreenFixture
{
protected:
    void SetUp() override
    {
        mWorld = std::make_unique<MixdownTest::cMixdownWorld>();
        mSettings = gSettings;
        // As the application does: new names avoid loaded samples.
        SetSampleLoadedLookup(&cSampleRegistry::IsLoaded);
        StartScreen(1024, 768);
        // Only the tests that keep pictures read pixels, and draw their frames.
        gl->SetDrawing(false);
        // The shared dialogues are made again over the screen's fonts.
        page.host.alert->Release();
        page.host.alert = new cWidgetAlert();
        page.host.progress->Release();
        page.host.progress = new cWidgetProgress();
        SetStatusBarHost(&page.host);
        queue = std::make_unique<JobQueue::cJobQueue>();
        panel = new tPanel(page);
        panel->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 120.0f, 1024.0f, 560.0f);
        manager->GetRoot()->AddChild(panel);
        panel->Release();
        Frames(3);
    }
    void TearDown() override
    {
        queue.reset();
        StopAudio();
        manager->GetRoot()->RemoveChild(panel);
        Frames(1);
        SetStatusBarHost(nullptr);
        page.SetSample(nullptr);
        OffscreenScreenFixture::TearDown();
        gSettings = mSettings;
        SetSampleLoadedLookup(nullptr);
        mWorld.reset();
    }

    // The audio manager on the driven clock: initialised, so "REC" is
    // enabled. Played, it pulls the project's mixer and each Step renders the
    // audio of a frame, so a take hears the same on a busy machine as on an
    // idle one; otherwise nothing is ever rendered.
    void StartAudio(bool played)
    {
        // The click's square wave comes from the generated tables.
        BuildWaveTables();
        gMetronome.Init();
        audio = std::make_unique<cAudioManager>(cAudioManager::eClock::kDriven);
        if (played)
            audio->GetOutputPort()->AddListener(GetMixer());
        cAudioSettings settings;
        settings.poolBufferCount = 8;
        ASSERT_TRUE(audio->Init(settings)) << audio->GetErrorText();
        if (!played)
            return;
        output = std::make_unique<cDrivenOutput>(*audio);
        // A take reads the device's format from the port, which learns it
        // from the buffers it has rendered.
        output->Render(kBuffersPerFrame);
    }
    void StopAudio()
    {
        if (!audio)
            return;
        output.reset();
        audio->Shutdown();
        audio->GetOutputPort()->RemoveListener(GetMixer());
        audio.reset();
        FreeWaveTables();
    }
    // Frames of the screen, each with the audio that plays in it once the
    // audio has started: the test is the audio's clock.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frames(1);
            if (output)
                output->Render(kBuffersPerFrame);
        }
    }

    void Click(cWidget* widget) { ClickCentre(widget->GetRect()); }
    // Steps until no job runs behind the overlay.
    void Settle()
    {
        const bool done = WaitUntil(
            [&] {
                Step();
                return !page.host.progress->GetJob();
            },
            120s);
        ASSERT_TRUE(done);
        Frames(3);
    }
    bool AlertShown() const { return manager->GetRoot()->HasLayer(page.host.alert); }
    std::string SamplePath() const { return page.sample ? page.sample->GetPath() : ""; }
    static std::string ProjectFolder() { return cProjectList::GetInstance()->GetCurrentProject()->GetPath().CStr(); }
    std::string Save(const char* name)
    {
        const std::string saved = gl->SaveFrame(name);
        std::printf("sampler tab saved as %s\n", saved.c_str());
        return saved;
    }

    cTestSamplerPage page;
    tPanel* panel = nullptr;
    std::unique_ptr<JobQueue::cJobQueue> queue;
    std::unique_ptr<cAudioManager> audio;
    std::unique_ptr<cDrivenOutput> output;

private:
    std::unique_ptr<MixdownTest::cMixdownWorld> mWorld;
    cGlobalSettingValues mSettings;
};

// The interleaved 16-bit frames of a sample.
inline std::vector<int16_t> Frames16(const cSample* sample)
{
    const int16_t* data = sample->GetData16();
    return std::vector<int16_t>(data, data + size_t(sample->GetFrames()) * size_t(sample->GetChannels()));
}

inline int32_t PeakOf(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame)
{
    int32_t peak = 0;
    for (size_t i = fromFrame * 2; i < toFrame * 2 && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(int32_t(samples[i])));
    return peak;
}
} // namespace SamplerPanelTest
