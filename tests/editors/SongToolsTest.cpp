/*
 * Tests the song tools dialogue: clearing the song or its unused patterns, the metronome and
 * count-in preferences, and MIDI file import and export. The fixture plays the project host itself
 * and mounts a scratch folder, so that real files are read and written. A transfer runs in order:
 * a panel button asks the host for a file, AnswerFile supplies it, the jobs run over the next
 * frames, and a message or an alert tells the outcome, after which the panel is back in kIdle.
 * Alerts are answered with ClickAlertButton.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolderLacks.h"
#include "SongRollFixture.h"
#include "WithoutRootsRights.h"
#include "audio/Transport.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/FileTestFolder.h"
#include "editors/SongToolsPanelMIDIFile.h"
#include "editors/SongToolsUI.h"
#include "sequencer/MIDIFileBytes.h"
#include "sequencer/MIDIFileProjectHost.h"
#include "sequencer/Pattern.h"
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"

namespace
{
// The song tools of a song roll over the screen, on a song at 120 BPM in 4/4
// with an open project and a "Doc" mount on a fresh folder.
class SongToolsTest : public cSongRollTest, protected cMIDIFileProjectHost
{
protected:
    // The folders are made before the mounts that stand on them, and tools is fetched after Build,
    // since the dialogue comes from the roll.
    SongToolsTest()
    {
        std::filesystem::create_directories(Doc() / "User" / "MIDI Files");
        std::filesystem::create_directories(Tmp());
        AddDeletableRoot(Doc().c_str());
        AddDeletableRoot(Tmp().c_str());
        mMounts.Mount(new File::cFileSystemDisk("Doc", Doc().c_str()));
        mMounts.Mount(new File::cFileSystemDisk("Tmp", Tmp().c_str()));
        SetMIDIFileProjectHost(this);
        world.sequencer.SetTempo(120.0f);
        Build();
        tools = roll->GetSongTools();
    }
    ~SongToolsTest() override
    {
        // An open dialogue is closed while its host is still set, and the host pointer is taken
        // back before this object, which it points to, is gone. The transport values are global,
        // so the next test would otherwise start with those set here.
        if (tools->IsShown())
            tools->Close();
        SetMIDIFileProjectHost(nullptr);
        ClearDeletableRoots();
        gTransport.metronomeLevel = 0.7f;
        gTransport.countInBars = 1;
        world.sequencer.SetTempo(120.0f);
        world.sequencer.SetBeatsPerBar(4);
    }

    bool HasCurrentProject() override { return true; }
    void SetInstrumentSlot(cInstrument* instrument, int32_t slot, bool deleteOld) override
    {
        world.slots.SetSlot(slot, instrument, deleteOld);
    }

    void Open()
    {
        tools->Open(world.sequencer.GetTrackList());
        Frame(2);
    }
    void ShowTab(int32_t tab)
    {
        tools->GetTabView()->SelectPage(tab, false);
        Frame(2);
    }
    // Press and Spin call the delegates directly, with no touch and no check of the control's own
    // range, so the panel's handler has to bring the value and the text into line itself.
    static void Press(cWidgetButton* button) { button->clickDelegate.Invoke(0, button); }
    static void Spin(cWidgetSpinButton* spin, int32_t value) { spin->valueDelegate.Invoke(value, spin); }

    // A part with one note on track 0, so the song is not empty.
    cPatternInstance* AddPart()
    {
        // Uses the first track if there is one, so a second call adds a part and not a track. The
        // roll is then given the track list again, because the part was added behind its back.
        cPatternInstance* part = world.AddPrivatePart(world.Track(0) ? world.Track(0) : world.AddTrack(0), 0, kBar);
        world.AddNote(*part->pattern, 0, 60, 64);
        roll->SetTrackList(world.sequencer.GetTrackList(), false);
        return part;
    }

    // A file of one note on channel 2 in the given time signature and tempo.
    void WriteMIDIFile(const std::string& name, int32_t beats, double bpm)
    {
        cMIDIFileBytes file(1, 256);
        // Meta event 0x58 is the time signature; its second byte is a power of two, so 2 means
        // quarter notes and beats 3 gives 3/4. The tempo is written in microseconds per quarter
        // note: 90 BPM is 60000000 / 90, rounded to 666667.
        file.Track().Meta(0, 0x58, {uint8_t(beats), 2, 24, 8}).Tempo(0, uint32_t(std::lround(60000000.0 / bpm))).End();
        file.Track().Event(0, {0x91, 60, 100}).Event(256, {0x81, 60, 0}).End();
        WriteFile(name, file.Bytes());
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(Doc() / "User" / "MIDI Files" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    cSongToolsPanelMIDIFile* MIDIPanel() const { return tools->GetMIDIFilePanel(); }
    // Import pressed and the file chosen; the jobs run behind the overlay.
    void Import(const std::string& name)
    {
        Open();
        Press(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kImport));
        // An ASSERT in a helper leaves only the helper: the calling test is marked failed but runs
        // on.
        ASSERT_FALSE(host.pendingChoice.IsEmpty()) << "the browser was asked";
        // The path is relative to the "Doc" mount and names the same file that WriteFile puts
        // under Doc() on the disk.
        host.AnswerFile("User/MIDI Files/" + name);
        Frame(3);
    }

    cSongToolsUI* tools = nullptr;

    std::filesystem::path Doc() const { return std::filesystem::path(mFolder.Path()) / "Doc"; }

private:
    std::filesystem::path Tmp() const { return std::filesystem::path(mFolder.Path()) / "Tmp"; }

    // Declared before the mounts so that it is destroyed after them: members go in reverse order,
    // and the mounts stand on this folder.
    cFileTestFolder mFolder;
    cFileSystemRegistry mMounts;
};

TEST_F(SongToolsTest, ToolsOpensTheDialogueOnTheTempoTabWithClearSongChosen)
{
    TapWidget(roll->GetTool(cSongRoll::kToolTools));
    Frame(2);
    ASSERT_TRUE(tools->IsShown());
    EXPECT_EQ(tools->GetTrackList(), world.sequencer.GetTrackList());
    ShowTab(cSongToolsUI::kTabClear);
    // Leaves Patterns chosen and the Clear tab in front, so that the second opening shows both
    // being reset and not just their first state.
    Spin(tools->GetClearPanel()->GetSpin(), 1);
    EXPECT_STREQ(tools->GetClearPanel()->GetSpin()->GetText(), "Patterns");
    tools->Close();
    Frame();
    EXPECT_EQ(roll->GetTool(cSongRoll::kToolTools)->value, 0);

    Open();
    EXPECT_EQ(tools->GetTabView()->GetSelectedPage(), cSongToolsUI::kTabTempo);
    ShowTab(cSongToolsUI::kTabClear);
    EXPECT_EQ(tools->GetClearPanel()->GetKind(), cSongToolsPanelClear::kClearSong);
    EXPECT_STREQ(tools->GetClearPanel()->GetSpin()->GetText(), "Song");
}

TEST_F(SongToolsTest, ClearingAsksFirstAndOnlyOKClears)
{
    struct cCase
    {
        int32_t kind;
        int32_t answer;
        int32_t partsLeft;
        const char* title;
        const char* message;
    };
    // The order counts. The first case keeps the part because the answer is Cancel, the second
    // removes it, and the third gets a new one from AddPart. That part's pattern is in use, so
    // clearing unused patterns finds 0 events and the part stays.
    const cCase cases[] = {
        {cSongToolsPanelClear::kClearSong, kAlertCancel, 1, "Clear Song", ""},
        {cSongToolsPanelClear::kClearSong, kAlertOK, 0, "Clear Song", "New song created"},
        {cSongToolsPanelClear::kClearPatterns, kAlertOK, 1, "Clear Unused Patterns", "0 events cleared"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        if (roll->GetModel().GetViewCount() == 0)
            AddPart();
        host.messages.clear();
        Open();
        ShowTab(cSongToolsUI::kTabClear);
        Spin(tools->GetClearPanel()->GetSpin(), c.kind);
        Press(tools->GetClearPanel()->GetClearButton());
        Frame();
        ASSERT_TRUE(host.IsAlertShown());
        EXPECT_EQ(host.AlertTitle(), c.title);
        EXPECT_STREQ(host.alert->firstLine.CStr(), "This operation cannot be undone.");
        ClickAlertButton(c.answer);
        EXPECT_EQ(roll->GetModel().GetViewCount(), c.partsLeft);
        EXPECT_EQ(host.LastMessage(), c.message);
        EXPECT_EQ(tools->IsShown(), c.answer != kAlertOK) << "closed after a clear";
        if (tools->IsShown())
            tools->Close();
    }
}

// Both settings are kept in the song file, so each marks the project.
TEST_F(SongToolsTest, MetronomeVolumeAndCountIn)
{
    Open();
    ShowTab(cSongToolsUI::kTabPreferences);
    cSongToolsPanelPreferences* preferences = tools->GetPreferencesPanel();
    EXPECT_STREQ(preferences->GetMetronomeSpin()->GetText(), "70");
    EXPECT_STREQ(preferences->GetCountInSpin()->GetText(), "1 Bar");
    EXPECT_EQ(preferences->GetMetronomeSpin()->minimum, 25);
    modified = false;
    Spin(preferences->GetMetronomeSpin(), 40);
    EXPECT_FLOAT_EQ(gTransport.metronomeLevel.load(), 0.4f);
    EXPECT_TRUE(modified.load());
    // The level is the spin's value over 100, with 25 as the lowest: 40 gives 0.4, while 10 is
    // raised to 25 and gives 0.25.
    preferences->SetMetronome(10);
    EXPECT_FLOAT_EQ(gTransport.metronomeLevel.load(), 0.25f);

    const struct
    {
        int32_t bars;
        const char* text;
    } counts[] = {{0, "None"}, {1, "1 Bar"}, {2, "2 Bars"}, {4, "4 Bars"}};
    for (const auto& c : counts)
    {
        // Reset for each count, and each differs from the one before it (1 at the start, then 0,
        // 1, 2 and 4), so the flag shows this change alone.
        modified = false;
        Spin(preferences->GetCountInSpin(), c.bars);
        EXPECT_STREQ(preferences->GetCountInSpin()->GetText(), c.text);
        EXPECT_EQ(gTransport.countInBars.load(), c.bars);
        EXPECT_TRUE(modified.load());
    }
}

TEST_F(SongToolsTest, AnEmptySongTakesTheFilesTempoUnasked)
{
    WriteMIDIFile("Waltz.mid", 3, 90.0);
    Import("Waltz.mid");
    EXPECT_FALSE(host.IsAlertShown());
    EXPECT_NEAR(gTransport.tempo.load(), 90.0f, 0.001f);
    EXPECT_EQ(gTransport.beatsPerBar.load(), 3);
    EXPECT_EQ(host.requests.back().title, "Import MIDI File");
    EXPECT_EQ(host.requests.back().folder, "User/MIDI Files");
    EXPECT_GT(roll->GetModel().GetViewCount(), 0);
    // The song held no parts before, so equal counts mean that the import leaves what it brought
    // in selected.
    EXPECT_EQ(roll->GetModel().GetSelectedCount(), roll->GetModel().GetViewCount());
    EXPECT_EQ(host.LastMessage(), "Imported 'Waltz.mid'");
    EXPECT_FLOAT_EQ(host.messageSeconds, 5.0f);
    EXPECT_TRUE(modified.load());
}

TEST_F(SongToolsTest, ADifferentTempoIsAskedAndEachAnswerApplied)
{
    WriteMIDIFile("Waltz.mid", 3, 90.0);
    const struct
    {
        int32_t answer;
        float tempo;
        int32_t beats;
    } answers[] = {{kAlertCancel, 120.0f, 4}, {kAlertOK, 90.0f, 3}};
    // Cancel does not stop the import here: it keeps the song's 4/4 at 120, while OK takes the
    // file's 3/4 at 90. A part is added first in each round because an empty song would not be
    // asked.
    for (const auto& a : answers)
    {
        world.sequencer.SetTempo(120.0f);
        world.sequencer.SetBeatsPerBar(4);
        const cPatternInstance* first = AddPart();
        Import("Waltz.mid");
        ASSERT_TRUE(host.IsAlertShown());
        EXPECT_EQ(host.AlertTitle(), "Tempo/Time Signature");
        EXPECT_STREQ(host.alert->firstLine.CStr(), "The current song is 4/4 120.0 BPM but the file");
        EXPECT_STREQ(host.alert->secondLine.CStr(), "is 3/4 90.0 BPM.  Which would you like to use?");
        EXPECT_STREQ(host.alert->GetButton(kAlertCancel)->GetName(), "4/4 120.0 BPM");
        EXPECT_STREQ(host.alert->GetButton(kAlertOK)->GetName(), "3/4 90.0 BPM");
        ClickAlertButton(a.answer);
        Frame(3);
        EXPECT_NEAR(gTransport.tempo.load(), a.tempo, 0.001f);
        EXPECT_EQ(gTransport.beatsPerBar.load(), a.beats);
        EXPECT_EQ(roll->GetModel().GetStepCount(), 0) << "the history is cleared";
        EXPECT_EQ(roll->GetModel().FindView(first)->selection, nullptr) << "only the new parts are selected";
        EXPECT_EQ(MIDIPanel()->GetMode(), cSongToolsPanelMIDIFile::kIdle);
    }
}

TEST_F(SongToolsTest, ATempoATenthApartIsNotAsked)
{
    // With a part in the song the question could come; it does not, because 120.1 differs from 120
    // by only a tenth.
    AddPart();
    WriteMIDIFile("Close.mid", 4, 120.1);
    Import("Close.mid");
    EXPECT_FALSE(host.IsAlertShown());
    EXPECT_EQ(host.LastMessage(), "Imported 'Close.mid'");
}

TEST_F(SongToolsTest, ADamagedFileFailsWithTheReadersReason)
{
    // The header announces 6 bytes of data and the file ends after 2 of them.
    WriteFile("Broken.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
    Import("Broken.mid");
    ASSERT_TRUE(host.IsAlertShown());
    EXPECT_EQ(host.AlertTitle(), "Import Failed");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Could not read this MIDI file.");
    EXPECT_EQ(MIDIPanel()->GetMode(), cSongToolsPanelMIDIFile::kIdle);
    EXPECT_EQ(roll->GetModel().GetViewCount(), 0);
}

// The import that cannot hold the whole file says what it left out once the
// song shows what came in.
TEST_F(SongToolsTest, AFileLongerThanASongHoldsIsImportedWithAnAlertOfWhatWasLeftOut)
{
    WriteFile("Long.mid", MIDIFileOfShortNotes(836, 1));
    Import("Long.mid");
    EXPECT_EQ(host.LastMessage(), "Imported 'Long.mid'");
    ASSERT_TRUE(host.IsAlertShown());
    EXPECT_EQ(host.AlertTitle(), "Part of the MIDI File Left Out");
    // The two lines are joined so that the checks do not depend on where the text breaks.
    const std::string lines = std::string(host.alert->firstLine.CStr()) + " " + host.alert->secondLine.CStr();
    EXPECT_NE(lines.find("Imported bars 1-500 of 836:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("a song holds at most 500 bars at this metre."), std::string::npos) << lines;
    // 500 of the 836 bars come in, which is 500 * 1024 = 512000 ticks in 4/4.
    EXPECT_EQ(world.sequencer.GetTrackList()->GetSongLength(), 500 * kBar);
    EXPECT_EQ(MIDIPanel()->GetMode(), cSongToolsPanelMIDIFile::kIdle);
}

TEST_F(SongToolsTest, AnImportWithHistoryWarnsFirst)
{
    AddPart();
    roll->GetModel().SelectAll();
    roll->GetModel().DuplicateSelected();
    // The current step is 0, the first, once the copy is made, so there is a history to lose. The
    // warning comes before the file browser, which is why Cancel leaves requests empty.
    ASSERT_EQ(roll->GetModel().GetCurrentStep(), 0);
    Open();
    Press(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kImport));
    Frame();
    ASSERT_TRUE(host.IsAlertShown());
    EXPECT_EQ(host.AlertTitle(), "Import MIDI File");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Importing a MIDI file will clear your undo history.");
    ClickAlertButton(kAlertCancel);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(MIDIPanel()->GetMode(), cSongToolsPanelMIDIFile::kIdle);
}

TEST_F(SongToolsTest, ExportProposesAFreeNameAndShowsTheFolder)
{
    Open();
    ShowTab(cSongToolsUI::kTabMIDIFile);
    EXPECT_FALSE(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kExport)->IsEnabled()) << "no parts";
    AddPart();
    for (const char* proposed : {"User/MIDI Files/Untitled.mid", "User/MIDI Files/Untitled-02.mid"})
    {
        // Opened anew so that the panel sees the part; in the second round the name Untitled.mid
        // is taken by the first export, so the proposal becomes Untitled-02.mid.
        Open();
        ShowTab(cSongToolsUI::kTabMIDIFile);
        ASSERT_TRUE(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kExport)->IsEnabled());
        Press(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kExport));
        ASSERT_EQ(host.requests.back().fileName, proposed);
        EXPECT_TRUE(host.requests.back().save);
        host.AnswerFile(proposed);
        Frame(3);
        ASSERT_TRUE(host.IsAlertShown());
        const std::string name = std::filesystem::path(proposed).filename().string();
        EXPECT_EQ(host.AlertTitle(), "Exported '" + name + "'");
        EXPECT_EQ(std::string(host.alert->firstLine.CStr()), "File was saved to 'MIDI Files/" + name + "'.");
        // This button opens the folder, once in each round, which is counted after the loop.
        ClickAlertButton(kAlertOther);
    }
    ASSERT_EQ(host.openedFolders.size(), 2u);
    EXPECT_TRUE(host.openedFolders.back().ends_with("/User/MIDI Files/")) << host.openedFolders.back();
}

// An export into a folder the user may not write says why and what helps,
// as a save does, never only that it failed, and the error output says it
// once; nothing is left in the folder.
TEST_F(SongToolsTest, AnExportIntoAFolderTheUserMayNotWriteSaysWhyAndWhatHelpsOnce)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    AddPart();
    const std::filesystem::path folder = Doc() / "User" / "MIDI Files";
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Open();
    ShowTab(cSongToolsUI::kTabMIDIFile);
    Press(MIDIPanel()->GetButton(cSongToolsPanelMIDIFile::kExport));
    testing::internal::CaptureStderr();
    {
        // File modes do not hold back root, so those rights are put off while the export runs and
        // given back at the end of the block, before the folder is made writable again.
        const cWithoutRootsRights user;
        host.AnswerFile("User/MIDI Files/Rock On.mid");
        Frame(3);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the first ASSERT, which could end the test early and leave the folder locked
    // against its own removal.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(host.IsAlertShown());
    EXPECT_EQ(host.AlertTitle(), "Export Failed");
    EXPECT_EQ(std::string(host.alert->firstLine.CStr()), "Couldn't write into 'MIDI Files': Permission denied.");
    EXPECT_EQ(std::string(host.alert->secondLine.CStr()), "Choose another folder, or make this one writable.");
    EXPECT_EQ(said, "Quilwright: couldn't write the MIDI file " + (folder / "Rock On.mid").string() +
                        ": Permission denied\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(MIDIPanel()->GetMode(), cSongToolsPanelMIDIFile::kIdle);
}
} // namespace
