#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "OtherRun.h"
#include "ProgramStarts.h"
#include "support/ManualPage.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

// A last save with a document damaged, over the next starts of the real
// program: what each start opens, what it says, and what is left of the
// last save.
namespace DamagedSaveStart
{
using namespace ProgramStarts;

constexpr char kProject[] = "User/Projects/D.prj";
// The first sound of the project's own bank.
const int32_t kSound = cAnalogueSynthPresetStore::MakeId(cAnalogueSynthPresetStore::kProjectBank, 0);

// A save of the project, told by each of its documents: the project file by
// the transpose, the song by the tempo, the bank by its first sound's name.
struct cVersion
{
    int32_t transpose;
    float tempo;
    const char* sound;
};
constexpr cVersion kBefore = {3, 100.0f, "Before"};
constexpr cVersion kLast = {5, 130.0f, "Last"};

using tFiles = std::map<std::string, std::string>;

std::string InProject(const std::string& name) { return InProcessDocuments() + "/" + kProject + "/" + name; }

tFiles FolderFiles()
{
    tFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(InProject("")))
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

cProject* CurrentProject() { return cProjectList::GetInstance()->GetCurrentProject(); }

void Change(const cVersion& version)
{
    CurrentProject()->SetTranspose(version.transpose);
    cSequencer* sequencer = cSequencer::GetInstance();
    {
        cScopedLock lock(sequencer->GetLock());
        sequencer->SetTempo(version.tempo);
    }
    SynthStore().GetSingle(kSound).SetName(version.sound);
    MarkProjectModified();
}

// A returning user's start: the new project saved as D twice, first as the
// version before, then as the last.
void SaveTwice()
{
    SaveAtAReturningUsersStart(kProject, [] {
        Change(kBefore);
        if (!CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave))
            return false;
        Change(kLast);
        return CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave);
    });
}

// A returning user's start: the new project saved as D once, as the last
// save, with no save before it.
void SaveOnce()
{
    SaveAtAReturningUsersStart(kProject, [] {
        Change(kLast);
        return CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave);
    });
}

void CutShort(const char* document)
{
    std::filesystem::resize_file(InProject(document), std::filesystem::file_size(InProject(document)) / 2);
}

// What a start opened and said, its alert answered "OK" (or "Auto Save").
struct cStart
{
    std::string path;
    int32_t transpose = 0;
    float tempo = 0.0f;
    std::string sound, bank;
    bool modified = false;
    std::string title, told;
    // Each line of the alert fits the alert whole.
    bool fits = true;
    // Each alert's title, lines and the names of its two answers, in turn.
    std::vector<std::string> alerts;
};

// A damage done to the folder between starts, and the offer it should meet.
struct cDamage
{
    const char* what;
    std::function<void()> damage;
    std::string offer;
};

// The answer that takes what the alert offers: its OK, or else "My Last
// Save" where that is the one answer.
int32_t TakeWhatIsOffered(cWidgetAlert& alert)
{
    return alert.GetButton(kAlertOK)->GetName()[0] != 0 ? kAlertOK : kAlertNo;
}

// One start of the program, each alert answered as answer says; once it has
// settled, what it opened is recorded, and the project saved when asked, or
// changed to the version given, before the window closes.
cStart StartAnswering(const std::function<int32_t(cWidgetAlert&)>& answer, bool save, const cVersion* change = nullptr)
{
    cStart start;
    // The close's questions too go to answer.
    OtherRun::RunStart(
        {[&](cWidgetAlert& alert) {
             start.title = alert.GetName();
             start.told = AlertText(alert);
             start.alerts.push_back(start.title + " | " + start.told + " | " + alert.GetButton(kAlertOK)->GetName() +
                                    " | " + alert.GetButton(kAlertNo)->GetName());
             for (const cGenString* line : {&alert.firstLine, &alert.secondLine})
                 start.fits = start.fits && alert.textFont.GetTextWidth(line->CStr()) <= cWidgetAlert::GetLineWidth();
             return answer(alert);
         },
         [&] {
             cProject* project = CurrentProject();
             start.path = project->GetPath().CStr();
             start.transpose = project->GetTranspose();
             start.tempo = gTransport.tempo.load();
             start.sound = SynthStore().GetSingle(kSound).Name;
             start.bank = HeldProjectBank();
             start.modified = project->IsModified();
             if (save)
             {
                 EXPECT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave))
                     << project->GetErrorText().CStr();
             }
             if (change)
                 Change(*change);
         }});
    return start;
}

