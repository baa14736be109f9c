#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "base/StaleTemporaries.h"
#include "base/StatusNotice.h"
#include "project/AutoSave.h"
#include "project/KeptVersions.h"

// Random stories of one project folder: a user's acts (an edit, Save, Save
// As, a close, each answer at the start, a kept version opened from the
// project page, a kill at a random step of a save or a close) and faults to
// its files between the runs: a file cut short, zeroed, a byte changed, put
// back from its ".bak", copied from another save, deleted; a save of
// another copy of the project arriving file by file, with starts between
// the arrivals, as a sync brings it; a save as an earlier version wrote
// it, without a record; a decline mark that names no save.
//
// The oracle is the test's own model: every version the program wrote
// whole (its documents' bytes, what they hold, when it was last written),
// the records and auto-save manifests it wrote with them, and the user's
// answers that declined an auto-save. Each slot of the folder (the last
// save, the save before, the auto-save, each kept version) is read from the
// disk and held to the model's versions. Against it, every act of the
// program is checked: nothing that reads leaves the disk unless the act
// may let it go; and every start opens one version whole or says it is
// not, calls no whole save damaged, and opens, offers or names the newest
// version that reads whole. QUIL_STORY_SEED picks the stories
// (scripts/fuzz gives a random one), QUIL_STORY_COUNT how many.
namespace ProjectTest::SaveStoryTests
{
namespace
{
namespace fs = std::filesystem;

const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
// The suffixes of the versions beside the documents: the last save, the
// save before, the auto-save.
const char* const kSuffixes[] = {"", ".bak", ".as"};
const char* const kRecords[] = {"Save.manifest", "Save.manifest.bak"};
constexpr const char* kAutoSaveManifest = "AutoSave.manifest";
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

// A place in the folder that holds a version: the last save (""), the save
// before (".bak"), the auto-save (".as") or a kept version ("Kept/<name>").
struct cSlot
{
    std::string name;
    tFiles files;
};

// The user chose a save over an auto-save, and that save opened whole: the
// files of both, and the mark the program wrote.
struct cDecline
{
    tFiles autoSave;
    tFiles chosen;
    std::string mark;
};

// A content of the project, told by each of its documents.
int32_t TransposeOf(int content) { return content % 23 - 11; }
float TempoOf(int content) { return 60.0f + float(content); }
std::string BankOf(int content) { return "bank " + std::to_string(content); }

int EnvOr(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsKept(const std::string& slot) { return slot.rfind("Kept/", 0) == 0; }

// The words that name a slot where the program speaks of it.
bool NamesSlot(const std::string& words, const std::string& slot)
{
    if (IsKept(slot))
        return words.find("kept version") != std::string::npos;
    if (slot == ".as")
        return words.find("auto-save") != std::string::npos || words.find("auto save") != std::string::npos;
    return words.find(slot == ".bak" ? "save before" : "last save") != std::string::npos;
}

class SaveStoryTest : public cProjectFixture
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

    std::string InFolder(const std::string& name) const { return Native(mFolder + "/" + name); }
    tFiles FilesOf(const std::string& suffix) const { return FilesIn(mFolder, suffix); }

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
                                 FilesIn(mFolder + "/" + cKeptVersions::kFolderName + "/" + name, "")});
        }
        std::sort(slots.begin(), slots.end(), [](const cSlot& a, const cSlot& b) { return a.name < b.name; });
        return slots;
    }

    std::vector<cSlot> Slots() const
    {
        std::vector<cSlot> slots;
        for (const char* suffix : kSuffixes)
            slots.push_back({suffix, FilesOf(suffix)});
        for (cSlot& kept : KeptSlots())
            slots.push_back(std::move(kept));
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
    int VersionIn(const std::string& suffix) const { return VersionOf(FilesOf(suffix)); }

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

    // A close's auto-save landed, made over the last save as it was, with
    // its manifest.
    void AutoSaved(const cState& state, int over)
    {
        const int version = Wrote(FilesOf(".as"), state);
        if (version < 0)
            return;
        mVersions[size_t(version)].madeOver = over;
        mManifests.insert(Bytes(kAutoSaveManifest));
    }

    // A record the program wrote for the version stands in the folder.
    bool IsVouched(int version) const
    {
        for (const char* record : kRecords)
        {
            const auto found = mRecords.find(Bytes(record));
            if (fs::is_regular_file(InFolder(record)) && found != mRecords.end() && found->second == version)
                return true;
        }
        return false;
    }

    // The user's decline still stands as it was answered: its mark as the
    // program wrote it, its auto-save there, and the save chosen there.
    bool IsDeclineStanding() const
    {
        return !mDecline.autoSave.empty() && fs::is_regular_file(InFolder(kDeclineMark)) &&
               Bytes(kDeclineMark) == mDecline.mark && FilesOf(".as") == mDecline.autoSave &&
               (FilesOf("") == mDecline.chosen || FilesOf(".bak") == mDecline.chosen);
    }

    static eGeneration GenerationOf(const std::string& suffix)
    {
        return suffix == ".as"    ? eGeneration::kAutoSave
               : suffix == ".bak" ? eGeneration::kSaveBefore
                                  : eGeneration::kLastSave;
    }

    // The save or auto-save is no version, yet every document is there and
    // no witness on the disk could tell it from a whole one: the program
    // can only take it for whole.
    bool PassesForWhole(const std::string& suffix) const
    {
        const tFiles files = FilesOf(suffix);
        return files.size() == std::size(kDocuments) && VersionOf(files) < 0 &&
               !CouldBeTold(GenerationOf(suffix), files);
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
    // program takes it for the latter.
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

    // The newest version on the disk that reads whole, but one the user
    // declined and a save the disk cannot tell whole; -1 for none.
    int Newest() const
    {
        int newest = -1;
        const bool declined = IsDeclineStanding();
        for (const auto& [version, slots] : OnTheDisk())
        {
            const bool tellable = std::any_of(slots.begin(), slots.end(), [&](const std::string& slot) {
                return slot == ".as" || IsKept(slot) || !IsNamedOtherwiseByItsRecord(slot);
            });
            if (tellable && !(declined && mVersions[size_t(version)].files == mDecline.autoSave) &&
                (newest < 0 || mVersions[size_t(version)].written > mVersions[size_t(newest)].written))
                newest = version;
        }
        return newest;
    }

    // The save opened as the user chose it: the version it holds, or, where
    // it passes for whole, as it is and said nothing of.
    bool OpenedWhole(eGeneration generation) const
    {
        const std::string suffix = SuffixOf(generation);
        const int version = VersionIn(suffix);
        return mRun && generation != eGeneration::kKept &&
               (version >= 0 ? Opened() == mVersions[size_t(version)].state
                             : PassesForWhole(suffix) && mRun->GetLoadWarning().IsEmpty());
    }

    // A witness on the disk could tell that the files opened from a save
    // are no one version: a record the program wrote names some of them as
    // they are and others otherwise. An auto-save's manifest as written
    // names its files.
    bool CouldBeTold(eGeneration generation, const tFiles& files) const
    {
        if (generation == eGeneration::kAutoSave)
            return mManifests.count(Bytes(kAutoSaveManifest)) > 0;
        if (generation == eGeneration::kKept)
            return true;
        for (const char* record : kRecords)
        {
            const auto found = mRecords.find(Bytes(record));
            if (!fs::is_regular_file(InFolder(record)) || found == mRecords.end())
                continue;
            const tFiles& named = mVersions[size_t(found->second)].files;
            int alike = 0, otherwise = 0;
            for (const auto& [document, bytes] : files)
            {
                const auto written = named.find(document);
                (written != named.end() && written->second == bytes ? alike : otherwise) += 1;
            }
            for (const auto& [document, bytes] : named)
                otherwise += files.count(document) ? 0 : 1;
            if (alike > 0 && otherwise > 0)
                return true;
        }
        return false;
    }

    cState Held(const cProject& project) const
    {
        return {project.GetTranspose(), gTransport.tempo.load(), kest->bank, vrx->bank};
    }
    cState Held() const { return Held(*mRun); }
    cState Opened() const { return {mRun->GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank}; }

    // --------------------------------------------------- what is checked

    // Each version on the disk before an act is there after it, but those
    // the act may let go.
    void ExpectKept(const std::set<int>& before, const std::set<int>& mayGo, const std::string& act)
    {
        const std::set<int> after = VersionsOnTheDisk();
        for (const int version : before)
        {
            EXPECT_TRUE(after.count(version) || mayGo.count(version))
                << "version " << version << " left the disk at " << act << "; " << mStory << "\n"
                << Folder();
        }
    }

    // What opened is one version whole, or the load says it is not, or no
    // witness on the disk could have told.
    void ExpectWholeOrTold(eGeneration generation, const tFiles& read)
    {
        if (!mRun->GetLoadWarning().IsEmpty())
            return;
        const cState opened = Opened();
        for (const auto& [version, slots] : OnTheDisk())
            if (mVersions[size_t(version)].state == opened)
                return;
        EXPECT_FALSE(CouldBeTold(generation, read))
            << "a mixture opened as whole, with nothing said; " << mStory << "\nopened: transpose " << opened.transpose
            << ", tempo " << opened.tempo << ", " << opened.kest << ", " << opened.vrx << " from generation "
            << int(generation) << "\n"
            << Folder();
    }

    // A save that reads whole is never called damaged.
    void ExpectNotCalledDamaged(eGeneration generation)
    {
        EXPECT_FALSE(mTitle.find("Damaged") != std::string::npos && generation != eGeneration::kAutoSave &&
                     VersionIn(SuffixOf(generation)) >= 0)
            << "a whole version called damaged; " << mStory << "\n"
            << Folder();
    }

    // The slot the start's question offered: the auto-save, or the save
    // its other answer opens, the save before standing in for a last save
    // that lacks a document.
    bool IsOffered(const std::string& slot, const cAutoSave::sFound& found) const
    {
        if (slot == ".as")
            return found.found == cAutoSave::eFound::kOffered;
        const eGeneration other = found.hasOtherAnswer ? found.otherAnswer : eGeneration::kLastSave;
        const bool lacking = FilesOf("").size() < std::size(kDocuments);
        return found.IsAsked() && found.hasOtherAnswer &&
               (slot == SuffixOf(other) || (slot == ".bak" && other == eGeneration::kLastSave && lacking));
    }

    // The newest version that reads whole was opened, offered by the
    // start's question, or named by the program's words; or a save newer
    // still, not whole (part of a synced save, an earlier version's save
    // with a fault no record tells), was opened as it is or offered.
    void ExpectNewestMet(int newest, const std::map<int, std::vector<std::string>>& where,
                         const std::vector<std::string>& newer, eGeneration generation, const cAutoSave::sFound& found)
    {
        if (newest < 0 || (mRun && Opened() == mVersions[size_t(newest)].state))
            return;
        std::string slots;
        for (const std::string& slot : where.at(newest))
        {
            if (IsOffered(slot, found) || NamesSlot(mWords, slot))
                return;
            slots += " '" + slot + "'";
        }
        for (const std::string& slot : newer)
            if ((slot == SuffixOf(generation) && OpenedAsItIs()) || IsOffered(slot, found))
                return;
        ADD_FAILURE() << "the newest version that reads whole, " << newest << " in" << slots
                      << ", neither opened, offered nor named; said: \"" << mWords << "\"; " << mStory << "\n"
                      << Folder();
    }

    // What opened is no version on the disk: the save asked for, as it is.
    bool OpenedAsItIs() const
    {
        if (!mRun)
            return false;
        for (const auto& [version, slots] : OnTheDisk())
            if (Opened() == mVersions[size_t(version)].state)
                return false;
        return true;
    }

    // Which version each slot holds whole, "-" for none, "~" for files of
    // none: "[5 4 - k2]" for the last save, the save before, the auto-save
    // and each kept version; a story tells it after each act.
    std::string Printout() const
    {
        std::string text = " [";
        for (const cSlot& slot : Slots())
        {
            const int version = VersionOf(slot.files);
            text += std::string(slot.name.empty() ? "" : " ") + (IsKept(slot.name) ? "k" : "") +
                    (version >= 0         ? std::to_string(version)
                     : slot.files.empty() ? "-"
                                          : "~");
        }
        return text + "]";
    }

    // Each file of the folder and the versions whose document it holds,
    // for a failure's words.
    std::string Folder() const
    {
        std::string text;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(Native(mFolder), error))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string name = fs::relative(entry.path(), Native(mFolder)).string();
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

    // A start: the decision, the user's answer, what opened, and what the
    // program said of it. The run stays open where a load opened
    // something.
    void Start()
    {
        mStory += " start";
        WaitOutTheQuietTime();
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            ;
        const std::set<int> before = VersionsOnTheDisk();
        const std::map<int, std::vector<std::string>> where = OnTheDisk();
        const int newest = Newest();
        std::vector<std::string> newer;
        for (const char* suffix : kSuffixes)
            if (newest >= 0 && FilesOf(suffix).size() == std::size(kDocuments) && VersionIn(suffix) < 0 &&
                WrittenAsPartOf(suffix) > mVersions[size_t(newest)].written)
                newer.push_back(suffix);
        const bool declineStood = IsDeclineStanding();
        const cAutoSave::sFound found = cAutoSave::Find(cGenString(mFolder.c_str()));
        mWords = found.problem.CStr();
        eGeneration generation = eGeneration::kLastSave;
        bool other = false;
        if (found.found == cAutoSave::eFound::kOffered && (!found.hasOtherAnswer || Chance(2)))
        {
            generation = eGeneration::kAutoSave;
            mStory += "(auto save)";
        }
        else if (found.IsAsked())
        {
            generation = found.hasOtherAnswer ? found.otherAnswer : eGeneration::kLastSave;
            other = true;
            mStory += generation == eGeneration::kSaveBefore ? "(save before)" : "(my last save)";
        }
        const cAutoSave::tIdentity named = found.IsChoice() ? found.identity : cAutoSave::tIdentity();
        Load(generation, named);
        if (!mRun && generation == eGeneration::kAutoSave)
        {
            // An auto-save that does not read: the last save instead.
            mStory += "(failed, my last save)";
            generation = eGeneration::kLastSave;
            other = true;
            Load(generation, cAutoSave::tIdentity());
        }
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            mWords += std::string(" ") + notice.CStr();
        mWords = Lower(mWords);
        if (mRun)
            ExpectWholeOrTold(generation, FilesOf(SuffixOf(generation)));
        ExpectNotCalledDamaged(generation);
        ExpectNewestMet(newest, where, newer, generation, found);
        ExpectKept(before, {}, "a start");
        MeetRun(generation, other && !named.IsEmpty(), !found.IsAsked() && declineStood);
    }

    // What the run met as it opened: the auto-save it took or declined, by
    // an answer that counted (the save chosen opened whole) or as a decline
    // that stood; the last save it opened whole, itself or as the one the
    // auto-save it took was made over; and whether a record vouched for it.
    void MeetRun(eGeneration generation, bool declining, bool declineStood)
    {
        const bool chosenOpened = OpenedWhole(generation);
        const int autoSave = VersionIn(".as");
        mRunTookAutoSave = mRun && generation == eGeneration::kAutoSave;
        mRunDeclinedAutoSave = false;
        mRunLastSave = -1;
        mRunVouched = false;
        if (declining && chosenOpened)
        {
            mDecline = {FilesOf(".as"), FilesOf(SuffixOf(generation)), Bytes(kDeclineMark)};
            mRunDeclinedAutoSave = true;
        }
        if (declineStood && OpenedTheChosen(generation))
            mRunDeclinedAutoSave = true;
        const int last = VersionIn("");
        if (mRun && last >= 0 && generation == eGeneration::kLastSave && Opened() == mVersions[size_t(last)].state)
            mRunLastSave = last;
        // Without its manifest, an auto-save is an earlier version's, made
        // over the last save as that version made it: nothing tells
        // otherwise.
        if (last >= 0 && mRunTookAutoSave &&
            (!fs::exists(InFolder(kAutoSaveManifest)) ||
             (autoSave >= 0 && mVersions[size_t(autoSave)].madeOver == last)))
            mRunLastSave = last;
        mRunVouched = mRunLastSave >= 0 && IsVouched(mRunLastSave);
    }

    // What opened unasked is the save a standing decline chose, from
    // whichever slot holds it.
    bool OpenedTheChosen(eGeneration generation) const
    {
        const int chosen = VersionOf(mDecline.chosen);
        if (chosen >= 0)
            return mRun && Opened() == mVersions[size_t(chosen)].state;
        return FilesOf(SuffixOf(generation)) == mDecline.chosen && OpenedWhole(generation);
    }

    void Load(eGeneration generation, const cGenString& named)
    {
        mRun = std::make_unique<cProject>();
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        const bool loaded = mRun->Load(cGenString(mFolder.c_str()), generation, named) == eLoadResult::kLoaded;
        mTitle = mRun->GetLoadWarningTitle().CStr();
        mWords += std::string(" ") + mTitle + " " + mRun->GetLoadWarning().CStr();
        if (!loaded)
        {
            mWords += std::string(" ") + mRun->GetErrorText().CStr();
            mRun.reset();
            return;
        }
        // A bank that did not load opens empty, and is saved so.
        kest->bank = kest->loadedBank.empty() ? "empty" : kest->loadedBank;
        vrx->bank = vrx->loadedBank.empty() ? "empty" : vrx->loadedBank;
    }

    // The project page's Load of the newest kept version, in place of what
    // is open: whole or not at all, and the run meets no save.
    void OpenKept()
    {
        const std::vector<std::string> kept = cKeptVersions::List(cGenString(mFolder.c_str()));
        if (!mRun || kept.empty())
            return;
        Close();
        mStory += " open-kept";
        const std::set<int> before = VersionsOnTheDisk();
        const int version = VersionOf(FilesIn(mFolder + "/" + cKeptVersions::kFolderName + "/" + kept.front(), ""));
        Load(eGeneration::kKept, cGenString(kept.front().c_str()));
        EXPECT_TRUE(version < 0 || (mRun && Opened() == mVersions[size_t(version)].state))
            << "a kept version that reads whole did not open as it is; " << mStory << "\n"
            << Folder();
        ExpectKept(before, {}, "a kept version's load");
        MeetRun(eGeneration::kKept, false, false);
    }

    void Edit()
    {
        if (!mRun || mNextContent >= kMostContents)
            return;
        mStory += " edit";
        Hold(*mRun, mNextContent++);
        mRun->SetModified(true);
    }

    void Save()
    {
        if (!mRun)
            return;
        mStory += " save";
        const std::set<int> before = VersionsOnTheDisk();
        const std::set<int> mayGo = MaySaveLetGo();
        if (mRun->Save(mRun->GetPath(), eGeneration::kLastSave))
            WroteLastSave();
        ExpectKept(before, mayGo, "a Save");
    }

    void WroteLastSave()
    {
        mRunLastSave = SavedLast(Held());
        mRunVouched = true;
    }

    // A Save may let go of the save before only where the last save it
    // replaces is one the run opened whole or wrote, vouched for by a
    // record; and of the auto-save its run took or declined, which it
    // stands in for.
    std::set<int> MaySaveLetGo() const
    {
        std::set<int> mayGo;
        const int last = VersionIn("");
        if (last >= 0 && last == mRunLastSave && mRunVouched)
            mayGo.insert(VersionIn(".bak"));
        if (mRunTookAutoSave || mRunDeclinedAutoSave)
            mayGo.insert(VersionIn(".as"));
        return mayGo;
    }

    // A close replaces only the auto-save its run took.
    std::set<int> MayCloseLetGo() const { return mRunTookAutoSave ? std::set<int>{VersionIn(".as")} : std::set<int>{}; }

    void SaveAs()
    {
        if (!mRun || mSavedAs)
            return;
        mStory += " save-as";
        const std::vector<cSlot> left = Slots();
        const std::string folder = mFolder + "-2.prj";
        if (!mRun->Save(cGenString(folder.c_str()), eGeneration::kLastSave))
            return;
        const std::vector<cSlot> after = Slots();
        EXPECT_TRUE(std::equal(left.begin(), left.end(), after.begin(), after.end(),
                               [](const cSlot& a, const cSlot& b) { return a.name == b.name && a.files == b.files; }))
            << "Save As changed the folder it left; " << mStory;
        mSavedAs = true;
        mFolder = folder;
        mVersions.clear();
        mRecords.clear();
        mManifests.clear();
        mDecline = cDecline();
        RemoveAfterLettingGo(mOther);
        mRunTookAutoSave = mRunDeclinedAutoSave = false;
        WroteLastSave();
    }

    // The close: changes kept as an auto-save beside the last save (a
    // normal save for a project never saved).
    void Close()
    {
        if (!mRun)
            return;
        mStory += " close";
        if (mRun->HasUnwrittenChanges() && !fs::exists(InFolder("Package.prj")))
        {
            Save();
            mRun.reset();
            return;
        }
        const std::set<int> before = VersionsOnTheDisk();
        const std::set<int> mayGo = MayCloseLetGo();
        if (mRun->HasUnwrittenChanges())
        {
            const int over = VersionIn("");
            if (mRun->Save(mRun->GetPath(), eGeneration::kAutoSave))
                AutoSaved(Held(), over);
        }
        mRun.reset();
        ExpectKept(before, mayGo, "a close");
    }

    // A Save or a close's auto-save killed at a random step of its commit:
    // what it may let go is a Save's or a close's.
    void Kill()
    {
        if (!mRun)
            return;
        const bool autoSave = mRun->HasUnwrittenChanges() && Chance(2);
        mStory += autoSave ? " kill-close" : " kill-save";
        mKillBefore = VersionsOnTheDisk();
        mKillAllows = autoSave ? MayCloseLetGo() : MaySaveLetGo();
        mKilledOver = VersionIn("");
        mKilledFiles = SyncedFiles(mFolder);
        const int step = std::uniform_int_distribution<int>(1, 8)(mRandom);
        KillHarness::RunKilledAtStep(step, [&] {
            return mRun->Save(mRun->GetPath(), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
        });
        mKilledState = Held();
        mRun.reset();
        mKilled = true;
        mKilledAutoSave = autoSave;
    }

    // A save killed after its journal is finished by the next start: its
    // allowances hold for both.
    void FinishKill()
    {
        if (!mKilled)
            return;
        mKilled = false;
        WaitOutTheQuietTime();
        FinishInterruptedCommit(Native(mFolder).c_str());
        // Only a save that landed changed the folder's files.
        if (SyncedFiles(mFolder) != mKilledFiles)
        {
            if (mKilledAutoSave)
                AutoSaved(mKilledState, mKilledOver);
            else
                SavedLast(mKilledState);
        }
        ExpectKept(mKillBefore, mKillAllows, "a killed save and the start that finished it");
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

    // One fault between runs.
    void Fault()
    {
        switch (Pick(10))
        {
        case 0:
            SaveAsAnEarlierVersion();
            break;
        case 1:
            MarkNamingNoSave();
            break;
        case 2:
            Sync();
            break;
        default:
            FaultAFile();
            break;
        }
    }

    // A fault to one file of the folder: a document of a slot that holds a
    // version whole (one document of a version at most, until the program
    // writes it again, as a version two faults have mixed is one no
    // witness can tell from a whole save), or a record or manifest.
    void FaultAFile()
    {
        std::vector<std::string> files;
        for (const char* suffix : kSuffixes)
            if (VersionIn(suffix) >= 0)
                for (const char* document : kDocuments)
                    files.push_back(std::string(document) + suffix);
        for (const char* witness : kWitnesses)
            if (fs::is_regular_file(InFolder(witness)))
                files.push_back(witness);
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
            break;
        case 1:
            mStory += " zero(" + name + ")";
            bytes.assign(bytes.size(), '\0');
            break;
        case 2:
            mStory += " byte(" + name + ")";
            if (!bytes.empty())
                bytes[Pick(bytes.size())] ^= char(1 + Pick(255));
            break;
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
        WriteText(path, bytes);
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
            const auto found = version.find(name.substr(0, name.find('.', name.find('.') + 1)));
            if (found == version.end())
                return false;
            bytes = found->second;
        }
        mStory += " copy(" + name + ")";
        return true;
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

    // A decline mark as an earlier version wrote it, naming no save: the
    // auto-save's identity alone, or nothing.
    void MarkNamingNoSave()
    {
        if (!fs::exists(InFolder("Package.prj.as")))
            return;
        std::string identity;
        const std::string manifest = Bytes(kAutoSaveManifest);
        if (const size_t line = manifest.find("\nid\t"); line != std::string::npos)
            identity = manifest.substr(line + 4, manifest.find('\n', line + 4) - line - 4);
        const bool alone = Chance(2);
        mStory += alone ? " mark(identity)" : " mark(empty)";
        WriteText(InFolder(kDeclineMark), alone ? identity + "\n" : std::string());
    }

    // The files a sync brings of a project folder, by name: every version's
    // documents, the records, the auto-save's manifest and mark. Locks,
    // journals and temporaries are each machine's own; the kept versions
    // stay where they were kept.
    static tFiles SyncedFiles(const std::string& folder)
    {
        tFiles files;
        std::vector<std::string> names = {"Save.manifest", "Save.manifest.bak", kAutoSaveManifest, kDeclineMark};
        for (const char* document : kDocuments)
            for (const char* suffix : kSuffixes)
                names.push_back(std::string(document) + suffix);
        for (const std::string& name : names)
            if (fs::is_regular_file(Native(folder + "/" + name)))
                files[name] = ReadText(Native(folder + "/" + name));
        return files;
    }

    // Another computer's copy of the folder, as the sync last brought it
    // there.
    void CopyToOther()
    {
        mStory += " copy-to-other";
        RemoveAfterLettingGo(mOther);
        fs::create_directories(Native(mOther));
        for (const auto& [name, bytes] : SyncedFiles(mFolder))
            WriteText(Native(mOther + "/" + name), bytes);
    }

    // The other copy is opened, edited and saved there, and the files its
    // save changed arrive here one at a time, in any order, with starts
    // between the arrivals.
    void Sync()
    {
        if (mNextContent >= kMostContents)
            return;
        if (!fs::exists(Native(mOther)))
            CopyToOther();
        mStory += " sync(";
        const tFiles before = SyncedFiles(mOther);
        auto other = std::make_unique<cProject>();
        if (other->Load(cGenString(mOther.c_str())) != eLoadResult::kLoaded)
        {
            mStory += "no load)";
            return;
        }
        Hold(*other, mNextContent++);
        other->SetModified(true);
        const bool saved = other->Save(other->GetPath(), eGeneration::kLastSave);
        const cState state = Held(*other);
        other.reset();
        if (!saved)
        {
            mStory += "no save)";
            return;
        }
        const tFiles after = SyncedFiles(mOther);
        const int version = Wrote(FilesIn(mOther, ""), state);
        mRecords[after.at("Save.manifest")] = version;
        std::vector<std::string> arrivals;
        for (const tFiles* files : {&before, &after})
            for (const auto& [name, bytes] : *files)
                if ((!before.count(name) || !after.count(name) || before.at(name) != after.at(name)) &&
                    std::find(arrivals.begin(), arrivals.end(), name) == arrivals.end())
                    arrivals.push_back(name);
        std::shuffle(arrivals.begin(), arrivals.end(), mRandom);
        mStory += std::to_string(version);
        for (size_t i = 0; i < arrivals.size() && !HasFailure(); ++i)
        {
            const std::string& name = arrivals[i];
            mStory += " " + name;
            if (after.count(name))
                WriteText(InFolder(name), after.at(name));
            else
                fs::remove(InFolder(name));
            if (i + 1 < arrivals.size() && Chance(3))
            {
                mStory += Printout();
                Start();
                Close();
            }
        }
        mStory += ")";
    }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }
    bool Chance(int in) { return Pick(size_t(in)) == 0; }

    // One story: a new project's first save, then runs of acts, a fault or
    // two between them.
    void Tell(unsigned seed)
    {
        mRandom.seed(seed);
        mStory = "story " + std::to_string(seed) + ":";
        mFolder = "User/Projects/Story.prj";
        mOther = "User/Projects/Elsewhere.prj";
        mVersions.clear();
        mRecords.clear();
        mManifests.clear();
        mDecline = cDecline();
        mClock = 0;
        mNextContent = 0;
        mSavedAs = false;
        mKilled = false;
        RemoveAfterLettingGo(mFolder);
        RemoveAfterLettingGo(mFolder + "-2.prj");
        RemoveAfterLettingGo(mOther);
        mRun = std::make_unique<cProject>();
        mRun->NewDefault(cGenString(mFolder.c_str()), 0);
        Hold(*mRun, mNextContent++);
        ASSERT_TRUE(mRun->Save(cGenString(mFolder.c_str()), eGeneration::kLastSave)) << mRun->GetErrorText().CStr();
        WroteLastSave();
        mRunTookAutoSave = mRunDeclinedAutoSave = false;
        for (int run = 0; run < 6 && !HasFailure(); ++run)
        {
            for (int act = 0, acts = 1 + int(Pick(5)); act < acts && mRun; ++act)
                Act();
            Close();
            FinishKill();
            mStory += Printout();
            if (!fs::exists(Native(mOther)) && Chance(6))
                CopyToOther();
            for (int fault = 0, faults = int(Pick(3)); fault < faults && !HasFailure(); ++fault)
                Fault();
            mStory += Printout();
            Start();
            mStory += Printout();
        }
        mRun.reset();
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

    std::mt19937 mRandom;
    std::string mStory;
    std::string mFolder;
    // Another computer's copy of the project.
    std::string mOther;
    std::vector<cVersion> mVersions;
    int mClock = 0;
    // The records and auto-save manifests the program wrote, by their
    // bytes: a record's version.
    std::map<std::string, int> mRecords;
    std::set<std::string> mManifests;
    cDecline mDecline;
    std::unique_ptr<cProject> mRun;
    // What the run met (MeetRun).
    bool mRunTookAutoSave = false;
    bool mRunDeclinedAutoSave = false;
    int mRunLastSave = -1;
    bool mRunVouched = false;
    // What the start said: its question, the load's warning, the bar.
    std::string mWords;
    std::string mTitle;
    int mNextContent = 0;
    bool mSavedAs = false;
    bool mKilled = false;
    bool mKilledAutoSave = false;
    int mKilledOver = -1;
    tFiles mKilledFiles;
    std::set<int> mKillAllows, mKillBefore;
    cState mKilledState;
};
} // namespace

// Stories from a seed: every act of the program keeps what reads, and every
// start opens a version whole or says it is not, and opens, offers or names
// the newest version that reads whole.
TEST_F(SaveStoryTest, NoActLetsAVersionThatReadsGoAndEveryStartOpensOffersOrNamesTheNewest)
{
    const unsigned seed = unsigned(EnvOr("QUIL_STORY_SEED", 1));
    const int count = EnvOr("QUIL_STORY_COUNT", 60);
    int told = 0;
    for (int story = 0; story < count && !HasFailure(); ++story, ++told)
        Tell(seed + unsigned(story));
    std::printf("[ STORIES  ] %d stories from seed %u\n", told, seed);
}
} // namespace ProjectTest::SaveStoryTests
