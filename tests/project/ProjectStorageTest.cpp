/*
 * Saves, loads and exports projects on a real file system and checks both the files left behind
 * and the state of the project record. Save writes the record into a folder as one of the
 * generations, and Load replaces the fixture's record by a fresh one read from there, so what is
 * checked after a load has come through the files. Failures are provoked by damaging files, by
 * putting folders or files in the way, or through switches on the Kest package. A refused or
 * failed operation must give its reason in the error text and leave earlier files as they were.
 * The tests share the fixture's project, sequencer and slots, so those with several cases clear
 * the folder before each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>
#include <thread>
#include <unistd.h>

#include "LockOfAnotherRun.h"
#include "AutoSaveSlots.h"
#include "ProjectFixture.h"
#include "RecordingHost.h"
#include "XmlQuery.h"
#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "project/ProjectSlots.h"
#include "sequencer/MIDIFileBytes.h"
#include "sequencer/TrackList.h"
#include "base/RecoveryFiles.h"

namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

// The entries a save leaves in a project folder, names only: the lock of
// the project open here, or of a save at work in it, is no document.
std::set<std::string> Listing(const std::string& docPath)
{
    // Names are relative to the folder, and a subfolder is an entry of its own beside its
    // contents. The set makes comparisons independent of the order in which the file system lists
    // them.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Native(docPath)))
        if (entry.path().filename() != kProjectLockName && entry.path().filename() != kCommitLockName)
            names.insert(fs::relative(entry.path(), Native(docPath)).string());
    return names;
}

class cProjectStorageTest : public cProjectFixture
{
protected:
    static bool Save(cProject& p, const char* folder, bool autoSave = false)
    {
        return p.Save(cGenString(folder), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
    }
    // A fresh record, as the load job finds it after the page's deactivation.
    bool Load(const char* path, eGeneration generation = eGeneration::kLastSave)
    {
        // The fixture's record is replaced, which destroys the one before. A reference obtained
        // from an earlier NewProject must not be used after this, so the tests go on with project
        // instead.
        project = std::make_unique<cProject>();
        // Any result other than kLoaded counts as a failure here; the reason is then in the new
        // record's error text.
        return project->Load(cGenString(path), generation) == eLoadResult::kLoaded;
    }
    static std::string SaveVersionOf(const std::string& docPath)
    {
        // The version comes back as text, and as an empty string when the attribute is missing, so
        // a file without one fails the comparison.
        return XPath(Native(docPath), "string(/Root/@SaveVersion)");
    }
};

TEST_F(cProjectStorageTest, ASavedProjectLoadsBackWithItsSong)
{
    cRecordingHost host;
    cProject& p = NewProject("User/Projects/Untitled-01.prj");
    sequencer->SetTempo(133.0f);
    p.SetTranspose(4);
    // 0.125 has an exact binary form, so the level can be compared for equality after its trip
    // through the file.
    StandIn(2)->Module().level = 0.125f;
    // Set by hand, so that the cleared flag after the save is the save's own doing.
    p.SetModified(true);
    ASSERT_TRUE(Save(p, "User/Projects/Untitled-01.prj")) << p.GetErrorText().CStr();
    EXPECT_FALSE(p.IsModified());
    // A first save has nothing to keep as a backup, so no .bak file appears yet.
    EXPECT_EQ(Listing("User/Projects/Untitled-01.prj"),
              (std::set<std::string>{"Package.prj", "Package.sng", "Save.manifest"}));
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Saving sound banks", "Saving project", "Saving song"}));

    // The sequencer outlives the project record. Moving its tempo away from 133 makes sure that
    // the 133 found after the load was read from the song file.
    sequencer->SetTempo(90.0f);
    host.statusTexts.clear();
    ASSERT_TRUE(Load("User/Projects/Untitled-01.prj")) << project->GetErrorText().CStr();
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Loading sound banks", "Loading project", "Loading song"}));
    EXPECT_STREQ(project->GetName().CStr(), "Untitled-01");
    EXPECT_FLOAT_EQ(gTransport.tempo.load(), 133.0f);
    EXPECT_EQ(project->GetTranspose(), 4);
    EXPECT_EQ(StandIn(2)->Module().level, 0.125f);
    EXPECT_FALSE(project->IsModified());
    // Loading only fills the record; activating it is a separate step.
    EXPECT_FALSE(project->IsActive());
}

TEST_F(cProjectStorageTest, SavesKeepAGenerationAndAutoSavesGoBeside)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    // Each save's record of what it wrote, and of the save before.
    EXPECT_EQ(Listing("User/Projects/Song.prj"),
              (std::set<std::string>{"Package.prj", "Package.prj.bak", "Package.sng", "Package.sng.bak",
                                     "Save.manifest", "Save.manifest.bak"}));
    // The version runs on through both kinds of save. The two saves so far make 2, the two
    // auto-saves below make 3 and 4, and the normal save after them makes 5.
    EXPECT_EQ(SaveVersionOf("User/Projects/Song.prj/Package.prj"), "2");

    // An auto-save leaves the saved files alone and counts too: a folder of
    // its own in "Auto-saved".
    p.SetModified(true);
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj", true));
    // Looks up the auto-save's folder name anew on each call, because the name changes from one
    // auto-save to the next. A name kept from before would point to a folder that is gone.
    const auto slot = [] {
        return std::filesystem::path(AutoSaveSlots::SlotOf(Native("User/Projects/Song.prj"))).filename().string();
    };
    EXPECT_EQ(SaveVersionOf("User/Projects/Song.prj/Package.prj"), "2");
    EXPECT_EQ(SaveVersionOf("User/Projects/Song.prj/Auto-saved/" + slot() + "/Package.prj.as"), "3");
    EXPECT_TRUE(Exists("User/Projects/Song.prj/Auto-saved/" + slot() + "/Package.sng.as"));
    // The next replaces it, with its manifest.
    const std::string first = slot();
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj", true));
    EXPECT_NE(slot(), first);
    const std::string in = "Auto-saved/" + slot();
    // One auto-save folder is left, not two, and its files carry .as while its manifest has a name
    // of its own. The backups of the normal saves are untouched by either auto-save.
    EXPECT_EQ(Listing("User/Projects/Song.prj"),
              (std::set<std::string>{"Package.prj", "Package.prj.bak", "Package.sng", "Package.sng.bak",
                                     "Save.manifest", "Save.manifest.bak", "Auto-saved", in, in + "/Package.prj.as",
                                     in + "/Package.sng.as", in + "/AutoSave.manifest"}));

    // The next normal save stands for it: it goes.
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    EXPECT_EQ(SaveVersionOf("User/Projects/Song.prj/Package.prj"), "5");
    EXPECT_EQ(Listing("User/Projects/Song.prj"),
              (std::set<std::string>{"Package.prj", "Package.prj.bak", "Package.sng", "Package.sng.bak",
                                     "Save.manifest", "Save.manifest.bak"}));
}

TEST_F(cProjectStorageTest, LoadsFallBackAlongTheirGenerations)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    // The transpose value marks the generation: 1 goes into the first save, 2 into the second, 3
    // into the auto-save. The second save turns the first into the .bak files, so kSaveBefore must
    // bring back 1.
    p.SetTranspose(1);
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    p.SetTranspose(2);
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    p.SetTranspose(3);
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj", true));
    const struct
    {
        eGeneration generation;
        int32_t transpose;
    } cases[] = {{eGeneration::kLastSave, 2}, {eGeneration::kSaveBefore, 1}, {eGeneration::kAutoSave, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.generation));
        ASSERT_TRUE(Load("User/Projects/Song.prj", c.generation)) << project->GetErrorText().CStr();
        EXPECT_EQ(project->GetTranspose(), c.transpose);
        // Whichever generation was read, the project keeps the plain folder as its path and a name
        // without any suffix, so its next save goes to the usual place.
        EXPECT_STREQ(project->GetPath().CStr(), "User/Projects/Song.prj");
        EXPECT_STREQ(project->GetName().CStr(), "Song");
    }
    // Without its main file a folder still loads in the normal mode from
    // the backup; never from the auto-save, which is taken whole or not.
    fs::remove(Native("User/Projects/Song.prj/Package.prj"));
    ASSERT_TRUE(Load("User/Projects/Song.prj"));
    EXPECT_EQ(project->GetTranspose(), 1);
    fs::remove(Native("User/Projects/Song.prj/Package.prj.bak"));
    // The auto-save with transpose 3 is still in the folder at this point, and the load must fail
    // all the same.
    EXPECT_FALSE(Load("User/Projects/Song.prj"));
    EXPECT_STREQ(project->GetErrorText().CStr(), "The project file could not be opened.");
}

TEST_F(cProjectStorageTest, LoadsThatFailSayWhy)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    const struct
    {
        const char* what;
        // Runs on a folder that has just been saved intact, and spoils one thing in it.
        std::function<void()> damage;
        const char* error;
    } cases[] = {
        {"no project file",
         [] { fs::rename(Native("User/Projects/Song.prj/Package.prj"), Native("User/Projects/Song.prj/Old")); },
         "The project file could not be opened."},
        {"a damaged project file", [] { WriteText(Native("User/Projects/Song.prj/Package.prj"), "<Root"); },
         "The project file is corrupted."},
        {"a newer project file",
         [] { WriteText(Native("User/Projects/Song.prj/Package.prj"), "<Root FileVersion=\"7.0\"/>"); },
         "This project was saved with a newer version of Quilwright."},
        {"no song", [] { fs::remove(Native("User/Projects/Song.prj/Package.sng")); }, "The song file is missing."},
        // Garbage whose first bytes read as a huge version is no newer song.
        {"a garbage song",
         [] { WriteText(Native("User/Projects/Song.prj/Package.sng"), std::string("\xff\xff\xff\x7f", 4) + "junk"); },
         "Song file is damaged."},
        {"no song and an unreadable MIDI file",
         [] {
             // With Package.sng gone the load turns to Package.mid. The text begins with MThd, the
             // mark of a MIDI file's header, but no valid header follows, so the message has to
             // report both the missing song and the unreadable substitute.
             fs::remove(Native("User/Projects/Song.prj/Package.sng"));
             WriteText(Native("User/Projects/Song.prj/Package.mid"), "MThd but not really");
         },
         "The song file is missing; 'Package.mid': Could not read this MIDI file."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case, so damage from the one before cannot answer for
        // this one.
        RemoveAfterLettingGo("User/Projects/Song.prj");
        NewProject("User/Projects/Song.prj");
        // Saved exactly once: a second save would leave .bak files, and the load could fall back
        // on them and hide the damage.
        ASSERT_TRUE(Save(*project, "User/Projects/Song.prj"));
        c.damage();
        EXPECT_FALSE(Load("User/Projects/Song.prj"));
        EXPECT_STREQ(project->GetErrorText().CStr(), c.error);
    }
}

// A folder that holds no save yet, a New the program never saved (killed
// before its first save), opens as the new project of its name, as New
// made it, held from then on, and its first save goes there. A folder that
// holds anything of the user's is no new project: it does not open.
TEST_F(cProjectStorageTest, AFolderThatHoldsNoSaveYetOpensAsTheNewProjectOfItsName)
{
    constexpr char kFresh[] = "User/Projects/Fresh.prj";
    const struct
    {
        const char* what;
        // Null leaves the folder empty.
        const char* file;
        const char* text;
        // A lock alone does not count as content, so the second row opens just like the empty
        // folder. Any other file, even one that has nothing to do with a project, makes the load
        // refuse.
        bool opens;
    } rows[] = {
        {"nothing at all", nullptr, nullptr, true},
        {"the lock a killed run left", kProjectLockName, "process 4711\nhost far.example\nsince 1000000000\n", true},
        {"a file of the user's", "notes.txt", "mine", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        RemoveAfterLettingGo(kFresh);
        fs::create_directories(Native(kFresh));
        if (row.file)
            WriteText(Native(std::string(kFresh) + "/" + row.file), row.text);
        // Set to a value the check below does not accept, so that the 1 must come from this load
        // and not from an earlier row.
        kest->lastFresh = -1;
        ASSERT_EQ(Load(kFresh), row.opens) << project->GetErrorText().CStr();
        if (!row.opens)
        {
            EXPECT_STREQ(project->GetErrorText().CStr(), "The project file could not be opened.");
            // A refused folder is left as it was found, with the user's file unchanged.
            EXPECT_EQ(ReadText(Native(std::string(kFresh) + "/notes.txt")), "mine");
            continue;
        }
        EXPECT_STREQ(project->GetPath().CStr(), kFresh);
        EXPECT_STREQ(project->GetName().CStr(), "Fresh");
        EXPECT_FALSE(project->IsModified());
        EXPECT_TRUE(project->GetLoadWarning().IsEmpty()) << project->GetLoadWarning().CStr();
        EXPECT_EQ(kest->lastFresh, 1) << "not the project New makes";
        // Slot 5 is the last of the default slots, so finding Kest 4 there shows that the whole
        // default set was built.
        ASSERT_NE(Slot(5), nullptr);
        EXPECT_STREQ(Slot(5)->GetName(), "Kest 4");
        // Plays a second run that tries to take the folder, which must fail while this project
        // holds it. The result is a temporary, gone again before the save that follows.
        EXPECT_FALSE(HoldAsAnotherRun(Native(kFresh)).IsHeld()) << "not held from its opening";
        ASSERT_TRUE(Save(*project, kFresh)) << project->GetErrorText().CStr();
        EXPECT_TRUE(Exists(std::string(kFresh) + "/Package.prj"));
    }
}

// A bank that does not load fails nothing else: the project file and the
// song load, the warning says what opened in the bank's place, and the
// project counts as changed, so that Save keeps what opened.
TEST_F(cProjectStorageTest, ABankThatDoesNotLoadLeavesTheRestOfTheProjectLoaded)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    p.SetTranspose(5);
    cSequencer::GetInstance()->SetTempo(133.0f);
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    // The load of the bank fails for as long as this text is set. The warning expected below has
    // its own wording and does not pass this text on.
    kest->loadError = "Couldn't load the sound bank 'Kest.bnk': Kest bank file is not the expected size.";
    ASSERT_TRUE(Load("User/Projects/Song.prj")) << project->GetErrorText().CStr();
    EXPECT_EQ(project->GetTranspose(), 5);
    EXPECT_EQ(gTransport.tempo.load(), 133.0f);
    EXPECT_STREQ(project->GetLoadWarningTitle().CStr(), "Sound Bank Not Loaded");
    EXPECT_STREQ(project->GetLoadWarning().CStr(), "'Kest' didn't load, so the Project bank opened empty: its presets "
                                                   "play a plain sound. Save keeps this version.");
    EXPECT_TRUE(project->IsModified());
    // Nothing was saved in between, so the files are still those of the first save. With the error
    // lifted they load without a warning and unmodified, which ties both effects to the failed
    // bank.
    kest->loadError = nullptr;
    ASSERT_TRUE(Load("User/Projects/Song.prj"));
    EXPECT_TRUE(project->GetLoadWarning().IsEmpty());
    EXPECT_FALSE(project->IsModified());
}

// A folder whose song is only its MIDI file loads with what the song has
// room for, and the load's warning says what was left out.
TEST_F(cProjectStorageTest, AMIDISongLongerThanASongHoldsIsLoadedWithAWarning)
{
    NewProject("User/Projects/Long.prj");
    // The save supplies the project file that a load needs. Removing only the song afterwards
    // leaves the MIDI file as the one source for it.
    ASSERT_TRUE(Save(*project, "User/Projects/Long.prj"));
    fs::remove(Native("User/Projects/Long.prj/Package.sng"));
    // 836 bars against room for 500: bars 1 to 500 are imported and the last 336 are left out.
    const std::vector<uint8_t> bytes = MIDIFileOfShortNotes(836, 1);
    WriteText(Native("User/Projects/Long.prj/Package.mid"), std::string(bytes.begin(), bytes.end()));

    ASSERT_TRUE(Load("User/Projects/Long.prj")) << project->GetErrorText().CStr();
    EXPECT_STREQ(project->GetLoadWarningTitle().CStr(), "Part of the MIDI File Left Out");
    EXPECT_STREQ(project->GetLoadWarning().CStr(),
                 "Imported bars 1-500 of 836: a song holds at most 500 bars at this metre.");
    // A bar of this metre is 1024 units long, so the full song measures 500 * 1024 = 512000.
    EXPECT_EQ(cSequencer::GetInstance()->GetTrackList()->GetSongLength(), 500 * 1024);
    // The instrument the import put into the channel's slot took the place
    // of the one it replaced on the desk too.
    cMixer* mixer = GetMixer();
    // Still five inputs: the import replaced an instrument and did not add one, and channel i must
    // again belong to slot i + 1.
    ASSERT_EQ(mixer->GetInputCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(mixer->GetChannel(i)->owner, Slot(i + 1));
}

TEST_F(cProjectStorageTest, ASaveUnderANewNameTakesEverySampleAlong)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    // Three samples lie in the project folder, one of them used by no instrument and one in a
    // subfolder, and a fourth lies outside. Each gets a different number, so that a mixed-up copy
    // would show.
    WriteWav(Native("User/Projects/Song.prj/Kick.wav"), 100);
    WriteWav(Native("User/Projects/Song.prj/Unused.wav"), 200);
    WriteWav(Native("User/Projects/Song.prj/Drums/Snare.wav"), 300);
    WriteWav(Native("User/Samples/Hat.wav"), 400);
    StandIn(2)->Module().samplePath.AssignCStr("User/Projects/Song.prj/Kick.wav");
    StandIn(3)->Module().samplePath.AssignCStr("User/Projects/Song.prj/Drums/Snare.wav");
    StandIn(4)->Module().samplePath.AssignCStr("User/Samples/Hat.wav");
    // Keeps one sample loaded across the save, because a sample already in memory must learn its
    // new path too and not just the instruments that name it.
    cSample* loaded = cSample::Load("User/Projects/Song.prj/Drums/Snare.wav", 0);
    ASSERT_NE(loaded, nullptr);

    ASSERT_TRUE(Save(p, "User/Projects/Take 2.prj")) << p.GetErrorText().CStr();
    EXPECT_STREQ(p.GetPath().CStr(), "User/Projects/Take 2.prj");
    EXPECT_STREQ(p.GetName().CStr(), "Take 2");
    for (const char* file : {"Kick.wav", "Unused.wav", "Drums/Snare.wav"})
        EXPECT_EQ(ReadText(Native(std::string("User/Projects/Take 2.prj/") + file)),
                  ReadText(Native(std::string("User/Projects/Song.prj/") + file)))
            << file;
    // A sample from outside the project folder is not copied; the instrument goes on naming it
    // where it is.
    EXPECT_FALSE(Exists("User/Projects/Take 2.prj/Hat.wav"));
    EXPECT_STREQ(StandIn(3)->Module().samplePath.CStr(), "User/Projects/Take 2.prj/Drums/Snare.wav");
    EXPECT_STREQ(loaded->GetPath(), "User/Projects/Take 2.prj/Drums/Snare.wav");
    const std::string file = Native("User/Projects/Take 2.prj/Package.prj");
    // XPath counts from 1, so Instr[3] is the instrument in slot 2. This first save into a new
    // folder writes the sample's full path with a leading slash; one in the project's own folder
    // becomes relative with the next save.
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[3]/AM/@Sample)"), "/User/Projects/Take 2.prj/Kick.wav");
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[5]/AM/@Sample)"), "/User/Samples/Hat.wav");

    // The next save into the folder itself stores them relative; it loads with every sample.
    ASSERT_TRUE(Save(p, "User/Projects/Take 2.prj"));
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[4]/AM/@Sample)"), "Drums/Snare.wav");
    // Gives up the test's own hold on the sample before the project is loaded again.
    loaded->Release();
    // With the old folder gone, nothing in the new one can still be read from there.
    fs::remove_all(Native("User/Projects/Song.prj"));
    ASSERT_TRUE(Load("User/Projects/Take 2.prj"));
    EXPECT_STREQ(StandIn(3)->Module().samplePath.CStr(), "User/Projects/Take 2.prj/Drums/Snare.wav");
    EXPECT_TRUE(Exists("User/Projects/Take 2.prj/Drums/Snare.wav"));
}

TEST_F(cProjectStorageTest, ASaveIntoAFolderInsideTheProjectCopiesOnlyWhatMoves)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    WriteWav(Native("User/Projects/Song.prj/Kick.wav"));
    WriteWav(Native("User/Projects/Song.prj/Loose.wav"));
    StandIn(2)->Module().samplePath.AssignCStr("User/Projects/Song.prj/Kick.wav");
    // The target lies inside the folder being copied from. Only Kick.wav, which an instrument
    // uses, goes along; Loose.wav stays behind, unlike the unused sample in a save to a folder
    // beside the project.
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj/Inner.prj")) << p.GetErrorText().CStr();
    EXPECT_EQ(Listing("User/Projects/Song.prj/Inner.prj"),
              (std::set<std::string>{"Kick.wav", "Package.prj", "Package.sng", "Save.manifest"}));
}

TEST_F(cProjectStorageTest, ASaveThatLosesAnyFileSaysSoAndStaysModified)
{
    const struct
    {
        const char* what;
        const char* folder;
        // Runs after a good save and after the changes, just before the save that has to fail.
        // Most cases put a folder where a file belongs or a file where a folder belongs.
        std::function<void()> obstruct;
        // Null accepts any error text as long as there is one.
        const char* error;
        // Tells whether the project has already taken the target folder as its own when the
        // failure comes. It matters where the two folders differ: a blocked folder leaves the
        // project in Song.prj, while a failed sample copy leaves it in Copy.prj.
        bool pathMoves;
    } cases[] = {
        {"the folder", "User/Projects/Blocked.prj",
         [] { WriteText(Native("User/Projects/Blocked.prj"), "a file in the way"); },
         "Couldn't create a folder for the project: a file of its name is in the way.", false},
        {"the banks", "User/Projects/Song.prj", [this] { kest->saves = false; }, "Failed to save sound banks", true},
        {"the project file", "User/Projects/Song.prj",
         [] {
             // The file has to go first, since a folder cannot be created over a file of the same
             // name.
             fs::remove(Native("User/Projects/Song.prj/Package.prj"));
             fs::create_directories(Native("User/Projects/Song.prj/Package.prj"));
         },
         "Failed to save project file", true},
        {"a sample", "User/Projects/Copy.prj",
         [] { fs::create_directories(Native("User/Projects/Copy.prj/Kick.wav/in the way")); },
         "Couldn't copy sample 'Kick.wav'", true},
        {"the song", "User/Projects/Song.prj",
         [] {
             fs::remove(Native("User/Projects/Song.prj/Package.sng"));
             // The extra level keeps the folder from being empty, so a plain remove cannot clear
             // it out of the way.
             fs::create_directories(Native("User/Projects/Song.prj/Package.sng/in the way"));
         },
         nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears all projects and not just one, because the cases leave their obstacles in
        // different folders.
        RemoveAfterLettingGo("User/Projects");
        // The case of the banks turns this off. It must be on again before the good save below, or
        // every later case would stop there.
        kest->saves = true;
        cProject& p = NewProject("User/Projects/Song.prj");
        WriteWav(Native("User/Projects/Song.prj/Kick.wav"));
        // A save before, so a failed one has files to leave as they were.
        ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
        // This local holds the file's text and hides the fixture's project of the same name; the
        // record is reached through p in this loop.
        const std::string project = ReadText(Native("User/Projects/Song.prj/Package.prj"));
        const std::string song = ReadText(Native("User/Projects/Song.prj/Package.sng"));
        // Tempo and transpose now differ from what is on disk, so a file written by the failed
        // save would not match the text read above.
        p.SetTranspose(4);
        cSequencer::GetInstance()->SetTempo(171.0f);
        p.SetModified(true);
        c.obstruct();
        EXPECT_FALSE(Save(p, c.folder));
        // Nothing of the failed save replaced a file of the folder.
        if (fs::is_regular_file(Native("User/Projects/Song.prj/Package.prj")))
        {
            // Compared only if it is still a regular file: in the case of the project file the
            // obstacle itself has taken its place.
            EXPECT_EQ(ReadText(Native("User/Projects/Song.prj/Package.prj")), project);
        }
        if (fs::is_regular_file(Native("User/Projects/Song.prj/Package.sng")))
        {
            EXPECT_EQ(ReadText(Native("User/Projects/Song.prj/Package.sng")), song);
        }
        // No journal may stay in the target folder after the failure.
        EXPECT_FALSE(Exists(std::string(c.folder) + "/Commit.journal"));
        if (c.error)
            EXPECT_STREQ(p.GetErrorText().CStr(), c.error);
        else
            EXPECT_FALSE(p.GetErrorText().IsEmpty());
        EXPECT_TRUE(p.IsModified());
        EXPECT_STREQ(p.GetPath().CStr(), c.pathMoves ? c.folder : "User/Projects/Song.prj");
    }
    kest->saves = true;
}

// A save while another save of the folder is at work (another instance, or
// the exit's auto-save beside a save job) is refused in the program's own
// words, changes no file and leaves the project modified; once the other
// save has ended it goes through.
TEST_F(cProjectStorageTest, ASaveWhileAnotherSaveOfTheFolderIsAtWorkIsRefusedAndChangesNothing)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    const std::set<std::string> files = Listing("User/Projects/Song.prj");
    const std::string before = ReadText(Native("User/Projects/Song.prj/Package.prj"));
    p.SetTranspose(4);
    p.SetModified(true);
    // Two signals keep the threads in step: holding says that the other save has begun, ended lets
    // it finish.
    std::promise<void> holding, ended;
    std::future<void> held = holding.get_future();
    std::thread other([&, end = ended.get_future()] {
        // The group stands for the other save. It is at work from its construction until the
        // thread's function returns and destroys it.
        cCommitGroup group(Native("User/Projects/Song.prj").c_str());
        holding.set_value();
        end.wait();
    });
    // Without this wait the saves below could run before the group exists and go through.
    held.wait();
    for (const bool autoSave : {false, true})
    {
        SCOPED_TRACE(autoSave ? "auto-save" : "save");
        // The checks in this loop let the test run on when they fail. Leaving early would destroy
        // the thread object while it is still joinable, and that ends the whole program.
        EXPECT_FALSE(Save(p, "User/Projects/Song.prj", autoSave));
        EXPECT_STREQ(p.GetErrorText().CStr(),
                     "Another save of 'Song' is at work at this moment: try again once it has ended.");
        EXPECT_EQ(Listing("User/Projects/Song.prj"), files);
        EXPECT_EQ(ReadText(Native("User/Projects/Song.prj/Package.prj")), before);
        EXPECT_TRUE(p.IsModified());
    }
    // Must come before the join, because the thread waits for this signal and the join would
    // otherwise never return.
    ended.set_value();
    other.join();
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj")) << p.GetErrorText().CStr();
    // The transpose of 4 was refused twice and reaches the file only now.
    EXPECT_NE(ReadText(Native("User/Projects/Song.prj/Package.prj")), before);
    EXPECT_FALSE(p.IsModified());
}

// A save must name its folder: without one it would lie loose in the
// documents folder, beside the settings, where no start finds it. The
// project keeps its name, its folder and its changes.
TEST_F(cProjectStorageTest, ASaveWithoutAProjectFolderIsRefusedAndWritesNothing)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    p.SetTranspose(4);
    p.SetModified(true);
    // An empty path lists the whole documents folder, so a stray file is noticed wherever it
    // lands.
    const std::set<std::string> documents = Listing("");
    // Each kind of save is tried with five folders. The first two have no project name, ".." and
    // "." name a folder above or the documents folder itself, and "Song.prj/../x.prj" is refused
    // although it would resolve to a proper name, because it climbs on the way.
    for (const bool autoSave : {false, true})
        for (const char* folder : {"", "User/Projects/", "User/Projects/..", "User/Projects/Song.prj/../x.prj", "."})
        {
            SCOPED_TRACE(std::string(folder) + (autoSave ? " (auto-save)" : ""));
            EXPECT_FALSE(Save(p, folder, autoSave));
            EXPECT_STREQ(p.GetErrorText().CStr(),
                         "The project has no folder to save into: choose a name with Save As.");
            EXPECT_EQ(Listing(""), documents);
            // The good folder from the first save is kept, so a later save can still go there.
            EXPECT_STREQ(p.GetPath().CStr(), "User/Projects/Song.prj");
            EXPECT_STREQ(p.GetName().CStr(), "Song");
            EXPECT_TRUE(p.IsModified());
        }
}

TEST_F(cProjectStorageTest, AnExportStandsAloneAndLeavesTheProjectAsItWas)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(Save(p, "User/Projects/Song.prj"));
    // Two different files share the name Kick.wav, one in the project and one in the user's
    // samples, and the numbers make their contents differ.
    WriteWav(Native("User/Projects/Song.prj/Kick.wav"), 1);
    WriteWav(Native("User/Samples/Kick.wav"), 2);
    WriteWav(Native("User/Samples/Hat.wav"), 3);
    StandIn(2)->Module().samplePath.AssignCStr("User/Projects/Song.prj/Kick.wav");
    StandIn(3)->Module().samplePath.AssignCStr("User/Samples/Kick.wav");
    StandIn(4)->Module().samplePath.AssignCStr("User/Samples/Hat.wav");
    p.SetModified(true);

    ASSERT_TRUE(p.Export(cGenString("User/Projects/Song-01.prj"))) << p.GetErrorText().CStr();
    EXPECT_STREQ(p.GetPath().CStr(), "User/Projects/Song.prj");
    EXPECT_STREQ(p.GetName().CStr(), "Song");
    // An export does not count as saving: the changes are still unsaved in the project's own
    // folder.
    EXPECT_TRUE(p.IsModified());
    // The new names go into the exported file alone. In the running project the instrument keeps
    // its old path, although the export calls that sample Kick-02.wav.
    EXPECT_STREQ(StandIn(3)->Module().samplePath.CStr(), "User/Samples/Kick.wav");
    // Samples from outside are copied in too, unlike in a save under a new name. There is no
    // manifest and no backup.
    EXPECT_EQ(Listing("User/Projects/Song-01.prj"),
              (std::set<std::string>{"Hat.wav", "Kick-02.wav", "Kick.wav", "Package.prj", "Package.sng"}));
    // Two samples named alike stay two sounds.
    EXPECT_EQ(ReadText(Native("User/Projects/Song-01.prj/Kick-02.wav")), ReadText(Native("User/Samples/Kick.wav")));
    EXPECT_EQ(ReadText(Native("User/Projects/Song-01.prj/Kick.wav")),
              ReadText(Native("User/Projects/Song.prj/Kick.wav")));
    const std::string file = Native("User/Projects/Song-01.prj/Package.prj");
    // All sample names are stored relative to the folder, with no path in front, and that is what
    // lets the folder be moved below.
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[3]/AM/@Sample)"), "Kick.wav");
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[4]/AM/@Sample)"), "Kick-02.wav");
    EXPECT_EQ(XPath(file, "string(/Root/Instruments/Instr[5]/AM/@Sample)"), "Hat.wav");
    // The save before was version 1, and the export is written with the next number.
    EXPECT_EQ(XPath(file, "string(/Root/@SaveVersion)"), "2");

    // Moved anywhere, it loads with every sample.
    fs::rename(Native("User/Projects/Song-01.prj"), Native("User/Projects/Elsewhere.prj"));
    ASSERT_TRUE(Load("User/Projects/Elsewhere.prj"));
    // The load puts the folder it reads from in front of the relative name, so the path follows
    // the rename.
    EXPECT_STREQ(StandIn(3)->Module().samplePath.CStr(), "User/Projects/Elsewhere.prj/Kick-02.wav");
    EXPECT_TRUE(Exists("User/Projects/Elsewhere.prj/Kick-02.wav"));
}

TEST_F(cProjectStorageTest, AnExportThatLosesAFileSaysWhich)
{
    cProject& p = NewProject("User/Projects/Song.prj");
    // A folder in the place of the project file makes writing it fail.
    fs::create_directories(Native("User/Projects/Out.prj/Package.prj"));
    EXPECT_FALSE(p.Export(cGenString("User/Projects/Out.prj")));
    EXPECT_STREQ(p.GetErrorText().CStr(), "Failed to export project file");
    // The first obstacle has to go, or the export would stop at the project file again and never
    // get as far as the song.
    fs::remove_all(Native("User/Projects/Out.prj"));
    fs::create_directories(Native("User/Projects/Out.prj/Package.sng/in the way"));
    EXPECT_FALSE(p.Export(cGenString("User/Projects/Out.prj")));
    EXPECT_FALSE(p.GetErrorText().IsEmpty());
    // Here the obstacle is the target itself: a plain file where the export needs its folder.
    WriteText(Native("User/Projects/File.prj"), "in the way");
    EXPECT_FALSE(p.Export(cGenString("User/Projects/File.prj")));
    EXPECT_STREQ(p.GetErrorText().CStr(),
                 "Couldn't create a folder for the project: a file of its name is in the way.");
}
} // namespace
} // namespace ProjectTest
