#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VersionedProjectFixture.h"
#include "base/StatusNotice.h"
#include "project/ConflictVersions.h"
#include "project/KeptVersions.h"
#include "project/ProjectVersions.h"
#include "project/SaveManifest.h"

// Two computers each saved the project while apart; the sync tool kept one
// save under the documents' names and put the other's beside them under
// names of its own, its record among them. That save is a version of the
// project, found by its bytes whatever the names, and within the user's
// reach: listed, kept aside and let go only at the user's word.
namespace ProjectTest::ConflictVersionsTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/K.prj";
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};

using tFiles = std::map<std::string, std::string>;

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

// The two ways sync tools name the copy of a file: name, then extension.
struct sNaming
{
    const char* label;
    std::string (*copyOf)(const std::string& stem, const std::string& extension);
};
const sNaming kNamings[] = {
    {"sync-conflict",
     [](const std::string& stem, const std::string& extension) {
         return stem + ".sync-conflict-20261217-195656-ILCS5AF" + extension;
     }},
    {"conflicted copy",
     [](const std::string& stem, const std::string& extension) {
         return stem + " (conflicted copy 2026-12-17)" + extension;
     }},
};

std::string CopyName(const sNaming& naming, const std::string& name)
{
    const size_t dot = name.rfind('.');
    return naming.copyOf(name.substr(0, dot), name.substr(dot));
}

class ConflictVersionsTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kFolder);
    }

    // A's save (version 0) beside B's (version 1), as the sync tool leaves
    // them: A's documents and record under the tool's names. Where the
    // project file was alike on both, A's record names B's, and the tool
    // made no copy of it. B saved twice, so no save of the folder is A's.
    // What the tool wrote, by name.
    tFiles ConflictOfTwoSaves(const sNaming& naming, bool projectFileAlike)
    {
        SaveVersionInto(kFolder, 0);
        tFiles a;
        for (const char* name : kDocuments)
            a[name] = ReadText(InFolder(name));
        cSaveManifest record;
        EXPECT_TRUE(record.ReadFile(InFolder("Save.manifest")));
        SaveVersionInto(kFolder, 1);
        SaveVersionInto(kFolder, 1);
        if (projectFileAlike)
        {
            a.erase("Package.prj");
            for (cManifestEntry& entry : record.documents)
            {
                if (entry.name == "Package.prj")
                {
                    EXPECT_TRUE(DescribeFile(InFolder("Package.prj"), entry));
                }
            }
        }
        a["Save.manifest"] = record.Format();
        tFiles copies;
        for (const auto& [name, bytes] : a)
            copies[CopyName(naming, name)] = bytes;
        for (const auto& [name, bytes] : copies)
            WriteText(InFolder(name), bytes);
        return copies;
    }

    static std::vector<cConflictVersions::sVersion> List() { return cConflictVersions(cGenString(kFolder)).List(); }

    cSources LoadKept(const std::string& name)
    {
        cProject kept;
        const eLoadResult result = kept.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str()));
        EXPECT_EQ(result, eLoadResult::kLoaded) << kept.GetErrorText().CStr();
        return SourcesOf(kept);
    }

    // A start: what opens, and the bar's last words.
    std::string Start(cSources& opened)
    {
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            ;
        project.reset();
        cProject loaded;
        EXPECT_EQ(loaded.Load(cGenString(kFolder)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
        opened = SourcesOf(loaded);
        cGenStringFixed<512> notice;
        std::string said;
        while (TakeStatusNotice(notice))
            said = notice.CStr();
        return said;
    }

    // Each document of the version where the tool left it: its copy, or,
    // alike on both computers, the document itself.
    static std::map<std::string, std::string> ExpectedFiles(const sNaming& naming, const tFiles& copies)
    {
        std::map<std::string, std::string> files;
        for (const char* document : kDocuments)
            files[document] = copies.count(CopyName(naming, document)) ? CopyName(naming, document) : document;
        return files;
    }

    static std::map<std::string, std::string> FilesOf(const cConflictVersions::sVersion& version)
    {
        std::map<std::string, std::string> files;
        for (const sVersionFile& document : version.version.documents)
            files[document.bytes.name] = document.file;
        return files;
    }

    // Beside the version the naming's copies hold, another: a record, under
    // the other tool's name, of A's documents but B's song.
    static void AnotherVersionBeside(const sNaming& naming)
    {
        cSaveManifest mixed;
        ASSERT_TRUE(mixed.ReadFile(InFolder(CopyName(naming, "Save.manifest"))));
        for (cManifestEntry& entry : mixed.documents)
            if (entry.name == "Package.sng")
            {
                ASSERT_TRUE(DescribeFile(InFolder("Package.sng"), entry));
            }
        const sNaming& other = &naming == &kNamings[0] ? kNamings[1] : kNamings[0];
        WriteText(InFolder(CopyName(other, "Save.manifest")), mixed.Format());
    }

    // A start, the project as the version, then a Save: what the bar said.
    std::string StartAndSave(int version)
    {
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            ;
        project.reset();
        project = std::make_unique<cProject>();
        EXPECT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        SetVersion(version);
        project->SetTranspose(project->GetTranspose() + 1);
        EXPECT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        std::string said;
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            said = notice.CStr();
        return said;
    }

    // The kept versions that hold the documents whole, as a load opens them.
    int KeptHolding(const tFiles& documents)
    {
        int holding = 0;
        for (const auto& kept : KeptVersionsOf(kFolder))
            holding += kept == documents ? 1 : 0;
        return holding;
    }

    void Afresh()
    {
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
    }
};

} // namespace

