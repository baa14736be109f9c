#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "AutoSaveStarts.h"
#include "project/ui/SetupPanelProject.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// The exit auto-save and the start's offer of it, over several starts of
// the real program on one data home: what the user takes back stays
// recoverable until saved, declined or replaced; what the user declines
// leaves the last save whole; and whether the offer comes depends on the
// project's folder, not on which program closed last.
namespace
{
using namespace AutoSaveStarts;

enum class eAnswer
{
    kAutoSave,
    kMyLastSave,
};

// What the user does once the start has settled, before closing.
enum class eThen
{
    kNothing,
    kEdit,
    kSave,
};

void Act(eThen then, const cVersion& edit)
{
    if (then == eThen::kEdit)
        Change(edit);
    else if (then == eThen::kSave)
    {
        cProject* project = CurrentProject();
        EXPECT_TRUE(project->Save(project->GetPath(), false)) << project->GetErrorText().CStr();
    }
}

// One start of the program: an auto-save offer gets the answer, an alert
// that offers only the last save "My Last Save"; once the start has
// settled, what it opened is recorded, the user does what is asked and
// closes the window.
cOpened Start(eAnswer answer, eThen then = eThen::kNothing, const cVersion& edit = kSaved)
{
    cOpened opened;
    int alertFrames = 0;
    bool done = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetAlert* alert = ui->GetAlert();
        if (done)
            return;
        if (alert->IsShown())
        {
            const bool aboutAutoSave = std::string(alert->GetName()).rfind("Autosaved Project '", 0) == 0;
            const bool takeable = std::string(alert->GetButton(kAlertOK)->GetName()) == "Auto Save";
            opened.offered = opened.offered || (aboutAutoSave && takeable);
            if (aboutAutoSave && !takeable)
                opened.instead = std::string(alert->firstLine.CStr()) + (alert->secondLine.IsEmpty() ? "" : " ") +
                                 alert->secondLine.CStr();
            if (++alertFrames == kAlertFrames)
                ClickWidget(alert->GetButton(answer == eAnswer::kAutoSave && takeable ? kAlertOK : kAlertNo));
            return;
        }
        alertFrames = 0;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        done = true;
        Record(opened);
        Act(then, edit);
        PushQuit();
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(opened.settled) << "the start never settled";
    return opened;
}

// The first two starts of every row: K saved, then changed at the next
// start and closed, which auto-saves it.
struct cHistory
{
    tFiles lastSave, autoSave;
};

cHistory SaveAndAutoSaveK()
{
    cHistory history;
    SaveK();
    history.lastSave = Files(kLastSaveFiles);
    const cOpened second = Start(eAnswer::kMyLastSave, eThen::kEdit, kAuto);
    EXPECT_FALSE(second.offered);
    ExpectOpened(second, kSaved);
    history.autoSave = Files(kAutoSaveFiles);
    EXPECT_TRUE(Files(kLastSaveFiles) == history.lastSave) << "the exit auto-save changed the last save";
    return history;
}

// A later start: offered or not, what it opened, and that it opened one
// save's files whole, byte for byte (the bank as held against the file).
struct cNext
{
    bool offered;
    eAnswer answer;
    cVersion opens;
};

void ExpectStart(const cNext& next, const char* label)
{
    SCOPED_TRACE(label);
    const bool fromAutoSave = next.offered && next.answer == eAnswer::kAutoSave;
    const tFiles before = Files(fromAutoSave ? kAutoSaveFiles : kLastSaveFiles);
    const cOpened opened = Start(next.answer);
    EXPECT_EQ(opened.offered, next.offered);
    ExpectOpened(opened, next.opens);
    EXPECT_TRUE(opened.bank == before.at(fromAutoSave ? "Kest.bnk.as" : "Kest.bnk")) << "not that save's bank";
    EXPECT_EQ(opened.modified, fromAutoSave) << "taken from the auto-save, the project differs from its last save";
}
} // namespace

