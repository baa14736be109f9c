#pragma once

#include "base/GenString.h"

#include <string>

// Root folders of the mounts, UTF-8 with "/" separators and no trailing
// separator. Each is computed on its first call and returned unchanged
// afterwards.

// <program folder>/Resource
const char* GetResourceFolderPath();
// <data home>/Quilwright/Documents, or "Documents" beside the program when
// the data home cannot be used, or a folder of this session when neither can
// (said on standard error, with the reason, and on screen at start).
const char* GetDocumentsFolderPath();
// <data home>/Quilwright/Temp, or "Temp" beside the program, or a folder of
// this session.
const char* GetTempFolderPath();
// <program folder>/Resource/Assets
const char* GetAssetsFolderPath();
// <program folder>/code
const char* GetCodeFolderPath();

// The folder that holds the running program.
const char* GetProgramFolderPath();

// A file or folder of the documents ("Doc" path, '/' separators) as the
// user knows it, as the pages name it: inside "User" by its path there
// ("Mixdowns", "Mixdowns/Song.wav"), "User" itself by its name, elsewhere by
// its path in the documents ("Instruments/Kest"), and the documents folder
// itself by its path on the disk. Never with a leading separator, which
// reads as the root of the disk.
std::string ShownDocumentPath(const std::string& path);

// A data root that no folder at all could hold, for the user: the folder it
// belongs in (why it cannot be used, when no data home is known) and the
// root's name ("Documents" first, then "Temp"); false while every root is
// writable. Computes the roots when they were not yet.
bool GetUnusableDataFolder(std::string& wanted, std::string& leaf);

// True while the documents folder is not where it belongs because the data
// home could not hold it: wanted is where it belongs (empty when no data home
// is known), reason says why that could not be used, and temporary tells a
// folder of this session, gone at the latest when the computer restarts,
// from one beside the program. Computes the roots when they were not yet.
bool GetDocumentsFolderFallback(std::string& wanted, std::string& reason, bool& temporary);

// Creates the folder; an existing one counts as success.
bool EnsureFolderExists(const char* path);

enum class eDataFolder
{
    kDataHome,
    kBesideProgram,
    kSession, // a folder of this session: see BuildSessionDataFolder
    kNone,    // out names the folder beside the program, which cannot be written
};

// Builds a data root: dataHome/Quilwright/leaf, each level ensured and
// writable; when that fails, programFolder/leaf (ensured) instead. An empty
// or relative dataHome cannot be used, nor a path longer than 259 bytes.
// Returns where the root is; reason gets why each place that failed did.
eDataFolder BuildDataFolderPath(const char* dataHome, const char* programFolder, const char* leaf, cGenString& out,
                                std::string& reason);

// The last resort, a data root for this session: runtimeFolder/Quilwright/
// leaf (the user's own runtime folder, XDG_RUNTIME_DIR), or else
// sharedTemp/Quilwright-<user id>/leaf, made for this user alone and refused
// when another user could have placed it; where another user held that name,
// a name of ours with a random end instead, and the next start keeps to the
// one an earlier start used last. kSession, or kNone with the reason added to
// reason; folders of the user's that could not be used are added too.
eDataFolder BuildSessionDataFolder(const char* runtimeFolder, const char* sharedTemp, const char* leaf, cGenString& out,
                                   std::string& reason);
