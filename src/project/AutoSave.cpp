#include "project/AutoSave.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FolderAside.h"
#include "base/FolderFinder.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSaveManifest.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"
#include "project/SaveManifest.h"
#include "project/VersionFolderNames.h"

namespace
{
// The document whose ".as" an earlier version's auto-save always had.
constexpr const char* kProjectFile = ProjectStorage::kProjectFile;
// What an auto-save without an identity of its own is known by: its
// manifest's bytes, or its files, as an earlier version left them.
constexpr const char* kEarlierIdentity = "earlier-";
// An earlier version's decline mark: the auto-save's identity, then the
// save chosen over it.
constexpr long kMaxMarkBytes = 256;

using ProjectStorage::Documents;
using ProjectStorage::InFolder;
using ProjectStorage::tPath;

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
    // Its bytes, read once: what it says, and what it is known by.
    bool manifestBytesRead = false;
    std::string manifestBytes;
    bool manifestRead = false;
    cAutoSaveManifest manifest;
};

bool IsEarlierSlot(const cRead& read) { return read.slot.empty(); }

// Sorted byte by byte, for a binary search.
std::vector<std::string> AutoSaveFilesIn(const std::string& native)
{
    std::vector<std::string> names;
    cFolderFinder entries(native.c_str());
    for (bool more = entries.First(); more; more = entries.Next())
        if (!entries.IsFolder() && IsAutoSaveFileOfThisGeneration(entries.GetName()))
            names.push_back(entries.GetName());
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
    cFolderFinder entries(folder.c_str());
    for (bool more = entries.First(); more; more = entries.Next())
        if (entries.IsFolder() && entries.GetName()[0] != '.')
            names.push_back(std::string(cAutoSave::kFolderName) + "/" + entries.GetName());
    std::sort(names.begin(), names.end());
    return names;
}

std::string WrittenAt(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? VersionFolderNameAt(status.st_mtime) : std::string();
}

// When it was written: its folder's name says, as it was named then
// ("2026-12-17 14.05.12 UTC 3a9f0c41", VersionFolderNames.h); the earlier
// version's, its manifest's or its project file's time, named so.
std::string WrittenOf(const cRead& read)
{
    if (!IsEarlierSlot(read))
        return read.slot.substr(std::strlen(cAutoSave::kFolderName) + 1);
    return WrittenAt(read.native + "/" + (read.manifestThere ? kAutoSaveManifestName : kProjectFile) +
                     (read.manifestThere ? "" : kAutoSaveSuffix));
}

// A place holds an auto-save of the program only where a file of it is
// there under a name the program gives one: its manifest, or a document's
// ".as". Strangers alone (a sync tool's conflict copy left once the
// auto-save went) are none.
bool HoldsAnOwnFile(const cRead& read)
{
    const std::vector<std::string> documents = SaveDocumentNames();
    return read.manifestThere || std::any_of(documents.begin(), documents.end(), [&](const std::string& document) {
               return std::binary_search(read.files.begin(), read.files.end(), document + kAutoSaveSuffix);
           });
}

