#include "project/Project.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <strings.h>

#include "audio/Sample.h"
#include "base/CommitGroup.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/SaveGeneration.h"
#include "base/StatusNotice.h"
#include "base/WriteFailure.h"
#include "project/AutoSave.h"
#include "project/AutoSaveWriter.h"
#include "project/KeptVersions.h"
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"
#include "project/SampleRelocatorProjectExport.h"
#include "project/SampleRelocatorSingleDir.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "sequencer/Sequencer.h"

// Saving and exporting a project folder, on the job thread. A save or an
// export reports success only when every file of the folder was written:
// the banks, "Package.prj", the samples and the song.

using namespace ProjectStorage;

namespace
{
constexpr const char* kNoFolderText = "The project has no folder to save into: choose a name with Save As.";
// Another window may have saved it, or a sync brought another computer's
// save: nothing tells which.
constexpr const char* kUnmetLastSaveText = "'%s' was saved elsewhere since this window opened it.";

bool IsInside(const cGenString& path, const cGenString& folder)
{
    const int length = folder.Length();
    return length > 0 && std::strncmp(path.CStr(), folder.CStr(), size_t(length)) == 0 &&
           (path.CharAt(length) == 0 || IsPathSeparator(path.CharAt(length)));
}

// A project's folder is named: an empty path, or one that ends or climbs
// out of its folders, is the documents folder or above it, where a save
// would lie loose beside the settings.
bool NamesProjectFolder(const cGenString& folder)
{
    const cGenString name = PathGetFileName(folder);
    return !name.IsEmpty() && std::strcmp(name.CStr(), ".") != 0 && !PathHasParentPart(folder);
}

void SetStatus(const char* format, const char* name)
{
    cGenStringFixed<260> text;
    text.Printf(format, name);
    GetProjectHost().SetStatusText(text.CStr());
}
} // namespace

bool cProject::Save(const cGenString& folder, eGeneration generation)
{
    cProjectLock lock;
    tPath native;
    File::cFileSystem* documents = TakeFolderToSave(folder, lock, native);
    if (!documents)
        return false;
    bool songSaved = false;
    sFolderMet written;
    const bool ok = WriteSave(*documents, folder, native, generation, songSaved, written);
    if (!songSaved)
        return false;
    EnterSavedFolder(folder, ok && generation != eGeneration::kAutoSave, lock);
    // Written, the project is what its folder holds: its last save, or the
    // auto-save beside it, which this run may replace again.
    if (ok)
    {
        mModified.store(false);
        mMet = written;
    }
    return ok;
}

// Who may write where: a save goes only into a folder it names, made and
// held from the moment it exists (one that cannot be made is said so, by
// its cause), and never into one another run has open, which is that run's
// to save. Null, with the refusal's text, when it may not.
File::cFileSystem* cProject::TakeFolderToSave(const cGenString& folder, cProjectLock& lock, tPath& native)
{
    if (!NamesProjectFolder(folder))
    {
        mFailure = eFailure::kNoFolder;
        mErrorText.AssignCStr(kNoFolderText);
        return nullptr;
    }
    std::string held;
    if (!mFolderLock.Holds(folder) && !lock.MakeAndTake(folder, &held) && errno != EEXIST)
    {
        if (!held.empty())
            RefuseInsideHeld(held);
        else
        {
            mFailure = eFailure::kOther;
            DescribeFolderNotMade(mErrorText, errno);
        }
        return nullptr;
    }
    File::cFileSystem* documents = BeginWriting(folder);
    if (!documents || !NativePath(*documents, folder, native) || !TakeFolder(folder, lock))
        return nullptr;
    return documents;
}

// The group holds the folder from its check for a save cut short to its
// commit: this save is refused while another of the folder is at work,
// whose files would mix with these. An earlier save cut short is completed
// before this one begins; one that cannot be is not saved over, file by
// file, into a mixture. An auto-save is made over the last save it met;
// its group puts what the writers below write into a folder of its own,
// never over anything.
bool cProject::MayWriteInto(const cGenString& folder, const cCommitGroup& group, bool autoSave)
{
    if (group.IsFolderTaken())
    {
        Refuse(eFailure::kSaveAtWork, kSaveAtWorkText, folder);
        return false;
    }
    return FinishInterruptedSave(folder) && (!autoSave || mBesideAnotherWindowsSave || IsLastSaveMet(folder));
}

