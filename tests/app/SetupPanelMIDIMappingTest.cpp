/*
 * Drives the controller mapping page through taps, spin steps and Teach, and compares its rows
 * with the controller maps they edit. The fixture's helpers scroll to a row and tap it, step the
 * spin, or hand a MIDI message to the project under the audio lock as a device would. Tests that
 * receive messages must open a project first, since the message goes through it. The last two use
 * a second thread: one holds the lock to show that frames and mapping changes wait for it, the
 * other plays a controller through a running audio manager while a mapping flips.
 */
#include "SetupFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/SetupPanelMIDIMappingPage.h"
#include "audio/AudioLock.h"
#include "audio/AudioManager.h"
#include "audio/MIDIControllerMap.h"
#include "base/Clock.h"
#include "midi/MIDIMessage.h"
#include "midi/MIDIPortSettings.h"
#include "mixer/Mixer.h"
#include "ui/ScrollHelper.h"
#include "ui/WidgetSpinButton.h"

namespace
{
using ::testing::ElementsAre;
using namespace std::chrono_literals;

class SetupPanelMIDIMappingTest : public SetupFixture
{
protected:
    // Left to each test instead of SetUp, so that a project or audio can be in place before the
    // page is built.
    void MakePage()
    {
        page = Place(new cSetupPanelMIDIMappingPage(), {20.0f, 20.0f, 620.0f, 460.0f});
        Frame();
    }
    // Walks the linked list and gives null for an index past its end.
    cMappingRow* Row(int32_t index) const
    {
        cMappingRow* row = page->GetRows().GetHead();
        for (int32_t i = 0; row && i < index; ++i)
            row = row->next;
        return row;
    }
    // Compares addresses, not contents, and gives -1 for a row that is not in the list, null
    // included.
    int32_t IndexOf(const cMappingRow* wanted) const
    {
        int32_t index = 0;
        for (const cMappingRow* row = page->GetRows().GetHead(); row; row = row->next, ++index)
            if (row == wanted)
                return index;
        return -1;
    }
    // Scrolled to the top first, so that every row of the page is reachable.
    void SelectRow(int32_t index)
    {
        cScrollHelper& scroll = page->GetList()->GetScrollHelper();
        scroll.SetPosition(float(index), true);
        Frame();
        // Read only after the scroll and its frame, because scrolling moves the row's rectangle.
        const cRect row = scroll.GetRowRect(index);
        TapAt({row.xMin + 40.0f, (row.yMin + row.yMax) * 0.5f});
        Frame();
    }
    void PressTeach()
    {
        TapButton(page->GetTeachButton());
        Frame();
    }
    // Press and release each get a frame, so the page handles one whole step before the caller
    // looks at the map.
    void StepSpin(bool up)
    {
        const cVector2 zone =
            Centre(up ? page->GetControllerSpin()->GetUpZone() : page->GetControllerSpin()->GetDownZone());
        Down(1, zone.X, zone.Y);
        Frame();
        Up(1, zone.X, zone.Y);
        Frame();
    }
    // What the audio thread's MIDI sink does with a message from a device.
    void Receive(std::vector<uint8_t> bytes)
    {
        cScopedAudioLock lock;
        project->HandleMIDIMessage(cMIDIMessage(bytes.data(), int32_t(bytes.size()), 0.0), 0);
    }
    const char* SpinText() const { return page->GetControllerSpin()->GetText(); }

    // Null until a test opens a project; Receive dereferences it.
    cProject* project = nullptr;
    cSetupPanelMIDIMappingPage* page = nullptr;
};

TEST_F(SetupPanelMIDIMappingTest, OneRowPerControllableParameterOfEachPackageInRegistrationOrder)
{
    MakePage();
    // Rows 0 to 2 are Kest's, 3 to 8 the mixer's and 9 to 11 VRX's.
    ASSERT_EQ(page->GetRows().GetCount(), 3 + 6 + 3);
    // The row's place does not give the parameter's index: VRX rows 9 and 11 hold parameters 1 and
    // 4. So the index is checked on its own.
    const struct
    {
        int32_t row;
        const char* package;
        const char* parameter;
        int32_t index;
        int32_t controller;
        int32_t fixed;
    } expected[] = {
        {0, "Kest", "", 1, 7, 0},
        {3, "Mixer", "Out Vol", cMixer::kParamMasterVolume, 7, 0},
        {8, "Mixer", "Send2 Pan", cMixer::kParamSend2Pan, 73, 0},
        {9, "VRX", "Bus1 Vol", 1, 7, 1},
        {11, "VRX", "Bus1 Send 1", 4, 70, 0},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.row);
        const cMappingRow* row = Row(e.row);
        EXPECT_STREQ(row->package->GetName(), e.package);
        EXPECT_STREQ(row->parameterName, e.parameter);
        EXPECT_EQ(row->parameterIndex, e.index);
        EXPECT_EQ(row->GetController(), e.controller);
        EXPECT_EQ(row->fixed, e.fixed);
    }
    EXPECT_EQ(page->GetSelectedRow(), Row(0));
    EXPECT_TRUE(Row(0)->flags & cWidgetList::kItemSelected);
    EXPECT_EQ(page->GetControllerSpin()->GetValue(), 7);
    EXPECT_STREQ(SpinText(), "MIDI Ctrl CC 7");
    EXPECT_EQ(host.title, "MIDI Mappings");
    ASSERT_TRUE(FindText("Bus1 Vol").has_value());
    EXPECT_EQ(FindText("Bus1 Vol")->colour, 0xffdcdcdcu);
    EXPECT_TRUE(FindText("(Fixed)").has_value());
    EXPECT_TRUE(FindText("MIDI Ctrl CC 73").has_value());
}