// Edit, close, start and answer the offer, then: (a) close untouched, (b)
// edit once more and close, (c) save, (d) close and decline at the next
// start; and decline at once. Each row's next two starts say what they
// offer and open; the last save stays byte for byte as it was unless the
// user saved, and what opens is always one save whole.
TEST(AutoSaveOfferTest, WorkRecoveredOrDeclinedAtAStartStaysWholeOverTheNextTwoStarts)
{
    struct cRow
    {
        const char* name;
        eAnswer answer;
        eThen then;
        cNext fourth, fifth;
    };
    const cRow rows[] = {
        {"(a) Auto Save, closed untouched",
         eAnswer::kAutoSave,
         eThen::kNothing,
         {true, eAnswer::kAutoSave, kAuto},
         {true, eAnswer::kAutoSave, kAuto}},
        {"(b) Auto Save, edited once more",
         eAnswer::kAutoSave,
         eThen::kEdit,
         {true, eAnswer::kAutoSave, kAutoAgain},
         {true, eAnswer::kAutoSave, kAutoAgain}},
        {"(c) Auto Save, then saved",
         eAnswer::kAutoSave,
         eThen::kSave,
         {false, eAnswer::kAutoSave, kAuto},
         {false, eAnswer::kAutoSave, kAuto}},
        {"(d) Auto Save, then My Last Save at the next start",
         eAnswer::kAutoSave,
         eThen::kNothing,
         {true, eAnswer::kMyLastSave, kSaved},
         {false, eAnswer::kAutoSave, kSaved}},
        {"My Last Save",
         eAnswer::kMyLastSave,
         eThen::kNothing,
         {false, eAnswer::kAutoSave, kSaved},
         {false, eAnswer::kAutoSave, kSaved}},
    };
    for (const cRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const cHistory history = SaveAndAutoSaveK();
        const cOpened third = Start(row.answer, row.then, kAutoAgain);
        EXPECT_TRUE(third.offered);
        const bool taken = row.answer == eAnswer::kAutoSave;
        ExpectOpened(third, taken ? kAuto : kSaved);
        EXPECT_TRUE(third.bank == (taken ? history.autoSave.at("Kest.bnk.as") : history.lastSave.at("Kest.bnk")))
            << "not that save's bank";
        EXPECT_EQ(third.modified, taken) << "taken from the auto-save, the project differs from its last save";
        const tFiles lastSave = row.then == eThen::kSave ? Files(kLastSaveFiles) : history.lastSave;

        ExpectStart(row.fourth, "the next start");
        ExpectStart(row.fifth, "the start after");
        EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "an auto-save or a start changed the last save";
        if (row.then == eThen::kSave)
        {
            for (const char* name : kAutoSaveFiles)
                EXPECT_FALSE(std::filesystem::exists(InProject(name))) << name << " outlived the save it stands for";
        }
    }
}

// An archive zipped carelessly from K's folder while it held an auto-save
// (its ".as" files and their list) is imported from the project page and
// closed untouched: the next two starts offer nothing and open the
// archive's last save, as the archive's own machine would have at its
// "My Last Save", never a "more recent version" the user did not make here.
TEST(AutoSaveOfferTest, AnArchiveCarryingAnAutoSaveOpensAsItsLastSaveOverTheNextTwoStarts)
{
    const cHistory history = SaveAndAutoSaveK();
    const std::string archive = InProcessDocuments() + "/User/Projects/Carried.qpk";
    ASSERT_EQ(std::system(("cd '" + InProject("") + "' && zip -q -r '" + archive + "' . >/dev/null").c_str()), 0);
    const char kCarried[] = "User/Projects/Carried.prj";
    std::string imported;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (!imported.empty())
            return;
        if (ui->GetAlert()->IsShown())
        {
            ClickWidget(ui->GetAlert()->GetButton(kAlertNo));
            return;
        }
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        // As the project page's load runs it, on this thread instead of the job's.
        cProject* project = CurrentProject();
        project->Deactivate();
        cSetupPanelProject::cJobLoadProject load(project, cGenString("User/Projects/Carried.qpk"));
        load.Run(nullptr);
        EXPECT_TRUE(load.result) << load.errorText.CStr();
        project->Activate();
        imported = project->GetPath().CStr();
        cGlobalSettings::GetInstance()->SetRecentProject(imported.c_str());
        PushQuit();
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_EQ(imported, kCarried);
    const std::string carriedBank = ReadFile(InProcessDocuments() + "/" + kCarried + "/Kest.bnk");
    EXPECT_TRUE(carriedBank == history.lastSave.at("Kest.bnk"));
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened opened = Start(eAnswer::kAutoSave);
        EXPECT_FALSE(opened.offered) << "an auto-save came in with the archive";
        EXPECT_EQ(opened.path, kCarried);
        EXPECT_EQ(opened.tempo, kSaved.tempo);
        EXPECT_EQ(opened.sound, kSaved.sound);
        EXPECT_TRUE(opened.bank == carriedBank) << "not the archive's last save's bank";
        EXPECT_FALSE(opened.modified);
    }
}

