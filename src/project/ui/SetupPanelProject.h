#pragma once

#include <cstdint>

#include "base/Delegate.h"
#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "project/AutoSave.h"
#include "project/ProjectLock.h"
#include "ui/SetupPanel.h"
#include "ui/WidgetProgress.h"

class cFileBrowserHost;
class cFolderAside;
class cLayoutItemSpacer;
class cProject;
class cWidgetButton;
class cWidgetFileBrowser;
class cWidgetSpinButton;
namespace File
{
class cFileSystem;
}
namespace Zip
{
struct sProgress;
}

// The "Project" tab of the setup screen: new, save, save as, load, export
// and import of projects through the shared file browser, the slow steps as
// jobs behind the progress overlay; the mixdown dialogue; the project's key
// transpose; the sample memory in use and the audio CPU load. A pending
// action code tells the browser's, the alert's and the jobs' completions
// what comes next. It reaches the screens above it through its host. Every
// handler works on the project list's current project and does nothing
// without one. Main thread only, but for the jobs' Run.
class cSetupPanelProject : public cSetupPanel
{
public:
    enum : int32_t
    {
        kButtonSave = 0,
        kButtonSaveAs = 1,
        kButtonNew = 2,
        kButtonExport = 3,
        kButtonLoad = 4,
        kButtonMixdown = 5,
        kButtonShare = 6,
        kButtonEmail = 7,
        kButtonCount = 8,
    };

    // What is under way.
    enum : int32_t
    {
        kPendingNone = -1,
        kPendingSave = 0,
        kPendingSaveAs = 1,
        kPendingExport = 2,
        kPendingNew = 3,
        kPendingNewAskedToSave = 4,
        kPendingLoadAskedToSave = 5,
        kPendingLoad = 6,
        kPendingEmail = 7,
        // The chosen project's auto-save is offered before it loads.
        kPendingLoadOffered = 8,
        // A save another window's hold refused, or one into a folder that
        // may not be written: the alert offers Save As.
        kPendingSaveRefused = 9,
    };

    static constexpr int32_t kTransposeRange = 11;
    // The sample memory the meter shows as full.
    static constexpr int64_t kSampleMemoryFull = 125829120;
    // Frames between refreshes of the shown CPU load.
    static constexpr int32_t kCPURefreshFrames = 20;
    static constexpr float kCPUSmoothing = 0.05f;
    static constexpr float kMessageSeconds = 2.5f;
    static constexpr const char* kProjectsFolder = "User/Projects";
    static constexpr const char* kUntitledPath = "User/Projects/Untitled.prj";

    // Loads a project folder into the project, the save of it the browser's
    // row chose, or unpacks an archive into a new folder beside it
    // ("Song.qpk" into "Song.prj", or "Song-02.prj" when that is taken),
    // which appears under its name only whole, and loads its last save.
    class cJobLoadProject : public cWidgetProgress::cJob
    {
    public:
        cJobLoadProject(cProject* project, const cGenString& path, eGeneration generation = eGeneration::kLastSave,
                        const cGenString& autoSave = cGenString());
        void Run(JobQueue::cJobQueue* queue) override;
        // The extractor's progress: the stop a close asks for.
        void OnUnpackProgress(Zip::sProgress* progress);

        cProject* project;
        cGenStringFixed<260> path; // the unpacked folder after an archive loaded
        eGeneration generation;
        // The auto-save the row listed, or the kept version's name, for
        // that generation; for a save, the auto-save the user chose it
        // over, kept aside once it has opened.
        cGenStringFixed<260> autoSave;
        cGenStringFixed<256> errorText;
        uint8_t nameChanged = 0;
        uint8_t result = 0;
        // The unpacked folder's, from before it takes its name to the load.
        cProjectLock unpackedLock;

    private:
        // Names tried when other imports take the chosen one meanwhile.
        static constexpr int kNameAttempts = 8;

        int32_t Unpack();
        bool TakeFreeName(const cFolderAside& aside, const char* leaf, cGenString& folder);
    };

    // Saves the project into a folder: its own, or a new one ("Save As").
    class cJobSaveProject : public cWidgetProgress::cJob
    {
    public:
        cJobSaveProject(cProject* project, const cGenString& path);
        void Run(JobQueue::cJobQueue* queue) override;

        cProject* project;
        cGenStringFixed<260> path;
        cGenStringFixed<128> errorText;
        uint8_t result = 0;
    };

    // Exports the project into a work folder built aside, beside the chosen
    // archive (a hidden temporary holding "<name>.prj"), packs the folder into
    // the archive and deletes it.
    class cJobExportProject : public cWidgetProgress::cJob
    {
    public:
        cJobExportProject(cProject* project, const cGenString& chosenPath);
        void Run(JobQueue::cJobQueue* queue) override;
        // The compressor's progress: the entry and the bar, or the stop a
        // cancel asks for.
        void OnCompressProgress(Zip::sProgress* progress);

        cGenStringFixed<260> name;
        cGenStringFixed<260> workFolder;
        cGenStringFixed<260> midiPath;
        cGenStringFixed<260> archivePath;
        cProject* project;
        cGenStringFixed<300> errorText;
        // What helps where the archive's folder could not be written.
        cGenStringFixed<128> adviceText;
        // The project's kept versions, which the archive leaves out.
        size_t keptLeftOut = 0;
        uint8_t result = 0;

