/*
 * Renders a range of song bars through the mixer into a new sample and gives it to the sampler
 * page. ResetFromSong derives the spinners' ranges and values from the transport's loop and tempo,
 * and the change handlers keep the pre-roll within the chosen length. StartResample copies the
 * spinner values into a job and starts it behind the progress overlay. The job plays the pre-roll,
 * records the range, finishes the edges and restores the engine. FinishResample then takes the
 * sample, if there is one, and deletes the job. The job's sample pointer carries the outcome: null
 * means that nothing was made.
 */
#include "sampler/WidgetSamplerPanelResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/AudioManager.h"
#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/JobQueue.h"
#include "base/PathUtils.h"
#include "base/StatusText.h"
#include "base/UniqueFileName.h"
#include "mixer/AuditionPlayer.h"
#include "platform/GlobalSettingValues.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ProjectSlots.h"
#include "project/ui/FileBrowserHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sampler/OfflineRender.h"
#include "sampler/SamplerPage.h"
#include "sampler/SamplerPanelSprites.h"
#include "sequencer/Sequencer.h"
#include "sequencer/TrackList.h"
#include "ui/HouseColours.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr int32_t kRecTag = 0;
// The overlay with its "Cancel" button and the bar shown.
constexpr int32_t kResampleOverlay = 0x10002;
constexpr int32_t kClippingAlertStyle = 0x600;
constexpr int32_t kDefaultPreRollBars = 4;
constexpr int32_t kMostBarsAtOpen = 32;
// The seconds that fit one sample at 44100 Hz.
constexpr float kMaxSeconds = 190.21786f;
constexpr int32_t kFrameBytes = 4; // 16-bit stereo
// Gain ramps shorter than a click at either end of the sample.
constexpr int32_t kRampFrames = 4;
constexpr int32_t kLeastRampedFrames = 8;

// At least 1, because the callers divide by it.
int32_t TicksPerBar() { return std::max(1, gTransport.ticksPerBar.load()); }

const cProject* CurrentProject()
{
    const cProjectList* projects = cProjectList::GetInstance();
    return projects ? projects->GetCurrentProject() : nullptr;
}

bool IsAudioInitialised()
{
    const cAudioManager* audio = cAudioManager::Get();
    return audio && audio->IsInitialised();
}

// The spinner's value clamped into its range; with its text.
void ShowValue(cWidgetSpinButton* spin, int32_t value, const char* zeroText)
{
    // The text comes from the value read back, not from the argument, so a request beyond the
    // range shows the limit: 40 asked of a maximum of 32 reads "32".
    spin->SetValue(value);
    cGenStringFixed<16> text;
    if (spin->GetValue() == 0 && zeroText)
        text.AssignCStr(zeroText);
    else
        text.Printf("%d", int(spin->GetValue()));
    spin->SetText(text.CStr());
}
} // namespace

// ---------------------------------------------------------------- the job

cWidgetSamplerPanelResample::cJobResample::cJobResample(int32_t firstBar, int32_t bars, int32_t preRollBars)
    : mFirstBar(firstBar)
    , mBars(bars)
    , mPreRollBars(preRollBars)
{
}

// Covers a sample that nobody took. After TakeSample the pointer is null and there is nothing to
// release.
cWidgetSamplerPanelResample::cJobResample::~cJobResample()
{
    if (mSample)
        mSample->Release();
}

// Clearing the member passes the duty to release on to the caller, and a second call returns null.
cSample* cWidgetSamplerPanelResample::cJobResample::TakeSample()
{
    cSample* sample = mSample;
    mSample = nullptr;
    return sample;
}

// One bar in 4/4 at a tempo of 120 lasts 60 / 120 x 4 = 2 seconds, so its ticks come to 88200
// frames. The added 0.5 makes the conversion to an integer round to the nearest frame.
int32_t cWidgetSamplerPanelResample::cJobResample::FramesOfTicks(int32_t ticks)
{
    // In single precision and in this order, so a bar lasts the same number
    // of frames however often it is asked.
    const float frames = float(ticks) * (1.0f / float(TicksPerBar())) * 60.0f / gTransport.tempo.load() *
                             float(gTransport.beatsPerBar.load()) * 44100.0f +
                         0.5f;
    // Written as a negated comparison so that NaN also ends here, as when both the ticks and the
    // tempo are 0.
    if (!(frames > 0.0f))
        return 0;
    // The cap keeps the conversion within int32_t, even for the infinity that a tempo of 0 would
    // give.
    return int32_t(std::min(frames, float(INT32_MAX / 2)));
}

