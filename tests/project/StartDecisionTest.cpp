#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommitStepKill.h"
#include "KillHarness.h"
#include "AutoSaveSlots.h"
#include "LockOfAnotherRun.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSave.h"
#include "project/AutoSaveManifest.h"
#include "project/KeptVersions.h"
#include "project/StartDecision.h"
#include "sequencer/MIDIFileBytes.h"

// The start's decision as a table: a project folder's last save in each
// state a file changed under the program leaves it in, its documents' and
// its records' own, beside each state of its auto-save; each answer the
// start offers; the start's close; the next start; then a Save. Each
// version is told by what it holds, so the test sees which one opened, and
// a model of the folder, kept by the test as it changes it, tells which
// version is the newest that is whole, and which versions must still be on
// the disk after the Save.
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
    kSaved,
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
                                               {-3, 90.0f, "bank of another window"},
                                               {9, 170.0f, "bank of the save after the starts"}};
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
// The files that make each version the program keeps: the saves' in the
// folder itself, the auto-save's in a folder of its own; the versions kept
// aside have folders of their own.
const char* const kSlots[] = {"", ".bak", ".as"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }
// A file of the folder's auto-save.
std::string InAutoSave(const std::string& name) { return AutoSaveSlots::FileOf(Native(kFolder), name); }

// What the auto-save was made over, as far as anything tells.
enum class eOver
{
    kLast,
    kBefore,
    // Its manifest names what it was made over in a way that no longer
    // tells (the last save it names is no longer there).
    kNothingTells,
};

// The folder as the test made it: which version each save holds (kNone
// where it is not whole), whether every document of the last save still
// reads, and what the auto-save holds and was made over.
struct cModel
{
    eVersion last = kLast;
    eVersion before = kBefore;
    bool lastReads = true;
    // The last save's identity is still that of the version saved there
    // (its record tells, or its documents are as written).
    bool lastKnown = true;
    bool autoThere = false;
    bool autoWhole = false;
    eVersion autoHolds = kAuto;
    eOver autoOver = eOver::kLast;
    // Not one document of the last save is left.
    bool lastGone = false;
};

// What a start should do, by the rule: offer the auto-save wherever it is
// whole, saying how it stands beside the last save, with the answer that
// does not take it opening the last save where that is whole, else the
// save before where that is; tell one that is not whole, the last save
// opening.
struct cDecision
{
    bool asked = false;
    bool offered = false;
    eVersion other = kNone;
    eVersion opens = kLast;
    cStartDecision::eLastSave beside = cStartDecision::eLastSave::kWhole;
};

cStartDecision::eLastSave Beside(const cModel& model)
{
    if (model.last == kNone)
        return model.lastGone ? cStartDecision::eLastSave::kGone : cStartDecision::eLastSave::kNotWhole;
    if (model.autoOver == eOver::kBefore)
        return cStartDecision::eLastSave::kCameSince;
    return model.autoOver == eOver::kLast && model.lastKnown && model.last == kLast
               ? cStartDecision::eLastSave::kWhole
               : cStartDecision::eLastSave::kUntold;
}

cDecision Decide(const cModel& model)
{
    cDecision decision;
    if (!model.autoThere)
        return decision;
    decision.asked = true;
    decision.offered = model.autoWhole;
    decision.other = !decision.offered || model.last != kNone ? kLast : model.before != kNone ? kBefore : kNone;
    decision.beside = Beside(model);
    return decision;
}

// What a load of a save opens: that save where it is whole, else the other,
// told, else nothing whole.
eVersion Opens(const cModel& model, eVersion wanted)
{
    const eVersion first = wanted == kBefore ? model.before : model.last;
    const eVersion second = wanted == kBefore ? model.last : model.before;
    return first != kNone ? first : second;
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
    // What the model becomes: the last save and the save before as they
    // are after the damage.
    eVersion last;
    eVersion before;
    bool lastReads;
    bool lastKnown;
};
struct cColumn
{
    const char* what;
    // Makes the auto-save's state once both saves are there; false when it
    // could not.
    std::function<bool()> make;
    cModel model;
};

// The bytes of one version the program keeps, document by document.
using tFiles = std::map<std::string, std::string>;

tFiles FilesOf(const char* slot)
{
    tFiles files;
    for (const char* document : kDocuments)
    {
        const std::string name = std::string(document) + slot;
        const std::string path = std::strcmp(slot, ".as") == 0 ? InAutoSave(name) : InFolder(name);
        if (fs::exists(path))
            files[document] = ReadText(path);
    }
    return files;
}

