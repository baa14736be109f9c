#pragma once

#include <string>

// Renames a file or a folder, never over anything at the target: false,
// errno EEXIST and nothing moved when the target is there, even where the
// file system has no such rename (NameReservation.h).
bool RenameNoReplace(const char* from, const char* to);
// The same with paths relative to folder descriptors (or AT_FDCWD).
bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);

// Makes path + ".tmp" the file. The file as it was becomes path + ".bak"
// (replacing an older one) before the ".tmp" is renamed over it atomically,
// so the target is never missing; dropBackup leaves no ".bak". On failure the
// target is unchanged and the new data stay in ".tmp"; errno holds the
// system's cause, or 0 where the commit refused on its own (a folder at the
// target or at its backup).
bool CommitSafeWrite(const char* path, bool dropBackup);
// The same with the new data in a temporary file of any name.
bool CommitSafeWriteFrom(const char* temp, const char* path, bool dropBackup);
// Makes the temporary the file, path + ".bak" left as it is: a save whose
// last save is not whole keeps the save before. The file as it was becomes
// path + aside (replacing an older one), or, without aside, goes.
bool CommitSafeWriteLeavingBackup(const char* temp, const char* path, const char* aside = nullptr);
// Makes the folder path + ".tmp" the folder path: the folder as it was
// becomes path + ".bak" (replacing an older one; removed with dropBackup).
// On failure the target is as it was and the new folder stays in ".tmp".
bool CommitSafeFolder(const char* path, bool dropBackup);
// The same with the new folder under any name. The two change places in one
// step, so the path always names a whole folder; where the file system
// cannot swap, the old folder is moved aside first and
// RecoverMissingFolder puts back whichever is whole.
bool CommitSafeFolderFrom(const char* temp, const char* path, bool dropBackup);
// A folder saved as a package that is missing, though a whole version of it
// waits beside it (path + ".tmp", path + ".bak" or a temporary no live
// writer holds, as a commit cut short leaves them): the newest one whose
// mainFile is there becomes the folder. True when one did; its former name
// goes to from.
bool RecoverMissingFolder(const char* path, const char* mainFile, std::string* from = nullptr);

// Copies a file through a temporary of its own beside the target (as a safe
// write makes), renamed over the target only when every byte arrived, so a
// failed copy leaves a previous target untouched and a file or link named
// like a temporary is never touched.
// Refused when the source is missing, both name the same file, or the target
// exists without overwrite (or is outside the deletable roots with it).
bool CopyDiskFile(const char* source, const char* target, bool overwrite);