// Found by its bytes under either tool's names, the current project file
// standing for the copy the tool never made; told and listed at each start,
// which writes nothing; kept aside at the user's word, it opens as A saved
// it and is listed as the kept version it is; deleted, its copies go and
// B's save stays.
TEST_F(ConflictVersionsTest, ASaveTheSyncToolKeptUnderItsNamesIsListedLoadedKeptAsideAndDeletedByItsBytes)
{
    for (const sNaming& naming : kNamings)
        for (const bool alike : {false, true})
        {
            SCOPED_TRACE(std::string(naming.label) + (alike ? ", the project file alike" : ""));
            Afresh();
            const tFiles copies = ConflictOfTwoSaves(naming, alike);
            const cSources a = alike ? cSources{1, 0, 0, 0} : kAllOf[0], b = kAllOf[1];
            const tFiles before = FilesBelow(Native(kFolder));
            for (int start = 0; start < 2; ++start)
            {
                cSources opened{};
                EXPECT_EQ(Start(opened), "'K' holds a version from a sync conflict: the project page lists it.");
                EXPECT_EQ(opened, b);
                const std::vector<cConflictVersions::sVersion> listed = List();
                ASSERT_EQ(listed.size(), 1u);
                EXPECT_EQ(listed[0].version.where, CopyName(naming, "Save.manifest"));
                EXPECT_EQ(FilesOf(listed[0]), ExpectedFiles(naming, copies));
            }
            EXPECT_EQ(FilesBelow(Native(kFolder)), before) << "a start wrote";

            cConflictVersions versions{cGenString(kFolder)};
            std::string kept, again;
            ASSERT_EQ(versions.Keep(List()[0], kept), cKeptVersions::eKept::kKept) << versions.Why();
            EXPECT_EQ(LoadKept(kept), a);
            EXPECT_TRUE(List().empty()) << "listed beside the kept version that holds it";
            const std::vector<cConflictVersions::sVersion> all = versions.All();
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].kept, kept);
            EXPECT_EQ(versions.Keep(all[0], again), cKeptVersions::eKept::kAlready);
            EXPECT_EQ(cKeptVersions(cGenString(kFolder)).List(), std::vector<std::string>{kept});
            for (const auto& [name, bytes] : copies)
                EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << " changed by the keep";

            ASSERT_TRUE(versions.Delete(all[0].version)) << versions.Why();
            for (const auto& [name, bytes] : copies)
                EXPECT_FALSE(fs::exists(InFolder(name))) << name;
            for (const auto& [name, bytes] : before)
            {
                if (!copies.count(name))
                {
                    EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << " is not the version's to let go";
                }
            }
            cSources opened{};
            EXPECT_EQ(Start(opened), "'K' holds a kept version: the project page lists it.");
            EXPECT_EQ(opened, b);
            EXPECT_EQ(LoadKept(kept), a);
        }
}