// Either source is enough: the job's own flag or the overlay's stop request. A job without an
// overlay relies on its flag alone.
bool cWidgetSamplerPanelResample::cJobResample::IsCancelRequested() const
{
    return mCancel.load() || (mOverlay && mOverlay->IsStopRequested());
}

void cWidgetSamplerPanelResample::cJobResample::Run(JobQueue::cJobQueue*)
{
    const cProject* project = CurrentProject();
    cSequencer* sequencer = cSequencer::GetInstance();
    // A project whose desk is not in slot 0 has nothing to render through:
    // no sample is made and the engine is left alone.
    cMixer* mixer = GetMixer();
    if (!project || !sequencer || !mixer)
        return;
    const int32_t ticksPerBar = TicksPerBar();
    // With a first bar of 4, 8 bars and a pre-roll of 4, the range runs from the tick of bar 4 to
    // that of bar 12, counted from 0, and the pre-roll starts at bar 8. The file is then named
    // "Bar 5_12.wav", counted from 1.
    const int32_t start = mFirstBar * ticksPerBar;
    const int32_t length = mBars * ticksPerBar;
    // A pre-roll longer than the range would begin before the range does, so it is cut to the
    // range's length.
    const int32_t preRoll = std::min(mPreRollBars * ticksPerBar, length);
    const int32_t end = start + length;
    // The cap cuts the end off a range that is too long for one sample. The pre-roll is not
    // capped, as its output is not stored.
    const int32_t renderFrames = std::min(FramesOfTicks(length), kMaxFrames);
    const int32_t preRollFrames = FramesOfTicks(preRoll);
    if (renderFrames <= 0)
        return;

    cGenStringFixed<64> name;
    name.Printf("Bar %d_%d.wav", int(mFirstBar + 1), int(end / ticksPerBar));
    cGenStringFixed<cSample::kPathCapacity> path(project->GetPath());
    if (!PathAppend(path, name))
        return;
    // Left as it is when free.
    MakeUniqueSampleFileName(path);
    // Created at its full size before the engine is touched, so a failure up to here returns with
    // nothing to restore.
    mSample = cSample::Create(path.CStr(), 16, 2, 44100, renderFrames);
    if (!mSample)
        return;

    cOfflineRender render;
    // Both calls come before the first change to the transport and the sequencer, and Restore
    // follows on the finished and the cancelled path alike. A new return between them would skip
    // it.
    render.Quiet(mixer);
    render.SaveTransport();
    // The pre-roll wraps at the song's loop end like playback does, whatever
    // the user's loop switch says.
    gTransport.metronomeMode = 0;
    // The pre-roll ends exactly at the range's end, so the effects still ring with the range's
    // last bars when recording starts at its beginning.
    sequencer->SetPosition(end - preRoll);
    sequencer->SetLoopEnabled(true);
    sequencer->Play(0);
    bool finished = preRollFrames <= 0 || RenderPreRoll(render, preRollFrames);
    if (finished)
    {
        // Goes back to the start of the range with the same render object, now keeping the output.
        // A cancelled pre-roll skips this step.
        render.StartPlaying(start, nullptr);
        finished = RenderInto(render, renderFrames);
    }
    // A cancelled render gives up its half-filled sample. TakeSample also clears the member, so
    // FinishResample finds null and leaves the page as it was.
    if (finished)
        Finish(preRollFrames);
    else
        TakeSample()->Release();
    render.Restore();
}

// Each phase counts its own frames, so the bar runs from 0 to 1 once for the pre-roll and again
// for the recording. With 22050 of 88200 frames left it stands at 0.75. The total must not be 0,
// which Run ensures by skipping empty phases.
void cWidgetSamplerPanelResample::cJobResample::ShowProgress(int32_t remaining, int32_t total)
{
    if (mOverlay)
        mOverlay->SetProgress(std::clamp(1.0f - float(remaining) / float(total), 0.0f, 1.0f));
}

