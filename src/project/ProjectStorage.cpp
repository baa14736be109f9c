#include "project/Project.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <strings.h>

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/Sample.h"
#include "base/CommitGroup.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/JobQueue.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/NewerVersion.h"
#include "base/SaveGeneration.h"
#include "base/StatusNotice.h"
#include "project/AutoSave.h"
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "project/ProjectSlots.h"
#include "project/SampleRelocatorProjectExport.h"
#include "project/SampleRelocatorSingleDir.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"
#include "project/SaveVersions.h"
#include "project/WriteFailure.h"
#include "sequencer/MIDIFileImportReport.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileSong.h"
#include "sequencer/Sequencer.h"

// Loading, saving and exporting a project folder, on the job thread. A save
// or an export reports success only when every file of the folder was
// written: the banks, "Package.prj", the samples and the song.

namespace
{
constexpr const char* kProjectFile = cSaveReading::kProjectFile;
constexpr const char* kSongFile = cSaveReading::kSongFile;
constexpr const char* kMIDIFile = cSaveReading::kMIDIFile;
constexpr const char* kBankNotLoadedTitle = "Sound Bank Not Loaded";
// Why a load or a save of the folder was refused, the project named.
constexpr const char* kSaveAtWorkText = "Another save of '%s' is at work at this moment: try again once it has ended.";
constexpr const char* kUnmetAutoSaveText = "'%s' holds an auto-saved version this window did not open.";
constexpr const char* kDeclinedAutoSaveText = "'%s' holds the auto-saved version you chose not to open.";
constexpr const char* kNewerAutoSaveText = "Another run of Quilwright auto-saved '%s' meanwhile.";
constexpr const char* kNoFolderText = "The project has no folder to save into: choose a name with Save As.";
constexpr const char* kUnmetLastSaveText = "Another Quilwright window saved '%s' since this one opened it.";

using tPath = cGenStringFixed<260>;

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

bool NativePath(File::cFileSystem& documents, const cGenString& path, tPath& native)
{
    native.Assign(*documents.GetRootPath());
    return PathAppend(native, path);
}

tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "")
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    path.AppendCString(suffix);
    return path;
}

template <class F>
void ForEachPackage(F&& visit)
{
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        visit(*package);
}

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

// The one verdict on a stop. A close asks the job to stop; a step may end at
// it early (before the banks, between the instruments, before the song), or
// a reader below may end with what it had read, its stop taken for a fault
// (the pads' samples) or for its end: whichever, the load was stopped, so a
// stop point added in any reader never passes a half-read project as whole.
eLoadResult cProject::Load(const cGenString& folder, eGeneration generation, const cGenString& autoSave)
{
    // Open in another run, the folder is that run's: this project stays as
    // it was.
    cProjectLock lock;
    if (!TakeFolder(folder, lock))
        return eLoadResult::kFailed;
    if (lock.Holds(folder))
        mFolderLock = std::move(lock);
    const bool read = HoldsNoSaveYet(folder) ? OpenNeverSaved(folder) : ReadFolder(folder, generation, autoSave);
    if (JobQueue::IsCancelRequested())
    {
        StopLoad();
        return eLoadResult::kStopped;
    }
    return read ? eLoadResult::kLoaded : eLoadResult::kFailed;
}

bool cProject::ReadFolder(const cGenString& folder, eGeneration generation, const cGenString& autoSave)
{
    Unload();
    mPath.Assign(folder);
    mErrorText.AssignCStr("Unknown Error");
    mFailure = eFailure::kOther;
    mLoadWarning.AssignCStr("");
    mLoadWarningTitle.AssignCStr("");
    cSampleRelocator relocator(mPath, false);
    if (!FinishInterruptedSave(mPath))
        return false;
    MeetFolder(mPath);
    if (generation == eGeneration::kAutoSave)
        return CheckAutoSaveToTake(autoSave) && ReadAutoSave(relocator);
    return ReadOneSave(generation, relocator) && KnowDeclinedAutoSave(generation, autoSave);
}