cStart Start(bool save, const cVersion* change = nullptr) { return StartAnswering(TakeWhatIsOffered, save, change); }

void ExpectOpened(const cStart& start, const cVersion& version, const std::string& bank)
{
    EXPECT_EQ(start.path, kProject);
    EXPECT_EQ(start.transpose, version.transpose) << "the project file of another save";
    EXPECT_EQ(start.tempo, version.tempo) << "the song of another save";
    EXPECT_EQ(start.sound, version.sound) << "the bank of another save";
    EXPECT_TRUE(start.bank == bank) << "not that save's bank";
}

// The files of the last save, each document under its own name and its
// backup: no start changes them unasked.
tFiles LastSaveFiles()
{
    tFiles files;
    for (const auto& [name, bytes] : FolderFiles())
        if (name.find(".as") == std::string::npos && name.rfind("AutoSave.", 0) != 0)
            files[name] = bytes;
    return files;
}

// The help page tells the alert as the screen shows it: its title and
// lines as it quotes them.
void ExpectTheManualQuotes(const cStart& start)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no help page";
    const std::string sentence = page.SentenceWith(start.title);
    std::vector<std::string> texts = {start.title};
    const size_t split = start.told.find(": ");
    texts.push_back(start.told.substr(0, split + 1));
    texts.push_back(start.told.substr(split + 2));
    EXPECT_EQ(cManualPage::Quotes(sentence), texts) << sentence;
}

// The help page's sentence that holds the offer's first line quotes both
// its lines as the screen shows them.
void ExpectTheManualQuotesTheOffer(const cStart& start)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no help page";
    const std::string first = start.told.substr(0, start.told.find('.') + 1);
    const std::string sentence = page.SentenceWith(first);
    EXPECT_EQ(cManualPage::Quotes(sentence), (std::vector<std::string>{first, start.told.substr(first.size() + 1)}))
        << sentence;
}

// The start's alert told as the screen shows it, each line whole, the help
// page quoting it, and Save lit for what opened in the last save's place.
void ExpectToldAndQuoted(const cStart& start, const std::string& title, const std::string& told)
{
    EXPECT_EQ(start.title, title);
    EXPECT_EQ(start.told, told);
    EXPECT_TRUE(start.fits) << "a line of the alert is cut short";
    ExpectTheManualQuotes(start);
    EXPECT_TRUE(start.modified) << "Save is not lit for what opened in the last save's place";
}

// Each document of the last save cut short in turn (a copy cut off, a sync
// conflict, a failing card). The first start opens the save before whole,
// never beside the last save's other documents, and says in the user's
// words which part was damaged, what was lost and that Save keeps what
// opened; Save is lit, but the save before is on the disk as it opened, so
// the untouched close writes nothing and the next start says the same in
// the same words. Saved, it becomes the last save beside the save before as
// it was, never the damage (kept aside as the ".kept" files), and the start
// after opens it whole without a word.
TEST(DamagedSaveStartTest, ALastSaveDamagedOpensTheSaveBeforeTheSameWayAtEveryStartUntilSavedOverTheNextTwoStarts)
{
    const struct
    {
        const char* document;
        const char* part;
    } documents[] = {{"Package.prj", "project settings are"}, {"Package.sng", "song is"}, {"Kest.bnk", "sounds are"}};
    for (const auto& [document, part] : documents)
    {
        SCOPED_TRACE(document);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        std::filesystem::resize_file(InProject(document), std::filesystem::file_size(InProject(document)) / 2);
        const tFiles damaged = FolderFiles();

        const cStart first = Start(false);
        ExpectOpened(first, kBefore, damaged.at("Kest.bnk.bak"));
        EXPECT_EQ(first.title, "Last Save Damaged");
        EXPECT_EQ(first.told, "Its " + std::string(part) +
                                  " damaged, so the save before opened: the last save's changes are lost. Save keeps "
                                  "this version.");
        EXPECT_TRUE(first.fits) << "a line of the alert is cut short";
        if (std::string(document) == "Package.sng")
            ExpectTheManualQuotes(first);
        EXPECT_TRUE(first.modified) << "Save is not lit for what opened in the last save's place";
        EXPECT_TRUE(FolderFiles() == damaged) << "a start or its untouched close changed the folder";

        SCOPED_TRACE("the next start, saving what opened");
        const cStart next = Start(true);
        ExpectOpened(next, kBefore, damaged.at("Kest.bnk.bak"));
        EXPECT_EQ(next.alerts, first.alerts) << "the same version said otherwise";
        const tFiles saved = FolderFiles();
        EXPECT_TRUE(saved.at(std::string(document) + ".bak") == damaged.at(std::string(document) + ".bak"))
            << "the save kept the damaged document as the save before";
        EXPECT_TRUE(saved.at(std::string(document) + ".kept") == damaged.at(document))
            << "the last save's document was not kept aside";

        SCOPED_TRACE("the start after the save");
        const cStart after = Start(false);
        ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
        EXPECT_FALSE(after.modified);
        EXPECT_EQ(after.title, "");
        EXPECT_EQ(after.told, "");
    }
}

