#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Delegate.h"
#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "render/FontHandle.h"
#include "ui/ScrollHelper.h"
#include "ui/WidgetDialogueDropDown.h"
#include "ui/WidgetProgress.h"

struct cAtlasSprite;
class cFileBrowserHost;
class cWidgetButton;
class cWidgetScrollBar;
namespace File
{
class cFileSystem;
}

// The one file and folder chooser of the program. A caller fills in a
// request (the title is the widget's name, then the root folder, the start
// path, the default extension, the accept label and the file and package
// types listed) between Reset and Show; the completion later runs once as
// (1 accepted, browser) with the chosen "Doc" path in path, or (0, browser).
// The user walks the folders below the root, selects, hears WAV files, types
// names, makes folders, deletes, renames and copies entries into the project,
// fenced by the folders' protection. Names are the file system's bytes,
// never changed or cut: a path that does not fit is refused instead. Main
// thread only.
class cWidgetFileBrowser : public cWidgetDialogueDropDown, public cScrollHelper::cListener
{
public:
    static constexpr int32_t kPathCapacity = 260;
    static constexpr int32_t kExtensionCapacity = 8;
    static constexpr int32_t kFileTypeSlots = 8;
    static constexpr int32_t kPackageTypeSlots = 2;
    static constexpr int32_t kLongestTypedName = 32;

    // Request flags.
    enum : uint32_t
    {
        kFlagOpen = 0x01,
        kFlagSave = 0x02,
        kFlagNameAtOnce = 0x04,
        kFlagLoadCopy = 0x08,
        kFlagAudition = 0x10,
        kFlagShowBackups = 0x20,
        kFlagNoOverwrite = 0x40,
        kFlagFolder = 0x80,
    };

    enum : int32_t
    {
        kKindFile = 0,
        kKindFolder = 1,
        kKindPackage = 2,
        kKindPackageBackup = 3,
        kKindPackageAutosave = 4,
        kKindPackageKept = 5,
        // Every kept version of a package at once: told, and let go in one
        // act.
        kKindPackageKeptAll = 6,
        // A version a sync tool kept under its own names
        // (ConflictVersions.h): its Load keeps it aside, then opens the
        // kept version; its Delete lets go of its copies alone.
        kKindPackageConflict = 7,
    };

    // Button ids; no button carries the pasteboard's 8 and 9.
    enum : int32_t
    {
        kButtonUp = 0,
        kButtonDelete = 1,
        kButtonSaveAs = 2,
        kButtonNewFolder = 3,
        kButtonAccept = 4,
        kButtonLoadCopy = 5,
        kButtonAudition = 6,
        kButtonOpenFolder = 7,
        kButtonCopyToPasteboard = 8,
        kButtonPasteFromPasteboard = 9,
        kButtonRename = 10,
        // In Rename's place, for a version a sync tool kept under its own
        // names: no name of its own to change, a version to keep aside.
        kButtonKeepAside = 11,
        kButtonCount = 12,
    };

    // What the next keyboard or alert answer is for.
    enum : int32_t
    {
        kActionNone = 0,
        kActionNewFolder = 1,
        kActionSaveName = 2,
        kActionDelete = 3,
        kActionCopy = 4,
        kActionRename = 5,
    };

    // Entry flags: a WAV file the open project uses.
    static constexpr int32_t kEntryInUse = 2;

    struct cEntry
    {
        std::string name;
        std::string displayName;
        int32_t kind = kKindFile;
        int32_t flags = 0;
        const cAtlasSprite* icon = nullptr;
        // An autosave row's auto-save, as listed, a kept row's kept
        // version's name, a conflict row's version's key: its load and its
        // delete act on that one alone.
        std::string autoSave;
    };

    struct cType
    {
        cGenStringFixed<kExtensionCapacity> extension;
        const cAtlasSprite* icon = nullptr;
    };

    // Copies a file into the project on the job thread.
    class cJobCopySample : public cWidgetProgress::cJob
    {
    public:
        cJobCopySample(const cGenString& source, const cGenString& destination);
        void Run(JobQueue::cJobQueue* queue) override;

        cGenStringFixed<kPathCapacity> sourcePath;
        cGenStringFixed<kPathCapacity> destinationPath;
        bool result = false;
    };

    explicit cWidgetFileBrowser(cFileBrowserHost* host);

    // Empties the request; the copy name stays.
    void Reset();
    // False, and nothing stored, once the slots are full.
    bool AddFileType(const char* extension, const cAtlasSprite* icon);
    bool AddPackageType(const char* extension, const cAtlasSprite* icon);
    void Show(uint32_t flags, const cDelegate& completion);