bool IsOnTheDisk(const tFiles& version)
{
    for (const char* slot : kSlots)
        if (FilesOf(slot) == version)
            return true;
    return IsKeptAside(kFolder, version);
}

void Resize(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

// The rows: the last save whole; each document of it cut short, zeroed, put
// back from the save before, replaced by another window's alone, or changed
// inside and still reading; both saves' project files damaged; only the
// auto-save left; then the records' own states, the documents whole: the
// last save's record cut, zeroed, deleted, less its last line, a checksum
// digit changed, another save's, put back from its ".bak"; the save
// before's deleted or a copy of the last save's; every document restored
// from another save under the record left in place; and the project file
// cut short beside a save before's record that is the last save's.
std::vector<cRow> Rows(const std::map<std::string, std::string>& otherWindows)
{
    std::vector<cRow> rows = {{"the last save whole", [] {}, kLast, kBefore, true, true}};
    for (const std::string document : {"Package.prj", "Package.sng", "Kest.bnk"})
    {
        const std::string path = InFolder(document);
        rows.push_back(
            {document + " cut short", [=] { Resize(path, fs::file_size(path) / 2); }, kNone, kBefore, false, true});
        rows.push_back({document + " zeroed", [=] { WriteText(path, std::string(fs::file_size(path), '\0')); }, kNone,
                        kBefore, false, true});
        rows.push_back({document + " put back from the save before",
                        [=] { fs::copy_file(path + ".bak", path, fs::copy_options::overwrite_existing); }, kNone,
                        kBefore, true, true});
        rows.push_back({document + " replaced by another window's save",
                        [=, &otherWindows] { WriteText(path, otherWindows.at(document)); }, kNone, kBefore, true,
                        true});
    }
    rows.push_back({"Package.prj changed inside, still reading",
                    [] {
                        std::string text = ReadText(InFolder("Package.prj"));
                        const size_t at = text.find("SaveVersion=\"") + std::strlen("SaveVersion=\"");
                        WriteText(InFolder("Package.prj"), text.insert(at, "4"));
                    },
                    kNone, kBefore, true, true});
    rows.push_back({"Package.sng changed inside, still reading",
                    [] {
                        std::string bytes = ReadText(InFolder("Package.sng"));
                        const float tempo = kContents[kLast].tempo, other = 123.0f;
                        const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&tempo), 4));
                        bytes.replace(at, 4, std::string(reinterpret_cast<const char*>(&other), 4));
                        WriteText(InFolder("Package.sng"), bytes);
                    },
                    kNone, kBefore, true, true});
    rows.push_back({"Kest.bnk changed inside, still reading",
                    [] { WriteText(InFolder("Kest.bnk"), std::string(kContents[kLast].bank) + "!\n"); }, kNone, kBefore,
                    true, true});
    rows.push_back({"both saves' project files damaged",
                    [] {
                        Resize(InFolder("Package.prj"), 40);
                        Resize(InFolder("Package.prj.bak"), 40);
                    },
                    kNone, kNone, false, true});
    rows.push_back({"only the auto-save left",
                    [] {
                        for (const std::string document : kDocuments)
                        {
                            fs::remove(InFolder(document));
                            fs::remove(InFolder(document + ".bak"));
                        }
                    },
                    kNone, kNone, false, true});
    const std::string record = InFolder("Save.manifest");
    const std::vector<std::pair<std::string, std::function<void()>>> records = {
        {"Save.manifest cut", [=] { Resize(record, fs::file_size(record) / 2); }},
        {"Save.manifest zeroed", [=] { WriteText(record, std::string(fs::file_size(record), '\0')); }},
        {"Save.manifest deleted", [=] { fs::remove(record); }},
        {"Save.manifest less its last line",
         [=] {
             const std::string text = ReadText(record);
             WriteText(record, text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         }},
        {"Save.manifest with one checksum digit changed",
         [=] {
             std::string text = ReadText(record);
             const size_t digit = text.find('\t', text.find("Package.sng\t") + 12) + 1;
             text[digit] = text[digit] == '0' ? '1' : '0';
             WriteText(record, text);
         }},
        {"Save.manifest another save's", [=, &otherWindows] { WriteText(record, otherWindows.at("Save.manifest")); }},
        {"Save.manifest put back from its .bak",
         [=] { fs::copy_file(record + ".bak", record, fs::copy_options::overwrite_existing); }},
        {"Save.manifest.bak deleted", [=] { fs::remove(record + ".bak"); }},
        {"Save.manifest.bak a copy of the last save's",
         [=] { fs::copy_file(record, record + ".bak", fs::copy_options::overwrite_existing); }},
    };
    for (const auto& [what, damage] : records)
        rows.push_back({what, damage, kLast, kBefore, true, true});
    rows.push_back({"every document restored from another save under the record",
                    [&otherWindows] {
                        for (const char* document : kDocuments)
                            WriteText(InFolder(document), otherWindows.at(document));
                    },
                    kOtherWindow, kBefore, true, false});
    rows.push_back({"Package.prj cut short beside a save before's record that is the last save's",
                    [=] {
                        fs::copy_file(record, record + ".bak", fs::copy_options::overwrite_existing);
                        Resize(InFolder("Package.prj"), 40);
                    },
                    kNone, kBefore, false, true});
    return rows;
}