// A last save whose bank does not read, with no save before to open in its
// place (the demo cut short, a project saved once): the rest of it opens,
// its Project bank empty, and the alert says in the user's words what plays
// in the bank's place and that Save keeps this version. What opened counts
// as changed, so Save, lit, ends the alert: the damaged bank is kept as the
// save before, and the next two starts open what was saved without a word.
TEST(DamagedSaveStartTest, ABankNoSaveHoldsIsSaidWithWhatPlaysInItsPlaceAndSaveEndsTheAlertOverTheNextTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveOnce());
    CutShort("Kest.bnk");
    const std::string damaged = ReadBytes(InProject("Kest.bnk"));

    const cStart first = Start(true);
    EXPECT_EQ(first.path, kProject);
    EXPECT_EQ(first.transpose, kLast.transpose);
    EXPECT_EQ(first.tempo, kLast.tempo);
    EXPECT_EQ(first.sound, "<EMPTY>") << "the bank of no save";
    ExpectToldAndQuoted(first, "Sound Bank Not Loaded",
                        "'Kest.bnk' didn't load, so the Project bank opened empty: its presets play a plain sound. "
                        "Save keeps this version.");
    EXPECT_EQ(ReadBytes(InProject("Kest.bnk.bak")), damaged) << "the save did not keep the damaged bank";

    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cStart next = Start(false);
        EXPECT_EQ(next.path, kProject);
        EXPECT_EQ(next.tempo, kLast.tempo);
        EXPECT_EQ(next.sound, "<EMPTY>");
        EXPECT_EQ(next.title, "");
        EXPECT_EQ(next.told, "");
        EXPECT_FALSE(next.modified);
    }
}

// After a last save that did not read whole, what opened in its place and
// is no save on the disk as it is (the rest of a save without its bank) is
// kept by a close that changed nothing, as an auto-save older than that
// last save; what is a save on the disk (the save before, whole) is kept by
// a close only once changed. Either way the next start offers the kept
// version for what it holds, never as a more recent version; taken and
// changed, the close's new auto-save holds it still, and the start after
// offers it in the same words.
TEST(DamagedSaveStartTest, WhatACloseKeptOfADamagedLastSaveIsOfferedForWhatItHoldsOverTheNextTwoStarts)
{
    constexpr cVersion kChanged = {7, 140.0f, "Changed"};
    constexpr cVersion kChangedAgain = {8, 145.0f, "Changed again"};
    const struct
    {
        const char* damaged;
        std::function<void()> save;
        const char* title;
        // What the first start's close changes, where an untouched one
        // keeps nothing; what the next start opens.
        const cVersion* change;
        cVersion opens;
        // The offer's question: the save before is whole where there is one.
        const char* asks;
    } rows[] = {
        {"Package.sng", SaveTwice, "Last Save Damaged", &kChanged, kChanged,
         "Do you wish to load it, or the older save before the last?"},
        {"Kest.bnk",
         SaveOnce,
         "Sound Bank Not Loaded",
         nullptr,
         {kLast.transpose, kLast.tempo, "<EMPTY>"},
         "No save of the project is whole: load the auto saved version."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.damaged);
        ASSERT_NO_FATAL_FAILURE(row.save());
        CutShort(row.damaged);
        const cStart damaged = Start(false, row.change);
        EXPECT_EQ(damaged.title, row.title);

        const cStart next = Start(false, &kChangedAgain);
        ExpectOpened(next, row.opens, next.bank);
        EXPECT_EQ(next.title, "Autosaved Project 'D'");
        EXPECT_EQ(next.told, "It holds what opened in place of the damaged last save. " + std::string(row.asks));
        EXPECT_TRUE(next.fits) << "a line of the offer is cut short";
        if (std::string(row.damaged) == "Package.sng")
            ExpectTheManualQuotesTheOffer(next);

        SCOPED_TRACE("the start after, what it kept taken and changed");
        const cStart after = Start(false);
        ExpectOpened(after, kChangedAgain, after.bank);
        EXPECT_EQ(after.title, "Autosaved Project 'D'");
        EXPECT_EQ(after.told, next.told);
    }
}

