#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ArrivalFolders.h"
#include "ProjectFixture.h"
#include "StorySync.h"
#include "project/AutoSave.h"
#include "project/StartDecision.h"

// Another computer's files brought into this one's copy of a project by a
// sync, every set of them that can have come, beside each act a user may
// take meanwhile: K saved at 100 and 150 on both computers; here it was
// changed to 155 and closed, there to 160 and closed, after it. What comes
// is, in turn: there's auto-save; the same auto-save as an earlier version
// wrote it, its files beside the documents; a kept folder there, 160 kept
// aside at the answer that opened the last save over it. Beside each set
// come: a Save and a close of a run that took 155 and changed it to 170
// before the files began to come; and a start answered either way. Then the
// rest comes and this folder's writes go back. The test's own model: the
// versions each computer wrote, by their documents, wherever a folder holds
// them. No start writes anything before its answer, no file that came is
// deleted or changed but by an answer that kept its auto-save aside whole
// (the one declined, or each beside the one taken), and once the two
// copies have met every version is whole on one of them but those the act
// may let go: a Save the auto-save its run took and the save before, a
// close the auto-save its run took.
namespace ProjectTest::HalfArrivedWalkTests
{
namespace
{
namespace fs = std::filesystem;

using namespace ProjectTest::Arrival;
using Arrival::kFolder;

const char* const kWalkedDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
const cHeld k155 = {5, 155.0f, "bank A, here", "pads"};
const cHeld k160 = {9, 160.0f, "bank A, there", "pads, there"};
const cHeld k170 = {11, 170.0f, "bank A, here again", "pads"};
// The kept folder that comes is named as one kept long before, so that no
// keep here takes its name.
constexpr char kKeptThere[] = "Kept/2026-01-02 10.20.30";

enum class eComing
{
    kAutoSave,
    kEarlierAutoSave,
    kKeptFolder,
};
enum class eAct
{
    kSave,
    kClose,
    kTakeAtStart,
    kDeclineAtStart,
};

const char* NameOf(eComing coming)
{
    switch (coming)
    {
    case eComing::kAutoSave:
        return "there's auto-save";
    case eComing::kEarlierAutoSave:
        return "there's auto-save as an earlier version wrote it";
    default:
        return "there's kept folder";
    }
}

const char* NameOf(eAct act)
{
    switch (act)
    {
    case eAct::kSave:
        return "a Save";
    case eAct::kClose:
        return "a close with a change";
    case eAct::kTakeAtStart:
        return "a start, its offer taken";
    default:
        return "a start, its offer declined";
    }
}

// The files of after that before did not hold as they are.
tFiles Changed(const tFiles& before, const tFiles& after)
{
    tFiles changed;
    for (const auto& [name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes)
            changed[name] = bytes;
    return changed;
}

std::string Leaf(const std::string& name) { return name.substr(name.rfind('/') + 1); }

bool EndsWith(const std::string& name, const std::string& end)
{
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// The documents of an auto-save's files, by their document's name.
tFiles DocumentsOf(const tFiles& autoSave)
{
    tFiles documents;
    for (const auto& [name, bytes] : autoSave)
        if (EndsWith(name, ".as"))
            documents[Leaf(name).substr(0, Leaf(name).size() - 3)] = bytes;
    return documents;
}

// Every version a folder's files hold whole: the four documents under
// their names plus one suffix, in one folder, wherever it is.
std::set<tFiles> WholeIn(const tFiles& files)
{
    std::map<std::pair<std::string, std::string>, tFiles> slots;
    for (const auto& [name, bytes] : files)
    {
        const size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        for (const char* document : kWalkedDocuments)
            for (const char* suffix : {"", ".bak", ".as"})
                if (Leaf(name) == document + std::string(suffix))
                    slots[{folder, suffix}][document] = bytes;
    }
    std::set<tFiles> whole;
    for (const auto& [slot, documents] : slots)
        if (documents.size() == std::size(kWalkedDocuments))
            whole.insert(documents);
    return whole;
}

// A folder ("Doc" path) holding exactly the files given, but its hidden
// ones (a run's lock), as a sync would leave it: what differs written or
// removed, with any folder left empty.
void Lay(const std::string& folder, const tFiles& files)
{
    const tFiles now = cStorySync::FilesOf(folder);
    std::error_code none;
    for (const auto& [name, bytes] : now)
        if (!files.count(name))
        {
            fs::remove(Native(folder + "/" + name), none);
            for (fs::path parent = fs::path(Native(folder + "/" + name)).parent_path();
                 parent != fs::path(Native(folder)) && fs::is_empty(parent, none); parent = parent.parent_path())
                fs::remove(parent, none);
        }
    for (const auto& [name, bytes] : files)
        if (!now.count(name) || now.at(name) != bytes)
            WriteText(Native(folder + "/" + name), bytes);
}

class HalfArrivedWalkTest : public cProjectFixture
{
protected:
    void Hold(cProject& run, const cHeld& held)
    {
        run.SetTranspose(held.transpose);
        sequencer->SetTempo(held.tempo);
        kest->bank = held.kest;
        vrx->bank = held.vrx;
    }

    // The folder's last save opened, changed and closed: the auto-save
    // written.
    tFiles CloseChanged(const char* folder, const cHeld& held)
    {
        const tFiles before = cStorySync::FilesOf(folder);
        cProject run;
        EXPECT_EQ(run.Load(cGenString(folder)), eLoadResult::kLoaded) << run.GetErrorText().CStr();
        Hold(run, held);
        run.SetModified(true);
        EXPECT_TRUE(run.Save(cGenString(folder), eGeneration::kAutoSave)) << run.GetErrorText().CStr();
        return Changed(before, cStorySync::FilesOf(folder));
    }

    // K at 100 and 150 on both computers; 155 closed here, then 160 there;
    // and the files that may come from there: its auto-save, the same as an
    // earlier version wrote it, and a kept folder of it, 160 kept aside by
    // the answer that opened the last save over it.
    void Prepare()
    {
        NewProject(kFolder);
        Hold(*project, {1, 100.0f, "bank A", "pads"});
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        Hold(*project, {2, 150.0f, "bank A", "pads"});
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        project.reset();
        mBase = cStorySync::FilesOf(kFolder);
        for (const char* document : kWalkedDocuments)
        {
            mVersions["100"][document] = mBase.at(document + std::string(".bak"));
            mVersions["150"][document] = mBase.at(document);
        }
        fs::create_directories(Native(kOther));
        mSync.Begin(kFolder, kOther);

        mOwn = CloseChanged(kFolder, k155);
        mVersions["155"] = DocumentsOf(mOwn);
        const tFiles autoSave = CloseChanged(kOther, k160);
        mVersions["160"] = DocumentsOf(autoSave);
        ASSERT_EQ(mVersions["155"].size(), 4u) << "the close here wrote no auto-save";
        ASSERT_EQ(mVersions["160"].size(), 4u) << "the close there wrote no auto-save";
        mComing[eComing::kAutoSave] = autoSave;
        for (const auto& [name, bytes] : autoSave)
            mComing[eComing::kEarlierAutoSave][Leaf(name)] = bytes;

        const cStartDecision found = cStartDecision::Of(cGenString(kOther));
        ASSERT_EQ(found.found, cStartDecision::eFound::kOffered);
        const tFiles before = cStorySync::FilesOf(kOther);
        {
            cProject run;
            ASSERT_EQ(run.Load(cGenString(kOther), eGeneration::kLastSave, found.identity), eLoadResult::kLoaded)
                << run.GetErrorText().CStr();
        }
        for (const auto& [name, bytes] : Changed(before, cStorySync::FilesOf(kOther)))
            if (name.rfind("Kept/", 0) == 0)
                mComing[eComing::kKeptFolder][std::string(kKeptThere) + "/" + Leaf(name)] = bytes;
        tFiles kept;
        for (const auto& [name, bytes] : mComing[eComing::kKeptFolder])
            kept[Leaf(name)] = bytes;
        for (const char* document : kWalkedDocuments)
            ASSERT_EQ(kept[document], mVersions["160"][document]) << "160 was not kept aside there";
    }

    // A start: what it decides, then the load its answer asks. Nothing is
    // written before the answer.
    std::unique_ptr<cProject> Start(bool take, cStartDecision& found)
    {
        const tFiles before = cStorySync::FilesOf(kFolder);
        found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(cStorySync::FilesOf(kFolder), before) << "a start wrote before its answer";
        const bool offered = found.found == cStartDecision::eFound::kOffered;
        auto run = std::make_unique<cProject>();
        const eGeneration generation = offered && take ? eGeneration::kAutoSave : eGeneration::kLastSave;
        EXPECT_EQ(run->Load(cGenString(kFolder), generation, offered ? found.identity : cAutoSave::tIdentity()),
                  eLoadResult::kLoaded)
            << run->GetErrorText().CStr();
        if (!offered)
        {
            EXPECT_EQ(cStorySync::FilesOf(kFolder), before) << "a start wrote at its answer";
        }
        else if (take)
            ExpectOnlyOthersKeptAside(before, cStorySync::FilesOf(kFolder));
        return run;
    }

    // The take writes nothing but each other auto-save kept aside: a file
    // of one goes only once its documents are whole in "Kept".
    static void ExpectOnlyOthersKeptAside(const tFiles& before, const tFiles& after)
    {
        const std::set<tFiles> whole = WholeIn(after);
        for (const auto& [name, bytes] : Changed(before, after))
            EXPECT_EQ(name.rfind("Kept/", 0), 0u) << "'" << name << "' written by the take";
        for (const auto& [name, bytes] : before)
        {
            if (after.count(name))
                continue;
            const std::string folder = name.substr(0, name.size() - Leaf(name).size());
            tFiles slot;
            for (const auto& [other, otherBytes] : before)
                if (other.substr(0, other.size() - Leaf(other).size()) == folder && EndsWith(other, ".as"))
                    slot[other] = otherBytes;
            EXPECT_TRUE(whole.count(DocumentsOf(slot)) && name.rfind("Kept/", 0) != 0)
                << "'" << name << "' let go by the take, its auto-save not kept aside whole";
        }
    }

    // The files that come, one at a time.
    void Bring(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            mSync.Bring(name, kOther, kFolder, mRandom);
    }

    // One walk: the set come beside the act, then the rest, and the sync
    // meets.
    void Walk(eComing coming, eAct act, const std::vector<std::string>& come, const std::vector<std::string>& rest)
    {
        Lay(kFolder, WithOwn());
        Lay(kOther, With(mComing.at(coming)));
        mSync.Remember(mBase);
        std::unique_ptr<cProject> run;
        cStartDecision found;
        if (act == eAct::kSave || act == eAct::kClose)
        {
            run = Start(true, found);
            Hold(*run, k170);
            run->SetModified(true);
        }
        Bring(come);
        const tFiles before = cStorySync::FilesOf(kFolder);
        switch (act)
        {
        case eAct::kSave:
            EXPECT_TRUE(run->Save(cGenString(kFolder), eGeneration::kLastSave)) << run->GetErrorText().CStr();
            break;
        case eAct::kClose:
            EXPECT_TRUE(run->Save(cGenString(kFolder), eGeneration::kAutoSave)) << run->GetErrorText().CStr();
            break;
        default:
            run = Start(act == eAct::kTakeAtStart, found);
            break;
        }
        run.reset();
        const tFiles after = cStorySync::FilesOf(kFolder);
        ExpectCameLeft(coming, act, come, after);
        NoteWritten(act, before, after);
        Bring(rest);
        for (int round = 0; round < 3 && !mSync.HaveMet(kFolder, kOther); ++round)
        {
            for (const std::string& name : mSync.Changes(kFolder, true, mRandom))
                mSync.Bring(name, kFolder, kOther, mRandom);
            for (const std::string& name : mSync.Changes(kOther, true, mRandom))
                mSync.Bring(name, kOther, kFolder, mRandom);
        }
        EXPECT_TRUE(mSync.HaveMet(kFolder, kOther)) << "the two copies never met";
        ExpectWholeOnAComputer(act);
    }

    tFiles With(const tFiles& files) const
    {
        tFiles folder = mBase;
        folder.insert(files.begin(), files.end());
        return folder;
    }
    tFiles WithOwn() const { return With(mOwn); }

    // Each file that came is there as it came, but an auto-save the answer
    // kept aside whole first: the one it declined, or one beside the one it
    // took.
    void ExpectCameLeft(eComing coming, eAct act, const std::vector<std::string>& come, const tFiles& after)
    {
        const bool keptWhole = WholeIn(after).count(mVersions.at("160")) > 0;
        for (const std::string& name : come)
        {
            const tFiles& files = mComing.at(coming);
            if (after.count(name) && after.at(name) == files.at(name))
                continue;
            EXPECT_TRUE((act == eAct::kDeclineAtStart || act == eAct::kTakeAtStart) && coming != eComing::kKeptFolder &&
                        keptWhole)
                << "'" << name << "', come from there, " << (after.count(name) ? "changed" : "deleted");
        }
    }

    // The version the act wrote.
    void NoteWritten(eAct act, const tFiles& before, const tFiles& after)
    {
        mVersions.erase("170");
        if (act == eAct::kSave)
            for (const char* document : kWalkedDocuments)
                mVersions["170"][document] = after.count(document) ? after.at(document) : "";
        if (act == eAct::kClose)
            mVersions["170"] = DocumentsOf(Changed(before, after));
    }

    // Every version whole on one computer, but those the act may let go.
    void ExpectWholeOnAComputer(eAct act)
    {
        std::set<tFiles> whole = WholeIn(cStorySync::FilesOf(kFolder));
        whole.merge(WholeIn(cStorySync::FilesOf(kOther)));
        for (const auto& [version, documents] : mVersions)
        {
            const bool mayGo = (version == "155" && (act == eAct::kSave || act == eAct::kClose)) ||
                               (version == "100" && act == eAct::kSave);
            EXPECT_TRUE(mayGo || whole.count(documents)) << version << " is whole on neither computer";
        }
    }

    tFiles mBase, mOwn;
    std::map<eComing, tFiles> mComing;
    std::map<std::string, tFiles> mVersions;
    cStorySync mSync;
    std::mt19937_64 mRandom{1};
};
} // namespace

TEST_F(HalfArrivedWalkTest, EverySetOfAnotherComputersFilesBesideEachActLosesNoVersionAndLetsNoneOfThemGoUnasked)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    int walks = 0;
    for (const eComing coming : {eComing::kAutoSave, eComing::kEarlierAutoSave, eComing::kKeptFolder})
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : mComing.at(coming))
            names.push_back(name);
        for (const eAct act : {eAct::kSave, eAct::kClose, eAct::kTakeAtStart, eAct::kDeclineAtStart})
            for (unsigned set = 0; set < (1u << names.size()) && !HasFailure(); ++set)
            {
                std::vector<std::string> come, rest;
                std::string said;
                for (size_t i = 0; i < names.size(); ++i)
                {
                    ((set & (1u << i)) ? come : rest).push_back(names[i]);
                    if (set & (1u << i))
                        said += (said.empty() ? "" : ", ") + names[i];
                }
                SCOPED_TRACE(std::string(NameOf(coming)) + ", " + NameOf(act) + "; come: " + said);
                Walk(coming, act, come, rest);
                ++walks;
            }
    }
    std::printf("[ WALKS    ] %d\n", walks);
}

} // namespace ProjectTest::HalfArrivedWalkTests
