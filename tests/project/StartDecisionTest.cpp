#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommitStepKill.h"
#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSave.h"

// The start's decision as a table: a project folder's last save in each
// state a file changed under the program leaves it in, beside each state of
// its auto-save; each answer the start offers; the start's close; the next
// start. Each version is told by what it holds, so the test sees which one
// opened, and a model of the folder, kept by the test as it changes it,
// tells which version is the newest that is whole.
namespace ProjectTest::StartDecisionTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/Table.prj";
constexpr char kOther[] = "User/Projects/Other.prj";

// What each version of the project holds in each document: "Package.prj"
// the transpose, the song the tempo, the banks their text.
enum eVersion : int
{
    kBefore,
    kLast,
    kAuto,
    kOtherWindow,
    kVersionCount,
    kNone = -1,
};
struct cContent
{
    int32_t transpose;
    float tempo;
    const char* bank;
};
constexpr cContent kContents[kVersionCount] = {{2, 100.0f, "bank of the save before"},
                                               {7, 150.0f, "bank of the last save"},
                                               {4, 130.0f, "bank of the auto-save"},
                                               {-3, 90.0f, "bank of another window"}};
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

// The folder as the test made it: which versions are whole, and what the
// auto-save holds, was made over and was declined for.
struct cModel
{
    bool lastWhole = true;
    bool beforeWhole = true;
    bool autoThere = false;
    bool autoWhole = false;
    eVersion autoHolds = kAuto;
    bool autoOverLast = false;
    eVersion declinedFor = kNone;
};

// What a start should do, by the rule: offer the auto-save where it is whole
// and the newest version that is, saying why not where it cannot, with the
// answer that does not take it opening the last save where that is whole,
// else the save before where that is.
struct cDecision
{
    bool asked = false;
    bool offered = false;
    eVersion other = kNone;
};

bool IsWhole(const cModel& model, eVersion save)
{
    return save == kLast ? model.lastWhole : save == kBefore && model.beforeWhole;
}

cDecision Decide(const cModel& model)
{
    cDecision decision;
    const bool declinedForWhole = model.declinedFor != kNone && IsWhole(model, model.declinedFor);
    if (!model.autoThere || declinedForWhole || (model.declinedFor != kNone && !model.autoWhole))
        return decision;
    decision.asked = true;
    decision.offered = model.autoWhole && (model.autoOverLast || !model.lastWhole);
    decision.other = !decision.offered || model.lastWhole ? kLast : model.beforeWhole ? kBefore : kNone;
    return decision;
}

// What a load of the last save opens: the last save where it is whole, else
// the save before, told, else nothing.
eVersion OpensOfTheLastSave(const cModel& model)
{
    return model.lastWhole ? kLast : model.beforeWhole ? kBefore : kNone;
}

enum class eAnswer
{
    kTake,
    kOther,
};

// One cell: the last save's state and the auto-save's.
struct cRow
{
    std::string what;
    std::function<void()> damage;
    bool lastWhole;
    bool beforeWhole;
};
struct cColumn
{
    const char* what;
    // Makes the auto-save's state once both saves are there; false when it
    // could not.
    std::function<bool()> make;
    cModel model;
};

class StartDecisionTest : public cProjectFixture
{
protected:
    void SetUp() override
    {
        cProjectFixture::SetUp();
        MakeAnotherWindowsSave();
    }

    void Hold(eVersion version)
    {
        project->SetTranspose(kContents[version].transpose);
        sequencer->SetTempo(kContents[version].tempo);
        kest->bank = vrx->bank = kContents[version].bank;
    }

