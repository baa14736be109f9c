#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "AutoSaveSlots.h"
#include "PadSongSupport.h"
#include "PipeWatch.h"
#include "ScratchFolderLacks.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "platform/GlobalSettingValues.h"
#include "platform/PlatformMain.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "ui/WidgetAlert.h"

// The whole program in this process with named pipes where its documents
// are looked for. A reader that opened one would wait for a writer: before
// the first frame for a settings file, under the loading overlay for a
// project's file, and at the close, which waits for the load. The program
// starts, loads what it can, says what it could not, and closes.
namespace
{
namespace fs = std::filesystem;

constexpr const char* kPipedSong = "User/Projects/Song.prj";
constexpr const char* kSample = "User/Samples/Kick.wav";
// Far more frames than a start and a load take; a start that does not end
// within them fails.
constexpr int kFrameBound = 3000;

std::string Documents(const std::string& name) { return InProcessDocuments() + "/" + name; }

void WriteSettings(const std::string& file, const std::string& recent)
{
    std::ofstream(Documents(file)) << "<Root FileVersion=\"1.000000\" InstallerVersion=\"9\" IntroHelp=\"3\" "
                                      "AutoSaved=\"false\" RecentProject=\""
                                   << recent << "\"/>";
}

// What a close kept of a project that opened in part (its bank left out):
// the next start opens the project as saved.
void RemoveAutoSave(const std::string& folder) { fs::remove_all(Documents(folder) + "/" + AutoSaveSlots::kFolderName); }

// A project of the program's own making whose first pad plays a sample of
// the user's.
void SavePadSong()
{
    EmptyInProcessDocuments();
    WriteSettings("GlobalSettings.dat", "");
    WriteHit(Documents(kSample));
    bool saved = false;
    auto* application = new cScriptedApplication(5, [&](cScriptedApplication&, int frame) {
        if (frame == 3)
            saved = OpenProjectPads() && OpenProjectPads()->LoadPadSample(0, kSample, false) &&
                    cProjectList::GetInstance()->GetCurrentProject()->Save(cGenStringFixed<64>(kPipedSong),
                                                                           eGeneration::kLastSave);
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

// What a start showed once its load had ended.
struct cStart
{
    int exit = -1;
    bool ended = false;
    std::string alertTitle, alertText, message, projectPath;
    bool padPlays = false;
    int32_t introHelp = -1;
};

// Starts the program, waits until the start-up has ended, with its alert
// if it has one, and closes it as the window's close does.
cStart StartAndClose()
{
    cStart seen;
    auto* application = new cScriptedApplication(kFrameBound, [&](cScriptedApplication&, int) {
        if (seen.ended)
            return;
        cMainUI* ui = cMainUI::GetInstance();
        const std::string message = ui->GetStatusBar()->GetMessageText();
        if (!message.empty() && seen.message.empty())
            seen.message = message;
        cWidgetAlert* alert = ui->GetAlert();
        if (!alert->IsShown() && ui->GetStartup()->GetState() != cWidgetStartup::kFinished)
            return;
        seen.ended = true;
        if (alert->IsShown())
        {
            seen.alertTitle = alert->GetName();
            seen.alertText = alert->firstLine.CStr();
            if (!alert->secondLine.IsEmpty())
                seen.alertText += std::string(" ") + alert->secondLine.CStr();
        }
        seen.projectPath = cProjectList::GetInstance()->GetCurrentProject()->GetPath().CStr();
        seen.padPlays = OpenProjectPads() && OpenProjectPads()->GetSample(0) != nullptr;
        seen.introHelp = gSettings.introHelp;
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    seen.exit = RunInProcess(application);
    return seen;
}

// A pipe at each settings file: the start reads the global settings' backup
// and the defaults of the others, says the settings were damaged, and goes
// on to its first frame and its close.
TEST(PipeDocumentStartTest, APipeAtEachSettingsFileHoldsNeitherTheStartNorTheClose)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kNamedPipe);
    EmptyInProcessDocuments();
    WriteSettings("GlobalSettings.dat.bak", "");
    cPipeWatch pipes(
        {Documents("GlobalSettings.dat"), Documents("MIDISettings.dat"), Documents("AuditionSettings.dat")});
    ASSERT_TRUE(pipes.Made());
    testing::internal::CaptureStderr();
    const cStart seen = StartAndClose();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pipes.Stop(), "") << "the start waited on the pipe";
    EXPECT_EQ(seen.exit, kExitNormal);
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(seen.message, "SETTINGS DAMAGED - Using defaults");
    EXPECT_EQ(seen.introHelp, 3) << "the backup's";
    for (const char* file : {"GlobalSettings.dat", "MIDISettings.dat", "AuditionSettings.dat"})
        EXPECT_NE(said.find("\"" + std::string(file) + "\" is damaged (it is not a regular file)"), std::string::npos)
            << said;
}

// A pipe in the recent project: where the project file or the song is one,
// the load fails at once with its text; where the sound bank or a pad's
// sample is one, the project loads without it, as without a missing one.
// Either way the close that follows is not held.
TEST(PipeDocumentStartTest, APipeInTheRecentProjectEndsItsLoadAtOnceAndTheCloseIsNotHeld)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kNamedPipe);
    SavePadSong();
    const struct
    {
        const char* pipe;
        const char* alertTitle;
        const char* alertText;
        bool loaded;
    } cases[] = {
        {"User/Projects/Song.prj/Package.prj", "Failed to load project 'Song'", "The project file could not be opened.",
         false},
        {"User/Projects/Song.prj/Package.sng", "Failed to load project 'Song'", "The song file is missing.", false},
        {"User/Projects/Song.prj/Kest.bnk", "Sound Bank Not Loaded",
         "'Kest.bnk' didn't load, so the Project bank opened empty: its presets play a plain sound. Save keeps this "
         "version.",
         true},
        {kSample, "", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pipe);
        WriteSettings("GlobalSettings.dat", kPipedSong);
        // Out of the project's folder while the pipe stands in its place.
        const std::string kept = Documents(fs::path(c.pipe).filename().string() + ".aside");
        fs::rename(Documents(c.pipe), kept);
        cPipeWatch pipes({Documents(c.pipe)});
        ASSERT_TRUE(pipes.Made());
        const cStart seen = StartAndClose();
        EXPECT_EQ(pipes.Stop(), "") << "the load waited on the pipe";
        EXPECT_EQ(seen.exit, kExitNormal);
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(seen.alertTitle, c.alertTitle);
        EXPECT_EQ(seen.alertText, c.alertText);
        EXPECT_EQ(seen.projectPath == kPipedSong, c.loaded) << seen.projectPath;
        EXPECT_EQ(seen.message, c.loaded ? "Loaded Project 'Song'" : "");
        EXPECT_EQ(seen.padPlays, c.loaded && std::string(c.pipe) != kSample);
        EXPECT_TRUE(fs::is_fifo(Documents(c.pipe)));
        fs::remove(Documents(c.pipe));
        fs::rename(kept, Documents(c.pipe));
        RemoveAutoSave(kPipedSong);
    }
    WriteSettings("GlobalSettings.dat", kPipedSong);
    const cStart whole = StartAndClose();
    EXPECT_EQ(whole.message, "Loaded Project 'Song'");
    EXPECT_TRUE(whole.padPlays) << "the project as saved, its sample back";
}
} // namespace