    // Request fields.
    cGenStringFixed<kPathCapacity> rootFolder;
    cGenStringFixed<kPathCapacity> path;
    // With an accepted package, which of its saves the row chose (the
    // "(bak)" row the save before, the "(autosave)" row the auto-save, a
    // "(kept ...)" row a kept version) and, for the auto-save, which one it
    // listed, for a kept version its name; Reset makes it the last save.
    eGeneration generation = eGeneration::kLastSave;
    cGenStringFixed<kPathCapacity> autoSave;
    cGenStringFixed<kExtensionCapacity> extension;
    cGenStringFixed<16> actionLabel;

    // The pieces of a request's walk, public for the operations' callers.
    void Refresh();
    void Select(int32_t index);
    bool SelectByName(const char* name);
    bool EnterFolder(const char* name);
    void GoUp();
    void Accept();
    void Cancel();
    void OnButton(int32_t id, cWidgetButton* button);
    void OnRowTapped(int32_t row);

    // The checks the browser applies to names, for every caller.
    bool PassesFileFilter(const char* name) const;
    int32_t FindPackageType(const char* name) const;
    // Empty, hidden (beginning with a dot, as "." and ".." do: no list
    // would show it), holding '/' or '\\' (both separate paths here) or not
    // UTF-8: refused.
    static bool IsAcceptableName(const char* name);
    // "22MB", "180KB", "512B", as a file's description gives a size.
    static std::string BytesText(uint64_t bytes);
    // The text drawn for a plain folder: its name without its extension.
    static void FolderDisplayName(const char* name, std::string& out);
    // The first line of every refusal of an act on a project another window
    // has open: the held folder (a "Doc" path) named from the folder shown
    // where it lies below it, else by its own name, and where it is open:
    // "'Band/K.prj' is open in another Quilwright window:".
    static std::string OpenElsewhereLine(const std::string& held, const std::string& shown);

    const std::vector<cEntry>& GetEntries() const { return mEntries; }
    int32_t GetSelection() const { return mSelection; }
    const char* GetCurrentFolder() const { return mCurrentFolder.CStr(); }
    const char* GetDisplayFolder() const { return mDisplayFolder.CStr(); }
    const char* GetInfoText1() const { return mInfoText1.CStr(); }
    const char* GetInfoText2() const { return mInfoText2.CStr(); }
    const char* GetCopyName() const { return mCopyName.CStr(); }
    const char* GetPreselectedPath() const { return mPreselectedPath.CStr(); }
    int32_t GetDepth() const { return mDepth; }
    int32_t GetRootDepth() const { return mRootDepth; }
    int32_t GetPendingAction() const { return mPendingAction; }
    uint32_t GetFlags() const { return mFlags; }
    bool IsInProject() const { return mInProject; }
    cWidgetButton* GetButton(int32_t id) const { return id >= 0 && id < kButtonCount ? mButtons[id] : nullptr; }
    cWidgetScrollBar* GetScrollBar() const { return mScrollBar; }
    const cRect& GetListRect() const { return mListRect; }
    cScrollHelper& GetScroller() { return mScroller; }
    // The status bar's title as the browser writes it each frame.
    void BuildTitle(cGenString& out) const;

    void OnLayout() override;
    bool Draw(cDrawList& list) override;
    void CancelInput() override;
    bool HandleTouch(int32_t type, cTouch* touch, cWidget* captor) override;
    bool HandleKey(const cKeyEvent* event) override;

    void OnRowSelected(cScrollHelper* helper, int32_t row) override;

protected:
    ~cWidgetFileBrowser() override;

private:
    void MakeButtons();
    void NavigateTo(const cGenString& target, int32_t offset);
    void UpdateButtons();
    void DescribeSelection();
    void DescribeKeptVersions(const cGenString& package);
    void DescribeKeptVersion(const cGenString& package, const std::string& name);
    void DescribeConflictVersion(const cGenString& package, const std::string& key);
    void DescribeVersion(const cGenString& folder, const cGenString& extension, const char* suffix, uint64_t bytes);
    void DescribeAutoSave(const cGenString& package, const std::string& identity, const cGenString& extension);
    void ScrollToSelection();
    void ListFolder(File::cFileSystem* files);
    void DrawRows(cDrawList& list, int32_t first, int32_t last, float position, const cFontHandle& name,
                  const cFontHandle& info);
    void DrawListFrame(cDrawList& list);
    void AddPackageRows(File::cFileSystem* files, const char* name, int32_t type);
    void AddAutoSaveRows(const char* name, const cGenString& folder, const cAtlasSprite* icon);
    void AddConflictRows(const char* name, const cGenString& folder, const cAtlasSprite* icon);
    int32_t GetEntryFlags(const cGenString& entryPath, const char* name) const;
    bool SelectedRowHoldsProject() const;
    bool JoinCurrent(const char* name, cGenString& out) const;
    const cEntry* GetSelectedEntry() const;
    void StopAudition();
    void Audition(int32_t row);
    void Finish();
    void Complete(int32_t result);
    void RefuseName(const char* title, const char* why = "");

