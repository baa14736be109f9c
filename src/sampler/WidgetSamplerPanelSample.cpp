/*
 * Records the main output into a new sample and hands it to the sampler page. The panel gathers
 * length, monitor source and loop mode on the main thread, then starts a job under a progress
 * overlay. That job stops the sequencer, silences the instruments, creates the sample, starts the
 * chosen source and listens to the output port, while the audio thread copies blocks until the
 * sample is full or a stop is asked. It then restores the transport and trims, rotates or
 * normalizes the sample, and the overlay's completion call passes it on and deletes the job.
 * Position, level and stop flags cross the threads as atomics.
 */
#include "sampler/WidgetSamplerPanelSample.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/AudioDevicePort.h"
#include "audio/AudioManager.h"
#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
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
#include "render/DrawList.h"
#include "sampler/SamplerPage.h"
#include "sampler/SamplerPanelSprites.h"
#include "sequencer/Sequencer.h"
#include "ui/HouseColours.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr int32_t kRecTag = 1;
// The overlay with its "Stop" button and the bar shown.
constexpr int32_t kSampleOverlay = 0x20002;
constexpr const char* kTitle = "Sample main output";
constexpr int32_t kDefaultSeconds = 60;
constexpr int32_t kFramesPerSampleCap = 8388608;
constexpr int32_t kPlayOutMs = 100;
// A pass of the waiting job: long enough to leave the core to others,
// short enough that a stop is seen at once.
constexpr int32_t kPollMs = 10;
constexpr float kSilentDecibels = -90.0f;
// This is -90 dB as a linear gain, 10^(-90/20). A peak of 1 gives 1/32767, about 3.05e-5, and so
// still counts as silence, while a peak of 2 reads about -84.3 dB.
constexpr float kSilentPeak = 3.1622763e-5f;
// A quieter block moves the shown level this much of the way.
constexpr float kLevelFall = 0.02f;
// The meter's ends: -30 dB empty, 0 dB full.
constexpr float kMeterRange = 30.0f;
constexpr float kMeterLeft = 10.0f;
constexpr float kMeterAboveBottom = 44.0f;
constexpr float kMeterRightMargin = 25.0f;
constexpr float kMeterInset = 2.0f;
constexpr int32_t kMeterPitch = 4;
constexpr uint32_t kMeterLit = 0xff40e060;
constexpr uint32_t kMeterUnlit = 0xff303830;

// Indexed by the monitor values, so the order must match kMonitorOff, kMonitorClick and
// kMonitorSong. The formats take one double for the click and two ints for the song.
const char* const kMonitorTexts[] = {"Off", "Click %.1f BPM", "Song (%d-%d)"};

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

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

// Rounds to whole hertz, as Process does when it compares rates. The fallback of 44100 also keeps
// UpdateSongRange from dividing by zero when there is no engine.
int32_t EngineSampleRate()
{
    const cAudioManager* audio = cAudioManager::Get();
    const int32_t rate = audio ? int32_t(std::lround(audio->GetSettings().sampleRate)) : 0;
    return rate > 0 ? rate : 44100;
}

// Silences every instrument and lets the audio thread play the note-offs
// out before the modules are reset.
void SilenceInstruments()
{
    StopAllInstruments(kStopAllForChange);
    const cAudioManager* audio = cAudioManager::Get();
    // A paused engine would not play the note-offs during the wait, so the pause is skipped then.
    if (audio && !audio->IsPaused())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPlayOutMs));
    ResetAllInstrumentModules();
}
} // namespace

// ---------------------------------------------------------------- the job

cWidgetSamplerPanelSample::cJobSample::cJobSample(cWidgetSamplerPanelSample* panel, const cSettings& settings)
    : cAudioModule(nullptr, 16)
    , mPanel(panel)
    , mSeconds(settings.seconds)
    , mCapacity(int32_t(float(settings.sampleRate) * settings.seconds))
    , mSampleRate(settings.sampleRate)
    , mLoopRecord(settings.loopRecord)
    , mSource(settings.source)
    , mRangeStart(settings.rangeStart)
    , mRangeEnd(settings.rangeEnd)
{
    mMeter.Init(Sprite(SamplerPanelSprite::kMeterStrip), kMeterPitch, kMeterBackground);
}

