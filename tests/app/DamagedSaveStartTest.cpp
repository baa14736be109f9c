#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "AppTestSupport.h"
#include "ProgramStarts.h"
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
    EXPECT_FALSE(start.modified);
}

// Each document of the last save cut short in turn (a copy cut off, a sync
// conflict, a failing card). The first start opens the save before whole,
// never beside the last save's other documents, and says which document
// and what it opened; no file of the folder changes. The next start, with
// nothing saved, does the same; saved there, the save before becomes the
// last save, which the start after opens whole without a word.
TEST(DamagedSaveStartTest, ADamagedLastSaveOpensTheSaveBeforeWholeAndSaysSoOverTheNextTwoStarts)
{
    for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk"})
    {
        SCOPED_TRACE(document);
        ASSERT_NO_FATAL_FAILURE(SaveTwice());
        std::filesystem::resize_file(InProject(document), std::filesystem::file_size(InProject(document)) / 2);
        const tFiles damaged = FolderFiles();
        const std::string told = "'" + std::string(document) +
                                 "' of the last save is damaged: the save before it was opened.";

        for (const bool save : {false, true})
        {
            SCOPED_TRACE(save ? "the next start, saving" : "the first start");
            const cStart start = Start(save);
            ExpectOpened(start, kBefore, damaged.at("Kest.bnk.bak"));
            EXPECT_EQ(start.title, "Last Save Damaged");
            EXPECT_EQ(start.told, told);
            if (!save)
            {
                EXPECT_TRUE(FolderFiles() == damaged) << "a start changed a file of the folder";
            }
        }
        const tFiles saved = FolderFiles();
        EXPECT_EQ(saved.at(std::string(document) + ".bak"), damaged.at(document))
            << "the save kept the damaged document as the save before";

        SCOPED_TRACE("the start after the save");
        const cStart after = Start(false);
        ExpectOpened(after, kBefore, saved.at("Kest.bnk"));
        EXPECT_EQ(after.title, "");
        EXPECT_EQ(after.told, "");
    }
}
} // namespace DamagedSaveStart
