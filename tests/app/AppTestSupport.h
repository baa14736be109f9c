#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "BuildPaths.h"
#include "SdlEvents.h"
#include "TestDataHome.h"
#include "app/ProgramRenderer.h"
#include "audio/AudioManager.h"
#include "audio/DrivenOutput.h"
#include "app/QuilwrightApplication.h"
#include "base/SettingsFile.h"
#include "base/StatusNotice.h"
#include "platform/PlatformShell.h"
#include "support/TestRenderer.h"
#include "ui/Widget.h"

// Every test that runs the application in-process shares one data home.
inline cTestDataHome& InProcessData()
{
    static cTestDataHome* const home =
        static_cast<cTestDataHome*>(::testing::AddGlobalTestEnvironment(new cTestDataHome("app-data")));
    return *home;
}
inline cTestDataHome& gInProcessData = InProcessData();

inline const std::string& InProcessDataHome() { return InProcessData().GetFolder(); }

inline std::string InProcessDocuments() { return InProcessData().GetDocuments(); }

// Headless drivers and the shared data home; the user's own folders stay untouched.
inline void SetInProcessEnvironment()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InProcessData().Use();
}

// A finger's tap in the middle of the widget, as the window's events.
inline void ClickWidget(cWidget* widget)
{
    const cRect& r = widget->GetRect();
    const int x = int((r.xMin + r.xMax) * 0.5f), y = int((r.yMin + r.yMax) * 0.5f);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, x, y);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, x, y);
}

// A first start: nothing in the documents folder, no mark an earlier
// test's start left in the temporary one (a load it closed during), and no
// notice an earlier test raised and no screen took (a damaged settings file
// read without one), which would hold the bar before this start's own.
inline void EmptyInProcessDocuments()
{
    std::error_code ignored;
    std::filesystem::remove_all(InProcessDocuments(), ignored);
    std::filesystem::remove_all(InProcessDataHome() + "/Quilwright/Temp", ignored);
    std::filesystem::create_directories(InProcessDocuments(), ignored);
    TakeSettingsDamageNotice();
    cGenStringFixed<512> notice;
    while (TakeStatusNotice(notice))
        continue;
}

// The start-up cover takes every input until it has faded out: at once for a
// user who has seen the intro help three times and has no recent project,
// within this many frames.
constexpr int kStartupCoverFrames = 30;

// Empty documents but for the settings of such a user.
inline void EmptyInProcessDocumentsOfAReturningUser()
{
    EmptyInProcessDocuments();
    std::ofstream(InProcessDocuments() + "/GlobalSettings.dat")
        << "<Root FileVersion=\"1.000000\" InstallerVersion=\"9\" IntroHelp=\"3\" RecentProject=\"\"/>";
}

// The real application, whose frames a test script sees after each Update;
// it closes after the given number of frames, as the close button would.
class cScriptedApplication : public cQuilwrightApplication
{
public:
    using tScript = std::function<void(cScriptedApplication& application, int frame)>;

    cScriptedApplication(int frames, tScript script, int argumentCount = 0, const char* const* arguments = nullptr)
        : cQuilwrightApplication(argumentCount, arguments)
        , mFrames(frames)
        , mScript(std::move(script))
    {
    }

    // Frames kQuickPace times as fast as the program's own, each still
    // standing for one of its frame periods: what moves by frames (the
    // cover, an alert's zoom) takes as many frames, so a script that waits
    // for a state (a start settled, an alert shown) waits a quarter as long;
    // the frame limit, its guard against a start that never settles, keeps
    // its seconds. What counts real seconds (a bar message's time, a device
    // rescan) still does: a script that reads it, or that closes at a frame
    // of its own choosing, runs at the program's pace.
    void RunQuickly()
    {
        mPace = kQuickPace;
        mFrames *= int(kQuickPace);
    }

    bool Initialise() override
    {
        const bool initialised = cQuilwrightApplication::Initialise();
        // The program has set the frame timing it reads; the loop's pacer
        // reads this.
        mFramesPerSecond *= mPace;
        return initialised;
    }

    bool Update() override
    {
        cQuilwrightApplication::Update();
        ++mFrame;
        if (mScript)
            mScript(*this, mFrame);
        RenderFrameAudio();
        if (mFrame == mFrames)
            PushQuit();
        return true;
    }

    // The size the window opens at, in place of the device class's own.
    void SetWindowSize(int32_t width, int32_t height)
    {
        mWindowWidth = width;
        mWindowHeight = height;
    }

    // Plays through an audio manager on the driven clock, made before the
    // run, which the application starts and deletes as its own: each frame
    // renders a frame's audio once it has started, keeping what it played,
    // so what is heard hangs on the frames, not on how busy the machine is.
    void DriveAudio(cDrivenOutput* output) { mOutput = output; }

protected:
    // Scripted runs count their frames from the core's start; the
    // installer page is tested on its own.
    cInstallerPage* CreateInstallerPage() override { return nullptr; }

private:
    // A frame's audio at 60 frames a second, rounded up to device buffers.
    static constexpr uint32_t kBuffersPerFrame = 4;

    void RenderFrameAudio()
    {
        const cAudioManager* audio = cAudioManager::Get();
        if (mOutput && audio && audio->IsDriven() && audio->IsRunning())
            mOutput->Render(kBuffersPerFrame);
    }

    static constexpr float kQuickPace = 4.0f;

    int mFrames;
    float mPace = 1.0f;
    int mFrame = 0;
    tScript mScript;
    cDrivenOutput* mOutput = nullptr;
};

// The program's renderer hooks, making the tests' renderer with its draws
// left out (support/TestRenderer.h says what that saves): a test that reads
// pixels draws the frame it reads (cScreenWalk::DrawAlone).
inline bool CreateUndrawnRenderer()
{
    gRenderer = new cTestRenderer(false);
    return gRenderer->ready;
}
inline const cRendererHooks& UndrawnRendererHooks()
{
    const cRendererHooks& program = GetProgramRendererHooks();
    static const cRendererHooks hooks = {&CreateUndrawnRenderer, program.destroy, program.beginFrame, program.endFrame};
    return hooks;
}

// Runs the application through its window and frame loop until it closes,
// its frames' draws left out; the shell deletes it. Returns the exit status.
inline int RunInProcess(cQuilwrightApplication* application)
{
    SetInProcessEnvironment();
    cPlatformShell shell(application, UndrawnRendererHooks());
    return shell.Run();
}
