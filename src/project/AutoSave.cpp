#include "project/AutoSave.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FolderAside.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/SaveGeneration.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSaveManifest.h"
#include "project/DocumentCheck.h"
#include "project/ProjectFolders.h"
#include "project/SaveManifest.h"

namespace
{
// The document whose ".as" an earlier version's auto-save always had.
constexpr const char* kProjectFile = "Package.prj";
constexpr const char* kSongFile = "Package.sng";
// What an auto-save without an identity of its own is known by: its
// manifest's bytes, or its files, as an earlier version left them.
constexpr const char* kEarlierIdentity = "earlier-";
// An earlier version's decline mark: the auto-save's identity, then the
// save chosen over it.
constexpr long kMaxMarkBytes = 256;
// Which of two auto-saves is newer, where nothing else tells: when each was
// written, as its folder's name says, to the microsecond.
constexpr const char* kWrittenFormat = "%Y-%m-%d %H.%M.%S";

using tPath = cGenStringFixed<260>;

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "")
{
    tPath path(folder);
    PathAppend(path, cGenString::ConstructView(name));
    path.AppendCString(suffix);
    return path;
}

bool IsSameIdentity(const cGenString& a, const cGenString& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; }

bool IsThereNative(const std::string& native, const char* name)
{
    struct stat status;
    return ::stat((native + "/" + name).c_str(), &status) == 0;
}

// One auto-save's slot as it is, read once by its path on the disk: its
// files of this generation, and its manifest.
struct cRead
{
    std::string project;
    std::string slot;
    std::string native;
    bool there = false;
    std::vector<std::string> files;
    bool manifestThere = false;
    bool manifestRead = false;
    cAutoSaveManifest manifest;
};

bool IsEarlierSlot(const cRead& read) { return read.slot.empty(); }

std::vector<std::string> AutoSaveFilesIn(const std::string& native)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(native.c_str()), &::closedir);
    for (const dirent* entry = entries ? ::readdir(entries.get()) : nullptr; entry; entry = ::readdir(entries.get()))
        if (IsAutoSaveFileOfThisGeneration(entry->d_name) && !IsRealFolder((native + "/" + entry->d_name).c_str()))
            names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the folders in "Auto-saved": each an auto-save's, or one
