/*
 * Runs the complete application inside the test process and steers it from a callback that gets
 * the frame number. Each test first prepares the documents folder, then builds a scripted
 * application with a frame count, and RunInProcess returns the exit code when the run is over. The
 * callback pushes SDL events or calls the UI at chosen frames and copies what it sees into the
 * test's local variables. The checks on those, on the captured audio and on the saved song follow
 * after the run. Frame numbers mostly count from the end of the startup cover.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SdlEvents.h"
#include "app/MainUI.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetStatusBar.h"
#include "editors/QuantizeDialogue.h"
#include "editors/QuantizeSettingsUI.h"
#include "ui/WidgetMultiButton.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/TonePitch.h"
#include "base/MessageQueue.h"
#include "base/CriticalSection.h"
#include "mixer/MixerChannel.h"
#include "platform/PlaybackStateService.h"
#include "project/ProjectSlots.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetButton.h"

// The whole program in this process, headless, its audio on the driven
// clock, a frame's worth after each frame: the status bar's play button
// sounds the song through the mixer, Space stops it, and a name typed on the
// computer's keyboard reaches the on-screen keyboard's prompt.
namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kC4 = 60;

// One sine voice per held note, on a mixer strip as every instrument has.
class cToneModule : public cAudioModule
{
public:
    explicit cToneModule(cInstrument* owner) : cAudioModule(owner, 64) {}

    // Only the newest note sounds. A note-off counts only if its wordB matches the note-on being
    // played: with voices 1 and 2 started in turn, the release of 1 leaves 2 sounding.
    // All-notes-off ends whichever is held.
    int32_t HandleEvent(const cAudioEvent& event) override
    {
        if (event.type == kAudioEventNoteOn)
        {
            mNote = event.GetNote();
            mVoice = event.wordB;
        }
        else if ((event.type == kAudioEventNoteOff && event.wordB == mVoice) || event.type == kAudioEventAllNotesOff)
            mNote = -1;
        return 0;
    }
    int32_t Process(const cAudioProcessInfo& info, cAudioBuffer& buffer) override
    {
        // Queued events are taken first, so that a note among them already sounds in this block.
        DrainEvents();
        if (mNote < 0)
            return 0;
        // Equal temperament from note 69 at 440 Hz. Note 60 lies nine semitones lower: 440 *
        // 2^(-9/12) = 261.63 Hz, the pitch the play test expects.
        const double step = 2.0 * M_PI * 440.0 * std::pow(2.0, (mNote - 69) / 12.0) / double(info.sampleRate);
        float* out = buffer.Floats();
        // The phase advances once per frame, not per channel, so the interleaved channels all get
        // the same sample. The sine is added to what the buffer already holds.
        for (uint32_t f = 0; f < buffer.frames; ++f, mPhase += step)
            for (uint32_t c = 0; c < buffer.channels; ++c)
                out[f * buffer.channels + c] += 0.25f * float(std::sin(mPhase));
        return 0;
    }

private:
    // Negative while no note is held, in which case Process leaves the buffer untouched.
    int32_t mNote = -1;
    uint32_t mVoice = 0;
    // In radians, and kept between blocks so that the sine runs on without a jump at a block's
    // edge.
    double mPhase = 0.0;
};

class cToneInstrument : public cInstrument
{
public:
    explicit cToneInstrument(cInstrumentPackage* package)
    {
        mPackage = package;
        SetName("Tone");
        SetModule(new cToneModule(this));
        AddChannel(new cMixerChannel(cMixerChannel::kKindInstrument, 2.4f, this, 0));
    }
    void Select() override {}
};

class cTonePackage : public cInstrumentPackage
{
public:
    cTonePackage() { mName.AssignCStr("Tone"); }
    // The package owns the instruments it created and deletes those that were not destroyed
    // through DestroyInstrument.
    ~cTonePackage() override
    {
        while (cInstrument* instrument = mInstruments.PopFront())
            delete instrument;
    }
    // The requested type is ignored, as there is only the tone to make.
    cInstrument* CreateInstrument(int32_t) override
    {
        auto* instrument = new cToneInstrument(this);
        AddInstrument(instrument);
        return instrument;
    }
    void DestroyInstrument(cInstrument* instrument) override
    {
        // Taken off the list before it is deleted, or the destructor would delete it a second
        // time.
        RemoveInstrument(instrument);
        delete instrument;
    }
    bool IsSampleInUse(const cGenString&) override { return false; }
    bool Reload() override { return true; }
    // Loading and saving report success without doing anything, since the tone has no data of its
    // own to keep in a project.
    bool LoadProjectData(const cGenString&, cSampleRelocator*, eGeneration, cGenString&) override { return true; }
    bool SaveProjectData(const cGenString&, cSampleRelocator*) override { return true; }
};

// A C4 held through the part, in slot 2's track, added under the song's lock.
void PutToneInSlot2(cTonePackage& package)
{
    SetInstrumentSlot(package.CreateInstrument(0), 2, true);
    // Has to follow the filling of the slot and precede the lookup of group 2, whose first track
    // receives the part.
    CreateMissingInstrumentTracks();
    cSequencer* sequencer = cSequencer::GetInstance();
    cScopedLock lock(sequencer->GetLock());
    const cTrackList::cGroup& group = sequencer->GetTrackList()->GetGroup(2);
    cTrack* track = sequencer->GetTrackList()->GetTrack(group.first);
    cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
    part->start = 0;
    part->length = 4096;
    // The loop is as long as the part, so the pattern runs through once. The note ends 96 ticks
    // before both.
    part->pattern->loopLength = 4096;
    cPatternEvent* note = cPatternEvent::Allocate();
    note->time = 0;
    note->length = 4000;
    note->SetNote(kC4);
    note->SetVelocity(100);
    // The pattern is filled before the part goes onto the track, so the track receives a finished
    // part.
    part->pattern->InsertEventSorted(note);
    track->InsertPart(part);
}

// Reads the live UI, so it can be called only while the application runs, from within the script.
cVector2 ButtonCentre(int32_t tag)
{
    const cRect& rect = cMainUI::GetInstance()->GetStatusBar()->GetButton(tag)->GetRect();
    return {(rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f};
}

TEST(MainScreenProgramTest, PlaySoundsTheSongAndSpaceStopsIt)
{
    EmptyInProcessDocumentsOfAReturningUser();
    cTonePackage package;
    size_t playAt = 0, spaceAt = 0;
    // Play is clicked 30 frames after the cover and Space pressed at 90, which leaves 210 frames.
    // At 60 a second that is 3.5 seconds, enough for the two seconds of decay and some silence to
    // check.
    const int frames = kStartupCoverFrames + 5 * 60;
    // The application starts the manager and deletes it as its own.
    cDrivenOutput output(*new cAudioManager(cAudioManager::eClock::kDriven));
    auto* application = new cScriptedApplication(frames, [&](cScriptedApplication&, int frame) {
        if (frame == 2)
            PutToneInSlot2(package);
        else if (frame == kStartupCoverFrames + 30)
        {
            const cVector2 play = ButtonCentre(cWidgetStatusBar::kPlay);
            // Noted before the click is pushed, so the first sound cannot lie before it.
            playAt = output.Frames();
            PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, int(play.X), int(play.Y));
            PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, int(play.X), int(play.Y));
        }
        else if (frame == kStartupCoverFrames + 90)
        {
            spaceAt = output.Frames();
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
            PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE);
        }
    });
    application->DriveAudio(&output);
    EXPECT_EQ(RunInProcess(application), 0);

    const std::vector<int16_t> left = output.Left();
    ASSERT_GT(spaceAt, playAt);
    // Asserted because the loops below index the samples up to and beyond these points.
    ASSERT_GT(left.size(), spaceAt + size_t(2 * kSampleRate)) << "less than two seconds after Space";
    // The tone, measured over the half second after the click was heard.
    size_t heard = playAt;
    // The click takes some time to become sound, so the leading zeros are skipped. The search
    // stops at Space, and reaching it means nothing was heard.
    while (heard < spaceAt && left[heard] == 0)
        ++heard;
    ASSERT_LT(heard, spaceAt) << "nothing was played";
    const size_t span = size_t(kSampleRate / 2);
    ASSERT_LT(heard + span, left.size());
    // The tolerance is about one percent. The neighbouring semitones, near 247 and 277 Hz, are
    // well outside it.
    EXPECT_NEAR(TonePitch(left.data() + heard, span, kSampleRate), 261.63, 2.6);
    // Silent within two seconds of Space.
    const size_t quiet = spaceAt + size_t(2 * kSampleRate);
    for (size_t i = quiet; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0) << "still sounding " << double(i - spaceAt) / kSampleRate << " s after Space";
}

TEST(MainScreenProgramTest, ANamePromptTakesTypedTextFilteredForFileNames)
{
    EmptyInProcessDocumentsOfAReturningUser();
    std::string result;
    int resultCode = -1;
    struct cReceiver
    {
        std::string* text;
        int* code;
        // Copies the text out while the keyboard is at hand, as the test looks at it only after
        // the application has ended.
        intptr_t OnDone(int32_t code, cWidgetKeyboard* keyboard)
        {
            *this->code = code;
            *text = keyboard->GetRequest().text.CStr();
            return 0;
        }
    } receiver{&result, &resultCode};
    int32_t transportWhileTyping = -1;
    auto* application = new cScriptedApplication(kStartupCoverFrames + 60, [&](cScriptedApplication&, int step) {
        // Negative while the startup cover is up, so none of the steps below can match during it.
        const int frame = step - kStartupCoverFrames;
        // Sampled between the prompt at frame 2 and the typing at 20, while the prompt is open.
        if (frame == 10)
            transportWhileTyping = gPlaybackStateService->GetState(cPlaybackStateService::kSlotTransport);
        if (frame == 2)
        {
            cWidgetKeyboard::cRequest request;
            request.maxLength = 32;
            // With the text selected, typing replaces "kick" instead of adding to it.
            request.selectAll = 1;
            request.text.AssignCStr("kick.wav");
            cMainUI::GetInstance()->GetKeyboard()->Prompt(request, cDelegate(&receiver, &cReceiver::OnDone));
        }
        else if (frame == 20)
        {
            // The dot is typed on purpose and must be dropped: s, n, a, r, e remain, and with the
            // extension the result is "snare.wav".
            for (const char* typed : {"s", "n", ".", "a", "r", "e"})
                PushText(typed);
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
            PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
        }
    });
    EXPECT_EQ(RunInProcess(application), 0);
    EXPECT_EQ(resultCode, cWidgetKeyboard::kAccepted);
    EXPECT_EQ(result, "snare.wav");
    EXPECT_EQ(transportWhileTyping, 3) << "the transport is not on a drop-down without it";
}

// What the shell tells the user through the status bar: the engine's
// messages, a damaged settings file, low memory.
TEST(MainScreenProgramTest, TheShellWritesItsNoticesIntoTheStatusBar)
{
    EmptyInProcessDocuments();
    // Written before the application starts, so that it meets the damaged file while starting. The
    // temporary stream closes at the end of the statement, which puts the text on disk.
    std::ofstream(InProcessDocuments() + "/GlobalSettings.dat") << "not a settings file";
    std::vector<std::string> seen;
    bool blinking = false;
    auto* application = new cScriptedApplication(12, [&](cScriptedApplication& app, int frame) {
        cWidgetStatusBar* bar = cMainUI::GetInstance()->GetStatusBar();
        if (frame == 2)
        {
            seen.push_back(bar->GetMessageText());
            // The channel is sent counting from 0 and shown counting from 1, so 9 appears as 10.
            // The text is read two frames later, when the queue has been handled.
            gMessageQueue->Push({nullptr, cMessageQueue::kTypeMIDIChannel, 9});
        }
        else if (frame == 4)
        {
            seen.push_back(bar->GetMessageText());
            app.HandleLowMemory();
            seen.push_back(bar->GetMessageText());
            // The timer can be compared exactly because no frame has passed since the message was
            // set.
            blinking = bar->IsMessageBlinking() && bar->GetMessageTimer() == 4.0f;
        }
    });
    EXPECT_EQ(RunInProcess(application), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"SETTINGS DAMAGED - Using defaults", "VuvozIvuvedu MIDI Channel 10",
                                              "MEMORY LOW - Save your work"}));
    EXPECT_TRUE(blinking);
}
} // namespace

namespace
{
void ClickAt(const cVector2& point)
{
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, int(point.X), int(point.Y));
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, int(point.X), int(point.Y));
}

cVector2 CellCentre(cWidgetMultiButton* selector, int32_t item)
{
    const cRect& r = selector->items[size_t(item)].normalImage.layoutRect;
    return {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f};
}

// QUANTIZE opens "Record Quantize"; "1/8" and the triplet cell make the
// button read "1/8T"; the closed project's song keeps it, and the next start
// shows it again.
TEST(MainScreenProgramTest, TheRecordQuantizeChosenOnTheBarIsKeptWithTheSong)
{
    EmptyInProcessDocumentsOfAReturningUser();
    // Positions of the cells in their selectors, not stored values: the triplet is cell 1 but is
    // saved as 2.
    constexpr int32_t kEighth = 4, kTripletCell = 1;
    const int start = kStartupCoverFrames;
    std::string title, label;
    auto* application = new cScriptedApplication(start + 40, [&](cScriptedApplication&, int frame) {
        cWidgetStatusBar* bar = cMainUI::GetInstance()->GetStatusBar();
        cQuantizeSettingsUI* settings = bar->GetRecordQuantizeDialogue()->GetSettingsUI();
        if (frame == start)
            ClickAt(ButtonCentre(cWidgetStatusBar::kQuantize));
        else if (frame == start + 10)
        {
            // The title is taken only from a dialogue that is shown, so one that failed to open
            // leaves it empty and fails the check.
            if (bar->GetRecordQuantizeDialogue()->IsShown())
                title = bar->GetRecordQuantizeDialogue()->GetName();
            ClickAt(CellCentre(settings->GetIntervalSelector(), kEighth));
        }
        else if (frame == start + 20)
            ClickAt(CellCentre(settings->GetFeelSelector(), kTripletCell));
        else if (frame == start + 30)
            label = bar->GetQuantizeLabel();
    });
    ASSERT_EQ(RunInProcess(application), 0);
    EXPECT_EQ(title, "Record Quantize");
    EXPECT_EQ(label, "1/8T");

    std::ifstream song(InProcessDocuments() + "/User/Projects/Untitled-01.prj/Package.sng", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(song)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 180u);
    // Two little-endian 32-bit values at offsets 172 and 176: 4 for the eighth and 2 for the
    // triplet.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 172, bytes.begin() + 180),
              (std::vector<uint8_t>{4, 0, 0, 0, 2, 0, 0, 0}));

    // Both runs share one process, so the setting is put back to its defaults and the label
    // cleared. Otherwise the second run could show what the first left in memory instead of what
    // the song holds.
    cWidgetStatusBar::ApplyRecordQuantize(cQuantizeSettings());
    label.clear();
    // The documents are not emptied again, so this start finds the saved project. The label is
    // overwritten in each frame, and the last one counts.
    application = new cScriptedApplication(
        60, [&](cScriptedApplication&, int) { label = cMainUI::GetInstance()->GetStatusBar()->GetQuantizeLabel(); });
    ASSERT_EQ(RunInProcess(application), 0);
    EXPECT_EQ(label, "1/8T");
}
} // namespace
