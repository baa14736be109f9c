#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "AppTestSupport.h"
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

// What a start opened and said, its alert answered "OK".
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
};

// One start of the program; once it has settled, what it opened is
// recorded, and the project saved when asked, before the window closes.
cStart Start(bool save)
{
    cStart start;
    RunStart(
        [&](cWidgetAlert& alert) {
            start.title = alert.GetName();
            start.told = AlertText(alert);
            for (const cGenString* line : {&alert.firstLine, &alert.secondLine})
                start.fits = start.fits && alert.textFont.GetTextWidth(line->CStr()) <= cWidgetAlert::GetLineWidth();
            return kAlertOK;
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
        });
    return start;
}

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
// lines as it quotes them, and the button that keeps what opened.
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

// Each document of the last save cut short in turn (a copy cut off, a sync
// conflict, a failing card). The first start opens the save before whole,
// never beside the last save's other documents, and says in the user's
// words which part was damaged, what was lost and that Save keeps what
// opened; what opened counts as changed, so its close keeps it as an
// auto-save and the last save stays as it was. The next start offers that
// auto-save; taken and saved, the save before becomes the last save, which
// the start after opens whole without a word.
TEST(DamagedSaveStartTest, ALastSaveDamagedCountsAsChangedSoSaveOrACloseKeepsWhatOpenedOverTheNextTwoStarts)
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
        EXPECT_TRUE(LastSaveFiles() == damaged) << "a start or its close changed the last save";
        EXPECT_TRUE(std::filesystem::exists(InProject("Package.prj.as"))) << "the close did not keep what opened";

        SCOPED_TRACE("the next start, taking what the close kept and saving it");
        const cStart next = Start(true);
        ExpectOpened(next, kBefore, damaged.at("Kest.bnk.bak"));
        EXPECT_EQ(next.title, "Autosaved Project 'D'");
        const tFiles saved = FolderFiles();
        EXPECT_EQ(saved.at(std::string(document) + ".bak"), damaged.at(document))
            << "the save kept the damaged document as the save before";

        SCOPED_TRACE("the start after the save");
        const cStart after = Start(false);
        ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
        EXPECT_FALSE(after.modified);
        EXPECT_EQ(after.title, "");
        EXPECT_EQ(after.told, "");
    }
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
} // namespace DamagedSaveStart