// Writing, recording and committing: every document, then the record of
// the save, put in place in the commit of its files; a save that is whole
// stands in for the auto-save its run took or wrote, which goes with it.
// Every file of the folder is replaced together, or none is. An auto-save
// is a folder of its own, written aside and put in place whole. songSaved
// tells whether the song was written, whatever else failed; written, what
// the run then meets of the folder.
bool cProject::WriteSave(File::cFileSystem& documents, const cGenString& folder, const tPath& native,
                         eGeneration generation, bool& songSaved, sFolderMet& written)
{
    const bool autoSave = generation == eGeneration::kAutoSave;
    mKeptAside.clear();
    cCommitGroup group(native.CStr());
    if (!MayWriteInto(folder, group, autoSave))
        return false;
    // The one look at the kept versions of this save, whatever it keeps.
    cKeptVersions kept(folder);
    // An earlier version's ".kept" files become a kept version at the
    // user's act, never at a start: their deletes go in this commit.
    cProjectVersions(folder).TakeInEarlierKept();
    if (autoSave)
        return WriteAutoSave(documents, folder, group, songSaved, written);
    bool ok = true;
    songSaved = WriteDocuments(documents, folder, ok);
    cSaveManifest record;
    if (ok && !RecordSave(folder, group, kept, record))
    {
        // A keep that failed has said why already.
        if (mErrorText.IsEmpty())
            mErrorText.AssignCStr("Couldn't finish the save.");
        ok = false;
    }
    // The save stands in for its run's auto-save: one beside the saves
    // goes in its commit, one of its own folder once it is in place.
    const cAutoSave::sMet own = std::strcmp(mPath.CStr(), folder.CStr()) == 0 ? mMet.autoSave : cAutoSave::sMet();
    if (ok && own.slot.empty())
        cAutoSave::LetGo(folder, own);
    if (ok && !group.Commit())
        Fail("Couldn't replace the project's files", ok);
    if (ok && !own.slot.empty())
        cAutoSave::LetGo(folder, own);
    if (ok)
    {
        written = sFolderMet::Written(record.documents);
        TellKeptAside(folder);
    }
    if (!ok)
        TellWriteError(group.GetWriteError());
    return ok;
}

// A close's auto-save: the documents written into a new folder of its own,
// its manifest made over the last save the run met, the folder put in
// place whole; then the auto-save the run took or wrote before goes, as
// this one replaces it. No other is touched.
bool cProject::WriteAutoSave(File::cFileSystem& documents, const cGenString& folder, cCommitGroup& group,
                             bool& songSaved, sFolderMet& written)
{
    cAutoSaveWriter writer(folder);
    if (writer.Into().empty())
    {
        mErrorText.Printf("Couldn't write the auto-save: %s.", writer.Why());
        TellFolderError(writer.Error());
        return false;
    }
    group.WriteAutoSaveInto(writer.Into());
    bool ok = true;
    songSaved = WriteDocuments(documents, folder, ok);
    cAutoSave::sMet placed;
    if (ok && !(writer.Seal(group, mMet.lastSave, mMet.insteadOfDamagedSave) && group.Commit() && writer.Place(placed)))
    {
        mErrorText.Printf("Couldn't finish the auto-save: %s.", writer.Why());
        ok = false;
    }
    if (!ok)
    {
        TellWriteError(group.GetWriteError());
        TellFolderError(writer.Error());
        return false;
    }
    if (std::strcmp(mPath.CStr(), folder.CStr()) == 0)
        writer.LetGoOf(mMet.autoSave);
    written = mMet.AutoSaved(placed);
    return true;
}

// The banks, "Package.prj", the samples of a save under a new name, and the
// song; true when the song was written.
bool cProject::WriteDocuments(File::cFileSystem& documents, const cGenString& folder, bool& ok)
{
    cProjectHost& host = GetProjectHost();
    host.SetStatusText("Saving sound banks");
    cSampleRelocatorSingleDir relocator(folder, mPath);
    ForEachPackage([&](cInstrumentPackage& package) {
        package.ExportMapBegin();
        if (!package.SaveProjectData(folder, &relocator))
            Fail("Failed to save sound banks", ok);
    });

    host.SetStatusText("Saving project");
    if (!Serialise(&documents, InFolder(folder, kProjectFile), kWrite, &relocator, nullptr))
        Fail("Failed to save project file", ok);

    if (std::strcmp(mPath.CStr(), folder.CStr()) != 0)
    {
        CopyRelocatedSamples(folder, relocator, ok);
        cSample::RebasePaths(mPath.CStr(), folder.CStr());
    }

    host.SetStatusText("Saving song");
    return WriteSong(folder, "Failed to save song file", ok);
}