    // The name prompts and their answers.
    void PromptSaveName(bool atOnce);
    void PromptNewFolder();
    void PromptRename(const char* name);
    void PromptCopyName();
    intptr_t OnNameEntered(int32_t result, const char* text);
    void OnSaveNameEntered(const char* text);
    void OnNewFolderEntered(const char* text);
    void OnRenameEntered(const char* text);

    // The alerts and their answers.
    void AskDelete();
    void AskDeleteKeptVersions(const cEntry& entry, cGenString& first, cGenString& second) const;
    void AskDeleteVersion(const cEntry& entry, cGenString& first, cGenString& second) const;
    void DeleteBackup(const cEntry& entry, const cGenString& package);
    void DeleteWhole(const cEntry& entry, const cGenString& target);
    void DeleteKept(const cEntry& entry, const cGenString& package);
    static void TellKeptFirst(const cGenString& package, const std::vector<struct sProjectVersion>& kept);
    void DeleteConflict(const cEntry& entry, const cGenString& package);
    void KeepConflictAside();
    void AskRename();
    void DeleteSelected();
    void TellAutoSaveReplaced(const char* name);
    // Refuses an act on the path (the act's title and what was not done)
    // when it is, holds or lies in a project another run has open; the
    // selected row's delete or rename; the overwrite of a save's choice.
    bool RefuseIfOpenElsewhere(const cGenString& target, const char* title, const char* notDone);
    bool RefuseSelectedIfOpenElsewhere(const char* title, const char* notDone);
    bool RefuseOverwriteIfOpenElsewhere(const cGenString& target);
    // The one refusal of such an act, and of one the documents' writers
    // refused (held: the folder the refused call named): the project named
    // from the current folder, and its holder where known.
    void TellOpenElsewhere(const char* title, const std::string& held, const char* notDone);
    intptr_t OnAlertButton(int32_t button, cWidget* alert);
    void ShowAlert(int32_t style, const char* title, const char* first, const char* second, bool answered);
    void ShowOpenFolder();

    // The pasteboard: the selected sample offered, or its page opened on the
    // current folder.
    void CopyToPasteboard();
    void PasteFromPasteboard();
    intptr_t OnPasteboardCopyDone(const void* result);
    intptr_t OnPasteDone(int32_t result, const char* fileName);

    // Copying into the project.
    void CheckCopyTarget();
    void StartCopyJob();
    intptr_t OnCopyJobDone(cJobCopySample* job, cWidgetProgress* overlay);

    intptr_t OnButtonClicked(int32_t value, cWidgetButton* button);
    intptr_t OnScrollBarMoved(float start, cWidgetScrollBar* bar);
    intptr_t OnBack();

    cFileBrowserHost* mHost;
    File::cFileSystem* mFiles = nullptr;
    cDelegate mCompletion;
    uint32_t mFlags = 0;
    cType mFileTypes[kFileTypeSlots];
    int32_t mFileTypeCount = 0;
    cType mPackageTypes[kPackageTypeSlots];
    int32_t mPackageTypeCount = 0;

    cGenStringFixed<kPathCapacity> mCurrentFolder;
    cGenStringFixed<kPathCapacity> mDisplayFolder;
    cGenStringFixed<kPathCapacity> mName;
    cGenStringFixed<kPathCapacity> mPreselectedPath;
    // The whole name: a cut one would lose its extension.
    cGenStringFixed<kPathCapacity> mCopyName;
    cGenStringFixed<64> mInfoText1;
    cGenStringFixed<64> mInfoText2;
    int32_t mDepth = 0;
    int32_t mRootDepth = 0;
    int32_t mFolderProtection = 0;
    int32_t mItemProtection = 0;
    int32_t mSelection = -1;
    int32_t mPendingAction = kActionNone;
    bool mInProject = false;
    bool mAutoPrompt = false;
    std::vector<cEntry> mEntries;

    cWidgetButton* mButtons[kButtonCount] = {};
    cWidgetScrollBar* mScrollBar = nullptr;
    cScrollHelper mScroller;
    bool mListing = false; // while the scroller takes a new row count
    cFontHandle mNameFont;
    cFontHandle mInfoFont;
    cRect mListRect = {0.0f, 0.0f, 0.0f, 0.0f};
    float mRowHeight = 0.0f;
    float mVisibleRows = 6.0f;
};
