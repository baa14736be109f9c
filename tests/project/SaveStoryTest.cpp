#include <gtest/gtest.h>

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
#include "project/AutoSave.h"
#include "project/SaveVersions.h"

// Random stories of one project folder: a user's acts (an edit, Save, Save
// As, a close, each answer at the start, a kill at a random step of a save
// or a close) and faults to any file of the folder between the runs (its
// documents, their ".bak" and ".as" files, the records and the manifest:
// cut short, zeroed, a byte changed, put back from its ".bak", copied from
// another save of the project, deleted). Against a model of every version
// the program wrote whole, each act of the program is checked: no version
// whose documents all read leaves the disk unless the user's answer named
// it, and what a start opens is one version whole, or said not to be.
// QUIL_STORY_SEED picks the stories (scripts/fuzz gives a random one),
// QUIL_STORY_COUNT how many.
namespace ProjectTest::SaveStoryTests
{
namespace
{
namespace fs = std::filesystem;

const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
// The suffixes of the versions the program keeps: the last save, the save
// before, the auto-save, a last save kept aside.
const char* const kSlots[] = {"", ".bak", ".as", ".kept"};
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

// A version the program wrote whole: its files, and what it holds.
struct cVersion
{
    tFiles files;
    cState state;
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

class SaveStoryTest : public cProjectFixture
{
protected:
    std::string InFolder(const std::string& name) const { return Native(mFolder + "/" + name); }

    tFiles FilesOf(const char* slot) const
    {
        tFiles files;
        for (const char* document : kDocuments)
        {
            const std::string path = InFolder(std::string(document) + slot);
            if (fs::is_regular_file(path))
                files[document] = ReadText(path);
        }
        return files;
    }

    // The versions the program wrote that some slot holds whole.
    std::set<int> OnTheDisk() const
    {
        std::set<int> found;
        for (const char* slot : kSlots)
        {
            const tFiles files = FilesOf(slot);
            for (size_t v = 0; v < mVersions.size(); ++v)
                if (!files.empty() && files == mVersions[v].files)
                    found.insert(int(v));
        }
        return found;
    }

    // The version a slot holds whole, or -1.
    int VersionIn(const char* slot) const
    {
        const tFiles files = FilesOf(slot);
        for (size_t v = 0; v < mVersions.size(); ++v)
            if (!files.empty() && files == mVersions[v].files)
                return int(v);
        return -1;
    }

    // What the program just wrote whole, holding state, becomes a version of
    // the model.
    void Wrote(const char* slot, const cState& state)
    {
        const tFiles files = FilesOf(slot);
        if (!files.empty() && VersionIn(slot) < 0)
            mVersions.push_back({files, state});
    }

    cState Held() const { return {mRun ? mRun->GetTranspose() : 0, gTransport.tempo.load(), kest->bank, vrx->bank}; }

    // Each version on the disk before an act is there after it, but those
    // the act may let go.
    void ExpectKept(const std::set<int>& before, const std::set<int>& mayGo, const char* act)
    {
        const std::set<int> after = OnTheDisk();
        for (const int version : before)
        {
            EXPECT_TRUE(after.count(version) || mayGo.count(version))
                << "version " << version << " left the disk at " << act << "; " << mStory << "\n"
                << Folder();
        }
    }

    // Which version each slot holds whole, "-" for none, "~" for files of
    // none: "[5 4 - ~]" for the last save, the save before, the auto-save
    // and the last save kept aside; a story tells it after each act.
    std::string Slots() const
    {
        std::string text = " [";
        for (const char* slot : kSlots)
        {
            const int version = VersionIn(slot);
            text += std::string(slot == kSlots[0] ? "" : " ") + (version >= 0            ? std::to_string(version)
                                                                 : FilesOf(slot).empty() ? "-"
                                                                                         : "~");
        }
        return text + "]";
    }