// A New the program never saved (it was killed before its first save) comes
// back as New made it, under the name the user chose, and its first save
// goes into its folder: the program's next work goes nowhere else.
bool cProject::OpenNeverSaved(const cGenString& folder)
{
    mErrorText.AssignCStr("");
    mFailure = eFailure::kOther;
    mLoadWarning.AssignCStr("");
    mLoadWarningTitle.AssignCStr("");
    MakeDefault(folder, 1);
    MeetFolder(mPath);
    return true;
}

// An auto-save is taken whole or not at all: a document of it that does not
// read, a bank included, fails it.
bool cProject::ReadAutoSave(cSampleRelocator& relocator)
{
    cSaveReading reading(eGeneration::kAutoSave);
    if (!ReadDocuments(reading, relocator))
        return StopLoad();
    if (!mLoadWarning.IsEmpty())
    {
        mErrorText.Assign(mLoadWarning);
        return false;
    }
    if (!reading.IsWhole())
        return false;
    return EndRead() && TookAutoSave();
}

// The save asked for, whole: every document reads, and is as that save's
// record says it wrote it. Where one is not and the other save is whole,
// that one, told; only where neither is, each document from the first save
// that holds it as written, else as found, told part by part. A document a
// newer version wrote is no damage: nothing opens, so that no save of this
// version puts the newer save aside. Nothing of the folder is changed: the
// next save decides what stays.
bool cProject::ReadOneSave(eGeneration wanted, cSampleRelocator& relocator)
{
    mOpenedWhole = false;
    cSaveReading asked(wanted);
    asked.KnowVersions(mSaveVersions);
    if (!ReadDocuments(asked, relocator))
        return StopLoad();
    if (asked.IsNewer())
        return RefuseNewerSave();
    if (asked.IsWhole())
        return EndWholeRead(wanted);
    const eGeneration other = cSaveReading::OtherSave(wanted);
    if (Documents()->Exists(InFolder(mPath, kProjectFile, SuffixOf(other))))
    {
        cSaveReading instead(other);
        instead.KnowVersions(mSaveVersions);
        RestartRead();
        if (!ReadDocuments(instead, relocator))
            return StopLoad();
        if (instead.IsWhole())
        {
            cGenStringFixed<256> text;
            asked.DescribeOtherSaveOpened(text);
            mOpenedWhole = true;
            mOpenedSave = other;
            return EndDamagedRead(wanted, text, asked.Title());
        }
    }
    cSaveReading best(wanted, other);
    best.KnowVersions(mSaveVersions);
    best.KnowFirstReading(asked);
    RestartRead();
    if (!ReadDocuments(best, relocator))
        return StopLoad();
    if (!best.IsRead(kProjectFile) || !best.IsRead(kSongFile))
        return false;
    cGenStringFixed<256> text;
    if (best.DescribeMixture(text))
        return EndDamagedRead(wanted, text, best.Title());
    // No save holds the bank: the rest of the save asked for opened.
    if (best.DescribeBankLeftOut(text))
        return EndDamagedRead(wanted, text, kBankNotLoadedTitle);
    return EndRead();
}

// The save that opened is whole: the one an auto-save declined for it was
// declined for.
bool cProject::EndWholeRead(eGeneration opened)
{
    mOpenedWhole = true;
    mOpenedSave = opened;
    // The save before, chosen over a last save that is not whole, is what
    // opened in its place: its close's auto-save says so.
    mInsteadOfDamagedSave = opened == eGeneration::kSaveBefore && !mSaveVersions.last.MayBeWhole();
    return EndRead();
}

