#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "ProjectFixture.h"
#include "StorySync.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "base/StaleTemporaries.h"
#include "base/StatusNotice.h"
#include "project/AutoSave.h"
#include "project/ConflictVersions.h"
#include "project/KeptVersions.h"
#include "project/StartDecision.h"

// Random stories of one project kept on two computers: a user's acts (an
// edit, Save, Save As, a close, each answer at the start, a kept version
// opened from the project page, a kill at a random step of a save or a
// close) and faults to its files between the runs: a file cut short,
// zeroed, a byte changed (in place, as a disk's fault or a tool's write
// leaves it), put back from its ".bak", copied from another save, deleted;
// a kept version's document cut or deleted, or all but its record gone; a
// save as an earlier version wrote it, without a record; an auto-save as an
// earlier version wrote it, beside the documents, now and then a conflict
// copy of one of its files beside it; a decline mark and ".kept" files as
// earlier versions wrote them; and a sync with the other
// computer, where the user opens the project, edits, saves and closes, now
// and then here too before the two copies meet. The sync (StorySync.h)
// brings each side's changes to the other a file at a time, in name order
// or in any order, the folder half there between two arrivals, where starts,
// answers, edits, Saves and closes fall, a run opened at one arrival going
// on at the next; where both sides wrote a file it makes a conflict copy,
// named as a sync tool names one.
//
// The oracle is the test's own model: every version the program wrote
// whole (its documents' bytes, what they hold, when it was last written),
// the records and auto-save manifests it wrote with them, what each kept
// version was kept from, and the user's answers. Each slot of a folder (the
// last save, the save before, the auto-save, each kept version, an earlier
// version's ".kept" files) is read from the disk and held to the model's
// versions. Against it, every act of the program is checked: a version that
// reads leaves the disk only by a Save or a close of the run that opened
// it, or as the user's answer named it; no conflict copy the sync made is
// deleted or changed; no kept file is a second name of a file of the folder
// outside "Kept", which a write there would change; every start writes
// nothing but what the user's answer to a choice asked for (an auto-save
// not taken, kept aside); and every start opens one version whole or says
// it is not, calls no whole save damaged, offers every whole auto-save,
// lists every kept version that reads whole, and opens, offers or names the
// newest version that reads whole. A kept version opened from the project
// page opens as the version it holds, or says it is not whole. Once the
// sync has carried each side's writes to the other, and at the end of each
// story, every version either computer held whole is whole on one of them,
// but those an act let go as above, those a fault took, and those the sync
// mixed where both computers wrote one save or kept version (an auto-save
// is its writer's alone) that stand whole under no names: a loss the sync
// carries from one computer to the other is seen there. A version the sync
// kept whole under its own names alone (each document's bytes in a file of
// the folder, a record the program wrote for it among the tool's conflict
// copies) counts as whole only where the project page lists it, and every
// start finds it listed. QUIL_STORY_SEED picks the stories (a number of up to 64
// bits; scripts/fuzz gives a random one), QUIL_STORY_COUNT how many.
namespace ProjectTest::SaveStoryTests
{
namespace
{
namespace fs = std::filesystem;

const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
// The suffixes of the versions beside the documents: the last save, the
// save before, the auto-save.
const char* const kSuffixes[] = {"", ".bak", ".as"};
// An earlier version kept a last save aside beside it, each file under its
// name plus this, its record too.
constexpr const char* kEarlierKept = ".kept";
const char* const kRecords[] = {"Save.manifest", "Save.manifest.bak"};
constexpr const char* kEarlierKeptRecord = "Save.manifest.kept";
constexpr const char* kAutoSaveManifest = "AutoSave.manifest";
// Where each auto-save of this version is a folder of its own, written once:
// "Auto-saved/<date> <time> <hex>/", its documents' ".as" files and its
// manifest.
constexpr const char* kAutoSaved = "Auto-saved";
constexpr const char* kDeclineMark = "AutoSave.declined";
const char* const kWitnesses[] = {"Save.manifest", "Save.manifest.bak", "AutoSave.manifest"};
// Contents per story: the transpose tells one from another too.
constexpr int kMostContents = 22;

using tFiles = std::map<std::string, std::string>;

// What a run holds, as each document tells it.
struct cState
{
    int32_t transpose = 0;
    float tempo = 0.0f;
    std::string kest, vrx;
    bool operator==(const cState&) const = default;
};

// A version the program wrote whole: its documents, what they hold, when it
// last wrote them (the highest is the newest) and, for an auto-save, the
// version the last save held as it was made.
struct cVersion
{
    tFiles files;
    cState state;
    int written = 0;
    int madeOver = -1;
};

// A place in a folder that holds a version: the last save (""), the save
// before (".bak"), the auto-save (".as"), an earlier version's ".kept"
// files or a kept version ("Kept/<name>").
struct cSlot
{
    std::string name;
    tFiles files;
};

// What a slot held before an act, for the kept versions the act makes of
// it: the version, or whether a witness could tell it is none; for the
// auto-save, what its manifest names, where the story wrote it.
struct cSource
{
    tFiles files;
    int version = -1;
    bool tellable = false;
    tFiles manifestNames;
};

// What a kept version was as the program kept it: its documents and their
// version (-1 for none), whether what it was kept from could be told to be
// no one version, its record, and what that record names where the story
// wrote it.
struct cKeptAs
{
    tFiles files;
    int version = -1;
    bool tellable = false;
    std::string record;
    tFiles named;
};

// A save or a close killed at a step of its commit, which the next start
// finishes: what it may let go, and what it was made of.
struct cKill
{
    bool killed = false;
    bool autoSave = false;
    int over = -1;
    tFiles files;
    std::map<std::string, tFiles> autoSaves;
    std::set<int> allows, before;
    cState state;
    std::vector<cSource> sources;
};

// One computer's copy of the project: its folder, the run open there, what
// that run met as it opened, and the versions kept aside there.
struct cComputer
{
    std::string folder;
    std::unique_ptr<cProject> run;
    // The auto-save the run opened, as it was, and its slot; the last save
    // it opened whole, or -1, and whether a record vouched for it.
    tFiles tookAutoSave;
    std::string tookSlot;
    int lastSave = -1;
    bool vouched = false;
    cKill kill;
    std::map<std::string, cKeptAs> keptAs;
    // Each file as a fault, or the sync settling a conflict, left it: what
    // its arrival takes on the other computer is no loss of the program's.
    std::map<std::string, cStorySync::tState> notWritten;
    // The conflict copies the sync made or brought here, as it did: no act
    // of the program's changes them.
    tFiles strangers;
};

// The folder as a start meets it, before anything is decided: what
// the start is held to.
struct cBeforeStart
{
    std::set<int> versions;
    std::map<int, std::vector<std::string>> where;
    int newest = -1, last = -1;
    std::vector<std::string> newer;
    tFiles files;
    std::vector<cSource> sources;
};

// The user's answer to the start's question, and what it opened.
struct cAnswer
{
    eGeneration opened = eGeneration::kLastSave;
    // The slot it opened, and the auto-save's the start offered.
    std::string slot, offered;
    // A choice was given; the auto-save offered in it was not taken.
    bool choice = false;
    bool declined = false;
};

// A content of the project, told by each of its documents.
int32_t TransposeOf(int content) { return content % 23 - 11; }
float TempoOf(int content) { return 60.0f + float(content); }
std::string BankOf(int content) { return "bank " + std::to_string(content); }

// A whole decimal number of up to 64 bits, nothing before or after it.
std::optional<uint64_t> ParseSeed(const char* text)
{
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (errno == ERANGE || *end != '\0')
        return std::nullopt;
    return uint64_t(seed);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsKept(const std::string& slot) { return slot.rfind("Kept/", 0) == 0; }

// An auto-save's folder of its own.
bool IsAutoSaved(const std::string& slot) { return slot.rfind(std::string(kAutoSaved) + "/", 0) == 0; }

// An auto-save's slot: an earlier version's beside the documents (".as"),
// or a folder of its own.
bool IsAutoSave(const std::string& slot) { return slot == ".as" || IsAutoSaved(slot); }

// The manifest of an auto-save's slot.
std::string ManifestIn(const std::string& slot)
{
    return IsAutoSaved(slot) ? slot + "/" + kAutoSaveManifest : std::string(kAutoSaveManifest);
}

// The kept version a file of the folder belongs to, "" for none.
std::string KeptFolderOf(const std::string& file)
{
    if (!IsKept(file) || file.find('/', 5) == std::string::npos)
        return "";
    return file.substr(5, file.find('/', 5) - 5);
}

// An auto-save's own files, and the mark of an earlier version's decline.
bool IsAutoSaveFile(const std::string& name)
{
    return name == kAutoSaveManifest || name == kDeclineMark || IsAutoSaved(name) ||
           (name.size() > 3 && name.compare(name.size() - 3, 3, ".as") == 0);
}

// The words that name a slot where the program speaks of it.
bool NamesSlot(const std::string& words, const std::string& slot)
{
    if (IsKept(slot) || slot == kEarlierKept)
        return words.find("kept version") != std::string::npos;
    if (IsAutoSave(slot))
        return words.find("auto-save") != std::string::npos || words.find("auto save") != std::string::npos;
    return words.find(slot == ".bak" ? "save before" : "last save") != std::string::npos;
}

class cSaveStoryFixture : public cProjectFixture
{
protected:
    // ------------------------------------------------------------ the disk

    static tFiles FilesIn(const std::string& folder, const std::string& suffix)
    {
        tFiles files;
        for (const char* document : kDocuments)
        {
            const std::string path = Native(folder + "/" + document + suffix);
            if (fs::is_regular_file(path))
                files[document] = ReadText(path);
        }
        return files;
    }

    const std::string& Here() const { return mHere->folder; }
    std::unique_ptr<cProject>& Run() { return mHere->run; }
    const cProject* Run() const { return mHere->run.get(); }
    std::string InFolder(const std::string& name) const { return Native(Here() + "/" + name); }
    // The documents of a slot: a suffix beside the last save's, a kept
    // version's folder or an auto-save's.
    tFiles FilesOf(const std::string& slot) const
    {
        tFiles files;
        for (const char* document : kDocuments)
            if (const std::string path = InFolder(DocumentIn(slot, document)); fs::is_regular_file(path))
                files[document] = ReadText(path);
        return files;
    }

    // Where a document of a slot is in the folder.
    static std::string DocumentIn(const std::string& slot, const std::string& document)
    {
        return IsKept(slot)        ? slot + "/" + document
               : IsAutoSaved(slot) ? slot + "/" + document + ".as"
                                   : document + slot;
    }

    // The documents of a slot among a folder's files.
    static tFiles SlotIn(const tFiles& folder, const std::string& slot)
    {
        tFiles files;
        for (const char* document : kDocuments)
            if (const auto found = folder.find(DocumentIn(slot, document)); found != folder.end())
                files[document] = found->second;
        return files;
    }

    // The auto-saves' slots of this version's, each folder in "Auto-saved";
    // one still being built is hidden.
    std::vector<std::string> AutoSavedSlots() const
    {
        std::vector<std::string> slots;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(InFolder(kAutoSaved), error))
            if (entry.is_directory() && entry.path().filename().string()[0] != '.')
                slots.push_back(std::string(kAutoSaved) + "/" + entry.path().filename().string());
        std::sort(slots.begin(), slots.end());
        return slots;
    }

    // Every auto-save's slot: the one beside the documents, then the
    // folders.
    std::vector<std::string> AutoSaveSlots() const
    {
        std::vector<std::string> slots = AutoSavedSlots();
        slots.insert(slots.begin(), ".as");
        return slots;
    }

    // Each auto-save's slot that holds a file, with its documents and
    // manifest: what a close or a kill's close wrote is told by it.
    std::map<std::string, tFiles> AutoSaves() const
    {
        std::map<std::string, tFiles> found;
        for (const std::string& slot : AutoSaveSlots())
        {
            tFiles files = FilesOf(slot);
            if (fs::is_regular_file(InFolder(ManifestIn(slot))))
                files[kAutoSaveManifest] = Bytes(ManifestIn(slot));
            if (!files.empty())
                found[slot] = files;
        }
        return found;
    }

    // Each version kept aside, a folder of its own in "Kept" holding its
    // documents under their own names; one still being built is hidden.
    std::vector<cSlot> KeptSlots() const
    {
        std::vector<cSlot> slots;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(InFolder(cKeptVersions::kFolderName), error))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && name[0] != '.')
                slots.push_back({std::string(cKeptVersions::kFolderName) + "/" + name,
                                 FilesIn(Here() + "/" + cKeptVersions::kFolderName + "/" + name, "")});
        }
        std::sort(slots.begin(), slots.end(), [](const cSlot& a, const cSlot& b) { return a.name < b.name; });
        return slots;
    }

    std::vector<cSlot> Slots() const
    {
        std::vector<cSlot> slots;
        for (const char* suffix : kSuffixes)
            slots.push_back({suffix, FilesOf(suffix)});
        if (const tFiles earlier = FilesOf(kEarlierKept); !earlier.empty())
            slots.push_back({kEarlierKept, earlier});
        for (cSlot& kept : KeptSlots())
            slots.push_back(std::move(kept));
        for (const std::string& slot : AutoSavedSlots())
            slots.push_back({slot, FilesOf(slot)});
        return slots;
    }

    // The version of the model the files are, or -1.
    int VersionOf(const tFiles& files) const
    {
        for (size_t v = 0; v < mVersions.size(); ++v)
            if (!files.empty() && files == mVersions[v].files)
                return int(v);
        return -1;
    }
    int VersionIn(const std::string& slot) const { return VersionOf(FilesOf(slot)); }

    // Each version some slot holds whole, and the slots that hold it.
    std::map<int, std::vector<std::string>> OnTheDisk() const
    {
        std::map<int, std::vector<std::string>> found;
        for (const cSlot& slot : Slots())
            if (const int version = VersionOf(slot.files); version >= 0)
                found[version].push_back(slot.name);
        return found;
    }

    std::set<int> VersionsOnTheDisk() const
    {
        std::set<int> versions;
        for (const auto& [version, slots] : OnTheDisk())
            versions.insert(version);
        return versions;
    }

    std::string Bytes(const std::string& name) const
    {
        const std::string path = InFolder(name);
        return fs::is_regular_file(path) ? ReadText(path) : std::string();
    }

    // ----------------------------------------------------------- the model

    // The program wrote the files whole, holding state: a version of the
    // model, now the newest.
    int Wrote(const tFiles& files, const cState& state)
    {
        if (files.empty())
            return -1;
        int version = VersionOf(files);
        if (version < 0)
        {
            version = int(mVersions.size());
            mVersions.push_back({files, state});
        }
        mVersions[size_t(version)].written = ++mClock;
        return version;
    }

    // A Save landed: its last save, and the record written with it.
    int SavedLast(const cState& state)
    {
        const int version = Wrote(FilesOf(""), state);
        if (version >= 0 && fs::is_regular_file(InFolder(kRecords[0])))
            mRecords[Bytes(kRecords[0])] = version;
        return version;
    }

    // A close's auto-save landed in the slot, made over the last save as
    // it was, with its manifest.
    void AutoSaved(const std::string& slot, const cState& state, int over)
    {
        const int version = Wrote(FilesOf(slot), state);
        if (version < 0)
            return;
        mVersions[size_t(version)].madeOver = over;
        mManifests[Bytes(ManifestIn(slot))] = version;
    }

    // The auto-save's slot a close wrote: the one there now, each document
    // and its manifest, that was not, or not so, before it; not one it let
    // go of, part of it left as another wrote it.
    std::string WrittenSlot(const std::map<std::string, tFiles>& before) const
    {
        for (const auto& [slot, files] : AutoSaves())
            if (files.size() == std::size(kDocuments) + 1 && (!before.count(slot) || before.at(slot) != files))
                return slot;
        return "";
    }

    // A record the program wrote for the version stands in the folder, its
    // identity line alone perhaps changed since, or a checksum's hex digits
    // their case: it names every document as written, as an earlier
    // version's record of a random identity does, and the program may take
    // it at its word.
    bool IsVouched(int version) const
    {
        for (const char* record : kRecords)
        {
            if (!fs::is_regular_file(InFolder(record)))
                continue;
            const std::string named = AsNamed(Bytes(record));
            for (const auto& [bytes, written] : mRecords)
                if (written == version && AsNamed(bytes) == named)
                    return true;
        }
        return false;
    }

    static std::string WithoutIdentity(const std::string& record)
    {
        const size_t line = record.find("\nid\t");
        if (line == std::string::npos)
            return record;
        const size_t end = record.find('\n', line + 1);
        return record.substr(0, line) + (end == std::string::npos ? std::string() : record.substr(end));
    }

    // What a record names, its identity left out: each line as it is, but
    // a document's checksum, a hex number, in small letters.
    static std::string AsNamed(const std::string& record)
    {
        std::string named, line;
        for (size_t start = 0; start < record.size(); start += line.size() + 1)
        {
            line = record.substr(start, record.find('\n', start) - start);
            const size_t tab = line.rfind('\t');
            const std::string checksum = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            const bool hex = !checksum.empty() && std::all_of(checksum.begin(), checksum.end(),
                                                              [](unsigned char c) { return std::isxdigit(c) != 0; });
            named += (hex && line.rfind("id\t", 0) != 0 ? line.substr(0, tab + 1) + Lower(checksum) : line) + "\n";
        }
        return WithoutIdentity(named);
    }

    // The save or auto-save is no version, yet every document is there and
    // no witness on the disk could tell it from a whole one: the program
    // can only take it for whole.
    bool PassesForWhole(const std::string& suffix) const
    {
        const tFiles files = FilesOf(suffix);
        return files.size() == std::size(kDocuments) && VersionOf(files) < 0 && !CouldBeTold(suffix, files);
    }

    // When the newest version the files share a document with was written.
    int WrittenAsPartOf(const std::string& suffix) const
    {
        int written = 0;
        for (const cVersion& version : mVersions)
            for (const auto& [document, bytes] : FilesOf(suffix))
                if (version.files.count(document) && version.files.at(document) == bytes)
                    written = std::max(written, version.written);
        return written;
    }

    // The save's own record was written for another version that differs
    // from it in one document alone, and none written for it is there: the
    // disk cannot tell a whole save beside a record left from the save
    // before it from that other save with one document changed, and the
    // program may take it for the latter.
    bool IsNamedOtherwiseByItsRecord(const std::string& suffix) const
    {
        const int version = VersionIn(suffix);
        const auto found = mRecords.find(Bytes(suffix.empty() ? kRecords[0] : kRecords[1]));
        if (version < 0 || IsVouched(version) || found == mRecords.end() || found->second == version)
            return false;
        const tFiles& files = mVersions[size_t(version)].files;
        const tFiles& named = mVersions[size_t(found->second)].files;
        int differ = 0;
        for (const char* document : kDocuments)
            differ += files.count(document) != named.count(document) ||
                              (files.count(document) && files.at(document) != named.at(document))
                          ? 1
                          : 0;
        return differ == 1;
    }

    // Where the version is, the disk tells it whole: an auto-save beside
    // its manifest, an earlier version's without one, a kept version, or a
    // save its record does not name as another.
    bool IsTellable(int version, const std::vector<std::string>& slots) const
    {
        return std::any_of(slots.begin(), slots.end(), [&](const std::string& slot) {
            return IsKept(slot) || (IsAutoSave(slot) && IsOwnManifestIn(slot, version)) ||
                   (slot == ".as" && !fs::exists(InFolder(kAutoSaveManifest))) ||
                   (!IsAutoSave(slot) && slot != kEarlierKept && !IsNamedOtherwiseByItsRecord(slot));
        });
    }

    // The auto-save's slot holds the manifest the program wrote with the
    // version: without it, or with another, its files are not its whole.
    bool IsOwnManifestIn(const std::string& slot, int version) const
    {
        const auto manifest = mManifests.find(Bytes(ManifestIn(slot)));
        return manifest != mManifests.end() && manifest->second == version;
    }

    // The newest version on the disk that reads whole and that the disk
    // tells whole; -1 for none. Nothing on the disk tells a save before
    // newer than a whole last save (a sync that brought an older save over
    // a newer one, a restore): the last save counts as the newer.
    int Newest() const
    {
        int newest = -1;
        const bool lastWhole = VersionIn("") >= 0;
        for (const auto& [version, slots] : OnTheDisk())
            if (IsTellable(version, slots) && !(lastWhole && slots == std::vector<std::string>{".bak"}) &&
                (newest < 0 || mVersions[size_t(version)].written > mVersions[size_t(newest)].written))
                newest = version;
        return newest;
    }

    // The saves and auto-save newer than the newest version the disk tells
    // whole, each document there: a version the disk cannot tell whole, or
    // part of one (a synced save half come, an earlier version's save with
    // a fault no record tells).
    std::vector<std::string> NewerThan(int newest) const
    {
        std::vector<std::string> newer, slots = AutoSaveSlots();
        slots.insert(slots.begin(), {"", ".bak"});
        for (const std::string& slot : slots)
        {
            const int version = VersionIn(slot);
            if (newest >= 0 && FilesOf(slot).size() == std::size(kDocuments) &&
                (version < 0 ? WrittenAsPartOf(slot) : mVersions[size_t(version)].written) >
                    mVersions[size_t(newest)].written)
                newer.push_back(slot);
        }
        return newer;
    }

    // A witness on the disk could tell that the files opened from a slot
    // are no one version: a record the program wrote names some of them as
    // they are and others otherwise. An auto-save's manifest as written
    // names its files.
    bool CouldBeTold(const std::string& slot, const tFiles& files) const
    {
        if (IsAutoSave(slot))
            return mManifests.count(Bytes(ManifestIn(slot))) > 0;
        if (IsKept(slot))
            return true;
        return std::any_of(std::begin(kRecords), std::end(kRecords),
                           [&](const char* record) { return RecordTells(record, files); });
    }

    // The record, as the program wrote it, names some of the files as they
    // are and others otherwise.
    bool RecordTells(const char* record, const tFiles& files) const
    {
        const auto found = mRecords.find(Bytes(record));
        return fs::is_regular_file(InFolder(record)) && found != mRecords.end() &&
               NamesSomeOtherwise(mVersions[size_t(found->second)].files, files);
    }

    // An auto-save's manifest, as the program wrote it, does so: kept with
    // the auto-save, it is the record that tells the kept version.
    bool ManifestTells(const std::string& slot, const tFiles& files) const
    {
        const auto found = mManifests.find(Bytes(ManifestIn(slot)));
        return found != mManifests.end() && NamesSomeOtherwise(mVersions[size_t(found->second)].files, files);
    }

    // Some documents are as named, and others are not, or missing: a
    // record naming none as they are names another save.
    static bool NamesSomeOtherwise(const tFiles& named, const tFiles& files)
    {
        int alike = 0, otherwise = 0;
        for (const auto& [document, bytes] : files)
        {
            const auto written = named.find(document);
            (written != named.end() && written->second == bytes ? alike : otherwise) += 1;
        }
        for (const auto& [document, bytes] : named)
            otherwise += files.count(document) ? 0 : 1;
        return alike > 0 && otherwise > 0;
    }

    // What each slot a keep may copy holds before an act: the saves, the
    // auto-saves and an earlier version's ".kept" files.
    std::vector<cSource> Sources() const
    {
        std::vector<cSource> sources;
        std::vector<std::string> slots = AutoSaveSlots();
        slots.insert(slots.begin(), {"", ".bak"});
        slots.push_back(kEarlierKept);
        for (const std::string& slot : slots)
        {
            cSource source;
            source.files = FilesOf(slot);
            if (source.files.empty())
                continue;
            source.version = VersionOf(source.files);
            source.tellable = source.version < 0 &&
                              (slot == kEarlierKept ? RecordTells(kEarlierKeptRecord, source.files)
                               : IsAutoSave(slot)   ? ManifestTells(slot, source.files)
                                                    : CouldBeTold(slot, source.files));
            if (const auto manifest = mManifests.find(Bytes(ManifestIn(slot)));
                IsAutoSave(slot) && manifest != mManifests.end())
                source.manifestNames = mVersions[size_t(manifest->second)].files;
            sources.push_back(source);
        }
        return sources;
    }

    // The kept versions an act made: each as what it was kept from held it.
    void NoteKept(const std::vector<cSource>& sources)
    {
        for (const cSlot& slot : KeptSlots())
        {
            const std::string name = slot.name.substr(std::strlen("Kept/"));
            if (mHere->keptAs.count(name))
                continue;
            const std::string record = Bytes(slot.name + "/Save.manifest");
            cKeptAs kept{slot.files, VersionOf(slot.files), VersionOf(slot.files) < 0, record,
                         KeptRecordNames(record, sources, slot.files)};
            for (const cSource& source : sources)
                if (source.files == slot.files)
                    kept.tellable = source.tellable;
            mHere->keptAs[name] = kept;
        }
    }

    // What a kept version's record names, where the story wrote it: a
    // save's record copies as it is; the auto-save's manifest is written
    // anew as the record of what it names.
    tFiles KeptRecordNames(const std::string& record, const std::vector<cSource>& sources, const tFiles& files) const
    {
        if (const auto found = mRecords.find(record); found != mRecords.end())
            return mVersions[size_t(found->second)].files;
        for (const cSource& source : sources)
            if (!record.empty() && !source.manifestNames.empty() && source.files == files)
                return source.manifestNames;
        return {};
    }

    cState Held(const cProject& project) const
    {
        return {project.GetTranspose(), gTransport.tempo.load(), kest->bank, vrx->bank};
    }
    cState Held() const { return Held(*Run()); }
    cState Opened() const
    {
        return {Run()->GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank};
    }

    // --------------------------------------------------- what is checked

    // Each version on the disk before an act is there after it, but those
    // the act may let go, which are then no one's to keep; the act left the
    // sync's conflict copies as they were, and no kept file a second name
    // of a file of the folder.
    void ExpectKept(const std::set<int>& before, const std::set<int>& mayGo, const std::string& act)
    {
        const std::set<int> after = VersionsOnTheDisk();
        Left(*mHere, before, after, act);
        for (const int version : before)
        {
            if (!after.count(version) && mayGo.count(version))
                mLetGo.insert(version);
            EXPECT_TRUE(after.count(version) || mayGo.count(version))
                << "version " << version << " left the disk at " << act << "; " << mStory << "\n"
                << Listing();
        }
        ExpectStrangersLeft(act);
        ExpectKeptFilesApart(act);
    }

    // A file the program did not write is not its own: a conflict copy
    // stays as the sync made it, whatever its name says.
    void ExpectStrangersLeft(const std::string& act)
    {
        for (auto stranger = mHere->strangers.begin(); stranger != mHere->strangers.end();)
        {
            const cStorySync::tState now = cStorySync::StateOf(Here(), stranger->first);
            EXPECT_EQ(now, cStorySync::tState(stranger->second))
                << "the conflict copy '" << stranger->first << "' was " << (now ? "changed" : "deleted") << " at "
                << act << "; " << mStory << "\n"
                << Listing();
            stranger = now ? std::next(stranger) : mHere->strangers.erase(stranger);
        }
    }

    // Nothing writes a kept file or a file of the folder in place, so a kept
    // document may be a second name of one alike: a kept one, or a file of
    // the folder the act replaced or deleted once it was kept. After the
    // act none is a name of a file left in the folder outside "Kept", which
    // a sync, a restore or a disk's fault could change in place.
    void ExpectKeptFilesApart(const std::string& act)
    {
        const fs::path root = Native(Here());
        const fs::path kept = root / cKeptVersions::kFolderName;
        std::map<std::pair<dev_t, ino_t>, std::string> live;
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(root, error); entry != fs::recursive_directory_iterator();
             entry.increment(error))
        {
            struct stat status;
            if (entry->path() == kept)
                entry.disable_recursion_pending();
            else if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
                live[{status.st_dev, status.st_ino}] = entry->path().lexically_relative(root).string();
        }
        for (auto entry = fs::recursive_directory_iterator(kept, error); entry != fs::recursive_directory_iterator();
             entry.increment(error))
        {
            // A kept version a kill cut short while it was built is no kept
            // version: the next start's sweep takes it.
            struct stat status;
            if (entry->path().filename().string()[0] == '.')
                entry.disable_recursion_pending();
            else if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            else
            {
                const auto found = live.find({status.st_dev, status.st_ino});
                // Told once: it stays so until the file is replaced.
                if (found != live.end() && !mToldShared.insert(entry->path().string()).second)
                    continue;
                EXPECT_TRUE(found == live.end())
                    << "the kept file '" << entry->path().lexically_relative(root).string() << "' is '"
                    << (found == live.end() ? "" : found->second) << "' too after " << act << "; " << mStory << "\n"
                    << Listing();
            }
        }
    }

    // Every version either computer held whole is whole on one of them, in
    // a slot of the program's or under the sync tool's names and listed by
    // the program there, but those an act let go, those a fault took, and
    // those the sync mixed where both computers wrote one save (Arrive)
    // that stand whole on neither, under no names.
    void ExpectWholeOnAComputer(const std::string& when)
    {
        std::set<int> whole, underToolsNames;
        for (cComputer& computer : mComputers)
        {
            if (!fs::exists(Native(computer.folder)))
                continue;
            for (const int version : VersionsOn(computer))
                whole.insert(version);
            const std::set<int> listed = ListedFromConflicts(computer);
            for (const int version : UnderToolsNames(computer))
            {
                underToolsNames.insert(version);
                if (listed.count(version))
                    whole.insert(version);
            }
        }
        for (int version = 0; version < int(mVersions.size()); ++version)
        {
            const bool lostByTheSync = mMixed.count(version) && !underToolsNames.count(version);
            EXPECT_TRUE(whole.count(version) || mLetGo.count(version) || mTaken.count(version) || lostByTheSync)
                << "version " << version << " is whole on neither computer after " << when
                << (underToolsNames.count(version) ? " but under the sync tool's names, which the program does not list"
                                                   : "")
                << " (it left " << mWhereLeft[version] << "); " << mStory << "\n"
                << BothListings();
        }
    }

    // The versions whole in the computer's folder under the sync tool's
    // names alone, as the model tells them: in no slot, yet each document's
    // bytes in a file of the folder itself, whatever its name but an
    // auto-save's (another version's, or a copy of one), and a record the
    // program wrote for the version among the tool's conflict copies.
    std::set<int> UnderToolsNames(cComputer& computer)
    {
        std::set<std::string> there;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Native(computer.folder), error))
            if (const std::string name = entry.path().filename().string();
                entry.is_regular_file() && name[0] != '.' && !IsAutoSaveFile(name))
                there.insert(ReadText(entry.path().string()));
        const std::set<int> inSlots = VersionsOn(computer);
        std::set<int> found;
        for (const auto& [name, bytes] : computer.strangers)
        {
            const auto record = mRecords.find(bytes);
            if (name.find('/') != std::string::npos || record == mRecords.end() || inSlots.count(record->second))
                continue;
            const tFiles& documents = mVersions[size_t(record->second)].files;
            if (std::all_of(documents.begin(), documents.end(),
                            [&](const auto& document) { return there.count(document.second) > 0; }))
                found.insert(record->second);
        }
        for (const int version : found)
            mUnderToolsNames.insert({mSeed, version});
        return found;
    }

    // The versions the program lists as found among the sync tool's files
    // on the computer, by the bytes of the documents it names.
    std::set<int> ListedFromConflicts(cComputer& computer) const
    {
        std::set<int> listed;
        for (const cConflictVersions::sVersion& found : cConflictVersions(cGenString(computer.folder.c_str())).List())
        {
            tFiles files;
            for (const sVersionFile& document : found.version.documents)
                if (const std::string path = Native(computer.folder + "/" + document.file); fs::is_regular_file(path))
                    files[document.bytes.name] = ReadText(path);
            listed.insert(VersionOf(files));
        }
        return listed;
    }

    // Where each version left a computer's disk, for a failure's words.
    void Left(const cComputer& computer, const std::set<int>& before, const std::set<int>& after,
              const std::string& event)
    {
        for (const int version : before)
            if (!after.count(version))
                mWhereLeft[version] += std::string(mWhereLeft[version].empty() ? "" : ", ") +
                                       (&computer == &mComputers[0] ? "here" : "there") + " at " + event;
    }

    std::set<int> VersionsOn(cComputer& computer)
    {
        std::set<int> versions;
        On(computer, [&] { versions = VersionsOnTheDisk(); });
        return versions;
    }

    std::string BothListings()
    {
        std::string text;
        for (cComputer& computer : mComputers)
            if (fs::exists(Native(computer.folder)))
                On(computer, [&] { text += Listing(); });
        return text;
    }

    // A file of the auto-save's slot: a document's or its manifest.
    static bool IsOfSlot(const std::string& name, const std::string& slot)
    {
        return name == ManifestIn(slot) ||
               std::any_of(std::begin(kDocuments), std::end(kDocuments),
                           [&](const char* document) { return name == DocumentIn(slot, document); });
    }

    // What the answer may keep aside, by slot, each with its documents as
    // the start found them: the auto-save not taken at a choice; at a take,
    // each other auto-save the program may take for whole (MayPassForWhole).
    std::map<std::string, tFiles> MayGoAside(const tFiles& before, const cAnswer& answer) const
    {
        std::map<std::string, tFiles> aside;
        if (answer.declined && !SlotIn(before, answer.offered).empty())
            aside[answer.offered] = SlotIn(before, answer.offered);
        if (answer.opened != eGeneration::kAutoSave)
            return aside;
        std::set<std::string> slots = {".as"};
        for (const auto& [name, bytes] : before)
            if (IsAutoSaved(name))
                slots.insert(name.substr(0, name.rfind('/')));
        for (const std::string& slot : slots)
            if (slot != answer.offered && MayPassForWhole(before, slot))
                aside[slot] = SlotIn(before, slot);
        return aside;
    }

    // The auto-save's documents, as the folder held them, are one version,
    // or each document the folder itself holds has one there and no
    // manifest the program wrote could tell them from one (a fault wrote
    // over its manifest): the program may take it for whole.
    bool MayPassForWhole(const tFiles& before, const std::string& slot) const
    {
        const tFiles documents = SlotIn(before, slot);
        const auto manifest = before.find(ManifestIn(slot));
        const bool eachThere = std::all_of(std::begin(kDocuments), std::end(kDocuments), [&](const char* document) {
            return !before.count(document) || documents.count(document);
        });
        return VersionOf(documents) >= 0 ||
               (!documents.empty() && eachThere && (manifest == before.end() || !mManifests.count(manifest->second)));
    }

    // A take keeps aside each other auto-save whole by the manifest the
    // program wrote with it: none stays where it was, but where the bar says
    // one stays offered.
    void ExpectOthersKeptAside(const tFiles& before, const cAnswer& answer)
    {
        if (answer.opened != eGeneration::kAutoSave || mWords.find("stay") != std::string::npos)
            return;
        const tFiles after = cStorySync::FilesOf(Here());
        for (const auto& [slot, documents] : MayGoAside(before, answer))
        {
            const auto manifest = before.find(ManifestIn(slot));
            const auto version = manifest == before.end() ? mManifests.end() : mManifests.find(manifest->second);
            if (version != mManifests.end() && version->second == VersionOf(documents))
            {
                EXPECT_NE(SlotIn(after, slot), documents)
                    << "the take left the auto-save in '" << slot << "' where it was; " << mStory << "\n"
                    << Listing();
            }
        }
    }

    // A start writes nothing, but what the user's answer asked: each
    // auto-save it may keep aside (MayGoAside) kept aside, whole, and then
    // its own files gone, with an earlier version's decline mark; the mark
    // gone with the auto-save taken.
    void ExpectWroteNothing(const tFiles& before, const cAnswer& answer)
    {
        const std::map<std::string, tFiles> aside = MayGoAside(before, answer);
        const tFiles after = cStorySync::FilesOf(Here());
        std::set<std::string> names, keptNow, keptWhole;
        for (const tFiles* files : {&before, &after})
            for (const auto& [name, bytes] : *files)
                names.insert(name);
        for (const cSlot& kept : KeptSlots())
            for (const auto& [slot, documents] : aside)
                if (kept.files == documents)
                    keptWhole.insert(slot);
        const auto ofKeptWhole = [&](const std::string& name) {
            return std::any_of(keptWhole.begin(), keptWhole.end(),
                               [&](const std::string& slot) { return IsOfSlot(name, slot); });
        };
        std::string wrote;
        for (const std::string& name : names)
        {
            const bool was = before.count(name) > 0, is = after.count(name) > 0;
            if (was == is && (!was || before.at(name) == after.at(name)))
                continue;
            const std::string kept = KeptFolderOf(name);
            const bool newKept = !kept.empty() && !was &&
                                 std::none_of(before.begin(), before.end(),
                                              [&](const auto& file) { return KeptFolderOf(file.first) == kept; });
            if (!aside.empty() && newKept)
                keptNow.insert(kept);
            else if (!(was && !is &&
                       ((name == kDeclineMark && (answer.choice || answer.opened == eGeneration::kAutoSave)) ||
                        ofKeptWhole(name))))
                wrote += std::string(wrote.empty() ? "" : ", ") + (was ? (is ? "over " : "deleting ") : "") + "'" +
                         name + "'";
        }
        EXPECT_TRUE(wrote.empty()) << "a start wrote " << wrote << ", unasked; said: \"" << mWords << "\"; " << mStory
                                   << "\n"
                                   << Listing();
        for (const std::string& kept : keptNow)
        {
            const tFiles documents = FilesIn(Here() + "/Kept/" + kept, "");
            EXPECT_TRUE(
                std::any_of(aside.begin(), aside.end(), [&](const auto& each) { return each.second == documents; }))
                << "an auto-save was kept as another version in 'Kept/" << kept << "'; " << mStory << "\n"
                << Listing();
        }
    }

    // What opened is one version whole, or the load says it is not, or no
    // witness on the disk could have told.
    void ExpectWholeOrTold(const std::string& slot, const tFiles& read)
    {
        if (!Run()->GetLoadWarning().IsEmpty())
            return;
        const cState opened = Opened();
        for (const auto& [version, slots] : OnTheDisk())
            if (mVersions[size_t(version)].state == opened)
                return;
        EXPECT_FALSE(CouldBeTold(slot, read))
            << "a mixture opened as whole, with nothing said; " << mStory << "\nopened: transpose " << opened.transpose
            << ", tempo " << opened.tempo << ", " << opened.kest << ", " << opened.vrx << " from '" << slot << "'\n"
            << Listing();
    }

    // A save that reads whole is never called damaged.
    void ExpectNotCalledDamaged(eGeneration generation)
    {
        EXPECT_FALSE(mTitle.find("Damaged") != std::string::npos && generation != eGeneration::kAutoSave &&
                     VersionIn(SuffixOf(generation)) >= 0)
            << "a whole version called damaged; " << mStory << "\n"
            << Listing();
    }

    // An auto-save whole, beside the manifest the program wrote for it, is
    // offered, or listed on the project page beside the one offered:
    // whatever it was made over, whatever mark an earlier version left,
    // whatever lies beside it, it leaves the user's sight only by an answer.
    void ExpectAutoSaveOffered(const cStartDecision& found)
    {
        const std::vector<cAutoSave::sState> listed = cAutoSave::StatesOf(cGenString(Here().c_str()));
        for (const std::string& slot : AutoSaveSlots())
        {
            const int autoSave = VersionIn(slot);
            const auto manifest = mManifests.find(Bytes(ManifestIn(slot)));
            if (autoSave < 0 || manifest == mManifests.end() || manifest->second != autoSave)
                continue;
            EXPECT_EQ(found.found, cStartDecision::eFound::kOffered)
                << "the auto-save in '" << slot << "', version " << autoSave << ", whole, was not offered; said: \""
                << found.problem.CStr() << "\"; " << mStory << "\n"
                << Listing();
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                    [&](const cAutoSave::sState& state) {
                                        return state.whole && (state.slot.empty() ? ".as" : state.slot) == slot;
                                    }))
                << "the auto-save in '" << slot << "', version " << autoSave << ", whole, is not listed whole; "
                << mStory << "\n"
                << Listing();
        }
    }

    // The slot of the auto-save of the identity, as the program names it;
    // an earlier version's beside the documents where none is.
    std::string SlotOf(const cAutoSave::tIdentity& identity) const
    {
        for (const cAutoSave::sState& state : cAutoSave::StatesOf(cGenString(Here().c_str())))
            if (std::strcmp(state.identity.CStr(), identity.CStr()) == 0)
                return state.slot.empty() ? ".as" : state.slot;
        return ".as";
    }

    // Every kept version whose documents read whole is listed on the
    // project page.
    void ExpectKeptListed()
    {
        const std::vector<std::string> listed = cKeptVersions(cGenString(Here().c_str())).List();
        for (const cSlot& slot : KeptSlots())
        {
            const std::string name = slot.name.substr(std::strlen("Kept/"));
            EXPECT_FALSE(VersionOf(slot.files) >= 0 && std::find(listed.begin(), listed.end(), name) == listed.end())
                << "the kept version '" << name << "', version " << VersionOf(slot.files) << " whole, is not listed; "
                << mStory << "\n"
                << Listing();
        }
    }

    // Every version whole under the sync tool's names alone is listed on
    // the project page, as a kept version is.
    void ExpectUnderToolsNamesListed()
    {
        const std::set<int> listed = ListedFromConflicts(*mHere);
        for (const int version : UnderToolsNames(*mHere))
            EXPECT_TRUE(listed.count(version))
                << "version " << version << ", whole under the sync tool's names, is not listed; " << mStory << "\n"
                << Listing();
    }

    // The slot the start's question offered: the auto-save, or the kept
    // version where no save reads, or the save its other answer opens, the
    // save before standing in for a last save that lacks a document.
    bool IsOffered(const std::string& slot, const cStartDecision& found, const cAnswer& answer) const
    {
        if (IsAutoSave(slot))
            return found.found == cStartDecision::eFound::kOffered && answer.offered == slot;
        if (IsKept(slot))
            return found.found == cStartDecision::eFound::kKeptOffered && slot == "Kept/" + found.kept;
        const eGeneration other = found.hasOtherAnswer ? found.otherAnswer : eGeneration::kLastSave;
        const bool lacking = FilesOf("").size() < std::size(kDocuments);
        return found.IsAsked() && found.hasOtherAnswer &&
               (slot == SuffixOf(other) || (slot == ".bak" && other == eGeneration::kLastSave && lacking));
    }

    // The newest version the disk tells whole was opened, offered by the
    // start's question, or named by the program's words; or a save newer
    // still, which the disk cannot tell whole, was opened or offered.
    void ExpectNewestMet(const cBeforeStart& before, const cAnswer& answer, const cStartDecision& found)
    {
        const int newest = before.newest;
        if (newest < 0 || (Run() && Opened() == mVersions[size_t(newest)].state))
            return;
        std::string slots;
        for (const std::string& slot : before.where.at(newest))
        {
            if (IsOffered(slot, found, answer) || NamesSlot(mWords, slot) || IsOfferedInstead(before, slot, answer))
                return;
            slots += " '" + slot + "'";
        }
        for (const std::string& slot : before.newer)
            if ((slot == answer.slot && OpenedAsItIs(slot)) || IsOffered(slot, found, answer))
                return;
        ADD_FAILURE() << "the newest version that reads whole, " << newest << " in" << slots
                      << ", neither opened, offered nor named; said: \"" << mWords << "\"; " << mStory << "\n"
                      << Listing();
    }

    // Of several whole auto-saves the start offers one made over the last
    // save as it is, or as its record names it, before one made over
    // another, then the one written last, which may share its second with
    // others: the one offered in place of the newest is whole and, where
    // the last save is whole, ranks as high.
    bool IsOfferedInstead(const cBeforeStart& before, const std::string& newest, const cAnswer& answer) const
    {
        if (!IsAutoSave(newest) || answer.offered.empty())
            return false;
        const int offered = VersionOf(SlotIn(before.files, answer.offered));
        const auto record = before.files.find(kRecords[0]);
        const int recorded =
            record != before.files.end() && mRecords.count(record->second) ? mRecords.at(record->second) : -1;
        const auto over = [&](const std::string& slot, int version) {
            const int madeOver = mVersions[size_t(version)].madeOver;
            return (slot == ".as" && !before.files.count(kAutoSaveManifest)) ||
                   (madeOver >= 0 && (madeOver == before.last || madeOver == recorded));
        };
        return offered >= 0 && (before.last < 0 || over(answer.offered, offered) || !over(newest, before.newest));
    }

    // What opened is what the slot holds: the version it is, or, where it
    // is none, no version on the disk.
    bool OpenedAsItIs(const std::string& slot) const
    {
        if (!Run())
            return false;
        if (const int version = VersionIn(slot); version >= 0)
            return Opened() == mVersions[size_t(version)].state;
        for (const auto& [version, slots] : OnTheDisk())
            if (Opened() == mVersions[size_t(version)].state)
                return false;
        return true;
    }

    // A kept version opened from the project page opens as the version its
    // documents are, or says it is not whole, or does not open; one that
    // reads whole, as it was kept, opens. One that is no one version opens
    // without words only where nothing could tell: kept from a mixture no
    // witness told, its record no longer as kept, or its documents changed
    // since so that its record names none of them as they are (a sync
    // brought all of another computer's kept version of the same name).
    void ExpectKeptOpenedWholeOrTold(const std::string& name)
    {
        const tFiles now = FilesIn(Here() + "/Kept/" + name, "");
        const int version = VersionOf(now);
        const auto as = mHere->keptAs.find(name);
        const bool recordAsKept = as != mHere->keptAs.end() &&
                                  Bytes("Kept/" + name + "/Save.manifest") == as->second.record;
        const bool asKept = recordAsKept && as->second.files == now;
        if (!Run())
        {
            EXPECT_FALSE(version >= 0 && asKept)
                << "the kept version '" << name << "', version " << version << " whole, did not open; said: \""
                << mWords << "\"; " << mStory << "\n"
                << Listing();
            return;
        }
        if (!Run()->GetLoadWarning().IsEmpty())
            return;
        if (version >= 0)
            EXPECT_TRUE(Opened() == mVersions[size_t(version)].state)
                << "the kept version '" << name << "', version " << version << ", opened as another; " << mStory << "\n"
                << Listing();
        else
            EXPECT_FALSE(recordAsKept && (asKept ? as->second.tellable : NamesSomeOtherwise(as->second.named, now)))
                << "the kept version '" << name << "', no one version, opened as whole with nothing said; " << mStory
                << "\n"
                << Listing();
    }

    // Which version each slot holds whole, "-" for none, "~" for files of
    // none: "[5 4 - k2 a6]" for the last save, the save before, an earlier
    // version's auto-save beside them, each kept version ("e3" for an
    // earlier version's ".kept" files) and each auto-save's folder; a story
    // tells it after each act.
    std::string Printout() const
    {
        std::string text = " [";
        for (const cSlot& slot : Slots())
        {
            const int version = VersionOf(slot.files);
            text += std::string(slot.name.empty() ? "" : " ") +
                    (IsKept(slot.name)           ? "k"
                     : slot.name == kEarlierKept ? "e"
                     : IsAutoSaved(slot.name)    ? "a"
                                                 : "") +
                    (version >= 0         ? std::to_string(version)
                     : slot.files.empty() ? "-"
                                          : "~");
        }
        return text + "]";
    }

    // Each file of the folder and the versions whose document it holds,
    // for a failure's words.
    std::string Listing() const
    {
        std::string text = "in " + Here() + ":\n";
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(Native(Here()), error))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string name = fs::relative(entry.path(), Native(Here())).string();
            const std::string bytes = ReadText(entry.path().string());
            text += name + ": " + std::to_string(bytes.size()) + " bytes";
            for (size_t v = 0; v < mVersions.size(); ++v)
                for (const auto& [document, written] : mVersions[v].files)
                    if (written == bytes && entry.path().filename().string().rfind(document, 0) == 0)
                        text += ", version " + std::to_string(v);
            if (name.find("manifest") != std::string::npos || name.find(".bnk") != std::string::npos ||
                name.find("declined") != std::string::npos)
                text += "\n" + bytes;
            text += "\n";
        }
        for (size_t v = 0; v < mVersions.size(); ++v)
            text += "version " + std::to_string(v) + " written at " + std::to_string(mVersions[v].written) +
                    (mVersions[v].madeOver >= 0 ? ", over " + std::to_string(mVersions[v].madeOver) : "") + "\n";
        return text;
    }

    void Hold(cProject& project, int content)
    {
        project.SetTranspose(TransposeOf(content));
        sequencer->SetTempo(TempoOf(content));
        kest->bank = vrx->bank = BankOf(content);
    }

    // ---------------------------------------------------------------- acts

    cBeforeStart BeforeStart() const
    {
        cBeforeStart before;
        before.versions = VersionsOnTheDisk();
        before.where = OnTheDisk();
        before.newest = Newest();
        before.last = VersionIn("");
        before.newer = NewerThan(before.newest);
        before.files = cStorySync::FilesOf(Here());
        before.sources = Sources();
        return before;
    }

    // A start: the decision, the user's answer, what opened, and what the
    // program said of it. The run stays open where a load opened
    // something.
    void Start()
    {
        mStory += " start";
        WaitOutTheQuietTime();
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            ;
        const cBeforeStart before = BeforeStart();
        const cStartDecision found = cStartDecision::Of(cGenString(Here().c_str()));
        mWords = found.problem.CStr();
        ExpectAutoSaveOffered(found);
        const cAnswer answer = OpenAsAnswered(found);
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            mWords += std::string(" ") + notice.CStr();
        mWords = Lower(mWords);
        if (Run())
            ExpectWholeOrTold(answer.slot, FilesOf(answer.slot));
        ExpectNotCalledDamaged(answer.opened);
        ExpectNewestMet(before, answer, found);
        ExpectKept(before.versions, {}, "a start");
        ExpectWroteNothing(before.files, answer);
        ExpectOthersKeptAside(before.files, answer);
        ExpectKeptListed();
        ExpectUnderToolsNamesListed();
        NoteKept(before.sources);
        MeetRun(answer);
    }

    // The user answers an offer either way, a notice with its one button;
    // an answer names the auto-save only where it was offered. An auto-save
    // that does not read opens the last save instead, told.
    cAnswer OpenAsAnswered(const cStartDecision& found)
    {
        cAnswer answer;
        answer.choice = found.IsChoice();
        const bool offered = found.found == cStartDecision::eFound::kOffered;
        if (offered)
            answer.offered = SlotOf(found.identity);
        // Where no save reads, the newest kept version is offered in its
        // place: its answer opens it.
        if (found.found == cStartDecision::eFound::kKeptOffered && Chance(2))
        {
            mStory += "(kept version)";
            answer.opened = eGeneration::kKept;
            answer.slot = "Kept/" + found.kept;
            Load(answer.opened, cGenString(found.kept.c_str()));
            return answer;
        }
        if (offered && (!answer.choice || Chance(2)))
        {
            answer.opened = eGeneration::kAutoSave;
            mStory += "(auto save)";
        }
        else if (found.IsAsked())
        {
            answer.opened = found.hasOtherAnswer ? found.otherAnswer : eGeneration::kLastSave;
            answer.declined = answer.choice;
            mStory += answer.opened == eGeneration::kSaveBefore ? "(save before)" : "(my last save)";
        }
        Load(answer.opened, offered ? found.identity : cAutoSave::tIdentity());
        if (!Run() && answer.opened == eGeneration::kAutoSave)
        {
            mStory += "(failed, my last save)";
            answer.opened = eGeneration::kLastSave;
            Load(answer.opened, cAutoSave::tIdentity());
        }
        answer.slot = answer.opened == eGeneration::kAutoSave ? answer.offered : SuffixOf(answer.opened);
        return answer;
    }

    // What the run met as it opened: the auto-save it took; the last save
    // it opened whole, itself or as the one the auto-save it took was made
    // over; and whether a record vouched for it.
    void MeetRun(const cAnswer& answer)
    {
        const bool took = Run() && answer.opened == eGeneration::kAutoSave;
        const int autoSave = took ? VersionIn(answer.slot) : -1;
        mHere->tookAutoSave = took ? FilesOf(answer.slot) : tFiles();
        mHere->tookSlot = took ? answer.slot : std::string();
        mHere->lastSave = -1;
        const int last = VersionIn("");
        if (Run() && last >= 0 && answer.opened == eGeneration::kLastSave && Opened() == mVersions[size_t(last)].state)
            mHere->lastSave = last;
        // Without its manifest, an auto-save is an earlier version's, made
        // over the last save as that version made it: nothing tells
        // otherwise.
        if (last >= 0 && took &&
            (!fs::exists(InFolder(ManifestIn(answer.slot))) ||
             (autoSave >= 0 && mVersions[size_t(autoSave)].madeOver == last)))
            mHere->lastSave = last;
        mHere->vouched = mHere->lastSave >= 0 && IsVouched(mHere->lastSave);
    }

    void Load(eGeneration generation, const cGenString& named)
    {
        Run() = std::make_unique<cProject>();
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        const bool loaded = Run()->Load(cGenString(Here().c_str()), generation, named) == eLoadResult::kLoaded;
        mTitle = Run()->GetLoadWarningTitle().CStr();
        mWords += std::string(" ") + mTitle + " " + Run()->GetLoadWarning().CStr();
        if (!loaded)
        {
            mWords += std::string(" ") + Run()->GetErrorText().CStr();
            Run().reset();
            return;
        }
        // A bank that did not load opens empty, and is saved so.
        kest->bank = kest->loadedBank.empty() ? "empty" : kest->loadedBank;
        vrx->bank = vrx->loadedBank.empty() ? "empty" : vrx->loadedBank;
    }

    // The project page's Load of a kept version, in place of what is open:
    // whole or told, and the run meets no save.
    void OpenKept()
    {
        const std::vector<std::string> kept = cKeptVersions(cGenString(Here().c_str())).List();
        if (!Run() || kept.empty())
            return;
        Close();
        const std::string name = kept[Pick(kept.size())];
        mStory += " open-kept(" + name.substr(name.size() - 2) + ")";
        const std::set<int> before = VersionsOnTheDisk();
        mWords.clear();
        Load(eGeneration::kKept, cGenString(name.c_str()));
        mWords = Lower(mWords);
        ExpectKeptOpenedWholeOrTold(name);
        ExpectKept(before, {}, "a kept version's load");
        cAnswer opened;
        opened.opened = eGeneration::kKept;
        opened.slot = "Kept/" + name;
        MeetRun(opened);
    }

    void Edit()
    {
        if (!Run() || mNextContent >= kMostContents)
            return;
        mStory += " edit";
        Hold(*Run(), mNextContent++);
        Run()->SetModified(true);
    }

    void Save()
    {
        if (!Run())
            return;
        mStory += " save";
        const std::set<int> before = VersionsOnTheDisk();
        const std::set<int> mayGo = MaySaveLetGo();
        const std::vector<cSource> sources = Sources();
        if (Run()->Save(Run()->GetPath(), eGeneration::kLastSave))
            WroteLastSave();
        ExpectKept(before, mayGo, "a Save");
        NoteKept(sources);
    }

    void WroteLastSave()
    {
        mHere->lastSave = SavedLast(Held());
        mHere->vouched = true;
        mHere->tookAutoSave.clear();
    }

    // A Save may let go of the save before only where the last save it
    // replaces is one the run opened whole or wrote, vouched for by a
    // record; and of the auto-save its run opened, which it stands in for,
    // where that is still the one beside the saves.
    std::set<int> MaySaveLetGo() const
    {
        std::set<int> mayGo = MayCloseLetGo();
        const int last = VersionIn("");
        if (last >= 0 && last == mHere->lastSave && mHere->vouched)
            mayGo.insert(VersionIn(".bak"));
        return mayGo;
    }

    // A close replaces only the auto-save its run opened.
    std::set<int> MayCloseLetGo() const
    {
        if (mHere->tookAutoSave.empty() || FilesOf(mHere->tookSlot) != mHere->tookAutoSave)
            return {};
        return {VersionIn(mHere->tookSlot)};
    }

    void SaveAs()
    {
        if (!Run() || mSavedAs || mHere != &mComputers[0])
            return;
        mStory += " save-as";
        const std::vector<cSlot> left = Slots();
        const std::string folder = Here() + "-2.prj";
        if (!Run()->Save(cGenString(folder.c_str()), eGeneration::kLastSave))
            return;
        const std::vector<cSlot> after = Slots();
        EXPECT_TRUE(std::equal(left.begin(), left.end(), after.begin(), after.end(),
                               [](const cSlot& a, const cSlot& b) { return a.name == b.name && a.files == b.files; }))
            << "Save As changed the folder it left; " << mStory;
        mSavedAs = true;
        mHere->folder = folder;
        mHere->keptAs.clear();
        mHere->notWritten.clear();
        mHere->strangers.clear();
        ForgetVersions();
        RemoveAfterLettingGo(mComputers[1].folder);
        mSync.Forget();
        WroteLastSave();
    }

    // The close: changes kept as an auto-save beside the last save (a
    // normal save for a project never saved).
    void Close()
    {
        if (!Run())
            return;
        mStory += " close";
        if (Run()->HasUnwrittenChanges() && !fs::exists(InFolder("Package.prj")))
        {
            Save();
            Run().reset();
            return;
        }
        const std::set<int> before = VersionsOnTheDisk();
        const std::set<int> mayGo = MayCloseLetGo();
        const std::vector<cSource> sources = Sources();
        if (Run()->HasUnwrittenChanges())
        {
            const int over = VersionIn("");
            const std::map<std::string, tFiles> autoSaves = AutoSaves();
            if (Run()->Save(Run()->GetPath(), eGeneration::kAutoSave))
                AutoSaved(WrittenSlot(autoSaves), Held(), over);
        }
        Run().reset();
        ExpectKept(before, mayGo, "a close");
        NoteKept(sources);
    }

    // A Save or a close's auto-save killed at a random step of its commit:
    // what it may let go is a Save's or a close's.
    void Kill()
    {
        if (!Run())
            return;
        cKill& kill = mHere->kill;
        kill.autoSave = Run()->HasUnwrittenChanges() && Chance(2);
        mStory += kill.autoSave ? " kill-close" : " kill-save";
        kill.before = VersionsOnTheDisk();
        kill.allows = kill.autoSave ? MayCloseLetGo() : MaySaveLetGo();
        kill.over = VersionIn("");
        kill.files = WrittenBy();
        kill.autoSaves = AutoSaves();
        kill.sources = Sources();
        const int step = std::uniform_int_distribution<int>(1, 8)(mRandom);
        KillHarness::RunKilledAtStep(step, [&] {
            return Run()->Save(Run()->GetPath(), kill.autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
        });
        kill.state = Held();
        Run().reset();
        kill.killed = true;
    }

    // A save killed after its journal is finished by the next start: its
    // allowances hold for both.
    void FinishKill()
    {
        cKill& kill = mHere->kill;
        if (!kill.killed)
            return;
        kill.killed = false;
        WaitOutTheQuietTime();
        FinishInterruptedCommit(Native(Here()).c_str());
        // Only a save that landed changed the files it writes.
        if (const std::string slot = WrittenSlot(kill.autoSaves); kill.autoSave && !slot.empty())
            AutoSaved(slot, kill.state, kill.over);
        if (!kill.autoSave && WrittenBy() != kill.files)
            SavedLast(kill.state);
        ExpectKept(kill.before, kill.allows, "a killed save and the start that finished it");
        NoteKept(kill.sources);
    }

    // The files a Save writes where it lands: its documents and its
    // record.
    tFiles WrittenBy() const
    {
        tFiles files = FilesOf("");
        files["record"] = Bytes(kRecords[0]);
        return files;
    }

    // Where no lock tells whether a journal's writer is gone, the next start
    // comes after the quiet time.
    void WaitOutTheQuietTime()
    {
        const std::string journal = InFolder(kCommitJournalName);
        if (!AnotherRunsLockIsSeen() && fs::exists(journal))
            DateScratchFile(journal,
                            fs::file_time_type::clock::now() - std::chrono::seconds(kTemporaryQuietSeconds + 1));
    }

    // -------------------------------------------------------------- faults

    // One fault between runs. What it changes is no act of the program's:
    // a version it takes is no loss of the program's, here or where the
    // sync brings its changes.
    void Fault()
    {
        const size_t kind = Pick(13);
        if (kind == 3 || kind == 4)
        {
            Sync();
            return;
        }
        AsAFault([&] {
            switch (kind)
            {
            case 0:
                SaveAsAnEarlierVersion();
                break;
            case 1:
                MarkAsAnEarlierVersion();
                break;
            case 2:
                KeptAsAnEarlierVersion();
                break;
            case 5:
                FaultAKeptVersion();
                break;
            case 6:
                AutoSaveAsAnEarlierVersion();
                break;
            default:
                FaultAFile();
                break;
            }
        });
    }

    template <class tFault>
    void AsAFault(tFault&& fault)
    {
        const tFiles files = cStorySync::FilesOf(Here());
        const std::set<int> versions = VersionsOnTheDisk();
        fault();
        NotWritten(*mHere, files, versions);
    }

    // The computer's files changed since they were as given, and the
    // versions it held then, by no act of the program's.
    void NotWritten(cComputer& computer, const tFiles& files, const std::set<int>& versions)
    {
        const tFiles now = cStorySync::FilesOf(computer.folder);
        for (const tFiles* each : {&files, &now})
            for (const auto& [name, bytes] : *each)
                if (!files.count(name) || !now.count(name) || files.at(name) != now.at(name))
                    computer.notWritten[name] = cStorySync::StateOf(computer.folder, name);
        const std::set<int> after = VersionsOn(computer);
        Left(computer, versions, after, "a fault");
        for (const int version : versions)
            if (!after.count(version))
                mTaken.insert(version);
    }

    // A fault to one file of the folder: a document of a slot that holds a
    // version whole (one document of a version at most, until the program
    // writes it again, as a version two faults have mixed is one no
    // witness can tell from a whole save), or a record or manifest.
    void FaultAFile()
    {
        std::vector<std::string> files;
        std::vector<std::string> slots = AutoSavedSlots();
        slots.insert(slots.begin(), std::begin(kSuffixes), std::end(kSuffixes));
        for (const std::string& slot : slots)
            if (VersionIn(slot) >= 0)
                for (const char* document : kDocuments)
                    files.push_back(DocumentIn(slot, document));
        for (const char* witness : kWitnesses)
            if (fs::is_regular_file(InFolder(witness)))
                files.push_back(witness);
        for (const std::string& slot : AutoSavedSlots())
            if (fs::is_regular_file(InFolder(ManifestIn(slot))))
                files.push_back(ManifestIn(slot));
        if (files.empty())
            return;
        const std::string name = files[Pick(files.size())];
        const std::string path = InFolder(name);
        std::string bytes = ReadText(path);
        switch (Pick(6))
        {
        case 0:
            mStory += " cut(" + name + ")";
            bytes.resize(Pick(bytes.size() + 1));
            WriteText(path, bytes);
            return;
        case 1:
            mStory += " zero(" + name + ")";
            bytes.assign(bytes.size(), '\0');
            WriteText(path, bytes);
            return;
        case 2:
            mStory += " byte(" + name + ")";
            if (!bytes.empty())
                bytes[Pick(bytes.size())] ^= char(1 + Pick(255));
            WriteText(path, bytes);
            return;
        case 3:
            if (!fs::exists(path + ".bak"))
                return;
            mStory += " put-back(" + name + ")";
            bytes = ReadText(path + ".bak");
            break;
        case 4:
            if (!CopyFromAnotherSave(name, bytes))
                return;
            break;
        default:
            mStory += " delete(" + name + ")";
            fs::remove(path);
            return;
        }
        cStorySync::Replace(path, bytes);
    }

    // The same document, or record, of another version of the project.
    bool CopyFromAnotherSave(const std::string& name, std::string& bytes)
    {
        const bool record = name.find("manifest") != std::string::npos;
        if (record ? mRecords.empty() : mVersions.empty())
            return false;
        if (record)
            bytes = std::next(mRecords.begin(), long(Pick(mRecords.size())))->first;
        else
        {
            const tFiles& version = mVersions[Pick(mVersions.size())].files;
            const std::string leaf = name.substr(name.rfind('/') + 1);
            const auto found = version.find(leaf.substr(0, leaf.find('.', leaf.find('.') + 1)));
            if (found == version.end())
                return false;
            bytes = found->second;
        }
        mStory += " copy(" + name + ")";
        return true;
    }

    // A kept version damaged as a sync or a restore of part of it leaves
    // it: a document cut short or missing, every document gone but its
    // record, or its record cut short.
    void FaultAKeptVersion()
    {
        std::vector<cSlot> kept = KeptSlots();
        if (kept.empty())
            return;
        // Most often one whose version a save or the auto-save holds too,
        // which the next keep of that version must not take for whole.
        std::set<int> live = {VersionIn(""), VersionIn(".bak")};
        for (const std::string& slot : AutoSaveSlots())
            live.insert(VersionIn(slot));
        std::vector<cSlot> alsoLive;
        std::copy_if(kept.begin(), kept.end(), std::back_inserter(alsoLive), [&](const cSlot& slot) {
            return VersionOf(slot.files) >= 0 && live.count(VersionOf(slot.files));
        });
        if (!alsoLive.empty() && !Chance(3))
            kept = alsoLive;
        const cSlot& slot = kept[Pick(kept.size())];
        const std::string folder = InFolder(slot.name);
        mStory += " " + slot.name.substr(slot.name.size() - 2) + ":";
        if (Chance(4))
        {
            mStory += "record-alone";
            for (const auto& [document, bytes] : slot.files)
                fs::remove(folder + "/" + document);
            return;
        }
        if (slot.files.empty() || Chance(5))
        {
            mStory += "cut(Save.manifest)";
            const std::string record = ReadText(folder + "/Save.manifest");
            cStorySync::Replace(folder + "/Save.manifest", record.substr(0, Pick(record.size() + 1)));
            return;
        }
        const auto document = std::next(slot.files.begin(), long(Pick(slot.files.size())));
        if (Chance(2))
        {
            mStory += "delete(" + document->first + ")";
            fs::remove(folder + "/" + document->first);
            return;
        }
        mStory += "cut(" + document->first + ")";
        cStorySync::Replace(folder + "/" + document->first, document->second.substr(0, Pick(document->second.size())));
    }

    // An earlier version saved the project: each document replaced,
    // the one it replaced becoming its ".bak", and no record written: the
    // records stay as they were, as does the auto-save. Its documents are
    // this program's, written elsewhere.
    void SaveAsAnEarlierVersion()
    {
        if (!fs::exists(InFolder("Package.prj")) || mNextContent >= kMostContents)
            return;
        mStory += " earlier-save";
        const std::string scratch = "User/Projects/Earlier.prj";
        auto earlier = std::make_unique<cProject>();
        earlier->NewDefault(cGenString(scratch.c_str()), 0);
        Hold(*earlier, mNextContent++);
        ASSERT_TRUE(earlier->Save(cGenString(scratch.c_str()), eGeneration::kLastSave));
        const cState state = Held(*earlier);
        const tFiles files = FilesIn(scratch, "");
        earlier.reset();
        RemoveAfterLettingGo(scratch);
        for (const auto& [document, bytes] : files)
        {
            if (fs::exists(InFolder(document)))
                fs::rename(InFolder(document), InFolder(document + ".bak"));
            WriteText(InFolder(document), bytes);
        }
        Wrote(files, state);
    }

    // An earlier version closed the project with changes: its auto-save
    // beside the documents, each document's ".as" and the manifest put in
    // place over an earlier one's, made over the last save as it is, the
    // decline mark of the one it replaced gone. Now and then a sync tool's
    // conflict copy of one of its files lies beside it, left from when two
    // computers' earlier versions both wrote it. Its files are this
    // program's, written elsewhere.
    void AutoSaveAsAnEarlierVersion()
    {
        if (!fs::exists(InFolder("Package.prj")) || mNextContent >= kMostContents)
            return;
        const std::string scratch = "User/Projects/Earlier.prj";
        RemoveAfterLettingGo(scratch);
        for (const auto& [name, bytes] : cStorySync::FilesOf(Here()))
            if (name.find('/') == std::string::npos && !IsAutoSaveFile(name))
                WriteText(Native(scratch + "/" + name), bytes);
        auto earlier = std::make_unique<cProject>();
        if (earlier->Load(cGenString(scratch.c_str())) != eLoadResult::kLoaded)
        {
            earlier.reset();
            RemoveAfterLettingGo(scratch);
            return;
        }
        mStory += " earlier-close";
        Hold(*earlier, mNextContent++);
        earlier->SetModified(true);
        const tFiles before = cStorySync::FilesOf(scratch);
        ASSERT_TRUE(earlier->Save(cGenString(scratch.c_str()), eGeneration::kAutoSave))
            << earlier->GetErrorText().CStr();
        const cState state = Held(*earlier);
        earlier.reset();
        tFiles files;
        std::string manifest;
        for (const auto& [name, bytes] : cStorySync::FilesOf(scratch))
        {
            const std::string leaf = name.substr(name.rfind('/') + 1);
            if (before.count(name) && before.at(name) == bytes)
                continue;
            if (leaf == kAutoSaveManifest)
                manifest = bytes;
            else if (leaf.size() > 3 && leaf.compare(leaf.size() - 3, 3, ".as") == 0)
                files[leaf.substr(0, leaf.size() - 3)] = bytes;
        }
        RemoveAfterLettingGo(scratch);
        for (const auto& [document, bytes] : files)
            cStorySync::Replace(InFolder(document + ".as"), bytes);
        cStorySync::Replace(InFolder(kAutoSaveManifest), manifest);
        std::error_code none;
        fs::remove(InFolder(kDeclineMark), none);
        const int over = VersionIn("");
        const int version = Wrote(files, state);
        mVersions[size_t(version)].madeOver = over;
        mManifests[manifest] = version;
        if (Chance(3))
            LeaveAConflictCopy(files);
    }

    // A sync tool's conflict copy of one of an earlier version's auto-save
    // files beside it: another version's document, or its manifest.
    void LeaveAConflictCopy(const tFiles& files)
    {
        const auto document = std::next(files.begin(), long(Pick(files.size() + 1)));
        const std::string name = document == files.end() ? kAutoSaveManifest : document->first + ".as";
        std::string bytes = document == files.end() ? Bytes(kAutoSaveManifest) + "\n" : document->second + "\n";
        for (const cVersion& version : mVersions)
            if (document != files.end() && version.files.count(document->first) &&
                version.files.at(document->first) != document->second)
                bytes = version.files.at(document->first);
        const std::string copy = mSync.ConflictName(name, Here(), Here(), mRandom);
        WriteText(InFolder(copy), bytes);
        mStory += "(copy '" + copy + "')";
        mConflictCopies.insert(copy);
        mHere->strangers[copy] = bytes;
    }

    // A decline mark as earlier versions wrote it: naming the auto-save
    // and the save chosen over it, the auto-save alone, or nothing. It
    // declines nothing now.
    void MarkAsAnEarlierVersion()
    {
        if (!fs::exists(InFolder("Package.prj.as")))
            return;
        const std::string identity = IdentityIn(kAutoSaveManifest);
        switch (Pick(4))
        {
        case 0:
            mStory += " mark(empty)";
            WriteText(InFolder(kDeclineMark), "");
            break;
        case 1:
            mStory += " mark(identity)";
            WriteText(InFolder(kDeclineMark), identity + "\n");
            break;
        default:
        {
            const bool before = Chance(2);
            mStory += before ? " mark(for save before)" : " mark(for last save)";
            WriteText(InFolder(kDeclineMark), identity + "\nfor\t" + IdentityIn(kRecords[before ? 1 : 0]) + "\n");
            break;
        }
        }
    }

    // The "id" line of a record or manifest, empty where it has none.
    std::string IdentityIn(const std::string& name) const
    {
        const std::string bytes = Bytes(name);
        const size_t line = bytes.find("\nid\t");
        return line == std::string::npos ? std::string()
                                         : bytes.substr(line + 4, bytes.find('\n', line + 4) - line - 4);
    }

    // An earlier version kept the last save aside beside it, as it was,
    // with its record: each file under its name plus ".kept".
    void KeptAsAnEarlierVersion()
    {
        if (fs::exists(InFolder(std::string("Package.prj") + kEarlierKept)) || FilesOf("").empty())
            return;
        mStory += " earlier-kept";
        for (const auto& [document, bytes] : FilesOf(""))
            WriteText(InFolder(document + kEarlierKept), bytes);
        if (fs::is_regular_file(InFolder(kRecords[0])))
            WriteText(InFolder(kEarlierKeptRecord), Bytes(kRecords[0]));
    }

    // The project is opened, edited, saved and closed on the other
    // computer too, the two folders kept alike by a sync: what changed here
    // goes there, the run there, now and then one here too before the sync
    // meets, what each wrote goes to the other, a file at a time, with
    // starts and the acts of their runs between the arrivals; then the sync
    // runs on until the two copies have met, and every version is whole on
    // one computer or the other.
    void Sync()
    {
        if (mNextContent >= kMostContents)
            return;
        mStory += " sync(";
        if (!fs::exists(Native(mComputers[1].folder)))
            CopyToOther();
        Bring(mComputers[0], mComputers[1], "there", true);
        On(mComputers[1], [&] { RunWhileApart("there"); });
        if (Chance(3))
            On(mComputers[0], [&] { RunWhileApart("here"); });
        Bring(mComputers[1], mComputers[0], "here", true);
        Bring(mComputers[0], mComputers[1], "there", true);
        if (Chance(2))
            On(mComputers[1], [&] {
                mStory += " there:";
                Start();
                Close();
            });
        Meet("a sync");
        mStory += ")";
    }

    // Another computer's copy of the folder, as a sync first makes it.
    void CopyToOther()
    {
        mStory += " copy-to-other";
        RemoveAfterLettingGo(mComputers[1].folder);
        mSync.Begin(Here(), mComputers[1].folder);
        mComputers[1].keptAs = mHere->keptAs;
        mComputers[1].strangers = mHere->strangers;
        mComputers[1].notWritten.clear();
    }

    // The sync carries what is left each way, nothing opened meanwhile,
    // until the two copies have met; then every version either held whole
    // is whole on one of them.
    void Meet(const std::string& when)
    {
        if (HasFailure())
            return;
        if (fs::exists(Native(mComputers[1].folder)))
        {
            for (int round = 0; round < 3 && !mSync.HaveMet(mComputers[0].folder, mComputers[1].folder); ++round)
            {
                Bring(mComputers[0], mComputers[1], "there", false);
                Bring(mComputers[1], mComputers[0], "here", false);
            }
            EXPECT_TRUE(mSync.HaveMet(mComputers[0].folder, mComputers[1].folder))
                << "the two copies never met; " << mStory;
        }
        ExpectWholeOnAComputer(when);
    }

    // What one computer changed since the two last met arrives at the
    // other a file at a time; where work goes on there meanwhile, a start,
    // or the next act of the run it opened, falls between two arrivals now
    // and then, and a run still open when the last file has come closes.
    void Bring(cComputer& from, cComputer& to, const char* where, bool work)
    {
        const bool byName = Chance(3);
        const std::vector<std::string> names = mSync.Changes(from.folder, byName, mRandom);
        if (names.empty())
            return;
        mStory += std::string(" to-") + where + (byName ? "(by name):" : ":");
        // What the folder holds whole, as each arrival leaves it.
        std::set<int> whole = VersionsOn(to);
        for (size_t i = 0; i < names.size() && !HasFailure(); ++i)
        {
            whole = Arrive(from, to, names[i], whole);
            if (work && i + 1 < names.size() && Chance(4))
            {
                On(to, [&] {
                    mStory += Printout();
                    WorkWhileSyncing();
                });
                whole = VersionsOn(to);
            }
        }
        if (work && to.run)
            On(to, [&] { Close(); });
    }

    // One file from one computer to the other, which held the versions
    // before whole; those it holds after. What a fault changed, or a
    // save's or a kept version's files both computers wrote since they last
    // met, the sync mixes or makes conflict copies of as any sync does: a
    // version it takes so is none of the program's losses. An auto-save's
    // files are their writer's alone: what the sync does to them where two
    // computers wrote one is.
    std::set<int> Arrive(cComputer& from, cComputer& to, const std::string& name, const std::set<int>& before)
    {
        const std::optional<std::string> slot = SlotOfFile(name);
        const bool shared = slot && !IsAutoSave(*slot);
        const bool merged = shared && WroteSinceMet(to, *slot);
        const int fromSlot = slot ? VersionOn(from, *slot) : -1;
        const int toSlot = slot ? VersionOn(to, *slot) : -1;
        const bool faultedThere = IsAsAFaultLeftIt(from, name), faultedHere = IsAsAFaultLeftIt(to, name);
        const cStorySync::sArrival arrival = mSync.Bring(name, from.folder, to.folder, mRandom);
        const cStorySync::tState now = cStorySync::StateOf(to.folder, name);
        mStory += " " + name + (arrival.conflict ? "(both wrote it)" : "");
        const std::set<int> after = VersionsOn(to);
        Left(to, before, after, "the arrival of '" + name + "'" + (faultedThere ? ", a fault's" : ""));
        const bool faulted = faultedThere || (arrival.conflict && faultedHere);
        const bool settled = faulted || (arrival.conflict && shared);
        if (settled || merged)
        {
            // A fault's are taken; the sync's mixing of one save both
            // computers wrote leaves each whole under its names, or not at
            // all: ExpectWholeOnAComputer tells which.
            std::set<int>& gone = faulted ? mTaken : mMixed;
            for (const int version : before)
                if (!after.count(version))
                    gone.insert(version);
            if (merged)
                gone.insert({fromSlot, toSlot});
            else if (!arrival.copy.empty())
                gone.insert(arrival.keptHere ? fromSlot : toSlot);
        }
        if (settled)
            to.notWritten[name] = now;
        else
            to.notWritten.erase(name);
        if (!arrival.copy.empty())
        {
            mStory += "(copy '" + arrival.copy + "')";
            mConflictCopies.insert(arrival.copy);
            to.strangers[arrival.copy] = *cStorySync::StateOf(to.folder, arrival.copy);
        }
        if (mConflictCopies.count(name))
        {
            if (now)
                to.strangers[name] = *now;
            else
                to.strangers.erase(name);
        }
        const std::string kept = KeptFolderOf(name);
        if (!kept.empty() && from.keptAs.count(kept) && !to.keptAs.count(kept))
            to.keptAs[kept] = from.keptAs.at(kept);
        if (!kept.empty() && !fs::exists(Native(to.folder + "/Kept/" + kept)))
            to.keptAs.erase(kept);
        return after;
    }

    static bool IsAsAFaultLeftIt(const cComputer& computer, const std::string& name)
    {
        const auto marked = computer.notWritten.find(name);
        return marked != computer.notWritten.end() && marked->second == cStorySync::StateOf(computer.folder, name);
    }

    // The slot a file of the folder is a document of; none for a record, a
    // manifest, a mark or a conflict copy.
    static std::optional<std::string> SlotOfFile(const std::string& name)
    {
        const size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        std::vector<std::string> slots = {folder};
        if (folder.empty())
            slots = {"", ".bak", ".as", kEarlierKept};
        else if (!IsAutoSaved(folder) && (!IsKept(folder) || folder.find('/', 5) != std::string::npos))
            return std::nullopt;
        for (const std::string& slot : slots)
            for (const char* document : kDocuments)
                if (name == DocumentIn(slot, document))
                    return slot;
        return std::nullopt;
    }

    int VersionOn(cComputer& computer, const std::string& slot)
    {
        int version = -1;
        On(computer, [&] { version = VersionIn(slot); });
        return version;
    }

    // The computer wrote a document of the slot since the two copies met.
    bool WroteSinceMet(const cComputer& computer, const std::string& slot) const
    {
        for (const char* document : kDocuments)
        {
            const cStorySync::tState bytes = cStorySync::StateOf(computer.folder, DocumentIn(slot, document));
            if (bytes && bytes != mSync.MetAs(DocumentIn(slot, document)))
                return true;
        }
        return false;
    }

    // Between two arrivals: a start, or the next act of the run one opened,
    // which may stay open for the files still to come.
    void WorkWhileSyncing()
    {
        if (!Run())
            Start();
        if (Run() && Chance(4))
        {
            Edit();
            if (Chance(2))
                Save();
        }
        if (Chance(2))
            Close();
    }

    // The user on one computer, the other's changes not come, opens the
    // project as the start offers it, works on it, and closes it.
    void RunWhileApart(const char* where)
    {
        mStory += std::string(" ") + where + "{";
        Start();
        for (int act = 0, acts = 1 + int(Pick(3)); act < acts && Run() && !HasFailure(); ++act)
        {
            switch (Pick(6))
            {
            case 0:
                Save();
                break;
            case 1:
                Kill();
                break;
            case 2:
                OpenKept();
                break;
            default:
                Edit();
                break;
            }
        }
        Close();
        FinishKill();
        if (Chance(4))
            AsAFault([&] { AutoSaveAsAnEarlierVersion(); });
        mStory += Printout() + "}";
    }

    template <class tAct>
    void On(cComputer& computer, tAct&& act)
    {
        cComputer* const was = mHere;
        mHere = &computer;
        act();
        mHere = was;
    }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }
    bool Chance(int in) { return Pick(size_t(in)) == 0; }

    // One story: a new project's first save, then runs of acts, a fault or
    // two between them.
    void Tell(uint64_t seed)
    {
        mRandom.seed(seed);
        mSeed = seed;
        mStory = "story " + std::to_string(seed) + ":";
        mComputers[0] = cComputer();
        mComputers[0].folder = "User/Projects/Story.prj";
        mComputers[1] = cComputer();
        mComputers[1].folder = "User/Projects/Elsewhere.prj";
        mHere = &mComputers[0];
        mSync.Forget();
        mSync.Use(Chance(2) ? cStorySync::eConflictNames::kStamped : cStorySync::eConflictNames::kDated);
        ForgetVersions();
        mClock = 0;
        mNextContent = 0;
        mSavedAs = false;
        RemoveAfterLettingGo(Here());
        RemoveAfterLettingGo(Here() + "-2.prj");
        RemoveAfterLettingGo(mComputers[1].folder);
        Run() = std::make_unique<cProject>();
        Run()->NewDefault(cGenString(Here().c_str()), 0);
        Hold(*Run(), mNextContent++);
        ASSERT_TRUE(Run()->Save(cGenString(Here().c_str()), eGeneration::kLastSave)) << Run()->GetErrorText().CStr();
        WroteLastSave();
        for (int run = 0; run < 6 && !HasFailure(); ++run)
        {
            for (int act = 0, acts = 1 + int(Pick(5)); act < acts && Run(); ++act)
                Act();
            Close();
            FinishKill();
            mStory += Printout();
            if (!fs::exists(Native(mComputers[1].folder)) && Chance(6))
                CopyToOther();
            for (int fault = 0, faults = int(Pick(3)); fault < faults && !HasFailure(); ++fault)
                Fault();
            mStory += Printout();
            Start();
            mStory += Printout();
        }
        mComputers[0].run.reset();
        if (!HasFailure())
            Meet("the story's end");
    }

    // A folder of no version the model knows: Save As's, a story's.
    void ForgetVersions()
    {
        mVersions.clear();
        mRecords.clear();
        mManifests.clear();
        mLetGo.clear();
        mTaken.clear();
        mMixed.clear();
        mWhereLeft.clear();
        mToldShared.clear();
        mConflictCopies.clear();
    }

    void Act()
    {
        switch (Pick(9))
        {
        case 0:
        case 1:
        case 2:
            Edit();
            break;
        case 3:
        case 4:
            Save();
            break;
        case 5:
            SaveAs();
            break;
        case 6:
            Kill();
            break;
        case 7:
            OpenKept();
            break;
        default:
            Edit();
            Close();
            break;
        }
    }

    std::mt19937_64 mRandom;
    std::string mStory;
    // This computer's copy, the other's, and the one acted on.
    cComputer mComputers[2];
    cComputer* mHere = &mComputers[0];
    cStorySync mSync;
    std::vector<cVersion> mVersions;
    int mClock = 0;
    // The records and auto-save manifests the program wrote, by their
    // bytes: the version each was written with.
    std::map<std::string, int> mRecords;
    std::map<std::string, int> mManifests;
    // The versions an act let go as it may, and those a fault or the sync
    // settling a conflict took: no one's to keep any more.
    std::set<int> mLetGo, mTaken;
    // The versions the sync mixed or made conflict copies of where both
    // computers wrote one save: a loss only where one stands whole under
    // the tool's names and the program does not list it.
    std::set<int> mMixed;
    // The versions a story found whole under the tool's names alone, each
    // once, listed as the program found them: what the stories met.
    std::set<std::pair<uint64_t, int>> mUnderToolsNames;
    uint64_t mSeed = 0;
    std::map<int, std::string> mWhereLeft;
    std::set<std::string> mToldShared;
    // The names of the conflict copies the sync made.
    std::set<std::string> mConflictCopies;
    // What the start said: its question, the load's warning, the bar.
    std::string mWords;
    std::string mTitle;
    int mNextContent = 0;
    bool mSavedAs = false;
};
} // namespace

