#pragma once

#include <string>

// Renames a file or a folder, never over anything at the target: false,
// nothing moved, when the target is there.
bool RenameNoReplace(const char* from, const char* to);

// Makes path + ".tmp" the file. The file as it was becomes path + ".bak"
// (replacing an older one) before the ".tmp" is renamed over it atomically,
// so the target is never missing; dropBackup leaves no ".bak". On failure the
// target is unchanged and the new data stay in ".tmp".
bool CommitSafeWrite(const char* path, bool dropBackup);
// The same with the new data in a temporary file of any name.
bool CommitSafeWriteFrom(const char* temp, const char* path, bool dropBackup);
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

namespace File
{
class cFileSystem;
}

// Load kinds for GetLoadSuffixList. A document falls back to its backup,
// the generation before its last save; an auto-save is read exactly, never
// beside another save's files (src/project/AutoSave.h). A project's load
// reads one save of its folder whole, each document as the file itself
// (exact) or its backup alone, and falls back only by saying so
// (src/project/ProjectStorage.cpp).
enum : int
{
    kLoadExact = 0,
    kLoadNormal = 1,
    kLoadBackup = 2,
    kLoadAutoSave = 3,
    kLoadBackupOnly = 4,
};

// The suffixes a reader tries after the requested name, in order, ended by
// a null entry.
const char* const* GetLoadSuffixList(int kind);
// The same for a document of the file system. An auto-save is read from its
// own files alone; only one an earlier version wrote without a manifest,
// holding no file of the document, leaves it to be read as last saved, as
// that version wrote its auto-saved bank under the bank's own name.
const char* const* GetLoadSuffixList(File::cFileSystem& files, const char* document, int kind);