// Told, the project that opened in place of the last save differs from it,
// so that Save, lit, keeps it. Where it is the save before, whole, it is on
// the disk as it is: only an edit gives a close anything to keep, and the
// next start opens it again, said the same way. Anything else counts as
// changed, and a close keeps it in an auto-save that says what it holds.
bool cProject::EndDamagedRead(eGeneration wanted, const cGenString& text, const char* title)
{
    TellOtherSave(title ? title : cSaveReading::DamagedTitle(wanted), text);
    EndRead();
    if (wanted != eGeneration::kLastSave)
        return true;
    mInsteadOfDamagedSave = true;
    if (mOpenedWhole)
        mAheadOfLastSave = true;
    else
        mModified.store(true);
    return true;
}

bool cProject::RefuseNewerSave()
{
    Unload();
    mErrorText.AssignCStr("This project was saved with a newer version of Quilwright.");
    return false;
}

// The folder's documents, each from the first of the reading's saves that
// reads it: the packages' data, "Package.prj", then the song. Every one is
// tried, so that a reading that falls short names all it missed; the error
// text is the first fault of the project file or the song. False only when
// the load was asked to stop.
bool cProject::ReadDocuments(cSaveReading& reading, cSampleRelocator& relocator)
{
    cProjectHost& host = GetProjectHost();
    host.SetStatusText("Loading sound banks");
    if (!LoadProjectData(reading, relocator))
        return false;

    host.SetStatusText("Loading project");
    const bool projectRead = ReadProjectFile(reading, relocator);
    const cGenStringFixed<256> projectError(mErrorText);
    // Its instruments are read one by one, and the reading may have stopped
    // between them.
    if (JobQueue::IsCancelRequested())
        return false;

    host.SetStatusText("Loading song");
    cSequencer* sequencer = cSequencer::GetInstance();
    if (sequencer)
        LoadSong(*sequencer, *Documents(), reading);
    else
        reading.NoteMissing(kSongFile);
    if (!projectRead)
        mErrorText.Assign(projectError);
    return !JobQueue::IsCancelRequested();
}

// "Package.prj" from the first of the reading's tries that reads it.
bool cProject::ReadProjectFile(cSaveReading& reading, cSampleRelocator& relocator)
{
    mErrorText.AssignCStr("The project file could not be opened.");
    File::cFileSystem* documents = Documents();
    for (const cSaveReading::sTry& attempt : reading.TriesFor(kProjectFile))
    {
        if (JobQueue::IsCancelRequested())
            break;
        const char* suffix = SuffixToRead(*documents, InFolder(mPath, kProjectFile).CStr(), attempt.save);
        if (suffix && Serialise(documents, InFolder(mPath, kProjectFile, suffix), kRead, &relocator, nullptr))
        {
            reading.Note(kProjectFile, attempt.save, attempt.changed);
            return true;
        }
        if (attempt.save == reading.GetSave(0) && IsNewerVersionText(mErrorText.CStr()))
            reading.NoteNewer();
    }
    reading.NoteMissing(kProjectFile);
    return false;
}

// Between two readings of the folder: nothing of the first stays.
void cProject::RestartRead()
{
    const tPath folder(mPath);
    Unload();
    mPath.Assign(folder);
    mErrorText.AssignCStr("Unknown Error");
    mLoadWarning.AssignCStr("");
    mLoadWarningTitle.AssignCStr("");
}

bool cProject::EndRead()
{
    mName.Assign(mPath);
    GetProjectDisplayName(mName);
    CreateMissingInstrumentTracks();
    return true;
}

// The auto-save the start offered, or whichever the file browser listed
// (none named), whole: a take reads that one or nothing.
bool cProject::CheckAutoSaveToTake(const cGenString& autoSave)
{
    mAutoSave = cAutoSave::IdentityOf(mPath);
    if (!autoSave.IsEmpty() && std::strcmp(autoSave.CStr(), mAutoSave.CStr()) != 0)
    {
        Refuse(eFailure::kNewerAutoSave, kNewerAutoSaveText, mPath);
        return false;
    }
    return cAutoSave::CheckWhole(mPath, mErrorText);
}

