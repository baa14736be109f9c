#pragma once

#include <string>
#include <vector>

#include "base/GenString.h"

// The versions of a project the program kept aside rather than let go: a
// last save a Save did not meet as it is (changed since, damaged, another
// copy's), a save before that a Save's last save could not vouch for, an
// auto-save a close replaced that its run neither took nor wrote. Each is a
// folder of its own, "Kept/<date> <time>" in the project's folder (a name
// taken when it is kept: "Kept/2026-12-16 10.22.31"), holding its documents
// under their own names and its record ("Save.manifest", SaveManifest.h).
// It is built aside and takes its name whole (FolderAside.h), and goes
// only when the user deletes it: no later keep replaces it, and a version
// one of them holds alike is not kept twice. The project page lists each
// one beside its project, where it can be opened or deleted; a load opens
// it as it opens an auto-save, whole or not at all.
//
// An earlier version kept a last save aside in the project's folder itself,
// each file under its name plus ".kept": a load takes those in as a kept
// version of their own (TakeInEarlierKept).
//
// Folders are paths in the "Doc" mount; the project's run holds them
// (ProjectLock.h).
class cKeptVersions
{
public:
    // The folder within a project's that holds them.
    static constexpr const char* kFolderName = "Kept";

    // One file of a version to keep: where it is in the project's folder,
    // and the document it holds.
    struct sFile
    {
        std::string name;
        std::string document;
    };
    enum class eKept
    {
        kKept,
        // One kept already holds it alike, or it holds nothing.
        kAlready,
        kFailed,
    };

    // Each kept version's name, the newest first.
    static std::vector<std::string> List(const cGenString& folder);
    // Keeps the files of the project's folder named as a version of their
    // own, named into kept; kFailed, errno saying why, where it could not be
    // made whole.
    static eKept Keep(const cGenString& folder, const std::vector<sFile>& files, std::string& kept);
    // The folder of the kept version named, in the "Doc" mount; false for a
    // name that is no kept version's.
    static bool PathOf(const cGenString& folder, const std::string& name, cGenString& path);
    // The kept version named holds each document as its record names it,
    // and nothing more: false, problem saying which is not, where one is
    // missing, changed since or no part of it.
    static bool CheckWhole(const cGenString& folder, const std::string& name, cGenString& problem);
    // Deletes the kept version named: it leaves its name whole, then goes
    // (a kill meanwhile leaves a temporary the sweep removes). False where
    // it could not.
    static bool Delete(const cGenString& folder, const std::string& name);
    // An earlier version's ".kept" files become a kept version, then go;
    // false where some stay (the kept version could not be made).
    static bool TakeInEarlierKept(const cGenString& folder);
    // The words of the bar for the folder's kept versions: "'K' holds 2
    // kept versions: the project page lists them."; false where it holds
    // none.
    static bool Describe(const cGenString& folder, cGenString& text);
};
