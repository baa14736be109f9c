/*
 * Drives the output page and the home page's bank panel through taps and drags, and checks what
 * comes out at the far end. For the output page that is two streams, the events the engine took
 * and the events the song took, compared after one gesture. For the bank panel it is a chain: a
 * button opens a browser request or an alert, the test answers it, frames run the job, and then
 * pads, messages and files on disk are read. Both fixtures build on the shared editor fixture,
 * whose Events() also serves to throw away what the set-up posted, so it must run before the
 * gesture under test.
 */
#include "PadEditorFixture.h"
#include "ScratchFolderLacks.h"
#include "WithoutRootsRights.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "instruments/pads/ui/TriggerPadButtons.h"
#include "instruments/pads/ui/TriggerPadPages.h"
#include "instruments/pads/ui/TriggerPadPanelBank.h"
#include "instruments/pads/ui/TriggerPadPanelOutput.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetKnob.h"

namespace
{
// Keeps what the editor hands the song for recording, without a song.
class cRecordingSequencer : public cSequencer
{
public:
    // Stores a copy in place of any song handling, so Take() can return the events in the order
    // they arrived.
    int32_t HandleEvent(const cAudioEvent& event) override
    {
        received.push_back(event);
        return 0;
    }
    // Drains before it swaps, so events still queued count towards this call. The swap leaves the
    // store empty, so the next call starts from nothing and a test can look at one gesture at a
    // time.
    std::vector<cAudioEvent> Take()
    {
        DrainEvents();
        std::vector<cAudioEvent> taken;
        taken.swap(received);
        return taken;
    }
    std::vector<cAudioEvent> received;
};

using Output = cTriggerPadPanelOutput;

// The output page together with the recording sequencer. The sequencer is a member, so it already
// exists when a test body opens the editor.
class PadOutput : public PadEditorFixture
{
protected:
    // Buses count from 0 here, so OpenBus(1) gives the panel of bus 2. The Events() call discards
    // what opening the editor and tapping the tab posted.
    Output* OpenBus(int32_t bus)
    {
        Open();
        TapTab(cTriggerPadControlPanel::kPageOutput);
        Events();
        return static_cast<cTriggerPadPageOutput*>(Panel()->GetPage(cTriggerPadControlPanel::kPageOutput))
            ->GetOutputPanel(bus);
    }
    cRecordingSequencer sequencer;
};

// The bank panel of the home page, with a pad on every other pad.
class PadBank : public PadEditorFixture
{
protected:
    // The starting bank holds "Hat" on pad 5 and "Ride" on pad 6, while the package fills pads 0
    // and 3. Both banks have two pads, so a count of 2 cannot tell them apart and the tests also
    // look at a name or a particular pad.
    void SetUp() override
    {
        folder.Write("User/Projects/Song.prj/Song.xml", "<Song/>");
        // "Kit 1": a clap on pad 3 and a kick on pad 0.
        folder.Write("User/VRX Banks/Kit 1.vrx/Package.vrx",
                     "<Root FileVersion=\"1.0\"><Pad0 Nam=\"Kick.wav\"/><Pad3 Nam=\"Clap.wav\" Grp=\"2\"/></Root>");
        folder.Write("User/VRX Banks/Kit 1.vrx/Kick.wav", PadTest::LevelWav(500, 0.5f));
        folder.Write("User/VRX Banks/Kit 1.vrx/Clap.wav", PadTest::LevelWav(400, 0.5f));
        Open();
        LoadPad(5, "Hat");
        LoadPad(6, "Ride");
        Frame();
    }
    cTriggerPadPanelBank* Bank() const
    {
        return static_cast<cTriggerPadPageHome*>(Panel()->GetPage(cTriggerPadControlPanel::kPageHome))->GetBankPanel();
    }
    void Press(int32_t button) { TapButton(Bank()->GetButton(button)); }
    // Counts samples the engine holds, not paths stored in the active set; the two are checked
    // separately.
    int32_t LoadedPads()
    {
        int32_t loaded = 0;
        for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
            loaded += Pads().GetSample(pad) != nullptr;
        return loaded;
    }
    // Import and export finish over later frames, so a test calls this after its last answer and
    // before it looks at pads, messages or files.
    void FinishJob() { Frame(4); }
    // Searches the whole message history of the test, so a false result means the message has not
    // been shown at any point so far, not just that it is not the latest.
    bool Said(const std::string& message) const
    {
        return std::find(host.messages.begin(), host.messages.end(), message) != host.messages.end();
    }
};
} // namespace

