#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// A save's record is read from the user's folder: it reads back exactly as
// written, and anything else is no record (and its save is judged by its
// reading, as a save without one).
TEST(SaveManifestTest, ARecordReadsBackAsWrittenAndAnythingElseIsNoRecord)
{
    cSaveManifest written;
    written.identity = "0123456789abcdef";
    written.documents = {{"Package.prj", 1200, 0xdeadbeef}, {"Package.sng", 34, 0x1}};
    cSaveManifest read;
    ASSERT_TRUE(read.Parse(written.Format()));
    EXPECT_EQ(read.identity, written.identity);
    EXPECT_EQ(read.documents, written.documents);

    const std::string header = "save manifest 1\n";
    const std::string identity = "id\t0123456789abcdef\n";
    const std::string document = "Package.prj\t12\t0000abcd\n";
    const struct
    {
        const char* what;
        std::string text;
    } refused[] = {
        {"nothing", ""},
        {"another header", "save manifest 2\n" + identity + document},
        {"no identity", header + document},
        {"an identity too short", header + "id\t0123\n" + document},
        {"two identities", header + identity + identity + document},
        {"no document", header + identity},
        {"a document twice", header + identity + document + document},
        {"a path", header + identity + "../Other.prj/Package.prj\t12\t0000abcd\n"},
        {"a recovery file", header + identity + "AutoSave.manifest\t12\t0000abcd\n"},
        {"no size", header + identity + "Package.prj\t\t0000abcd\n"},
        {"a checksum too long", header + identity + "Package.prj\t12\t0000abcd0\n"},
        {"cut short", header + identity + "Package.prj\t12\t0000abcd"},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(read.Parse(r.text));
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

// An earlier version's Save over a save of this one makes it the save before
// and writes no record: the record then names the save before, which it
// judges, and the last save, without a record, is judged by its reading and
// opens whole. The next Save of this version records itself and leaves no
// record naming a save that is gone.
TEST_F(cSaveVersionsTest, AnEarlierVersionsSaveOverARecordedOneIsTheLastSaveItIs)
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
    EXPECT_EQ(versions.last.state, sSaveVersion::eState::kUnrecorded);
    EXPECT_EQ(versions.before.state, sSaveVersion::eState::kWhole);
    std::string told;
    EXPECT_EQ(Opened(told), 0) << "the earlier version's save";
    EXPECT_EQ(told, "");

    ASSERT_TRUE(Save(1));
    versions = Versions();
    EXPECT_EQ(versions.last.state, sSaveVersion::eState::kWhole);
    EXPECT_EQ(versions.before.state, sSaveVersion::eState::kUnrecorded);
    EXPECT_FALSE(fs::exists(InFolder("Save.manifest.bak"))) << "a record of a save no longer there";
    EXPECT_EQ(Documents(".bak"), older);
    EXPECT_EQ(Opened(told), 1);
}
} // namespace
} // namespace ProjectTest::SaveVersionsTests