// still arriving; never a hidden one (a temporary of ours, another tool's).
std::vector<std::string> SlotNamesIn(const std::string& project)
{
    std::vector<std::string> names;
    const std::string folder = project + "/" + cAutoSave::kFolderName;
    if (!IsRealFolder(folder.c_str()))
        return names;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
    for (const dirent* entry = entries ? ::readdir(entries.get()) : nullptr; entry; entry = ::readdir(entries.get()))
        if (entry->d_name[0] != '.' && IsRealFolder((folder + "/" + entry->d_name).c_str()))
            names.push_back(std::string(cAutoSave::kFolderName) + "/" + entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string WrittenAt(const std::string& path)
{
    struct stat status;
    char text[40] = "";
    std::tm local{};
    if (::stat(path.c_str(), &status) == 0 && localtime_r(&status.st_mtime, &local))
        std::strftime(text, sizeof(text), kWrittenFormat, &local);
    return text;
}

// When it was written: its folder's name says, as it was named then
// ("2026-12-17 14.05.12 3a9f0c41", the time and the microsecond in hex,
// then random digits); the earlier version's, its manifest's or its
// project file's time.
std::string WrittenOf(const cRead& read)
{
    if (!IsEarlierSlot(read))
        return read.slot.substr(std::strlen(cAutoSave::kFolderName) + 1);
    return WrittenAt(read.native + "/" + (read.manifestThere ? kAutoSaveManifestName : kProjectFile) +
                     (read.manifestThere ? "" : kAutoSaveSuffix));
}

cRead ReadSlot(const std::string& project, const std::string& slot)
{
    cRead read;
    read.project = project;
    read.slot = slot;
    read.native = cAutoSave::SlotFolder(project, slot);
    read.files = AutoSaveFilesIn(read.native);
    read.manifestThere = IsThereNative(read.native, kAutoSaveManifestName);
    read.manifestRead = read.manifestThere && read.manifest.Read(read.native);
    read.there = !read.files.empty() || read.manifestThere;
    return read;
}

// Every slot that holds anything of an auto-save: the earlier version's
// beside the saves, then each of "Auto-saved".
std::vector<cRead> ReadSlots(const std::string& project)
{
    std::vector<cRead> reads;
    if (cRead earlier = ReadSlot(project, ""); earlier.there)
        reads.push_back(std::move(earlier));
    for (const std::string& slot : SlotNamesIn(project))
        if (cRead read = ReadSlot(project, slot); read.there)
            reads.push_back(std::move(read));
    return reads;
}

cAutoSave::tIdentity EarlierIdentity(const std::string& description)
{
    return cAutoSave::tIdentity(FingerprintIdentity(kEarlierIdentity, description).c_str());
}

// Its manifest's identity, or, for one without a manifest of this version,
// the manifest's bytes or, without one, its files' names, sizes and
// checksums.
cAutoSave::tIdentity IdentityOf(const cRead& read)
{
    if (!read.there)
        return {};
    if (read.manifestRead && !read.manifest.identity.empty())
        return cAutoSave::tIdentity(read.manifest.identity.c_str());
    std::string description;
    if (read.manifestThere)
    {
        if (!ReadSmallFile(read.native + "/" + kAutoSaveManifestName, kMaxAutoSaveManifestBytes, description))
            description = "(unreadable)";
        return EarlierIdentity("manifest\n" + read.slot + "\n" + description);
    }
    for (const std::string& name : read.files)
    {
        cManifestEntry file;
        file.name = name;
        DescribeFile(read.native + "/" + name, file);
        description += FormatManifestEntry(file);
    }
    return EarlierIdentity("files\n" + read.slot + "\n" + description);
}

// Without a manifest that reads, nothing names its files. An earlier
// version wrote an ".as" of each document the save beside it holds, so one
// missing there is still to come (a sync brings a folder file by file) or
// lost, and taken, the last save's document would stand in for it: a
// mixture. This version writes its manifest with every auto-save: one
// without it has not come whole.
bool HasEachDocument(const cRead& read, cGenString& problem)
{
    if (!IsEarlierSlot(read) && !read.manifestThere)
    {
        problem.Printf("The auto-saved version is incomplete: '%s' is missing.", kAutoSaveManifestName);
        return false;
    }
    for (const std::string& document : SaveDocumentNames())
    {
        if (IsThereNative(read.project, document.c_str()) &&
            !IsThereNative(read.native, (document + kAutoSaveSuffix).c_str()))
        {
            problem.Printf("The auto-saved version is incomplete: '%s%s' is missing.", document.c_str(),
                           kAutoSaveSuffix);
            return false;
        }
    }
    return true;
}

bool IsNamedByManifest(const cRead& read, const std::string& name)
{
    return std::any_of(read.manifest.files.begin(), read.manifest.files.end(),
                       [&](const cManifestEntry& file) { return file.name == name; });
}

// Every file of it there as its manifest names it; a manifest that does
// not read is no witness: its files are checked as they are read, as an
// earlier version's are, once each document has one. Files beside them
// that it does not name are strangers: a sync tool's conflict copies, or
// another auto-save's files still arriving. Taken, it is read from exactly
// the files it names, so they never make it less whole.
bool CheckWhole(const cRead& read, cGenString& problem)
{
    if (!read.manifestRead)
        return HasEachDocument(read, problem);
    for (const cManifestEntry& written : read.manifest.files)
    {
        cManifestEntry found;
        if (!DescribeFile(read.native + "/" + written.name, found))
            problem.Printf("The auto-saved version is incomplete: '%s' is missing.", written.name.c_str());
        else if (found.size != written.size || found.checksum != written.checksum)
            problem.Printf("The auto-saved version is incomplete: '%s' is not as it was saved.", written.name.c_str());
        else
            continue;
        return false;
    }
    return true;
}

std::vector<std::string> StrangersOf(const cRead& read)
{
    std::vector<std::string> strangers;
    if (read.manifestRead)
        for (const std::string& name : read.files)
            if (!IsNamedByManifest(read, name))
                strangers.push_back(name);
    return strangers;
}

// What an act may let go of it: the files its manifest names, or, without
// one that reads, the ".as" of each document a save writes (never another
// file ending so, a sync tool's conflict copy), and the manifest, each as
// it is now. Found whole, its files are as the manifest names them, each
// read once already to tell so.
cAutoSave::sMet MetOf(const cRead& read, const cAutoSave::tIdentity& identity, bool whole = false)
{
    cAutoSave::sMet met;
    met.identity = identity;
    met.slot = read.slot;
    std::vector<std::string> names;
    if (read.manifestRead && whole)
        met.files = read.manifest.files;
    else if (read.manifestRead)
        for (const cManifestEntry& file : read.manifest.files)
            names.push_back(file.name);
    else
        for (const std::string& document : SaveDocumentNames())
            if (std::find(read.files.begin(), read.files.end(), document + kAutoSaveSuffix) != read.files.end())
                names.push_back(document + kAutoSaveSuffix);
    if (read.manifestThere)
        names.push_back(kAutoSaveManifestName);
    for (const std::string& name : names)
    {
        cManifestEntry file;
        file.name = name;
        if (DescribeFile(read.native + "/" + name, file))
            met.files.push_back(file);
    }
    return met;
}

// The auto-save was made over these documents of a save: each document of
// it that the manifest names is as it was, and none it found missing is
// there.
bool MetAsItIs(const cAutoSave::sState& autoSave, const tManifestEntries& documents)
{
    if (autoSave.lastSave.empty() || documents.empty())
        return false;
    for (const std::string& document : autoSave.documents)
    {
        const auto named = std::find_if(autoSave.lastSave.begin(), autoSave.lastSave.end(),
                                        [&](const cManifestEntry& entry) { return entry.name == document; });
        const auto found = std::find_if(documents.begin(), documents.end(),
                                        [&](const cManifestEntry& entry) { return entry.name == document; });
        if (named == autoSave.lastSave.end() ? found != documents.end() : found == documents.end() || *found != *named)
            return false;
    }
    return true;
}

// However it tells what it was made over: its manifest names the save's
// documents as they are, or as the save's record names them where one of
// them changed since; an "auto-save manifest 3" names the save's identity
// too.
bool IsMadeOver(const cAutoSave::sState& autoSave, const sSaveVersion& save)
{
    return (!autoSave.lastSaveIdentity.empty() && save.state != sSaveVersion::eState::kAbsent &&
            (autoSave.lastSaveIdentity == save.identity ||
             autoSave.lastSaveIdentity == IdentityOfSave(save.recorded))) ||
           MetAsItIs(autoSave, save.found) || MetAsItIs(autoSave, save.recorded);
}

// What it names it was made over, from its manifest: a manifest that does
// not read names nothing.
void ReadWhatItWasMadeOver(const cRead& read, cAutoSave::sState& state)
{
    state.earlier = IsEarlierSlot(read) &&
                    (!read.manifestThere || (read.manifestRead && read.manifest.identity.empty()));
    state.lastSaveIdentity = read.manifest.lastSaveIdentity;
    state.lastSave = read.manifest.lastSave;
    for (const cManifestEntry& file : read.manifest.files)
        state.documents.push_back(DocumentOfAutoSaveFile(file.name));
    state.insteadOfDamagedSave = read.manifest.insteadOfDamagedSave;
}

cAutoSave::sState StateOf(const cRead& read)
{
    cAutoSave::sState state;
    state.there = read.there;
    if (!state.there)
        return state;
    state.identity = IdentityOf(read);
    state.slot = read.slot;
    state.written = WrittenOf(read);
    state.whole = CheckWhole(read, state.problem);
    state.strangers = StrangersOf(read);
    ReadWhatItWasMadeOver(read, state);
    state.met = MetOf(read, state.identity, state.whole);
    return state;
}

std::vector<cAutoSave::sState> StatesOf(const std::string& project)
{
    std::vector<cAutoSave::sState> states;
    for (const cRead& read : ReadSlots(project))
        states.push_back(StateOf(read));
    return states;
}

// Newer: whole before not whole; made over the last save as it is before
// made over another; then written later.
bool IsNewer(const cAutoSave::sState& a, const cAutoSave::sState& b, const sSaveVersion& last)
{
    if (a.whole != b.whole)
        return a.whole;
    const bool aOver = cAutoSave::IsMoreRecentThan(a, last), bOver = cAutoSave::IsMoreRecentThan(b, last);
    if (aOver != bOver)
        return aOver;
    return a.written > b.written;
}

void SortNewestFirst(std::vector<cAutoSave::sState>& states, const sSaveVersion& last)
{
    std::stable_sort(states.begin(), states.end(),
                     [&](const cAutoSave::sState& a, const cAutoSave::sState& b) { return IsNewer(a, b, last); });
}

// What of a save reads as the load reads it: its project file, and its
// song where it has one. One a newer version wrote is left to the load,
// which refuses it in that version's words.
struct sReads
{
    bool project = false;
    bool song = false;
};

sReads ReadsOf(const cGenString& folder, eGeneration save, sDocumentFault& fault)
{
    const char* suffix = SuffixOf(save);
    sReads reads;
    reads.project = ProjectFileReads(InFolder(folder, kProjectFile, suffix), fault) || fault.newer;
    const tPath song = InFolder(folder, kSongFile, suffix);
    File::cFileSystem* documents = Documents();
    sDocumentFault songFault;
    reads.song = !documents || !documents->Exists(song) || SongFileReads(song, songFault) || songFault.newer;
    if (reads.project && !reads.song)
        fault = songFault;
    return reads;
}

// A save whose project file or song does not read may be whole as far as
// any record tells (none was written, or none names it): it is not whole.
void HearReading(sSaveVersion& save, const sReads& reads)
{
    if (save.MayBeWhole() && !(reads.project && reads.song))
        save.state = sSaveVersion::eState::kNotWhole;
}

// No save opens: neither project file reads, or neither song.
bool NoSaveOpens(const sReads& last, const sReads& before)
{
    return !(last.project || before.project) || !(last.song || before.song);
}

// Where no save opens and no auto-save is offered, the newest kept version
// that reads is.
void OfferKept(const cKeptVersions& kept, const std::vector<std::string>& names, const sDocumentFault& why,
               cAutoSave::sFound& result)
{
    for (const std::string& name : names)
        if (kept.Check(name).Reads())
        {
            result = cAutoSave::sFound();
            result.found = cAutoSave::eFound::kKeptOffered;
            result.kept = name;
            result.problem.Assign(why.why);
            return;
        }
}

// How many whole auto-saves stand beside the one offered, and since when:
// the take keeps each of the others aside.
void CountWhole(const std::vector<cAutoSave::sState>& states, cAutoSave::sFound& offered)
{
    offered.wholeAutoSaves = 0;
    for (const cAutoSave::sState& state : states)
    {
        if (!state.whole)
            continue;
        ++offered.wholeAutoSaves;
        if (offered.oldestWritten.empty() || state.written < offered.oldestWritten)
            offered.oldestWritten = state.written;
    }
}

// The auto-save named as it lies in the slot, read alone; not there where
// the slot holds another now, or holds it no longer whole.
cAutoSave::sState WholeStateIn(const std::string& project, const std::string& slot, const cGenString& identity)
{
    cAutoSave::sState state = StateOf(ReadSlot(project, slot));
    return state.whole && IsSameIdentity(state.identity, identity) ? state : cAutoSave::sState();
}

// The folder held as a save holds it, any save of it cut short finished
// first, while change asks its writes and deletes; all of them or none are
// put in place. A save at work there, or one cut short that cannot be
// finished, is never followed by changes that mix with it.
template <class tChange>
bool CommitAlone(const cGenString& folder, tChange&& change)
{
    std::string native;
    if (!NativeProjectPath(folder, native))
        return false;
    cCommitGroup group(native.c_str());
    const eInterruptedCommit earlier = FinishInterruptedCommit(native.c_str()).state;
    if (group.IsFolderTaken() || earlier == eInterruptedCommit::kPending || earlier == eInterruptedCommit::kFailed)
        return false;
    return change() && group.Commit();
}

// The file, only while it holds the bytes met.
bool DeleteIfAsMet(File::cFileSystem& documents, const cGenString& path, const std::string& native,
                   const cManifestEntry& met)
{
    cManifestEntry found;
    if (!DescribeFile(native, found))
        return true;
    return found.size != met.size || found.checksum != met.checksum || documents.Delete(path);
}

// The folder holds nothing but the files met, as met: it may go whole.
bool HoldsOnlyWhatWasMet(const std::string& native, const cAutoSave::sMet& met)
{
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(native.c_str()), &::closedir);
    if (!entries)
        return false;
    while (const dirent* entry = ::readdir(entries.get()))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const auto file = std::find_if(met.files.begin(), met.files.end(),
                                       [&](const cManifestEntry& each) { return each.name == name; });
        cManifestEntry found;
        if (file == met.files.end() || !DescribeFile(native + "/" + name, found) || found.size != file->size ||
            found.checksum != file->checksum)
            return false;
    }
    return true;
}

