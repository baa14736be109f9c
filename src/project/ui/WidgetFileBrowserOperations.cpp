/*
 * Carries out what the user asks of the listed entries: a button press leads to a prompt, an
 * alert, a job or a direct act. Prompts and alerts answer later, through OnNameEntered and
 * OnAlertButton, and mPendingAction is what tells those two which act the answer belongs to, so it
 * must be set before asking and cleared once the act ends or is refused. Deletes and renames first
 * test whether another run holds the project, and refresh the list afterwards. A save or a copy
 * that succeeds ends with Finish and then Complete(1), its result waiting in path.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "audio/Sample.h"
#include "base/FileSystem.h"
#include "base/PathUtils.h"
#include "base/StatusNotice.h"
#include "mixer/AuditionPlayer.h"
#include "platform/PlatformServices.h"
#include "project/AutoSave.h"
#include "project/ConflictVersions.h"
#include "project/KeptVersions.h"
#include "project/ProjectFolders.h"
#include "project/ProjectLock.h"
#include "project/ProjectVersions.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/KeyboardRequest.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

// The browser's operations on its entries: the buttons, the name prompts
// and their answers, the alerts, audition and the copy into the project.

namespace
{
using tPath = cGenStringFixed<cWidgetFileBrowser::kPathCapacity>;
using tLine = cGenStringFixed<cWidgetAlert::kLineCapacity>;

constexpr int32_t kInfoAlert = 0x600;
constexpr int32_t kQuestionAlert = 0x700;
constexpr const char* kChooseAnother = "Please choose a different name.";
// These four are second lines: each finishes a first line that ends in a colon, as
// OpenElsewhereLine makes it, and so begins in lower case.
constexpr const char* kNothingDeleted = "nothing was deleted.";
constexpr const char* kNothingRenamed = "nothing was renamed.";
constexpr const char* kNothingCreated = "nothing was created.";
constexpr const char* kNothingOverwritten = "nothing was overwritten.";
constexpr const char* kKeepAsideTitle = "Keep Aside";

// Goes by the last dot and needs something after it: "take.wav" and "take.1" have an extension,
// "take" and "take." have none. OnSaveNameEntered adds the default extension only where this is
// false.
bool HasExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && dot[1] != '\0';
}

const char* Noun(uint32_t flags) { return (flags & cWidgetFileBrowser::kFlagFolder) ? "folder" : "file"; }

// Packages and their backup, auto-save and single kept rows are all called files here; only a
// plain folder and the row for all kept versions have titles of their own.
const char* DeleteTitle(const cWidgetFileBrowser::cEntry& entry)
{
    if (entry.kind == cWidgetFileBrowser::kKindPackageKeptAll)
        return "Delete Kept Versions";
    return entry.kind == cWidgetFileBrowser::kKindFolder ? "Delete Folder" : "Delete File";
}
} // namespace

// The paths are held in the job's own fields because StartCopyJob passes its locals, which end
// with that call while the job runs on another thread.
cWidgetFileBrowser::cJobCopySample::cJobCopySample(const cGenString& source, const cGenString& destination)
    : sourcePath(source)
    , destinationPath(destination)
{
}

// Touches nothing of the browser from the job thread: the outcome stays in result, which
// OnCopyJobDone reads once the overlay reports the job done.
void cWidgetFileBrowser::cJobCopySample::Run(JobQueue::cJobQueue*)
{
    result = cSample::CopySampleFile(sourcePath.CStr(), destinationPath.CStr());
}

// A button's tag is its kButton id, so one handler serves them all and callers without a click can
// go straight to OnButton.
intptr_t cWidgetFileBrowser::OnButtonClicked(int32_t, cWidgetButton* button)
{
    OnButton(button->GetTag(), button);
    return 0;
}

void cWidgetFileBrowser::OnButton(int32_t id, cWidgetButton*)
{
    // Tested here for the acts below, since AskDelete and AskRename use the selected entry without
    // looking for null themselves.
    const bool selected = GetSelectedEntry() != nullptr;
    switch (id)
    {
    case kButtonUp:
        GoUp();
        break;
    case kButtonDelete:
        if (selected)
            AskDelete();
        break;
    case kButtonSaveAs:
        // PromptSaveName leaves the pending action alone, so it is set here first; without it
        // OnNameEntered would drop the typed name. PromptNewFolder sets its own.
        mPendingAction = kActionSaveName;
        PromptSaveName(false);
        break;
    case kButtonNewFolder:
        PromptNewFolder();
        break;
    case kButtonAccept:
        if (selected)
            Accept();
        break;
    case kButtonLoadCopy:
        if (selected)
        {
            // The copy starts out under the entry's own full name, extension included.
            // CheckCopyTarget then either starts the job or asks about a file of that name already
            // in the project.
            mCopyName.AssignCStr(GetSelectedEntry()->name.c_str());
            mPendingAction = kActionCopy;
            CheckCopyTarget();
        }
        break;
    case kButtonAudition:
        // Needs no selection test: Audition takes a row of -1 as nothing to play, and still stops
        // what is playing.
        Audition(mSelection);
        break;
    case kButtonOpenFolder:
        ShowOpenFolder();
        break;
    case kButtonCopyToPasteboard:
        if (selected)
            CopyToPasteboard();
        break;
    case kButtonPasteFromPasteboard:
        PasteFromPasteboard();
        break;
    case kButtonRename:
        if (selected)
            AskRename();
        break;
    case kButtonKeepAside:
        if (selected)
            KeepConflictAside();
        break;
    default:
        break;
    }
}

// Asks for the name to save under; the answer comes to OnNameEntered, which needs kActionSaveName
// pending. With atOnce the selected row is ignored and the request's own name is offered.
void cWidgetFileBrowser::PromptSaveName(bool atOnce)
{
    cKeyboardRequest request;
    request.maxLength = kLongestTypedName;
    request.title.AssignCStr(GetName());
    request.title.AppendCString(" : ");
    request.title.Append(mDisplayFolder);
    PathAddTrailingSlash(request.title);
    const cEntry* entry = GetSelectedEntry();
    // A selected file or package lends its display name as the starting text, left unselected so
    // that typing adds to it. With a folder or nothing selected, mName is offered wholly selected,
    // so that typing replaces it.
    const bool fromRow = !atOnce && entry && entry->kind != kKindFolder;
    request.text.AssignCStr(fromRow ? entry->displayName.c_str() : mName.CStr());
    request.defaultExtension = extension;
    request.selectAll = fromRow ? 0 : 1;
    request.fileNameMode = 1;
    request.browse = 1;
    request.showPath = 1;
    request.reserved = 1;
    request.hideBelow = atOnce ? 1 : 0;
    mHost->PromptName(request, cDelegate(this, &cWidgetFileBrowser::OnNameEntered));
}

// Sets its own pending action, so any caller may use it directly. The title shows the folder the
// new one will be made in.
void cWidgetFileBrowser::PromptNewFolder()
{
    mPendingAction = kActionNewFolder;
    cKeyboardRequest request;
    request.maxLength = kLongestTypedName;
    request.title.AssignCStr("New Folder : ");
    request.title.Append(mDisplayFolder);
    PathAddTrailingSlash(request.title);
    request.fileNameMode = 1;
    request.showPath = 1;
    mHost->PromptName(request, cDelegate(this, &cWidgetFileBrowser::OnNameEntered));
}

// Relies on kActionRename being pending already: AskRename sets it, and OnAlertButton returns here
// without clearing it when the user agrees to rename a file in use.
void cWidgetFileBrowser::PromptRename(const char* name)
{
    cKeyboardRequest request;
    request.maxLength = kLongestTypedName;
    request.title.Printf("Rename '%s' to : ", name);
    request.text.AssignCStr(name);
    request.selectAll = 1;
    request.fileNameMode = 1;
    request.showPath = 1;
    request.reserved = 1;
    mHost->PromptName(request, cDelegate(this, &cWidgetFileBrowser::OnNameEntered));
}

// Reached from the Rename answer of the copy alert, with kActionCopy still pending. It offers the
// name that clashed, and the new one goes through CheckCopyTarget again.
void cWidgetFileBrowser::PromptCopyName()
{
    cKeyboardRequest request;
    request.maxLength = kLongestTypedName;
    request.title.AssignCStr("Enter a new name for the copy");
    request.text = mCopyName;
    request.fileNameMode = 1;
    request.browse = 1;
    mHost->PromptName(request, cDelegate(this, &cWidgetFileBrowser::OnNameEntered));
}

intptr_t cWidgetFileBrowser::OnNameEntered(int32_t result, const char* text)
{
    // Read once at the start, because the refusals below and several of the handlers clear
    // mPendingAction.
    const int32_t action = mPendingAction;
    // While mAutoPrompt is set, cancelling the save name cancels the whole browser instead of
    // returning to the list. Whatever the answer, the flag is used up by it, so a later save
    // prompt that is cancelled only closes itself.
    if (result == cFileBrowserHost::kPromptCancelled && mAutoPrompt && action == kActionSaveName)
    {
        mAutoPrompt = false;
        Cancel();
        return 0;
    }
    mAutoPrompt = false;
    if (result != cFileBrowserHost::kPromptEntered)
    {
        mPendingAction = kActionNone;
        return 0;
    }
    // The one gate for typed names: the handlers below join the text to a folder without looking
    // again for separators, a leading dot or bad UTF-8. A name refused here ends the act, and the
    // user must start it again.
    if (!IsAcceptableName(text))
    {
        mPendingAction = kActionNone;
        RefuseName(action == kActionNewFolder ? "Create Folder" : GetName(),
                   text && IsHiddenName(text) ? "A name beginning with a dot is hidden." : "");
        return 0;
    }
    switch (action)
    {
    case kActionSaveName:
        OnSaveNameEntered(text);
        break;
    case kActionNewFolder:
        OnNewFolderEntered(text);
        break;
    case kActionRename:
        OnRenameEntered(text);
        break;
    case kActionCopy:
        // The new name is tested like the first one, so if it also exists in the project the same
        // question comes up again, until a free name, Replace or Cancel ends it.
        mCopyName.AssignCStr(text);
        CheckCopyTarget();
        break;
    default:
        mPendingAction = kActionNone;
        break;
    }
    return 0;
}

// Names that cannot be files here, and paths too long to reach, are refused
// before anything is touched.
void cWidgetFileBrowser::RefuseName(const char* title, const char* why)
{
    ShowAlert(kInfoAlert, title, kChooseAnother, why, false);
}

void cWidgetFileBrowser::OnSaveNameEntered(const char* text)
{
    // The full path is built and measured in a local first, so path stays as it was when the name
    // is refused.
    tPath chosen;
    bool fits = JoinCurrent(text, chosen);
    if (fits && !extension.IsEmpty() && !HasExtension(text))
    {
        // An append that does not fit shows only in the length, so the result is compared with
        // what it must be: a path of 20 characters with the extension "wav" has to come to 24. A
        // shorter one has lost part of its extension and is refused.
        const int32_t length = chosen.Length();
        chosen.AppendChar('.');
        chosen.Append(extension);
        fits = chosen.Length() == length + 1 + extension.Length();
    }
    if (!fits)
    {
        mPendingAction = kActionNone;
        RefuseName(GetName());
        return;
    }
    // A free name needs no question, so the browser finishes at once. Without a file system
    // nothing can be looked up, and the name counts as free.
    if (!mFiles || !mFiles->Exists(chosen))
    {
        path = chosen;
        Finish();
        Complete(1);
        return;
    }
    tLine line;
    // This caller never overwrites, so the alert only informs: the pending action is cleared and
    // the user goes back to the list.
    if (mFlags & kFlagNoOverwrite)
    {
        mPendingAction = kActionNone;
        line.Printf("A %s with the name '%s' already exists", Noun(mFlags), text);
        ShowAlert(0x400, GetName(), line.CStr(), kChooseAnother, false);
        return;
    }
    // Comes before path is written, so a refusal leaves the request untouched; the refusal has
    // already told the user and cleared the pending action.
    if (RefuseOverwriteIfOpenElsewhere(chosen))
        return;
    // Stored before the answer is known, since OnAlertButton has no other record of the name: OK
    // completes with this path, any other button empties it. kActionSaveName stays pending for
    // that answer.
    path = chosen;
    line.Printf("A %s with the name '%s' already exists.", Noun(mFlags), text);
    ShowAlert(kQuestionAlert, GetName(), line.CStr(), "Do you want to overwrite it?", true);
}

void cWidgetFileBrowser::OnNewFolderEntered(const char* text)
{
    // Cleared at the start because no path below waits for another answer.
    mPendingAction = kActionNone;
    tPath folder;
    tLine line;
    if (!JoinCurrent(text, folder) || !mFiles)
    {
        RefuseName("Create Folder");
        return;
    }
    if (mFiles->Exists(folder))
    {
        line.Printf("The folder '%s' already exists", text);
        ShowAlert(kInfoAlert, "Create Folder", line.CStr(), "", false);
        return;
    }
    // CreateFolder fills this when it refused because of a project open elsewhere, which is how
    // that case is told from an ordinary failure.
    std::string held;
    if (mFiles->CreateFolder(folder, &held))
    {
        // The new folder has no row until the list is read again, so the refresh must come before
        // the selection by name.
        Refresh();
        SelectByName(text);
        return;
    }
    if (!held.empty())
    {
        TellOpenElsewhere("Create Folder", held, kNothingCreated);
        return;
    }
    line.Printf("Couldn't create folder '%s'", text);
    ShowAlert(kInfoAlert, "Create Folder", line.CStr(), "", false);
}

void cWidgetFileBrowser::OnRenameEntered(const char* text)
{
    mPendingAction = kActionNone;
    // The selection is looked up afresh, since this runs when the keyboard answers, not when the
    // rename was asked for. The test for another run is repeated for the same reason: one may have
    // opened the project meanwhile.
    const cEntry* entry = GetSelectedEntry();
    tPath from, to;
    if (!entry || !mFiles || !JoinCurrent(entry->name.c_str(), from) ||
        RefuseIfOpenElsewhere(from, "Rename File", kNothingRenamed))
        return;
    if (!JoinCurrent(text, to))
    {
        RefuseName(GetName());
        return;
    }
    mFiles->Rename(from, to);
    // The row number is taken before the refresh, so the selection returns to the same place in
    // the list, not to an entry looked up by name.
    const int32_t row = mSelection;
    Refresh();
    Select(row);
}

// With answered set, the alert gets a Cancel button and reports to OnAlertButton, so the caller
// must leave its action pending. Otherwise it has OK alone and reports to no one, and the caller
// clears the action itself. If the host has no alert, nothing is shown and no answer comes.
void cWidgetFileBrowser::ShowAlert(int32_t style, const char* title, const char* first, const char* second,
                                   bool answered)
{
    cWidgetAlert* alert = mHost->GetAlert();
    if (!alert)
        return;
    alert->Reset(style);
    alert->SetName(title);
    alert->firstLine.AssignCStr(first);
    alert->secondLine.AssignCStr(second);
    if (answered)
        alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(answered ? cDelegate(this, &cWidgetFileBrowser::OnAlertButton) : cDelegate());
}

// Nothing is asked of a row whose act would be refused.
void cWidgetFileBrowser::AskDelete()
{
    // A row must be selected: OnButton sees to it.
    const cEntry* entry = GetSelectedEntry();
    const char* title = DeleteTitle(*entry);
    if (RefuseSelectedIfOpenElsewhere(title, kNothingDeleted))
        return;
    // Set only after the refusal test, which clears the pending action when it refuses.
    // DeleteSelected does the work once the alert answers OK.
    mPendingAction = kActionDelete;
    tLine first, second;
    if (entry->kind == kKindFolder)
    {
        first = "Are you sure you want to delete the folder";
        second.Printf("'%s' and all its contents?", entry->displayName.c_str());
    }
    else if (entry->kind == kKindPackageKeptAll)
        AskDeleteKeptVersions(*entry, first, second);
    else if (entry->kind == kKindPackageConflict || entry->kind == kKindPackageKept)
        AskDeleteVersion(*entry, first, second);
    else if (entry->flags & kEntryInUse)
    {
        first.Printf("'%s' is in use by this project.", entry->displayName.c_str());
        second = "Are you sure you want to delete it?";
    }
    else
    {
        first = "Are you sure you want to delete";
        second.Printf("'%s'?", entry->displayName.c_str());
    }
    ShowAlert(kQuestionAlert, title, first.CStr(), second.CStr(), true);
}

// Every kept version of the project at once, told by count and room; the
// project's own saves stay.
void cWidgetFileBrowser::AskDeleteKeptVersions(const cEntry& entry, cGenString& first, cGenString& second) const
{
    tPath package;
    if (!JoinCurrent(entry.name.c_str(), package))
        return;
    const cKeptVersions kept(package);
    // A copy, because GetProjectDisplayName rewrites the string it is given.
    tPath name(package);
    GetProjectDisplayName(name);
    first.Printf("Delete the %zu kept versions of '%s'?", kept.List().size(), name.CStr());
    second.Printf("They take %s on the disk; the project's saves stay.", BytesText(kept.Size()).c_str());
}

// A version from a sync conflict lets go of the files the tool made for it,
// and the question names what stays; a kept version, the tool's files of
// the version it holds too, which the question names.
void cWidgetFileBrowser::AskDeleteVersion(const cEntry& entry, cGenString& first, cGenString& second) const
{
    // The plain question is written first and stands unless there is more to tell, so a path that
    // does not fit or a version no longer found still gives a complete alert.
    first = "Are you sure you want to delete";
    second.Printf("'%s'?", entry.displayName.c_str());
    tPath package;
    if (!JoinCurrent(entry.name.c_str(), package))
        return;
    const cConflictVersions conflicts(package);
    tLine more;
    if (entry.kind == kKindPackageKept)
    {
        // One kept version may hold several of the tool's versions, so their files are added up:
        // two versions with 2 and 1 files give "The sync tool's 3 copies of it go too."
        size_t copies = 0;
        for (const cConflictVersions::sVersion& held : conflicts.KeptIn(entry.autoSave))
            copies += conflicts.ToolFiles(held.version).size();
        if (copies > 0)
            more.Printf("The sync tool's %zu %s of it go too.", copies, copies == 1 ? "copy" : "copies");
    }
    else if (cConflictVersions::sVersion version; conflicts.Find(entry.autoSave, version))
    {
        const std::vector<std::string> staying = conflicts.Staying(version.version);
        if (staying.size() == 1)
            more.Printf("'%s' stays: the sync tool did not name it.", staying.front().c_str());
        else if (staying.size() > 1)
            more.Printf("%zu of its files stay: the sync tool did not name them.", staying.size());
    }
    if (more.IsEmpty())
        return;
    // The alert has two lines only, so the question shrinks to the first to leave the second for
    // what goes or stays.
    first.Printf("Delete '%s'?", entry.displayName.c_str());
    second = more;
}

void cWidgetFileBrowser::AskRename()
{
    const cEntry* entry = GetSelectedEntry();
    if (RefuseSelectedIfOpenElsewhere("Rename File", kNothingRenamed))
        return;
    // Serves both ways on: the prompt opened here at once, and the question for a file in use,
    // whose OK leads to the same prompt.
    mPendingAction = kActionRename;
    if (!(entry->flags & kEntryInUse))
    {
        PromptRename(entry->displayName.c_str());
        return;
    }
    tLine first;
    first.Printf("'%s' is in use by this project.", entry->displayName.c_str());
    ShowAlert(kQuestionAlert, "Rename File", first.CStr(), "Are you sure you want to rename it?", true);
}

// A package's backup row names its main file's backup; its autosave row
// the auto-save it listed, every file of it at once, and no other another
// run wrote since; a kept row its kept version alone; every other row is
// deleted whole (a link as the link, never what it points to). Nothing of a
// project another run has open is deleted, nor a folder that holds one.
void cWidgetFileBrowser::DeleteSelected()
{
    // Looked up again because the alert's answer comes later than the question; if no row is
    // selected any more, nothing is deleted.
    const cEntry* entry = GetSelectedEntry();
    tPath target;
    if (!entry || !mFiles || SelectedRowHoldsProject() || !JoinCurrent(entry->name.c_str(), target))
        return;
    // AskDelete tested this before asking, but another run may have opened the project while the
    // question stood.
    if (RefuseIfOpenElsewhere(target, DeleteTitle(*entry), kNothingDeleted))
        return;
    if (entry->kind == kKindPackageBackup)
        DeleteBackup(*entry, target);
    else if (entry->kind == kKindPackageAutosave)
    {
        const std::string name = entry->name;
        // The identity listed with the row is passed along, so an auto-save written since is not
        // deleted in its place. kAnother reports that case, and the user is told that nothing
        // went.
        if (cAutoSave::Delete(target, cGenString::ConstructView(entry->autoSave.c_str())) ==
            cAutoSave::eActed::kAnother)
            TellAutoSaveReplaced(name.c_str());
    }
    else if (entry->kind == kKindPackageKept || entry->kind == kKindPackageKeptAll)
        DeleteKept(*entry, target);
    else if (entry->kind == kKindPackageConflict)
        DeleteConflict(*entry, target);
    else
        DeleteWhole(*entry, target);
    // Reached by every kind of row, also when its helper gave up, so that the list shows what is
    // on the disk now. The entry is not used past this point.
    Refresh();
    Select(-1);
}

// A backup row names its project file's backup: a version from a sync
// conflict that needs it goes aside whole first, as the bar says.
void cWidgetFileBrowser::DeleteBackup(const cEntry& entry, const cGenString& package)
{
    // Builds the backup's path inside the package: for "Band.prj" it is "Package.prj" in that
    // folder, with the suffix of the save before added.
    tPath main = package;
    if (!PathAppend(main, cGenString("Package.")))
        return;
    main.AppendCString(PathGetExtension(package).CStr());
    // If the suffix adds nothing, main still names the project's current main file, and the Delete
    // below would remove that instead of its backup. An unchanged length therefore ends the act.
    const int32_t length = main.Length();
    main.AppendCString(SuffixOf(eGeneration::kSaveBefore));
    if (main.Length() == length)
        return;
    cProjectVersions versions(package);
    std::vector<sProjectVersion> kept;
    // Versions that need this file are kept aside before it goes. If that fails, nothing is
    // deleted and the reason is shown.
    if (!versions.KeepAsideNeeding({PathGetFileName(main).CStr()}, kept))
    {
        tLine first;
        first.Printf("Couldn't delete '%s': %s.", entry.displayName.c_str(), versions.Why());
        ShowAlert(kInfoAlert, DeleteTitle(entry), first.CStr(), "", false);
        return;
    }
    TellKeptFirst(package, kept);
    mFiles->Delete(main);
}

// A row deleted whole, but for what another program keeps hidden inside (a
// sync tool's marker folder), which the user never saw: it stays, with the
// folders holding it, and the user is told.
void cWidgetFileBrowser::DeleteWhole(const cEntry& entry, const cGenString& target)
{
    std::vector<std::string> spared;
    mFiles->Delete(target, nullptr, &spared);
    if (spared.empty())
        return;
    // Sorted so that the name shown does not depend on the order of deletion. With three spared
    // the line gives the first and "2 more".
    std::sort(spared.begin(), spared.end());
    tLine first, second;
    first.Printf("'%s' stays, holding what another program keeps hidden:", entry.displayName.c_str());
    if (spared.size() == 1)
        second.Printf("'%s'. Everything else was deleted.", spared[0].c_str());
    else
        second.Printf("'%s' and %zu more. Everything else was deleted.", spared[0].c_str(), spared.size() - 1);
    ShowAlert(kInfoAlert, DeleteTitle(entry), first.CStr(), second.CStr(), false);
}

// A kept row's version, or every one of the project's, each with the sync
// tool's files of the version it holds; what could not go is said, with
// why.
void cWidgetFileBrowser::DeleteKept(const cEntry& entry, const cGenString& package)
{
    cConflictVersions conflicts(package);
    std::vector<sProjectVersion> keptFirst;
    // A single kept row carries its version's name in autoSave; the row for all of them replaces
    // this with the list as it is now, which may differ from the one counted in the question.
    std::vector<std::string> names = {entry.autoSave};
    if (entry.kind == kKindPackageKeptAll)
        names = cKeptVersions(package).List();
    size_t left = 0;
    std::string why;
    // A version counts as left when DeleteKept fails, and also when it succeeds but gives a
    // reason. The loop goes on regardless, so one that is stuck does not hold back the rest; with
    // several, the last reason is the one told.
    for (const std::string& name : names)
        if (!conflicts.DeleteKept(name, keptFirst) || *conflicts.Why())
        {
            ++left;
            why = conflicts.Why();
        }
    // Told once after the loop, so that versions kept aside during several deletions share one
    // notice.
    TellKeptFirst(package, keptFirst);
    tLine first;
    if (left && entry.kind == kKindPackageKept)
        first.Printf("Couldn't delete all of '%s': %s.", entry.displayName.c_str(), why.c_str());
    else if (left)
        first.Printf("Couldn't delete all of %zu of the kept versions of '%s': %s.", left, entry.name.c_str(),
                     why.c_str());
    if (!first.IsEmpty())
        ShowAlert(kInfoAlert, DeleteTitle(entry), first.CStr(), "", false);
}

// A version another needed, kept aside before a Delete let go of a file, is
// said on the bar as a Save's keep is.
void cWidgetFileBrowser::TellKeptFirst(const cGenString& package, const std::vector<sProjectVersion>& kept)
{
    // Callers pass their list without testing it: an empty one posts nothing.
    if (kept.empty())
        return;
    tPath name(package);
    GetProjectDisplayName(name);
    if (kept.size() == 1)
        PostLastingStatusNotice("A version from a sync conflict of '%s' is kept aside first, on the project page",
                                name.CStr());
    else
        PostLastingStatusNotice("%zu versions from a sync conflict of '%s' are kept aside first, on the project page",
                                kept.size(), name.CStr());
}

// A conflict row's version, as it is now: only while its copies still hold
// the bytes its row was listed by.
void cWidgetFileBrowser::DeleteConflict(const cEntry& entry, const cGenString& package)
{
    cConflictVersions conflicts(package);
    cConflictVersions::sVersion version;
    tLine first;
    // The two failures read differently on purpose: a version not found has lost nothing, while a
    // Delete that fails may have removed some of its files already, hence "all of".
    if (!conflicts.Find(entry.autoSave, version))
        first.Printf("Couldn't delete '%s': it is no longer there as it was listed.", entry.displayName.c_str());
    else if (!conflicts.Delete(version.version))
        first.Printf("Couldn't delete all of '%s': %s.", entry.displayName.c_str(), conflicts.Why());
    if (!first.IsEmpty())
        ShowAlert(kInfoAlert, DeleteTitle(entry), first.CStr(), "", false);
}

// A conflict row's version kept aside at the user's word, as its Load
// keeps it: its copies stay where they are, and its row is then the kept
// version's, selected.
void cWidgetFileBrowser::KeepConflictAside()
{
    const cEntry* entry = GetSelectedEntry();
    tPath package;
    if (!entry || entry->kind != kKindPackageConflict || !JoinCurrent(entry->name.c_str(), package) ||
        RefuseSelectedIfOpenElsewhere(kKeepAsideTitle, "nothing was kept aside."))
        return;
    cConflictVersions conflicts(package);
    cConflictVersions::sVersion version;
    // Stays empty unless Keep gives the name of the kept version; the title and the row to select
    // below depend on it.
    std::string kept;
    tLine first;
    if (!conflicts.Find(entry->autoSave, version))
        first.Printf("Couldn't keep '%s' aside: it is no longer there as it was listed.", entry->displayName.c_str());
    else if (conflicts.Keep(version, kept) == cKeptVersions::eKept::kFailed)
        first.Printf("Couldn't keep '%s' aside: %s.", entry->displayName.c_str(), conflicts.Why());
    // The new row is known only by the title it will be listed under. An empty title, after a
    // failure, matches no row and leaves nothing selected.
    const std::string title = kept.empty() ? std::string() : cKeptVersions(package).TitleOf(kept);
    // The message above is composed before this because it takes its name from entry, which
    // belongs to the list that is read again here.
    Refresh();
    const auto row = std::find_if(mEntries.begin(), mEntries.end(),
                                  [&](const cEntry& listed) { return !title.empty() && listed.displayName == title; });
    Select(row == mEntries.end() ? -1 : int32_t(row - mEntries.begin()));
    // Shown last, over a list that is already up to date.
    if (!first.IsEmpty())
        ShowAlert(kInfoAlert, kKeepAsideTitle, first.CStr(), "", false);
}

// A path inside a project another run holds is refused, and a folder that
// is one or holds one; a file is no project.
bool cWidgetFileBrowser::RefuseIfOpenElsewhere(const cGenString& target, const char* title, const char* notDone)
{
    std::string held;
    // The first test finds a held project around the target, the second one at or below it;
    // whichever succeeds names the project in held, for the message.
    if (!cProjectLock::IsInsideHeldElsewhere(target, held) && !cProjectLock::IsAnyHeldElsewhereWithin(target, held))
        return false;
    // Cleared because the act ends here: the alert that follows takes no answer. On true the user
    // has been told, so callers simply return.
    mPendingAction = kActionNone;
    TellOpenElsewhere(title, held, notDone);
    return true;
}

bool cWidgetFileBrowser::RefuseSelectedIfOpenElsewhere(const char* title, const char* notDone)
{
    // False means only that nothing was refused: it is also the answer with no selection or a path
    // that does not fit, so callers that go on must test for those themselves.
    const cEntry* entry = GetSelectedEntry();
    tPath target;
    return entry && JoinCurrent(entry->name.c_str(), target) && RefuseIfOpenElsewhere(target, title, notDone);
}

// The caller writes over what the overwrite question names: one another run
// holds is refused before it is asked.
bool cWidgetFileBrowser::RefuseOverwriteIfOpenElsewhere(const cGenString& target)
{
    return RefuseIfOpenElsewhere(target, GetName(), kNothingOverwritten);
}

std::string cWidgetFileBrowser::OpenElsewhereLine(const std::string& held, const std::string& shown)
{
    tLine first;
    // Named from the folder shown where it lies below it, else by its own
    // name, as when the row is a file inside it.
    const bool below = shown.empty() || held.rfind(shown + "/", 0) == 0;
    // For held "Songs/Band/K.prj" and shown "Songs", the first 6 characters go and "Band/K.prj" is
    // left. With the project itself shown there is no match, and the part after the last slash,
    // "K.prj", is used. The slash added in the test keeps "Song" from matching "Songs". With an
    // empty shown folder the whole path is the name.
    const std::string name = held.substr(below ? (shown.empty() ? 0 : shown.size() + 1) : held.rfind('/') + 1);
    first.Printf("%s:", cProjectLock::OpenElsewhere(name, cGenString::ConstructView(held.c_str())).c_str());
    return first.CStr();
}

// The one refusal of an act on a project another run has open.
void cWidgetFileBrowser::TellOpenElsewhere(const char* title, const std::string& held, const char* notDone)
{
    ShowAlert(kInfoAlert, title, OpenElsewhereLine(held, mCurrentFolder.CStr()).c_str(), notDone, false);
}

void cWidgetFileBrowser::TellAutoSaveReplaced(const char* name)
{
    tLine first;
    first.Printf("Another run of Quilwright auto-saved '%s' meanwhile:", name);
    ShowAlert(kInfoAlert, "Delete File", first.CStr(), "nothing was deleted.", false);
}

intptr_t cWidgetFileBrowser::OnAlertButton(int32_t button, cWidget*)
{
    // A case that returns early has either completed the request or still waits for a further
    // answer, from the keyboard or the job, which may need the action. Those that break are done,
    // and the action is cleared at the end.
    const int32_t action = mPendingAction;
    switch (action)
    {
    case kActionSaveName:
        if (button == kAlertOK)
        {
            // OnSaveNameEntered has already put the chosen path in place. Complete comes last, as
            // it hands over to the caller's own code.
            Finish();
            Complete(1);
            return 0;
        }
        // Takes back the path stored ahead of the question, so a declined overwrite leaves no
        // choice behind.
        path = "";
        break;
    case kActionDelete:
        if (button == kAlertOK)
            DeleteSelected();
        break;
    case kActionRename:
        // The selection is tested again, since the row may have gone while the alert was open. The
        // return keeps kActionRename pending for the keyboard's answer.
        if (button == kAlertOK && GetSelectedEntry())
        {
            PromptRename(GetSelectedEntry()->displayName.c_str());
            return 0;
        }
        break;
    case kActionCopy:
        // In the copy alert OK is labelled Replace and No is labelled Rename; Cancel falls through
        // and drops the copy.
        if (button == kAlertOK)
        {
            StartCopyJob();
            return 0;
        }
        if (button == kAlertNo)
        {
            PromptCopyName();
            return 0;
        }
        break;
    default:
        break;
    }
    mPendingAction = kActionNone;
    return 0;
}

void cWidgetFileBrowser::StopAudition()
{
    // The player is shared, so a browser opened without audition leaves whatever it is playing
    // alone.
    if ((mFlags & kFlagAudition) && gAuditionPlayer)
    {
        gAuditionPlayer->SetLoopMode(0);
        gAuditionPlayer->Stop(false);
    }
}

void cWidgetFileBrowser::Audition(int32_t row)
{
    if (!(mFlags & kFlagAudition))
        return;
    // Stops before the row is examined, so that moving to a folder or to a file that cannot be
    // played still silences the last one.
    StopAudition();
    // A value of 0 on the audition button means listening is switched off. The row is checked here
    // because callers may pass -1.
    if (row < 0 || row >= int32_t(mEntries.size()) || mButtons[kButtonAudition]->value == 0 || !gAuditionPlayer)
        return;
    const cEntry& entry = mEntries[size_t(row)];
    tPath file;
    // Only plain files with a WAV extension are played, in either case: "Kick.WAV" counts as well
    // as "kick.wav".
    if (entry.kind == kKindFile && strcasecmp(PathGetExtension(cGenString(entry.name.c_str())).CStr(), "wav") == 0 &&
        JoinCurrent(entry.name.c_str(), file))
        gAuditionPlayer->PlayFile(file.CStr());
}

void cWidgetFileBrowser::ShowOpenFolder()
{
    tPath native;
    if (!mFiles)
        return;
    native = *mFiles->GetRootPath();
    // The current folder is relative to the file system's root, so the root goes in front. Equal
    // lengths show that the root fitted the buffer whole; if it or the joined path does not fit,
    // nothing is opened rather than some other folder.
    if (native.Length() == mFiles->GetRootPath()->Length() && PathAppend(native, mCurrentFolder))
        OpenURLInBrowser(native.CStr());
}

void cWidgetFileBrowser::CheckCopyTarget()
{
    // Entered from the button and again after each newly typed name. Without an open project there
    // is nowhere to copy to, and the act is dropped silently.
    const char* project = mHost->GetProjectFolder();
    if (!project || !*project || !mFiles)
    {
        mPendingAction = kActionNone;
        return;
    }
    tPath target(project);
    if (!PathAppend(target, mCopyName))
    {
        mPendingAction = kActionNone;
        RefuseName("Copy File to Project");
        return;
    }
    if (!mFiles->Exists(target))
    {
        StartCopyJob();
        return;
    }
    // Only the message uses the name without its extension; the copy itself keeps mCopyName whole.
    tPath bare(mCopyName);
    PathRemoveExtension(bare);
    tLine second;
    second.Printf("called '%s'.", bare.CStr());
    // Set up by hand because three answers are needed, where ShowAlert offers at most two.
    // kActionCopy stays pending so that OnAlertButton can tell what they mean.
    cWidgetAlert* alert = mHost->GetAlert();
    alert->Reset(kAlertCancelRightmost);
    alert->SetName("Copy File to Project");
    alert->firstLine = "The project already contains a file";
    alert->secondLine = second;
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "Replace");
    alert->SetButton(kAlertNo, "Rename");
    alert->Show(cDelegate(this, &cWidgetFileBrowser::OnAlertButton));
}

void cWidgetFileBrowser::StartCopyJob()
{
    const char* project = mHost->GetProjectFolder();
    // Selection and project are read again, since an alert or a prompt may have come between the
    // button and this call. If either is gone or a path does not fit, nothing is started.
    const cEntry* entry = GetSelectedEntry();
    tPath source, destination(project ? project : "");
    if (!project || !*project || !entry || !JoinCurrent(entry->name.c_str(), source) ||
        !PathAppend(destination, mCopyName))
    {
        mPendingAction = kActionNone;
        return;
    }
    // Set ahead of the job so that a successful copy completes with the project's copy as the
    // choice, not the original; OnCopyJobDone empties it on failure.
    path = destination;
    cWidgetProgress* overlay = mHost->GetProgress();
    overlay->Setup(0);
    overlay->SetName("Copying Sample");
    // The job is freed by OnCopyJobDone, so the overlay must not delete it and the callback must
    // run for it to be released.
    overlay->SetJob(new cJobCopySample(source, destination));
    overlay->Start(cDelegate(this, &cWidgetFileBrowser::OnCopyJobDone));
}

intptr_t cWidgetFileBrowser::OnCopyJobDone(cJobCopySample* job, cWidgetProgress*)
{
    // The result and the name are taken out first, because the job that holds them is deleted
    // before either is used.
    const bool copied = job->result;
    tPath name(PathGetFileName(job->destinationPath));
    delete job;
    if (copied)
    {
        Finish();
        Complete(1);
        return 0;
    }
    // A failed copy leaves the browser open with no action pending and no path chosen, so the user
    // can try again or pick something else.
    mPendingAction = kActionNone;
    path = "";
    PathRemoveExtension(name);
    tLine first;
    first.Printf("Couldn't copy sample file '%s'", name.CStr());
    ShowAlert(kInfoAlert, "Copy Failed", first.CStr(), "", false);
    return 0;
}