// Read from its auto-save, the project is not what its last save holds: it
// counts as changed, so that a close keeps it, yet one that changes nothing
// writes nothing over that auto-save. One that changed while it was read
// (another run's save of the folder) is not taken.
bool cProject::TookAutoSave()
{
    if (!cAutoSave::IsStillThere(mPath, mAutoSave))
    {
        Refuse(eFailure::kNewerAutoSave, kNewerAutoSaveText, mPath);
        return false;
    }
    mAheadOfLastSave = true;
    mInsteadOfDamagedSave = cAutoSave::IsInsteadOfDamagedSave(mPath);
    return true;
}

// Opened whole, the project stands for the auto-save the user chose this
// save over: the one declined now, where declining names one, or one
// declined earlier for this very save. Its Save removes that one; its close
// replaces it where it was offered as a more recent version of this last
// save, and otherwise asks first. A decline counts only for what it chose:
// where the save chosen did not open whole, nothing is declined, and the
// next start offers that auto-save again.
bool cProject::KnowDeclinedAutoSave(eGeneration wanted, const cGenString& declining)
{
    mAutoSave.AssignCStr("");
    mAutoSaveDeclined.AssignCStr("");
    if (!mOpenedWhole)
        return true;
    const std::string& opened = mSaveVersions.Get(mOpenedSave).identity;
    cAutoSave::tIdentity declined;
    if (declining.IsEmpty())
        declined = cAutoSave::DeclinedFor(mPath, opened.c_str(), mOpenedSave == eGeneration::kLastSave);
    else if (mOpenedSave == wanted && cAutoSave::DeclineAsAsked(mPath, declining, opened.c_str()))
        declined.Assign(declining);
    if (mOpenedSave == eGeneration::kLastSave && cAutoSave::IsMoreRecentThan(mPath, mSaveVersions.last))
        mAutoSave = declined;
    else
        mAutoSaveDeclined = declined;
    return true;
}

// What a load opened in place of the save asked for stands before anything
// else it would tell.
void cProject::TellOtherSave(const char* title, const cGenString& text)
{
    mLoadWarning.Assign(text);
    mLoadWarningTitle.AssignCStr(title);
}

bool cProject::StopLoad()
{
    Unload();
    // Stopped, the project holds nothing of the folder, which is let go.
    mFolderLock.Release();
    mErrorText.AssignCStr("The project's load was cancelled.");
    return false;
}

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

// A bank that does not load leaves its package with an empty project bank;
// the project loads all the same and the first fault is the warning: the
// fault of the first save tried. False when the load was asked to stop
// before every package had read its data.
bool cProject::LoadProjectData(cSaveReading& reading, cSampleRelocator& relocator)
{
    bool stopped = false;
    ForEachPackage([&](cInstrumentPackage& package) {
        stopped = stopped || JobQueue::IsCancelRequested();
        if (stopped)
            return;
        const char* file = package.GetProjectDataFile();
        const char* document = file ? file : package.GetName();
        cGenStringFixed<256> fault;
        for (const cSaveReading::sTry& attempt : reading.TriesFor(document))
        {
            cGenStringFixed<256> error("Unknown Error");
            if (package.LoadProjectData(mPath, &relocator, attempt.save, error))
            {
                reading.Note(document, attempt.save, attempt.changed);
                return;
            }
            if (fault.IsEmpty())
                fault.Assign(error);
            if (attempt.save == reading.GetSave(0) && IsNewerVersionText(error.CStr()))
                reading.NoteNewer();
        }
        reading.NoteMissing(document);
        SetLoadWarning(kBankNotLoadedTitle, fault);
    });
    return !stopped;
}