    private:
        void AddMIDIFile();
        // False, held naming the project another run holds where that
        // refused the archive, error the system's cause where the archive
        // could not be written.
        bool Compress(std::string& held, int& error);
    };

    explicit cSetupPanelProject(cFileBrowserHost* host);

    // Clears the pending action and reads the meters and the transpose.
    void OnStateChange() override;
    bool Draw(cDrawList& list) override;

    void OnButton(int32_t value, cWidgetButton* button);
    // Save As, as its button starts it: the browser for the new name. The
    // close offers it too, where the project cannot be kept where it is, and
    // hears through done, once, whether the project was saved (false for a
    // browser cancelled or a save that failed).
    void StartSaveAs(const cDelegate& done = cDelegate());
    void OnTransposeChanged(int32_t value, cWidgetSpinButton* spin);
    void OnBrowserDone(int32_t result, cWidgetFileBrowser* browser);
    void OnAlertDone(int32_t index);
    void OnJobDone(cWidgetProgress::cJob* job, cWidgetProgress* overlay);

    int32_t GetPendingAction() const { return mPendingAction; }
    cWidgetButton* GetButton(int32_t id) const { return mButtons[id]; }
    cWidgetSpinButton* GetTransposeSpin() const { return mTranspose; }
    const char* GetSampleText() const { return mSampleText.CStr(); }
    const char* GetCPUText() const { return mCPUText.CStr(); }
    float GetSampleFraction() const { return mSampleFraction; }
    float GetShownCPU() const { return mShownCPU; }

protected:
    ~cSetupPanelProject() override;

private:
    void BuildButtons();
    void BuildLayout();
    void AskToSaveChanges(cProject* project, const char* title);
    void ResetBrowser(const char* title, const char* fileName);
    void ShowNewProjectBrowser();
    void ShowSaveAsBrowser(cProject* project);
    void ShowExportBrowser(cProject* project);
    void ShowLoadBrowser(cProject* project);
    void CreateNewProject(cProject* project, const cGenString& path);
    void ResetToUntitled(cProject* project);
    void OpenChosen(cProject* project, const cGenString& path, eGeneration generation, const cGenString& autoSave);
    bool RefuseUnreadable(const cGenString& path, eGeneration generation, const cGenString& name);
    bool KeepConflictAside(const cGenString& path, const cGenString& key, std::string& kept);
    bool RefuseIfElsewhere(const cGenString& path);
    bool AskAboutAutoSave(const cGenString& path, const cAutoSave::sFound& found);
    void AnswerAutoSaveOffer(cProject* project, int32_t index);
    void StartLoadJob(cProject* project, const cGenString& path, eGeneration generation, const cGenString& autoSave);
    void StartSaveJob(cProject* project, const cGenString& path);
    void StartExportJob(cProject* project, const cGenString& path);
    void StartJob(int32_t style, const char* titleFormat, const cGenString& path, cWidgetProgress::cJob* job);
    void SetTransposeDisplay(int32_t value);
    void ShowEmailUnavailable();
    void ShowAlert(int32_t style, const char* title, const char* firstLine, const char* secondLine, bool answered);
    void OfferSaveAs(const char* title, const char* why);
    void ShowLoadWarning(const cGenString& title, const cGenString& warning);
    void ShowText(const char* title, const char* text, const cDelegate& done);
    void TellReadOnlyProject();
    void ShowExportFolder();
    void OnExportDone(cJobExportProject* job);
    void OnLoadDone(cProject* project, cJobLoadProject* job);
    void OnSaveDone(cProject* project, cJobSaveProject* job);
    void AnnounceDone(const char* format, const cGenString& path);
    void EndSaveAs(bool saved);
    void MarkChanged();
    void ReadSampleMemory();
    void AdvanceCPU();
    void DrawMeters(cDrawList& list);

    cFileBrowserHost* mHost;
    int32_t mPendingAction = kPendingNone;
    // Told whether the Save As under way saved.
    cDelegate mSaveAsDone;
    // The folder chosen to load, held for this run from the choice to the end
    // of its load, which holds it for the project from then on; and the
    // auto-save offered of it, the one a take reads and the other answer
    // keeps aside.
    cProjectLock mChosenLock;
    cGenStringFixed<260> mChosenPath;
    cGenStringFixed<40> mOfferedAutoSave;
    // The save the offer's answer that does not take it opens.
    eGeneration mOtherAnswer = eGeneration::kLastSave;
    // Where no save reads: the kept version the offer opens instead.
    std::string mKeptOffered;
    cWidgetButton* mButtons[kButtonCount] = {};
    cWidgetSpinButton* mTranspose = nullptr;
    cGenStringFixed<32> mSampleText;
    cGenStringFixed<32> mCPUText;
    cLayoutItemSpacer* mSampleGap = nullptr;
    cLayoutItemSpacer* mCPUGap = nullptr;
    float mSampleFraction = 0.0f;
    float mSmoothedCPU = 0.0f;
    float mShownCPU = 0.0f;
    int32_t mFrameCounter = 0;
};