TEST_F(SetupPanelMIDIMappingTest, ControllerTextsNameTheControllerOrNone)
{
    MakePage();
    // A copy, so that the parameter index can be changed below while the page's own row keeps its
    // index.
    cMappingRow row = *Row(0);
    const struct
    {
        int32_t controller;
        int32_t index;
        const char* text;
    } cases[] = {
        {74, 1, "MIDI Ctrl CC 74"}, {0, 1, "MIDI Ctrl CC 0"}, {-1, 1, "None"}, {74, 25, "None"}, {74, -1, "None"}};
    for (const auto& c : cases)
    {
        // The controller is set through the valid index 1, and only then does the case's index go
        // in. With {74, 25} the text is therefore None because of the index, although parameter 1
        // does have controller 74.
        row.parameterIndex = 1;
        row.SetController(c.controller);
        row.parameterIndex = c.index;
        cGenStringFixed<32> text;
        row.GetControllerText(text);
        EXPECT_STREQ(text.CStr(), c.text) << c.controller << " at " << c.index;
    }
}

TEST_F(SetupPanelMIDIMappingTest, TheSpinSetsTheControllerAndMinusOneRemovesIt)
{
    MakePage();
    SelectRow(1); // Kest parameter 2, controller 10
    ASSERT_EQ(page->GetSelectedRow(), Row(1));
    EXPECT_EQ(page->GetControllerSpin()->GetValue(), 10);
    const cMIDIControllerMap* map = engine.kest->GetControllerMap();
    StepSpin(true);
    EXPECT_EQ(map->GetAssignment(2), 11);
    // The forward and reverse tables must move together: leaving parameter 2 in controller 10's
    // list would let the old knob still reach it.
    EXPECT_EQ(map->GetReverseList(10).count, 0);
    ASSERT_EQ(map->GetReverseList(11).count, 1);
    EXPECT_STREQ(SpinText(), "MIDI Ctrl CC 11");

    // One step down from 0 gives -1, which the map stores as kUnassigned.
    page->GetControllerSpin()->SetValue(0);
    StepSpin(false);
    EXPECT_EQ(map->GetAssignment(2), cMIDIControllerMap::kUnassigned);
    EXPECT_EQ(map->GetReverseList(11).count, 0);
    EXPECT_STREQ(SpinText(), "None");
    StepSpin(false);
    EXPECT_EQ(page->GetControllerSpin()->GetValue(), -1) << "held at its minimum";
}

TEST_F(SetupPanelMIDIMappingTest, TwoParametersMayFollowOneController)
{
    MakePage();
    SelectRow(1);
    // Setting 19 and stepping once reaches 20 through the touch path without ten separate steps.
    page->GetControllerSpin()->SetValue(19);
    StepSpin(true);
    SelectRow(2);
    page->GetControllerSpin()->SetValue(19);
    StepSpin(true);
    const cMIDIControllerMap::cSlotList& list = engine.kest->GetControllerMap()->GetReverseList(20);
    // The slots hold parameter indices, here 2 and 3 for rows 1 and 2.
    EXPECT_THAT(std::vector<int32_t>(list.slots, list.slots + list.count), ElementsAre(2, 3));
}