// A slot of "Auto-saved" that holds nothing else goes whole: it leaves its
// name in one rename into a temporary of ours, which goes with what it
// holds (a kill meanwhile leaves the temporary to the next start's sweep).
// Else each file met goes alone, and the folder stays with the rest.
// Within a commit group on the project's folder, the slot goes with the
// commit, as a kept copy of it made in the same act takes its name.
bool MoveAside(File::cFileSystem& documents, const tPath& slot, const std::string& native)
{
    auto aside = std::make_unique<cFolderAside>(slot);
    tPath inside;
    std::string into;
    if (!aside->PathOf("auto-save", inside) || !NativeProjectPath(inside, into))
        return false;
    cCommitGroup* group = cCommitGroup::Gathering();
    return (group && group->AdoptFolderMove(native, into, aside)) || documents.Rename(slot, inside);
}

bool LetGoOfSlot(File::cFileSystem& documents, const cGenString& folder, const std::string& native,
                 const cAutoSave::sMet& met)
{
    const tPath slot = InFolder(folder, met.slot.c_str());
    if (HoldsOnlyWhatWasMet(native, met) && MoveAside(documents, slot, native))
        return true;
    bool gone = true;
    for (const cManifestEntry& file : met.files)
        gone = DeleteIfAsMet(documents, InFolder(slot, file.name.c_str()), native + "/" + file.name, file) && gone;
    ::rmdir(native.c_str());
    return gone;
}