// Releases a sample that was not handed over. TakeSample clears the pointer, so a sample that was
// taken is left to its new holder.
cWidgetSamplerPanelSample::cJobSample::~cJobSample()
{
    if (mSample)
        mSample->Release();
}

cSample* cWidgetSamplerPanelSample::cJobSample::TakeSample()
{
    cSample* sample = mSample;
    mSample = nullptr;
    return sample;
}

// Two ways to stop from outside: the flag set by CancelSampling and the overlay's own button. The
// overlay may be missing when the job is driven without one.
bool cWidgetSamplerPanelSample::cJobSample::IsCancelRequested() const
{
    return mCancel.load() || (mOverlay && mOverlay->IsStopRequested());
}

// Resets the state that Process relies on, so it has to run before the job is added as a listener.
// Nothing here guards against a block arriving at the same time.
void cWidgetSamplerPanelSample::cJobSample::BeginTake(cSample* sample)
{
    mSample = sample;
    // A take stopped before its first block keeps silence, not old memory.
    std::memset(sample->GetData(), 0, size_t(sample->GetDataBytes()));
    // The frame count of the sample itself replaces the requested one, because Copy uses it as the
    // bound for its writes.
    mCapacity = sample->GetFrames();
    mWrapped = false;
    mCaptured = 0;
    mWritePosition = 0;
    mStopRequest = false;
    mLevel = kSilentDecibels;
    // Just the song source waits out a count-in; with the click, the metronome is itself what the
    // take is meant to hear.
    mSkipCountIn = mSource == kMonitorSong;
    mCapturing = true;
}

// Runs on the job thread from start to finish. A return before CreateSample leaves mSample null,
// and FinishSampling then has nothing to pass to the page.
void cWidgetSamplerPanelSample::cJobSample::Run(JobQueue::cJobQueue*)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    cAudioManager* audio = cAudioManager::Get();
    if (!CurrentProject() || !sequencer || !audio)
        return;
    {
        // The lock is held for the stop alone and is gone before SilenceInstruments sleeps, so the
        // sequencer is not blocked for those 100 ms.
        cScopedLock lock(sequencer->GetLock());
        sequencer->Stop();
    }
    SilenceInstruments();
    cAudioDevicePort* port = audio->GetOutputPort();
    if (port && CreateSample())
    {
        // What plays and the listening start in the same device buffer, so
        // the take begins on the source's first frame.
        {
            cScopedLock lock(audio->GetLock());
            StartSource();
            port->AddListener(this);
        }
        Listen(port);
    }
    if (mPanel)
        mPanel->SetMode(kModeNotReady);
    // From here OnFrame draws no meter, although the overlay may stay up while the sample is being
    // normalized.
    mCapturing = false;
    RestoreTransport();
    SilenceInstruments();
    // Comes last because it changes the sample's length and order. Listen has removed the listener
    // by now, so no further blocks should be written into it.
    if (mSample)
        FinishTake();
}

bool cWidgetSamplerPanelSample::cJobSample::CreateSample()
{
    const cAudioManager* audio = cAudioManager::Get();
    const int32_t channels = int32_t(audio->GetOutputPort()->GetStreamChannels());
    // The sample is laid out exactly like the device blocks, and just mono and stereo are
    // accepted.
    if (channels != 1 && channels != 2)
        return false;
    // The requested length, for example 60 s at 44100 Hz = 2646000 frames, is capped by bytes.
    // Stereo has 4 bytes a frame, so at most 8388608 frames fit; mono has 2 and gets 16777216.
    mCapacity = std::min(mCapacity, kMaxDataBytes / (channels * 2));
    // Copy needs a capacity above zero: with an empty ring its loop would move no frames and not
    // end.
    if (mCapacity <= 0)
        return false;
    cGenStringFixed<cSample::kPathCapacity> path(CurrentProject()->GetPath());
    if (!PathAppend(path, cGenStringFixed<16>("Sample-01.wav")))
        return false;
    // Left as it is when free.
    MakeUniqueSampleFileName(path);
    cSample* sample = cSample::Create(path.CStr(), 16, channels, mSampleRate, mCapacity);
    if (!sample)
        return false;
    BeginTake(sample);
    return true;
}

