#include "project/Project.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/CommitGroup.h"
#include "base/FileSystem.h"
#include "base/PathUtils.h"
#include "base/StatusNotice.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/SaveVersions.h"

// Where a project's load and its save meet: the folder each takes for this
// run first, the save cut short each finishes before it reads or writes, the
// refusals both give, and the folder's saves as a run meets them.

using namespace ProjectStorage;

// A save cut short after its journal was written is completed, so the
// folder holds the save whole before anything is read or written. One that
// cannot be completed leaves the folder part old, part new: false, with the
// error text naming that save, rather than a mixture loaded or saved over.
bool cProject::FinishInterruptedSave(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    tPath native;
    if (!documents || !NativePath(*documents, folder, native))
        return true;
    const sInterruptedCommit found = FinishInterruptedCommit(native.CStr());
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    switch (found.state)
    {
    case eInterruptedCommit::kFinished:
        TellCompletedSave(folder);
        return true;
    case eInterruptedCommit::kForeign:
        PostStatusNotice("Left alone a save journal in '%s' that Quilwright did not write", name.CStr());
        return true;
    case eInterruptedCommit::kPending:
        mFailure = eFailure::kSaveAtWork;
        if (found.error == EWOULDBLOCK)
            Refuse(eFailure::kSaveAtWork, kSaveAtWorkText, folder);
        else
            mErrorText.Printf("The interrupted save of '%s' may still be at work on another computer: try again in "
                              "a few minutes.",
                              name.CStr());
        return false;
    case eInterruptedCommit::kFailed:
        mErrorText.Printf("The interrupted save of '%s' couldn't be completed: %s.", name.CStr(),
                          std::strerror(found.error));
        return false;
    default:
        return true;
    }
}

// The refusal of a load or a save, in the user's words, the project named.
void cProject::Refuse(eFailure failure, const char* format, const cGenString& folder, const char* detail)
{
    mFailure = failure;
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    mErrorText.Printf(format, name.CStr(), detail);
}

bool cProject::TakeFolder(const cGenString& folder, cProjectLock& lock)
{
    if (mFolderLock.Holds(folder) || lock.Take(folder) != cProjectLock::eTaken::kHeldElsewhere)
        return true;
    RefuseOpenElsewhere(folder);
    return false;
}

void cProject::RefuseOpenElsewhere(const cGenString& folder)
{
    mFailure = eFailure::kOpenElsewhere;
    DescribeOpenElsewhere(mErrorText, folder);
}

// A folder inside a project another run has open is that project's: the
// refusal names it.
bool cProject::RefuseInsideHeld(const std::string& held)
{
    RefuseOpenElsewhere(cGenString::ConstructView(held.c_str()));
    return false;
}

// The project's own folder too is taken into lock, which shares it, as
// NewDefault lets go of the project's hold.
bool cProject::TakeFolderForNew(const cGenString& folder, cProjectLock& lock)
{
    File::cFileSystem* documents = Documents();
    std::string held;
    if (lock.MakeAndTake(folder, &held))
        return true;
    const int error = errno;
    if (!held.empty())
        return RefuseInsideHeld(held);
    if (!documents || !documents->Exists(folder))
    {
        DescribeFolderNotMade(mErrorText, error);
        return false;
    }
    if (lock.Take(folder) != cProjectLock::eTaken::kHeldElsewhere)
        return true;
    RefuseOpenElsewhere(folder);
    return false;
}

// A run meets the folder as it reads it, each document read once: its
// saves, which its reading holds them to, and the last save its auto-saves
// are made over and a Save may make the save before once it opened it
// whole.
cProject::sLoading cProject::MeetFolder(const cGenString& folder)
{
    const std::vector<std::string> documents = SaveDocumentNames();
    std::string native;
    sLoading loading;
    if (NativeProjectPath(folder, native))
        loading.saves = cSaveVersions::Of(native, documents);
    loading.met = sFolderMet::Meeting(loading.saves, documents);
    return loading;
}