// Runs the engine block by block and ignores the rendered audio. Cancelling is checked before each
// block, so it takes effect within one block.
bool cWidgetSamplerPanelResample::cJobResample::RenderPreRoll(cOfflineRender& render, int32_t frames)
{
    SetStatusText("Running pre-roll");
    int32_t remaining = frames;
    while (remaining > 0)
    {
        if (IsCancelRequested())
            return false;
        const int32_t block = std::min<int32_t>(remaining, cOfflineRender::kBlockFrames);
        render.RenderBlock(uint32_t(block), nullptr);
        remaining -= block;
        ShowProgress(remaining, frames);
    }
    return true;
}

// The blocks add up to exactly the frames the sample was created with, so the copy ends at the end
// of its data.
bool cWidgetSamplerPanelResample::cJobResample::RenderInto(cOfflineRender& render, int32_t frames)
{
    SetStatusText("Rendering");
    uint8_t* out = mSample->GetData();
    int32_t remaining = frames;
    while (remaining > 0)
    {
        if (IsCancelRequested())
            return false;
        // The mixer renders whole groups of four; only what the sample holds is kept.
        const int32_t block = std::min<int32_t>(remaining, cOfflineRender::kBlockFrames);
        std::memcpy(out, render.RenderBlock(uint32_t(block), nullptr), size_t(block) * kFrameBytes);
        out += size_t(block) * kFrameBytes;
        remaining -= block;
        ShowProgress(remaining, frames);
    }
    return true;
}

void cWidgetSamplerPanelResample::cJobResample::Finish(int32_t preRollFrames)
{
    // Only Normalize can set this, so with the setting off no clipping is reported. The setting is
    // read when the render ends, not when it starts.
    mClipping = false;
    if (gSettings.normalizeResample)
    {
        SetStatusText("Normalizing");
        mClipping = mSample->Normalize(0, -1);
    }
    const int32_t frames = mSample->GetFrames();
    // Nine frames are the fewest that get ramps: frames 0 to 3 and 5 to 8, which do not overlap.
    if (frames <= kLeastRampedFrames)
        return;
    // Without a pre-roll the start is the song's own; with one it would
    // otherwise begin on the tail's full level.
    if (preRollFrames > 0)
        mSample->ApplyGainRamp(0, kRampFrames, 0.0f, 1.0f);
    // The ramps come after normalizing, so the gain it applies is already in the frames they fade.
    // This one is applied with or without a pre-roll.
    mSample->ApplyGainRamp(frames - kRampFrames, kRampFrames, 1.0f, 0.0f);
}

// ---------------------------------------------------------------- the panel

cWidgetSamplerPanelResample::cWidgetSamplerPanelResample(cSamplerPage& page) : mPage(page)
{
    SetName("PanelSample");
    mPreRollBars = AddSpinButton("Pre-roll bars", &cWidgetSamplerPanelResample::OnPreRollBarsChanged);
    mNumberOfBars = AddSpinButton("Number of bars", &cWidgetSamplerPanelResample::OnNumberOfBarsChanged);
    mStartBar = AddSpinButton("Start from bar", &cWidgetSamplerPanelResample::OnStartBarChanged);
    mAutoNormalize = CreateToggleButton("Auto normalize");
    mAutoNormalize->labelStyle.colour = HouseColour::kLightLabel;
    mAutoNormalize->clickDelegate = cDelegate(this, &cWidgetSamplerPanelResample::OnAutoNormalize);
    AddChild(mAutoNormalize);
    mAutoNormalize->Release();
    mRec = CreateButton("REC", kButtonPush, 0);
    mRec->SetTag(kRecTag);
    SetButtonIconBeside(mRec, &gTex8888AtlasTable[SamplerPanelSprite::kRecordIcon]);
    mRec->clickDelegate = cDelegate(this, &cWidgetSamplerPanelResample::StartResample);
    AddChild(mRec);
    mRec->Release();
    // Comes last because it writes to all three spinners.
    ResetFromSong();
}

cWidgetSamplerPanelResample::~cWidgetSamplerPanelResample() = default;