// An earlier version's mark, where it names the auto-save.
bool IsMarkOf(const std::string& project, const cAutoSave::sMet& met)
{
    std::string mark;
    std::vector<std::string> lines;
    return ReadSmallFile(project + "/" + kAutoSaveDeclinedName, kMaxMarkBytes, mark) &&
           SplitManifestLines(mark, lines) && !lines.empty() && lines[0] == met.identity.CStr();
}
} // namespace

std::string cAutoSave::SlotFolder(const std::string& project, const std::string& slot)
{
    return slot.empty() ? project : project + "/" + slot;
}

cAutoSave::sFound cAutoSave::Find(const cGenString& folder)
{
    sFound result;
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
    std::vector<sState> states = ::StatesOf(native);
    const cKeptVersions kept(folder);
    const std::vector<std::string> keptNames = kept.List();
    // Nothing to offer: the saves are left to the load, which reads them.
    if (states.empty() && keptNames.empty())
        return result;
    cSaveVersions saves = cSaveVersions::Of(native, SaveDocumentNames());
    sDocumentFault lastFault, beforeFault;
    const sReads last = ReadsOf(folder, eGeneration::kLastSave, lastFault);
    const sReads before = ReadsOf(folder, eGeneration::kSaveBefore, beforeFault);
    HearReading(saves.last, last);
    HearReading(saves.before, before);
    if (!states.empty())
    {
        SortNewestFirst(states, saves.last);
        result = Decide(saves, states.front());
        if (result.found == eFound::kOffered)
            CountWhole(states, result);
    }
    if (result.found != eFound::kOffered && NoSaveOpens(last, before))
        OfferKept(kept, keptNames, lastFault.why.IsEmpty() ? beforeFault : lastFault, result);
    return result;
}

