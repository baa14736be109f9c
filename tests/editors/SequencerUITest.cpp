/*
 * Tests how the sequencer page follows changes that the recording side makes to the song. The
 * model reports a change through global hooks while the sequencer's lock is held; the page turns
 * it into bits for the piano roll and the song roll, and the next frame acts on those of the roll
 * on show. The hidden roll's bits wait until it is shown. A change to the open part itself, as
 * opposed to its notes, sends the page back to the song view. The Peek methods read the bits
 * without taking them, so tests look before and after Frame.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "SongEditFixture.h"
#include "audio/AudioDevicePort.h"
#include "audio/AudioEvent.h"
#include "audio/AudioManager.h"
#include "audio/Transport.h"
#include "audio/WaitUntil.h"
#include "base/CriticalSection.h"
#include "editors/PianoRoll.h"
#include "editors/SequencerUI.h"
#include "editors/SongEditAction.h"
#include "editors/SongRoll.h"
#include "sequencer/ModelChangeHooks.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/TestBlockDriver.h"
#include "sequencer/Track.h"

namespace
{
// The page over the whole screen on a song of two tracks: a four-bar private
// part on track 0 and an eight-bar part on shared pattern 3 on track 1.
class SequencerUITest : public cSongEditTest
{
protected:
    SequencerUITest()
    {
        // The song is built before the page, because ResetToSongView is handed the track list and
        // frames the parts it finds there.
        cTrack* first = world.AddTrack(0);
        cTrack* second = world.AddTrack(1);
        open = world.AddPrivatePart(first, 0, 4 * kBar);
        other = world.AddSharedPart(second, 3, 4 * kBar, 8 * kBar, 8 * kBar);
        world.FillNotes(*open->pattern, 4 * kBar, 256);
        page = new cSequencerUI();
        Place(page, {0.0f, 0.0f, 1024.0f, 768.0f});
        page->ResetToSongView(world.sequencer.GetTrackList());
        Frame();
    }
    ~SequencerUITest() override
    {
        // A test that removes the page itself must set the pointer to null, or it would be removed
        // twice.
        if (page)
            root->RemoveChild(page);
    }

    cPianoRoll& Piano() const { return *page->GetPianoRoll(); }
    cSongEditModel& Song() const { return page->GetSongRoll()->GetModel(); }

    // What recording does: the event written under the lock, then the hook.
    void RecordNote(cPatternInstance* part, int32_t time)
    {
        // The lock covers both the new note and the hook, so no one else holding the lock can see
        // the note before its change is reported.
        cScopedLock lock(world.sequencer.GetLock());
        world.AddNote(*part->pattern, time, 60, 64);
        NotifyPatternEventChanged(kModelAdded, part->pattern, nullptr);
    }

    cPatternInstance* open = nullptr;
    cPatternInstance* other = nullptr;
    cSequencerUI* page = nullptr;
};

TEST_F(SequencerUITest, ChangesFromAnotherThreadRebuildTheVisibleRollOncePerFrameAndKeepTheHiddenOnesBits)
{
    page->EditPart(open);
    // Checked before the thread starts: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the process.
    ASSERT_EQ(page->GetViewMode(), cSequencerUI::kPatternView);
    std::atomic<bool> done{false};
    std::thread recorder([&] {
        for (int i = 0; i < 2000; ++i)
        {
            // The lock is taken afresh on each turn, so frames on the main thread can run between
            // the posts. The posts about the other part must mark the song roll without touching
            // the open piano roll.
            cScopedLock lock(world.sequencer.GetLock());
            NotifyPatternEventChanged(i % 3 == 0 ? kModelChanged : kModelAdded, open->pattern, nullptr);
            NotifyPatternEventChanged(kModelChanged, other->pattern, nullptr);
            NotifyPatternInstanceChanged(kModelChanged, other);
        }
        done = true;
    });
    while (!done)
        Frame();
    recorder.join();
    {
        cScopedLock lock(world.sequencer.GetLock());
        // A changed event asks for a refresh and an added one for a rebuild, and the two bits add
        // up. Anything left over from the recorder is of the same two kinds, so the value expected
        // below holds either way.
        NotifyPatternEventChanged(kModelChanged, open->pattern, nullptr);
        NotifyPatternEventChanged(kModelAdded, open->pattern, nullptr);
    }
    EXPECT_EQ(page->PeekPatternChanges(), uint32_t(cSequencerUI::kRebuild | cSequencerUI::kRefresh));
    Frame();
    EXPECT_EQ(page->PeekPatternChanges(), 0u);
    EXPECT_EQ(page->PeekSongChanges(), uint32_t(cSequencerUI::kRefresh)) << "the hidden song roll keeps its bit";
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kPatternView) << "only the open part's own change leaves";
    page->ShowSongView();
    Frame();
    EXPECT_EQ(page->PeekSongChanges(), 0u);
}

TEST_F(SequencerUITest, ARecordedNoteRebuildsThePianoRollOnlyForTheOpenPattern)
{
    page->EditPart(open);
    Frame();
    // Counted after a frame, so the views made by opening the part are already in it.
    const int32_t before = Piano().GetModel().GetViewCount();

    RecordNote(other, 0);
    Frame();
    EXPECT_EQ(Piano().GetModel().GetViewCount(), before);
    EXPECT_EQ(page->PeekSongChanges(), uint32_t(cSequencerUI::kRefresh));

    RecordNote(open, 100);
    // Read before the frame, which takes the bits. An added note gives the rebuild bit alone.
    EXPECT_EQ(page->PeekPatternChanges(), uint32_t(cSequencerUI::kRebuild));
    Frame();
    EXPECT_EQ(Piano().GetModel().GetViewCount(), before + 1);
    EXPECT_TRUE(modified.load());
}

TEST_F(SequencerUITest, AnOpenPartLengthenedByRecordingLeavesOneEditPartStep)
{
    page->EditPart(open);
    // The backup marks the pattern as being edited. Leaving the part with one in hand is what
    // makes the \"Edit part\" step below.
    Piano().GetModel().BackupPattern();
    {
        cScopedLock lock(world.sequencer.GetLock());
        world.AddNote(*open->pattern, 512, 72, 64);
        open->owner->SetPartLength(open, 5 * kBar);
        // Just the part's change is reported, not the new note, so it is this hook that takes the
        // page out of the pattern view.
        NotifyPatternInstanceChanged(kModelChanged, open);
    }
    Frame();
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kSongView);
    ASSERT_EQ(Song().GetStepCount(), 1);
    EXPECT_STREQ(Song().GetStep(0)->GetName(), "Edit part");
    EXPECT_EQ(Song().FindView(open)->end, float(5 * kBar)) << "the lengthened part's view refilled";
}

TEST_F(SequencerUITest, AnOpenPartRemovedByRecordUndoLeavesNoStep)
{
    page->EditPart(open);
    Piano().GetModel().BackupPattern();
    {
        cScopedLock lock(world.sequencer.GetLock());
        // The track is read from the part first, as the part is taken off it and released next.
        cTrack* track = open->owner;
        track->RemovePart(open);
        open->Release();
        NotifyPatternInstanceChanged(kModelRemoved, open);
    }
    Frame();
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kSongView);
    // A backup was made here as well, but with its part gone there is nothing an \"Edit part\"
    // step could act on.
    EXPECT_EQ(Song().GetStepCount(), 0);
    EXPECT_EQ(Song().GetViewCount(), 1) << "the song roll made its views again";
}

// Notes played live while recording, through the audio thread of the
// dummy audio device, reach the open piano roll on the next frames.
TEST_F(SequencerUITest, LiveNotesRecordedOnTheAudioThreadReachTheOpenPianoRoll)
{
    using namespace std::chrono_literals;
    // The last argument leaves a driver already set in the environment alone. This has to come
    // before Init, which opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    page->EditPart(open);
    Frame();
    const int32_t before = Piano().GetModel().GetViewCount();
    // Without a count-in the position moves through the part from the start. The setting is
    // global, so it is put back to 1 at the end for later tests.
    gTransport.countInBars = 0;
    // A loop could move the position back below a tick that the waits further down are waiting
    // for.
    world.sequencer.SetLoopEnabled(false);
    world.sequencer.SetPosition(0); // inside the open part
    cAudioManager manager;
    cTestBlockDriver driver(world.sequencer, world.slots);
    manager.GetOutputPort()->AddListener(&driver);
    cAudioSettings settings;
    settings.poolBufferCount = 8;
    settings.bufferLatency = 4;
    ASSERT_TRUE(manager.Init(settings)) << manager.GetErrorText();
    world.sequencer.Record();
    // Blocks arriving show that the audio thread is running before the first note is posted.
    ASSERT_TRUE(WaitUntil([&] { return driver.blocks.load() > 4; }, kStateWait));
    for (uint8_t note : {72, 74, 76})
    {
        cAudioEvent on;
        on.type = kAudioEventNoteOn;
        // Each note takes 512 ticks, half of them held, so the three need about 1536 of the part's
        // 4096. Recording past the end would lengthen the part and leave the pattern view.
        on.SetNote(note, 100);
        on.wordB = (kVoiceSourceMIDI << 24) | note;
        cAudioEvent off = on;
        off.type = kAudioEventNoteOff;
        off.SetNote(note, 0);
        // Held for a beat, longer than the record grid's step.
        ASSERT_TRUE(world.sequencer.PostEvent(on));
        const int32_t from = gTransport.position.load();
        ASSERT_TRUE(WaitUntil([&] { return gTransport.position.load() >= from + 256; }, kStateWait));
        ASSERT_TRUE(world.sequencer.PostEvent(off));
        ASSERT_TRUE(WaitUntil([&] { return gTransport.position.load() >= from + 512; }, kStateWait));
    }
    world.sequencer.Stop();
    manager.Shutdown();
    // The driver is declared after the manager and so is destroyed before it; it has to come off
    // the port first.
    manager.GetOutputPort()->RemoveListener(&driver);
    gTransport.countInBars = 1;
    Frame();
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kPatternView);
    EXPECT_EQ(Piano().GetModel().GetViewCount(), before + 3);
    EXPECT_EQ(page->PeekPatternChanges(), 0u);
    EXPECT_NE(page->PeekSongChanges(), 0u) << "kept for the song roll";
}

TEST_F(SequencerUITest, SwitchingToTheViewShownDoesNothing)
{
    page->ShowSongView();
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kSongView);
    EXPECT_TRUE(page->GetSongRoll()->IsVisible());
    page->EditPart(open);
    page->EditPart(other);
    // A second EditPart while a part is open is ignored, so the first stays open.
    EXPECT_EQ(Piano().GetPart(), open);
    EXPECT_FALSE(page->GetSongRoll()->IsVisible());
    EXPECT_TRUE(Piano().IsVisible());
}

TEST_F(SequencerUITest, ResetToSongViewDropsTheUnsavedCopyAndFramesTheParts)
{
    page->EditPart(open);
    Piano().GetModel().BackupPattern();
    page->ResetToSongView(world.sequencer.GetTrackList());
    EXPECT_EQ(page->GetViewMode(), cSequencerUI::kSongView);
    EXPECT_EQ(Piano().GetPart(), nullptr);
    EXPECT_EQ(Piano().GetModel().GetBackup(), nullptr);
    EXPECT_EQ(Song().GetStepCount(), 0) << "no \"Edit part\" step";
    // Parts from bar 1 to the end of bar 12, a tenth of that on each side
    // (the view stops at the song's start).
    const cSongRoll::cView& view = page->GetSongRoll()->GetView();
    // Twelve bars with 1.2 on each side would run from -1.2 to 13.2. The left edge stops at 0 and
    // the width stays 14.4 bars.
    EXPECT_FLOAT_EQ(view.left, 0.0f);
    EXPECT_FLOAT_EQ(view.width, 1.2f * 12.0f * kBar);
    EXPECT_FLOAT_EQ(view.top, 0.0f);
}

TEST_F(SequencerUITest, ADeletedPageLeavesNoHookPointingAtIt)
{
    root->RemoveChild(page);
    page = nullptr;
    EXPECT_TRUE(OnPatternEventChanged.IsEmpty());
    EXPECT_TRUE(OnPatternInstanceChanged.IsEmpty());
    RecordNote(open, 0); // would call the deleted page

    // A page whose hooks another has taken leaves that one's alone.
    cSequencerUI* first = new cSequencerUI();
    cSequencerUI* second = new cSequencerUI();
    // These two pages never joined the root, so the test gives up their references itself. The
    // second was made later and took over the hooks; the first must see that they are no longer
    // its own.
    first->Release();
    EXPECT_TRUE(OnPatternEventChanged.IsBoundTo(second));
    EXPECT_TRUE(OnPatternInstanceChanged.IsBoundTo(second));
    second->Release();
    EXPECT_TRUE(OnPatternInstanceChanged.IsEmpty());
}
} // namespace
