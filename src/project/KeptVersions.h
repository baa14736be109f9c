#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/ManifestEntry.h"
#include "project/SaveVersions.h"

// The versions of a project the program kept aside rather than let go: a
// last save a Save did not meet as it is (changed since, damaged, another
// copy's), a save before that a Save's last save could not vouch for, an
// auto-save a close replaced that its run neither took nor wrote, a version
// from a sync conflict (ProjectVersions.h says when an act keeps one). The
// place's mechanics are here; which version goes aside when is the acts'.
// Each is a folder of its own in the project's "Kept", named by when the
// version it holds was made, with a tag of its own, an auto-save's name as
// it was ("Kept/2026-12-16 10.22.31 UTC 7a1203f9": VersionFolderNames.h,
// which also gives the one title the user knows it by), so that the time its
// row showed stays and two computers keeping one version name it alike,
// holding its documents under their own names and the records that told of
// it as they were then: the save's own record as "Save.manifest", the other
// save's as "Save.manifest.bak", an auto-save's manifest as the record of
// its documents. A kept version is judged as a folder's last save is, by
// those records (SaveVersions.h), so it opens in the words it was kept
// with: a mixture is told as a mixture; and it reads only where every
// document a save writes is there. It is built aside and takes its name
// whole (FolderAside.h), and goes only when the user deletes it: no later
// keep replaces it.
//
// A version is kept by its documents: it is already kept only where a kept
// folder holds every one of them, each byte for byte as it is, whatever
// that folder's record says; a folder cut short or damaged holds nothing,
// and the keep makes another. A keep reads each document once, beside the
// one kept folder that could hold the version (the newest whose documents
// are the version's, by name and size), so the kept versions a project
// gathers cost a keep no more reads. A document alike to its file there,
// or the file kept itself, is a second name of that file where the disk
// makes links (nothing writes a document or a kept file in place: every
// writer replaces one by a rename), a copy where it makes none. A document
// that is there and cannot be read fails the keep: only one that is not
// there is no part of the version. A document whose name is a link to a
// file is that file's bytes, as a load reads them, kept as a file of its
// own.
//
// Kept versions are written and deleted only inside the project's own
// folder: a "Kept" that is a link, or a version's folder that is one, is no
// kept version's, refused with words by a keep and never listed nor
// deleted. A folder named otherwise than a keep names one (another
// program's, another system's) is listed and deleted as it is.
//
// An earlier version kept a last save aside in the project's folder itself,
// each file under its name plus ".kept", its record "Save.manifest.kept":
// cProjectVersions::TakeInEarlierKept makes those a kept version of their
// own.
//
// One object is one act (a Save, a load, a listing of the project page) on
// one project's folder, a path in the "Doc" mount, whose place on the disk
// it finds once. The project's run holds the folder (ProjectLock.h).
class cKeptVersions
{
public:
    // The folder within a project's that holds them.
    static constexpr const char* kFolderName = "Kept";

    // One file of a version to keep: where it is in the project's folder (a
    // path within it, "Package.sng" or "Auto-saved/<slot>/Package.sng.as"),
    // and its name in the kept version.
    struct sFile
    {
        std::string name;
        std::string document;
    };
    // What Read found of a document: what it holds, the file that held it,
    // and the kept files holding the same bytes.
    struct sFileIdentity
    {
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    struct sRead
    {
        cManifestEntry entry;
        sFileIdentity file;
        std::vector<std::string> alike;
        // Where the document's name is a link, the file it leads to: its
        // bytes are kept in a file of its own, never as a second name of a
        // file that may be anyone's.
        std::string linkedTo;
    };
    // A version to keep: its documents, and the records that tell of it.
    struct sVersion
    {
        std::vector<sFile> documents;
        std::vector<sFile> records;
        // The name its kept folder takes, where it has one of its own (an
        // auto-save's folder); else the file (a path within the project's
        // folder) whose write tells when it was made (its record), a tag of
        // its documents following; where neither tells, when it is kept.
        std::string name;
        std::string madeBy;
        // Its files go, or are replaced by a rename, once it is kept (a
        // save's commit, an auto-save's, their deletion): its kept
        // documents may be second names of them, as nothing writes a file
        // of the folder in place. Otherwise each is a copy, or a second
        // name of a kept file alike.
        bool replacedOnceKept = false;
        // Set by Read: each document there, as read; the one there that
        // could not be read, with the system's reason (the keep fails);
        // the kept folders that could hold the version, the first compared
        // with it.
        std::vector<sRead> read;
        std::string unreadable;
        int readError = 0;
        std::vector<std::string> candidates;
        bool isRead = false;