// Written (its song at least), the project takes the folder as its path and
// hold, named after it where the save was whole; moved, it lets go of the
// folder it left, which goes at once where it held no save (a new
// project's), as a close takes it.
void cProject::EnterSavedFolder(const cGenString& folder, bool named, cProjectLock& lock)
{
    if (named)
    {
        mName.Assign(PathGetFileName(folder));
        PathRemoveExtension(mName);
    }
    const tPath left(mPath);
    mPath.Assign(folder);
    if (lock.Holds(folder))
        mFolderLock = std::move(lock);
    if (!left.IsEmpty() && std::strcmp(left.CStr(), folder.CStr()) != 0)
        cProjectLock::DeleteWhenUnused(left);
}

// A version about to be let go goes aside first, whole; false, with why,
// where it cannot, and the save changes nothing.
bool cProject::KeepAside(cKeptVersions& kept, cKeptVersions::sVersion& version, const char* what)
{
    std::string name;
    switch (kept.Keep(version, name))
    {
    case cKeptVersions::eKept::kKept:
        mKeptAside.push_back(what);
        return true;
    case cKeptVersions::eKept::kAlready:
        return true;
    default:
        mErrorText.Printf("Couldn't keep %s of the project aside: %s.", what, kept.Why());
        return false;
    }
}

// An auto-save is offered only over the last save it was made over: one
// over a save this run never met would be written only to be refused, the
// work with it.
bool cProject::IsLastSaveMet(const cGenString& folder)
{
    if (IdentityOfSave(cAutoSave::DescribeLastSave(folder, SaveDocumentNames())) == IdentityOfSave(mMet.lastSave))
        return true;
    Refuse(eFailure::kUnmetLastSave, kUnmetLastSaveText, folder);
    return false;
}

// The save's record, in its commit group after its documents: each
// document as written, checksummed once, from its temporary; then what the
// commit does with the saves it replaces.
bool cProject::RecordSave(const cGenString& folder, cCommitGroup& group, cKeptVersions& kept, cSaveManifest& record)
{
    const std::vector<std::string> documents = SaveDocumentNames();
    const auto isDocument = [&](const std::string& name) {
        return std::find(documents.begin(), documents.end(), name) != documents.end();
    };
    if (!DescribeWrites(group, isDocument, record.documents) ||
        !WriteSmallFile(InFolder(folder, kSaveManifestName), record.Format(), false))
        return false;
    record.identity = IdentityOfSave(record.documents);
    return Rotate(folder, group, kept);
}

// A compare-and-swap on what the run met of the folder: the last save
// becomes the save before only where it is the one this run opened whole
// or wrote, unchanged since, and only where a record vouched for it does
// the save before go; it goes aside otherwise. Any other last save
// (changed since, damaged, another copy's, one the run opened something
// else in place of) goes aside, the save before staying. Nothing is heard
// a second time: the last save's documents are held to those the run met,
// read once for this and for the keep. Before any of it, each other version
// that needs a file the commit moves or lets go goes aside whole.
bool cProject::Rotate(const cGenString& folder, cCommitGroup& group, cKeptVersions& kept)
{
    std::vector<sProjectVersion> others;
    if (!KeepAsideWhatTheCommitMoves(folder, group, others))
        return false;
    const std::vector<std::string> documents = SaveDocumentNames();
    cKeptVersions::sVersion lastSave = cKeptVersions::LastSave(documents);
    const tManifestEntries last = kept.Read(lastSave);
    if (!lastSave.IsThere())
        return true;
    const bool met = mMet.lastSaveOpenedWhole && std::strcmp(mPath.CStr(), folder.CStr()) == 0 &&
                     IdentityOfSave(last) == IdentityOfSave(mMet.lastSave);
    if (!met)
    {
        std::vector<std::string> written = documents;
        written.push_back(kSaveManifestName);
        group.SetBackups(written, eCommitBackup::kLeave);
        return KeepLastSaveAside(kept, lastSave, others);
    }
    if (mMet.lastSaveVouched)
        return true;
    // Unvouched, the last save takes the place of the save before, and no
    // record names it.
    group.SetBackups({std::string(kSaveManifestName)}, eCommitBackup::kDrop);
    cKeptVersions::sVersion saveBefore = cKeptVersions::SaveBefore(documents);
    return KeepAside(kept, saveBefore, "the save before");
}

