#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "AlertAnswerer.h"
#include "AppTestSupport.h"
#include "AutoSaveSlots.h"
#include "FileBytes.h"
#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "base/RecoveryFiles.h"
#include "audio/InstrumentPackageRegistry.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ui/SetupPanelProject.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// A project followed over several starts of the real program on the
// in-process data home: a start whose alerts are answered and which tells
// when it has settled, and the bytes of what it holds.
namespace ProgramStarts
{
// The alert zooms in before it takes taps.
constexpr int kAlertFrames = cAlertAnswerer::kFrames;
// A start that never settles has failed; the program is let go.
constexpr int kFrameLimit = 900;

inline std::string ReadBytes(const std::string& path) { return FileBytes(path).value_or("(missing)"); }

inline cAnalogueSynthPresetStore& SynthStore()
{
    return static_cast<cAnalogueSynthPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("Kest"))
        ->GetStore();
}

// The project bank as the program holds it, in the bytes a save writes.
inline std::string HeldProjectBank()
{
    SynthStore().ExportMapBegin();
    if (!SaveBank(SynthStore(), cAnalogueSynthPresetStore::kProjectBank, cGenString("User/Bank held"), nullptr))
        return "(not written)";
    const std::string path = InProcessDocuments() + "/User/Bank held.bnk";
    const std::string bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// One start. Each alert, once zoomed in, goes to answer, which names the
// button to tap; once the start has settled (no alert, the cover gone, no
// job at work), settled runs once and the window closes.
inline void RunStart(const std::function<int32_t(cWidgetAlert&)>& answer, const std::function<void()>& settled)
{
    cAlertAnswerer alerts;
    bool done = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (done || alerts.Answer(answer))
            return;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        done = true;
        settled();
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(done) << "the start never settled";
}

// A returning user's first start: once the new project shows, save makes
// the saves a test starts from (true when each worked), the project saved
// becomes the recent one and the window closes.
inline void SaveAtAReturningUsersStart(const char* project, const std::function<bool()>& save)
{
    EmptyInProcessDocumentsOfAReturningUser();
    bool done = false, saved = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        if (done || cMainUI::GetInstance()->GetStartup()->GetState() != cWidgetStartup::kFinished)
            return;
        done = true;
        saved = save();
        cGlobalSettings::GetInstance()->SetRecentProject(project);
        PushQuit();
    });
    application->RunQuickly();
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

// What the alert says, its two lines joined as one text.
inline std::string AlertText(const cWidgetAlert& alert)
{
    return std::string(alert.firstLine.CStr()) + (alert.secondLine.IsEmpty() ? "" : " ") + alert.secondLine.CStr();
}

// The versions kept aside in a project's folder of the in-process data
// home ("User/Projects/K.prj"), the oldest first, each one's files byte for
// byte. Each is named by when its version was made and a tag of its own,
// as "2026-12-16 10.22.31 UTC 7a1203f9".
struct cKeptVersion
{
    std::string name;
    std::map<std::string, std::string> files;
};

inline std::vector<cKeptVersion> KeptVersionsOf(const std::string& project)
{
    std::vector<cKeptVersion> versions;
    const std::filesystem::path kept = InProcessDocuments() + "/" + project + "/Kept";
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(kept, none))
    {
        cKeptVersion& version = versions.emplace_back();
        version.name = entry.path().filename().string();
        for (const auto& file : std::filesystem::directory_iterator(entry.path()))
            version.files[file.path().filename().string()] = ReadBytes(file.path().string());
    }
    std::sort(versions.begin(), versions.end(),
              [](const cKeptVersion& a, const cKeptVersion& b) { return a.name < b.name; });
    return versions;
}

// Every file under a folder, by its path there, byte for byte; the lock of
// the run that holds the project left out. None where there is no folder.
inline std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing))
        if (entry.is_regular_file() && entry.path().filename() != kProjectLockName)
            files[entry.path().lexically_relative(folder).string()] = ReadBytes(entry.path().string());
    return files;
}

// The auto-saves of a project's folder of the in-process data home, each
// one's files byte for byte (its manifest among them), in the order of
// their folders' names.
inline std::vector<std::map<std::string, std::string>> AutoSavesOf(const std::string& project)
{
    std::vector<std::map<std::string, std::string>> autoSaves;
    for (const std::string& slot : AutoSaveSlots::SlotsOf(InProcessDocuments() + "/" + project))
    {
        std::map<std::string, std::string>& files = autoSaves.emplace_back();
        for (const auto& file : std::filesystem::directory_iterator(slot))
            files[file.path().filename().string()] = ReadBytes(file.path().string());
    }
    return autoSaves;
}

// A kept version's name, as a pattern: when the version it holds was made,
// and its tag; an auto-save an earlier version named by its computer's own
// time keeps that name.
constexpr char kKeptVersionName[] = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}( UTC)? [0-9a-f]{8}";

inline void ExpectNamedByWhenMade(const cKeptVersion& version)
{
    EXPECT_TRUE(std::regex_match(version.name, std::regex(kKeptVersionName)))
        << "a kept version named \"" << version.name << "\", not by when its version was made";
}

// One start, each alert answered with what it offers (its OK, else its one
// other answer), which leaves the folder as it was; once settled it opens
// each version kept aside in the project's folder in turn, the oldest
// first, as the project page's Load runs it, and hands each to opened, true
// where it opened whole. Then the window closes untouched.
inline void OpenEachKeptVersion(const std::string& project,
                                const std::function<void(const cKeptVersion& version, bool whole)>& opened)
{
    const std::vector<cKeptVersion> versions = KeptVersionsOf(project);
    const auto takeWhatIsOffered = [](cWidgetAlert& alert) {
        return alert.GetButton(kAlertOK)->GetName()[0] != 0 ? kAlertOK : kAlertNo;
    };
    RunStart(takeWhatIsOffered, [&] {
        cProject* current = cProjectList::GetInstance()->GetCurrentProject();
        for (const cKeptVersion& version : versions)
        {
            current->Deactivate();
            cSetupPanelProject::cJobLoadProject load(current, cGenString(project.c_str()), eGeneration::kKept,
                                                     cGenString(version.name.c_str()));
            load.Run(nullptr);
            current->Activate();
            opened(version, load.result != 0);
        }
    });
}
} // namespace ProgramStarts