// Only a record whose documents' bytes are all there, and are no save's
// of the folder already, is a version; nothing else of the folder is
// listed or told. (The two banks hold the same bytes here, so the project
// file and the song are the copies changed.)
TEST_F(ConflictVersionsTest, OnlyARecordWhoseDocumentsBytesAreAllThereAndNoSavesOwnIsAVersion)
{
    const sNaming& naming = kNamings[0];
    const struct
    {
        const char* label;
        void (*change)(const sNaming& naming, const tFiles& copies);
    } cases[] = {
        {"a copy whose bytes differ, of the same size",
         [](const sNaming& n, const tFiles&) {
             std::string bytes = ReadText(InFolder(CopyName(n, "Package.sng")));
             bytes[bytes.size() / 2] ^= 0x20;
             WriteText(InFolder(CopyName(n, "Package.sng")), bytes);
         }},
        {"a copy one byte longer",
         [](const sNaming& n, const tFiles&) {
             WriteText(InFolder(CopyName(n, "Package.prj")), ReadText(InFolder(CopyName(n, "Package.prj"))) + " ");
         }},
        {"a document missing",
         [](const sNaming& n, const tFiles&) { fs::remove(InFolder(CopyName(n, "Package.sng"))); }},
        {"a record cut short",
         [](const sNaming& n, const tFiles&) {
             const std::string text = ReadText(InFolder(CopyName(n, "Save.manifest")));
             WriteText(InFolder(CopyName(n, "Save.manifest")), text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         }},
        {"strangers that are no record",
         [](const sNaming& n, const tFiles&) {
             fs::remove(InFolder(CopyName(n, "Save.manifest")));
             WriteText(InFolder("notes.txt"), "Kest louder in the bridge.\n");
             WriteText(InFolder("Save (copy).manifest"), "save manifest 1\nid\tnot an identity at all\n");
         }},
        {"a record still arriving, under a hidden name",
         [](const sNaming& n, const tFiles&) {
             fs::rename(InFolder(CopyName(n, "Save.manifest")), InFolder(".Save.manifest.arriving"));
         }},
        {"the last save's own record under a tool's name",
         [](const sNaming& n, const tFiles& copies) {
             for (const auto& [name, bytes] : copies)
                 fs::remove(InFolder(name));
             fs::copy_file(InFolder("Save.manifest"), InFolder(CopyName(n, "Save.manifest")));
         }},
        {"the save before's own record under a tool's name",
         [](const sNaming& n, const tFiles& copies) {
             for (const char* document : kDocuments)
                 if (copies.count(CopyName(n, document)))
                 {
                     fs::remove(InFolder(std::string(document) + ".bak"));
                     fs::rename(InFolder(CopyName(n, document)), InFolder(std::string(document) + ".bak"));
                 }
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.label);
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(naming, false);
        ASSERT_EQ(List().size(), 1u) << "the version before the change";
        test.change(naming, copies);
        EXPECT_TRUE(cConflictVersions(cGenString(kFolder)).All().empty());
        cGenStringFixed<256> said;
        EXPECT_FALSE(cProjectVersions(cGenString(kFolder)).Describe(said)) << said.CStr();
    }
}

// A Delete lets go of the version's own strangers, each only while it
// holds the bytes met: a copy changed since stays, and so do a file
// another version needs and every other stranger. A keep of a version
// whose copy changed since keeps nothing and says so.
TEST_F(ConflictVersionsTest, ADeleteLeavesAChangedFileAnotherVersionsFilesAndEveryOtherStranger)
{
    const sNaming& naming = kNamings[0];
    const std::string record = CopyName(naming, "Save.manifest");
    const std::string song = CopyName(naming, "Package.sng");
    {
        SCOPED_TRACE("a copy changed since it was listed");
        const tFiles copies = ConflictOfTwoSaves(naming, false);
        WriteText(InFolder("notes.txt"), "Kest louder in the bridge.\n");
        cConflictVersions versions{cGenString(kFolder)};
        const cConflictVersions::sVersion met = versions.List().at(0);
        std::string changed = copies.at(song);
        changed[changed.size() / 2] ^= 0x20;
        WriteText(InFolder(song), changed);
        std::string kept;
        EXPECT_EQ(versions.Keep(met, kept), cKeptVersions::eKept::kFailed);
        EXPECT_STRNE(versions.Why(), "");
        EXPECT_TRUE(cKeptVersions(cGenString(kFolder)).List().empty());
        EXPECT_FALSE(versions.Delete(met.version));
        EXPECT_EQ(ReadText(InFolder(song)), changed);
        EXPECT_EQ(ReadText(InFolder("notes.txt")), "Kest louder in the bridge.\n");
        for (const auto& [name, bytes] : copies)
        {
            if (name != song)
            {
                EXPECT_FALSE(fs::exists(InFolder(name))) << name;
            }
        }
    }
    {
        SCOPED_TRACE("another version needs some of the same copies");
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(naming, false);
        // Its other documents lie only in A's copies.
        AnotherVersionBeside(naming);
        const std::string other = CopyName(kNamings[1], "Save.manifest");
        cConflictVersions versions{cGenString(kFolder)};
        std::vector<cConflictVersions::sVersion> listed = versions.List();
        ASSERT_EQ(listed.size(), 2u);
        const auto met = std::find_if(listed.begin(), listed.end(),
                                      [&](const cConflictVersions::sVersion& v) { return v.version.where == record; });
        ASSERT_NE(met, listed.end());
        EXPECT_FALSE(versions.Delete(met->version)) << "the files the other version needs stayed unsaid";
        EXPECT_FALSE(fs::exists(InFolder(record)));
        EXPECT_FALSE(fs::exists(InFolder(song))) << "no other version needs A's song";
        for (const auto& [name, bytes] : copies)
        {
            if (name != record && name != song)
            {
                EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << " is the other version's";
            }
        }
        listed = versions.List();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].version.where, other);
    }
}