// The auto-save's manifest with one line changed by edit, or left out.
bool EditManifestLine(const char* field, const std::function<std::string(const std::string&)>& edit)
{
    const std::string path = InAutoSave("AutoSave.manifest");
    std::string text = ReadText(path);
    const size_t line = text.find(field);
    if (line == std::string::npos)
        return false;
    const size_t end = text.find('\n', line) + 1;
    text.replace(line, end - line, edit(text.substr(line, end - line)));
    WriteText(path, text);
    return true;
}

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
    // save's one by one, or all together.
    void MakeAnotherWindowsSave()
    {
        NewProject(kOther);
        Hold(kOtherWindow);
        ASSERT_TRUE(project->Save(cGenString(kOther), eGeneration::kLastSave));
        for (const char* document : kDocuments)
            mOtherWindows[document] = ReadText(Native(std::string(kOther) + "/" + document));
        mOtherWindows["Save.manifest"] = ReadText(Native(std::string(kOther) + "/Save.manifest"));
        RemoveAfterLettingGo(kOther);
    }

    // The save before and the last save, alone in a new folder.
    bool MakeSaves()
    {
        mRun.reset();
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        return Save(kBefore, false) && Save(kLast, false);
    }

    // The save before, the last save, and the column's auto-save.
    bool MakeFolder(const cColumn& column) { return MakeSaves() && column.make(); }

    // An auto-save made while the save before was the last save; another
    // window's Save came after it, leaving it there.
    bool MakeAutoSaveOverTheSaveBefore()
    {
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        if (!Save(kBefore, false) || !Save(kAuto, true))
            return false;
        std::map<std::string, std::string> autoSave;
        const std::string slot = AutoSaveSlots::SlotOf(Native(kFolder));
        for (const auto& entry : fs::directory_iterator(slot))
            autoSave[entry.path().string()] = ReadText(entry.path().string());
        if (!Save(kLast, false))
            return false;
        fs::create_directories(slot);
        for (const auto& [path, bytes] : autoSave)
            WriteText(path, bytes);
        return true;
    }

    // A start: the decision, the answer, and what opened, checked against the
    // model, which it then keeps as the start and its untouched close leave
    // the folder. The run that opened stays, for the Save after the starts.
    void Start(cModel& model, eAnswer answer, const char* label)
    {
        SCOPED_TRACE(label);
        const cDecision expected = Decide(model);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.IsAsked(), expected.asked);
        EXPECT_EQ(found.found == cStartDecision::eFound::kOffered, expected.offered) << found.problem.CStr();
        if (expected.offered)
        {
            EXPECT_EQ(found.hasOtherAnswer ? (found.otherAnswer == eGeneration::kSaveBefore ? kBefore : kLast) : kNone,
                      expected.other)
                << "the other answer names another save";
            EXPECT_EQ(found.lastSave, expected.beside) << "the offer tells otherwise of the last save beside it";
        }
        mRun = std::make_unique<cProject>();
        project.reset();
        eVersion wanted = expected.opens;
        eGeneration generation = eGeneration::kLastSave;
        if (expected.offered && (answer == eAnswer::kTake || expected.other == kNone))
        {
            generation = eGeneration::kAutoSave;
            wanted = model.autoHolds;
        }
        else if (expected.asked)
        {
            wanted = expected.other == kNone ? kLast : expected.other;
            generation = wanted == kBefore ? eGeneration::kSaveBefore : eGeneration::kLastSave;
        }
        const eVersion opens = generation == eGeneration::kAutoSave ? model.autoHolds : Opens(model, wanted);
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        const bool loaded =
            mRun->Load(cGenString(kFolder), generation, found.IsChoice() ? found.identity : cAutoSave::tIdentity()) ==
            eLoadResult::kLoaded;
        const bool mixture = opens == kNone && model.lastReads;
        EXPECT_EQ(loaded, opens != kNone || mixture) << mRun->GetErrorText().CStr();
        mOpened = kNone;
        if (!loaded)
            return;
        mOpened = Opened(*mRun);
        EXPECT_EQ(mOpened, opens) << "not the newest version that is whole";
        const bool whole = generation == eGeneration::kAutoSave ||
                           mOpened == (wanted == kBefore ? model.before : model.last);
        const std::string title = mRun->GetLoadWarningTitle().CStr();
        EXPECT_EQ(title.empty(), whole) << "a version not whole opened without its words, or one whole with them: "
                                        << mRun->GetLoadWarning().CStr();
        if (title.find("Damaged") != std::string::npos)
        {
            EXPECT_FALSE(wanted == kBefore ? false : model.lastReads)
                << "a save whose every document reads called damaged: " << mRun->GetLoadWarning().CStr();
        }
        // A save chosen over the auto-save, opened, keeps it aside; a Save
        // then stands in for one taken.
        if (found.IsChoice() && generation != eGeneration::kAutoSave)
            model.autoThere = false;
        mMetAutoSave = generation == eGeneration::kAutoSave;
        Close(*mRun);
    }

    // The close of an untouched run writes nothing: whatever opened is on
    // the disk as it is, and the next start opens it again, in the same
    // words.
    static void Close(const cProject& run)
    {
        EXPECT_FALSE(run.HasUnwrittenChanges()) << "an untouched close would write an auto-save";
    }

    // A Save after the starts, in the run of the second: whatever reads whole
    // stays on the disk. The version that opened, where a save held it, the
    // last save that was there, where every document of it read, and the
    // auto-save, where the run did not take it, in its place or kept aside;
    // the save before goes only where the last save, whole, takes its place.
    void SaveAfterTheStarts(const cModel& model)
    {
        SCOPED_TRACE("the Save after the starts");
        if (!mRun || mOpened == kNone)
            return;
        std::vector<tFiles> stay;
        if (model.lastReads)
            stay.push_back(FilesOf(""));
        if (mOpened == model.before)
            stay.push_back(FilesOf(".bak"));
        if (!mMetAutoSave && !FilesOf(".as").empty())
            stay.push_back(FilesOf(".as"));
        mRun->SetTranspose(kContents[kSaved].transpose);
        sequencer->SetTempo(kContents[kSaved].tempo);
        kest->bank = vrx->bank = kContents[kSaved].bank;
        const bool saved = mRun->Save(mRun->GetPath(), eGeneration::kLastSave);
        EXPECT_TRUE(saved) << mRun->GetErrorText().CStr();
        for (const tFiles& version : stay)
            EXPECT_TRUE(IsOnTheDisk(version)) << "a version that reads left the disk at the Save";
        mRun.reset();
    }

    // The columns: the states of the auto-save.
    std::vector<cColumn> Columns()
    {
        const auto autoSave = [this] { return Save(kAuto, true); };
        return {
            {"no auto-save", [] { return true; }, {}},
            {"a whole auto-save over the last save",
             autoSave,
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kLast}},
            {"an auto-save itself damaged",
             [autoSave] {
                 if (!autoSave())
                     return false;
                 Resize(InAutoSave("Package.sng.as"), fs::file_size(InAutoSave("Package.sng.as")) / 2);
                 return true;
             },
             {.autoThere = true, .autoWhole = false, .autoOver = eOver::kLast}},
            {"an auto-save an earlier version marked declined for the last save",
             [autoSave] {
                 if (!autoSave())
                     return false;
                 WriteText(InFolder("AutoSave.declined"),
                           std::string(cAutoSave::IdentityOf(cGenString(kFolder)).CStr()) + "\nfor\t" +
                               LastSaveIdentity(kFolder) + "\n");
                 return true;
             },
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kLast}},
            {"an auto-save made over the save before",
             [this] { return MakeAutoSaveOverTheSaveBefore(); },
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kBefore}},
            {"an auto-save killed while it was written",
             [this] {
                 Hold(kAuto);
                 return KillHarness::RunKilledAtStep(2, [this] { return Save(kAuto, true); }) ==
                        KillHarness::eEnd::kKilled;
             },
             {}},
            {"an auto-save whose save line has a digit changed",
             [autoSave] {
                 return autoSave() && EditManifestLine("save\t", [](std::string line) {
                            line[5] = line[5] == '0' ? '1' : '0';
                            return line;
                        });
             },
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kLast}},
            {"an auto-save whose save line is gone",
             [autoSave] { return autoSave() && EditManifestLine("save\t", [](const std::string&) { return ""; }); },
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kLast}},
            {"an auto-save as a version that writes \"auto-save manifest 2\" wrote it",
             [autoSave] {
                 return autoSave() &&
                        EditManifestLine("auto-save manifest 3",
                                         [](const std::string&) { return std::string("auto-save manifest 2\n"); }) &&
                        EditManifestLine("save\t", [](const std::string&) { return ""; });
             },
             {.autoThere = true, .autoWhole = true, .autoOver = eOver::kLast}},
        };
    }

    std::map<std::string, std::string> mOtherWindows;
    std::unique_ptr<cProject> mRun;
    eVersion mOpened = kNone;
    bool mMetAutoSave = false;
};

} // namespace

