#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "OtherRun.h"
#include "ProgramStarts.h"
#include "support/ManualPage.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "base/StatusNotice.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ui/SetupPanelProject.h"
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
// A file of the project's one auto-save, in a folder of its own.
std::string InAutoSave(const std::string& name) { return AutoSaveSlots::FileOf(InProject(""), name); }

// Every file of the project's folder by its path there, the versions kept
// aside ("Kept/<when>/Package.sng") too.
tFiles FolderFiles()
{
    tFiles files;
    const std::filesystem::path folder = InProject("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = ReadBytes(entry.path().string());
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

// A returning user's start: the new project saved as D twice, first as
// kBefore, then as kLast.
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
    // What the bar said once the start had settled (and, where the start
    // saved, once its save had ended), shown or still to show.
    std::vector<std::string> bar;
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

void RecordAlert(cStart& start, cWidgetAlert& alert)
{
    start.title = alert.GetName();
    start.told = AlertText(alert);
    start.alerts.push_back(start.title + " | " + start.told + " | " + alert.GetButton(kAlertOK)->GetName() + " | " +
                           alert.GetButton(kAlertNo)->GetName());
    for (const cGenString* line : {&alert.firstLine, &alert.secondLine})
        start.fits = start.fits && alert.textFont.GetTextWidth(line->CStr()) <= cWidgetAlert::GetLineWidth();
}

void RecordOpened(cStart& start)
{
    cProject* project = CurrentProject();
    start.path = project->GetPath().CStr();
    start.transpose = project->GetTranspose();
    start.tempo = gTransport.tempo.load();
    start.sound = SynthStore().GetSingle(kSound).Name;
    start.bank = HeldProjectBank();
    start.modified = project->IsModified();
}

// What the bar says now and what it is still to say.
void RecordBar(cStart& start)
{
    const cWidgetStatusBar& bar = *cMainUI::GetInstance()->GetStatusBar();
    start.bar.push_back(bar.GetMessageText());
    start.bar.push_back(bar.GetKeptNotice());
    cGenStringFixed<512> notice;
    while (TakeStatusNotice(notice))
        start.bar.push_back(notice.CStr());
}

// One start of the program, each alert answered as answer says; once it has
// settled, what it opened is recorded, and the project saved when asked, or
// changed to the version given, before the window closes.
cStart StartAnswering(const std::function<int32_t(cWidgetAlert&)>& answer, bool save, const cVersion* change = nullptr)
{
    cStart start;
    // The close's questions too go to answer.
    OtherRun::RunStart({[&](cWidgetAlert& alert) {
                            RecordAlert(start, alert);
                            return answer(alert);
                        },
                        [&] {
                            RecordOpened(start);
                            cProject* project = CurrentProject();
                            if (save)
                            {
                                EXPECT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave))
                                    << project->GetErrorText().CStr();
                            }
                            RecordBar(start);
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

// The help page tells the alert as the screen shows it: its title and
// lines as it quotes them.
// Untitled, the sentence that holds the alert's first part quotes its two
// parts alone.
void ExpectTheManualQuotes(const cStart& start, bool titled = true)
{
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no help page";
    const size_t split = start.told.find(": ");
    std::vector<std::string> texts = {start.told.substr(0, split + 1), start.told.substr(split + 2)};
    if (titled)
        texts.insert(texts.begin(), start.title);
    const std::string sentence = page.SentenceWith(titled ? start.title : texts[0]);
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

// The bar said the text at the start, and the help page's sentence that
// holds it quotes it as the bar shows it, for its example project.
void ExpectToldOnTheBarAndQuoted(const cStart& start, const std::string& told)
{
    EXPECT_NE(std::find(start.bar.begin(), start.bar.end(), told), start.bar.end()) << told;
    std::string asTheManualSaysIt = told;
    asTheManualSaysIt.replace(asTheManualSaysIt.find("'D'"), 3, "'My Song'");
    const cManualPage page("QuilWeb00-Home.html");
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no help page";
    const std::string sentence = page.SentenceWith(asTheManualSaysIt);
    EXPECT_EQ(cManualPage::Quotes(sentence), std::vector<std::string>{asTheManualSaysIt}) << sentence;
}

// The project's one version kept aside, named by when it was made: the last
// save as the folder held it, each document byte for byte.
void ExpectTheLastSaveKeptAside(const tFiles& folder)
{
    const std::vector<cKeptVersion> kept = KeptVersionsOf(kProject);
    ASSERT_EQ(kept.size(), 1u) << "versions kept aside";
    ExpectNamedByWhenMade(kept[0]);
    for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk"})
        EXPECT_TRUE(kept[0].files.count(document) && kept[0].files.at(document) == folder.at(document))
            << document << " of the last save was not kept aside";
}

// The help page's example of a kept version's folder is named as the
// project's one kept version is, "Kept/" and when its version was made.
void ExpectTheManualNamesAKeptVersionAsTheDiskDoes()
{
    const std::vector<cKeptVersion> kept = KeptVersionsOf(kProject);
    ASSERT_EQ(kept.size(), 1u) << "versions kept aside";
    const cManualPage page("QuilWeb00-Home.html");
    const std::vector<std::string> quoted = cManualPage::Quotes(page.SentenceWith("named by when the version it"));
    ASSERT_EQ(quoted.size(), 1u);
    const std::regex when(std::string("Kept/") + kKeptVersionName);
    EXPECT_TRUE(std::regex_match(quoted[0], when)) << quoted[0];
    EXPECT_TRUE(std::regex_match("Kept/" + kept[0].name, when)) << kept[0].name;
}

// After a Save that kept versions aside (the folder as it left it): the
// next two starts open what was saved without a word, Save dim, the bar
// naming the versions kept, and their untouched closes write nothing.
void ExpectTheNextTwoStartsOpenWhatWasSaved(const cVersion& version, const tFiles& folder,
                                            const char* named = "'D' holds a kept version: the project page lists it.")
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cStart start = Start(false);
        EXPECT_TRUE(start.alerts.empty()) << start.alerts[0];
        ExpectOpened(start, version, folder.at("Kest.bnk"));
        EXPECT_FALSE(start.modified);
        if (std::string(named).find("holds a kept version") != std::string::npos)
            ExpectToldOnTheBarAndQuoted(start, named);
        else
            EXPECT_NE(std::find(start.bar.begin(), start.bar.end(), named), start.bar.end()) << named;
        EXPECT_TRUE(FolderFiles() == folder) << "a start or its untouched close changed the folder";
    }
}

// The versions kept aside, the oldest first, each opening whole as the
// version given.
void ExpectKeptVersionsOpen(const std::vector<cVersion>& versions)
{
    std::vector<cStart> kept;
    OpenEachKeptVersion(kProject, [&](const cKeptVersion& version, bool whole) {
        ExpectNamedByWhenMade(version);
        EXPECT_TRUE(whole) << "the kept version " << version.name << " did not open whole";
        RecordOpened(kept.emplace_back());
        EXPECT_TRUE(version.files.count("Kest.bnk") && kept.back().bank == version.files.at("Kest.bnk"))
            << "not the bank kept";
    });
    ASSERT_EQ(kept.size(), versions.size()) << "versions kept aside";
    for (size_t i = 0; i < kept.size(); ++i)
        ExpectOpened(kept[i], versions[i], kept[i].bank);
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
// it was, never the damage, which is kept aside as a version of its own and
// said so on the bar; the start after opens the new save whole without a
// word, the bar naming the version kept. Holds the help's "*Save* keeps the
// version that opened, the save before staying as it was and the damaged
// last save kept aside; until you save, each start opens the save before in
// the same words."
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
        ExpectTheLastSaveKeptAside(damaged);
        ExpectToldOnTheBarAndQuoted(next, "Saved: the last save of 'D' is kept aside, on the project page");

        SCOPED_TRACE("the start after the save");
        const cStart after = Start(false);
        ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
        EXPECT_FALSE(after.modified);
        EXPECT_EQ(after.title, "");
        EXPECT_EQ(after.told, "");
        ExpectToldOnTheBarAndQuoted(after, "'D' holds a kept version: the project page lists it.");
        EXPECT_TRUE(FolderFiles() == saved) << "a start or its untouched close changed the folder";
    }
}

// A last save whose bank does not read, with no save before to open in its
// place (the demo cut short, a project saved once): the rest of it opens,
// its Project bank empty, and the alert says in the user's words what plays
// in the bank's place and that Save keeps this version. What opened counts
// as changed, so Save, lit, ends the alert: the last save, its damaged bank
// with it, is kept aside as a version of its own, and the next two starts
// open what was saved without a word. Holds the help's "*Save* keeps that
// version, the last save with its damaged bank kept aside, and the alert
// does not come back."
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
    const std::vector<cKeptVersion> kept = KeptVersionsOf(kProject);
    ASSERT_EQ(kept.size(), 1u) << "versions kept aside";
    EXPECT_TRUE(kept[0].files.count("Kest.bnk") && kept[0].files.at("Kest.bnk") == damaged)
        << "the save did not keep the damaged bank";
    EXPECT_FALSE(std::filesystem::exists(InProject("Kest.bnk.bak"))) << "a save before no save made";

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

// After a last save that did not read whole (a document cut short, or put
// back from the save before, or the bank of a project saved once cut short),
// what opened in its place is kept by a close only once changed: closed
// untouched, nothing is written, and the next start opens the same version
// in the same words. Closed with a change, the change is kept beside the last
// save, and the next start offers it for what it holds, never as a more
// recent version: its words say it holds the user's changes to what opened,
// and its other answer opens the save before where that is whole. Taken and
// changed again, the close's new auto-save holds it still, and the start
// after offers it in the same words. Holds the help's "Closing without a
// change writes nothing, and the next start opens the same version in the
// same words." and "Closing with changes keeps them beside the last save, and
// the next start offers them for what they are".
TEST(DamagedSaveStartTest, WhatOpenedInPlaceOfTheLastSaveIsKeptOnlyOnceChangedAndOfferedForWhatItHoldsOverTheNextStarts)
{
    constexpr cVersion kChanged = {7, 140.0f, "Changed"};
    constexpr cVersion kChangedAgain = {8, 145.0f, "Changed again"};
    const std::string saveBefore = "Do you wish to load it, or the older save before the last?";
    const struct
    {
        const char* what;
        std::function<void()> save, damage;
        const char* title;
        // The offer's question: the save before is whole where there is one.
        std::string asks;
    } rows[] = {
        {"the song cut short", SaveTwice, [] { CutShort("Package.sng"); }, "Last Save Damaged", saveBefore},
        {"the song put back from the save before", SaveTwice,
         [] {
             std::filesystem::copy_file(InProject("Package.sng.bak"), InProject("Package.sng"),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "Last Save Changed", saveBefore},
        {"the bank of a project saved once cut short", SaveOnce, [] { CutShort("Kest.bnk"); }, "Sound Bank Not Loaded",
         "No save of the project is whole: load the auto saved version."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(row.save());
        row.damage();
        const tFiles damaged = FolderFiles();
        const cStart untouched = Start(false);
        EXPECT_EQ(untouched.title, row.title);
        EXPECT_TRUE(FolderFiles() == damaged) << "an untouched close wrote what opened";

        const cStart changed = Start(false, &kChanged);
        EXPECT_EQ(changed.alerts, untouched.alerts) << "the same version said otherwise";

        SCOPED_TRACE("the next start, what the close kept taken and changed");
        const cStart next = Start(false, &kChangedAgain);
        ExpectOpened(next, kChanged, next.bank);
        EXPECT_EQ(next.title, "Autosaved Project 'D'");
        EXPECT_EQ(next.told, "It holds your changes to what opened in place of the last save. " + row.asks);
        EXPECT_TRUE(next.fits) << "a line of the offer is cut short";
        if (row.asks == saveBefore)
            ExpectTheManualQuotesTheOffer(next);

        SCOPED_TRACE("the start after");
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
// of the next two starts offers it in words that say so (the last save
// changed, or missing where nothing of it is left: nothing is read before the
// offer, so none is called damaged), its other answer naming the save
// before where that is whole and none where no save is, and "Auto Save"
// opens every document of it; closed untouched, it stays as it was, and so
// does every other file of the folder.
TEST(DamagedSaveStartTest, AWholeAutoSaveBesideADamagedLastSaveIsOfferedAsTheNewestVersionOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kNewer[] = "The last save is not whole: the auto-saved version is whole and newer. Do you wish to "
                              "load it, or the older save before the last?";
    const cDamage rows[] = {
        {"the project settings cut short", [] { CutShort("Package.prj"); }, kNewer},
        {"the song cut short", [] { CutShort("Package.sng"); }, kNewer},
        {"the sound bank cut short", [] { CutShort("Kest.bnk"); }, kNewer},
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
        ASSERT_EQ(AutoSavesOf(kProject).size(), 1u) << "the close kept no auto-save";
        row.damage();
        const tFiles kept = FolderFiles();
        const std::string autoSavedBank = ReadBytes(InAutoSave("Kest.bnk.as"));
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_EQ(start.title, "Autosaved Project 'D'");
            EXPECT_EQ(start.told, row.offer);
            EXPECT_TRUE(start.fits) << "a line of the offer is cut short";
            ExpectTheManualQuotesTheOffer(start);
            ExpectOpened(start, kAutoSaved, autoSavedBank);
            EXPECT_TRUE(start.modified) << "taken from the auto-save, the project differs from its last save";
            EXPECT_TRUE(FolderFiles() == kept) << "a start or its close changed a file of the folder";
        }
    }
}

// A last save whose every document reads, one of them not as that save
// wrote it (its song put back from the save before): it may be a whole save
// of another copy, so the save before opens in its place, the alert says
// the song has changed, not that it is damaged, and that the last save goes
// aside; the untouched close writes nothing and the next start says the
// same. Saved, the project keeps the last save aside as a version of its
// own, which opens whole, the save before as it was; the start after opens
// the new save without a word. Holds the help's "*Save* keeps that last save
// as a kept version."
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
                        "version, and the last save aside.");
    EXPECT_TRUE(FolderFiles() == changed) << "a start or its untouched close changed the folder";

    SCOPED_TRACE("the next start, saving what opened");
    const cStart next = Start(true);
    EXPECT_EQ(next.alerts, first.alerts) << "the same version said otherwise";
    const tFiles saved = FolderFiles();
    for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk", "Save.manifest"})
        EXPECT_TRUE(saved.at(std::string(name) + ".bak") == changed.at(std::string(name) + ".bak"))
            << name << " is no longer the save before";
    ExpectTheLastSaveKeptAside(changed);

    SCOPED_TRACE("the start after the save");
    const cStart after = Start(false);
    EXPECT_TRUE(after.alerts.empty());
    ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
    // It may be a whole save of another copy: it opens whole as it was.
    ExpectKeptVersionsOpen({{kLast.transpose, kBefore.tempo, kLast.sound}});
}

// Half a synced save come: the last save's song and project file those of
// another copy's save, its bank as saved. Its record names the bank as it
// is and the others otherwise, so it is heard for no save: the last save
// opens as it is, and the start says which parts changed and what Save
// keeps, in the words the help quotes. The untouched close writes nothing.
// Saved, this version becomes the last save and the last save that opened,
// which nothing vouched for, the save before, the save before kept aside as
// a version of its own that opens whole; the next two starts open what was
// saved without a word. Holds the help's "Where it still names some of them
// as they are and others not, as when a sync has brought only part of a
// save, the last save opens as it is and the start says so" and, of what
// Save keeps aside, "the save before, where nothing vouched for the last
// save that takes its place".
TEST(DamagedSaveStartTest, HalfASyncedSaveOpensAsItIsSaidSoAndSaveKeepsTheSaveBeforeOverTheNextTwoStarts)
{
    constexpr cVersion kOtherCopy = {11, 150.0f, "Other copy"};
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    const tFiles twice = FolderFiles();
    OtherRun::RunStart({[](cWidgetAlert& alert) { return TakeWhatIsOffered(alert); },
                        [&] {
                            Change(kOtherCopy);
                            EXPECT_TRUE(CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave));
                        }});
    const tFiles otherCopy = FolderFiles();
    for (const auto& [name, bytes] : otherCopy)
        std::filesystem::remove(InProject(name));
    for (const auto& [name, bytes] : twice)
        std::ofstream(InProject(name), std::ios::binary) << bytes;
    for (const char* document : {"Package.prj", "Package.sng"})
        std::ofstream(InProject(document), std::ios::binary | std::ios::trunc) << otherCopy.at(document);
    const tFiles synced = FolderFiles();
    const cVersion asItIs = {kOtherCopy.transpose, kOtherCopy.tempo, kLast.sound};

    const cStart first = Start(false);
    ExpectOpened(first, asItIs, synced.at("Kest.bnk"));
    EXPECT_EQ(first.title, "Last Save Changed");
    EXPECT_EQ(first.told, "Its song and project settings have changed since they were saved: they opened as they are "
                          "now. Save keeps this version and the save before.");
    EXPECT_TRUE(first.fits) << "a line of the alert is cut short";
    ExpectTheManualQuotes(first, false);
    EXPECT_TRUE(FolderFiles() == synced) << "a start or its untouched close changed the folder";

    SCOPED_TRACE("the next start, saving what opened");
    const cStart next = Start(true);
    EXPECT_EQ(next.alerts, first.alerts) << "the same version said otherwise";
    EXPECT_NE(
        std::find(next.bar.begin(), next.bar.end(), "Saved: the save before of 'D' is kept aside, on the project page"),
        next.bar.end());
    const tFiles saved = FolderFiles();
    for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk"})
        EXPECT_TRUE(saved.at(std::string(document) + ".bak") == synced.at(document))
            << document << " of the last save that opened is not the save before";
    ExpectTheNextTwoStartsOpenWhatWasSaved(asItIs, saved);
    ExpectKeptVersionsOpen({kBefore});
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
    constexpr char kOffer[] = "Autosaved Project 'D' | Nothing tells which save this version was auto-saved over. "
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
            const cManualPage page("QuilWeb00-Home.html");
            EXPECT_EQ(cManualPage::Quotes(page.SentenceWith("Failed to load project")),
                      std::vector<std::string>{"Failed to load project 'My Song'"});
            EXPECT_EQ(start.told, "This project was saved with a newer version of Quilwright.");
            EXPECT_TRUE(FolderFiles() == newer) << "a start changed a file of the newer version's save";
        }
    }
}

// K saved once or twice, its close's auto-save kept beside the last save,
// then the last save's song cut short. Where no save but the auto-save is
// whole, the offer has no answer that would open nothing: "Auto Save" is
// its one answer, and the next start offers it again. Where the save
// before is whole, the other answer opens it and keeps the auto-save aside
// as a kept version; the next start opens the save before in the last
// save's place, saying so, and offers nothing. An auto-save that cannot be
// taken is only told: "My Last Save" alone is no answer, writes nothing,
// and the next start tells of it again.
TEST(DamagedSaveStartTest, TheAnswerThatOpensASaveKeepsTheAutoSaveAsideAndANoticeWritesNothingOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kOffer[] = "Autosaved Project 'D' | The last save is not whole: the auto-saved version is whole "
                              "and newer. ";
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
        bool keptAside;
    } rows[] = {
        {"saved once",
         SaveOnce,
         true,
         {std::string(kOffer) + "No save of the project is whole: load the auto saved version. | Auto Save | "},
         {std::string(kOffer) + "No save of the project is whole: load the auto saved version. | Auto Save | "},
         kAutoSaved,
         kAutoSaved,
         false},
        {"saved twice, the save before chosen",
         SaveTwice,
         true,
         {std::string(kOffer) + "Do you wish to load it, or the older save before the last? | Auto Save | Save Before"},
         {kInstead},
         kBefore,
         kBefore,
         true},
        {"an auto-save not whole, the last save chosen",
         SaveTwice,
         false,
         {kNotWhole, kInstead},
         {kNotWhole, kInstead},
         kBefore,
         kBefore,
         false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(row.save());
        Start(false, &kAutoSaved);
        if (!row.autoSaveWhole)
        {
            std::string bytes = ReadBytes(InAutoSave("Package.sng.as"));
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            std::ofstream(InAutoSave("Package.sng.as"), std::ios::binary | std::ios::trunc) << bytes;
        }
        CutShort("Package.sng");
        const tFiles folder = FolderFiles();
        // The answer that does not take the auto-save, wherever there is one.
        const auto declining = [](cWidgetAlert& alert) {
            return alert.GetButton(kAlertNo)->GetName()[0] != 0 ? kAlertNo : kAlertOK;
        };
        const cStart first = StartAnswering(declining, false);
        EXPECT_EQ(first.alerts, row.first);
        ExpectOpened(first, row.opensFirst, first.bank);
        if (row.keptAside)
        {
            EXPECT_TRUE(AutoSavesOf(kProject).empty()) << "kept aside, yet in its place";
            ExpectKeptVersionsOpen({kAutoSaved});
        }
        else
        {
            EXPECT_TRUE(FolderFiles() == folder) << "the answer or the close changed a file of the folder";
        }
        const tFiles answered = FolderFiles();
        SCOPED_TRACE("the next start");
        const cStart next = StartAnswering(declining, false);
        EXPECT_EQ(next.alerts, row.next);
        ExpectOpened(next, row.opensNext, next.bank);
        EXPECT_TRUE(FolderFiles() == answered) << "the next start or its close changed a file of the folder";
    }
}

// K saved twice, its close's auto-save kept aside by the answer that opened
// the last save over it; then that last save damaged (its song cut short,
// or both saves' project files). Nothing is offered again, yet nothing of
// the auto-save is lost: each of the next two starts opens what reads,
// saying so, or says the project does not open, and names the kept
// version on the bar, which opens whole.
TEST(DamagedSaveStartTest, AnAutoSaveKeptAsideByTheAnswerIsNamedOnceTheSaveChosenIsDamagedOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"the last save's song cut short", [] { CutShort("Package.sng"); }},
        {"both saves' project files cut short",
         [] {
             CutShort("Package.prj");
             CutShort("Package.prj.bak");
         }},
    };
    for (const auto& [what, damage] : rows)
    {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        Start(false, &kAutoSaved);
        const cStart answered = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
        ExpectOpened(answered, kLast, answered.bank);
        damage();
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            ASSERT_EQ(start.alerts.size(), 1u);
            EXPECT_EQ(start.alerts[0].rfind("Autosaved Project", 0), std::string::npos) << start.alerts[0];
            EXPECT_NE(
                std::find(start.bar.begin(), start.bar.end(), "'D' holds a kept version: the project page lists it."),
                start.bar.end())
                << "the kept auto-save not named";
        }
        ExpectKeptVersionsOpen({kAutoSaved});
    }
}