// The bar names the versions from a sync conflict as it names the kept
// versions, in one sentence with them.
TEST_F(ConflictVersionsTest, TheBarCountsTheVersionsFromASyncConflictWithTheKeptVersions)
{
    const struct
    {
        int kept;
        int conflicts;
        const char* said;
    } cases[] = {
        {0, 1, "'K' holds a version from a sync conflict: the project page lists it."},
        {0, 2, "'K' holds 2 versions from a sync conflict: the project page lists them."},
        {1, 1, "'K' holds a kept version and a version from a sync conflict: the project page lists them."},
        {2, 2, "'K' holds 2 kept versions and 2 versions from a sync conflict: the project page lists them."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.said);
        Afresh();
        ConflictOfTwoSaves(kNamings[0], false);
        if (c.conflicts > 1)
            AnotherVersionBeside(kNamings[0]);
        const std::vector<std::string> documents(std::begin(kDocuments), std::end(kDocuments));
        for (int i = 0; i < c.kept; ++i)
        {
            cKeptVersions::sVersion version = i == 0 ? cKeptVersions::LastSave(documents)
                                                     : cKeptVersions::SaveBefore(documents);
            version.replacedOnceKept = false;
            std::string name;
            ASSERT_EQ(cKeptVersions(cGenString(kFolder)).Keep(version, name), cKeptVersions::eKept::kKept);
        }
        cGenStringFixed<256> said;
        EXPECT_TRUE(cProjectVersions(cGenString(kFolder)).Describe(said));
        EXPECT_EQ(std::string(said.CStr()), c.said);
    }
}

// A's save leans on the project file it shares with B's, which the tool
// made no copy of. The first Save over B's moves that file to the save
// before, the second lets it go: the first keeps A's save aside whole
// before anything moves, and says so, so that after two Saves on one
// computer and a third on the other it is still within reach, at every
// start.
TEST_F(ConflictVersionsTest, TwoSavesOverAVersionFromASyncConflictLeaningOnAFileTheyMoveKeepItAsideWhole)
{
    for (const sNaming& naming : kNamings)
    {
        SCOPED_TRACE(naming.label);
        Afresh();
        ConflictOfTwoSaves(naming, true);
        const std::vector<cConflictVersions::sVersion> listed = List();
        ASSERT_EQ(listed.size(), 1u);
        tFiles a;
        for (const sVersionFile& document : listed[0].version.documents)
            a[document.bytes.name] = ReadText(InFolder(document.file));
        EXPECT_EQ(StartAndSave(1), "Saved: a version from a sync conflict of 'K' is kept aside, on the project page");
        EXPECT_EQ(KeptHolding(a), 1) << "not kept aside whole at the first Save";
        StartAndSave(1);
        StartAndSave(0);
        for (int start = 0; start < 2; ++start)
        {
            cSources opened{};
            Start(opened);
            EXPECT_EQ(KeptHolding(a), 1) << "start " << start << ": A's save is lost";
            EXPECT_TRUE(List().empty()) << "listed beside the kept version it is";
        }
    }
}