// The user's changes kept by a close as an auto-save beside the last save,
// then a document of that last save damaged (cut short, as a failing disk, a
// bad copy or a sync tool leaves it), or every file of the folder gone but
// the auto-save's. The auto-save is the newest version that reads whole: each
// of the next two starts offers it in words that say so (damaged, or missing
// where nothing of the last save is left), its other answer naming the save
// before where that is whole and none where no save is, and "Auto Save"
// opens every document of it; closed untouched, it stays as it was, and so
// does every other file of the folder.
TEST(DamagedSaveStartTest, AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kDamaged[] = "The last save is damaged: the auto-saved version is whole and newer. Do you wish to "
                                "load it, or the older save before the last?";
    const cDamage rows[] = {
        {"the project settings cut short", [] { CutShort("Package.prj"); }, kDamaged},
        {"the song cut short", [] { CutShort("Package.sng"); }, kDamaged},
        {"the sound bank cut short", [] { CutShort("Kest.bnk"); }, kDamaged},
        {"only the auto-save's files left",
         [] {
             for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk"})
             {
                 std::filesystem::remove(InProject(document));
                 std::filesystem::remove(InProject(std::string(document) + ".bak"));
             }
         },
         "The last save is missing: the auto-saved version is whole and newer. No save of the project is whole: "
         "load the auto saved version."},
        {"only the auto-save's files left, the records gone too",
         [] {
             for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk", "Save.manifest"})
             {
                 std::filesystem::remove(InProject(name));
                 std::filesystem::remove(InProject(std::string(name) + ".bak"));
             }
         },
         "The last save is missing: the auto-saved version is whole and newer. No save of the project is whole: "
         "load the auto saved version."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        Start(false, &kAutoSaved);
        ASSERT_TRUE(std::filesystem::exists(InProject("Package.prj.as"))) << "the close kept no auto-save";
        row.damage();
        const tFiles kept = FolderFiles();
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_EQ(start.title, "Autosaved Project 'D'");
            EXPECT_EQ(start.told, row.offer);
            EXPECT_TRUE(start.fits) << "a line of the offer is cut short";
            ExpectTheManualQuotesTheOffer(start);
            ExpectOpened(start, kAutoSaved, kept.at("Kest.bnk.as"));
            EXPECT_TRUE(start.modified) << "taken from the auto-save, the project differs from its last save";
            EXPECT_TRUE(FolderFiles() == kept) << "a start or its close changed a file of the folder";
        }
    }
}

// A last save whose every document reads, one of them not as that save
// wrote it (its song put back from the save before): it may be a whole save
// of another copy, so the save before opens in its place, the alert says
// the song has changed, not that it is damaged, and where the last save
// stays; the untouched close writes nothing and the next start says the
// same. Saved, the project keeps the last save's files aside, each as its
// ".kept", the save before as it was; the start after opens the new save
// without a word.
TEST(DamagedSaveStartTest, ALastSaveThatReadsButIsNotAsSavedIsKeptAsideNeverDroppedOverTheNextTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    std::filesystem::copy_file(InProject("Package.sng.bak"), InProject("Package.sng"),
                               std::filesystem::copy_options::overwrite_existing);
    const tFiles changed = FolderFiles();
    const cStart first = Start(false);
    ExpectOpened(first, kBefore, changed.at("Kest.bnk.bak"));
    ExpectToldAndQuoted(first, "Last Save Changed",
                        "Its song has changed since it was saved, so the save before opened: Save keeps this "
                        "version, and the last save as '.kept' files.");
    EXPECT_TRUE(FolderFiles() == changed) << "a start or its untouched close changed the folder";

    SCOPED_TRACE("the next start, saving what opened");
    const cStart next = Start(true);
    EXPECT_EQ(next.alerts, first.alerts) << "the same version said otherwise";
    const tFiles saved = FolderFiles();
    for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk", "Save.manifest"})
    {
        EXPECT_TRUE(saved.at(std::string(name) + ".kept") == changed.at(name)) << name << " was not kept aside";
        EXPECT_TRUE(saved.at(std::string(name) + ".bak") == changed.at(std::string(name) + ".bak"))
            << name << " is no longer the save before";
    }

    SCOPED_TRACE("the start after the save");
    const cStart after = Start(false);
    EXPECT_TRUE(after.alerts.empty());
    ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
}