// K saved twice, its close's auto-save kept beside the last save, then the
// last save no longer whole (its song cut short, or its project file put
// back from the save before). The first start offers the auto-save, "Save
// Before" its other answer, which opens the save before whole without a
// word and keeps the auto-save aside as a version of its own, which opens
// whole. The next two starts open that same save, unasked, in the last
// save's place, saying so, Save lit for it, and their untouched closes
// write nothing. A close after an edit asks nothing: it keeps the edit
// beside the last save, which the next two starts offer for what it holds.
TEST(DamagedSaveStartTest, TheSaveChosenOverANewerAutoSaveOpensTheSameWayAndAChangedCloseKeepsTheAutoSaveAside)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr cVersion kEdited = {9, 160.0f, "Edited"};
    constexpr char kOffersTheEdit[] = "Autosaved Project 'D' | It holds your changes to what opened in place of the "
                                      "last save. Do you wish to load it, or the older save before the last? | Auto "
                                      "Save | Save Before";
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
        const tFiles folder = FolderFiles();
        const cStart first = StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
        ASSERT_EQ(first.alerts.size(), 1u);
        EXPECT_NE(first.alerts[0].find("| Auto Save | Save Before"), std::string::npos) << first.alerts[0];
        ExpectOpened(first, kBefore, folder.at("Kest.bnk.bak"));
        EXPECT_TRUE(first.modified) << "Save is not lit for the save before, opened in the last save's place";
        ExpectKeptVersionsOpen({kAutoSaved});
        const tFiles kept = FolderFiles();
        for (const char* label : {"the second start", "the third start"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            ASSERT_EQ(start.alerts.size(), 1u);
            EXPECT_EQ(start.alerts[0].rfind("Last Save ", 0), 0u) << start.alerts[0];
            ExpectOpened(start, kBefore, folder.at("Kest.bnk.bak"));
            EXPECT_TRUE(start.modified) << "Save is not lit for the save before, opened in the last save's place";
            EXPECT_TRUE(FolderFiles() == kept) << "a start or its untouched close changed a file of the folder";
        }
        SCOPED_TRACE("a start whose close has an edit to keep");
        const cStart edited = Start(false, &kEdited);
        ASSERT_EQ(edited.alerts.size(), 1u) << "the close asked";
        EXPECT_EQ(edited.alerts[0].rfind("Last Save ", 0), 0u) << edited.alerts[0];
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cStart start = Start(false);
            EXPECT_EQ(start.alerts, std::vector<std::string>{kOffersTheEdit});
            ExpectOpened(start, kEdited, start.bank);
        }
        ExpectKeptVersionsOpen({kAutoSaved});
    }
}

