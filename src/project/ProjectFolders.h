#pragma once

#include <string>

#include "base/GenString.h"
#include "project/ProjectPaths.h"

class cProjectLock;
namespace File
{
class cFileSystem;
}

// Project folders in the "Doc" mount: their names, the untitled ones, and
// what they hold. Folder names compare exactly (the disk tells case apart);
// extensions ignore case.

// In place: the file name with everything from the first ".prj" on cut off,
// and ".bak" kept: "User/Projects/Song.prj.bak" gives "Song.bak".
void GetProjectDisplayName(cGenString& path);
// Tells the user that a save of the folder cut short was completed.
void TellCompletedSave(const cGenString& folder);
// A save of the folder is at work now (IsCommitAtWork): a run of an earlier
// version that holds no lock on the project, or another machine's.
bool IsProjectSaveAtWork(const cGenString& folder);
// A new untitled project's folder, made and taken into lock as one step
// (cProjectLock::MakeAndTake), its name to path: "User/Projects/Untitled.prj"
// itself when checkFirst and free, else "Untitled-01.prj" and on, the first
// name no file or folder has, counting past 99 when those are all taken. A
// name another run makes meanwhile is passed over. False only when no name
// is free at all (errno EEXIST) or the disk refuses (errno says why).
bool MakeNewUntitledProject(cGenString& path, bool checkFirst, cProjectLock& lock);
// What the user reads where a project's folder could not be made: the
// system's error (a read-only folder, a full disk, a quota) named.
void DescribeFolderNotMade(cGenString& text, int error);
// What the user reads where another run has the project folder open, or one
// an act would go into: "'K' is open in another Quilwright window.", the
// project named as the user sees it, and its holder where known.
void DescribeOpenElsewhere(cGenString& text, const cGenString& folder);
// A folder "Untitled*.prj" in "User/Projects": the name a new project
// takes, whose folder the sweep below deletes while it is empty.
bool IsUntitledProjectFolder(const cGenString& folder);
// Deletes every folder "Untitled*.prj" in "User/Projects" that holds nothing
// but, at most, a lock no run holds (cProjectLock::DeleteWhenUnused),
// except the one at keep, which the open project is using, and, where no
// lock can be had, one last written within the quiet time before this start.
void DeleteEmptyUntitledProjects(const cGenString& keep);
// An existing project folder that holds no save yet: nothing but, at most,
// the program's locks and temporaries (FolderHoldsNoCommit). A new
// project's, never saved, or whose first save a kill cut short before its
// commit.
bool HoldsNoSaveYet(const cGenString& folder);
// An existing project folder that holds nothing but, at most, its lock
// (FolderHoldsNothingButALock): a new project's, never saved or begun.
bool HoldsNothingButALock(const cGenString& folder);
// An existing folder without any entry.
bool IsEmptyFolder(File::cFileSystem& fileSystem, const cGenString& folder);
// A file (not a folder) whose extension is "wav" lies directly in the folder.
bool FolderHoldsWavFiles(File::cFileSystem& fileSystem, const cGenString& folder);
