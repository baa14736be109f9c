/*
 * Walks the control panel's tabs on desktop and phone and checks what entering a page does: which
 * page and tab light up, the title, and the reset of note repeat and velocity. The playing state
 * sits in two places, the editor's velocity and the engine's repeat parameters, so the tests read
 * both. Events() empties the queue on the way, which makes it the divider between preparing a
 * state and observing one action. The later tests cover the output page's two layouts and the
 * auto-beat panel's buttons, knob and lamp, the last against a clock the test sets by hand.
 */
#include "PadEditorFixture.h"

#include "audio/ScopedTransport.h"
#include "instruments/pads/ui/TriggerPadPages.h"
#include "instruments/pads/ui/TriggerPadPanelAutoBeat.h"
#include "instruments/pads/ui/TriggerPadPanelOutput.h"
#include "ui/WidgetKnob.h"

namespace
{
using PadPages = PadEditorFixture;

// Finds a match anywhere in the list and ignores order and repeats. Tests that need more check the
// size of the list first or pass in just the last event.
bool Posted(const std::vector<cAudioEvent>& events, uint32_t id, int32_t value)
{
    for (const cAudioEvent& event : events)
        if (event.type == kAudioEventSetIntParam && event.wordA == id && event.GetIntValue() == value)
            return true;
    return false;
}

// Unsigned, to match wordA in the comparisons.
constexpr uint32_t kRepeatLength = cTriggerPad::kClassRepeatLength;
constexpr uint32_t kRepeatVelocity = cTriggerPad::kClassRepeatVelocity;

// The auto-beat panel of the page showing it: home off the phone, its own
// page on it.
cTriggerPadPanelAutoBeat* AutoBeatOf(cTriggerPadControlPanel* panel)
{
    // The home page returns null when it has no auto-beat panel of its own, and that null, not the
    // device class, sends the lookup on to the separate page.
    if (auto* home = static_cast<cTriggerPadPageHome*>(panel->GetPage(cTriggerPadControlPanel::kPageHome));
        home->GetAutoBeatPanel())
        return home->GetAutoBeatPanel();
    return static_cast<cTriggerPadPageAutoBeat*>(panel->GetPage(cTriggerPadControlPanel::kPageAutoBeat))
        ->GetAutoBeatPanel();
}
} // namespace

// Each tab shows its page, lights alone, becomes the instrument's main page
// and titles the main screen.
TEST_F(PadPages, TabsChooseThePageAndTheTitle)
{
    for (const int32_t deviceClass : {kDeviceClassDesktop, kDeviceClassPhone})
    {
        SCOPED_TRACE(deviceClass);
        Open(deviceClass);
        const bool phone = deviceClass == kDeviceClassPhone;
        EXPECT_EQ(Panel()->GetTabButton(cTriggerPadControlPanel::kPageAutoBeat)->IsVisible(), phone)
            << "the auto-beat tab is the phone's alone";
        const struct
        {
            int32_t page;
            const char* title;
        } tabs[] = {{cTriggerPadControlPanel::kPageEdit, phone ? "VRX - Edit pad" : "VRX - Edit pad 01"},
                    {cTriggerPadControlPanel::kPageOutput, "VRX - Output Bus"},
                    {cTriggerPadControlPanel::kPageAutoBeat, "VRX - Performance"},
                    {cTriggerPadControlPanel::kPageHome, "VRX - Home"}};
        for (const auto& tab : tabs)
        {
            // Off the phone the auto-beat tab is hidden and cannot be tapped, so its row is
            // skipped: three tabs are tried on the desktop and four on the phone.
            if (!Panel()->GetTabButton(tab.page)->IsVisible())
                continue;
            TapTab(tab.page);
            EXPECT_EQ(instrument.GetMainPage(), tab.page);
            EXPECT_EQ(host.title, tab.title);
            // Goes through all pages and not just the new one, so a page left visible or a tab
            // left lit also fails.
            for (int32_t page = 0; page < cTriggerPadControlPanel::kPageCount; ++page)
            {
                EXPECT_EQ(Panel()->GetPage(page)->IsVisible(), page == tab.page) << page;
                EXPECT_EQ(Panel()->GetTabButton(page)->value, page == tab.page ? 1 : 0) << page;
            }
        }
        if (!phone)
        {
            // On the edit page a tap on another pad selects it. Pads count from 0 but titles from
            // 1 with two digits, so pad 0 reads "01" and pad 11 reads "12".
            TapTab(cTriggerPadControlPanel::kPageEdit);
            TapAt(PadCentre(11));
            Frame();
            EXPECT_EQ(host.title, "VRX - Edit pad 12") << "the title keeps the pad edited";
        }
        Close();
        // The instrument outlives the editor and remembers its page, so without this the phone's
        // round would begin on the page the desktop's round ended on.
        instrument.SetMainPage(0);
    }
}