TEST_F(SetupPanelMIDIMappingTest, AFixedRowShowsItsControllerButNeitherSpinNorTeachChangesIt)
{
    project = engine.OpenProject();
    MakePage();
    SelectRow(9);
    ASSERT_EQ(IndexOf(page->GetSelectedRow()), 9);
    EXPECT_STREQ(SpinText(), "MIDI Ctrl CC 7");
    EXPECT_FALSE(page->GetControllerSpin()->IsEnabled());
    PressTeach();
    // A controller arriving after the Teach press would be learnt by an ordinary row; this one
    // must keep 7.
    Receive({0xB0, 74, 10});
    Frame();
    EXPECT_EQ(Row(9)->GetController(), 7);
    SelectRow(11);
    EXPECT_TRUE(page->GetControllerSpin()->IsEnabled());
}

TEST_F(SetupPanelMIDIMappingTest, TeachLearnsTheNextControllerWithinAFrame)
{
    project = engine.OpenProject();
    MakePage();
    SelectRow(2); // Kest parameter 3, controller 7
    // Sent before Teach is pressed, so the page has to tell an old event from a new one and not
    // merely look for the last one received.
    Receive({0xB0, 20, 5});
    PressTeach();
    ASSERT_EQ(page->GetTeachButton()->value, 1);
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 7) << "a message from before the press is not learnt";

    Receive({0xB0, 74, 100});
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 74);
    EXPECT_STREQ(SpinText(), "MIDI Ctrl CC 74");
    EXPECT_EQ(page->GetControllerSpin()->GetValue(), 74);

    // A note first, a knob later: the knob is learnt; Teach stays lit.
    Receive({0x90, 60, 90});
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 74);
    // Status 0xB3 is a controller on the fourth channel, where 0xB0 above was the first: learning
    // takes the controller number whatever the channel.
    Receive({0xB3, 21, 1});
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 21);

    // Only the newest message of a frame counts.
    Receive({0xB0, 30, 1});
    // The note-off replaces controller 30 as the latest event before the frame looks, so 21 stays.
    Receive({0x80, 60, 0});
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 21);

    // Shown again, the page forgets it was learning.
    page->SetVisible(false);
    Frame();
    page->SetVisible(true);
    Frame();
    EXPECT_EQ(page->GetTeachButton()->value, 0);
    Receive({0xB0, 40, 1});
    Frame();
    EXPECT_EQ(Row(2)->GetController(), 21);
}

TEST_F(SetupPanelMIDIMappingTest, WithoutAProjectTeachLearnsNothing)
{
    MakePage();
    SelectRow(1);
    // Teach is on but there is no project to supply an event, so the following frame must cope
    // with that and leave controller 10 in place.
    PressTeach();
    Frame();
    EXPECT_EQ(Row(1)->GetController(), 10);
}

// The audio thread holds the audio manager's lock for a whole buffer while
// the sink routes controllers through the maps: a mapping change and a learnt
// event wait for it.
TEST_F(SetupPanelMIDIMappingTest, MappingChangesAndLearningWaitForTheAudioThreadsBuffer)
{
    // Init is not called, so the threads started below play the audio thread's part.
    cAudioManager audio;
    project = engine.OpenProject();
    MakePage();
    SelectRow(1);
    PressTeach();
    const cMIDIControllerMap* map = engine.kest->GetControllerMap();
    std::atomic<bool> holding{false}, released{false};
    std::atomic<int32_t> seenWhileHolding{-2};
    // The sink writes the event and its counter under the lock; a frame
    // reads them only once the buffer is done, even when there is nothing
    // to learn.
    auto buffer = [&](std::vector<uint8_t> message) {
        // The message is captured by copy because the parameter is gone once this lambda returns.
        // The rest is captured by reference, so the thread must be joined before those locals go.
        return std::thread([&, message] {
            cScopedAudioLock lock;
            project->HandleMIDIMessage(cMIDIMessage(message.data(), int32_t(message.size()), 0.0), 0);
            // Set once the lock is held and the event is in, so the main thread's frame cannot
            // start too early.
            holding = true;
            std::this_thread::sleep_for(100ms);
            // Read at the end of the sleep, which gives a change made without the lock time to
            // show up.
            seenWhileHolding = map->GetAssignment(2);
            released = true;
        });
    };
    // The note teaches nothing yet the frame must still wait; controller 55 is then learnt, but
    // only after the buffer. Both buffers therefore see 10.
    for (const std::vector<uint8_t>& message : {std::vector<uint8_t>{0x90, 60, 100}, std::vector<uint8_t>{0xB0, 55, 1}})
    {
        holding = released = false;
        std::thread thread = buffer(message);
        // Without this wait the frame could take the lock first and the test would prove nothing.
        while (!holding)
            std::this_thread::yield();
        Frame();
        // The flag is set before the lock is let go, so finding it true here shows that the frame
        // did not pass the lock early.
        EXPECT_TRUE(released) << "the frame waited for the buffer";
        thread.join();
        EXPECT_EQ(seenWhileHolding, 10) << "nothing changed while the buffer ran";
    }
    EXPECT_EQ(map->GetAssignment(2), 55);

    holding = released = false;
    std::thread second([&] {
        cScopedAudioLock lock;
        holding = true;
        std::this_thread::sleep_for(100ms);
        seenWhileHolding = map->GetAssignment(2);
        released = true;
    });
    while (!holding)
        std::this_thread::yield();
    // Changes the mapping directly, with no frame involved, so the wait has to come from
    // SetController itself.
    Row(1)->SetController(56);
    EXPECT_TRUE(released);
    second.join();
    EXPECT_EQ(seenWhileHolding, 55);
    EXPECT_EQ(map->GetAssignment(2), 56);
}