// A Save made while the other computer's save is still arriving: the last
// save on the disk is two saves mixed (A's record, project file and banks,
// B's song, A's song under the tool's name). The Save keeps A's save aside
// whole, and the rest (B's song) aside as no version of its own; once the
// rest of B's save arrives under the tool's names, B's save is listed,
// its song where the Save kept it, and opens as B saved it.
TEST_F(ConflictVersionsTest, ASaveBesideASaveStillArrivingKeepsEachWholeSaveWithinReach)
{
    const sNaming& naming = kNamings[0];
    SaveVersionInto(kFolder, 0);
    SaveVersionInto(kFolder, 0);
    tFiles a, b;
    for (const char* document : kDocuments)
        a[document] = ReadText(InFolder(document));
    const std::string recordA = ReadText(InFolder("Save.manifest"));
    // B's save, made apart, in a folder of its own.
    const std::string other = "User/Projects/B.prj";
    SaveVersionInto(other.c_str(), 1);
    for (const char* document : kDocuments)
        b[document] = ReadText(Native(other + "/" + document));
    const std::string recordB = ReadText(Native(other + "/Save.manifest"));
    NewProject(kFolder);
    // B's song arrived: the tool put A's aside under its name.
    WriteText(InFolder(CopyName(naming, "Package.sng")), a["Package.sng"]);
    WriteText(InFolder("Package.sng"), b["Package.sng"]);

    const std::string said = StartAndSave(0);
    EXPECT_NE(said.find("a version from a sync conflict"), std::string::npos) << said;
    EXPECT_EQ(KeptHolding(a), 1) << "A's save is not kept whole";
    for (const auto& kept : KeptVersionsOf(kFolder))
        EXPECT_TRUE(kept == a || kept.size() < a.size()) << "a mixture kept aside as a version";
    // The rest of B's save arrives.
    WriteText(InFolder(CopyName(naming, "Save.manifest")), recordB);
    for (const char* document : {"Package.prj", "Kest.bnk", "VRX.bnk"})
        WriteText(InFolder(CopyName(naming, document)), b[document]);
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(testing::Message() << "start " << start);
        cSources opened{};
        Start(opened);
        const std::vector<cConflictVersions::sVersion> listed = List();
        ASSERT_EQ(listed.size(), 1u) << "B's save is not listed";
        tFiles found;
        for (const sVersionFile& document : listed[0].version.documents)
            found[document.bytes.name] = ReadText(InFolder(document.file));
        EXPECT_EQ(found, b);
    }
    cConflictVersions versions{cGenString(kFolder)};
    std::string kept;
    ASSERT_EQ(versions.Keep(List().at(0), kept), cKeptVersions::eKept::kKept) << versions.Why();
    EXPECT_EQ(LoadKept(kept), kAllOf[1]);
}

// A copy the user made of A's song under a name of their own holds the same
// bytes as the tool's copy: the Delete lets go of the tool's files alone,
// the user's copy staying, and says which stays; the question names it.
TEST_F(ConflictVersionsTest, ADeleteLetsGoOfTheFilesTheToolNamedNeverACopyTheUserNamed)
{
    for (const sNaming& naming : kNamings)
    {
        SCOPED_TRACE(naming.label);
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(naming, false);
        const std::string song = copies.at(CopyName(naming, "Package.sng"));
        const tFiles own = {{"Package - Bob's take.sng", song},
                            {"Kest backup.bnk", copies.at(CopyName(naming, "Kest.bnk"))}};
        for (const auto& [name, bytes] : own)
            WriteText(InFolder(name), bytes);
        cConflictVersions versions{cGenString(kFolder)};
        const std::vector<cConflictVersions::sVersion> listed = versions.List();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(versions.Staying(listed[0].version), std::vector<std::string>{}) << "the tool's copies stand first";
        EXPECT_TRUE(versions.Delete(listed[0].version)) << versions.Why();
        for (const auto& [name, bytes] : copies)
            EXPECT_FALSE(fs::exists(InFolder(name))) << name << ": the tool's copy stayed";
        for (const auto& [name, bytes] : own)
            EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << ": the user's copy went";
    }
    {
        SCOPED_TRACE("the tool's copy of the song gone: the user's holds it");
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(kNamings[0], false);
        const std::string tools = CopyName(kNamings[0], "Package.sng");
        fs::rename(InFolder(tools), InFolder("Package - Bob's take.sng"));
        cConflictVersions versions{cGenString(kFolder)};
        const std::vector<cConflictVersions::sVersion> listed = versions.List();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(versions.Staying(listed[0].version), std::vector<std::string>{"Package - Bob's take.sng"});
        EXPECT_TRUE(versions.Delete(listed[0].version)) << versions.Why();
        EXPECT_EQ(ReadText(InFolder("Package - Bob's take.sng")), copies.at(tools));
    }
}