// The seed of the stories is read whole, all 64 bits of it, or refused: a
// seed past 2^31 - 1 once ran the stories of seed 1.
TEST(SaveStorySeedTest, ASeedIsReadWholeOrRefused)
{
    const struct
    {
        const char* text;
        std::optional<uint64_t> seed;
    } cases[] = {
        {"1", 1},
        {"798957265", 798957265},
        {"2147483648", 2147483648ull},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12x", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ParseSeed(each.text), each.seed) << "'" << each.text << "'";
}

// Stories from a seed: every act of the program keeps what reads, every
// start writes nothing unasked, opens a version whole or says it is not,
// and opens, offers or names the newest version that reads whole. The
// stories are dealt to kStoryParts tests, the n-th story to part n modulo
// their number, so that a run's tests (one process) tell them all, and a
// test entry of each part shares a slow build's cores.
constexpr int kStoryParts = 6;

class SaveStoryTest : public cSaveStoryFixture, public testing::WithParamInterface<int>
{
};

TEST_P(SaveStoryTest, NoActLetsAVersionThatReadsGoAndEveryStartOpensOffersOrNamesTheNewest)
{
    const char* seedText = std::getenv("QUIL_STORY_SEED");
    const char* countText = std::getenv("QUIL_STORY_COUNT");
    const std::optional<uint64_t> seed = seedText ? ParseSeed(seedText) : 1;
    const std::optional<uint64_t> count = countText ? ParseSeed(countText) : 60;
    ASSERT_TRUE(seed) << "QUIL_STORY_SEED='" << seedText << "' is no seed: a whole number from 0 to 2^64 - 1";
    ASSERT_TRUE(count && *count > 0) << "QUIL_STORY_COUNT='" << countText << "' is no count of stories";
    const int part = GetParam();
    uint64_t told = 0;
    for (uint64_t story = uint64_t(part); story < *count && !HasFailure(); story += kStoryParts, ++told)
        Tell(*seed + story);
    std::printf("[ STORIES  ] %" PRIu64 " stories from seed %" PRIu64 ", part %d of %d; %zu versions whole under "
                "the sync tool's names alone\n",
                told, *seed, part + 1, kStoryParts, mUnderToolsNames.size());
}

INSTANTIATE_TEST_SUITE_P(Part, SaveStoryTest, testing::Range(0, kStoryParts));
} // namespace ProjectTest::SaveStoryTests
