#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "AlertAnswerer.h"
#include "AppTestSupport.h"
#include "FileBytes.h"
#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "audio/InstrumentPackageRegistry.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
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
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

// What the alert says, its two lines joined as one text.
inline std::string AlertText(const cWidgetAlert& alert)
{
    return std::string(alert.firstLine.CStr()) + (alert.secondLine.IsEmpty() ? "" : " ") + alert.secondLine.CStr();
}
} // namespace ProgramStarts
