#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "VersionedProjectFixture.h"
#include "project/AutoSaveManifest.h"
#include "project/SaveManifest.h"
#include "project/SaveVersions.h"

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
// written, known by its documents, and one the version before wrote reads
// by its identity. Anything else is no record, and its save is judged as
// one without: a record cut short, less a line, or changed in one digit
// fails its own check.
TEST(SaveManifestTest, ARecordReadsBackAsWrittenAndAnythingElseIsNoRecord)
{
    cSaveManifest written;
    written.documents = {{"Package.prj", 1200, 0xdeadbeef}, {"Package.sng", 34, 0x1}};
    cSaveManifest read;
    ASSERT_TRUE(read.Parse(written.Format()));
    EXPECT_EQ(read.documents, written.documents);
    EXPECT_EQ(read.identity, IdentityOfSave(written.documents));
    EXPECT_TRUE(read.checked);
    std::reverse(written.documents.begin(), written.documents.end());
    EXPECT_EQ(IdentityOfSave(written.documents), read.identity) << "whatever the order they are told in";

    const std::string earlier = "save manifest 1\nid\t0123456789abcdef\nPackage.prj\t12\t0000abcd\n";
    ASSERT_TRUE(read.Parse(earlier));
    EXPECT_EQ(read.identity, "0123456789abcdef");
    EXPECT_FALSE(read.checked);

    const std::string header = "save manifest 2\n";
    const std::string document = "Package.prj\t12\t0000abcd\n";
    const std::string whole = Checked(header + document + "Package.sng\t3\t00000001\n");
    std::string digit = whole;
    digit[whole.find("0000abcd") + 7] = 'e';
    const struct
    {
        const char* what;
        std::string text;
    } refused[] = {
        {"nothing", ""},
        {"another header", Checked("save manifest 3\n" + document)},
        {"no check", header + document},
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"less its last line", whole.substr(0, whole.rfind("check"))},
        {"a checksum digit changed", digit},
        {"a check of other bytes", header + document + Checked("\n").substr(1)},
        {"no document", Checked(header)},
        {"a document twice", Checked(header + document + document)},
        {"a path", Checked(header + "../Other.prj/Package.prj\t12\t0000abcd\n")},
        {"a recovery file", Checked(header + "AutoSave.manifest\t12\t0000abcd\n")},
        {"no size", Checked(header + "Package.prj\t\t0000abcd\n")},
        {"a size not all digits", Checked(header + "Package.prj\t1x\t0000abcd\n")},
        {"a checksum too long", Checked(header + "Package.prj\t12\t0000abcd0\n")},
        {"the version before's without its identity", "save manifest 1\n" + document},
        {"the version before's with an identity too short", "save manifest 1\nid\t0123\n" + document},
        {"the version before's with two identities",
         "save manifest 1\nid\t0123456789abcdef\nid\t0123456789abcdef\n" + document},
    };
    ASSERT_TRUE(read.Parse(whole));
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
// stands. The next Save makes the last save, whole, the save before, and
// no record of another save is heard for it.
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
    EXPECT_EQ(Opened(told), 0);
    EXPECT_EQ(told, "");

    ASSERT_TRUE(Save(1));
    versions = Versions();
    EXPECT_EQ(versions.last.state, sSaveVersion::eState::kWhole);
    EXPECT_NE(versions.before.state, sSaveVersion::eState::kNotWhole) << "a record of another save heard";
    EXPECT_EQ(Documents(".bak"), older);
    EXPECT_EQ(Opened(told), 1);
}
} // namespace
} // namespace ProjectTest::SaveVersionsTests