// Saves the transport and then starts the source. Run calls it with the audio lock held, so the
// locks nest audio first, sequencer second; taking them the other way round elsewhere could
// deadlock.
void cWidgetSamplerPanelSample::cJobSample::StartSource()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    cScopedLock lock(sequencer->GetLock());
    // Saved before the song branch overwrites the loop and the position, since RestoreTransport
    // writes these four values back.
    mSavedPosition = gTransport.position;
    mSavedLoopOn = gTransport.loopOn;
    mSavedLoopStart = gTransport.loopStart;
    mSavedLoopEnd = gTransport.loopEnd;
    if (mSource == kMonitorClick)
        sequencer->SetState(cTransport::kMetronomeCountIn);
    else if (mSource == kMonitorSong)
    {
        sequencer->SetLoopEnabled(true);
        sequencer->SetLoopStart(mRangeStart);
        sequencer->SetLoopEnd(mRangeEnd);
        sequencer->SetPosition(mRangeStart);
        sequencer->Play(2);
    }
}

// Waits on the job thread while Process does the recording. The loop ends when Process raises
// mStopRequest, on a full sample or a format mismatch, or when a cancel is seen at the next 10 ms
// pass.
void cWidgetSamplerPanelSample::cJobSample::Listen(cAudioDevicePort* port)
{
    while (!mStopRequest.load() && !IsCancelRequested())
    {
        ShowProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    port->RemoveListener(this);
    // Once more after the loop, to show the frames that arrived since the last pass.
    ShowProgress();
}

void cWidgetSamplerPanelSample::cJobSample::ShowProgress()
{
    if (!mOverlay || mCapacity <= 0)
        return;
    // With 2646000 frames of capacity, a write position of 661500 gives 0.25.
    const float filled = std::clamp(float(GetWritePosition()) / float(mCapacity), 0.0f, 1.0f);
    // A ring that has wrapped is always full; the bar then shows where it writes.
    mOverlay->SetProgress(filled);
}

void cWidgetSamplerPanelSample::cJobSample::RestoreTransport()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    cScopedLock lock(sequencer->GetLock());
    // Stopped before the loop and position are put back, so the song does not play on from the
    // restored place.
    sequencer->Stop();
    sequencer->SetLoopEnabled(mSavedLoopOn != 0);
    sequencer->SetLoopStart(mSavedLoopStart);
    sequencer->SetLoopEnd(mSavedLoopEnd);
    sequencer->SetPosition(mSavedPosition);
}

void cWidgetSamplerPanelSample::cJobSample::FinishTake()
{
    const int32_t captured = GetCaptured(), position = GetWritePosition();
    // Fewer frames than the capacity means the sample was not filled, so the unused silent tail is
    // cut off.
    if (captured < mCapacity)
        mSample->Truncate(captured);
    else if (mLoopRecord && position > 0 && mSource != kMonitorSong)
        mSample->RotateStart(position);
    if (gSettings.normalizeSample)
    {
        SetStatusText("Normalizing");
        mSample->Normalize(0, -1);
    }
}

int32_t cWidgetSamplerPanelSample::cJobSample::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    // A block may still arrive between the stop request and the removal of the listener; it is
    // dropped here.
    if (!mSample || mStopRequest.load(std::memory_order_relaxed))
        return 0;
    // Blocks are copied as raw bytes without conversion, so rate, channels and 16-bit format must
    // match the sample. If the device changes during a take, the take ends instead of mixing
    // layouts.
    if (int32_t(buffer.channels) != mSample->GetChannels() ||
        int32_t(std::lround(info.sampleRate)) != mSample->GetSampleRate() || buffer.format != kAudioFormatS16)
    {
        mStopRequest = true;
        return 0;
    }
    if (mSkipCountIn)
    {
        if (gTransport.state == cTransport::kPlayCountIn)
            return 0;
        // Cleared by the first block outside the count-in. Later blocks are recorded without
        // looking at the transport state again.
        mSkipCountIn = false;
    }
    const auto* samples = static_cast<const int16_t*>(buffer.data);
    const int32_t frames = int32_t(buffer.frames);
    FollowLevel(samples, frames * int32_t(buffer.channels));
    Copy(samples, frames);
    return 0;
}

