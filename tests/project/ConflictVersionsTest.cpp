#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VersionedProjectFixture.h"
#include "base/StatusNotice.h"
#include "project/ConflictVersions.h"
#include "project/KeptVersions.h"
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
        for (const cKeptVersions::sFile& document : version.documents)
            files[document.name] = document.document;
        return files;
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
                EXPECT_EQ(listed[0].record, CopyName(naming, "Save.manifest"));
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

            ASSERT_TRUE(versions.Delete(all[0])) << versions.Why();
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
        EXPECT_FALSE(cKeptVersions(cGenString(kFolder)).Describe(said)) << said.CStr();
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
        EXPECT_FALSE(versions.Delete(met));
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
        SCOPED_TRACE("another version names the same copies");
        Afresh();
        const tFiles copies = ConflictOfTwoSaves(naming, false);
        const std::string other = CopyName(kNamings[1], "Save.manifest");
        fs::copy_file(InFolder(record), InFolder(other));
        cConflictVersions versions{cGenString(kFolder)};
        std::vector<cConflictVersions::sVersion> listed = versions.List();
        ASSERT_EQ(listed.size(), 2u);
        const auto met = std::find_if(listed.begin(), listed.end(),
                                      [&](const cConflictVersions::sVersion& v) { return v.record == record; });
        ASSERT_NE(met, listed.end());
        EXPECT_TRUE(versions.Delete(*met)) << versions.Why();
        EXPECT_FALSE(fs::exists(InFolder(record)));
        for (const auto& [name, bytes] : copies)
        {
            if (name != record)
            {
                EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << " is the other version's";
            }
        }
        listed = versions.List();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].record, other);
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
            fs::copy_file(InFolder(CopyName(kNamings[0], "Save.manifest")),
                          InFolder(CopyName(kNamings[1], "Save.manifest")));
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
        EXPECT_TRUE(cKeptVersions(cGenString(kFolder)).Describe(said));
        EXPECT_EQ(std::string(said.CStr()), c.said);
    }
}
} // namespace ProjectTest::ConflictVersionsTests