// Bus 2's knobs post module parameters 7, 8 and 9 to the engine and the
// song; holding one tells only the song; Q, the switch and the type write
// bus 2's settings.
TEST_F(PadOutput, ControlsAddressTheirBus)
{
    Output* panel = OpenBus(1);
    ASSERT_EQ(panel->GetBus(), 1);
    // Empties the song's store of anything left from opening, because the first event after the
    // drag has to be the touch.
    sequencer.Take();
    for (const auto& [knob, parameter] :
         {std::pair{Output::kKnobSend1, 7}, std::pair{Output::kKnobSend2, 8}, std::pair{Output::kKnobCutoff, 9}})
    {
        SCOPED_TRACE(parameter);
        const cVector2 centre = Centre(panel->GetKnob(knob)->GetTouchRect());
        Down(1, centre.X, centre.Y);
        // Drags up by 60 in six steps of 10; y grows downwards, hence the subtraction. The release
        // is at the position of the last move, so it adds no further travel.
        for (int step = 1; step <= 6; ++step)
            Move(1, centre.X, centre.Y - float(step) * 10.0f);
        Up(1, centre.X, centre.Y - 60.0f);
        Frame();
        const std::vector<cAudioEvent> toModule = Events();
        const std::vector<cAudioEvent> toSong = sequencer.Take();
        ASSERT_FALSE(toModule.empty());
        for (const cAudioEvent& event : toModule)
        {
            EXPECT_EQ(event.type, kAudioEventModuleParam);
            EXPECT_EQ(event.wordB, uint32_t(parameter));
            EXPECT_EQ(event.slot, 1);
        }
        EXPECT_FLOAT_EQ(Pads().GetParamValue(parameter), panel->GetKnob(knob)->GetValue());
        // The song gets the same values plus one touch event before them and one after: six values
        // in the engine's list would mean at least eight events in the song's.
        ASSERT_GE(toSong.size(), toModule.size() + 2);
        EXPECT_EQ(toSong.front().type, kAudioEventParamTouch);
        EXPECT_EQ(toSong.front().wordA, uint32_t(parameter));
        EXPECT_EQ(toSong.front().wordB, 1u);
        EXPECT_EQ(toSong.back().type, kAudioEventParamTouch);
        EXPECT_EQ(toSong.back().wordB, 0u);
        size_t values = 0;
        // Touch events share the list with the values, so the values are picked out by type and
        // parameter before they are counted.
        for (const cAudioEvent& event : toSong)
            values += event.type == kAudioEventModuleParam && event.wordB == uint32_t(parameter);
        EXPECT_EQ(values, toModule.size()) << "the song hears every value the engine does";
    }

    const struct
    {
        const char* name;
        cWidget* control;
        uint8_t type;
        uint32_t id;
    } settings[] = {
        {"Q", panel->GetKnob(Output::kKnobQ), kAudioEventSetFloatParam, 0x5010102},
        {"FILTER", panel->GetFilterSwitch(), kAudioEventSetIntParam, 0x2010102},
        {"type", panel->GetFilterType(), kAudioEventSetIntParam, 0x3010102},
    };
    // These settings reach the engine as plain parameter events with an id in wordA, unlike the
    // module parameters above, which carry their number in wordB. The knob needs a drag, the
    // switch and the type a tap.
    for (const auto& setting : settings)
    {
        SCOPED_TRACE(setting.name);
        const cVector2 centre = Centre(setting.control->GetRect());
        if (setting.type == kAudioEventSetFloatParam)
        {
            Down(1, centre.X, centre.Y);
            for (int step = 1; step <= 6; ++step)
                Move(1, centre.X, centre.Y - float(step) * 10.0f);
            Up(1, centre.X, centre.Y - 60.0f);
        }
        else
        {
            TapAt(centre);
        }
        Frame();
        const std::vector<cAudioEvent> events = Events();
        ASSERT_FALSE(events.empty());
        // A drag can post several values, so the last event is the one compared.
        EXPECT_EQ(events.back().type, setting.type);
        EXPECT_EQ(events.back().wordA, setting.id);
        EXPECT_TRUE(sequencer.Take().empty()) << "bus settings are not recorded";
    }
}

