#pragma once

#include <cstdint>

#include "app/OpeningMark.h"
#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "project/AutoSave.h"
#include "project/LoadResult.h"
#include "project/ProjectLock.h"
#include "ui/Widget.h"
#include "ui/WidgetProgress.h"

class cFontHandle;
class cProject;
class cStartDecision;
class cWidgetIntroHelp;

// The dark cover over the main screens at start. On its first state change
// it decides what the user meets first: documents kept elsewhere because the
// data home cannot hold them, or a data folder no folder at all can hold; a
// failed audio start, the offer of an auto-saved version of the recent
// project, the offer of a project whose load the last start never finished,
// or the recent project loading unseen; then the intro help on the first
// three starts, after the import of a file handed to the program. Then it
// fades out and leaves the root. A recent project another run has open, or
// whose save is at work, is waited for on the overlay before anything is
// decided on it; the overlay's Cancel leads to the project page instead.
// Main thread only, but for its jobs' Run.
class cWidgetStartup : public cWidget
{
public:
    enum eState : int32_t
    {
        kUndecided = 0,
        kIntroHelp = 1,
        kFinished = 2,
        kLoading = 3,
        kAlertShowing = 4,
        kDataFolderAlert = 5, // then the decision runs as if undecided
        kFadingOut = 6,
        kNoFolderAlert = 7, // then the start ends as it would have
        kReadOnlyAlert = 8, // the same
    };
    static constexpr int32_t kIntroHelpShowings = 3;
    static constexpr float kFadePerSecond = 600.0f;
    static constexpr uint32_t kCoverRGB = 0x202020;

    // Loads the chosen project on the job thread: a save of it, keeping the
    // auto-save named aside once that has opened, or the auto-save named
    // (cProject::Load).
    class cJobLoadProject : public cWidgetProgress::cJob
    {
    public:
        cJobLoadProject(cProject* project, const cGenString& path, eGeneration generation, const cGenString& autoSave);
        void Run(JobQueue::cJobQueue* queue) override;

        cProject* project;
        cGenStringFixed<260> path;
        eGeneration generation;
        cAutoSave::tIdentity autoSave;
        eLoadResult result = eLoadResult::kFailed;
    };

    // Waits until no other run has the project open and no save of it is at
    // work, saying which on the overlay, or until the overlay's Cancel or a
    // close stops it. The project's lock, once taken, goes to the start.
    class cJobWaitForProject : public cWidgetProgress::cJob
    {
    public:
        static constexpr uint32_t kPollMilliseconds = 100;

        cJobWaitForProject(const cGenString& path, const cWidgetProgress* overlay);
        void Run(JobQueue::cJobQueue* queue) override;

        cGenStringFixed<260> path;
        const cWidgetProgress* overlay;
        cProjectLock lock;
        bool free = false;
        // What it waited for last: another run's lock, else a save at work.
        bool heldElsewhere = false;
    };

    cWidgetStartup();

    // Stage 2's last step: on the root, deciding at the next frame.
    void Push();
    // Shows the intro help that waited for a file handed to the program to be
    // imported, once the import has ended. Each frame.
    void ShowIntroHelpAfterImport();

    int32_t GetState() const { return mState; }
    // Its cover, an alert of its decision or its help box lies over the main
    // screens: what the status bar says is not yet read.
    bool CoversTheMainScreens() const;
    int32_t GetAlpha() const { return mAlpha; }
    cWidgetIntroHelp* GetIntroHelp() const { return mIntroHelp; }