// In every cell, each start opens or offers the newest version that is
// whole, an auto-save kept aside by the answer that chose a save over it;
// no version
// that is not whole opens without its words, and no save whose documents
// all read is called damaged; an untouched close writes nothing; and a Save
// after the starts keeps on the disk, or aside, every version that reads.
TEST_F(StartDecisionTest, EachStartOpensOrOffersTheNewestVersionThatIsWholeInEveryCellOverTwoStarts)
{
    const std::vector<cColumn> columns = Columns();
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
                ASSERT_TRUE(MakeFolder(column)) << (project ? project->GetErrorText().CStr() : "");
                row.damage();
                cModel model = column.model;
                model.last = row.last;
                model.before = row.before;
                model.lastReads = row.lastReads;
                model.lastKnown = row.lastKnown;
                model.lastGone = std::none_of(std::begin(kDocuments), std::end(kDocuments),
                                              [](const char* document) { return fs::exists(InFolder(document)); });
                if (!row.lastKnown && model.autoOver == eOver::kLast)
                    model.autoOver = eOver::kNothingTells;
                Start(model, answer, "the first start");
                Start(model, answer, "the second start");
                SaveAfterTheStarts(model);
                ++cells;
            }
        }
    }
    std::printf("[ CELLS    ] %d cells, each over two starts and a Save\n", cells);
}
// Where no save of the project reads (both project files damaged) and no
// auto-save is whole, the start offers the newest kept version that reads,
// saying why no save opens, over two starts, writing nothing; a newer one
// that does not read is passed over, and an older one that reads waits.
// Its answer opens it whole.
TEST_F(StartDecisionTest, WhereNoSaveReadsTheNewestKeptVersionThatReadsIsOfferedOverTwoStarts)
{
    NewProject(kFolder);
    ASSERT_TRUE(Save(kBefore, false));
    // Three auto-saves declined in turn, each kept aside by the answer: the
    // newest kept first.
    for (const eVersion version : {kSaved, kAuto, kOtherWindow})
    {
        ASSERT_TRUE(Save(version, true));
        const cAutoSave::tIdentity offered = cAutoSave::IdentityOf(cGenString(kFolder));
        cProject answered;
        ASSERT_EQ(answered.Load(cGenString(kFolder), eGeneration::kLastSave, offered), eLoadResult::kLoaded);
    }
    const std::vector<std::string> kept = cKeptVersions(cGenString(kFolder)).List();
    ASSERT_EQ(kept.size(), 3u);
    Resize(InFolder("Kept/" + kept[0] + "/Package.sng"), 30);
    ASSERT_TRUE(Save(kLast, false));
    Resize(InFolder("Package.prj"), 40);
    Resize(InFolder("Package.prj.bak"), 40);
    const tFiles before = FilesOf("");
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kKeptOffered);
        EXPECT_TRUE(found.IsAsked());
        EXPECT_EQ(found.kept, kept[1]) << "not the newest kept version that reads";
        EXPECT_STREQ(found.problem.CStr(), "The project file is corrupted.");
        EXPECT_TRUE(FilesOf("") == before);
        EXPECT_EQ(cKeptVersions(cGenString(kFolder)).List(), kept) << "a start changed the kept versions";
    }
    mRun = std::make_unique<cProject>();
    ASSERT_EQ(mRun->Load(cGenString(kFolder), eGeneration::kKept, cGenString(kept[1].c_str())), eLoadResult::kLoaded)
        << mRun->GetErrorText().CStr();
    EXPECT_EQ(Opened(*mRun), kAuto);
}