// A cutoff moved elsewhere (a controller, the song) shows on the next
// frame, but not under the user's finger.
TEST_F(PadOutput, KnobsFollowValuesMovedElsewhere)
{
    Output* panel = OpenBus(1);
    cWidgetKnob* cutoff = panel->GetKnob(Output::kKnobCutoff);
    // Posted straight to the instrument, past the knob. Events() lets the engine take the value
    // and Frame() lets the knob read it back, so both are needed, in this order.
    Pads().PostEvent(PadTest::ModuleParam(9, 0.25f));
    Events();
    Frame();
    EXPECT_FLOAT_EQ(cutoff->GetValue(), 0.25f);

    const cVector2 centre = Centre(cutoff->GetTouchRect());
    Down(1, centre.X, centre.Y);
    Frame();
    // The engine takes 0.75 while the finger is down, yet the knob has to stay at 0.25.
    Pads().PostEvent(PadTest::ModuleParam(9, 0.75f));
    Events();
    Frame();
    EXPECT_FLOAT_EQ(cutoff->GetValue(), 0.25f) << "held";
    Up(1, centre.X, centre.Y);
    // A third value, different from both 0.25 and 0.75, so the final check cannot pass on a value
    // left over from the earlier steps.
    Pads().PostEvent(PadTest::ModuleParam(9, 0.5f));
    Events();
    Frame();
    EXPECT_FLOAT_EQ(cutoff->GetValue(), 0.5f);
}

// CLEAR asks; "Cancel" keeps every pad, "OK" empties all sixteen.
TEST_F(PadBank, ClearAsksFirst)
{
    Press(cTriggerPadPanelBank::kButtonClear);
    Frame(20);
    EXPECT_STREQ(host.alert->GetName(), "Clear Bank");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "This will unload all samples from the bank.");
    EXPECT_STREQ(host.alert->secondLine.CStr(), "Are you sure?");
    Answer(kAlertCancel);
    EXPECT_EQ(LoadedPads(), 2);
    EXPECT_FALSE(Said("New Bank Created"));

    Press(cTriggerPadPanelBank::kButtonClear);
    Answer(kAlertOK);
    EXPECT_EQ(LoadedPads(), 0);
    // Empty samples are not enough: the active set must lose its paths too, or it would still name
    // the old files.
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
        EXPECT_TRUE(Pads().GetActiveSet().pads[pad].samplePath.IsEmpty()) << pad;
    EXPECT_EQ(host.messages.back(), "New Bank Created");
    EXPECT_STREQ(Grid()->GetTile(5).GetDisplayName(), "<EMPTY>");
}