// Every document of the last save put back from the save before, beside an
// auto-save made over the last save as it was: nothing tells what the
// auto-save was made over now, so it is offered with both answers, in words
// that say the last save changed, over the next two starts, "Auto Save"
// opening it whole; "My Last Save" then opens the last save as it is now,
// whole, and the start after opens that save unasked.
TEST(DamagedSaveStartTest, AnAutoSaveNothingTellsTheSaveOfIsOfferedWithBothAnswersOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kOffer[] = "Autosaved Project 'D' | The last save has changed since this version was auto-saved. "
                              "Do you wish to load the auto saved version? | Auto Save | My Last Save";
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    Start(false, &kAutoSaved);
    for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk"})
        std::filesystem::copy_file(InProject(std::string(document) + ".bak"), InProject(document),
                                   std::filesystem::copy_options::overwrite_existing);
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cStart start = Start(false);
        EXPECT_EQ(start.alerts, std::vector<std::string>{kOffer});
        EXPECT_TRUE(start.fits) << "a line of the offer is cut short";
        ExpectTheManualQuotesTheOffer(start);
        ExpectOpened(start, kAutoSaved, start.bank);
    }
    const cStart declined = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
    EXPECT_EQ(declined.alerts, std::vector<std::string>{kOffer});
    ExpectOpened(declined, kBefore, declined.bank);
    const cStart after = Start(false);
    EXPECT_TRUE(after.alerts.empty()) << "declined for the last save, which opened whole";
    ExpectOpened(after, kBefore, after.bank);
}

// A last save a newer version of the program wrote is whole, only not for
// this version to read: it is never called damaged nor opened in part, and
// no save of this version puts it aside. The start says so and opens
// nothing of it, the folder byte for byte as it was, at the next start too.
TEST(DamagedSaveStartTest, ALastSaveOfANewerVersionIsNeverTakenForDamageOverTheNextTwoStarts)
{
    const struct
    {
        const char* document;
        std::function<void(std::string&)> newer;
    } rows[] = {
        {"Package.prj",
         [](std::string& bytes) {
             const std::string version = "FileVersion=\"6.000000\"";
             bytes.replace(bytes.find(version), version.size(), "FileVersion=\"7.000000\"");
         }},
        {"Package.sng", [](std::string& bytes) { bytes[0] = char(bytes[0] + 1); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.document);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        std::string bytes = ReadBytes(InProject(row.document));
        row.newer(bytes);
        std::ofstream(InProject(row.document), std::ios::binary | std::ios::trunc) << bytes;
        const tFiles newer = FolderFiles();
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_NE(start.path, kProject) << "a newer version's save opened here";
            EXPECT_EQ(start.title, "Failed to load project 'D'");
            EXPECT_EQ(start.told, "This project was saved with a newer version of Quilwright.");
            EXPECT_TRUE(FolderFiles() == newer) << "a start changed a file of the newer version's save";
        }
    }
}