    void OnStateChange() override;
    bool Draw(cDrawList& list) override;

protected:
    ~cWidgetStartup() override;

private:
    void Decide();
    bool ShowDataFolderFallback();
    void ShowAudioFailure();
    void OpenRecent(const cGenString& recent, bool visible);
    void DecideOnRecent(const cGenString& recent, bool visible);
    void WaitForProject(const cGenString& path);
    intptr_t OnWaitDone(cWidgetProgress::cJob* job, cWidgetProgress* overlay);
    void ShowProjectPageInstead(const cGenString& path, const char* why);
    void OfferTryLoadAgain(const cGenString& recent, const char* why);
    bool AskAboutAutoSave(const cGenString& recent, const cStartDecision& decision);
    void OfferLastSaveInstead(const cGenString& recent, const char* why);
    void OfferTryAgain(const cGenString& recent, const char* why);
    void OfferInterruptedLoad(const cGenString& path);
    void AnswerAutoSaveAlert(cProject* project, intptr_t index);
    void StartLoad(cProject* project, const cGenString& path, bool visible,
                   eGeneration generation = eGeneration::kLastSave, const cGenString& autoSave = cGenString());
    void OnAutoSaveNotTaken(cProject* project);
    void FallBackToNewProject(cProject* project, bool keepRecent);
    void ShowLoadFailure(const cGenString& path, const char* errorText);
    void ShowLoadWarning(const cGenString& title, const cGenString& warning);
    bool StartIntroHelp();
    void PushIntroHelp();
    void IntroHelpOrFade();
    bool TellNoFolder();
    bool TellReadOnlyProject();
    intptr_t OnAlert(intptr_t index);
    intptr_t OnLoadDone(cWidgetProgress::cJob* job, cWidgetProgress* overlay);
    intptr_t OnIntroHelpClosed(cWidgetIntroHelp* help);
    void Finish();

    // What the alert about the recent project's auto-save lets the user do.
    enum class eAutoSaveAlert
    {
        kNone,
        // Take it, or keep it aside and open the save the other answer
        // names; or, where it cannot be taken, open the last save, keeping
        // nothing aside.
        kOffer,
        // It did not load: the last save opens, keeping nothing aside.
        kLastSaveOnly,
        // Another run is at its save, or wrote another: decide afresh, or
        // open the last save keeping nothing aside.
        kTryAgain,
        // The last save could not be read while another save was at work:
        // decide afresh, or go to the project page.
        kTryLoadAgain,
    };

    int32_t mAlpha = 255;
    int32_t mState = kUndecided;
    eAutoSaveAlert mAutoSaveAlert = eAutoSaveAlert::kNone;
    // The auto-save the alert is about: the one a take reads, the other
    // answer keeps aside; empty where no answer acts on it.
    cAutoSave::tIdentity mAutoSave;
    // The save the alert's answer that does not take it opens.
    eGeneration mOtherAnswer = eGeneration::kLastSave;
    // Where no save reads: the kept version the alert offers instead.
    std::string mKeptOffered;
    bool mDataFolderTold = false;
    bool mDataProblemTold = false;
    bool mNoFolderTold = false;
    bool mReadOnlyTold = false;
    bool mIntroHelpAfterImport = false;
    cWidgetIntroHelp* mIntroHelp = nullptr;
    // The load behind the overlay, until its completion takes it.
    cJobLoadProject* mPendingLoad = nullptr;
    // The wait for another run's project, until its completion takes it.
    cJobWaitForProject* mPendingWait = nullptr;
    // The recent project, held for this run from the decision on it to the
    // end of its load, which holds it for the project from then on.
    cProjectLock mRecentLock;
    // A load the last start never finished, offered again; empty otherwise.
    cGenStringFixed<264> mInterruptedLoad;
    // This start's own load, marked while it runs.
    cOpeningMark mOpeningMark;
};

// The alert's lines for documents kept elsewhere than the data home: the
// folder that could not be used (or why, when there is none) and the one
// used instead, each shortened in the middle to the width; forNow tells a
// folder of this session.
void DescribeDataFolderFallback(const char* wanted, const char* reason, const char* used, const cFontHandle& font,
                                float width, cGenString& first, cGenString& second, bool forNow = false);
// What cannot be done while no folder can hold the data folder named.
const char* DescribeDataFolderLoss(const char* leaf);
