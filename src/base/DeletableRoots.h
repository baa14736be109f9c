#pragma once

#include "base/GenString.h"

#include <string>
#include <vector>

// Files and folders are deleted only below these roots (the documents and
// temporary folders). Paths are native, "/" or "\" separated.

// False when the table (4 roots) is full.
bool AddDeletableRoot(const char* folder);
void ClearDeletableRoots();

// True when the path, without "." parts and repeated separators, is a root
// or lies below one. A path with a ".." part is never under a root.
bool IsUnderDeletableRoot(const char* path);

// Deletes one file (never a folder) under a deletable root.
bool DeleteFileSafe(const char* path);

// Deletes a file or a whole folder tree under a deletable root; paths of
// fewer than 7 characters are refused, a missing path counts as deleted.
bool DeleteFileOrDirectory(const char* path);

// As DeleteFileOrDirectory, for a user's act: inside a folder, what another
// program keeps hidden there (a hidden name the program did not give,
// IsOwnHiddenName in RecoveryFiles.h, as a sync tool's marker folder) stays,
// and so does each folder that holds one; each such entry's path below the
// one given goes to spared. False when anything stayed.
bool DeleteSparingHidden(const char* path, std::vector<std::string>& spared);

// Deletes everything in the folder and then the folder; symbolic links are
// removed, never followed. A failure clears ok.
void DeleteFileOrDirectoryRecurse(cGenString& folder, bool* ok);

// Removes an emptied folder, as rmdir does: it asks no root, as a folder
// with anything left in it stays. A FUSE or network mount keeps a file
// removed while open under a hidden name of its own (".fuse_hidden...",
// ".nfs...") and drops it once it learns of the last close, which sshfs
// learns after close has returned: a folder whose last file was closed just
// before may hold such a name for some milliseconds, and goes once that
// has. One that such names alone keep longer (a file open elsewhere) stays,
// after a second.
bool RemoveEmptiedFolder(const char* path);

// A name such a mount keeps a file removed while open under.
bool IsNameAMountHides(const char* name);