// Entering the edit or output page, or the phone's home page, switches note
// repeat off and the velocity back to 100; the tablet's home page holds the
// auto-beat panel and keeps repeat going.
TEST_F(PadPages, EnteringAPageResetsTheWayOfPlaying)
{
    // The velocity goes back to 100 in all four cases; the last column concerns note repeat alone.
    const struct
    {
        int32_t deviceClass;
        int32_t from, to;
        bool stopsRepeat;
    } cases[] = {
        {kDeviceClassDesktop, cTriggerPadControlPanel::kPageHome, cTriggerPadControlPanel::kPageEdit, true},
        {kDeviceClassDesktop, cTriggerPadControlPanel::kPageHome, cTriggerPadControlPanel::kPageOutput, true},
        {kDeviceClassDesktop, cTriggerPadControlPanel::kPageEdit, cTriggerPadControlPanel::kPageHome, false},
        {kDeviceClassPhone, cTriggerPadControlPanel::kPageAutoBeat, cTriggerPadControlPanel::kPageHome, true},
    };
    for (const auto& step : cases)
    {
        SCOPED_TRACE(step.to);
        Close();
        Open(step.deviceClass);
        TapTab(step.from);
        // Set after the tap on the starting page, because entering that page may itself reset both
        // values. 3 and 60 differ from the reset values 0 and 100, so a reset is visible, and
        // Events() then clears what this preparation posted.
        Pads().PostEvent(MakeSetIntEvent(kRepeatLength, 3));
        editor->SetVelocity(60);
        Events();
        TapTab(step.to);
        const std::vector<cAudioEvent> events = Events();
        EXPECT_EQ(Posted(events, kRepeatLength, 0), step.stopsRepeat);
        EXPECT_TRUE(Posted(events, kRepeatVelocity, 100));
        EXPECT_EQ(editor->GetVelocity(), 100);
        // The engine's own value is checked as well as the events: where repeat goes on, it still
        // has to be 3.
        EXPECT_EQ(Pads().GetParamInt(kRepeatLength), step.stopsRepeat ? 0 : 3);
    }
}

// The same rule as the phone case above, but repeat is started as a user would, with a length
// button, and not by an event sent straight to the engine.
TEST_F(PadPages, OnThePhoneHomeStopsTheRepeatOfTheAutoBeatPage)
{
    Open(kDeviceClassPhone);
    TapTab(cTriggerPadControlPanel::kPageAutoBeat);
    TapButton(AutoBeatOf(Panel())->GetLengthButton(5));
    Events();
    TapTab(cTriggerPadControlPanel::kPageHome);
    const std::vector<cAudioEvent> events = Events();
    EXPECT_TRUE(Posted(events, kRepeatLength, 0));
    EXPECT_TRUE(Posted(events, kRepeatVelocity, 100));
}

// A tall page stacks the three buses under the mute switch; a short one
// shows one bus at a time with buttons "1" to "3" where the switch was.
TEST_F(PadPages, OutputsStackWhenTallElseOneBusWithButtons)
{
    Open();
    TapTab(cTriggerPadControlPanel::kPageOutput);
    auto* page = static_cast<cTriggerPadPageOutput*>(Panel()->GetPage(cTriggerPadControlPanel::kPageOutput));
    cVector2 minimum, preferred;
    page->GetOutputPanel(0)->GetSizePreferences(&minimum, &preferred);
    // Worked out from the panel's own preferred height and the page's constant, so the test
    // follows a change to either.
    const float threshold = cTriggerPadPageOutput::kStackedHeights * preferred.Y;
    // Reads the rectangle at each call, since the page is resized halfway through the test.
    const auto pageHeight = [&] { return page->GetRect().yMax - page->GetRect().yMin; };
    ASSERT_GT(pageHeight(), threshold);
    EXPECT_TRUE(page->IsStacked());
    EXPECT_TRUE(Panel()->GetMuteButton()->IsVisible());
    for (int32_t bus = 0; bus < 3; ++bus)
    {
        EXPECT_TRUE(page->GetOutputPanel(bus)->IsVisible());
        EXPECT_FALSE(page->GetBusButton(bus)->IsVisible());
    }

    // Shorter than the threshold.
    const float shorter = pageHeight() - threshold + 20.0f;
    // Takes off the page's excess over the threshold and 20 more. With a page of 700 and a
    // threshold of 600 that is 120, which leaves 580 if the page shrinks by as much as the editor
    // does.
    editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, kStatusBarHeight, width, height - kStatusBarHeight - shorter);
    // The new anchors need a fresh layout, so it is marked dirty here and given two frames before
    // the page is measured again.
    editor->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
    Frame(2);
    ASSERT_LE(pageHeight(), threshold);
    EXPECT_FALSE(page->IsStacked());
    EXPECT_FALSE(Panel()->GetMuteButton()->IsVisible());
    // The mute switch is hidden by now but keeps its rectangle, which serves as the frame the bus
    // buttons must fit into.
    const cRect mute = Panel()->GetMuteButton()->GetRect();
    for (int32_t bus = 0; bus < 3; ++bus)
    {
        cWidgetButton* button = page->GetBusButton(bus);
        EXPECT_TRUE(button->IsVisible());
        EXPECT_STREQ(button->GetName(), std::to_string(bus + 1).c_str());
        const cRect rect = button->GetRect();
        EXPECT_TRUE(rect.xMin >= mute.xMin && rect.xMax <= mute.xMax && rect.yMin >= mute.yMin &&
                    rect.yMax <= mute.yMax)
            << "bus " << bus << " stands where the mute switch was";
    }
    // Index 2 is the button labelled "3".
    TapButton(page->GetBusButton(2));
    for (int32_t bus = 0; bus < 3; ++bus)
    {
        EXPECT_EQ(page->GetOutputPanel(bus)->IsVisible(), bus == 2) << bus;
        EXPECT_EQ(page->GetBusButton(bus)->value, bus == 2 ? 1 : 0) << bus;
    }
}