// Where no save of the project reads, whichever document of it is cut short
// or missing, the newest kept version that reads is offered, over two
// starts that write nothing; where a save opens, it opens, offering
// nothing: a bank that reads in no save leaves only its sound out, and the
// folder's MIDI file stands in for a song that reads in none. A table of
// each document cut or missing in the last save, beside the save before
// whole, with that document cut or missing, or no save before at all (the
// project saved once); the song's rows also beside a MIDI file that reads
// and one that does not. The model: the project file and the song each
// open from whichever save reads it.
TEST_F(StartDecisionTest, WhereNoSaveReadsTheKeptVersionIsOfferedWhicheverDocumentIsCutOrMissing)
{
    enum class eFault
    {
        kNone,
        kCut,
        kMissing,
        kNoSaveBefore,
    };
    enum class eMIDIFile
    {
        kNone,
        kReads,
        kDoesNotRead,
    };
    const auto damage = [](const std::string& path, eFault fault) {
        if (fault == eFault::kCut)
            Resize(path, fs::file_size(path) / 2);
        else if (fault == eFault::kMissing)
            fs::remove(path);
    };
    const char* const faultNames[] = {"whole", "cut short", "missing"};
    const char* const midiNames[] = {"", ", beside a MIDI file that reads", ", beside a MIDI file that does not read"};
    const std::vector<uint8_t> midi = MIDIFileOfShortNotes(4, 1);
    int rows = 0;
    for (const std::string document : {"Package.prj", "Package.sng", "Kest.bnk"})
        for (const eFault last : {eFault::kCut, eFault::kMissing})
            for (const eFault before : {eFault::kNoSaveBefore, eFault::kNone, eFault::kCut, eFault::kMissing})
                for (const eMIDIFile midiFile : {eMIDIFile::kNone, eMIDIFile::kReads, eMIDIFile::kDoesNotRead})
                {
                    const bool song = document == "Package.sng", bank = document == "Kest.bnk";
                    if (midiFile != eMIDIFile::kNone && !song)
                        continue;
                    SCOPED_TRACE(document + " " + faultNames[int(last)] + " in the last save, " +
                                 (before == eFault::kNoSaveBefore
                                      ? std::string("no save before")
                                      : faultNames[int(before)] + std::string(" in the save before")) +
                                 midiNames[int(midiFile)]);
                    mRun.reset();
                    RemoveAfterLettingGo(kFolder);
                    NewProject(kFolder);
                    // The kept version: an auto-save declined at a start.
                    ASSERT_TRUE(Save(before == eFault::kNoSaveBefore ? kLast : kBefore, false));
                    ASSERT_TRUE(Save(kOtherWindow, true));
                    {
                        cProject answered;
                        ASSERT_EQ(answered.Load(cGenString(kFolder), eGeneration::kLastSave,
                                                cAutoSave::IdentityOf(cGenString(kFolder))),
                                  eLoadResult::kLoaded);
                    }
                    const std::vector<std::string> kept = cKeptVersions(cGenString(kFolder)).List();
                    ASSERT_EQ(kept.size(), 1u);
                    if (before != eFault::kNoSaveBefore)
                    {
                        ASSERT_TRUE(Save(kLast, false));
                    }
                    project.reset();
                    damage(InFolder(document), last);
                    damage(InFolder(document + ".bak"), before);
                    if (midiFile != eMIDIFile::kNone)
                        WriteText(InFolder("Package.mid"), midiFile == eMIDIFile::kReads
                                                               ? std::string(midi.begin(), midi.end())
                                                               : std::string("MThd but not really"));
                    const bool beforeWhole = before == eFault::kNone;
                    const bool saveOpens = bank || beforeWhole || midiFile == eMIDIFile::kReads;
                    const tFiles lastSave = FilesOf(""), saveBefore = FilesOf(".bak");
                    for (const char* start : {"the first start", "the second start"})
                    {
                        SCOPED_TRACE(start);
                        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
                        EXPECT_EQ(found.IsAsked(), !saveOpens);
                        EXPECT_EQ(found.found == cStartDecision::eFound::kKeptOffered, !saveOpens);
                        mRun = std::make_unique<cProject>();
                        kest->loadedBank.clear();
                        vrx->loadedBank.clear();
                        const bool loaded = mRun->Load(cGenString(kFolder)) == eLoadResult::kLoaded;
                        EXPECT_EQ(loaded, saveOpens) << mRun->GetErrorText().CStr();
                        EXPECT_FALSE(loaded && mRun->HasUnwrittenChanges()) << "an untouched close would write";
                        if (loaded && beforeWhole)
                        {
                            EXPECT_EQ(Opened(*mRun), kBefore) << "not the save that reads whole";
                        }
                        else if (loaded)
                        {
                            // The rest of the last save, what read nowhere
                            // left out or stood in for, told; a MIDI file
                            // where no save holds a song file is the song.
                            const bool noSongFile = song && last == eFault::kMissing && before != eFault::kCut;
                            EXPECT_EQ(mRun->GetTranspose(), kContents[kLast].transpose);
                            EXPECT_EQ(kest->loadedBank, bank ? "" : kContents[kLast].bank);
                            EXPECT_EQ(mRun->GetLoadWarningTitle().IsEmpty(), noSongFile)
                                << "opened in part without a word, or whole with one";
                        }
                        else
                        {
                            EXPECT_EQ(found.kept, kept[0]);
                            EXPECT_FALSE(found.problem.IsEmpty()) << "the offer does not say why no save opens";
                            mRun = std::make_unique<cProject>();
                            ASSERT_EQ(mRun->Load(cGenString(kFolder), eGeneration::kKept, cGenString(kept[0].c_str())),
                                      eLoadResult::kLoaded)
                                << mRun->GetErrorText().CStr();
                            EXPECT_EQ(Opened(*mRun), kOtherWindow);
                        }
                        mRun.reset();
                        EXPECT_TRUE(FilesOf("") == lastSave && FilesOf(".bak") == saveBefore)
                            << "a start changed the saves";
                        EXPECT_EQ(cKeptVersions(cGenString(kFolder)).List(), kept)
                            << "a start changed the kept versions";
                    }
                    ++rows;
                }
    std::printf("[ ROWS     ] %d rows, each over two starts\n", rows);
}