cAutoSave::sFound cAutoSave::Decide(const cSaveVersions& saves, const sState& autoSave)
{
    sFound result;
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
    result.overLastSave = IsMoreRecentThan(autoSave, last);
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
                              (result.lastSave == eLastSave::kGone && !IsMadeOver(autoSave, before));
    }
    else if (result.overLastSave)
        result.lastSave = eLastSave::kWhole;
    else
        result.lastSave = IsMadeOver(autoSave, before) ? eLastSave::kCameSince : eLastSave::kUntold;
    return result;
}

bool cAutoSave::HasLastSave(const cGenString& folder)
{
    File::cFileSystem* documents = Documents();
    return documents && documents->Exists(InFolder(folder, kProjectFile));
}

bool cAutoSave::IsThere(const cGenString& folder)
{
    std::string native;
    return NativeProjectPath(folder, native) && !ReadSlots(native).empty();
}

std::vector<cAutoSave::sState> cAutoSave::StatesOf(const cGenString& folder)
{
    std::string native;
    if (!NativeProjectPath(folder, native))
        return {};
    std::vector<sState> states = ::StatesOf(native);
    SortNewestFirst(states, cSaveVersions::Of(native, SaveDocumentNames()).last);
    return states;
}

cAutoSave::sState cAutoSave::StateOf(const cGenString& folder, const cGenString& identity)
{
    for (sState& state : StatesOf(folder))
        if (identity.IsEmpty() || IsSameIdentity(state.identity, identity))
            return std::move(state);
    return {};
}

cAutoSave::tIdentity cAutoSave::IdentityOf(const cGenString& folder) { return StateOf(folder).identity; }