// IMPORT browses "User/VRX Banks" for packages, then asks whether to copy
// the samples: "No" plays them from the package, "OK" from copies in the
// project; "Cancel" loads nothing.
TEST_F(PadBank, ImportAsksWhereTheSamplesLive)
{
    // The order matters. Cancel runs first, while Hat and Ride are still loaded; "No" then
    // replaces them, and "OK" imports the same kit again, where the clap's path changing from the
    // package to the project shows that the second import took effect.
    const struct
    {
        int32_t answer;
        const char* clapPath;
    } cases[] = {{kAlertCancel, nullptr},
                 {kAlertNo, "User/VRX Banks/Kit 1.vrx/Clap.wav"},
                 {kAlertOK, "User/Projects/Song.prj/Clap.wav"}};
    for (const auto& step : cases)
    {
        SCOPED_TRACE(step.answer);
        Press(cTriggerPadPanelBank::kButtonImport);
        ASSERT_FALSE(host.requests.empty());
        const cTriggerPadBrowserRequest& request = host.requests.back();
        EXPECT_STREQ(request.title, "Import Bank");
        EXPECT_STREQ(request.rootFolder, "User/VRX Banks");
        EXPECT_STREQ(request.actionLabel, "Import");
        ASSERT_EQ(request.packageTypeCount, 1);
        EXPECT_STREQ(request.packageTypes[0].extension, "vrx");
        EXPECT_EQ(request.flags, 1u);
        host.AnswerBrowser(1, "User/VRX Banks/Kit 1.vrx");
        Frame(20);
        EXPECT_STREQ(host.alert->GetName(), "Import Bank 'Kit 1'");
        EXPECT_STREQ(host.alert->firstLine.CStr(), "Do you wish to copy the samples into the project folder?");
        Answer(step.answer);
        FinishJob();
        // A null path marks the cancelled case. The count is 2 in either bank, so the name on pad
        // 5 is what proves the old bank stayed.
        if (!step.clapPath)
        {
            EXPECT_EQ(LoadedPads(), 2);
            EXPECT_STREQ(Pads().GetActiveSet().pads[5].name.CStr(), "Hat");
            continue;
        }
        EXPECT_EQ(host.messages.back(), "Imported Bank From 'Kit 1'");
        EXPECT_EQ(LoadedPads(), 2);
        // An import replaces the whole bank: pad 5 has no entry in the package, so it ends up
        // empty and does not keep Hat.
        EXPECT_EQ(Pads().GetSample(5), nullptr);
        EXPECT_STREQ(Pads().GetActiveSet().pads[3].samplePath.CStr(), step.clapPath);
        EXPECT_NE(Pads().GetSample(3), nullptr);
        EXPECT_STREQ(Grid()->GetTile(3).GetDisplayName(), "Clap");
        EXPECT_EQ(Bank()->GetPending(), -1);
    }
}

// A package that does not load leaves the pads sounding as they were and
// says so once, without claiming a new bank.
TEST_F(PadBank, AFailedImportKeepsTheBank)
{
    // The text stops in the middle of an attribute, so no XML parser can accept it.
    folder.Write("User/VRX Banks/Broken.vrx/Package.vrx", "<Root FileVersion=\"1.0\"><Pad0 Nam=");
    Press(cTriggerPadPanelBank::kButtonImport);
    host.AnswerBrowser(1, "User/VRX Banks/Broken.vrx");
    Answer(kAlertNo);
    FinishJob();
    Frame(20);
    // The question and the failure notice use the same alert object, so its presence alone says
    // little; the name below tells which of the two is showing.
    ASSERT_TRUE(root->HasLayer(host.alert));
    EXPECT_STREQ(host.alert->GetName(), "Bank Import Failed");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Couldn't import bank file 'Broken'");
    EXPECT_FALSE(Said("New Bank Created"));
    EXPECT_EQ(LoadedPads(), 2);
    EXPECT_STREQ(Pads().GetActiveSet().pads[6].name.CStr(), "Ride");
    EXPECT_STREQ(Grid()->GetTile(6).GetDisplayName(), "Ride");
}