cRead ReadSlot(const std::string& project, const std::string& slot)
{
    cRead read;
    read.project = project;
    read.slot = slot;
    read.native = cAutoSave::SlotFolder(project, slot);
    read.files = AutoSaveFilesIn(read.native);
    read.manifestThere = IsThereNative(read.native, kAutoSaveManifestName);
    read.manifestBytesRead = read.manifestThere && ReadSmallFile(read.native + "/" + kAutoSaveManifestName,
                                                                 kMaxAutoSaveManifestBytes, read.manifestBytes);
    read.manifestRead = read.manifestBytesRead && read.manifest.Parse(read.manifestBytes);
    read.there = HoldsAnOwnFile(read);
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
        description = read.manifestBytesRead ? read.manifestBytes : "(unreadable)";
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

// Every file of it there as its manifest names it: read by its bytes, or,
// not byBytes, as far as the folder tells without reading a byte (each
// file there at the size named). A manifest that does not read is no
// witness: its files are checked as they are read, as an earlier version's
// are, once each document has one. Files beside them that it does not name
// are strangers: a sync tool's conflict copies, or another auto-save's
// files still arriving. Taken, it is read from exactly the files it names,
// so they never make it less whole.
bool IsWhole(const cRead& read, bool byBytes, cGenString& problem)
{
    if (!read.manifestRead)
        return HasEachDocument(read, problem);
    for (const cManifestEntry& written : read.manifest.files)
    {
        const std::string path = read.native + "/" + written.name;
        cManifestEntry found;
        sFileRead looked;
        const bool there = byBytes ? DescribeFile(path, found) : StatRegularFile(path.c_str(), looked);
        const bool asSaved = byBytes ? found.size == written.size && found.checksum == written.checksum
                                     : looked.size == written.size;
        if (!there)
            problem.Printf("The auto-saved version is incomplete: '%s' is missing.", written.name.c_str());
        else if (!asSaved)
            problem.Printf("The auto-saved version is incomplete: '%s' is not as it was saved.", written.name.c_str());
        else
            continue;
        return false;
    }
    return true;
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

// byBytes: whole where every file reads as written, and its files met;
// else whole as far as the folder tells (IsWhole), and nothing met.
cAutoSave::sState StateOf(const cRead& read, bool byBytes = true)
{
    cAutoSave::sState state;
    state.there = read.there;
    if (!state.there)
        return state;
    state.identity = IdentityOf(read);
    state.slot = read.slot;
    state.written = WrittenOf(read);
    state.whole = IsWhole(read, byBytes, state.problem);
    ReadWhatItWasMadeOver(read, state);
    if (byBytes)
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
// made over another; then written later, whatever the zone it was written
// in.
bool IsNewer(const cAutoSave::sState& a, const cAutoSave::sState& b, const sSaveVersion& last, const cMadeOrder& made)
{
    if (a.whole != b.whole)
        return a.whole;
    const bool aOver = cAutoSave::IsMoreRecentThan(a, last), bOver = cAutoSave::IsMoreRecentThan(b, last);
    if (aOver != bOver)
        return aOver;
    return made(a.written, b.written);
}

void SortNewestFirst(std::vector<cAutoSave::sState>& states, const sSaveVersion& last)
{
    const cMadeOrder made(states, &cAutoSave::sState::written);
    std::stable_sort(states.begin(), states.end(),
                     [&](const cAutoSave::sState& a, const cAutoSave::sState& b) { return IsNewer(a, b, last, made); });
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

// The slot still holds the version met: the same auto-save, every file met
// there with the bytes met. Another version written under the same names
// since (an earlier version's run elsewhere rewrites its one auto-save in
// place) may share a file alike with it, and nothing of it is the act's.
bool HoldsTheVersionMet(const std::string& project, const cAutoSave::sMet& met)
{
    const cRead read = ReadSlot(project, met.slot);
    // The manifest is known by the bytes its read took.
    const auto describe = [&](const std::string& name, cManifestEntry& found) {
        if (name != kAutoSaveManifestName || !read.manifestThere)
            return DescribeFile(read.native + "/" + name, found);
        found = DescribeText(name, read.manifestBytes);
        return read.manifestBytesRead;
    };
    return IsSameIdentity(IdentityOf(read), met.identity) &&
           std::all_of(met.files.begin(), met.files.end(), [&](const cManifestEntry& file) {
               cManifestEntry found;
               return describe(file.name, found) && found.size == file.size && found.checksum == file.checksum;
           });
}

// The folder holds nothing but the files met: it may go whole.
bool HoldsOnlyWhatWasMet(const std::string& native, const cAutoSave::sMet& met)
{
    cFolderFinder entries(native.c_str());
    for (bool more = entries.First(); more; more = entries.Next())
        if (std::none_of(met.files.begin(), met.files.end(),
                         [&](const cManifestEntry& each) { return each.name == entries.GetName(); }))
            return false;
    return entries.WasReadable();
}

// A slot of "Auto-saved" that holds nothing else goes whole: it leaves its
// name in one rename into a temporary of ours, which goes with what it
// holds (a kill meanwhile leaves the temporary to the next start's sweep).
// Else each file met goes alone, and the folder stays with the rest.
// Within a commit group on the project's folder, the slot goes with the
// commit, as a kept copy of it made in the same act takes its name. A
// temporary of the caller's, where given, takes it instead of one of its
// own, which is made beside a name of ours: a slot's own name may hold what
// a path reads as a separator (a backslash, from another system).
bool MoveAside(File::cFileSystem& documents, const cGenString& folder, const tPath& slot, const std::string& native,
               cFolderAside* callers)
{
    tPath inside;
    if (callers)
        return callers->PathOf("auto-save", inside) && documents.Rename(slot, inside);
    auto aside = std::make_unique<cFolderAside>(InFolder(InFolder(folder, cAutoSave::kFolderName), "auto-save"));
    std::string into;
    if (!aside->PathOf("auto-save", inside) || !NativeProjectPath(inside, into))
        return false;
    cCommitGroup* group = cCommitGroup::Gathering();
    return (group && group->AdoptFolderMove(native, into, aside)) || documents.Rename(slot, inside);
}

// The auto-save met as a version of the project, its files as paths within
// the project's folder.
sProjectVersion VersionOf(const cAutoSave::sMet& met, std::vector<std::string>& files)
{
    sProjectVersion version;
    version.place = sProjectVersion::ePlace::kAutoSave;
    version.where = met.slot;
    for (const cManifestEntry& file : met.files)
    {
        files.push_back(met.slot.empty() ? file.name : met.slot + "/" + file.name);
        version.documents.push_back({files.back(), file});
    }
    return version;
}

// Each file met, as the one rule lets go of a version's files: only while
// it holds the bytes met and no other version needs it.
bool DeleteEach(const cGenString& folder, const cAutoSave::sMet& met)
{
    std::vector<std::string> files;
    const sProjectVersion version = VersionOf(met, files);
    return cProjectVersions(folder).LetGo(version, version.documents) == 0;
}

// Whole, only where no other version needs a file of it (none lies in an
// auto-save's slot but the auto-save: the rule is asked all the same).
bool LetGoOfSlot(File::cFileSystem& documents, const cGenString& folder, const std::string& native,
                 const cAutoSave::sMet& met, cFolderAside* into)
{
    const tPath slot = InFolder(folder, met.slot.c_str());
    std::vector<std::string> files;
    const sProjectVersion version = VersionOf(met, files);
    if (HoldsOnlyWhatWasMet(native, met) && cProjectVersions(folder).NeededByOthers(version, files).empty() &&
        MoveAside(documents, folder, slot, native, into))
        return true;
    const bool gone = DeleteEach(folder, met);
    RemoveEmptiedFolder(native.c_str());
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

// An "auto-save manifest 3" names the save's identity too.
bool cAutoSave::IsMadeOver(const sState& autoSave, const sSaveVersion& save)
{
    return (!autoSave.lastSaveIdentity.empty() && save.state != sSaveVersion::eState::kAbsent &&
            (autoSave.lastSaveIdentity == save.identity ||
             autoSave.lastSaveIdentity == IdentityOfSave(save.recorded))) ||
           MetAsItIs(autoSave, save.found) || MetAsItIs(autoSave, save.recorded);
}

bool cAutoSave::IsMadeOver(const sState& autoSave, const cSaveManifest& record)
{
    return (!autoSave.lastSaveIdentity.empty() && record.identity == autoSave.lastSaveIdentity) ||
           MetAsItIs(autoSave, record.documents);
}

std::vector<cAutoSave::sState> cAutoSave::Glance(const std::string& native)
{
    std::vector<sState> states;
    for (const cRead& read : ReadSlots(native))
        states.push_back(::StateOf(read, false));
    return states;
}

cAutoSave::sState cAutoSave::Newest(const std::string& native, const sSaveVersion& last, std::vector<sState>& glanced)
{
    if (glanced.empty())
        return {};
    const auto readByBytes = [&](size_t i) { return ::StateOf(ReadSlot(native, glanced[i].slot)); };
    std::vector<size_t> order(glanced.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const cMadeOrder made(glanced, &cAutoSave::sState::written);
    const auto newer = [&](size_t a, size_t b) { return IsNewer(glanced[a], glanced[b], last, made); };
    std::stable_sort(order.begin(), order.end(), newer);
    for (const size_t i : order)
    {
        if (!glanced[i].whole)
            break;
        glanced[i] = readByBytes(i);
        if (glanced[i].whole)
            return glanced[i];
    }
    // None whole: the newest of them, in the words a reading gives.
    std::stable_sort(order.begin(), order.end(), newer);
    return readByBytes(order.front());
}

bool cAutoSave::LetGo(const cGenString& folder, const sMet& met, cFolderAside* into)
{
    File::cFileSystem* documents = Documents();
    std::string project;
    if (met.IsEmpty() || !documents || !NativeProjectPath(folder, project))
        return met.IsEmpty();
    const std::string native = SlotFolder(project, met.slot);
    // Another version in its place: the one met is gone already.
    if (!HoldsTheVersionMet(project, met))
        return true;
    if (!met.slot.empty())
    {
        const bool gone = LetGoOfSlot(*documents, folder, native, met, into);
        // The last one gone, its folder goes too: nothing is left in it. A
        // close's new auto-save, whose temporary took this one, stands there.
        if (!into)
            RemoveEmptiedFolder((project + "/" + kFolderName).c_str());
        return gone;
    }
    const bool gone = DeleteEach(folder, met);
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