// An answer counts only for what it chose. Where no save of the project is
// whole, the offer has no answer that would open nothing: "Auto Save" is its
// one answer, nothing is declined, and the next start offers it again. Where
// the save before is whole, the other answer opens it, whole and unchanged,
// so its close writes nothing and the auto-save stays as it was; declined
// for a save that stays whole, it is offered no more, and that save opens
// unasked. An auto-save that cannot be taken is declined by "My Last Save"
// only where the last save then opens whole: where the save before opens in
// its place, the next start tells of it again.
TEST(DamagedSaveStartTest, AnAnswerCountsOnlyForTheSaveItOpensWholeOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kOffer[] = "Autosaved Project 'D' | The last save is damaged: the auto-saved version is whole and "
                              "newer. ";
    constexpr char kNotWhole[] = "Autosaved Project 'D' | The auto-saved version is incomplete: 'Package.sng.as' is "
                                 "not as it was saved. |  | My Last Save";
    constexpr char kInstead[] = "Last Save Damaged | Its song is damaged, so the save before opened: the last save's "
                                "changes are lost. Save keeps this version. | OK | ";
    const struct
    {
        const char* what;
        std::function<void()> save;
        bool autoSaveWhole;
        // Each start's alerts, and what it opens.
        std::vector<std::string> first, next;
        cVersion opensFirst, opensNext;
    } rows[] = {
        {"saved once",
         SaveOnce,
         true,
         {std::string(kOffer) + "No save of the project is whole: load the auto saved version. | Auto Save | "},
         {std::string(kOffer) + "No save of the project is whole: load the auto saved version. | Auto Save | "},
         kAutoSaved,
         kAutoSaved},
        {"saved twice, the save before chosen",
         SaveTwice,
         true,
         {std::string(kOffer) + "Do you wish to load it, or the older save before the last? | Auto Save | Save Before"},
         {},
         kBefore,
         kBefore},
        {"an auto-save not whole, the last save chosen",
         SaveTwice,
         false,
         {kNotWhole, kInstead},
         {kNotWhole, kInstead},
         kBefore,
         kBefore},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(row.save());
        Start(false, &kAutoSaved);
        if (!row.autoSaveWhole)
        {
            std::string bytes = ReadBytes(InProject("Package.sng.as"));
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            std::ofstream(InProject("Package.sng.as"), std::ios::binary | std::ios::trunc) << bytes;
        }
        CutShort("Package.sng");
        const auto withoutTheMark = [] {
            tFiles files = FolderFiles();
            files.erase("AutoSave.declined");
            return files;
        };
        const tFiles autoSave = withoutTheMark();
        // The answer that does not take the auto-save, wherever there is one.
        const auto declining = [](cWidgetAlert& alert) {
            return alert.GetButton(kAlertNo)->GetName()[0] != 0 ? kAlertNo : kAlertOK;
        };
        const cStart first = StartAnswering(declining, false);
        EXPECT_EQ(first.alerts, row.first);
        ExpectOpened(first, row.opensFirst, first.bank);
        EXPECT_TRUE(withoutTheMark() == autoSave) << "the answer or the close changed a file of the folder";
        EXPECT_EQ(std::filesystem::exists(InProject("AutoSave.declined")), row.first != row.next)
            << "declined for a save that did not open whole";
        SCOPED_TRACE("the next start");
        const cStart next = StartAnswering(declining, false);
        EXPECT_EQ(next.alerts, row.next);
        ExpectOpened(next, row.opensNext, next.bank);
    }
}

// A decline holds only while the save chosen over the auto-save is whole:
// K saved twice, its close's auto-save declined for the last save, which
// then opens without a word; then that last save damaged (its song cut
// short, or both saves' project files). The next two starts offer the
// declined auto-save again, saying it was declined before, with the save
// before as the other answer where that is whole, and none where no save
// is; taken, it opens whole.
TEST(DamagedSaveStartTest, ADeclinedAutoSaveIsOfferedAgainOnceTheSaveChosenOverItIsDamagedOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kDeclined[] = "Autosaved Project 'D' | You declined it before, but the save you kept is damaged "
                                 "now. ";
    const cDamage rows[] = {
        {"the last save's song cut short", [] { CutShort("Package.sng"); },
         std::string(kDeclined) +
             "Do you wish to load it, or the older save before the last? | Auto Save | Save Before"},
        {"both saves' project files cut short",
         [] {
             CutShort("Package.prj");
             CutShort("Package.prj.bak");
         },
         std::string(kDeclined) + "No save of the project is whole: load the auto saved version. | Auto Save | "},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        Start(false, &kAutoSaved);
        const cStart declined = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
        ExpectOpened(declined, kLast, declined.bank);
        const cStart quiet = Start(false);
        EXPECT_TRUE(quiet.alerts.empty()) << "a declined auto-save offered beside a whole last save";
        ExpectOpened(quiet, kLast, quiet.bank);
        row.damage();
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_EQ(start.alerts, std::vector<std::string>{row.offer});
            EXPECT_TRUE(start.fits) << "a line of the offer is cut short";
            ExpectOpened(start, kAutoSaved, start.bank);
            EXPECT_TRUE(start.modified) << "taken from the auto-save, the project differs from its last save";
            if (row.offer.find("Save Before") != std::string::npos)
                ExpectTheManualQuotesTheOffer(start);
        }
    }
}

