#include "project/StartDecision.h"

#include <memory>
#include <string>
#include <vector>

#include "base/CommitGroup.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "project/DocumentCheck.h"
#include "project/KeptVersions.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "project/VersionFolderNames.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileSong.h"

namespace
{
using ProjectStorage::Documents;
using ProjectStorage::InFolder;
using ProjectStorage::tPath;
using eFound = cStartDecision::eFound;
using eLastSave = cStartDecision::eLastSave;

// What of a save reads as the load reads it: its project file, and its
// song file, which may not be there. One a newer version wrote is left to
// the load, which refuses it in that version's words.
struct sReads
{
    bool project = false;
    bool songThere = false;
    bool song = false;
};

sReads ReadsOf(const cGenString& folder, eGeneration save, sDocumentFault& fault)
{
    const cProjectVersions versions(folder);
    const std::string suffix = SuffixOf(save);
    const std::string project = ProjectStorage::kProjectFile + suffix, song = ProjectStorage::kSongFile + suffix;
    sReads reads;
    reads.project = versions.DocumentReads(project, ProjectStorage::kProjectFile, fault) || fault.newer;
    File::cFileSystem* documents = Documents();
    sDocumentFault songFault;
    reads.songThere = documents && documents->Exists(InFolder(folder, song.c_str()));
    if (!reads.songThere)
        songFault.Set("The song file is missing.", "its song is missing");
    reads.song = reads.songThere &&
                 (versions.DocumentReads(song, ProjectStorage::kSongFile, songFault) || songFault.newer);
    if (reads.project && !reads.song)
        fault = songFault;
    return reads;
}

// A save whose project file or song does not read may be whole as far as
// any record tells (none was written, or none names it): it is not whole.
// One without a song file is left to its record.
void HearReading(sSaveVersion& save, const sReads& reads)
{
    if (save.MayBeWhole() && !(reads.project && (reads.song || !reads.songThere)))
        save.state = sSaveVersion::eState::kNotWhole;
}

// The folder's MIDI file, which the load opens as the song where no save's
// song reads.
bool MIDIFileReads(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    const tPath path = InFolder(folder, ProjectStorage::kMIDIFile);
    cGenStringFixed<128> error;
    return documents && documents->Exists(path) &&
           std::unique_ptr<cMIDIFileSong>(LoadMIDIFile(path.CStr(), error)) != nullptr;
}

// No save opens, as the load would read the folder: neither project file
// reads, or no song file reads, whichever save is missing one, and no MIDI
// file stands in.
bool NoSaveOpens(const cGenString& folder, const sReads& last, const sReads& before)
{
    return !(last.project || before.project) || !(last.song || before.song || MIDIFileReads(folder));
}

// The save the auto-save was made over is a kept version now (a Save of
// another version kept it aside): the record kept with it names that save
// as the auto-save does. Only the kept versions' records are read.
bool IsMadeOverAKeptVersion(const std::string& project, const cKeptVersions& kept,
                            const std::vector<std::string>& names, const cAutoSave::sState& autoSave)
{
    tPath path;
    for (const std::string& name : names)
    {
        cSaveManifest record;
        if (kept.PathOf(name, path) &&
            record.Read(project + "/" + cKeptVersions::kFolderName + "/" + name, eGeneration::kLastSave) &&
            cAutoSave::IsMadeOver(autoSave, record))
            return true;
    }
    return false;
}

// Where no save opens and no auto-save is offered, the newest kept version
// that reads is.
void OfferKept(const cKeptVersions& kept, const std::vector<std::string>& names, const sDocumentFault& why,
               cStartDecision& result)
{
    for (const std::string& name : names)
        if (kept.Check(name).Reads())
        {
            result = cStartDecision();
            result.found = eFound::kKeptOffered;
            result.kept = name;
            result.problem.Assign(why.why);
            return;
        }
}

// How many whole auto-saves stand beside the one offered, and since when:
// the take keeps each of the others aside.
void CountWhole(const std::vector<cAutoSave::sState>& states, cStartDecision& offered)
{
    offered.wholeAutoSaves = 0;
    for (const cAutoSave::sState& state : states)
    {
        if (!state.whole)
            continue;
        ++offered.wholeAutoSaves;
        if (offered.oldestWritten.empty() || IsMadeAfter(offered.oldestWritten, state.written))
            offered.oldestWritten = state.written;
    }
}

// The rule (StartDecision.h) on the folder's saves and the auto-save chosen.
cStartDecision Decide(const cSaveVersions& saves, const cAutoSave::sState& autoSave)
{
    cStartDecision result;
    result.identity = autoSave.identity;
    if (!autoSave.there)
        return result;
    if (!autoSave.whole)
    {
        result.found = eFound::kNotWhole;
        result.problem.Assign(autoSave.problem);
        return result;
    }
    const sSaveVersion& last = saves.last;
    const sSaveVersion& before = saves.before;
    result.found = eFound::kOffered;
    result.overLastSave = cAutoSave::IsMoreRecentThan(autoSave, last);
    result.insteadOfDamagedSave = autoSave.insteadOfDamagedSave;
    result.hasOtherAnswer = last.MayBeWhole() || before.MayBeWhole();
    result.otherAnswer = last.MayBeWhole() ? eGeneration::kLastSave : eGeneration::kSaveBefore;
    if (!last.MayBeWhole())
    {
        result.lastSave = last.state == sSaveVersion::eState::kAbsent || last.gone ? eLastSave::kGone
                                                                                   : eLastSave::kNotWhole;
        // Nothing of the last save left, an auto-save not made over the
        // save before is newer than any save there is.
        result.overLastSave = result.overLastSave ||
                              (result.lastSave == eLastSave::kGone && !cAutoSave::IsMadeOver(autoSave, before));
    }
    else if (result.overLastSave)
        result.lastSave = eLastSave::kWhole;
    else
        result.lastSave = cAutoSave::IsMadeOver(autoSave, before) ? eLastSave::kCameSince : eLastSave::kUntold;
    return result;
}
} // namespace