namespace
{
// K auto-saved, then its folder changed: offered or not, what the start
// says of it when it offers only the last save.
struct cChangedFolder
{
    const char* what;
    std::function<void()> change;
    bool offered;
    const char* instead;
};

// The start that meets the changed folder opens the last save as the folder
// now holds it, byte for byte, and says why (after trying the auto-save when
// it offered it); the next two starts open it too, offering nothing, while
// the auto-save stays for the file browser to list.
void ExpectTheLastSaveOpensAndSaysWhy(const cChangedFolder& row)
{
    SCOPED_TRACE(row.what);
    const cHistory history = SaveAndAutoSaveK();
    row.change();
    const tFiles lastSave = Files(kLastSaveFiles);
    const cOpened third = Start(eAnswer::kAutoSave);
    EXPECT_EQ(third.offered, row.offered);
    EXPECT_EQ(third.instead, row.instead);
    ExpectOpened(third, kSaved);
    EXPECT_TRUE(third.bank == history.lastSave.at("Kest.bnk")) << "not the last save's bank";
    EXPECT_FALSE(third.modified);
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened next = Start(eAnswer::kAutoSave);
        EXPECT_FALSE(next.offered);
        EXPECT_EQ(next.instead, "");
        ExpectOpened(next, kSaved);
    }
    EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "a start changed the last save";
    EXPECT_TRUE(std::filesystem::exists(InProject("Package.prj.as"))) << "declined, not deleted";
}
} // namespace

// An auto-save that is not whole is never offered nor taken in part: one
// whose file changed after it was written is not offered, and the start
// says why, with the last save as the one choice; an earlier version's,
// which has no manifest and is offered, fails whole when a file of it does
// not read, and the start says so and opens the last save.
TEST(AutoSaveOfferTest, AnAutoSaveThatIsNotWholeOpensTheLastSaveAndSaysWhyOverTheNextTwoStarts)
{
    const cChangedFolder rows[] = {
        {"a file of it changed",
         [] {
             std::string song = ReadFile(InProject("Package.sng.as"));
             song[song.size() / 2] = char(song[song.size() / 2] ^ 1);
             std::ofstream(InProject("Package.sng.as"), std::ios::binary) << song;
         },
         false, "The auto-saved version is incomplete: 'Package.sng.as' is not as it was saved."},
        {"an earlier version's, a file of it cut short",
         [] {
             std::filesystem::remove(InProject("AutoSave.manifest"));
             std::filesystem::resize_file(InProject("Package.sng.as"), 40);
         },
         true, "The auto-saved version couldn't be loaded: Song file is not the expected size."},
    };
    for (const auto& row : rows)
        ExpectTheLastSaveOpensAndSaysWhy(row);
}

// The folder's last save replaced from outside after the auto-save was made
// (a sync, a copy, a restore bringing another save of K): the auto-save,
// made over the save before, is no more offered as a more recent version.
TEST(AutoSaveOfferTest, AnAutoSaveIsOfferedOnlyOverTheSaveItWasMadeFromOverTheNextTwoStarts)
{
    ExpectTheLastSaveOpensAndSaysWhy(
        {"the project file replaced by another save's",
         [] {
             std::string project = ReadFile(InProject("Package.prj"));
             const size_t version = project.find("SaveVersion=\"") + std::strlen("SaveVersion=\"");
             project.insert(version, "7");
             std::ofstream(InProject("Package.prj"), std::ios::binary) << project;
         },
         false, "The auto-saved version was made from another save: 'Package.prj' was replaced since."});
}

// A manifest made by hand that names only the auto-save's project file,
// beside song and bank files it does not name: "Auto Save" would read a
// mixture of what it names and what it does not, so it is not offered.
TEST(AutoSaveOfferTest, AnAutoSaveIsTakenOnlyFromTheFilesItsManifestNamesOverTheNextTwoStarts)
{
    ExpectTheLastSaveOpensAndSaysWhy(
        {"a manifest naming only the project file",
         [] {
             const std::string manifest = ReadFile(InProject("AutoSave.manifest"));
             const size_t line = manifest.find("Package.prj.as\t");
             std::ofstream(InProject("AutoSave.manifest"), std::ios::binary)
                 << "auto-save manifest 1\n" << manifest.substr(line, manifest.find('\n', line) - line + 1);
         },
         false, "The auto-saved version is incomplete: 'Kest.bnk.as' is not one of its files."});
}