// The files the commit replaces, and the ".bak" each may drop: a version
// from a sync conflict leaning on one (a document alike on both computers,
// which the tool made no copy of) is kept aside whole before it moves.
bool cProject::KeepAsideWhatTheCommitMoves(const cGenString& folder, cCommitGroup& group,
                                           std::vector<sProjectVersion>& kept)
{
    std::vector<std::string> files;
    for (const auto& [temp, target] : group.GetWrites())
    {
        const std::string name = target.substr(target.rfind('/') + 1);
        if (target == group.GetFolder() + "/" + name)
            for (const char* suffix : {"", SuffixOf(eGeneration::kSaveBefore)})
                files.push_back(name + suffix);
    }
    cProjectVersions versions(folder);
    if (!versions.KeepAsideNeeding(files, kept))
    {
        mErrorText.Printf("Couldn't keep %s of the project aside.", versions.Why());
        return false;
    }
    for (size_t i = 0; i < kept.size(); ++i)
        mKeptAside.push_back("a version from a sync conflict");
    return true;
}

// The last save the run did not meet goes aside whole; where versions kept
// aside just now hold part of it (it was two saves mixed, one whole under a
// sync tool's names), only the rest goes aside, no version of its own but
// what no whole version holds, so that the save still arriving finds it.
bool cProject::KeepLastSaveAside(cKeptVersions& kept, cKeptVersions::sVersion& lastSave,
                                 const std::vector<sProjectVersion>& others)
{
    const auto held = [&](const cKeptVersions::sRead& read) {
        return std::any_of(others.begin(), others.end(),
                           [&](const sProjectVersion& version) { return version.Needs(read.entry.name); });
    };
    if (std::none_of(lastSave.read.begin(), lastSave.read.end(), held))
        return KeepAside(kept, lastSave, "the last save");
    cKeptVersions::sVersion rest;
    for (const cKeptVersions::sRead& read : lastSave.read)
        if (!held(read))
            rest.documents.push_back({read.entry.name, read.entry.name});
    rest.replacedOnceKept = true;
    return rest.documents.empty() || KeepAside(kept, rest, "the rest of the last save");
}

// What a save kept aside is said.
void cProject::TellKeptAside(const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    std::string what;
    for (size_t i = 0; i < mKeptAside.size(); ++i)
        what += (i == 0 ? "" : i + 1 == mKeptAside.size() ? " and " : ", ") + std::string(mKeptAside[i]);
    if (mKeptAside.size() == 1)
        PostLastingStatusNotice("Saved: %s of '%s' is kept aside, on the project page", what.c_str(), name.CStr());
    else if (mKeptAside.size() > 1)
        PostLastingStatusNotice("Saved: %s of '%s' are kept aside, on the project page", what.c_str(), name.CStr());
    mKeptAside.clear();
}

bool cProject::Fail(const char* text, bool& ok)
{
    if (ok)
        mErrorText.AssignCStr(text);
    ok = false;
    return false;
}

// The folder to write into, made when missing; null, with the error text
// set, when it cannot be.
File::cFileSystem* cProject::BeginWriting(const cGenString& folder)
{
    mErrorText.AssignCStr("");
    mFailure = eFailure::kOther;
    File::cFileSystem* documents = Documents();
    std::string held;
    if (documents && documents->CreateFolder(folder, &held))
        return documents;
    if (!held.empty())
        RefuseInsideHeld(held);
    else
        DescribeFolderNotMade(mErrorText, documents ? errno : ENOENT);
    return nullptr;
}