// The start asks one object which version opens: in each case a start
// meets, made on the disk, its one answer says what is offered or told and
// what each answer opens, the same at two starts, and asking writes
// nothing but what finishes a Save cut short. The answers expected are the
// table's own.
TEST_F(StartDecisionTest, OneAnswerTellsWhatIsOfferedOrToldAndWhatEachAnswerOpensInEachCase)
{
    using eFound = cStartDecision::eFound;
    using eLastSave = cStartDecision::eLastSave;
    const cGenString folder(kFolder);
    const auto autoSave = [this] { return Save(kAuto, true); };
    // The offered auto-save declined, so kept aside.
    const auto decline = [&folder] {
        cProject answered;
        return answered.Load(folder, eGeneration::kLastSave, cAutoSave::IdentityOf(folder)) == eLoadResult::kLoaded;
    };
    // The folder's one auto-save again, as another run's close wrote it.
    const auto anotherRuns = [] {
        const std::string slot = AutoSaveSlots::SlotOf(Native(kFolder));
        cAutoSaveManifest manifest;
        if (slot.empty() || !manifest.Read(slot))
            return false;
        manifest.identity = NewManifestIdentity();
        const std::string copy = AutoSaveSlots::NewSlotOf(Native(kFolder), manifest.identity);
        std::error_code error;
        fs::copy(slot, copy, error);
        WriteText(copy + "/" + kAutoSaveManifestName, manifest.Format());
        return !error;
    };
    struct cCase
    {
        const char* what;
        // On the save before and the last save.
        std::function<bool()> make;
        eFound found;
        // Offered: the last save beside it, what the other answer opens
        // (kNone: there is none), and how many whole auto-saves stand.
        eLastSave lastSave = eLastSave::kWhole;
        eVersion other = kLast;
        size_t wholeAutoSaves = 1;
        // Asked while no rename goes through, as on a folder that became
        // read-only.
        bool readOnly = false;
    };
    const std::vector<cCase> cases = {
        {"nothing but the saves", [] { return true; }, eFound::kNone},
        {"a whole auto-save over the last save", autoSave, eFound::kOffered},
        {"an auto-save with a document cut short",
         [autoSave] {
             const bool made = autoSave();
             Resize(InAutoSave("Package.sng.as"), 10);
             return made;
         },
         eFound::kNotWhole},
        {"an auto-save over the save before, a save having come since",
         [this] { return MakeAutoSaveOverTheSaveBefore(); }, eFound::kOffered, eLastSave::kCameSince},
        {"an auto-save whose last save is gone",
         [autoSave] {
             const bool made = autoSave();
             for (const char* document : kDocuments)
                 fs::remove(InFolder(document));
             return made;
         },
         eFound::kOffered, eLastSave::kGone, kBefore},
        {"an auto-save beside the saves, neither reading",
         [autoSave] {
             const bool made = autoSave();
             Resize(InFolder("Package.prj"), 40);
             Resize(InFolder("Package.prj.bak"), 40);
             return made;
         },
         eFound::kOffered, eLastSave::kNotWhole, kNone},
        {"two whole auto-saves, another run's beside this one's",
         [autoSave, anotherRuns] { return autoSave() && anotherRuns(); }, eFound::kOffered, eLastSave::kWhole, kLast,
         2},
        {"an auto-save over a save now kept aside",
         [this, autoSave, decline, &folder] {
             if (!autoSave() || !decline() || !Save(kOtherWindow, true))
                 return false;
             cProject saved;
             return saved.Load(folder, eGeneration::kKept, cGenString(cKeptVersions(folder).List()[0].c_str())) ==
                        eLoadResult::kLoaded &&
                    saved.Save(folder, eGeneration::kLastSave);
         },
         eFound::kOffered, eLastSave::kKeptAside},
        {"no save reading, a kept version that reads",
         [autoSave, decline] {
             const bool made = autoSave() && decline();
             Resize(InFolder("Package.prj"), 40);
             Resize(InFolder("Package.prj.bak"), 40);
             return made;
         },
         eFound::kKeptOffered},
        {"a Save cut short that cannot be finished",
         [this] {
             for (int step = 1; step < 40 && !fs::exists(InFolder(kCommitJournalName)); ++step)
                 if (!MakeSaves() || KillHarness::RunKilledAtStep(step, [this] { return Save(kSaved, false); }) !=
                                         KillHarness::eEnd::kKilled)
                     return false;
             return fs::exists(InFolder(kCommitJournalName));
         },
         eFound::kSaveUnfinished, eLastSave::kWhole, kLast, 1, true},
    };
    for (const cCase& each : cases)
    {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(MakeSaves());
        ASSERT_TRUE(each.make()) << "the case could not be made";
        project.reset();
        const std::map<std::string, std::string> files = ProjectTest::FilesBelow(Native(kFolder));
        const std::vector<std::string> kept = cKeptVersions(folder).List();
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            const cRenamesFailWith readOnly(each.readOnly ? EROFS : 0);
            const cStartDecision answer = cStartDecision::Of(folder);
            EXPECT_EQ(answer.found, each.found) << answer.problem.CStr();
            const bool offered = each.found == eFound::kOffered;
            EXPECT_EQ(answer.IsAsked(),
                      offered || each.found == eFound::kNotWhole || each.found == eFound::kKeptOffered);
            EXPECT_EQ(answer.IsChoice(), offered && each.other != kNone);
            EXPECT_EQ(answer.problem.IsEmpty(), each.found != eFound::kNotWhole && each.found != eFound::kKeptOffered)
                << answer.problem.CStr();
            EXPECT_EQ(answer.kept, each.found == eFound::kKeptOffered ? kept.front() : std::string());
            if (offered)
            {
                EXPECT_FALSE(answer.identity.IsEmpty());
                EXPECT_EQ(answer.lastSave, each.lastSave);
                EXPECT_EQ(!answer.hasOtherAnswer                           ? kNone
                          : answer.otherAnswer == eGeneration::kSaveBefore ? kBefore
                                                                           : kLast,
                          each.other);
                EXPECT_EQ(answer.wholeAutoSaves, each.wholeAutoSaves);
                EXPECT_FALSE(answer.oldestWritten.empty());
            }
            // A Save cut short is the one thing a start finishes, as far as
            // it can; this one stays to be finished.
            if (each.readOnly)
                EXPECT_TRUE(fs::exists(InFolder(kCommitJournalName)));
            else
                EXPECT_TRUE(ProjectTest::FilesBelow(Native(kFolder)) == files) << "asking changed the folder";
        }
    }
}
} // namespace ProjectTest::StartDecisionTests