// A length button turns repeat on at its length and the others off;
// pressed again it turns repeat off.
TEST_F(PadPages, AutoBeatLengthsSwitchRepeat)
{
    Open();
    cTriggerPadPanelAutoBeat* autoBeat = AutoBeatOf(Panel());
    // Each row is a button and the length it should post. The second press on 3 finds it lit and
    // posts 0, while going from 1 to 3 posts just the new length, with no 0 in between, as the
    // size check shows.
    const struct
    {
        int32_t button;
        int32_t posted;
    } presses[] = {{1, 1}, {3, 3}, {3, 0}, {6, 6}};
    for (const auto& press : presses)
    {
        TapButton(autoBeat->GetLengthButton(press.button));
        const std::vector<cAudioEvent> events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(Posted(events, kRepeatLength, press.posted));
        // Buttons are numbered by the length they post, starting at 1. Since 0 stands for off, no
        // index matches it and every button must then be dark.
        for (int32_t index = 1; index <= cTriggerPadPanelAutoBeat::kButtonCount; ++index)
            EXPECT_EQ(autoBeat->GetLengthButton(index)->value, index == press.posted ? 1 : 0) << index;
        EXPECT_STREQ(autoBeat->GetLengthButton(press.button)->GetName(),
                     cTriggerPadPanelAutoBeat::kLengthLabels[press.button]);
    }
}

// The velocity knob's ends give 127 and 10, the lower clamp; entering the
// panel puts it back to 100 / 127 and sends 100.
TEST_F(PadPages, AutoBeatVelocity)
{
    Open();
    cTriggerPadPanelAutoBeat* autoBeat = AutoBeatOf(Panel());
    cWidgetKnob* knob = autoBeat->GetVelocityKnob();
    const cVector2 centre = Centre(knob->GetTouchRect());
    // Up is negative y, so -1 leads to the top end. Sixty steps of 8 make 480, meant to be longer
    // than the knob's travel so that it stops at its end.
    for (const auto& [direction, velocity] : {std::pair{-1.0f, 127}, std::pair{1.0f, 10}})
    {
        Down(1, centre.X, centre.Y);
        for (int step = 1; step <= 60; ++step)
            Move(1, centre.X, centre.Y + direction * float(step) * 8.0f);
        Up(1, centre.X, centre.Y + direction * 480.0f);
        Frame();
        EXPECT_EQ(editor->GetVelocity(), velocity);
        const std::vector<cAudioEvent> events = Events();
        ASSERT_FALSE(events.empty());
        // The drag posts values along the way, so just the final one is tested.
        EXPECT_TRUE(Posted({events.back()}, kRepeatVelocity, velocity));
    }
    // Marking the state dirty makes the next frame do what entering the panel does. The last drag
    // left the velocity at 10, so the return to 100 is a real change; 100 / 127 is about 0.7874.
    autoBeat->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame();
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.78740156f);
    EXPECT_EQ(editor->GetVelocity(), 100);
    EXPECT_TRUE(Posted(Events(), kRepeatVelocity, 100));
}

// With "1/16" the lamp lights on every 64th tick of the clock and fades by
// 32 a frame in between; it stays dark with repeat off.
TEST_F(PadPages, AutoBeatLampFlashesOnEveryStep)
{
    cScopedTransport transport;
    gTransport.clock = 0;
    Open();
    cTriggerPadPanelAutoBeat* autoBeat = AutoBeatOf(Panel());
    TapButton(autoBeat->GetLengthButton(5));
    // The lamp lights when clock / 64 has moved on since the last frame, not just on an exact
    // multiple. 10 and 63 lie in step 0, 64 enters step 1 and gives 255, then 70 and 127 fade to
    // 223 and 191. The jump from 128 to 1000 passes several steps but lights it once, and the same
    // clock again fades it.
    const struct
    {
        int32_t clock;
        int32_t alpha;
    } frames[] = {{10, 0}, {63, 0}, {64, 255}, {70, 223}, {127, 191}, {128, 255}, {1000, 255}, {1000, 223}};
    for (const auto& frame : frames)
    {
        gTransport.clock = frame.clock;
        Frame();
        EXPECT_EQ(autoBeat->GetLampAlpha(), frame.alpha) << frame.clock;
    }
    TapButton(autoBeat->GetLengthButton(5));
    // 2000 lies in step 31 and 1000 in step 15, so the lamp would light here if repeat were still
    // on. It must also drop straight from 223 to 0 and not fade to 191.
    gTransport.clock = 2000;
    Frame();
    EXPECT_EQ(autoBeat->GetLampAlpha(), 0);
}
