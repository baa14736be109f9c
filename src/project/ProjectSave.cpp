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
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "project/ProjectStorage.h"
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
constexpr const char* kUnmetAutoSaveText = "'%s' holds an auto-saved version this window did not open.";
constexpr const char* kDeclinedAutoSaveText = "'%s' holds the auto-saved version you chose not to open.";
constexpr const char* kNoFolderText = "The project has no folder to save into: choose a name with Save As.";
constexpr const char* kUnmetLastSaveText = "Another Quilwright window saved '%s' since this one opened it.";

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
    cAutoSave::tIdentity sealed;
    const bool ok = WriteSave(*documents, folder, native, generation, songSaved, sealed);
    if (!songSaved)
        return false;
    EnterSavedFolder(folder, ok && generation != eGeneration::kAutoSave, lock);
    if (ok)
        Saved(sealed);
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
// file, into a mixture. An auto-save replaces only the one this run knows,
// over the last save it met; its group puts what the writers below write
// beside the last save, never over it.
bool cProject::MayWriteInto(const cGenString& folder, const cCommitGroup& group, bool autoSave)
{
    if (group.IsFolderTaken())
    {
        Refuse(eFailure::kSaveAtWork, kSaveAtWorkText, folder);
        return false;
    }
    return FinishInterruptedSave(folder) && (!autoSave || (IsLastSaveMet(folder) && IsAutoSaveOurs(folder)));
}