    bool Save(eVersion version, bool autoSave)
    {
        Hold(version);
        return project->Save(cGenString(kFolder), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
    }

    // The version every document of the open project came from; kNone for
    // a mixture.
    eVersion Opened(const cProject& run) const
    {
        for (int version = 0; version < kVersionCount; ++version)
        {
            const cContent& content = kContents[version];
            if (run.GetTranspose() == content.transpose && gTransport.tempo.load() == content.tempo &&
                kest->loadedBank == content.bank && vrx->loadedBank == content.bank)
                return eVersion(version);
        }
        return kNone;
    }

    // Another window's save of the project, whose documents replace the last
    // save's one by one.
    void MakeAnotherWindowsSave()
    {
        NewProject(kOther);
        Hold(kOtherWindow);
        ASSERT_TRUE(project->Save(cGenString(kOther), eGeneration::kLastSave));
        for (const char* document : kDocuments)
            mOtherWindows[document] = ReadText(Native(std::string(kOther) + "/" + document));
        RemoveAfterLettingGo(kOther);
    }

    // The save before, the last save, and the column's auto-save.
    bool MakeFolder(const cColumn& column)
    {
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        return Save(kBefore, false) && Save(kLast, false) && column.make();
    }

    // A start: the decision, the answer, and what opened, checked against the
    // model, which it then keeps as the start and its untouched close leave
    // the folder.
    void Start(cModel& model, eAnswer answer, const char* label)
    {
        SCOPED_TRACE(label);
        const cDecision expected = Decide(model);
        const cAutoSave::sFound found = cAutoSave::Find(cGenString(kFolder));
        EXPECT_EQ(found.IsAsked(), expected.asked);
        EXPECT_EQ(found.found == cAutoSave::eFound::kOffered, expected.offered);
        if (expected.offered)
        {
            EXPECT_EQ(found.hasOtherAnswer ? (found.otherAnswer == eGeneration::kSaveBefore ? kBefore : kLast) : kNone,
                      expected.other)
                << "the other answer names another save";
        }
        auto run = std::make_unique<cProject>();
        project.reset();
        eVersion wanted = kLast;
        eVersion opens = OpensOfTheLastSave(model);
        eGeneration generation = eGeneration::kLastSave;
        if (expected.offered && (answer == eAnswer::kTake || expected.other == kNone))
        {
            generation = eGeneration::kAutoSave;
            wanted = opens = model.autoHolds;
        }
        else if (expected.asked)
        {
            wanted = expected.other == kNone ? kLast : expected.other;
            generation = wanted == kBefore ? eGeneration::kSaveBefore : eGeneration::kLastSave;
            opens = wanted == kBefore ? kBefore : opens;
        }
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        const bool loaded = run->Load(cGenString(kFolder), generation,
                                      expected.asked ? found.identity : cAutoSave::tIdentity()) == eLoadResult::kLoaded;
        EXPECT_EQ(loaded, opens != kNone) << run->GetErrorText().CStr();
        if (!loaded)
            return;
        const eVersion opened = Opened(*run);
        EXPECT_EQ(opened, opens) << "not the newest version that is whole";
        const bool whole = opened == wanted;
        EXPECT_EQ(run->GetLoadWarning().IsEmpty(), whole)
            << "a version not whole opened without its words: " << run->GetLoadWarning().CStr();
        // A save chosen over the auto-save and opened whole declines it.
        if (expected.asked && generation != eGeneration::kAutoSave && whole)
            model.declinedFor = wanted;
        Close(model, *run, opened);
    }

    // The close of an untouched run: only what opened in place of the save
    // asked for counts as changed, and it goes to an auto-save over the last
    // save, replacing only one its run read, or declined for what opened.
    void Close(cModel& model, cProject& run, eVersion opened)
    {
        if (!run.HasUnwrittenChanges())
            return;
        kest->bank = kest->loadedBank;
        vrx->bank = vrx->loadedBank;
        const bool mayReplace = !model.autoThere || model.declinedFor == opened;
        const bool saved = run.Save(run.GetPath(), eGeneration::kAutoSave);
        EXPECT_EQ(saved, mayReplace) << "the close replaced an auto-save newer than what is open, unasked: "
                                     << run.GetErrorText().CStr();
        if (!saved)
            return;
        model.autoThere = model.autoWhole = model.autoOverLast = true;
        model.autoHolds = opened;
        model.declinedFor = kNone;
    }

    std::map<std::string, std::string> mOtherWindows;
};

// The rows: the last save whole; each document of it cut short, zeroed, put
// back from the save before, replaced by another window's alone, or changed
// inside and still reading; both saves' project files damaged; only the
// auto-save left.
std::vector<cRow> Rows(const std::map<std::string, std::string>& otherWindows)
{
    std::vector<cRow> rows = {{"the last save whole", [] {}, true, true}};
    for (const std::string document : kDocuments)
    {
        const std::string path = InFolder(document);
        rows.push_back({document + " cut short", [=] { fs::resize_file(path, fs::file_size(path) / 2); }, false, true});
        rows.push_back(
            {document + " zeroed", [=] { WriteText(path, std::string(fs::file_size(path), '\0')); }, false, true});
        rows.push_back({document + " put back from the save before",
                        [=] { fs::copy_file(path + ".bak", path, fs::copy_options::overwrite_existing); }, false,
                        true});
        rows.push_back({document + " replaced by another window's save",
                        [=, &otherWindows] { WriteText(path, otherWindows.at(document)); }, false, true});
    }
    rows.push_back({"Package.prj changed inside, still reading",
                    [] {
                        std::string text = ReadText(InFolder("Package.prj"));
                        const size_t at = text.find("SaveVersion=\"") + std::strlen("SaveVersion=\"");
                        WriteText(InFolder("Package.prj"), text.insert(at, "4"));
                    },
                    false, true});
    rows.push_back({"Package.sng changed inside, still reading",
                    [] {
                        std::string bytes = ReadText(InFolder("Package.sng"));
                        const float tempo = kContents[kLast].tempo, other = 123.0f;
                        const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&tempo), 4));
                        bytes.replace(at, 4, std::string(reinterpret_cast<const char*>(&other), 4));
                        WriteText(InFolder("Package.sng"), bytes);
                    },
                    false, true});
    rows.push_back({"Kest.bnk changed inside, still reading",
                    [] { WriteText(InFolder("Kest.bnk"), std::string(kContents[kLast].bank) + "!\n"); }, false, true});
    rows.push_back({"both saves' project files damaged",
                    [] {
                        fs::resize_file(InFolder("Package.prj"), 40);
                        fs::resize_file(InFolder("Package.prj.bak"), 40);
                    },
                    false, false});
    rows.push_back({"only the auto-save left",
                    [] {
                        for (const std::string document : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"})
                        {
                            fs::remove(InFolder(document));
                            fs::remove(InFolder(document + ".bak"));
                        }
                    },
                    false, false});
    return rows;
}
} // namespace