        // The documents found, as a record names them.
        tManifestEntries Found() const;
        // Any document of it is there, read or not.
        bool IsThere() const { return !read.empty() || !unreadable.empty(); }
    };
    // The folder's versions, each as a keep takes it, of the documents a
    // save writes: the last save, the save before, the auto-save, the
    // ".kept" files of an earlier version; each replaced once kept.
    static sVersion LastSave(const std::vector<std::string>& documents);
    static sVersion SaveBefore(const std::vector<std::string>& documents);
    // An auto-save's files lie in its slot (AutoSave.h): "" for an earlier
    // version's beside the saves, else its folder within the project's.
    static sVersion AutoSave(const std::vector<std::string>& documents, const std::string& slot);
    static sVersion EarlierKept(const std::vector<std::string>& documents);

    enum class eKept
    {
        kKept,
        // A kept folder holds it whole already, or it holds nothing.
        kAlready,
        kFailed,
    };

    // What a kept version is, for the page and the load: gone, readable
    // (whole as its records tell, or told), or not.
    struct sCheck
    {
        enum class eState
        {
            kGone,
            kReads,
            kDoesNotRead,
        };
        eState state = eState::kGone;
        // Its documents judged by the records it was kept with.
        cSaveVersions versions;
        // Why it does not read, or is gone; and the same in a row's few
        // words.
        cGenStringFixed<256> problem;
        cGenStringFixed<64> brief;

        bool Reads() const { return state == eState::kReads; }
    };

    explicit cKeptVersions(const cGenString& folder);
    // The same, where the act has worked out the folder's native path.
    cKeptVersions(const cGenString& folder, const std::string& native);

    // Each kept version's name, the newest first: the names alone.
    std::vector<std::string> List() const;
    // The titles of the kept versions named (VersionFolderNames.h), each said
    // as beside the others named.
    std::vector<std::string> Titles(const std::vector<std::string>& names) const;
    // The title of the kept version named, as beside the project's others.
    std::string TitleOf(const std::string& name) const;
    // The documents of the version, each read once, beside its file in the
    // kept folder that could hold the version, compared in the same pass.
    // What was read; also in the version.
    tManifestEntries Read(sVersion& version) const;
    // The kept version that holds the version whole already, as a keep
    // finds it; "" for none. Its documents are read only where a kept
    // folder holds each of their sizes.
    std::string Holding(sVersion& version) const;
    // Keeps the version, named into kept; kFailed, Why() saying why, where
    // it could not be made whole, nothing of it left.
    eKept Keep(sVersion& version, std::string& kept);
    // The folder of the kept version named, in the "Doc" mount; false for a
    // name that is no kept version's.
    bool PathOf(const std::string& name, cGenString& path) const;
    // The kept version named, judged; cheap enough for one selected row.
    sCheck Check(const std::string& name) const;
    // Deletes the kept version named: it leaves its name whole, then goes
    // (a kill meanwhile leaves a temporary the sweep removes). False, Why()
    // saying why, where it could not.
    bool Delete(const std::string& name);
    // Every kept version, in one act; how many could not be deleted.
    size_t DeleteAll();
    // The bytes the kept versions named hold on the disk: every file of
    // their folders, each once however many of them name it. A version's
    // size is what its folder holds; the versions' what they hold together.
    uint64_t SizeOf(const std::vector<std::string>& names) const;
    uint64_t Size() const { return SizeOf(List()); }
    // The bytes a version of the project's folder holds on the disk, as
    // kept versions' are counted: every file of it a keep would take, each
    // once.
    uint64_t SizeOf(const sVersion& version) const;
    // The same of the files named, paths within the project's folder.
    uint64_t SizeOfFiles(const std::vector<std::string>& files) const;
    // The files of the kept version named, paths within the project's
    // folder ("Kept/<name>/Package.sng").
    std::vector<std::string> FilesIn(const std::string& name) const;

    // Why the last keep or delete failed, in the user's words.
    const char* Why() const { return mWhy.CStr(); }

private:
    struct sThere;
    std::vector<sThere> DocumentsThere(sVersion& version) const;
    static bool IsLinkToFile(const std::string& path, sThere& there);
    static void Unreadable(sVersion& version, const sFile& document);
    std::vector<std::string> Candidates(const std::vector<sThere>& there) const;
    std::string HolderOf(const sVersion& version) const;
    bool ReadDocument(const sThere& there, const std::string& candidate, sRead& read) const;
    bool HoldsWhole(const std::string& name, const sVersion& version) const;
    cGenStringFixed<260> KeptPath(const std::string& name) const;
    bool Build(const sVersion& version, const cGenString& built);
    bool KeepDocument(const sRead& read, const std::string& from, const std::string& to, bool linkFrom);
    bool KeepRecord(const sFile& record, const cGenString& built);
    std::string NameOf(const sVersion& version) const;
    bool MoveIn(const class cFolderAside& aside, const std::string& first, std::string& kept);
    bool MoveInWithTheCommit(std::unique_ptr<class cFolderAside>& aside, const cGenString& built,
                             const std::string& name, std::string& kept);
    bool Fail(int error);

    cGenStringFixed<260> mFolder;
    std::string mNative;
    std::string mKeptNative;
    cGenStringFixed<256> mWhy;
};