// Writing, recording and committing: every document, then the record of a
// save or the manifest of an auto-save, each put in place in the commit of
// its files; a save that is whole stands in for the auto-save, which goes
// with it. Every file of the folder is replaced together, or none is.
// songSaved tells whether the song was written, whatever else failed.
bool cProject::WriteSave(File::cFileSystem& documents, const cGenString& folder, const tPath& native,
                         eGeneration generation, bool& songSaved, cAutoSave::tIdentity& sealed)
{
    const bool autoSave = generation == eGeneration::kAutoSave;
    cCommitGroup group(native.CStr(), generation);
    if (!MayWriteInto(folder, group, autoSave))
        return false;
    bool ok = true;
    songSaved = WriteDocuments(documents, folder, ok);
    cGenStringFixed<256> problem;
    if (ok && autoSave &&
        !cAutoSave::Seal(folder, mLastSaveMet, mLastSaveIdentity, mInsteadOfDamagedSave, sealed, problem))
        Fail(problem.CStr(), ok);
    cSaveManifest record;
    cSaveVersions replaced;
    bool keptBefore = false;
    if (ok && !autoSave && !RecordSave(folder, group, record, replaced, keptBefore))
        Fail("Couldn't finish the save.", ok);
    const bool keptAnother = ok && !autoSave && !RemoveMetAutoSave(folder);
    if (ok && !group.Commit())
        Fail("Couldn't replace the project's files", ok);
    if (ok && !autoSave)
        SavedOver(folder, record, keptBefore ? replaced.before : replaced.last, keptAnother);
    if (!ok)
        TellWriteError(group.GetWriteError());
    return ok;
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

// The folder's auto-save is the one this run read or wrote, or there is
// none: another, this run's never, is not replaced unasked, and the refusal
// says whether the user chose not to open it, it was there when this run
// opened the folder, or another run wrote it since.
bool cProject::IsAutoSaveOurs(const cGenString& folder)
{
    mAutoSaveFound = cAutoSave::IdentityOf(folder);
    if (std::strcmp(mAutoSaveFound.CStr(), mAutoSave.CStr()) == 0)
        return true;
    if (std::strcmp(mAutoSaveFound.CStr(), mAutoSaveDeclined.CStr()) == 0)
        Refuse(eFailure::kUnmetAutoSave, kDeclinedAutoSaveText, folder);
    else if (std::strcmp(mAutoSaveFound.CStr(), mAutoSaveSeen.CStr()) == 0)
        Refuse(eFailure::kUnmetAutoSave, kUnmetAutoSaveText, folder);
    else
        Refuse(eFailure::kNewerAutoSave, kNewerAutoSaveText, folder);
    return false;
}

// An auto-save is offered only over the last save it was made over: one
// over a save this run never met would be written only to be refused, the
// work with it.
bool cProject::IsLastSaveMet(const cGenString& folder)
{
    if (IdentityOfSave(cAutoSave::DescribeLastSave(folder, SaveDocumentNames())) == IdentityOfSave(mLastSaveMet))
        return true;
    Refuse(eFailure::kUnmetLastSave, kUnmetLastSaveText, folder);
    return false;
}

// In a save's commit group: a save stands in for the auto-save its run met
// in the folder (read, wrote or declined), which goes in the same commit;
// another stays. False when one stayed.
bool cProject::RemoveMetAutoSave(const cGenString& folder)
{
    mAutoSaveFound = cAutoSave::IdentityOf(folder);
    const bool met = std::strcmp(mPath.CStr(), folder.CStr()) == 0 &&
                     (std::strcmp(mAutoSaveFound.CStr(), mAutoSave.CStr()) == 0 ||
                      std::strcmp(mAutoSaveFound.CStr(), mAutoSaveDeclined.CStr()) == 0);
    if (!mAutoSaveFound.IsEmpty() && !met)
        return false;
    cAutoSave::Remove(folder);
    return true;
}

// The save's record, in its commit group after its documents: each
// document as written, checksummed once, from its temporary. The commit
// makes the last save the save before only where that save is whole by its
// record, or there is none: a save never keeps damage as its fall-back, and
// keeps the last save aside instead (keptBefore), what of it may still read
// never thrown away. A last save without a record leaves the record of none
// there to name the save before. replaced: the folder's saves as the
// commit found them.
bool cProject::RecordSave(const cGenString& folder, cCommitGroup& group, cSaveManifest& record, cSaveVersions& replaced,
                          bool& keptBefore)
{
    const std::vector<std::string> documents = SaveDocumentNames();
    const auto isDocument = [&](const std::string& name) {
        return std::find(documents.begin(), documents.end(), name) != documents.end();
    };
    if (!DescribeWrites(group, isDocument, record.documents) ||
        !WriteSmallFile(InFolder(folder, kSaveManifestName), record.Format(), false))
        return false;
    record.identity = IdentityOfSave(record.documents);
    std::vector<std::string> written = documents;
    written.push_back(kSaveManifestName);
    replaced = cSaveVersions::Of(group.GetFolder(), documents);
    keptBefore = KeepsTheSaveBefore(replaced);
    if (keptBefore)
        group.SetBackups(written, eCommitBackup::kAside);
    else if (!replaced.last.IsRecorded())
        group.SetBackups({std::string(kSaveManifestName)}, eCommitBackup::kDrop);
    return true;
}

// Only a last save whole by its record takes the place of the save before:
// one that is not whole, or that nothing vouches for, may be damage or a
// whole save of another copy alike, and is kept aside instead, the save
// before left as it is.
bool cProject::KeepsTheSaveBefore(const cSaveVersions& versions)
{
    return versions.before.state != sSaveVersion::eState::kAbsent &&
           versions.last.state != sSaveVersion::eState::kWhole;
}

// The folder's last save is the one just written, as its record says, and
// the save before the one the commit kept: nothing is read again. An
// auto-save kept beside it is said, and seen from now on.
void cProject::SavedOver(const cGenString& folder, const cSaveManifest& record, const sSaveVersion& before,
                         bool keptAnother)
{
    mSaveVersions.before = before;
    mSaveVersions.last = sSaveVersion();
    mSaveVersions.last.state = sSaveVersion::eState::kWhole;
    mSaveVersions.last.identity = record.identity;
    mSaveVersions.last.found = record.documents;
    mLastSaveMet = record.documents;
    mLastSaveIdentity = record.identity;
    mInsteadOfDamagedSave = false;
    mAutoSaveSeen.Assign(keptAnother ? mAutoSaveFound : cAutoSave::tIdentity());
    if (!keptAnother)
        return;
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    PostStatusNotice("Saved: the auto-saved version of '%s' that this window did not open was kept", name.CStr());
}

void cProject::ReplaceFoundAutoSave() { mAutoSave.Assign(mAutoSaveFound); }

// Written, the project is what its folder holds: its last save, or the
// auto-save beside it (sealed names it; empty after a normal save), which
// this run may replace again.
void cProject::Saved(const cGenString& sealed)
{
    mModified.store(false);
    mAheadOfLastSave = !sealed.IsEmpty();
    mAutoSave.Assign(sealed);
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