    // Each file of the folder and the version it holds, for a failure's
    // words.
    std::string Folder() const
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(Native(mFolder)))
        {
            const std::string name = entry.path().filename().string();
            const std::string bytes = ReadText(entry.path().string());
            text += name + ": " + std::to_string(bytes.size()) + " bytes";
            for (size_t v = 0; v < mVersions.size(); ++v)
                for (const auto& [document, written] : mVersions[v].files)
                    if (written == bytes && name.rfind(document, 0) == 0)
                        text += ", version " + std::to_string(v);
            if (name.find("manifest") != std::string::npos || name.find(".bnk") != std::string::npos)
                text += "\n" + bytes;
            text += "\n";
        }
        return text;
    }

    void Hold(int content)
    {
        mRun->SetTranspose(TransposeOf(content));
        sequencer->SetTempo(TempoOf(content));
        kest->bank = vrx->bank = BankOf(content);
    }

    // -------------------------------------------------------------- acts

    // A start: the decision, an answer, and what opened. The run is left
    // open where a load opened something.
    void Start()
    {
        mStory += " start";
        const std::set<int> before = OnTheDisk();
        WaitOutTheQuietTime();
        const cAutoSave::sFound found = cAutoSave::Find(cGenString(mFolder.c_str()));
        const cSaveVersions judged = cSaveVersions::Of(Native(mFolder), SaveDocumentNames());
        eGeneration generation = found.opens;
        mMetAutoSave = found.found == cAutoSave::eFound::kDeclined;
        const cAutoSave::tIdentity named = found.IsAsked() ? found.identity : cAutoSave::tIdentity();
        if (found.found == cAutoSave::eFound::kOffered)
        {
            const bool take = !found.hasOtherAnswer || Chance(2);
            generation = take ? eGeneration::kAutoSave : found.otherAnswer;
            mStory += take ? "(auto save)" : "(other answer)";
        }
        else if (found.IsAsked())
        {
            generation = eGeneration::kLastSave;
            mStory += "(my last save)";
        }
        Load(generation, named);
        if (!mRun && generation == eGeneration::kAutoSave)
        {
            // An auto-save that does not read: the last save instead.
            mStory += "(failed, my last save)";
            Load(eGeneration::kLastSave, named);
        }
        if (mRun)
            ExpectWholeOrTold(generation, judged);
        if (mRun && generation == eGeneration::kAutoSave)
            mMetAutoSave = true;
        else if (mRun && found.IsAsked() && mRun->GetLoadWarning().IsEmpty())
            mMetAutoSave = true;
        ExpectKept(before, {}, "a start");
    }

    void Load(eGeneration generation, const cAutoSave::tIdentity& named)
    {
        mRun = std::make_unique<cProject>();
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        if (mRun->Load(cGenString(mFolder.c_str()), generation, named) != eLoadResult::kLoaded)
        {
            mRun.reset();
            return;
        }
        // A bank that did not load opens empty, and is saved so.
        kest->bank = kest->loadedBank.empty() ? "empty" : kest->loadedBank;
        vrx->bank = vrx->loadedBank.empty() ? "empty" : vrx->loadedBank;
    }

    // What opened is one content whole, or the load says it is not; where
    // the witness of the version read is gone, nothing could tell.
    void ExpectWholeOrTold(eGeneration generation, const cSaveVersions& judged)
    {
        const std::string title = mRun->GetLoadWarningTitle().CStr();
        const char* wanted = generation == eGeneration::kSaveBefore ? ".bak" : "";
        EXPECT_FALSE(title.find("Damaged") != std::string::npos && generation != eGeneration::kAutoSave &&
                     VersionIn(wanted) >= 0)
            << "a whole version called damaged; " << mStory << "\n"
            << Folder();
        if (!mRun->GetLoadWarning().IsEmpty())
            return;
        const cState opened = {mRun->GetTranspose(), gTransport.tempo.load(), kest->loadedBank, vrx->loadedBank};
        bool whole = false;
        for (const cVersion& version : mVersions)
            whole = whole || version.state == opened;
        EXPECT_TRUE(whole || ByItsReadingAlone(generation, judged))
            << "a mixture opened as whole, with nothing said; " << mStory << "\nopened: transpose " << opened.transpose
            << ", tempo " << opened.tempo << ", " << opened.kest << ", " << opened.vrx << " from generation "
            << int(generation) << "\n"
            << Folder();
    }