// Records alike in bytes under other names (a second conflict of the file,
// two tools on one folder) tell of one version: one row, one version
// counted on the bar; its Keep Aside ends them all, and its Delete lets go
// of every copy of its record and each tool's copies of its documents.
TEST_F(ConflictVersionsTest, OneVersionIsOneRowHoweverManyCopiesOfItsRecordLie)
{
    for (const int extra : {1, 60})
    {
        SCOPED_TRACE(testing::Message() << extra << " more copies of the record");
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(kNamings[0], false);
        const std::string record = copies.at(CopyName(kNamings[0], "Save.manifest"));
        std::vector<std::string> more = {CopyName(kNamings[1], "Save.manifest")};
        for (int i = 1; i < extra; ++i)
            more.push_back("Save.sync-conflict-20261217-2000" + std::to_string(10 + i) + "-ILCS5AF.manifest");
        for (const std::string& name : more)
            WriteText(InFolder(name), record);
        // The other tool's copies of two of the documents beside the first's.
        for (const char* document : {"Package.sng", "Kest.bnk"})
            WriteText(InFolder(CopyName(kNamings[1], document)), copies.at(CopyName(kNamings[0], document)));
        ASSERT_EQ(List().size(), 1u);
        cGenStringFixed<256> said;
        EXPECT_TRUE(cProjectVersions(cGenString(kFolder)).Describe(said));
        EXPECT_STREQ(said.CStr(), "'K' holds a version from a sync conflict: the project page lists it.");
        cConflictVersions versions{cGenString(kFolder)};
        ASSERT_TRUE(versions.Delete(List().at(0).version)) << versions.Why();
        for (const auto& [name, bytes] : copies)
            EXPECT_FALSE(fs::exists(InFolder(name))) << name;
        for (const std::string& name : more)
            EXPECT_FALSE(fs::exists(InFolder(name))) << name;
        for (const char* document : {"Package.sng", "Kest.bnk"})
            EXPECT_FALSE(fs::exists(InFolder(CopyName(kNamings[1], document)))) << document;
        EXPECT_TRUE(List().empty());
    }
}

// Kept aside, a version from a sync conflict is its kept row; that row's
// Delete lets go of the tool's files of it too, so nothing of it is left
// in the folder with no row to let it go; a file another version needs
// stays.
TEST_F(ConflictVersionsTest, TheKeptRowsDeleteLetsGoOfTheToolsFilesOfTheVersionItHolds)
{
    const tFiles copies = ConflictOfTwoSaves(kNamings[0], false);
    const tFiles before = FilesBelow(Native(kFolder));
    cConflictVersions versions{cGenString(kFolder)};
    std::string kept;
    ASSERT_EQ(versions.Keep(List().at(0), kept), cKeptVersions::eKept::kKept) << versions.Why();
    ASSERT_EQ(versions.KeptIn(kept).size(), 1u);
    std::vector<sProjectVersion> keptFirst;
    ASSERT_TRUE(versions.DeleteKept(kept, keptFirst)) << versions.Why();
    EXPECT_STREQ(versions.Why(), "");
    EXPECT_TRUE(keptFirst.empty());
    EXPECT_TRUE(cKeptVersions(cGenString(kFolder)).List().empty());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(fs::exists(InFolder(name)), !copies.count(name)) << name;
    EXPECT_TRUE(versions.All().empty());
}
} // namespace ProjectTest::ConflictVersionsTests
