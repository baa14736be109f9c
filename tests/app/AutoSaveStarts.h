#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ProgramStarts.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sequencer/Sequencer.h"

// Starts of the real program on the shared data home around one project, K,
// its last save and its auto-save: what a version of K holds, changing it to
// one, and what a start opened.
namespace AutoSaveStarts
{
constexpr char kProject[] = "User/Projects/K.prj";
using namespace ProgramStarts;

// The first sound of the project's own bank; its name tells which save it
// came from.
inline const int32_t kSound = cAnalogueSynthPresetStore::MakeId(cAnalogueSynthPresetStore::kProjectBank, 0);

inline const std::initializer_list<const char*> kLastSaveFiles = {"Package.prj", "Package.sng", "Kest.bnk"};

using tFiles = std::map<std::string, std::string>;

inline std::string InProject(const char* name) { return InProcessDocuments() + "/" + kProject + "/" + name; }
// A file of K's one auto-save, as this version writes it: in a folder of its
// own.
inline std::string InAutoSave(const char* name)
{
    return AutoSaveSlots::FileOf(InProcessDocuments() + "/" + kProject, name);
}

inline tFiles Files(std::initializer_list<const char*> names)
{
    tFiles files;
    for (const char* name : names)
        files[name] = ReadBytes(InProject(name));
    return files;
}

// The files of K's one auto-save, its manifest among them; none where it has
// none.
inline tFiles AutoSaveFiles()
{
    const std::vector<tFiles> autoSaves = AutoSavesOf(kProject);
    EXPECT_LE(autoSaves.size(), 1u) << "more than one auto-save of K";
    return autoSaves.empty() ? tFiles() : autoSaves.back();
}

// Every file of K's folder, by its path there, byte for byte; the lock of
// the run that holds it left out.
inline tFiles FolderFiles() { return FilesUnder(InProject("")); }

// What a version of the project holds: the song's tempo and the bank's sound.
struct cVersion
{
    float tempo;
    const char* sound;
};
constexpr cVersion kSaved = {100.0f, "Saved"};
constexpr cVersion kAuto = {112.0f, "Auto"};
constexpr cVersion kAutoAgain = {120.0f, "Auto again"};

inline void Change(const cVersion& version)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    {
        cScopedLock lock(sequencer->GetLock());
        sequencer->SetTempo(version.tempo);
    }
    SynthStore().GetSingle(kSound).SetName(version.sound);
    MarkProjectModified();
}

inline cProject* CurrentProject() { return cProjectList::GetInstance()->GetCurrentProject(); }

// What a start met and opened.
struct cOpened
{
    bool settled = false;
    bool offered = false;
    std::string path;
    float tempo = 0.0f;
    std::string sound;
    std::string bank;
    bool modified = false;
    // What an alert about the auto-save said when it offered only the last
    // save: its lines, joined.
    std::string instead;
};

inline void Record(cOpened& opened)
{
    cProject* project = CurrentProject();
    opened.settled = true;
    opened.path = project->GetPath().CStr();
    opened.tempo = gTransport.tempo.load();
    opened.sound = SynthStore().GetSingle(kSound).Name;
    opened.modified = project->IsModified();
    opened.bank = HeldProjectBank();
}

// A returning user's first start: the new project, changed to the saved
// version, saved as K, which stays the recent project.
inline void SaveK()
{
    SaveAtAReturningUsersStart(kProject, [] {
        Change(kSaved);
        return CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave);
    });
}

// The same, K saved as before first, then as kSaved, the last save.
inline void SaveKTwice(const cVersion& before)
{
    SaveAtAReturningUsersStart(kProject, [&] {
        Change(before);
        if (!CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave))
            return false;
        Change(kSaved);
        return CurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave);
    });
}

inline void ExpectOpened(const cOpened& opened, const cVersion& version)
{
    EXPECT_EQ(opened.path, kProject);
    EXPECT_EQ(opened.tempo, version.tempo);
    EXPECT_EQ(opened.sound, version.sound) << "the song of one save, the bank of another";
}

// The versions kept aside in K's folder, the oldest first: each named by
// when its version was made, and opening whole as the version given, its
// bank the one kept.
inline void ExpectKept(const std::vector<cVersion>& versions)
{
    if (versions.empty())
    {
        EXPECT_TRUE(KeptVersionsOf(kProject).empty()) << "a version kept aside that no one let go";
        return;
    }
    std::vector<cOpened> kept;
    OpenEachKeptVersion(kProject, [&](const cKeptVersion& version, bool whole) {
        SCOPED_TRACE("the kept version " + version.name);
        ExpectNamedByWhenMade(version);
        EXPECT_TRUE(whole) << "it did not open whole";
        Record(kept.emplace_back());
        EXPECT_TRUE(version.files.count("Kest.bnk") && kept.back().bank == version.files.at("Kest.bnk"))
            << "not the bank kept";
    });
    ASSERT_EQ(kept.size(), versions.size()) << "versions kept aside";
    for (size_t i = 0; i < kept.size(); ++i)
        ExpectOpened(kept[i], versions[i]);
}
} // namespace AutoSaveStarts