namespace
{
// What a start met, whether the project page's Save was lit there, and the
// names of the page's Save, Save As..., Load and New.
struct cPageSave
{
    cStart start;
    bool lit = false;
    std::vector<std::string> buttons;
};

// One start, each alert answered as answer says; once it has settled, the
// user opens the project page with MANAGE and taps its Save, where it is
// lit; once that save has ended (or at once where Save is dim), what the bar
// says is recorded and the window closes.
cPageSave SaveOnTheProjectPage(const std::function<int32_t(cWidgetAlert&)>& answer)
{
    cPageSave seen;
    enum class eStep
    {
        kStarting,
        kOnThePage,
        kSaving,
        kDone,
    } step = eStep::kStarting;
    cAlertAnswerer alerts;
    int pageFrames = 0;
    auto* application = new cScriptedApplication(kFrameLimit * 2, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (step == eStep::kDone)
            return;
        if (alerts.Answer([&](cWidgetAlert& alert) {
                RecordAlert(seen.start, alert);
                return answer(alert);
            }))
            return;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        cSetupPanelProject* page = static_cast<cSetupUI*>(ui->GetSetupPage())->GetProjectPage();
        if (step == eStep::kStarting)
        {
            RecordOpened(seen.start);
            ClickWidget(ui->GetStatusBar()->GetButton(cWidgetStatusBar::kManage));
            step = eStep::kOnThePage;
        }
        // A frame after it shows, the page has drawn its Save as the project
        // asks.
        else if (step == eStep::kOnThePage && page->IsVisible() && ++pageFrames > 1)
        {
            seen.lit = page->GetButton(cSetupPanelProject::kButtonSave)->IsEnabled();
            for (const int32_t button : {cSetupPanelProject::kButtonSave, cSetupPanelProject::kButtonSaveAs,
                                         cSetupPanelProject::kButtonLoad, cSetupPanelProject::kButtonNew})
                seen.buttons.emplace_back(page->GetButton(button)->GetName());
            ClickWidget(page->GetButton(cSetupPanelProject::kButtonSave));
            step = seen.lit ? eStep::kSaving : eStep::kDone;
        }
        else if (step == eStep::kSaving && !CurrentProject()->IsModified())
            step = eStep::kDone;
        if (step != eStep::kDone)
            return;
        RecordBar(seen.start);
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(step, eStep::kDone) << "the start, the page or its save never came to an end";
    return seen;
}
} // namespace

// The save before opened in the last save's place, unasked, in place of a
// last save cut short or changed since it was written (after "Save Before"
// too: below). Save is lit on the project page,
// and a tap on it writes the version that opened as the last save, keeps
// the last save aside as a version of its own, which the bar says, and
// leaves the save before as it was. The next two starts open what was saved
// without a word, naming the version kept. Holds the help's "*Save Before*
// opens the save before as it is; there too *Save* keeps what opened, the
// last save kept aside."
TEST(DamagedSaveStartTest, AfterTheSaveBeforeOpensSaveIsLitAndWritesItTheLastSaveKeptAsideOverTheNextTwoStarts)
{
    const struct
    {
        const char* what;
        std::function<void()> before;
        int32_t answer;
    } rows[] = {
        {"the save before in place of a last save cut short", [] { CutShort("Package.sng"); }, kAlertOK},
        {"the save before in place of a last save changed",
         [] {
             std::filesystem::copy_file(InProject("Package.sng.bak"), InProject("Package.sng"),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         kAlertOK},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        row.before();
        const tFiles folder = FolderFiles();
        const cPageSave saved = SaveOnTheProjectPage([&](cWidgetAlert&) { return row.answer; });
        ASSERT_EQ(saved.start.alerts.size(), 1u) << "one alert, answered";
        ExpectOpened(saved.start, kBefore, folder.at("Kest.bnk.bak"));
        EXPECT_TRUE(saved.lit) << "Save is dim for the save before, opened in the last save's place";
        EXPECT_EQ(saved.buttons, (std::vector<std::string>{"Save", "Save As...", "Load", "New"}))
            << "the page's buttons named otherwise than the help names them";
        ExpectToldOnTheBarAndQuoted(saved.start, "Saved: the last save of 'D' is kept aside, on the project page");
        ExpectTheLastSaveKeptAside(folder);
        ExpectTheManualNamesAKeptVersionAsTheDiskDoes();
        const tFiles written = FolderFiles();
        for (const char* document : {"Package.prj.bak", "Package.sng.bak", "Kest.bnk.bak"})
            EXPECT_TRUE(written.at(document) == folder.at(document)) << document << " is no longer the save before";
        ExpectTheNextTwoStartsOpenWhatWasSaved(kBefore, written);
    }
}

// K saved twice, its close's auto-save newer than the last save, whose song
// is then cut to 40 bytes, as a failing disk leaves it. The start offers
// the auto-save; "Save Before" opens the save before whole and keeps the
// auto-save aside; Save on the project page writes what opened, keeps the
// damaged last save aside too, and says so. Nothing that reads is lost: the
// auto-save opens whole from the kept versions, the last save is kept as
// the folder held it, its song the 40 bytes, and the next two starts open
// what was saved without a word, naming both kept versions. Holds the
// help's "*Save Before* opens the save before as it is; there too *Save*
// keeps what opened, the last save kept aside."
TEST(DamagedSaveStartTest, ASaveAfterSaveBeforeKeepsTheNewerAutoSaveAsideBesideTheDamagedLastSaveOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    Start(false, &kAutoSaved);
    std::filesystem::resize_file(InProject("Package.sng"), 40);
    const tFiles folder = FolderFiles();
    const std::vector<tFiles> autoSaves = AutoSavesOf(kProject);
    ASSERT_EQ(autoSaves.size(), 1u) << "the close kept no auto-save";
    const cPageSave saved = SaveOnTheProjectPage([](cWidgetAlert&) { return kAlertNo; });
    ASSERT_EQ(saved.start.alerts.size(), 1u) << "one alert, answered";
    EXPECT_NE(saved.start.alerts[0].find("| Auto Save | Save Before"), std::string::npos) << saved.start.alerts[0];
    ExpectOpened(saved.start, kBefore, folder.at("Kest.bnk.bak"));
    EXPECT_TRUE(saved.lit) << "Save is dim for the save before, opened in the last save's place";
    ExpectToldOnTheBarAndQuoted(saved.start, "Saved: the last save of 'D' is kept aside, on the project page");
    const std::vector<cKeptVersion> kept = KeptVersionsOf(kProject);
    ASSERT_EQ(kept.size(), 2u) << "versions kept aside";
    const std::vector<std::string> documents = {"Package.prj", "Package.sng", "Kest.bnk"};
    const auto isKept = [&](const tFiles& files, const char* suffix) {
        return std::any_of(kept.begin(), kept.end(), [&](const cKeptVersion& version) {
            return std::all_of(documents.begin(), documents.end(), [&](const std::string& document) {
                return version.files.count(document) && version.files.at(document) == files.at(document + suffix);
            });
        });
    };
    EXPECT_TRUE(isKept(autoSaves[0], ".as")) << "the newer auto-save let go";
    EXPECT_TRUE(isKept(folder, "")) << "the damaged last save not kept as the folder held it";
    const tFiles written = FolderFiles();
    for (const char* document : {"Package.prj.bak", "Package.sng.bak", "Kest.bnk.bak"})
        EXPECT_TRUE(written.at(document) == folder.at(document)) << document << " is no longer the save before";
    ExpectTheNextTwoStartsOpenWhatWasSaved(kBefore, written, "'D' holds 2 kept versions: the project page lists them.");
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
    ExpectTheLastSaveKeptAside(damaged);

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
// Where no save of the project reads (its project file and the copy beside
// it cut short) but a version of it is kept aside, each start offers the
// newest kept version that reads, saying what happened and what its answer
// opens. Cancel opens a new project and leaves the folder as it was, so the
// next start offers the same; "Kept Version" opens the version as it was
// kept, Save lit, and its untouched close writes nothing; Save then makes it
// the last save, keeping the damaged one aside, and the start after opens it
// without a word. Holds the help's sentence that quotes the offer.
TEST(DamagedSaveStartTest, WhereNoSaveReadsEachStartOffersTheNewestKeptVersionAndEachAnswerOpensWhatItSays)
{
    // A version kept aside the program's own way: the last save's song put
    // back from the save before, the start opens the save before, and its
    // Save keeps the changed last save aside.
    ASSERT_NO_FATAL_FAILURE(SaveTwice());
    std::filesystem::copy_file(InProject("Package.sng.bak"), InProject("Package.sng"),
                               std::filesystem::copy_options::overwrite_existing);
    const cStart changed = Start(true);
    ASSERT_EQ(changed.title, "Last Save Changed");
    ASSERT_EQ(KeptVersionsOf(kProject).size(), 1u) << "the changed last save was not kept aside";
    const cVersion kKept = {kLast.transpose, kBefore.tempo, kLast.sound};
    for (const char* document : {"Package.prj", "Package.prj.bak"})
        if (std::filesystem::exists(InProject(document)))
            std::filesystem::resize_file(InProject(document), 40);
    const tFiles damaged = FolderFiles();
    const std::string offer = "Kept Version of 'D' | No save of it reads: The project file is corrupted. Its newest "
                              "kept version reads whole: load it? | Kept Version | ";
    // The kept version holds the save before's song, not the one its record
    // names, and its load says so.
    const std::vector<std::string> offerAndLoad = {
        offer, "Kept Version Changed | Its song has changed since it was saved: it opened as it is now. | OK | "};

    for (const char* label : {"the first start", "the next start"})
    {
        SCOPED_TRACE(label);
        const cStart cancelled = StartAnswering([](cWidgetAlert&) { return kAlertCancel; }, false);
        EXPECT_EQ(cancelled.alerts, std::vector<std::string>{offer});
        EXPECT_TRUE(cancelled.fits) << "a line of the alert is cut short";
        EXPECT_NE(cancelled.path, kProject) << "Cancel opened the damaged project";
        EXPECT_TRUE(FolderFiles() == damaged) << "Cancel or its close wrote into the project";
    }

    const cStart untouched = Start(false);
    EXPECT_EQ(untouched.alerts, offerAndLoad);
    ExpectOpened(untouched, kKept, KeptVersionsOf(kProject)[0].files.at("Kest.bnk"));
    EXPECT_TRUE(untouched.modified) << "Save is not lit for the kept version that opened";
    EXPECT_TRUE(FolderFiles() == damaged) << "the untouched close wrote into the project";

    const cStart saved = Start(true);
    EXPECT_EQ(saved.alerts, offerAndLoad);
    ExpectOpened(saved, kKept, KeptVersionsOf(kProject)[0].files.at("Kest.bnk"));
    EXPECT_EQ(KeptVersionsOf(kProject).size(), 2u) << "the damaged last save was not kept aside";
    for (const char* label : {"the start after", "the one after it"})
    {
        SCOPED_TRACE(label);
        const cStart next = Start(false);
        EXPECT_EQ(next.alerts, std::vector<std::string>{});
        ExpectOpened(next, kKept, ReadBytes(InProject("Kest.bnk")));
        EXPECT_FALSE(next.modified);
    }

    const cManualPage page("QuilWeb00-Home.html");
    const std::string sentence = page.SentenceWith("Kept Version of 'My Song'");
    EXPECT_EQ(
        cManualPage::Quotes(sentence),
        (std::vector<std::string>{"Kept Version of 'My Song'", "No save of it reads: The project file is corrupted.",
                                  "Its newest kept version reads whole: load it?"}))
        << sentence;
}

// A project saved once (no save before it) whose song is cut short: no
// save reads, and each start offers the version kept aside, saying why,
// where it opened a new project without a word; Cancel leaves the folder as
// it was, so the next start offers the same, and "Kept Version" opens the
// version as it was kept.
TEST(DamagedSaveStartTest, AProjectSavedOnceWhoseSongIsCutOffersItsKeptVersionOverTheNextTwoStarts)
{
    constexpr cVersion kAutoSaved = {7, 140.0f, "Auto"};
    constexpr char kOffer[] = "Kept Version of 'D' | No save of it reads: Song file is not the expected size. Its "
                              "newest kept version reads whole: load it? | Kept Version | ";
    ASSERT_NO_FATAL_FAILURE(SaveOnce());
    // Changes closed with, declined at the next start: kept aside.
    Start(false, &kAutoSaved);
    StartAnswering([](cWidgetAlert&) { return kAlertNo; }, false);
    const std::vector<cKeptVersion> kept = KeptVersionsOf(kProject);
    ASSERT_EQ(kept.size(), 1u) << "the declined auto-save was not kept aside";
    std::filesystem::resize_file(InProject("Package.sng"), 40);
    const tFiles damaged = FolderFiles();
    for (const char* label : {"the first start", "the next start"})
    {
        SCOPED_TRACE(label);
        const cStart cancelled = StartAnswering([](cWidgetAlert&) { return kAlertCancel; }, false);
        EXPECT_EQ(cancelled.alerts, std::vector<std::string>{kOffer});
        EXPECT_NE(cancelled.path, kProject) << "Cancel opened the damaged project";
        EXPECT_TRUE(FolderFiles() == damaged) << "Cancel or its close wrote into the project";
    }
    const cStart taken = Start(false);
    ASSERT_FALSE(taken.alerts.empty());
    EXPECT_EQ(taken.alerts[0], kOffer);
    ExpectOpened(taken, kAutoSaved, kept[0].files.at("Kest.bnk"));
}
} // namespace DamagedSaveStart