    // A version no record was heard for is judged by its reading alone: a
    // mixture that reads opens as it is, and nothing could have told.
    bool ByItsReadingAlone(eGeneration generation, const cSaveVersions& judged) const
    {
        if (generation != eGeneration::kAutoSave)
            return judged.Get(generation).state == sSaveVersion::eState::kUnrecorded;
        return mFaulted.count("AutoSave.manifest") || !fs::exists(InFolder("AutoSave.manifest"));
    }

    void Edit()
    {
        if (!mRun || mNextContent >= kMostContents)
            return;
        mStory += " edit";
        Hold(mNextContent++);
        mRun->SetModified(true);
    }

    void Save()
    {
        if (!mRun)
            return;
        mStory += " save";
        const std::set<int> before = OnTheDisk();
        const std::set<int> mayGo = MaySaveLetGo();
        const std::string record = ReadText(InFolder("Save.manifest"));
        const std::map<std::string, tFiles> files = AllFiles();
        const bool saved = mRun->Save(mRun->GetPath(), eGeneration::kLastSave);
        if (saved)
        {
            Wrote("", Held());
            Rotated(record);
            Moved(files);
            mMetAutoSave = true;
        }
        ExpectKept(before, mayGo, "a Save");
    }

    // A Save may let go of the save before where the last save, whole,
    // takes its place, and of the auto-save its run took or declined, which
    // it stands in for.
    std::set<int> MaySaveLetGo() const
    {
        std::set<int> mayGo;
        if (VersionIn("") >= 0)
            mayGo.insert(VersionIn(".bak"));
        if (mMetAutoSave)
            mayGo.insert(VersionIn(".as"));
        mayGo.insert(VersionIn(".kept"));
        return mayGo;
    }

    // The records moved as the Save's commit moved them.
    void Rotated(const std::string& record)
    {
        const bool wasFaulted = mFaulted.count("Save.manifest") > 0;
        mFaulted.erase("Save.manifest");
        const std::string path = InFolder("Save.manifest.bak");
        if (!fs::exists(path))
            mFaulted.erase("Save.manifest.bak");
        else if (ReadText(path) == record)
        {
            if (wasFaulted)
                mFaulted.insert("Save.manifest.bak");
            else
                mFaulted.erase("Save.manifest.bak");
        }
    }

    void SaveAs()
    {
        if (!mRun || mSavedAs)
            return;
        mStory += " save-as";
        const std::map<std::string, tFiles> left = AllFiles();
        const std::string folder = mFolder + "-2.prj";
        if (!mRun->Save(cGenString(folder.c_str()), eGeneration::kLastSave))
            return;
        EXPECT_TRUE(AllFiles() == left) << "Save As changed the folder it left; " << mStory;
        mSavedAs = true;
        mFolder = folder;
        mVersions.clear();
        mFaulted.clear();
        mFaultedSlots.clear();
        mMetAutoSave = true;
        Wrote("", Held());
    }

    std::map<std::string, tFiles> AllFiles() const
    {
        std::map<std::string, tFiles> all;
        for (const char* slot : kSlots)
            all[slot] = FilesOf(slot);
        return all;
    }