// The parent keeps the spinner once the creator's reference is released, so the returned pointer
// is borrowed.
cWidgetSpinButton* cWidgetSamplerPanelResample::AddSpinButton(
    const char* caption, intptr_t (cWidgetSamplerPanelResample::*changed)(intptr_t, cWidgetSpinButton*))
{
    cWidgetSpinButton* spin = CreateSpinButton(caption);
    spin->valueDelegate = cDelegate(this, changed);
    spin->captionStyle.colour = HouseColour::kLightLabel;
    AddChild(spin);
    spin->Release();
    return spin;
}

void cWidgetSamplerPanelResample::ResetFromSong()
{
    const int32_t ticksPerBar = TicksPerBar();
    const cSequencer* sequencer = cSequencer::GetInstance();
    const int32_t songLength = sequencer ? sequencer->GetTrackList()->GetSongLength() : 0;
    // Only whole bars count, and an empty song still offers bar 1.
    const int32_t songBars = std::max(1, songLength / ticksPerBar);
    const int32_t loopStart = gTransport.loopStart, loopEnd = gTransport.loopEnd;
    mLoopFirstBar = loopStart / ticksPerBar + 1;
    mLoopBars = std::max(0, (loopEnd - loopStart) / ticksPerBar);
    // The bars that fit in one sample: at a tempo of 120 in 4/4 a bar lasts 2 seconds, so 190.2
    // seconds hold 95 whole bars.
    const float bars = (1.0f / 60.0f) / float(std::max(1, gTransport.beatsPerBar.load())) *
                       (gTransport.tempo.load() * kMaxSeconds);
    mLargestBars = std::max(1, int32_t(bars));

    // Each range is set before its value, because the value is clamped to the limits in force at
    // that moment.
    mStartBar->minimum = 1;
    mStartBar->maximum = songBars;
    SetStartBar(mLoopFirstBar);
    mNumberOfBars->minimum = 1;
    mNumberOfBars->maximum = mLargestBars;
    // A loop of 40 bars opens with 32, and an empty loop is raised to the minimum of 1.
    SetNumberOfBars(std::min(mLoopBars, kMostBarsAtOpen));
    mPreRollBars->minimum = 0;
    // A loop of 2 bars brings the default pre-roll of 4 down to 2, and an empty loop leaves
    // "None".
    mPreRollBars->maximum = mLoopBars;
    SetPreRollBars(kDefaultPreRollBars);
}

void cWidgetSamplerPanelResample::SetStartBar(int32_t bar) { ShowValue(mStartBar, bar, nullptr); }

void cWidgetSamplerPanelResample::SetNumberOfBars(int32_t bars) { ShowValue(mNumberOfBars, bars, nullptr); }

void cWidgetSamplerPanelResample::SetPreRollBars(int32_t bars) { ShowValue(mPreRollBars, bars, "None"); }

intptr_t cWidgetSamplerPanelResample::OnStartBarChanged(intptr_t value, cWidgetSpinButton*)
{
    SetStartBar(int32_t(value));
    return 0;
}

intptr_t cWidgetSamplerPanelResample::OnNumberOfBarsChanged(intptr_t value, cWidgetSpinButton*)
{
    SetNumberOfBars(int32_t(value));
    // The pre-roll may not exceed the range, so its value is set again under the new limit:
    // cutting the range to 2 bars turns a pre-roll of 4 into 2. Lengthening the range later does
    // not bring the 4 back.
    mPreRollBars->maximum = mNumberOfBars->GetValue();
    SetPreRollBars(mPreRollBars->GetValue());
    return 0;
}

intptr_t cWidgetSamplerPanelResample::OnPreRollBarsChanged(intptr_t value, cWidgetSpinButton*)
{
    SetPreRollBars(int32_t(value));
    return 0;
}

// The choice goes into the global settings, which the job reads and from which OnStateChange sets
// the button again.
intptr_t cWidgetSamplerPanelResample::OnAutoNormalize(intptr_t value, cWidgetButton*)
{
    gSettings.normalizeResample = value != 0;
    return 0;
}

void cWidgetSamplerPanelResample::OnLayout()
{
    cWidget* const controls[4] = {mStartBar, mPreRollBars, mNumberOfBars, mAutoNormalize};
    mFrame.Layout(this, mRec, controls);
}