cStartDecision cStartDecision::Of(const cGenString& folder)
{
    cStartDecision result;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return result;
    // What a save cut short leaves is only half there: it is finished, as
    // the load would finish it, before anything is decided.
    switch (FinishInterruptedCommit(native.c_str()).state)
    {
    case eInterruptedCommit::kPending:
    case eInterruptedCommit::kFailed:
        result.found = eFound::kSaveUnfinished;
        return result;
    case eInterruptedCommit::kFinished:
        TellCompletedSave(folder);
        break;
    default:
        break;
    }
    std::vector<cAutoSave::sState> autoSaves = cAutoSave::Glance(native);
    const cKeptVersions kept(folder, native);
    const std::vector<std::string> keptNames = kept.List();
    // Nothing to offer: the saves are left to the load, which reads them.
    if (autoSaves.empty() && keptNames.empty())
        return result;
    cSaveVersions saves = cSaveVersions::Of(native, SaveDocumentNames());
    sDocumentFault lastFault, beforeFault;
    const sReads last = ReadsOf(folder, eGeneration::kLastSave, lastFault);
    const sReads before = ReadsOf(folder, eGeneration::kSaveBefore, beforeFault);
    HearReading(saves.last, last);
    HearReading(saves.before, before);
    if (!autoSaves.empty())
    {
        const cAutoSave::sState newest = cAutoSave::Newest(native, saves.last, autoSaves);
        result = Decide(saves, newest);
        if (result.found == eFound::kOffered && result.lastSave == eLastSave::kUntold &&
            IsMadeOverAKeptVersion(native, kept, keptNames, newest))
            result.lastSave = eLastSave::kKeptAside;
        if (result.found == eFound::kOffered)
            CountWhole(autoSaves, result);
    }
    if (result.found != eFound::kOffered && NoSaveOpens(folder, last, before))
        OfferKept(kept, keptNames, lastFault.why.IsEmpty() ? beforeFault : lastFault, result);
    return result;
}