// EXPORT saves the bank as a package and offers its path next time.
TEST_F(PadBank, ExportOffersTheLastPath)
{
    Press(cTriggerPadPanelBank::kButtonExport);
    ASSERT_FALSE(host.requests.empty());
    EXPECT_STREQ(host.requests.back().title, "Export Bank");
    EXPECT_STREQ(host.requests.back().extension, "vrx");
    EXPECT_EQ(host.requests.back().flags, 2u);
    host.AnswerBrowser(1, "User/VRX Banks/Mine.vrx");
    FinishJob();
    EXPECT_EQ(host.messages.back(), "Exported Bank To 'Mine'");
    EXPECT_TRUE(folder.Exists("User/VRX Banks/Mine.vrx/Package.vrx"));
    EXPECT_TRUE(folder.Exists("User/VRX Banks/Mine.vrx/Hat.wav"));
    // Starts at -1 so that a command that leaves it unset fails the check. With --noout xmllint
    // prints no document and reports through its exit status, 0 for well-formed input, so the tool
    // has to be installed where the test runs.
    int status = -1;
    RunCommand("xmllint --noout '" + folder.Doc("User/VRX Banks/Mine.vrx/Package.vrx") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << "the package is well-formed XML";

    Press(cTriggerPadPanelBank::kButtonExport);
    EXPECT_STREQ(host.requests.back().path.CStr(), "User/VRX Banks/Mine.vrx");
    // A first argument of 0 dismisses the browser; nothing may stay pending after it.
    host.AnswerBrowser(0, "");
    FinishJob();
    EXPECT_EQ(Bank()->GetPending(), -1);

    // With no project open the bank buttons that browse do nothing.
    host.projectFolder = nullptr;
    // Earlier presses already left requests in the list, so the test compares counts before and
    // after and not against zero.
    const size_t requests = host.requests.size();
    Press(cTriggerPadPanelBank::kButtonImport);
    EXPECT_EQ(host.requests.size(), requests);
}

namespace
{
// Every name below a folder, sorted.
std::vector<std::string> NamesBelow(const std::filesystem::path& folder)
{
    // Paths are taken relative to the folder, so the result does not depend on where it lies, and
    // sorted because directory iteration has no specified order. Two lists can then be compared
    // directly.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// An export into a folder the user may not write says why and what helps,
// never only that it failed, and the error output says it once; the folder
// is left as it was.
TEST_F(PadBank, AnExportIntoAFolderTheUserMayNotWriteSaysWhyOnce)
{
    // The test rests on a permission change, so it is skipped where the scratch folder cannot
    // carry one.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    const std::filesystem::path banks = folder.Doc("User/VRX Banks");
    std::filesystem::create_directories(banks);
    const std::vector<std::string> before = NamesBelow(banks);
    // Read and execute without write: the folder can still be listed and entered, but nothing can
    // be created in it.
    std::filesystem::permissions(banks, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Press(cTriggerPadPanelBank::kButtonExport);
    ASSERT_FALSE(host.requests.empty());
    testing::internal::CaptureStderr();
    {
        // Root may write whatever the permission bits say, which would let the export succeed. The
        // object spans the answer and the frames that run the job.
        const cWithoutRootsRights user;
        host.AnswerBrowser(1, "User/VRX Banks/Mine.vrx");
        FinishJob();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the first assertion that can end the test, so a failure does not leave
    // behind a folder that cannot be emptied.
    std::filesystem::permissions(banks, std::filesystem::perms::owner_all);
    ASSERT_TRUE(root->HasLayer(host.alert));
    EXPECT_STREQ(host.alert->GetName(), "Bank Export Failed");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Couldn't write into 'VRX Banks': Permission denied.");
    EXPECT_STREQ(host.alert->secondLine.CStr(), "Choose another folder, or make this one writable.");
    // Compared as a whole, so a second report or any other error output fails the test.
    EXPECT_EQ(said,
              "Quilwright: couldn't write the bank " + folder.Doc("User/VRX Banks/Mine.vrx") + ": Permission denied\n");
    EXPECT_EQ(NamesBelow(banks), before);
}