    // The close: changes kept as an auto-save (a normal save for a project
    // never saved), another run's or a declined auto-save replaced only
    // where the user answers "Replace It".
    void Close()
    {
        if (!mRun)
            return;
        mStory += " close";
        const std::set<int> before = OnTheDisk();
        std::set<int> mayGo;
        // Beside no last save, a close makes a normal save.
        if (mRun->HasUnwrittenChanges() && !fs::exists(InFolder("Package.prj")))
        {
            Save();
            mRun.reset();
            return;
        }
        if (mRun->HasUnwrittenChanges())
        {
            const int autoSave = VersionIn(".as");
            if (mMetAutoSave)
                mayGo.insert(autoSave);
            if (mRun->Save(mRun->GetPath(), eGeneration::kAutoSave))
            {
                Wrote(".as", Held());
                mFaulted.erase("AutoSave.manifest");
                mFaultedSlots.erase(".as");
            }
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
        const std::set<int> before = OnTheDisk();
        std::set<int> mayGo = autoSave ? std::set<int>{} : MaySaveLetGo();
        if (autoSave && mMetAutoSave)
            mayGo.insert(VersionIn(".as"));
        const std::string record = ReadText(InFolder("Save.manifest"));
        mKillFiles = AllFiles();
        const int step = std::uniform_int_distribution<int>(1, 8)(mRandom);
        KillHarness::RunKilledAtStep(step, [&] {
            return mRun->Save(mRun->GetPath(), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
        });
        mKilledState = Held();
        mRun.reset();
        mKilled = true;
        mKilledSlot = autoSave ? ".as" : "";
        mKillAllows = mayGo;
        mKillBefore = before;
        if (!autoSave)
            mKilledRecord = record;
    }

    // A Save killed before its commit is finished by the next start: its
    // allowances hold for both.
    void FinishKill()
    {
        if (!mKilled)
            return;
        WaitOutTheQuietTime();
        FinishInterruptedCommit(Native(mFolder).c_str());
        // Only a save that landed wrote anything.
        if (AllFiles() != mKillFiles)
        {
            Wrote(mKilledSlot, mKilledState);
            if (std::string(mKilledSlot).empty())
                Rotated(mKilledRecord);
            else
                mFaulted.erase("AutoSave.manifest");
            Moved(mKillFiles);
        }
        std::string slots = "a killed save and the start that finished it; before it:";
        for (const auto& [slot, files] : mKillFiles)
            for (size_t v = 0; v < mVersions.size(); ++v)
                if (!files.empty() && files == mVersions[v].files)
                    slots += " '" + slot + "' held " + std::to_string(v);
        ExpectKept(mKillBefore, mKillAllows, slots.c_str());
        mKilled = false;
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

    // ------------------------------------------------------------ faults

    // A fault to one file of the folder, between runs: one document of a
    // version at most, until the program writes that version again, as a
    // version two faults have mixed is one no witness can tell from a whole
    // save.
    void Fault()
    {
        std::vector<std::string> files;
        for (const char* slot : kSlots)
            for (const char* document : kDocuments)
                if (!mFaultedSlots.count(slot) && fs::is_regular_file(InFolder(std::string(document) + slot)))
                    files.push_back(std::string(document) + slot);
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
            Witnessed(name);
            return;
        }
        WriteText(path, bytes);
        Witnessed(name);
    }

    // The same document, or record, of another version of the project.
    bool CopyFromAnotherSave(const std::string& name, std::string& bytes)
    {
        const bool record = name.find("manifest") != std::string::npos;
        if (record ? mRecords.empty() : mVersions.empty())
            return false;
        mStory += " copy(" + name + ")";
        if (record)
        {
            bytes = mRecords[Pick(mRecords.size())];
            return true;
        }
        const tFiles& version = mVersions[Pick(mVersions.size())].files;
        const std::string document = name.substr(0, name.find('.', name.find('.') + 1));
        const auto found = version.find(document);
        if (found == version.end())
            return false;
        bytes = found->second;
        return true;
    }

    void Witnessed(const std::string& name)
    {
        for (const char* witness : kWitnesses)
            if (name == witness)
                mFaulted.insert(witness);
        for (const char* slot : kSlots)
            for (const char* document : kDocuments)
                if (name == std::string(document) + slot)
                    mFaultedSlots.insert(slot);
    }

    // The program wrote the versions: a slot whose files it changed holds
    // the one it wrote, or the one it moved there.
    void Moved(const std::map<std::string, tFiles>& before)
    {
        const bool lastFaulted = mFaultedSlots.count("") > 0;
        for (const char* slot : kSlots)
        {
            if (FilesOf(slot) == before.at(slot))
                continue;
            const bool movedThere = std::string(slot) == ".bak" || std::string(slot) == ".kept";
            if (movedThere && lastFaulted)
                mFaultedSlots.insert(slot);
            else
                mFaultedSlots.erase(slot);
        }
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
        mVersions.clear();
        mRecords.clear();
        mFaulted.clear();
        mFaultedSlots.clear();
        mNextContent = 0;
        mSavedAs = false;
        mKilled = false;
        RemoveAfterLettingGo(mFolder);
        RemoveAfterLettingGo(mFolder + "-2.prj");
        mRun = std::make_unique<cProject>();
        mRun->NewDefault(cGenString(mFolder.c_str()), 0);
        Hold(mNextContent++);
        ASSERT_TRUE(mRun->Save(cGenString(mFolder.c_str()), eGeneration::kLastSave)) << mRun->GetErrorText().CStr();
        Wrote("", Held());
        Remember();
        mMetAutoSave = true;
        for (int run = 0; run < 6 && !HasFailure(); ++run)
        {
            for (int act = 0, acts = 1 + int(Pick(5)); act < acts && mRun; ++act)
            {
                switch (Pick(8))
                {
                case 0:
                case 1:
                case 2:
                    Edit();
                    break;
                case 3:
                case 4:
                    Save();
                    Remember();
                    break;
                case 5:
                    SaveAs();
                    Remember();
                    break;
                case 6:
                    Kill();
                    break;
                default:
                    Edit();
                    Close();
                    break;
                }
            }
            Close();
            FinishKill();
            mStory += Slots();
            for (int fault = 0, faults = int(Pick(3)); fault < faults; ++fault)
                Fault();
            mStory += Slots();
            Start();
            mStory += Slots();
        }
        mRun.reset();
    }

    // Each record the program wrote, for the faults that copy one.
    void Remember()
    {
        const std::string record = InFolder("Save.manifest");
        if (fs::exists(record))
            mRecords.push_back(ReadText(record));
    }

    std::mt19937 mRandom;
    std::string mStory;
    std::string mFolder;
    std::vector<cVersion> mVersions;
    std::vector<std::string> mRecords;
    // The witnesses a fault touched since the program last wrote them.
    std::set<std::string> mFaulted;
    // The versions, by their slots, a fault touched since the program last
    // wrote them.
    std::set<std::string> mFaultedSlots;
    std::unique_ptr<cProject> mRun;
    int mNextContent = 0;
    bool mSavedAs = false;
    // The run took the auto-save, declined it, or wrote it.
    bool mMetAutoSave = false;
    bool mKilled = false;
    const char* mKilledSlot = "";
    std::set<int> mKillAllows, mKillBefore;
    std::map<std::string, tFiles> mKillFiles;
    cState mKilledState;
    std::string mKilledRecord;
};
} // namespace

// Stories from a seed: every act of the program keeps what reads, and every
// start opens a version whole or says it is not.
TEST_F(SaveStoryTest, NoActOfTheProgramLetsAVersionThatReadsGoAndEveryStartOpensOneWholeOrSaysSo)
{
    const unsigned seed = unsigned(EnvOr("QUIL_STORY_SEED", 1));
    const int count = EnvOr("QUIL_STORY_COUNT", 60);
    int told = 0;
    for (int story = 0; story < count && !HasFailure(); ++story, ++told)
        Tell(seed + unsigned(story));
    std::printf("[ STORIES  ] %d stories from seed %u\n", told, seed);
}
} // namespace ProjectTest::SaveStoryTests