// Takes the peak over all channels of the block. A louder block sets the level at once, and a
// quieter one moves it 2% of the way: from -10 dB with silence coming in, the next value is -10 +
// (-80 * 0.02) = -11.6 dB.
void cWidgetSamplerPanelSample::cJobSample::FollowLevel(const int16_t* samples, int32_t count)
{
    int32_t peak = 0;
    // Widened to 32 bits before the absolute value, because -32768 has no positive counterpart in
    // 16 bits. The result can lie a hair above 0 dB, which OnFrame clamps.
    for (int32_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int32_t(samples[i])));
    const float gain = float(peak) / 32767.0f;
    const float decibels = gain <= kSilentPeak ? kSilentDecibels : 20.0f * std::log10(gain);
    const float level = mLevel.load(std::memory_order_relaxed);
    mLevel.store(decibels > level ? decibels : level + (decibels - level) * kLevelFall, std::memory_order_relaxed);
}

// Runs on the audio thread, which alone advances the two counters during a take; other threads
// just read them for display, so relaxed access is enough.
void cWidgetSamplerPanelSample::cJobSample::Copy(const int16_t* samples, int32_t frames)
{
    const int32_t frameBytes = mSample->GetFrameBytes();
    uint8_t* data = mSample->GetData();
    int32_t position = mWritePosition.load(std::memory_order_relaxed);
    int32_t captured = mCaptured.load(std::memory_order_relaxed);
    const auto* in = reinterpret_cast<const uint8_t*>(samples);
    if (mLoopRecord)
    {
        // In runs up to the ring's end rather than frame by frame.
        int32_t left = frames;
        while (left > 0)
        {
            // With a capacity of 100, position 90 and a block of 25 frames, the first run copies
            // 10 frames to the end and the second copies 15 from the start, leaving the position
            // at 15.
            const int32_t run = std::min(left, mCapacity - position);
            std::memcpy(data + size_t(position) * frameBytes, in, size_t(run) * frameBytes);
            in += size_t(run) * frameBytes;
            left -= run;
            position += run;
            if (position >= mCapacity)
            {
                position = 0;
                mWrapped = !mWrapped;
            }
        }
        // Stops growing at the capacity, which is how FinishTake recognises a full ring.
        mCaptured.store(std::min(captured + frames, mCapacity), std::memory_order_relaxed);
        mWritePosition.store(position, std::memory_order_relaxed);
        return;
    }
    // Without the ring, the part of the last block that no longer fits is dropped: with 90 of 100
    // frames filled, a block of 25 adds 10. The stop request then ends Listen.
    const int32_t n = std::min(mCapacity - captured, frames);
    std::memcpy(data + size_t(captured) * frameBytes, in, size_t(n) * frameBytes);
    captured += n;
    mCaptured.store(captured, std::memory_order_relaxed);
    mWritePosition.store(captured, std::memory_order_relaxed);
    if (captured >= mCapacity)
        mStopRequest = true;
}

