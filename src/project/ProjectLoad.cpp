#include "project/Project.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/JobQueue.h"
#include "base/NewerVersion.h"
#include "base/SaveGeneration.h"
#include "base/StatusNotice.h"
#include "project/AutoSave.h"
#include "project/KeptVersions.h"
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "project/ProjectSlots.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"
#include "project/SampleRelocator.h"
#include "project/SaveReading.h"
#include "project/SaveVersions.h"
#include "sequencer/MIDIFileImportReport.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileSong.h"
#include "sequencer/Sequencer.h"

// Loading a project folder, on the job thread: one save whole where one
// reads, else what opened in its place, told.

using namespace ProjectStorage;

namespace
{
constexpr const char* kBankNotLoadedTitle = "Sound Bank Not Loaded";

// The documents a save writes that the auto-save's manifest does not name;
// none where nothing names its files (an earlier version's).
std::vector<std::string> NotHeldBy(const cAutoSave::sState& autoSave)
{
    std::vector<std::string> notHeld;
    if (autoSave.documents.empty())
        return notHeld;
    for (const std::string& document : SaveDocumentNames())
        if (std::find(autoSave.documents.begin(), autoSave.documents.end(), document) == autoSave.documents.end())
            notHeld.push_back(document);
    return notHeld;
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
    mReadFrom.Assign(mPath);
    cSampleRelocator relocator(mPath, false);
    if (!FinishInterruptedSave(mPath))
        return false;
    sLoading loading = MeetFolder(mPath);
    const cKeptVersions kept(mPath);
    bool read = false;
    cAutoSave::sState taking;
    if (generation == eGeneration::kAutoSave)
        read = CheckAutoSaveToTake(autoSave, taking) && ReadAutoSave(taking, relocator, loading);
    else if (generation == eGeneration::kKept)
        read = ReadKept(autoSave, kept, relocator, loading);
    else if ((read = ReadOneSave(generation, relocator, loading)) && !autoSave.IsEmpty())
        KeepDeclinedAutoSave(autoSave);
    // What the run met is the project's once it opened.
    if (read)
        mMet = loading.met;
    if (read && generation == eGeneration::kAutoSave)
        KeepOtherAutoSavesAside(taking.met);
    NameKeptVersions();
    return read;
}

// Whatever opened, or where nothing did, the versions kept aside are named,
// as the newest of them may be newer than what opened.
void cProject::NameKeptVersions()
{
    cGenStringFixed<256> text;
    if (cProjectVersions(mPath).Describe(text))
        PostLastingStatusNotice("%s", text.CStr());
}

// A kept version opens as the records it was kept with tell it, as the
// folder's last save does: whole, or told (a mixture kept aside opens told
// as a mixture). One that does not read (a document its record names
// missing, the project file or the song unreadable) opens nothing. Read,
// the project is not what its last save holds, so Save keeps it, the last
// save going aside.
bool cProject::ReadKept(const cGenString& name, const cKeptVersions& kept, cSampleRelocator& relocator,
                        sLoading& loading)
{
    const cKeptVersions::sCheck check = kept.Check(name.CStr());
    if (!check.Reads() || !kept.PathOf(name.CStr(), mReadFrom))
    {
        mErrorText.Assign(check.problem);
        return false;
    }
    cSaveReading reading(eGeneration::kKept);
    reading.KnowVersions(check.versions);
    const bool read = ReadDocuments(reading, relocator);
    mReadFrom.Assign(mPath);
    if (!read)
        return StopLoad();
    if (!reading.IsRead(kProjectFile) || !reading.IsRead(kSongFile))
        return false;
    cGenStringFixed<256> text;
    if (reading.DescribeMixture(text))
        TellOtherSave(reading.Title(), text);
    else if (const char* title = cSaveReading::DescribeTold(eGeneration::kKept, check.versions.last, false, text))
        TellOtherSave(title, text);
    loading.met = loading.met.OpenedKept();
    return EndRead();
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
    mMet = MeetFolder(mPath).met;
    return true;
}

// An auto-save is taken whole or not at all: a document of it that does not
// read, a bank included, fails it.
bool cProject::ReadAutoSave(const cAutoSave::sState& taking, cSampleRelocator& relocator, sLoading& loading)
{
    cSaveReading reading(eGeneration::kAutoSave);
    reading.KnowNotHeld(NotHeldBy(taking));
    mReadFrom.Assign(InFolder(mPath, taking.slot.c_str()));
    const bool read = ReadDocuments(reading, relocator);
    mReadFrom.Assign(mPath);
    if (!read)
        return StopLoad();
    if (!mLoadWarning.IsEmpty())
    {
        mErrorText.Assign(mLoadWarning);
        return false;
    }
    if (!reading.IsWhole())
        return false;
    return EndRead() && TookAutoSave(taking, loading);
}

// The save asked for, whole: every document reads, and is as that save's
// record says it wrote it. Where one is not and the other save is whole,
// that one, told; only where neither is, each document from the first save
// that holds it as written, else as found, told part by part. A document a
// newer version wrote is no damage: nothing opens, so that no save of this
// version puts the newer save aside. Nothing of the folder is changed: the
// next save decides what stays.
bool cProject::ReadOneSave(eGeneration wanted, cSampleRelocator& relocator, sLoading& loading)
{
    cSaveReading asked(wanted);
    asked.KnowVersions(loading.saves);
    if (!ReadDocuments(asked, relocator))
        return StopLoad();
    if (asked.IsNewer())
        return RefuseNewerSave();
    if (asked.IsWhole())
        return EndWholeRead(wanted, loading);
    const eGeneration other = cSaveReading::OtherSave(wanted);
    if (Documents()->Exists(InFolder(mPath, kProjectFile, SuffixOf(other))))
    {
        cSaveReading instead(other);
        instead.KnowVersions(loading.saves);
        RestartRead();
        if (!ReadDocuments(instead, relocator))
            return StopLoad();
        if (instead.IsWhole())
        {
            cGenStringFixed<256> text;
            asked.DescribeOtherSaveOpened(text);
            return EndDamagedRead(wanted, text, loading, asked.Title());
        }
    }
    cSaveReading best(wanted, other);
    best.KnowVersions(loading.saves);
    best.KnowFirstReading(asked);
    RestartRead();
    if (!ReadDocuments(best, relocator))
        return StopLoad();
    if (!best.IsRead(kProjectFile) || !best.IsRead(kSongFile))
        return false;
    cGenStringFixed<256> text;
    if (best.DescribeMixture(text))
        return EndDamagedRead(wanted, text, loading, best.Title());
    // No save holds the bank: the rest of the save asked for opened.
    if (best.DescribeBankLeftOut(text))
        return EndDamagedRead(wanted, text, loading, kBankNotLoadedTitle);
    return EndRead();
}

// The save that opened is whole as far as its reading tells. The last save
// opened is the one a Save makes the save before. Where its own record
// names part of it otherwise, that is told, and where only another record
// does, that nothing tells it is whole. The save before, which is not what
// the last save holds, is kept by Save.
bool cProject::EndWholeRead(eGeneration opened, sLoading& loading)
{
    loading.met = loading.met.OpenedWhole(opened, loading.saves.last.MayBeWhole());
    cGenStringFixed<256> text;
    const bool before = loading.saves.before.state != sSaveVersion::eState::kAbsent;
    if (const char* title = cSaveReading::DescribeTold(opened, loading.saves.Get(opened), before, text))
        TellOtherSave(title, text);
    return EndRead();
}

// Told, the project that opened in place of the last save differs from it,
// so that Save, lit, keeps it. Only an edit gives a close anything to keep:
// what opened is on the disk as it is, and the next start opens it again,
// said the same way.
bool cProject::EndDamagedRead(eGeneration wanted, const cGenString& text, sLoading& loading, const char* title)
{
    TellOtherSave(title ? title : cSaveReading::DamagedTitle(wanted), text);
    EndRead();
    if (wanted != eGeneration::kLastSave)
        return true;
    loading.met = loading.met.OpenedInPlaceOfLastSave();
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
        const char* suffix = SuffixToRead(*documents, InFolder(mReadFrom, kProjectFile).CStr(), attempt.save);
        if (suffix && Serialise(documents, InFolder(mReadFrom, kProjectFile, suffix), kRead, &relocator, nullptr))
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

// The auto-save the start offered or the file browser listed, or, named by
// none, the newest, whole: a take reads that one or nothing.
bool cProject::CheckAutoSaveToTake(const cGenString& autoSave, cAutoSave::sState& taking)
{
    taking = cAutoSave::StateOf(mPath, autoSave);
    if (!taking.there)
    {
        Refuse(eFailure::kNewerAutoSave, kNewerAutoSaveText, mPath);
        return false;
    }
    if (!taking.whole)
        mErrorText.Assign(taking.problem);
    return taking.whole;
}

// Read from its auto-save, the project is not what its last save holds: it
// counts as changed, so that a close keeps it, yet one that changes nothing
// writes nothing over that auto-save. One that changed while it was read
// (another run's save of the folder) is not taken; one still there is the
// one checked before the take, whose state holds.
bool cProject::TookAutoSave(const cAutoSave::sState& taken, sLoading& loading)
{
    if (!cAutoSave::IsStillThere(mPath, taken.met))
    {
        Refuse(eFailure::kNewerAutoSave, kNewerAutoSaveText, mPath);
        return false;
    }
    // Taken, it is the user's choice: an earlier version's mark that
    // declined it says otherwise, and goes.
    cAutoSave::ForgetDecline(mPath, taken.met);
    loading.met = loading.met.TookAutoSave(taken, loading.saves.last.MayBeWhole() &&
                                                      cAutoSave::IsMoreRecentThan(taken, loading.saves.last));
    return true;
}

// The user chose the save that opened over the auto-save named: the answer
// lets it go from the folder, kept aside first, a version of its own. One
// that stays (another save at work, no room to keep it) is said, and
// offered again at the next start; one another run wrote since is not the
// one the user answered for, and stays.
void cProject::KeepDeclinedAutoSave(const cGenString& declined)
{
    cGenStringFixed<256> why;
    const cAutoSave::eActed acted = cAutoSave::KeepAside(mPath, declined, why);
    if (acted != cAutoSave::eActed::kHeld && acted != cAutoSave::eActed::kFailed)
        return;
    cGenStringFixed<260> name(mPath);
    GetProjectDisplayName(name);
    if (acted == cAutoSave::eActed::kHeld)
        PostStatusNotice("The auto-saved version of '%s' stays offered: another save was at work", name.CStr());
    else
        PostStatusNotice("The auto-saved version of '%s' stays offered: it couldn't be kept aside: %s", name.CStr(),
                         why.CStr());
}

// The take is the user's word on the other whole auto-saves too: each goes
// aside, a kept version listed on the project page, so that none stays
// hidden behind the one taken; the bar says so, as a Save's keep is said.
// One that stays is said, and offered again by a later start.
void cProject::KeepOtherAutoSavesAside(const cAutoSave::sMet& taken)
{
    const cAutoSave::sOthersKept others = cAutoSave::KeepOthersAside(mPath, taken);
    cGenStringFixed<260> name(mPath);
    GetProjectDisplayName(name);
    if (others.kept == 1)
        PostLastingStatusNotice("Loaded: the other auto-saved version of '%s' is kept aside, on the project page",
                                name.CStr());
    else if (others.kept > 1)
        PostLastingStatusNotice("Loaded: %zu other auto-saved versions of '%s' are kept aside, on the project page",
                                others.kept, name.CStr());
    if (others.stayed == 1)
        PostStatusNotice("Another auto-saved version of '%s' stays offered: %s", name.CStr(), others.why.CStr());
    else if (others.stayed > 1)
        PostStatusNotice("%zu other auto-saved versions of '%s' stay offered: %s", others.stayed, name.CStr(),
                         others.why.CStr());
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
            if (package.LoadProjectData(mReadFrom, &relocator, attempt.save, error))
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
        if (sequencer.LoadSong(InFolder(mReadFrom, kSongFile).CStr(), attempt.save, songError))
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
    const bool midiFile = reading.GetSave(0) != eGeneration::kAutoSave && reading.GetSave(0) != eGeneration::kKept &&
                          (!songFile || reading.GetSaveCount() > 1);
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