// "Package.sng" in the folder; a failure is told by the song writer's own
// text, or the one given.
bool cProject::WriteSong(const cGenString& folder, const char* failure, bool& ok)
{
    cGenStringFixed<256> songError(failure);
    cSequencer* sequencer = cSequencer::GetInstance();
    if (sequencer && sequencer->SaveSong(InFolder(folder, kSongFile).CStr(), songError))
        return true;
    return Fail(songError.CStr(), ok);
}

// Which document failed says less than why: a retry mends neither a full
// disk nor a folder the user may not write, another folder may.
void cProject::TellWriteError(int error)
{
    if (error == 0)
        return;
    mErrorText.Printf("Couldn't write into the project's folder: %s.", std::strerror(error));
    if (IsNoSpaceError(error))
        mFailure = eFailure::kNoSpace;
    else if (IsNotWritableError(error))
        mFailure = eFailure::kNotWritable;
}

// A folder the user may not write or a full disk stops an auto-save as it
// stops a Save, and is told the same way, so that the close offers what
// helps (Save As) rather than a retry that fails again.
void cProject::TellFolderError(int error)
{
    if (IsNoSpaceError(error) || IsNotWritableError(error))
        TellWriteError(error);
}

// Copies one sample into the folder being written; a source that no longer
// exists has nothing to lose.
bool cProject::CopySample(File::cFileSystem& documents, const cGenString& from, const cGenString& to, bool& ok)
{
    if (!documents.Exists(from))
        return true;
    const cGenString name = PathGetFileName(from);
    SetStatus("Copying sample '%s'", name.CStr());
    tPath folder(to);
    PathStripToDirectory(folder);
    if ((folder.IsEmpty() || documents.CreateFolder(folder)) && documents.Copy(from, to, 1))
        return true;
    cGenStringFixed<256> text;
    text.Printf("Couldn't copy sample '%s'", name.CStr());
    return Fail(text.CStr(), ok);
}

void cProject::CopyRelocatedSamples(const cGenString& folder, const cSampleRelocator& relocator, bool& ok)
{
    File::cFileSystem* documents = Documents();
    if (!documents)
        return;
    std::set<std::string> copied;
    // The folder's own WAV files, unless the target lies inside it.
    if (!mPath.IsEmpty() && !IsInside(folder, mPath))
    {
        std::unique_ptr<File::cFileSystem::cFileIterator> entries(documents->NewIterator(mPath));
        for (bool found = entries && entries->First(); found; found = entries->Next())
        {
            const cGenString name = cGenString::ConstructView(entries->GetName());
            if (entries->IsFolder() || strcasecmp(PathGetExtension(name).CStr(), "wav") != 0)
                continue;
            const tPath from = InFolder(mPath, name.CStr());
            const tPath to = InFolder(folder, name.CStr());
            if (CopySample(*documents, from, to, ok))
                copied.insert(to.CStr());
        }
    }
    // And every sample the instruments now refer to below the new folder.
    for (const auto& [to, from] : relocator.GetCopyMap())
        if (!copied.count(to))
            CopySample(*documents, cGenString::ConstructView(from.c_str()), cGenString::ConstructView(to.c_str()), ok);
}

bool cProject::Export(const cGenString& folder)
{
    File::cFileSystem* documents = BeginWriting(folder);
    if (!documents)
        return false;
    cProjectHost& host = GetProjectHost();
    bool ok = true;

    host.SetStatusText("Exporting sound banks");
    ForEachPackage([](cInstrumentPackage& package) { package.ExportMapCollect(); });
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->ReportPartPresets();
    cSampleRelocatorProjectExport relocator(mPath, folder);
    ForEachPackage([&](cInstrumentPackage& package) {
        package.ExportMapFinalize();
        if (!package.SaveProjectData(folder, &relocator))
            Fail("Failed to export sound banks", ok);
    });

    host.SetStatusText("Exporting project");
    const bool projectWritten = Serialise(documents, InFolder(folder, kProjectFile), kWrite, &relocator, nullptr);
    for (const auto& [to, from] : relocator.GetCopyMap())
        CopySample(*documents, cGenString::ConstructView(from.c_str()), cGenString::ConstructView(to.c_str()), ok);
    if (!projectWritten)
        Fail("Failed to export project file", ok);

    host.SetStatusText("Exporting song");
    WriteSong(folder, "Failed to export song file", ok);
    return ok;
}