void cWidgetSamplerPanelResample::OnStateChange()
{
    if (cStatusBarHost* statusBar = GetStatusBarHost())
        statusBar->SetTitleText("Resample main mix");
    mRec->SetEnabled(IsAudioInitialised());
    mAutoNormalize->value = gSettings.normalizeResample ? 1 : 0;
}

void cWidgetSamplerPanelResample::GetDescription(cGenString& text) const
{
    const int32_t first = mStartBar->GetValue(), bars = mNumberOfBars->GetValue();
    // Uses the tempo of the moment, so the text follows tempo changes while the tab is drawn. Four
    // bars from bar 5 at 120 in 4/4, with a pre-roll of 2, read "Bars 5 - 8 (4 bars, 8.0s),
    // pre-roll 2 bars."
    const float seconds = float(gTransport.beatsPerBar.load()) * 60.0f / gTransport.tempo.load() * float(bars);
    if (bars == 1)
        text.Printf("Bar %d (%.1fs)", int(first), double(seconds));
    else
        text.Printf("Bars %d - %d (%d bars, %.1fs)", int(first), int(first + bars - 1), int(bars), double(seconds));
    const int32_t preRoll = mPreRollBars->GetValue();
    cGenStringFixed<40> phrase;
    if (preRoll == 0)
        phrase.AssignCStr(", no pre-roll.");
    else if (preRoll == 1)
        phrase.AssignCStr(", pre-roll 1 bar.");
    else
        phrase.Printf(", pre-roll %d bars.", int(preRoll));
    text.AppendCString(phrase.CStr());
}

bool cWidgetSamplerPanelResample::Draw(cDrawList& list)
{
    if (cStatusBarHost* statusBar = GetStatusBarHost())
        statusBar->SetTitleText("Resample main mix");
    // The audio output may start or fail while the tab shows.
    mRec->SetEnabled(IsAudioInitialised());
    cGenStringFixed<128> description;
    GetDescription(description);
    mFrame.Draw(list, GetRect(), "Ready to resample main mix.", description.CStr(), mPage.GetKeepNote());
    return false;
}

intptr_t cWidgetSamplerPanelResample::StartResample(intptr_t, cWidgetButton* button)
{
    if (!button || button->GetTag() != kRecTag)
        return 0;
    // The audition player is stopped and earlier jobs run out before the render is set up, because
    // it takes over the sequencer and the mixer.
    if (gAuditionPlayer)
        gAuditionPlayer->Stop(true);
    if (JobQueue::gJobQueue)
        JobQueue::gJobQueue->WaitUntilIdle();
    const int32_t first = mStartBar->GetValue(), bars = mNumberOfBars->GetValue();
    cWidgetProgress* overlay = mPage.GetHost().GetProgress();
    overlay->Setup(kResampleOverlay);
    cGenStringFixed<64> title;
    title.Printf("Resampling bars %d-%d", int(first), int(first + bars - 1));
    overlay->SetName(title.CStr());
    // The spinner counts bars from 1 and the job from 0. The job keeps copies, so later changes to
    // the spinners do not affect a running render.
    auto* job = new cJobResample(first - 1, bars, mPreRollBars->GetValue());
    job->SetOverlay(overlay);
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cWidgetSamplerPanelResample::FinishResample));
    return 0;
}

intptr_t cWidgetSamplerPanelResample::FinishResample(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* resample = static_cast<cJobResample*>(job);
    // The job's reference moves here and is dropped once the page has been given the sample. A
    // render that was cancelled or could not begin gives null, which skips the block without an
    // alert.
    if (cSample* sample = resample->TakeSample())
    {
        mPage.SetSample(sample);
        sample->Release();
        mPage.MarkModified();
        mPage.SelectEditTab();
        if (resample->IsClippingDetected())
        {
            cWidgetAlert* alert = mPage.GetHost().GetAlert();
            alert->Reset(kClippingAlertStyle);
            alert->SetButton(kAlertOK, "OK");
            alert->SetName("Clipping Detected");
            alert->firstLine.AssignCStr("If the sample sounds distorted, reduce the mixer's");
            alert->secondLine.AssignCStr("master volume and try resampling again.");
            alert->Show(cDelegate());
        }
    }
    // Comes after the clipping flag has been read. The sample was taken out above, so deleting the
    // job does not release it again.
    delete job;
    return 0;
}