tManifestEntries cAutoSave::DescribeLastSave(const cGenString& folder, const std::vector<std::string>& documents)
{
    tManifestEntries lastSave;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return lastSave;
    for (const std::string& name : documents)
    {
        cManifestEntry document;
        document.name = name;
        if (DescribeFile(native + "/" + name, document))
            lastSave.push_back(document);
    }
    return lastSave;
}

bool cAutoSave::IsStillThere(const cGenString& folder, const sMet& met)
{
    std::string native;
    if (!NativeProjectPath(folder, native) || IsThereNative(native, kCommitJournalName))
        return false;
    const cRead read = ReadSlot(native, met.slot);
    return IsSameIdentity(::IdentityOf(read), met.identity) && MetOf(read, met.identity).files == met.files;
}

bool cAutoSave::IsMoreRecentThan(const sState& autoSave, const sSaveVersion& save)
{
    return autoSave.earlier || IsMadeOver(autoSave, save);
}

bool cAutoSave::LetGo(const cGenString& folder, const sMet& met)
{
    File::cFileSystem* documents = Documents();
    std::string project;
    if (met.IsEmpty() || !documents || !NativeProjectPath(folder, project))
        return met.IsEmpty();
    const std::string native = SlotFolder(project, met.slot);
    if (!met.slot.empty())
    {
        const bool gone = LetGoOfSlot(*documents, folder, native, met);
        // The last one gone, its folder goes too: nothing is left in it.
        ::rmdir((project + "/" + kFolderName).c_str());
        return gone;
    }
    bool gone = true;
    for (const cManifestEntry& file : met.files)
        gone = DeleteIfAsMet(*documents, InFolder(folder, file.name.c_str()), native + "/" + file.name, file) && gone;
    ForgetDecline(folder, met);
    return gone;
}

void cAutoSave::ForgetDecline(const cGenString& folder, const sMet& met)
{
    File::cFileSystem* documents = Documents();
    std::string native;
    if (documents && NativeProjectPath(folder, native) && IsMarkOf(native, met))
        documents->Delete(InFolder(folder, kAutoSaveDeclinedName));
}

cAutoSave::eActed cAutoSave::Delete(const cGenString& folder, const cGenString& identity)
{
    bool another = false;
    const bool deleted = CommitAlone(folder, [&] {
        const sState found = StateOf(folder, identity);
        another = !found.there;
        return !another && LetGo(folder, found.met);
    });
    return deleted ? eActed::kDone : another ? eActed::kAnother : eActed::kHeld;
}

cAutoSave::eActed cAutoSave::KeepAside(const cGenString& folder, const cGenString& identity, cGenString& why,
                                       const std::string* slot)
{
    eActed acted = eActed::kHeld;
    const bool done = CommitAlone(folder, [&] {
        std::string kept, native;
        const sState found = !slot                               ? StateOf(folder, identity)
                             : NativeProjectPath(folder, native) ? WholeStateIn(native, *slot, identity)
                                                                 : sState();
        cKeptVersions keeping(folder);
        cKeptVersions::sVersion version = cKeptVersions::AutoSave(SaveDocumentNames(), found.slot);
        if (!found.there)
            acted = eActed::kAnother;
        else if (keeping.Keep(version, kept) == cKeptVersions::eKept::kFailed)
        {
            why.AssignCStr(keeping.Why());
            acted = eActed::kFailed;
        }
        else
        {
            LetGo(folder, found.met);
            acted = eActed::kDone;
        }
        return acted == eActed::kDone;
    });
    // Kept, its files could not all go: they stay, kept already.
    if (!done && acted == eActed::kDone)
        why.AssignCStr("another save was at work");
    return done || acted != eActed::kDone ? acted : eActed::kFailed;
}

cAutoSave::sOthersKept cAutoSave::KeepOthersAside(const cGenString& folder, const sMet& taken)
{
    sOthersKept others;
    std::string native;
    if (!NativeProjectPath(folder, native))
        return others;
    // The oldest first, so that the kept versions' order is the auto-saves'.
    for (const cRead& other : ReadSlots(native))
    {
        if (other.slot == taken.slot)
            continue;
        cGenStringFixed<256> why;
        const eActed acted = KeepAside(folder, ::IdentityOf(other), why, &other.slot);
        if (acted == eActed::kDone)
            ++others.kept;
        else if (acted != eActed::kAnother && others.stayed++ == 0)
        {
            if (acted == eActed::kHeld)
                others.why.AssignCStr("another save was at work");
            else
                others.why.Printf("it couldn't be kept aside: %s", why.CStr());
        }
    }
    return others;
}