// Draws the level meter over the overlay. The geometry is rebuilt just when the frame has moved or
// changed width; its height comes from a fixed sprite and needs no check.
void cWidgetSamplerPanelSample::cJobSample::OnFrame(cWidgetProgress* overlay, cDrawList& list)
{
    if (!IsCapturing())
        return;
    const cRect& box = overlay->GetRect();
    const float top = box.yMax - kMeterAboveBottom;
    const float height = float(Sprite(SamplerPanelSprite::kMeterFrame)->height);
    float right = box.xMax - kMeterLeft - kMeterRightMargin;
    // Clear of the "Stop" button beside the bar.
    if (const cWidgetButton* stop = overlay->GetButton(); stop && stop->IsVisible())
        right = std::min(right, stop->GetTouchRect().xMin - kMeterLeft);
    const cRect frame = {box.xMin + kMeterLeft, top, right, top + height};
    if (mMeterRectDirty || frame.xMin != mMeterRect.xMin || frame.xMax != mMeterRect.xMax ||
        frame.yMin != mMeterRect.yMin)
    {
        mMeterRect = frame;
        mMeter.SetPlace(frame.xMin + kMeterInset, frame.yMin + kMeterInset, frame.xMax - frame.xMin - 2 * kMeterInset);
        mMeter.UpdateGeometry();
        mMeterRectDirty = false;
    }
    list.DrawThreePatchH(frame, Sprite(SamplerPanelSprite::kMeterFrame), nullptr, 0xffffffffu);
    // Maps -30 dB to 0, -15 dB to 0.5 and 0 dB to 1. The resting level of -90 dB would give -2 and
    // is clamped to an empty meter.
    mMeter.Draw(list, kMeterLit, kMeterUnlit, std::clamp(GetLevel() / kMeterRange + 1.0f, 0.0f, 1.0f));
}

// ---------------------------------------------------------------- the panel

cWidgetSamplerPanelSample::cWidgetSamplerPanelSample(cSamplerPage& page) : mPage(page)
{
    SetName("PanelSample");
    mLength = AddSpinButton("Sample length", &cWidgetSamplerPanelSample::OnLengthChanged);
    mMonitor = AddSpinButton("Monitor", &cWidgetSamplerPanelSample::OnMonitorChanged);
    mMonitor->minimum = kMonitorOff;
    mMonitor->maximum = kMonitorSong;
    mAutoNormalize = AddToggle("Auto normalize", &cWidgetSamplerPanelSample::OnAutoNormalize);
    mLoopRecord = AddToggle("Loop record", &cWidgetSamplerPanelSample::OnLoopRecord);
    mLoopRecord->value = 1;
    mRec = CreateButton("REC", kButtonPush, 0);
    mRec->SetTag(kRecTag);
    SetButtonIconBeside(mRec, Sprite(SamplerPanelSprite::kRecordIcon));
    mRec->clickDelegate = cDelegate(this, &cWidgetSamplerPanelSample::OnRec);
    AddChild(mRec);
    mRec->Release();
    // Needs both spin buttons to exist, since it sets the length limits and calls SetMonitor. It
    // comes before SetLength so that the default is set under valid limits.
    UpdateSongRange();
    SetLength(kDefaultSeconds);
    SetMonitor(kMonitorOff);
}

cWidgetSamplerPanelSample::~cWidgetSamplerPanelSample() = default;

cWidgetSpinButton*
cWidgetSamplerPanelSample::AddSpinButton(const char* caption,
                                         intptr_t (cWidgetSamplerPanelSample::*changed)(intptr_t, cWidgetSpinButton*))
{
    cWidgetSpinButton* spin = CreateSpinButton(caption);
    spin->valueDelegate = cDelegate(this, changed);
    spin->captionStyle.colour = HouseColour::kLightLabel;
    AddChild(spin);
    // Drops the creation reference once the panel has the child. The returned raw pointer is kept
    // in a member, so it is valid only while the widget stays attached to the panel.
    spin->Release();
    return spin;
}

cWidgetButton* cWidgetSamplerPanelSample::AddToggle(const char* label,
                                                    intptr_t (cWidgetSamplerPanelSample::*changed)(intptr_t,
                                                                                                   cWidgetButton*))
{
    cWidgetButton* toggle = CreateToggleButton(label);
    toggle->labelStyle.colour = HouseColour::kLightLabel;
    toggle->clickDelegate = cDelegate(this, changed);
    AddChild(toggle);
    toggle->Release();
    return toggle;
}