// A controller played while another parameter's mapping to it comes and goes
// reaches its own parameter every time: the router never reads a reverse list
// half rebuilt.
TEST_F(SetupPanelMIDIMappingTest, AControllerKeepsItsParameterWhileAnotherMappingChanges)
{
    // The last argument, 0, keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    cAudioManager audio;
    cAudioSettings settings;
    settings.poolBufferCount = 8;
    settings.bufferLatency = 0;
    ASSERT_TRUE(audio.Init(settings)) << audio.GetErrorText();
    audio.SetMIDIInput(engine.midi.get());
    engine.SetInputs({"Knobs"});
    engine.midi->FindPortByName("Knobs")->SetEnableFlags(cMIDIPortSettings::kEnableBit);
    project = engine.OpenProject();
    project->Activate();
    // MIDI channel 1 plays slot 1, the pads.
    auto* pads = dynamic_cast<ProjectTest::cStandInInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(1));
    ASSERT_NE(pads, nullptr);
    MakePage();
    cMappingRow* moving = Row(10); // VRX parameter 2
    cMappingRow* steady = Row(11); // VRX parameter 4
    steady->SetController(20);

    // At most two events a message, fewer than the instrument's ring holds:
    // nothing drains it meanwhile.
    constexpr int kMessages = 120;
    // Tells the flipping loop below when to stop; the keyboard thread clears it after its last
    // message.
    std::atomic<bool> playing{true};
    std::thread keyboard([&] {
        cFakeMIDIPort* port = engine.system->FindOpen("Knobs");
        for (int i = 0; i < kMessages; ++i)
        {
            // Each message carries its own value, 0 to 119, which fits a MIDI data byte's seven
            // bits. A lost or doubled one can thus be named afterwards.
            port->Send({0xB0, 20, uint8_t(i)}, GetMilliseconds() * 0.001);
            std::this_thread::sleep_for(2ms);
        }
        playing = false;
    });
    int flips = 0;
    // Even flips put parameter 2 on controller 20 and odd ones on 21, so the list that also holds
    // the steady parameter 4 is changed again and again while controller 20 plays.
    while (playing)
        moving->SetController((flips++ & 1) ? 21 : 20);
    keyboard.join();
    // Gives the last messages time to pass through the audio thread before the project is
    // deactivated.
    std::this_thread::sleep_for(200ms);
    project->Deactivate();
    audio.SetMIDIInput(nullptr);
    audio.Shutdown();

    // Looked at only after the shutdown, when the audio thread no longer adds events.
    ProjectTest::cRecordingModule& module = pads->Module();
    module.Take();
    int steadyPerValue[kMessages] = {};
    int movingReached = 0;
    for (int i = 0; i < module.count; ++i)
    {
        const cAudioEvent& event = module.events[i];
        if (event.type != kAudioEventModuleParam)
            continue;
        // Parameter 2 is the moving one, 4 the steady one. The value arrives as a fraction of 127,
        // so 20 comes as about 0.157 and scaling and rounding give 20 back as the array index.
        if (event.wordB == 2)
            ++movingReached;
        else if (event.wordB == 4)
            ++steadyPerValue[int(event.valueF * 127.0f + 0.5f)];
    }
    EXPECT_GT(flips, 100);
    // Only an upper limit, since how many messages find parameter 2 on controller 20 depends on
    // timing.
    EXPECT_LE(movingReached, kMessages);
    // Exactly one each: zero would be a lost message, two a parameter listed twice.
    for (int value = 0; value < kMessages; ++value)
        EXPECT_EQ(steadyPerValue[value], 1) << value;
}
} // namespace