// In every cell, each start opens or offers the newest version that is
// whole, a declined auto-save staying declined only while the save chosen in
// its place is whole; no version that is not whole opens without its words;
// a close never replaces an auto-save newer than what is open unasked.
TEST_F(StartDecisionTest, EachStartOpensOrOffersTheNewestVersionThatIsWholeInEveryCellOverTwoStarts)
{
    const cColumn columns[] = {
        {"no auto-save", [] { return true; }, {}},
        {"a whole auto-save over the last save",
         [this] { return Save(kAuto, true); },
         {.autoThere = true, .autoWhole = true, .autoOverLast = true}},
        {"an auto-save itself damaged",
         [this] {
             if (!Save(kAuto, true))
                 return false;
             fs::resize_file(InFolder("Package.sng.as"), fs::file_size(InFolder("Package.sng.as")) / 2);
             return true;
         },
         {.autoThere = true, .autoWhole = false, .autoOverLast = true}},
        {"an auto-save declined earlier for the last save",
         [this] {
             return Save(kAuto, true) &&
                    cAutoSave::Decline(cGenString(kFolder), cAutoSave::IdentityOf(cGenString(kFolder)),
                                       LastSaveIdentity(kFolder).c_str()) == cAutoSave::eActed::kDone;
         },
         {.autoThere = true, .autoWhole = true, .autoOverLast = true, .declinedFor = kLast}},
        {"an auto-save made over the save before",
         [this] {
             // Made while the save before was the last save; another
             // window's Save came after it, leaving it there.
             RemoveAfterLettingGo(kFolder);
             NewProject(kFolder);
             if (!Save(kBefore, false) || !Save(kAuto, true))
                 return false;
             std::map<std::string, std::string> autoSave;
             for (const auto& entry : fs::directory_iterator(Native(kFolder)))
                 if (entry.path().extension() == ".as" || entry.path().filename() == "AutoSave.manifest")
                     autoSave[entry.path().string()] = ReadText(entry.path().string());
             if (!Save(kLast, false))
                 return false;
             for (const auto& [path, bytes] : autoSave)
                 WriteText(path, bytes);
             return true;
         },
         {.autoThere = true, .autoWhole = true, .autoOverLast = false}},
        {"an auto-save killed in its commit, its journal written",
         [this] {
             Hold(kAuto);
             const KillHarness::eEnd end = KillHarness::RunKilledAtStep(
                 2, [this] { return project->Save(cGenString(kFolder), eGeneration::kAutoSave); });
             const std::string journal = InFolder(kCommitJournalName);
             // Where no lock tells, the start that finishes it comes after
             // the quiet time a writer elsewhere may still be at it.
             if (!AnotherRunsLockIsSeen() && fs::exists(journal))
                 DateScratchFile(journal,
                                 fs::file_time_type::clock::now() - std::chrono::seconds(kTemporaryQuietSeconds + 1));
             return end == KillHarness::eEnd::kKilled && fs::exists(journal);
         },
         {.autoThere = true, .autoWhole = true, .autoOverLast = true}},
    };
    const std::vector<cRow> rows = Rows(mOtherWindows);
    int cells = 0;
    for (const cColumn& column : columns)
    {
        for (const cRow& row : rows)
        {
            for (const eAnswer answer : {eAnswer::kTake, eAnswer::kOther})
            {
                SCOPED_TRACE(std::string(column.what) + ", " + row.what +
                             (answer == eAnswer::kTake ? ", taking the auto-save" : ", the other answer"));
                ASSERT_TRUE(MakeFolder(column)) << project->GetErrorText().CStr();
                row.damage();
                cModel model = column.model;
                model.lastWhole = row.lastWhole;
                model.beforeWhole = row.beforeWhole;
                Start(model, answer, "the first start");
                Start(model, answer, "the second start");
                ++cells;
            }
        }
    }
    EXPECT_EQ(cells, 2 * int(std::size(columns)) * int(rows.size()));
}
} // namespace ProjectTest::StartDecisionTests