// Works out the song range from the current transport and rate. StartSampling uses the stored
// ticks and seconds, so later changes to tempo or loop are not seen until this runs again.
void cWidgetSamplerPanelSample::UpdateSongRange()
{
    mTempo = gTransport.tempo.load();
    mSampleRate = EngineSampleRate();
    mLength->minimum = 1;
    // Four bytes a frame, as for 16-bit stereo: at 44100 Hz, 33554432 / 44100 = 760, and 760 / 4 =
    // 190 seconds.
    mLength->maximum = (kMaxDataBytes / mSampleRate) / 4;
    mLength->SetValue(mLength->GetValue());

    const int32_t ticksPerBar = std::max(1, gTransport.ticksPerBar.load());
    const float beats = float(std::max(1, gTransport.beatsPerBar.load()));
    // The ticks that fit into the frame cap. At 44100 Hz, 120 BPM, 4 beats and 96 ticks a bar,
    // 8388608 frames last about 190.2 s, or 95.1 bars, which is 9130 ticks.
    const float fitting = (1.0f / 60.0f) / beats * float(ticksPerBar) *
                          (float(kFramesPerSampleCap) / float(mSampleRate) * mTempo);
    const int32_t ticks = int32_t(fitting);
    // Cut down to whole bars: 9130 ticks become 9120, exactly 95 bars of 96. The maximum below
    // keeps at least one bar.
    const int32_t whole = ticks - int32_t(std::fmod(float(ticks), float(ticksPerBar)));
    const int32_t loopStart = gTransport.loopStart, loopEnd = gTransport.loopEnd;
    int32_t length = std::max(whole, ticksPerBar);
    // A valid loop sets the start and can shorten the range. Otherwise the range runs from tick 0
    // for as long as fits.
    if (loopEnd > loopStart)
    {
        length = std::min(length, loopEnd - loopStart);
        mStartTick = loopStart;
    }
    else
        mStartTick = 0;
    mEndTick = mStartTick + length;
    // Bars count from 1 and the end tick is exclusive. With 96 ticks a bar, ticks 192 to 576 show
    // as bars 3 to 6.
    mFirstBar = mStartTick / ticksPerBar + 1;
    mLastBar = mEndTick / ticksPerBar;
    // Bars times beats times seconds per beat: 384 ticks of 96 a bar are 4 bars, or 16 beats,
    // which last 8 s at 120 BPM.
    mSeconds = float(length) * (1.0f / float(ticksPerBar)) * 60.0f / mTempo * beats;
    SetMonitor(mMonitor->GetValue());
}

void cWidgetSamplerPanelSample::SetLength(int32_t seconds)
{
    mLength->SetValue(seconds);
    ShowLengthText();
}

void cWidgetSamplerPanelSample::SetMonitor(int32_t mode)
{
    mMonitor->SetValue(mode);
    const bool song = mMonitor->GetValue() == kMonitorSong;
    // The song range decides a song take's length.
    mLength->SetEnabled(!song);
    // Shown rounded to whole seconds, while the take itself uses the exact mSeconds. The number
    // stays in the control when the monitor leaves the song.
    if (song)
        mLength->SetValue(int32_t(std::lround(mSeconds)));
    ShowLengthText();
    ShowMonitorText();
}

void cWidgetSamplerPanelSample::ShowLengthText()
{
    cGenStringFixed<16> text;
    text.Printf("%ds", int(mLength->GetValue()));
    mLength->SetText(text.CStr());
}

void cWidgetSamplerPanelSample::ShowMonitorText()
{
    cGenStringFixed<64> text;
    switch (mMonitor->GetValue())
    {
    case kMonitorClick:
        text.Printf(kMonitorTexts[kMonitorClick], double(mTempo));
        break;
    case kMonitorSong:
        text.Printf(kMonitorTexts[kMonitorSong], int(mFirstBar), int(mLastBar));
        break;
    default:
        text.AssignCStr(kMonitorTexts[kMonitorOff]);
        break;
    }
    mMonitor->SetText(text.CStr());
}

intptr_t cWidgetSamplerPanelSample::OnLengthChanged(intptr_t value, cWidgetSpinButton*)
{
    SetLength(int32_t(value));
    return 0;
}

intptr_t cWidgetSamplerPanelSample::OnMonitorChanged(intptr_t value, cWidgetSpinButton*)
{
    SetMonitor(int32_t(value));
    return 0;
}

// Nothing to store: StartSampling reads the toggle's value when a take begins.
intptr_t cWidgetSamplerPanelSample::OnLoopRecord(intptr_t, cWidgetButton*) { return 0; }