// K saved twice, its close's auto-save kept beside the last save, then the
// last save no longer whole (its song cut short, or its project file put
// back from the save before). The first start offers the auto-save, "Save
// Before" its other answer, which opens the save before whole without a
// word. The next two starts open that same save the same way, unasked, and
// their untouched closes write nothing: the auto-save, newer, stays byte
// for byte; a close after an edit asks before it replaces it, and "Don't
// Save" leaves it as it was.
TEST(DamagedSaveStartTest, TheSaveChosenOverANewerAutoSaveOpensTheSameWayAndNoCloseReplacesItUnaskedOverThreeStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr cVersion kEdited = {9, 160.0f, "Edited"};
    constexpr char kCloseAsks[] = "Other Auto-Save of Project 'D' | 'D' holds the auto-saved version you chose not to "
                                  "open. Replace it with these changes, or close with Don't Save. | Replace It | "
                                  "Don't Save";
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"the song cut short", [] { CutShort("Package.sng"); }},
        {"the project file put back from the save before",
         [] {
             std::filesystem::copy_file(InProject("Package.prj.bak"), InProject("Package.prj"),
                                        std::filesystem::copy_options::overwrite_existing);
         }},
    };
    for (const auto& [what, damage] : rows)
    {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        Start(false, &kAutoSaved);
        damage();
        const auto withoutTheMark = [] {
            tFiles files = FolderFiles();
            files.erase("AutoSave.declined");
            return files;
        };
        const tFiles kept = withoutTheMark();
        const cStart first = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
        ASSERT_EQ(first.alerts.size(), 1u);
        EXPECT_NE(first.alerts[0].find("| Auto Save | Save Before"), std::string::npos) << first.alerts[0];
        ExpectOpened(first, kBefore, kept.at("Kest.bnk.bak"));
        for (const char* label : {"the second start", "the third start"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_TRUE(start.alerts.empty()) << start.alerts[0];
            ExpectOpened(start, kBefore, kept.at("Kest.bnk.bak"));
            EXPECT_FALSE(start.modified) << "the save chosen, whole, opened as something else";
            EXPECT_TRUE(withoutTheMark() == kept) << "a start or its untouched close changed a file of the folder";
        }
        SCOPED_TRACE("a start whose close has an edit to keep");
        const cStart edited = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false, &kEdited);
        EXPECT_EQ(edited.alerts, std::vector<std::string>{kCloseAsks});
        EXPECT_TRUE(withoutTheMark() == kept) << "the close replaced the newer auto-save";
    }
}

// A Save over a damaged last save (its project file cut to 40 bytes, as a
// failing disk leaves it) keeps the save before, byte for byte, as the fall-
// back: the next start opens the new save whole without a word, and once a
// fault damages the new save too, the start after still opens the save
// before in its place, saying so.
TEST(DamagedSaveStartTest, ASaveOverADamagedLastSaveKeepsTheSaveBeforeSoOneMoreFaultStillOpensItOverTheNextTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    std::filesystem::resize_file(InProject("Package.prj"), 40);
    const tFiles damaged = FolderFiles();
    const cStart saved = Start(true);
    EXPECT_EQ(saved.title, "Last Save Damaged");
    ExpectOpened(saved, kBefore, damaged.at("Kest.bnk.bak"));
    const tFiles after = FolderFiles();
    for (const char* document : {"Package.prj.bak", "Package.sng.bak", "Kest.bnk.bak"})
        EXPECT_TRUE(after.at(document) == damaged.at(document)) << document << " is no longer the save before";

    const cStart next = Start(false);
    EXPECT_TRUE(next.alerts.empty());
    ExpectOpened(next, kBefore, after.at("Kest.bnk"));
    EXPECT_FALSE(next.modified);

    SCOPED_TRACE("the new save damaged in turn");
    std::filesystem::resize_file(InProject("Package.prj"), 40);
    const cStart last = Start(false);
    EXPECT_EQ(last.title, "Last Save Damaged");
    EXPECT_EQ(last.told, "Its project settings are damaged, so the save before opened: the last save's changes are "
                         "lost. Save keeps this version.");
    ExpectOpened(last, kBefore, damaged.at("Kest.bnk.bak"));
}
} // namespace DamagedSaveStart
