/*
 * Plays the user at the synthesizer editor's preset controls and checks what reaches the module,
 * the preset store, the project's modified flag and the bank files. A click or step only queues an
 * event; Synth().Take() has the module handle the queue and returns what was in it, and the next
 * Frame() lets the widgets catch up with the module. Many checks rest on that order, so a Take()
 * or Frame() moved or dropped changes what a test proves. Preset ids hold the bank in the high
 * byte and the slot in the low one, so 0x106 is bank B, slot 6. The second half puts the panel for
 * a part's preset through the same touches, with listeners in place of the module.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PerformFixture.h"
#include "audio/InstrumentPackageRegistry.h"
#include "base/UTF8.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthPanelPreset.h"
#include "instruments/synth/ui/AnalogueSynthPresetWrite.h"
#include "instruments/synth/ui/AnalogueSynthSequencerPresetPanel.h"
#include "instruments/synth/ui/AnalogueSynthUIHost.h"
#include "instruments/synth/ui/WidgetBankPreset.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "ui/KeyboardRequest.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetPanelScroller.h"
#include "ui/WidgetSpinButton.h"

namespace
{
const uint32_t kPresetId = MakeSynthParamId(kSynthParamPreset);
const uint32_t kWriteId = MakeSynthParamId(kSynthParamWritePreset);
const uint32_t kCompareId = MakeSynthParamId(kSynthParamCompare);
// The one sound parameter the tests change. Its value in the store shows later whether a write
// carried the edited sound and not just the name.
const uint32_t kCutoffId = MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, 0, 0);

// The main screen's keyboard as the test plays it: it keeps the request and
// answers when told.
class cPromptHost : public cAnalogueSynthUIHost
{
public:
    // Returns at once with nothing answered, so a test can look at the request first and then pick
    // the result. The count tells one prompt from a repeated one.
    bool PromptName(const cKeyboardRequest& request, const cDelegate& completion) override
    {
        this->request = request;
        this->completion = completion;
        ++prompts;
        return true;
    }
    // The tests use 0 for a dismissed keyboard and 2 for an accepted name. Text goes along in both
    // cases, so the receiver has to go by the result.
    void Answer(int32_t result, const char* text) const { completion.Invoke(result, text); }
    cWidgetAlert* GetAlert() override { return alert; }

    cKeyboardRequest request;
    cDelegate completion;
    int prompts = 0;
    // Stays null except in the test of a failed save, which creates the widget, releases it and
    // clears this again.
    cWidgetAlert* alert = nullptr;
};

// Keeps the order of the events and leaves out other parameters. Comparing the whole vector also
// catches duplicates: {1} matches neither no event nor two.
std::vector<int32_t> IntsFor(const std::vector<cAudioEvent>& events, uint32_t id)
{
    std::vector<int32_t> values;
    for (const cAudioEvent& event : events)
        if (event.type == kAudioEventSetIntParam && event.wordA == id)
            values.push_back(event.GetIntValue());
    return values;
}
} // namespace

// The editor with a project to mark and a keyboard to answer.
class SynthPresets : public SynthPerform
{
protected:
    void SetUp() override
    {
        SynthPerform::SetUp();
        // Choosers find the store through the registry, as in the program.
        synthPackage = package.get();
        registry = std::make_unique<cInstrumentPackageRegistry>();
        // release() leaves the fixture's own pointer null, which is why the raw one was taken
        // first; Store() works through that from here on.
        registry->AddPackage(package.release());
        projects = std::make_unique<cProjectList>();
        // The tests read and clear the modified flag of the current project, so there has to be
        // one.
        projects->NewProject();
        SetAnalogueSynthUIHost(&keyboard);
        // Id 5 is bank A, slot 5, shown in the dialogue's title as "A05. Bass".
        Store().GetSingle(5).SetName("Bass");
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the pointer to it is withdrawn before anything
        // is taken down.
        SetAnalogueSynthUIHost(nullptr);
        // The editor lets go of the instrument before it is destroyed, and the instrument goes
        // before the registry that was given its package. The projects go last, after the base
        // fixture's own teardown.
        editor->SetInstrument(nullptr);
        instrument.reset();
        registry.reset();
        SynthPerform::TearDown();
        projects.reset();
    }

    cAnalogueSynthPresetStore& Store() const { return synthPackage->GetStore(); }
    cProject* Project() const { return projects->GetCurrentProject(); }
    cAnalogueSynthPanelPreset* Panel() const
    {
        // The cast is unchecked and relies on the editor keeping this type of panel under
        // kPanelPreset.
        return static_cast<cAnalogueSynthPanelPreset*>(editor->GetPanel(cAnalogueSynthUI::kPanelPreset));
    }
    cAnalogueSynthPresetWrite* Dialogue() const { return Panel()->GetWriteDialogue(); }
    // Holds the spin's up arrow for one frame.
    void StepUp(cWidgetSpinButton* spin)
    {
        const cRect& rect = spin->GetRect();
        // Six units in from the right edge at mid height. A spin from x 100 to 180 and y 20 to 50
        // is touched at 174, 35.
        const float x = rect.xMax - 6.0f, y = 0.5f * (rect.yMin + rect.yMax);
        Down(3, x, y);
        // Just one frame passes while the arrow is down, which makes one step; more frames here
        // could make it repeat and upset the ids the tests expect.
        Frame();
        Up(3, x, y);
        Frame();
    }
    // Goes through the module and not the chooser, so the panel has to learn of the change from
    // the module. The ring is drained before the frames, or they would still show the old preset.
    void SelectPreset(int32_t id)
    {
        Synth().PostEvent(MakeSetIntEvent(kPresetId, id));
        Drain();
        Frame(2);
    }
    // Makes the sound differ from its stored preset, which raises the module's modified flag.
    // Take() gets the flag up before the next frame and drops the event, so a later Take() returns
    // only what the test did afterwards.
    void Edit()
    {
        Synth().PostEvent(MakeSetFloatEvent(kCutoffId, 0.3f));
        Synth().Take();
    }
    // The dialogue opens for an unedited preset too. A failed ASSERT in here ends this helper but
    // not the test that called it.
    void OpenWrite()
    {
        ClickCentre(Panel()->GetButton(cAnalogueSynthPanelPreset::kWrite));
        Frame();
        ASSERT_TRUE(Dialogue()->IsVisible());
    }

    std::unique_ptr<cProjectList> projects;
    std::unique_ptr<cInstrumentPackageRegistry> registry;
    // Not owned: the package went to the registry in SetUp, so this is good only until the
    // registry is reset.
    cAnalogueSynthPackage* synthPackage = nullptr;
    cPromptHost keyboard;
};

TEST_F(SynthPresets, TheChooserPostsThePresetAndMarksTheProjectModified)
{
    OpenPerform();
    // Cleared after opening, so the flag checked below can come only from the step.
    Project()->SetModified(false);
    StepUp(Panel()->GetChooser()->GetPresetSpin());
    // Taking the event also applies it, so the parameter reads 1 on the next line, while the
    // chooser is checked only after another frame.
    EXPECT_EQ(IntsFor(Synth().Take(), kPresetId), (std::vector<int32_t>{1}));
    EXPECT_EQ(Synth().GetParamInt(kPresetId), 1);
    EXPECT_TRUE(Project()->IsModified());
    Frame();
    EXPECT_EQ(Panel()->GetChooser()->GetPresetId(), 1);
}

TEST_F(SynthPresets, CompareAndWriteFollowTheModuleFrameByFrame)
{
    OpenPerform();
    cWidgetButton* compare = Panel()->GetButton(cAnalogueSynthPanelPreset::kCompare);
    cWidgetButton* write = Panel()->GetButton(cAnalogueSynthPanelPreset::kWrite);
    ClickCentre(compare);
    // The click does post an event, but with the value 0, so the button stays dark without the
    // module having to refuse anything.
    EXPECT_EQ(IntsFor(Synth().Take(), kCompareId), (std::vector<int32_t>{0}));
    Frame();
    EXPECT_EQ(Synth().GetParamInt(kCompareId), 0) << "nothing to compare while unmodified";
    EXPECT_EQ(compare->value, 0);
    EXPECT_EQ(write->value, 0);

    Edit();
    Frame();
    EXPECT_EQ(write->value, 1) << "lit on the first frame after the edit";
    ClickCentre(compare);
    Synth().Take();
    // The module has handled the click by now, so this frame shows the button in its new state.
    // The second click takes the same path back to 0.
    Frame();
    EXPECT_EQ(compare->value, 1);
    ClickCentre(compare);
    Synth().Take();
    Frame();
    EXPECT_EQ(compare->value, 0);

    // Writes straight into the module, past the button and the dialogue, so the light can go out
    // only because the panel follows the module's flag.
    Synth().WritePreset(0);
    Frame();
    EXPECT_EQ(write->value, 0) << "dark on the first frame after the flag is cleared";
}

TEST_F(SynthPresets, ThePanelStandsInTheTopBandOrOnAPageOfItsOwn)
{
    OpenPerform();
    cAnalogueSynthPanelPreset* panel = Panel();
    EXPECT_TRUE(panel->IsWide());
    EXPECT_EQ(panel->GetParent(), static_cast<cWidget*>(editor->GetTopBand()));
    EXPECT_TRUE(panel->GetChooser()->IsSideBySide());
    const cRect bank = panel->GetChooser()->GetBankSpin()->GetRect();
    const cRect preset = panel->GetChooser()->GetPresetSpin()->GetRect();
    EXPECT_FLOAT_EQ(bank.yMin, preset.yMin) << "one row";
    EXPECT_LT(bank.xMax, preset.xMin);
    EXPECT_LE(preset.xMax, panel->GetRect().xMax);
    EXPECT_FALSE(panel->GetButton(cAnalogueSynthPanelPreset::kSingle)->IsVisible());
    EXPECT_FALSE(panel->GetButton(cAnalogueSynthPanelPreset::kMulti)->IsVisible());

    // At 480 by 300 the editor gives up the top band and moves the same panel object under its
    // first page, which is why the pointer taken above still serves. The extra frames let the new
    // layout settle.
    editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, 480.0f, 300.0f);
    Frame(3);
    EXPECT_FALSE(panel->IsWide());
    EXPECT_EQ(panel->GetParent(), static_cast<cWidget*>(editor->GetPageAt(0)));
    EXPECT_FALSE(panel->GetChooser()->IsSideBySide());
    editor->ShowPanel("preset");
    Frame();
    EXPECT_EQ(editor->GetScroller()->GetCurrentPanel(), static_cast<cWidget*>(editor->GetPageAt(0)));
    EXPECT_GT(panel->GetLogoRect().xMax, panel->GetLogoRect().xMin) << "the full page shows the logo";
}

TEST_F(SynthPresets, WriteOpensTheDialogueCentredAndBlocksThePanel)
{
    OpenPerform();
    OpenWrite();
    const cRect& dialogue = Dialogue()->GetRect();
    EXPECT_FLOAT_EQ(dialogue.xMax - dialogue.xMin, 400.0f);
    EXPECT_FLOAT_EQ(dialogue.yMax - dialogue.yMin, 160.0f);
    const cRect& area = editor->GetScroller()->GetRect();
    EXPECT_NEAR(0.5f * (dialogue.xMin + dialogue.xMax), 0.5f * (area.xMin + area.xMax), 1.0f);
    EXPECT_NEAR(0.5f * (dialogue.yMin + dialogue.yMax), 0.5f * (area.yMin + area.yMax), 1.0f);
    EXPECT_STREQ(editor->GetScroller()->GetName(), "TopPanelCtr");
    // Empties the ring, so whatever Take() returns below was posted through the blocked panel.
    Drain();

    StepUp(Panel()->GetChooser()->GetPresetSpin());
    ClickCentre(Panel()->GetButton(cAnalogueSynthPanelPreset::kCompare));
    EXPECT_TRUE(Synth().Take().empty()) << "the chooser and the buttons are blocked";
    EXPECT_EQ(Panel()->GetChooser()->GetPresetId(), 0);

    // Marking the editor dirty brings on the refresh. The dialogue has to go without posting a
    // write, since nobody pressed its button.
    editor->ModifyFlags(kWidgetStateDirty, 0, true);
    Frame();
    EXPECT_FALSE(Dialogue()->IsVisible()) << "a refresh closes it";
    EXPECT_TRUE(IntsFor(Synth().Take(), kWriteId).empty()) << "unwritten";
}

TEST_F(SynthPresets, TheDialogueNamesTheCurrentPresetAndWritesItUnderANewName)
{
    SelectPreset(5);
    OpenPerform();
    Edit();
    OpenWrite();
    EXPECT_STREQ(Dialogue()->GetName(), "Write 'A05. Bass'");
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kRename));
    ASSERT_EQ(keyboard.prompts, 1);
    EXPECT_STREQ(keyboard.request.title.CStr(), "Rename Preset 'Bass'");
    EXPECT_STREQ(keyboard.request.text.CStr(), "Bass");
    // The limit counts characters, not bytes; the last preset test here covers names whose bytes
    // run over.
    EXPECT_EQ(keyboard.request.maxLength, 20);

    keyboard.Answer(0, "Dismissed");
    EXPECT_STREQ(Dialogue()->GetName(), "Write 'A05. Bass'") << "a dismissed keyboard changes nothing";
    // Fills the limit exactly, so a name cut short by even one character would lose the final 2
    // and fail the comparison with the store.
    const char* twenty = "Deep Analogue Bass 2";
    ASSERT_EQ(std::string(twenty).size(), 20u);
    keyboard.Answer(2, twenty);
    EXPECT_STREQ(Dialogue()->GetName(), "Write 'A05. Deep Analogue Bass 2'");
    // Cleared after the renaming, so the flag below belongs to the write alone.
    Project()->SetModified(false);
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    EXPECT_EQ(IntsFor(Synth().Take(), kWriteId), (std::vector<int32_t>{5}));
    EXPECT_FALSE(Dialogue()->IsVisible());
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_STREQ(Store().GetSingle(5).Name, twenty) << "the whole name";
    // The stored preset now equals the edited sound, so nothing counts as modified any more.
    EXPECT_EQ(Synth().GetParamInt(MakeSynthParamId(kSynthParamModified)), 0);
}

TEST_F(SynthPresets, WritingToAnotherPlaceKeepsTheTitleAndMovesThePreset)
{
    SelectPreset(5);
    OpenPerform();
    Edit();
    OpenWrite();
    StepUp(Dialogue()->GetChooser()->GetBankSpin());
    StepUp(Dialogue()->GetChooser()->GetPresetSpin());
    // One step in each spin from A05, which is 0x005: the bank goes from 0 to 1 and the slot from
    // 5 to 6.
    EXPECT_EQ(Dialogue()->GetChooser()->GetPresetId(), 0x106);
    EXPECT_TRUE(Synth().Take().empty()) << "choosing the destination posts nothing";
    // The title names the preset being written, not the place it goes to, so it must not follow
    // the spins.
    EXPECT_STREQ(Dialogue()->GetName(), "Write 'A05. Bass'");
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    EXPECT_EQ(IntsFor(Synth().Take(), kWriteId), (std::vector<int32_t>{0x106}));
    EXPECT_STREQ(Store().GetSingle(0x106).Name, "Bass");
    EXPECT_EQ(Synth().GetParamInt(kPresetId), 0x106);
    // The name alone could be copied without the sound; the cutoff set by Edit() shows that the
    // edited sound went along.
    EXPECT_FLOAT_EQ(Store().GetSingle(0x106).Filter.Cutoff, Synth().GetEditSingle().Filter.Cutoff);
}

TEST_F(SynthPresets, TheCloseButtonWritesAndPostsNothing)
{
    OpenPerform();
    Edit();
    OpenWrite();
    // Opening the dialogue may leave events behind; with the ring empty, the check after the close
    // speaks for the close button only.
    Drain();
    ClickCentre(Dialogue()->GetCloseButton());
    EXPECT_FALSE(Dialogue()->IsVisible());
    EXPECT_TRUE(Synth().Take().empty());
    // Closing gives up the write but not the edit, which is still there to be written later.
    EXPECT_EQ(Synth().GetParamInt(MakeSynthParamId(kSynthParamModified)), 1);
}

TEST_F(SynthPresets, AWriteIntoAFullRingKeepsTheDialogueOpenUntilItGetsThrough)
{
    OpenPerform();
    Edit();
    OpenWrite();
    cAudioEvent filler;
    // PostEvent returns false once the ring has no room, so the loop ends with it full and the
    // next click cannot queue its write.
    while (Synth().PostEvent(filler))
    {
    }
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    EXPECT_TRUE(Dialogue()->IsVisible()) << "nothing was written, so nothing is closed";
    ASSERT_FALSE(statusBar.messages.empty());
    EXPECT_NE(statusBar.messages.back().find("press WRITE again"), std::string::npos);
    // This Take() has two uses: it shows that only filler was queued, and it makes the room that
    // lets the second click through.
    EXPECT_TRUE(IntsFor(Synth().Take(), kWriteId).empty());

    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    EXPECT_EQ(IntsFor(Synth().Take(), kWriteId), (std::vector<int32_t>{0}));
    EXPECT_FALSE(Dialogue()->IsVisible());
}

// The user's WRITE into a global bank reaches the bank's file as soon as the
// module has stored the preset, so it outlives a program that dies before
// the next project save. The project bank goes with the project's saves.
TEST_F(SynthPresets, AWriteIntoAGlobalBankIsSavedToItsFileOnceTheModuleHasStoredIt)
{
    OpenPerform();
    struct sCase
    {
        // Steps up from bank A, and so also the index of the bank written to: 1 is B, 6 is G and 7
        // the project bank.
        int32_t bankSteps;
        const char* file; // in "Doc", or null for none
    } const cases[] = {{1, "Instruments/Kest/GlobalB.bnk"}, {6, "Instruments/Kest/GlobalG.bnk"}, {7, nullptr}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.bankSteps);
        // Clears away what the case before saved, so a file found below comes from this one.
        std::filesystem::remove_all(folder->Doc("Instruments"));
        // The case before left the module at its own destination; the bank steps count from A05.
        SelectPreset(5);
        Edit();
        OpenWrite();
        for (int step = 0; step < c.bankSteps; ++step)
            StepUp(Dialogue()->GetChooser()->GetBankSpin());
        ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kRename));
        keyboard.Answer(2, "Kill Test");
        ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
        // The write is still in the ring during this frame, so a save that went by the click and
        // not by the module would show up here.
        Frame();
        EXPECT_FALSE(std::filesystem::exists(folder->Doc("Instruments"))) << "nothing before the module stored it";

        // The module stores the preset now, and the frame after it is where the editor notices and
        // writes the file.
        Synth().Take();
        Frame();
        // The shift is done before the or: one step gives 0x105, seven give 0x705.
        const int32_t id = c.bankSteps << 8 | 5;
        EXPECT_EQ(Synth().GetParamInt(kPresetId), id);
        if (!c.file)
        {
            EXPECT_FALSE(std::filesystem::exists(folder->Doc("Instruments")));
            EXPECT_TRUE(Store().IsBankModified(c.bankSteps)) << "saved with the project";
            continue;
        }
        // Read back from disk into a fresh bank, so the checks below test the file's contents and
        // not the store's copy.
        auto bank = std::make_unique<cAnalogueSynthBank>();
        cGenStringFixed<256> error;
        ASSERT_TRUE(
            ReadBankFile(*gFileSystemRegistry->FindFileSystem("Doc"), cGenString(c.file), nullptr, *bank, error))
            << error.CStr();
        EXPECT_STREQ(bank->singles[5].Name, "Kill Test");
        EXPECT_FLOAT_EQ(bank->singles[5].Filter.Cutoff, Store().GetSingle(id).Filter.Cutoff);
        EXPECT_FALSE(Store().IsBankModified(c.bankSteps));
    }
}

TEST_F(SynthPresets, ABankFileThatCannotBeWrittenIsReportedAndLeftForTheProjectSave)
{
    // The test holds this reference itself and gives it back at the end; the host merely lends the
    // alert out.
    keyboard.alert = new cWidgetAlert();
    // A file where the bank's folder belongs.
    std::filesystem::create_directories(folder->Doc("Instruments"));
    // The unnamed stream closes at the end of the statement, so the file is in place before the
    // save is tried. The folder of that name can't be made then, and the bank file has nowhere to
    // go.
    std::ofstream(folder->Doc("Instruments/Kest")) << "in the way";
    OpenPerform();
    Edit();
    OpenWrite();
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    // Starts after the click and covers only the save, because the text below is compared whole
    // and a second line would fail it.
    testing::internal::CaptureStderr();
    Synth().Take();
    Frame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(widgets->GetRoot()->HasLayer(keyboard.alert));
    EXPECT_STREQ(keyboard.alert->GetName(), "Preset Not Saved");
    EXPECT_STREQ(keyboard.alert->firstLine.CStr(), "Couldn't write into 'Instruments/Kest': Not a directory.");
    EXPECT_STREQ(keyboard.alert->secondLine.CStr(), "It is written again with the next project save.");
    EXPECT_EQ(said, "Quilwright: couldn't write the preset bank " + folder->Doc("Instruments/Kest/GlobalA.bnk") +
                        ": Not a directory\n");
    EXPECT_TRUE(Store().IsBankModified(0)) << "the next project save tries again";
    // Hidden by hand, so a failure reported again would bring it back in the next frame.
    keyboard.alert->Hide();
    Frame();
    EXPECT_FALSE(widgets->GetRoot()->HasLayer(keyboard.alert)) << "told once, not every frame";
    keyboard.alert->Release();
    keyboard.alert = nullptr;
}

TEST_F(SynthPresets, ALongNameIsCutOnACharacterBoundary)
{
    OpenPerform();
    Edit();
    OpenWrite();
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kRename));
    // Twenty characters in 30 bytes: byte 23 falls inside the tenth "é".
    const char* name = "Pad éééééééééé Lead!";
    keyboard.Answer(2, name);
    ClickCentre(Dialogue()->GetButton(cAnalogueSynthPresetWrite::kWrite));
    Synth().Take();
    const char* stored = Store().GetSingle(0).Name;
    EXPECT_TRUE(IsValidUTF8(stored)) << stored;
    // "Pad " takes 4 bytes and nine "é" take 18, which makes 22. The tenth needs two more and only
    // one fits, so it is left out whole and not split into invalid text.
    EXPECT_STREQ(stored, "Pad ééééééééé") << "the characters that fit whole";
}

// --- The part preset panel ---

namespace
{
// What the part properties hear from the panel.
struct cPartListener
{
    // Calls are appended, not just remembered as the latest, so a test sees how often the panel
    // told its caller as well as what.
    void OnOn(bool on, cSequencerPresetPanel*) { ons.push_back(on); }
    void OnPreset(int32_t id, cSequencerPresetPanel*) { presets.push_back(id); }

    std::vector<bool> ons;
    std::vector<int32_t> presets;
};
} // namespace

// Adds the panel that shows a part's preset, borrowed from the instrument and hung on the root
// widget beside the editor. Tests start with it filled, drawn once and the project unmarked.
class SynthPartPresets : public SynthPresets
{
protected:
    void SetUp() override
    {
        SynthPresets::SetUp();
        cWidget* widget = instrument->GetPresetWidget();
        panel = dynamic_cast<cAnalogueSynthSequencerPresetPanel*>(widget);
        ASSERT_NE(panel, nullptr);
        panel->SetAnchors(kAnchorsAbsoluteRect, 100.0f, 100.0f, 400.0f, 200.0f);
        widgets->GetRoot()->AddChild(panel);
        // Filled as the part properties fill it for the part word 0x01000105:
        // a preset is sent, single kind, bank B slot 5.
        const uint32_t word = 0x01000105u;
        // For this word the test against 0xffffff is true, so the panel is on; bits 16 to 23 give
        // kind 0, and the low 16 bits give the id 0x105.
        panel->SetValues(word > 0xffffffu, int32_t((word >> 16) & 0xff), int32_t(word & 0xffff));
        Store().GetSingle(0x105).SetName("Warm Pad");
        Frame(2);
        Project()->SetModified(false);
    }
    void TearDown() override
    {
        // Others get the same panel object, so it must leave here without a parent or delegates.
        // The listeners were locals of the test body and are already gone.
        widgets->GetRoot()->RemoveChild(panel);
        panel->onDelegate.Clear();
        panel->presetDelegate.Clear();
        panel->Release();
        SynthPresets::TearDown();
    }

    cAnalogueSynthSequencerPresetPanel* panel = nullptr;
};

TEST_F(SynthPartPresets, EverySynthesizerLendsTheOneSharedPanel)
{
    cWidget* again = instrument->GetPresetWidget();
    EXPECT_EQ(again, static_cast<cWidget*>(panel));
    // GetPresetWidget() hands out a reference with each call. This gives back the second; TearDown
    // gives back the first.
    again->Release();
}

TEST_F(SynthPartPresets, APartsPresetShowsEnabledWithItsBankSlotAndName)
{
    EXPECT_EQ(panel->GetEnableButton()->value, 1);
    EXPECT_TRUE(panel->GetChooser()->IsEnabled());
    EXPECT_EQ(panel->GetChooser()->kind, 0) << "single";
    EXPECT_EQ(panel->GetChooser()->GetPresetId(), 0x105);
    // The spin has no space after the dot, unlike the write dialogue's title.
    EXPECT_STREQ(panel->GetChooser()->GetPresetSpin()->GetText(), "B05.Warm Pad");
    EXPECT_STREQ(panel->GetChooser()->GetBankSpin()->GetText(), "Global B");

    cPartListener listener;
    panel->presetDelegate.Bind(&listener, &cPartListener::OnPreset);
    StepUp(panel->GetChooser()->GetPresetSpin());
    EXPECT_EQ(listener.presets, (std::vector<int32_t>{0x106}));
    EXPECT_EQ(panel->GetPreset(), 0x106);
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_TRUE(Synth().Take().empty()) << "the panel never talks to the module";
}

TEST_F(SynthPartPresets, EnableTogglesTellsTheCallerAndMarksTheProject)
{
    cPartListener listener;
    panel->onDelegate.Bind(&listener, &cPartListener::OnOn);
    ClickCentre(panel->GetEnableButton());
    EXPECT_EQ(listener.ons, (std::vector<bool>{false}));
    EXPECT_FALSE(panel->IsOn());
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_EQ(panel->GetEnableButton()->value, 0);
    EXPECT_FALSE(panel->GetChooser()->IsEnabled());
    EXPECT_EQ(panel->GetChooser()->GetPresetId(), 0x105) << "it still shows the id it was given";

    // While off the chooser cannot change.
    cPartListener presets;
    // A second listener, so a preset sent by mistake can't be confused with the earlier toggle.
    panel->presetDelegate.Bind(&presets, &cPartListener::OnPreset);
    StepUp(panel->GetChooser()->GetPresetSpin());
    EXPECT_TRUE(presets.presets.empty());
    EXPECT_EQ(panel->GetChooser()->GetPresetId(), 0x105);

    // A caller with no delegates still gets the toggle and the mark.
    panel->onDelegate.Clear();
    Project()->SetModified(false);
    ClickCentre(panel->GetEnableButton());
    EXPECT_TRUE(panel->IsOn());
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_TRUE(panel->GetChooser()->IsEnabled());
    // Still the one call from the first click: the second came after the delegate was cleared.
    EXPECT_EQ(listener.ons.size(), 1u);
}