intptr_t cWidgetSamplerPanelSample::OnAutoNormalize(intptr_t value, cWidgetButton*)
{
    // Kept in the global settings, which FinishTake reads at the end of a take and not at its
    // start.
    gSettings.normalizeSample = value != 0;
    return 0;
}

intptr_t cWidgetSamplerPanelSample::OnRec(intptr_t, cWidgetButton* button)
{
    if (button && button->GetTag() == kRecTag)
        StartSampling();
    return 0;
}

void cWidgetSamplerPanelSample::OnLayout()
{
    cWidget* const controls[4] = {mLength, mLoopRecord, mMonitor, mAutoNormalize};
    mFrame.Layout(this, mRec, controls);
}

void cWidgetSamplerPanelSample::OnStateChange()
{
    if (cStatusBarHost* statusBar = GetStatusBarHost())
        statusBar->SetTitleText(kTitle);
    ShowLengthText();
    ShowMonitorText();
    mAutoNormalize->value = gSettings.normalizeSample ? 1 : 0;
    UpdateReadiness();
}

// "REC" follows the audio output: a take listens to what it plays.
void cWidgetSamplerPanelSample::UpdateReadiness()
{
    // During a take the mode belongs to StartSampling and the job, so it must not be set back to
    // ready here.
    if (mJob)
        return;
    const bool ready = IsAudioInitialised();
    mRec->SetEnabled(ready);
    SetMode(ready ? kModeReady : kModeNotReady);
}

bool cWidgetSamplerPanelSample::Draw(cDrawList& list)
{
    if (cStatusBarHost* statusBar = GetStatusBarHost())
        statusBar->SetTitleText(kTitle);
    UpdateReadiness();
    const char* notice = IsAudioInitialised() ? "Ready to sample main output." : "Audio output is not running.";
    mFrame.Draw(list, GetRect(), notice, "Microphone and line inputs are not supported.");
    return false;
}

void cWidgetSamplerPanelSample::StartSampling()
{
    if (mJob || !IsAudioInitialised())
        return;
    // The job silences just the sequencer and the instruments, so a running audition has to be
    // stopped here.
    if (gAuditionPlayer)
        gAuditionPlayer->Stop(true);
    cJobSample::cSettings settings;
    settings.sampleRate = EngineSampleRate();
    settings.loopRecord = mLoopRecord->value != 0;
    settings.source = mMonitor->GetValue();
    settings.seconds = float(mLength->GetValue());
    if (settings.source == kMonitorSong)
    {
        settings.seconds = mSeconds;
        settings.rangeStart = mStartTick;
        settings.rangeEnd = mEndTick;
    }
    cWidgetProgress* overlay = mPage.GetHost().GetProgress();
    overlay->Setup(kSampleOverlay);
    overlay->SetName("Sampling in progress");
    // Set before the overlay starts, because the job sets the mode itself when it ends and a later
    // write could cover that.
    SetMode(kModeCapturing);
    mJob = new cJobSample(this, settings);
    // The job gets its overlay before Start, as its thread reads the pointer without a lock.
    mJob->SetOverlay(overlay);
    overlay->SetJob(mJob);
    overlay->Start(cDelegate(this, &cWidgetSamplerPanelSample::FinishSampling));
}

// Returns at once. The job notices the flag at its next pass, and mJob stays set until
// FinishSampling.
void cWidgetSamplerPanelSample::CancelSampling()
{
    if (mJob)
        mJob->mCancel = true;
}

// Ends the job's life: the sample's reference moves out first, the page receives the sample, and
// then that reference is released. After the delete, mJob must be cleared, or UpdateReadiness
// would keep returning early and "REC" could not start another take.
intptr_t cWidgetSamplerPanelSample::FinishSampling(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* take = static_cast<cJobSample*>(job);
    if (cSample* sample = take->TakeSample())
    {
        mPage.SetSample(sample);
        mPage.MarkModified();
        sample->Release();
        mPage.SelectEditTab();
    }
    delete take;
    mJob = nullptr;
    SetMode(kModeNotReady);
    return 0;
}