// "Package.sng" from the first of the reading's saves that reads it, or else
// the folder's MIDI file; a refusal names its cause: the song file's own
// fault, the MIDI file's, or a song file that is not there at all.
void cProject::LoadSong(cSequencer& sequencer, File::cFileSystem& documents, cSaveReading& reading)
{
    cGenStringFixed<256> songError;
    for (const cSaveReading::sTry& attempt : reading.TriesFor(kSongFile))
    {
        if (sequencer.LoadSong(InFolder(mPath, kSongFile).CStr(), attempt.save, songError))
        {
            reading.Note(kSongFile, attempt.save, attempt.changed);
            return;
        }
        if (attempt.save == reading.GetSave(0) && IsNewerVersionText(songError.CStr()))
            reading.NoteNewer();
    }
    // Where no save of the folder holds a song file, the MIDI file is the
    // song of each; where one does, the MIDI file stands in only once no
    // save's song reads. Never beside an auto-save.
    const bool songFile = documents.Exists(InFolder(mPath, kSongFile)) ||
                          documents.Exists(InFolder(mPath, kSongFile, SuffixOf(eGeneration::kSaveBefore)));
    const bool midiFile = reading.GetSave(0) != eGeneration::kAutoSave && (!songFile || reading.GetSaveCount() > 1);
    cGenStringFixed<128> midiError;
    if (midiFile && ImportSongFromMIDIFile(midiError))
    {
        if (songFile)
            reading.NoteMIDIFile(kSongFile);
        else
            reading.Note(kSongFile, reading.GetSave(0));
        return;
    }
    reading.NoteMissing(kSongFile);
    if (!songError.IsEmpty())
        mErrorText.Assign(songError);
    else if (midiFile && documents.Exists(InFolder(mPath, kMIDIFile)))
        mErrorText.Printf("The song file is missing; '%s': %s", kMIDIFile, midiError.CStr());
    else
        mErrorText.AssignCStr("The song file is missing.");
}

// A folder whose song file is missing or unreadable may still hold the song
// as a MIDI file; it comes in with its tempo, time signature and presets, and
// what the song had no room for is the load's warning.
bool cProject::ImportSongFromMIDIFile(cGenString& error)
{
    cMIDIFileSong* song = LoadMIDIFile(InFolder(mPath, kMIDIFile).CStr(), error);
    if (!song)
        return false;
    ApplyMIDIFileTempo(*song);
    cMIDIFileImportReport report;
    ImportMIDIFileSong(song, true, &report);
    cGenStringFixed<256> leftOut;
    if (report.Describe(leftOut))
        SetLoadWarning(cMIDIFileImportReport::kTitle, leftOut);
    return true;
}

void cProject::SetLoadWarning(const char* title, const cGenString& warning)
{
    if (!mLoadWarning.IsEmpty())
        return;
    mLoadWarning.Assign(warning);
    mLoadWarningTitle.AssignCStr(title);
}

bool cProject::Fail(const char* text, bool& ok)
{
    if (ok)
        mErrorText.AssignCStr(text);
    ok = false;
    return false;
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

// A run meets the folder as it reads it: the last save its auto-save will be
// made over, and the auto-save there then.
void cProject::MeetFolder(const cGenString& folder)
{
    MeetLastSave(folder);
    mAutoSaveSeen = cAutoSave::IdentityOf(folder);
}

// The folder's saves as this run meets them, each document read once: what
// its reading holds them to, and the last save its auto-saves are made
// over.
void cProject::MeetLastSave(const cGenString& folder)
{
    const std::vector<std::string> documents = SaveDocumentNames();
    std::string native;
    mSaveVersions = NativeProjectPath(folder, native) ? cSaveVersions::Of(native, documents) : cSaveVersions();
    mLastSaveMet.clear();
    for (const cManifestEntry& found : mSaveVersions.last.found)
        if (std::find(documents.begin(), documents.end(), found.name) != documents.end())
            mLastSaveMet.push_back(found);
    mLastSaveIdentity = mSaveVersions.last.state == sSaveVersion::eState::kAbsent ? std::string()
                                                                                  : mSaveVersions.last.identity;
    mInsteadOfDamagedSave = false;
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
