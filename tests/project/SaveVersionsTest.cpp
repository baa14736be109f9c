#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "AutoSaveSlots.h"
#include "VersionedProjectFixture.h"
#include "project/AutoSave.h"
#include "project/AutoSaveManifest.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"
#include "project/StartDecision.h"

namespace ProjectTest::SaveVersionsTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/Versions.prj";
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

// The record's text with its check line, as a save writes it.
std::string Checked(const std::string& text)
{
    char line[32];
    std::snprintf(line, sizeof(line), "check\t%08lx\n",
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    return text + line;
}

// A save's record is read from the user's folder: it reads back exactly as
// written, known by its documents, its identity line theirs, so a version
// that writes "save manifest 2" reads it as its own; one an earlier version
// wrote with a random identity reads, but does not check itself; a "save
// manifest 2", with a check line, reads and checks. Anything else is no record:
// one cut short, less a line, or changed in one digit fails its own check
// (an identity that is not its documents') or its parse.
TEST(SaveManifestTest, ARecordReadsBackAsWrittenAndAnythingElseIsNoRecord)
{
    cSaveManifest written;
    written.documents = {{"Package.prj", 1200, 0xdeadbeef}, {"Package.sng", 34, 0x1}};
    const std::string text = written.Format();
    EXPECT_EQ(text.rfind("save manifest 1\nid\t" + IdentityOfSave(written.documents) + "\n", 0), 0u);
    cSaveManifest read;
    ASSERT_TRUE(read.Parse(text));
    EXPECT_EQ(read.documents, written.documents);
    EXPECT_EQ(read.identity, IdentityOfSave(written.documents));
    EXPECT_TRUE(read.checked);
    std::reverse(written.documents.begin(), written.documents.end());
    EXPECT_EQ(IdentityOfSave(written.documents), read.identity) << "whatever the order they are told in";

    const std::string document = "Package.prj\t12\t0000abcd\n";
    ASSERT_TRUE(read.Parse("save manifest 1\nid\t0123456789abcdef\n" + document));
    EXPECT_FALSE(read.checked) << "an identity that is not its documents'";
    EXPECT_EQ(read.identity, IdentityOfSave(read.documents));
    ASSERT_TRUE(read.Parse(Checked("save manifest 2\n" + document)));
    EXPECT_TRUE(read.checked);

    std::string digit = text;
    digit[text.find("deadbeef") + 7] = 'e';
    const std::string header = "save manifest 2\n";
    const std::string whole = Checked(header + document + "Package.sng\t3\t00000001\n");
    std::string checkedDigit = whole;
    checkedDigit[whole.find("0000abcd") + 7] = 'e';
    const struct
    {
        const char* what;
        std::string text;
        bool checked;
    } unchecked[] = {
        {"a checksum digit changed", digit, false},
        {"less its last line", text.substr(0, text.rfind("Package.sng")), false},
    };
    for (const auto& u : unchecked)
    {
        SCOPED_TRACE(u.what);
        EXPECT_TRUE(read.Parse(u.text));
        EXPECT_EQ(read.checked, u.checked);
    }
    const struct
    {
        const char* what;
        std::string text;
    } refused[] = {
        {"nothing", ""},
        {"another header", Checked("save manifest 3\n" + document)},
        {"cut short", text.substr(0, text.size() - 1)},
        {"no document", "save manifest 1\nid\t0123456789abcdef\n"},
        {"a document twice", "save manifest 1\nid\t0123456789abcdef\n" + document + document},
        {"a path", "save manifest 1\nid\t0123456789abcdef\n../Other.prj/Package.prj\t12\t0000abcd\n"},
        {"a recovery file", "save manifest 1\nid\t0123456789abcdef\nAutoSave.manifest\t12\t0000abcd\n"},
        {"no size", "save manifest 1\nid\t0123456789abcdef\nPackage.prj\t\t0000abcd\n"},
        {"without its identity", "save manifest 1\n" + document},
        {"an identity too short", "save manifest 1\nid\t0123\n" + document},
        {"two identities", "save manifest 1\nid\t0123456789abcdef\nid\t0123456789abcdef\n" + document},
        {"a check line's: no check", header + document},
        {"a check line's: less its check", whole.substr(0, whole.rfind("check"))},
        {"a check line's: a digit changed", checkedDigit},
        {"a check line's: a check of other bytes", header + document + Checked("\n").substr(1)},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(read.Parse(r.text));
        EXPECT_TRUE(read.documents.empty() && read.identity.empty()) << "a refused record read in part";
    }
}

// An auto-save's manifest names the identity of the last save it was made
// over; one an earlier version wrote, which names none, still reads.
TEST(SaveManifestTest, AnAutoSavesManifestNamesTheSaveItWasMadeOver)
{
    cAutoSaveManifest written;
    written.identity = "0123456789abcdef";
    written.lastSaveIdentity = "fedcba9876543210";
    written.files = {{"Package.prj.as", 10, 0x2}};
    written.lastSave = {{"Package.prj", 9, 0x3}};
    cAutoSaveManifest read;
    ASSERT_TRUE(read.Parse(written.Format()));
    EXPECT_EQ(read.lastSaveIdentity, written.lastSaveIdentity);
    EXPECT_EQ(read.lastSave, written.lastSave);
    EXPECT_TRUE(read.Parse("auto-save manifest 2\nid\t0123456789abcdef\nover\tPackage.prj\t9\t00000003\n"
                           "Package.prj.as\t10\t00000002\n"));
    EXPECT_EQ(read.lastSaveIdentity, "");
    EXPECT_FALSE(read.Parse("auto-save manifest 2\nid\t0123456789abcdef\nsave\tfedcba9876543210\n"
                            "Package.prj.as\t10\t00000002\n"))
        << "a line version 2 never wrote";
}

class cSaveVersionsTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kFolder);
    }

    bool Save(int version)
    {
        SetVersion(version);
        return project->Save(cGenString(kFolder), eGeneration::kLastSave);
    }

    static cSaveVersions Versions() { return cSaveVersions::Of(Native(kFolder), SaveDocumentNames()); }

    // A load of the last save: the version it opened whole (-1 for a
    // mixture) and what it told.
    int Opened(std::string& told)
    {
        cProject loaded;
        EXPECT_EQ(loaded.Load(cGenString(kFolder)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
        told = loaded.GetLoadWarning().CStr();
        return VersionOf(loaded);
    }

    static std::map<std::string, std::string> Documents(const char* suffix)
    {
        std::map<std::string, std::string> documents;
        for (const char* name : kDocuments)
            documents[name] = ReadText(InFolder(std::string(name) + suffix));
        return documents;
    }
};

// A folder an earlier version wrote, without records, opens as it always
// did: each save judged by its reading, a damaged last save giving way to
// the save before, told. A record that is damaged itself is no record.
TEST_F(cSaveVersionsTest, ASaveWithoutARecordIsJudgedByItsReadingAsBefore)
{
    ASSERT_TRUE(Save(0));
    ASSERT_TRUE(Save(1));
    const cSaveVersions recorded = Versions();
    EXPECT_EQ(recorded.last.state, sSaveVersion::eState::kWhole);
    EXPECT_EQ(recorded.before.state, sSaveVersion::eState::kWhole);
    EXPECT_NE(recorded.last.identity, recorded.before.identity);
    for (const char* record : {"a damaged record", "no record"})
    {
        SCOPED_TRACE(record);
        if (std::string(record) == "no record")
        {
            fs::remove(InFolder("Save.manifest"));
            fs::remove(InFolder("Save.manifest.bak"));
        }
        else
        {
            WriteText(InFolder("Save.manifest"), "save manifest 1\nid\t01");
            WriteText(InFolder("Save.manifest.bak"), "");
        }
        const cSaveVersions versions = Versions();
        EXPECT_EQ(versions.last.state, sSaveVersion::eState::kUnrecorded);
        EXPECT_EQ(versions.before.state, sSaveVersion::eState::kUnrecorded);
        std::string told;
        EXPECT_EQ(Opened(told), 1);
        EXPECT_EQ(told, "");
    }
    const std::string song = ReadText(InFolder("Package.sng"));
    fs::resize_file(InFolder("Package.sng"), 10);
    std::string told;
    EXPECT_EQ(Opened(told), 0);
    EXPECT_EQ(told, "Its song is damaged, so the save before opened: the last save's changes are lost. Save keeps "
                    "this version.");
    WriteText(InFolder("Package.sng"), song);
}

// Records that changed places with their saves (the last save's in the
// ".bak", as an earlier version's saves and copies leave them) still tell
// each save: a record is heard for the documents it names, wherever it
// stands. The next Save makes the last save that opened, vouched for, the
// save before.
TEST_F(cSaveVersionsTest, ARecordTellsTheSaveItNamesWhereverItStands)
{
    ASSERT_TRUE(Save(0));
    ASSERT_TRUE(Save(1));
    const auto older = Documents(".bak");
    const auto newer = Documents("");
    for (const char* name : kDocuments)
    {
        WriteText(InFolder(std::string(name) + ".bak"), newer.at(name));
        WriteText(InFolder(name), older.at(name));
    }
    cSaveVersions versions = Versions();
    EXPECT_EQ(versions.last.state, sSaveVersion::eState::kWhole);
    EXPECT_EQ(versions.before.state, sSaveVersion::eState::kWhole);
    std::string told;
    project = std::make_unique<cProject>();
    ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
    EXPECT_EQ(VersionOf(*project), 0);
    EXPECT_EQ(project->GetLoadWarning().CStr(), std::string());

    ASSERT_TRUE(Save(1));
    versions = Versions();
    EXPECT_EQ(versions.last.state, sSaveVersion::eState::kWhole);
    EXPECT_NE(versions.before.state, sSaveVersion::eState::kNotWhole) << "a record of another save heard";
    EXPECT_EQ(Documents(".bak"), older);
    EXPECT_EQ(Opened(told), 1);
    EXPECT_TRUE(KeptVersionsOf(kFolder).empty()) << "a save vouched for kept aside";
}

// The last save and its record are the save before's too, as a backup put
// back leaves them, and the last save's bank is put back from an auto-save
// of another version: the last save opens as it is, and its record, though
// heard for the save before, whose own record it is too, tells what
// changed, at each start the same. The answer that chose it over the
// auto-save keeps that aside, and the next start asks nothing.
TEST_F(cSaveVersionsTest, ALastSaveARecordNamesInPartIsToldAndChosenOverTheAutoSaveKeepsItAside)
{
    ASSERT_TRUE(Save(0));
    for (const std::string name : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk", "Save.manifest"})
        fs::copy_file(InFolder(name), InFolder(name + ".bak"), fs::copy_options::overwrite_existing);
    SetVersion(1);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kAutoSave)) << project->GetErrorText().CStr();
    const std::string project = Native(kFolder);
    fs::copy_file(AutoSaveSlots::FileOf(project, "Kest.bnk.as"), InFolder("Kest.bnk"),
                  fs::copy_options::overwrite_existing);
    std::map<std::string, std::string> autoSave;
    for (const std::string name : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"})
        autoSave[name] = ReadText(AutoSaveSlots::FileOf(project, name + ".as"));
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.IsChoice(), std::string(start) == "the first start");
        cProject loaded;
        ASSERT_EQ(loaded.Load(cGenString(kFolder), eGeneration::kLastSave, found.identity), eLoadResult::kLoaded)
            << loaded.GetErrorText().CStr();
        EXPECT_EQ(SourcesOf(loaded), (cSources{0, 0, 1, 0}));
        EXPECT_STREQ(loaded.GetLoadWarningTitle().CStr(), "Last Save Changed");
        EXPECT_STREQ(loaded.GetLoadWarning().CStr(), "Its sounds have changed since they were saved: they opened as "
                                                     "they are now. Save keeps this version and the save before.");
        EXPECT_TRUE(IsKeptAside(kFolder, autoSave)) << "the auto-save the answer let go";
    }
    EXPECT_FALSE(fs::exists(InFolder("AutoSave.declined")));
}

// Where a save opens with documents its own record names otherwise, the
// words say so, and name the save before that Save keeps: the save before
// itself opened as it is, its record naming its banks otherwise; and the
// last save's project file opened as found, each save's record naming its
// own otherwise.
TEST_F(cSaveVersionsTest, ASaveOpenedWithDocumentsARecordNamesOtherwiseIsToldAndNamesTheSaveBeforeKept)
{
    const auto swap = [](const char* document) {
        const std::string last = ReadText(InFolder(document));
        WriteText(InFolder(document), ReadText(InFolder(std::string(document) + ".bak")));
        WriteText(InFolder(std::string(document) + ".bak"), last);
    };
    const struct
    {
        const char* what;
        std::function<void()> change;
        eGeneration generation;
        cSources opened;
        const char* title;
        const char* text;
    } cases[] = {
        {"the save before half of the last save's",
         [] {
             WriteText(InFolder("Package.sng"), ReadText(InFolder("Package.sng.bak")));
             for (const char* bank : {"Kest.bnk", "VRX.bnk"})
                 WriteText(InFolder(std::string(bank) + ".bak"), ReadText(InFolder(bank)));
         },
         eGeneration::kSaveBefore, cSources{1, 1, 0, 0}, "Save Before Changed",
         "Its sounds have changed since they were saved: they opened as they are now."},
        {"the project files of the two saves swapped", [&] { swap("Package.prj"); }, eGeneration::kLastSave,
         cSources{1, 0, 0, 0}, "Last Save Changed",
         "Its project settings have changed since they were saved: they opened as they are now. Save keeps this "
         "version and the save before."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        ASSERT_TRUE(Save(1));
        ASSERT_TRUE(Save(0));
        c.change();
        cProject loaded;
        ASSERT_EQ(loaded.Load(cGenString(kFolder), c.generation), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
        EXPECT_EQ(SourcesOf(loaded), c.opened);
        EXPECT_STREQ(loaded.GetLoadWarningTitle().CStr(), c.title);
        EXPECT_STREQ(loaded.GetLoadWarning().CStr(), c.text);
    }
}

// The hearing as a table, a row a case: the records of the last save and
// of the save before beside what each save holds, and what each save is
// then. A version is a letter, a document of it its letter at that
// document ("ppa": the project file of version a); a record names each
// document of the versions it is given. Each rule has rows that fail
// without it or with it reversed.
namespace
{
using tHearing = sSaveVersion::eState;
constexpr tHearing kWhole = tHearing::kWhole;
constexpr tHearing kNotWhole = tHearing::kNotWhole;
constexpr tHearing kUnrecorded = tHearing::kUnrecorded;
constexpr tHearing kAbsent = tHearing::kAbsent;

// "abc": the project file of a, the song of b, the bank of c; '-' for a
// document not there; a fourth letter for a document a save does not write.
// A record led by '~' does not check itself.
tManifestEntries Holding(const std::string& letters)
{
    static const char* const names[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
    tManifestEntries entries;
    for (size_t i = 0; i < letters.size(); ++i)
        if (letters[i] != '-')
            entries.push_back({names[i], 100 + i, static_cast<unsigned long>(letters[i])});
    return entries;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

struct cHearingRow
{
    const char* what;
    // What each record names ("" for none) and each save holds.
    const char* lastRecord;
    const char* beforeRecord;
    const char* last;
    const char* before;
    tHearing lastIs;
    tHearing beforeIs;
    // The last save's documents not as written, and those told as changed;
    // the save before's told as changed.
    const char* notAsWritten;
    const char* told;
    const char* beforeTold = "";
    // Only another record names part of the last save otherwise: nothing
    // tells it is whole.
    bool untold = false;
};

const cHearingRow kHearings[] = {
    // Rule 1: a record is heard for the save it names exactly.
    {"each save named by its own record", "aaa", "bbb", "aaa", "bbb", kWhole, kWhole, "", ""},
    {"the records changed places", "bbb", "aaa", "aaa", "bbb", kWhole, kWhole, "", ""},
    {"one record put back over the other", "aaa", "aaa", "aaa", "bbb", kWhole, kUnrecorded, "", ""},
    {"an earlier version saved once, its record left naming the save before", "aaa", "zzz", "ccc", "aaa", kUnrecorded,
     kWhole, "", ""},
    // Rule 2: else a save's own record, one document differing.
    {"the song put back from the save before", "aaa", "bbb", "aba", "bbb", kNotWhole, kWhole, "Package.sng", ""},
    {"the bank gone", "aaa", "bbb", "aa-", "bbb", kNotWhole, kWhole, "Kest.bnk", ""},
    {"a document the record does not name", "aaa", "bbb", "aaaa", "bbb", kNotWhole, kWhole, "VRX.bnk", ""},
    {"the save before's project file replaced", "aaa", "bbb", "aaa", "cbb", kWhole, kNotWhole, "", ""},
    {"a record heard for the other save is not its own save's too", "bbb", "bbb", "bba", "bbb", kUnrecorded, kWhole, "",
     "Kest.bnk"},
    {"a record that does not check itself, cut at a line", "~aa", "bbb", "aaa", "bbb", kUnrecorded, kWhole, "", ""},
    {"a record that does not check itself names the save exactly", "~aaa", "bbb", "aaa", "bbb", kWhole, kWhole, "", ""},
    {"a record that does not check itself tells nothing", "~aaa", "bbb", "cca", "bbb", kUnrecorded, kWhole, "", ""},
    // Rule 3: else none, the save judged by its reading.
    {"no record", "", "", "aaa", "bbb", kUnrecorded, kUnrecorded, "", ""},
    {"another project's record", "xyz", "", "aaa", "bbb", kUnrecorded, kUnrecorded, "", ""},
    {"nothing of the last save left", "aaa", "bbb", "---", "bbb", kAbsent, kWhole, "", ""},
    // Heard for no save, its own record tells what changed of the last save.
    {"half a synced save come: its song and project file", "aaa", "bbb", "cca", "bbb", kUnrecorded, kWhole, "",
     "Package.prj Package.sng"},
    // Heard for no save, its own record tells what changed of the save
    // before too.
    {"half a synced save come, over the save before too", "aaa", "bbb", "aca", "aab", kNotWhole, kUnrecorded,
     "Package.sng", "", "Package.prj Package.sng"},
    // Only another record names part of it otherwise: a whole save of a
    // version that writes no record, or part of a synced save, alike, and
    // nothing tells which: nothing is told of its documents.
    {"half a synced save come, its save before too", "aaa", "dda", "cca", "aaa", kUnrecorded, kWhole, "", "", "", true},
    {"a save of a version that writes no record, its record left naming the save before", "aaa", "zzz", "cca", "aaa",
     kUnrecorded, kWhole, "", "", "", true},
    {"the last save's record lost", "", "bbb", "ccb", "bbb", kUnrecorded, kWhole, "", "", "", true},
    {"the last save's record cut at a line", "~aa", "bbb", "ccb", "bbb", kUnrecorded, kWhole, "", "", "", true},
    {"a stale record of the save before's own", "aaa", "bbb", "ccb", "ccc", kUnrecorded, kUnrecorded, "", "", "", true},
};

void ExpectHeard(const cHearingRow& row)
{
    SCOPED_TRACE(row.what);
    cSaveManifest records[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string named = i == 0 ? row.lastRecord : row.beforeRecord;
        records[i].checked = named.empty() || named[0] != '~';
        records[i].documents = Holding(records[i].checked ? named : named.substr(1));
        records[i].identity = IdentityOfSave(records[i].documents);
    }
    const cSaveVersions heard = cSaveVersions::Hear(*row.lastRecord ? &records[0] : nullptr,
                                                    *row.beforeRecord ? &records[1] : nullptr, Holding(row.last),
                                                    Holding(row.before));
    EXPECT_EQ(heard.last.state, row.lastIs) << "the last save";
    EXPECT_EQ(heard.before.state, row.beforeIs) << "the save before";
    EXPECT_EQ(Joined(heard.last.notAsWritten), row.notAsWritten);
    for (const auto& [save, expected] : {std::pair(&heard.last, row.told), std::pair(&heard.before, row.beforeTold)})
    {
        std::vector<std::string> told = save->told;
        std::sort(told.begin(), told.end());
        EXPECT_EQ(Joined(told), expected)
            << (save == &heard.last ? "told of the last save" : "told of the save before");
    }
    EXPECT_EQ(heard.last.untold, row.untold) << "that nothing tells the last save is whole";
}
} // namespace

TEST(SaveHearingTest, EachRuleOfTheHearingHoldsItsRows)
{
    for (const cHearingRow& row : kHearings)
        ExpectHeard(row);
}

} // namespace
} // namespace ProjectTest::SaveVersionsTests
