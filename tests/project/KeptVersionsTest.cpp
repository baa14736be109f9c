#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "CommitStepKill.h"
#include "ScratchFolderLacks.h"
#include "VersionedProjectFixture.h"
#include "WithoutRootsRights.h"
#include "base/FileTestFolder.h"
#include "base/RecoveryFiles.h"
#include "project/VersionFolderNames.h"
#include "audio/Transport.h"
#include "base/StatusNotice.h"
#include "project/KeptVersions.h"

// A version kept aside is a folder of its own in the project's folder,
// taken whole, listed the newest first, opened whole or not at all, and
// gone only when deleted; the same version is not kept twice.
namespace ProjectTest::KeptVersionsTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/Kept.prj";
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

std::vector<std::string> Documents() { return {std::begin(kDocuments), std::end(kDocuments)}; }

// The folder's last save with its records, as a Save keeps it aside; copied,
// as no Save replaces the last save here.
cKeptVersions::eKept KeepLastSave(std::string& name)
{
    cKeptVersions::sVersion version = cKeptVersions::LastSave(Documents());
    version.replacedOnceKept = false;
    return cKeptVersions(cGenString(kFolder)).Keep(version, name);
}

using tFiles = std::map<std::string, std::string>;

// The last save's documents, by name, with their bytes.
tFiles LastSaveDocuments()
{
    tFiles documents;
    for (const char* document : kDocuments)
        documents[document] = ReadText(InFolder(document));
    return documents;
}

void PlaceFiles(const std::string& folder, const tFiles& files)
{
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        WriteText(folder + "/" + name, bytes);
}

class KeptVersionsTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kFolder);
    }

    void SaveVersion(int version) { SaveVersionInto(kFolder, version); }

    // The folder emptied, its project new and saved as the version.
    void SaveAfresh(int version)
    {
        project.reset();
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        SaveVersion(version);
    }

    static std::vector<std::string> List() { return cKeptVersions(cGenString(kFolder)).List(); }

    // The version a kept one holds, as it loads.
    int LoadKept(const std::string& name)
    {
        cProject kept;
        const eLoadResult result = kept.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str()));
        EXPECT_EQ(result, eLoadResult::kLoaded) << kept.GetErrorText().CStr();
        return result == eLoadResult::kLoaded ? VersionOf(kept) : -1;
    }
};
} // namespace

// Kept, a version holds each document as the files kept held it, with a
// record of its own; kept again alike, it is the same one. Another version
// takes another name, and each opens as it was.
TEST_F(KeptVersionsTest, AVersionKeptAsideOpensAsItWasAndIsNotKeptTwice)
{
    SaveVersion(0);
    std::string first, again, second;
    ASSERT_EQ(KeepLastSave(first), cKeptVersions::eKept::kKept) << std::strerror(errno);
    EXPECT_EQ(List(), std::vector<std::string>{first});
    for (const char* document : kDocuments)
        EXPECT_EQ(ReadText(InFolder(std::string("Kept/") + first + "/" + document)), ReadText(InFolder(document)));
    EXPECT_TRUE(fs::exists(InFolder("Kept/" + first + "/Save.manifest")));
    EXPECT_EQ(KeepLastSave(again), cKeptVersions::eKept::kAlready);
    EXPECT_EQ(again, first) << "the same version kept twice";

    SaveVersion(1);
    ASSERT_EQ(KeepLastSave(second), cKeptVersions::eKept::kKept);
    EXPECT_NE(second, first);
    EXPECT_EQ(List(), (std::vector<std::string>{second, first})) << "the newest first";
    EXPECT_EQ(LoadKept(first), 0);
    EXPECT_EQ(LoadKept(second), 1);
}

// Deleted, a kept version leaves no trace; a name that is no kept version's
// deletes nothing. A kept folder is one by its documents: without its
// record (lost, or not brought yet by a sync) it is listed all the same.
TEST_F(KeptVersionsTest, AKeptVersionGoesOnlyWhenDeletedAndOneWithoutItsRecordIsStillListed)
{
    SaveVersion(0);
    std::string name;
    ASSERT_EQ(KeepLastSave(name), cKeptVersions::eKept::kKept);
    for (const char* refused : {"", "..", "../Kept.prj", "Kept", "nothing here"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(cKeptVersions(cGenString(kFolder)).Delete(refused));
    }
    EXPECT_TRUE(cKeptVersions(cGenString(kFolder)).Delete(name));
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(fs::is_empty(InFolder("Kept"))) << "a temporary left behind";

    ASSERT_EQ(KeepLastSave(name), cKeptVersions::eKept::kKept);
    fs::remove(InFolder("Kept/" + name + "/Save.manifest"));
    EXPECT_EQ(List(), std::vector<std::string>{name});
    EXPECT_EQ(LoadKept(name), 0);
}

// Every load of a project that holds kept versions names them on the bar,
// as the newest of them may be newer than what opened: one that fails, as
// nothing of the project reads, too.
TEST_F(KeptVersionsTest, EveryLoadNamesTheKeptVersionsOnTheBarOneThatFailsToo)
{
    SaveVersion(0);
    std::string kept;
    ASSERT_EQ(KeepLastSave(kept), cKeptVersions::eKept::kKept);
    SaveVersion(1);
    ASSERT_EQ(KeepLastSave(kept), cKeptVersions::eKept::kKept);
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "a load that fails" : "a load that opens");
        if (fails)
        {
            fs::remove(InFolder("Package.sng.bak"));
            fs::resize_file(InFolder("Package.sng"), 10);
        }
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            ;
        cProject loaded;
        EXPECT_EQ(loaded.Load(cGenString(kFolder)) == eLoadResult::kLoaded, !fails) << loaded.GetErrorText().CStr();
        cGenStringFixed<512> notice;
        std::string said;
        while (TakeStatusNotice(notice))
            said = notice.CStr();
        EXPECT_EQ(said, "'Kept' holds 2 kept versions: the project page lists them.");
    }
}

// A version that kept a last save aside in the project's folder itself left
// it as ".kept" files beside their record: the next Save takes them in as a
// kept version with that record, read, not deleted unread, and they go. Opened
// from the project page, the version is told as its record tells it: whole,
// or, where its song is another save's, as changed.
TEST_F(KeptVersionsTest, AnEarlierVersionsKeptFilesBecomeAKeptVersionWithTheirOwnRecord)
{
    const struct
    {
        const char* what;
        bool songOfVersion1;
        const char* told;
    } cases[] = {
        {"as they were kept", false, ""},
        {"the song another save's since", true, "Its song has changed since it was saved: it opened as it is now."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveAfresh(0);
        std::map<std::string, std::string> earlier;
        for (const char* document : kDocuments)
            earlier[std::string(document) + ".kept"] = ReadText(InFolder(document));
        const std::string record = ReadText(InFolder("Save.manifest"));
        earlier["Save.manifest.kept"] = record;
        SaveVersion(1);
        if (c.songOfVersion1)
            earlier["Package.sng.kept"] = ReadText(InFolder("Package.sng"));
        for (const auto& [name, bytes] : earlier)
            WriteText(InFolder(name), bytes);
        cProject loaded;
        ASSERT_EQ(loaded.Load(cGenString(kFolder)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(loaded), 1);
        ASSERT_TRUE(loaded.Save(cGenString(kFolder), eGeneration::kLastSave)) << loaded.GetErrorText().CStr();
        for (const char* document : kDocuments)
            EXPECT_FALSE(fs::exists(InFolder(std::string(document) + ".kept"))) << document;
        EXPECT_FALSE(fs::exists(InFolder("Save.manifest.kept")));
        ASSERT_EQ(List().size(), 1u);
        EXPECT_EQ(ReadText(InFolder("Kept/" + List()[0] + "/Save.manifest")), record) << "a fresh record";
        cProject kept;
        ASSERT_EQ(kept.Load(cGenString(kFolder), eGeneration::kKept, cGenString(List()[0].c_str())),
                  eLoadResult::kLoaded)
            << kept.GetErrorText().CStr();
        EXPECT_EQ(SourcesOf(kept), (cSources{0, c.songOfVersion1 ? 1 : 0, 0, 0}));
        EXPECT_STREQ(kept.GetLoadWarning().CStr(), c.told);
        EXPECT_STREQ(kept.GetLoadWarningTitle().CStr(), *c.told ? "Kept Version Changed" : "");
    }
}

// A version that kept a last save aside in the project's folder itself left
// it as ".kept" files: a load, as a start's, changes nothing of them; the
// next Save takes them in as a kept version, and they go.
TEST_F(KeptVersionsTest, AnEarlierVersionsKeptFilesBecomeAKeptVersionAtTheNextSaveNeverAtALoad)
{
    SaveVersion(0);
    std::map<std::string, std::string> kept;
    for (const char* document : kDocuments)
        kept[std::string(document) + ".kept"] = ReadText(InFolder(document));
    kept["Save.manifest.kept"] = ReadText(InFolder("Save.manifest"));
    SaveVersion(1);
    for (const auto& [name, bytes] : kept)
        WriteText(InFolder(name), bytes);
    project = std::make_unique<cProject>();
    ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
    EXPECT_EQ(VersionOf(*project), 1);
    for (const auto& [name, bytes] : kept)
        EXPECT_EQ(ReadText(InFolder(name)), bytes) << name << " changed by a load";
    EXPECT_TRUE(List().empty());
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    for (const auto& [name, bytes] : kept)
        EXPECT_FALSE(fs::exists(InFolder(name))) << name;
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(LoadKept(List()[0]), 0);
}

// A kept version whose record a fault changed (a name in it garbled) is
// judged by its documents, every one there and reading: its row reads, and
// it opens the version it holds, as a record that no longer checks itself
// names nothing it can be held to.
TEST_F(KeptVersionsTest, AKeptVersionWhoseRecordAFaultChangedOpensByItsDocuments)
{
    SaveVersion(0);
    cKeptVersions kept{cGenString(kFolder)};
    cKeptVersions::sVersion version = cKeptVersions::LastSave(SaveDocumentNames());
    std::string name;
    ASSERT_EQ(kept.Keep(version, name), cKeptVersions::eKept::kKept) << kept.Why();
    const std::string record = InFolder("Kept/" + name + "/Save.manifest");
    std::string text = ReadText(record);
    const size_t at = text.find("Kest.bnk");
    ASSERT_NE(at, std::string::npos);
    text[at + 1] = '\xfe';
    WriteText(record, text);
    EXPECT_TRUE(kept.Check(name).Reads()) << kept.Check(name).problem.CStr();
    EXPECT_EQ(LoadKept(name), 0);
}

// An earlier version's ".kept" files that a sync brings one at a time: a
// Save while part of them has come leaves every one that came as it came,
// whatever the part (with its record or not); once all have come, the next
// Save takes them in whole, the version they hold a kept version.
TEST_F(KeptVersionsTest, ASaveWhileAnEarlierVersionsKeptFilesArriveLeavesThemUntilAllHaveCome)
{
    SaveVersion(0);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* document : kDocuments)
        kept.push_back({std::string(document) + ".kept", ReadText(InFolder(document))});
    kept.push_back({"Save.manifest.kept", ReadText(InFolder("Save.manifest"))});
    SaveVersion(1);
    const unsigned all = (1u << kept.size()) - 1;
    // Every part of them but one with all the documents: those would be
    // whole, with or without their record.
    for (unsigned part = 1; part < all; ++part)
    {
        if ((part & ((1u << std::size(kDocuments)) - 1)) == (1u << std::size(kDocuments)) - 1)
            continue;
        std::string came;
        for (size_t i = 0; i < kept.size(); ++i)
            if (part & (1u << i))
            {
                WriteText(InFolder(kept[i].first), kept[i].second);
                came += " " + kept[i].first;
            }
        SCOPED_TRACE("come:" + came);
        SaveVersion(1);
        for (size_t i = 0; i < kept.size(); ++i)
            if (part & (1u << i))
            {
                EXPECT_EQ(ReadText(InFolder(kept[i].first)), kept[i].second) << "let go or changed by a Save";
                fs::remove(InFolder(kept[i].first));
            }
        EXPECT_TRUE(List().empty()) << "part of a version kept as if whole";
    }
    for (const auto& [name, bytes] : kept)
        WriteText(InFolder(name), bytes);
    SaveVersion(1);
    for (const auto& [name, bytes] : kept)
        EXPECT_FALSE(fs::exists(InFolder(name))) << name;
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(LoadKept(List()[0]), 0);
}

// A folder this version saved at 100, 101 and 150, then changed under it
// three ways: the record of the last save put back from a backup taken at
// 101, the last save written again by a version that writes no record, or
// both records removed. 150 opens whole; the user saves 160 over it; then
// the last save's song is cut. Whatever opens next, every version that
// reads stays on the disk and opens from the program: 150, which the run
// opened and so made the save before, and 160, kept aside by the Save the
// damaged start asks for, over the next two starts.
TEST_F(KeptVersionsTest, AVersionThatReadsStaysWithinReachThroughEachSaveOverTheNextTwoStarts)
{
    const auto hold = [this](float tempo) {
        project->SetTranspose(int32_t(tempo) % 11);
        sequencer->SetTempo(tempo);
        kest->bank = vrx->bank = "bank at " + std::to_string(int(tempo));
    };
    // The version a run opened whole, by its tempo; 0 for a mixture.
    const auto tempoOf = [this](const cProject& run) {
        const float tempo = gTransport.tempo.load();
        const bool whole = kest->loadedBank == "bank at " + std::to_string(int(tempo)) &&
                           run.GetTranspose() == int32_t(tempo) % 11;
        return whole ? tempo : 0.0f;
    };
    const auto save = [&](float tempo) {
        hold(tempo);
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    };
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the last save's record put back from a backup",
         [&] {
             fs::copy_file(InFolder("Save.manifest.bak"), InFolder("Save.manifest"),
                           fs::copy_options::overwrite_existing);
         }},
        {"the last save written again with no record",
         [&] {
             for (const char* document : kDocuments)
                 WriteText(InFolder(document), ReadText(InFolder(document)));
             fs::remove(InFolder("Save.manifest"));
         }},
        {"both records removed",
         [&] {
             fs::remove(InFolder("Save.manifest"));
             fs::remove(InFolder("Save.manifest.bak"));
         }},
    };
    const auto notices = [] {
        std::vector<std::string> taken;
        for (cGenStringFixed<512> notice; TakeStatusNotice(notice);)
            taken.push_back(notice.CStr());
        return taken;
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        project.reset();
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        save(100.0f);
        save(101.0f);
        save(150.0f);
        project.reset();
        change.change();
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        EXPECT_EQ(tempoOf(*project), 150.0f);
        save(160.0f);
        project.reset();
        fs::resize_file(InFolder("Package.sng"), fs::file_size(InFolder("Package.sng")) / 2);
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        EXPECT_EQ(tempoOf(*project), 150.0f) << "the newest version that reads whole";
        EXPECT_STREQ(project->GetLoadWarningTitle().CStr(), "Last Save Damaged");
        EXPECT_TRUE(project->IsModified()) << "Save, lit, keeps what opened";
        // The run holds the banks it opened, as an instrument does.
        kest->bank = kest->loadedBank;
        vrx->bank = vrx->loadedBank;
        notices();
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        EXPECT_EQ(notices(),
                  std::vector<std::string>{"Saved: the last save of 'Kept' is kept aside, on the project page"});
        project.reset();
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            std::vector<float> reach;
            for (const eGeneration generation : {eGeneration::kLastSave, eGeneration::kSaveBefore})
            {
                cProject run;
                if (run.Load(cGenString(kFolder), generation) == eLoadResult::kLoaded && run.GetLoadWarning().IsEmpty())
                    reach.push_back(tempoOf(run));
            }
            for (const std::string& name : List())
            {
                cProject run;
                if (run.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str())) == eLoadResult::kLoaded)
                    reach.push_back(tempoOf(run));
            }
            const std::vector<std::string> named = notices();
            const std::string saying = List().size() == 1 ? "'Kept' holds a kept version: the project page lists it."
                                                          : "'Kept' holds " + std::to_string(List().size()) +
                                                                " kept versions: the project page lists them.";
            EXPECT_FALSE(named.empty());
            for (const std::string& notice : named)
                EXPECT_EQ(notice, saying) << "each load that opens names the kept versions";
            EXPECT_NE(std::find(reach.begin(), reach.end(), 150.0f), reach.end()) << "150 out of reach";
        }
        EXPECT_FALSE(List().empty()) << "the damaged last save let go";
    }
}

// A kept folder holds a version only where it holds every document of it,
// each byte for byte, and no other: its record says nothing of that. So a
// folder whose documents a sync has not brought yet (the small record
// first), cut or changed, or beside another document, holds nothing, and
// the keep makes another, whole; one whole without its record, or with
// another save's, holds the version already. No kept folder is changed.
TEST_F(KeptVersionsTest, AKeptFolderHoldsAVersionOnlyWhereEveryDocumentIsThereByteForByte)
{
    SaveVersion(0);
    SaveVersion(1);
    const tFiles version = LastSaveDocuments();
    const std::string record = ReadText(InFolder("Save.manifest"));
    const std::string otherRecord = ReadText(InFolder("Save.manifest.bak"));
    const struct
    {
        const char* what;
        std::function<void(tFiles&)> change;
        bool holds;
    } cases[] = {
        {"every document and its record", [](tFiles&) {}, true},
        {"every document, its record not come yet", [](tFiles& files) { files.erase("Save.manifest"); }, true},
        {"every document beside the save before's record", [&](tFiles& files) { files["Save.manifest"] = otherRecord; },
         true},
        {"the record alone, come first",
         [](tFiles& files) { std::erase_if(files, [](const auto& file) { return file.first != "Save.manifest"; }); },
         false},
        {"the song missing", [](tFiles& files) { files.erase("Package.sng"); }, false},
        {"the song cut short", [](tFiles& files) { files["Package.sng"].resize(files["Package.sng"].size() / 2); },
         false},
        {"a bank of the same size and other bytes", [](tFiles& files) { files["Kest.bnk"].back() ^= 1; }, false},
        {"a document more", [](tFiles& files) { files["Package.mid"] = "MThd"; }, false},
    };
    const std::string placed = "2000-01-01 00.00.00";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(InFolder("Kept"));
        tFiles files = version;
        files["Save.manifest"] = record;
        c.change(files);
        PlaceFiles(InFolder("Kept/" + placed), files);
        std::string name;
        EXPECT_EQ(KeepLastSave(name), c.holds ? cKeptVersions::eKept::kAlready : cKeptVersions::eKept::kKept);
        EXPECT_EQ(FilesBelow(InFolder("Kept/" + placed)), files) << "a kept folder changed";
        EXPECT_EQ(List().size(), c.holds ? 1u : 2u);
        EXPECT_TRUE(IsKeptAside(kFolder, version)) << "the version is not kept whole";
    }
}

// A last save that is a mixture (its song put back from the save before,
// its record naming the song it replaced) is kept aside by the next Save
// with the records it had, no fresh record of its bytes: opened from the
// project page it is told as changed, as the start told it, and opens as
// it is.
TEST_F(KeptVersionsTest, AMixtureKeptAsideKeepsItsSavesRecordsAndOpensToldAsOne)
{
    SaveVersion(0);
    SaveVersion(1);
    fs::copy_file(InFolder("Package.sng.bak"), InFolder("Package.sng"), fs::copy_options::overwrite_existing);
    const std::string record = ReadText(InFolder("Save.manifest"));
    const std::string otherRecord = ReadText(InFolder("Save.manifest.bak"));
    project = std::make_unique<cProject>();
    ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
    EXPECT_FALSE(project->GetLoadWarning().IsEmpty()) << "the start said nothing of the mixture";
    kest->bank = kest->loadedBank;
    vrx->bank = vrx->loadedBank;
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    ASSERT_EQ(List().size(), 1u);
    const std::string name = List()[0];
    EXPECT_EQ(ReadText(InFolder("Kept/" + name + "/Save.manifest")), record);
    EXPECT_EQ(ReadText(InFolder("Kept/" + name + "/Save.manifest.bak")), otherRecord);
    cProject kept;
    ASSERT_EQ(kept.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str())), eLoadResult::kLoaded)
        << kept.GetErrorText().CStr();
    EXPECT_EQ(SourcesOf(kept), (cSources{1, 0, 1, 1}));
    EXPECT_STREQ(kept.GetLoadWarningTitle().CStr(), "Kept Version Changed");
    EXPECT_STREQ(kept.GetLoadWarning().CStr(), "Its song has changed since it was saved: it opened as it is now.");
}

// Kept versions are written and deleted only inside the project's own
// folder: a "Kept" that is a link to a folder elsewhere is refused, and the
// Save that would keep the last save aside through it says why and changes
// nothing; a kept version's folder that is a link is no kept version,
// neither listed, deleted, nor taken for holding a version. Nothing
// elsewhere changes.
TEST_F(KeptVersionsTest, KeptVersionsAreWrittenAndDeletedOnlyInsideTheProjectsOwnFolder)
{
    // Links to elsewhere in the data folder, which the test must see
    // followed.
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kAbsoluteSymbolicLink);
    SaveVersion(0);
    const std::string elsewhere = Native("User/Elsewhere");
    const std::string linked = "2000-01-01 00.00.00";
    PlaceFiles(elsewhere + "/" + linked, LastSaveDocuments());
    const tFiles outside = FilesBelow(elsewhere);

    fs::create_directory_symlink(elsewhere, InFolder("Kept"));
    ASSERT_TRUE(fs::equivalent(InFolder("Kept"), elsewhere));
    EXPECT_TRUE(List().empty());
    WriteText(InFolder("Package.sng"), ReadText(InFolder("Package.sng")) + "another copy's");
    const tFiles folder = FilesBelow(InFolder(""));
    SetVersion(1);
    EXPECT_FALSE(project->Save(cGenString(kFolder), eGeneration::kLastSave));
    EXPECT_STREQ(project->GetErrorText().CStr(),
                 "Couldn't keep the last save of the project aside: 'Kept' in the project's folder is not a folder "
                 "of its own, and kept versions go nowhere else.");
    EXPECT_EQ(FilesBelow(InFolder("")), folder);
    EXPECT_EQ(FilesBelow(elsewhere), outside);

    fs::remove(InFolder("Kept"));
    fs::create_directory(InFolder("Kept"));
    fs::create_directory_symlink(elsewhere + "/" + linked, InFolder("Kept/" + linked));
    ASSERT_TRUE(fs::equivalent(InFolder("Kept/" + linked), elsewhere + "/" + linked));
    cKeptVersions kept{cGenString(kFolder)};
    EXPECT_TRUE(List().empty());
    EXPECT_FALSE(kept.Delete(linked));
    EXPECT_EQ(kept.DeleteAll(), 0u);
    std::string name;
    EXPECT_EQ(KeepLastSave(name), cKeptVersions::eKept::kKept);
    EXPECT_NE(name, linked);
    EXPECT_TRUE(fs::is_symlink(InFolder("Kept/" + linked)));
    EXPECT_EQ(FilesBelow(elsewhere), outside);
}

// A keep reads each document once and keeps it as a second name of the
// file read where the disk makes links. A document replaced since it was
// read (another run's save, a sync bringing another computer's) is not the
// version the caller judged: the keep fails, and no kept version holds the
// new bytes under the old version's name.
TEST_F(KeptVersionsTest, AKeepNeverLinksADocumentReplacedSinceItWasRead)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kHardLink);
    SaveVersion(0);
    cKeptVersions keeping{cGenString(kFolder)};
    cKeptVersions::sVersion version = cKeptVersions::LastSave(Documents());
    keeping.Read(version);
    WriteText(InFolder("Package.sng.arriving"), "another computer's song");
    fs::rename(InFolder("Package.sng.arriving"), InFolder("Package.sng"));
    std::string name;
    EXPECT_EQ(keeping.Keep(version, name), cKeptVersions::eKept::kFailed);
    EXPECT_TRUE(List().empty());
    for (const auto& [file, bytes] : FilesBelow(InFolder("Kept")))
        EXPECT_NE(bytes, "another computer's song") << file << " kept under the version read";
}

// A Save over a last save another copy wrote keeps that last save aside
// first; where the keep fails at any of its steps (no room for a copy, its
// folder's name taken by a file, a rename refused), the Save writes
// nothing, keeps the last save where it was, says so and why, and leaves
// no part of a kept version. A keep that reported success for a copy it did
// not finish would let the Save go on.
TEST_F(KeptVersionsTest, ASaveWhoseKeepFailsAtAnyStepKeepsTheLastSaveWhereItWasAndSaysSo)
{
    constexpr size_t kBigBank = 300000;
    const struct
    {
        const char* step;
        std::function<void()> before;
        const char* why;
    } cases[] = {
        {"no room for a copy", [] {}, "File too large"},
        {"the kept folder's name taken by a file", [] { WriteText(InFolder("Kept"), "a file of the user's"); },
         "'Kept' in the project's folder is not a folder of its own, and kept versions go nowhere else"},
        {"a rename refused", [] {}, "Read-only file system"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        SaveAfresh(0);
        WriteText(InFolder("Kest.bnk"), std::string(kBigBank, 'k'));
        c.before();
        const tFiles folder = FilesBelow(InFolder(""));
        SetVersion(1);
        project->SetModified(true);
        {
            std::optional<cStandInWhile> noLinks;
            std::optional<cFileSizeLimit> full;
            std::optional<cRenamesFailWith> readOnly;
            if (std::string(c.why) == "File too large")
            {
                noLinks.emplace(RefuseRenameFlagsAndLinks);
                full.emplace(kBigBank / 2);
            }
            if (std::string(c.why) == "Read-only file system")
                readOnly.emplace(EROFS);
            EXPECT_FALSE(project->Save(cGenString(kFolder), eGeneration::kLastSave));
        }
        EXPECT_EQ(std::string(project->GetErrorText().CStr()),
                  std::string("Couldn't keep the last save of the project aside: ") + c.why + ".");
        EXPECT_TRUE(project->IsModified());
        EXPECT_EQ(FilesBelow(InFolder("")), folder) << "the last save or a kept version changed";
        EXPECT_TRUE(List().empty());
    }
}

// A kept document alike to one kept already, or the file kept itself, is a
// second name of it where the disk makes links, so a bank unchanged between
// conflicting Saves takes no room per keep; where it makes none, each is a
// copy. Either way each kept version holds its documents byte for byte, and
// once the Saves are done no kept file is a file of the project's folder,
// which a later write there could change.
TEST_F(KeptVersionsTest, AKeptDocumentAlikeToOneKeptOrSavedTakesNoSecondCopysRoom)
{
    cCasesLeftOut leftOut;
    for (const bool links : {true, false})
    {
        SCOPED_TRACE(links ? "links" : "no links");
        if (links && (leftOut.LeaveOut(eScratchNeed::kHardLink, "links") ||
                      leftOut.LeaveOut(eScratchNeed::kHardLinkIdentity, "links")))
            continue;
        std::optional<cStandInWhile> noLinks;
        if (!links)
            noLinks.emplace(RefuseRenameFlagsAndLinks);
        SaveAfresh(0);
        std::vector<tFiles> keptAside;
        for (const char* song : {"another copy's song", "a third copy's song"})
        {
            WriteText(InFolder("Package.sng"), song);
            keptAside.push_back(LastSaveDocuments());
            ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        }
        const std::vector<std::string> names = List();
        ASSERT_EQ(names.size(), 2u);
        for (const tFiles& version : keptAside)
            EXPECT_TRUE(IsKeptAside(kFolder, version));
        const auto identity = [](const std::string& path) {
            struct stat status;
            return ::lstat(path.c_str(), &status) == 0 ? std::make_pair(status.st_dev, status.st_ino)
                                                       : std::make_pair(dev_t(0), ino_t(0));
        };
        EXPECT_EQ(identity(InFolder("Kept/" + names[0] + "/Kest.bnk")) ==
                      identity(InFolder("Kept/" + names[1] + "/Kest.bnk")),
                  links);
        std::set<std::pair<dev_t, ino_t>> live;
        for (const auto& entry : fs::directory_iterator(InFolder("")))
            if (entry.is_regular_file())
                live.insert(identity(entry.path().string()));
        for (const auto& [file, bytes] : FilesBelow(InFolder("Kept")))
            EXPECT_EQ(live.count(identity(InFolder("Kept/" + file))), 0u) << file << " is a file of the folder too";
    }
    SKIP_CASES_LEFT_OUT(leftOut);
}

// A keep names its folder by when the version it holds was made (its
// record's time, in universal time) and a tag of its documents: versions
// made in one second never share a name, the same version kept again (on
// another computer sharing the project, or after its kept copy went) takes
// the same name, and the versions list by when they were made, the newest
// first, whatever order they were kept in. An auto-save kept keeps its own
// folder's name.
TEST_F(KeptVersionsTest, AKeptFolderIsNamedByWhenItsVersionWasMadeSoEveryComputerNamesItAlike)
{
    const std::regex named(R"(\d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2} UTC [0-9a-f]{8})");
    SaveVersion(0);
    const auto madeAt = fs::last_write_time(InFolder("Save.manifest"));
    // Minutes after the save, in the order kept; the last two in one second.
    const int made[] = {3, 1, 5, 0, 4, 4};
    std::map<std::string, int> minuteOf;
    std::string lastName;
    for (int copy = 0; copy < 6; ++copy)
    {
        WriteText(InFolder("Package.sng"), "copy " + std::to_string(copy) + "'s song");
        DateScratchFile(InFolder("Save.manifest"), madeAt + std::chrono::minutes(made[copy]));
        std::string name;
        ASSERT_EQ(KeepLastSave(name), cKeptVersions::eKept::kKept);
        EXPECT_TRUE(std::regex_match(name, named)) << name;
        const auto seconds = std::chrono::floor<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(madeAt + std::chrono::minutes(made[copy])).time_since_epoch());
        EXPECT_EQ(name.substr(0, name.rfind(' ')), VersionFolderNameAt(time_t(seconds.count())))
            << "not named by when the version was made";
        minuteOf[name] = made[copy];
        lastName = name;
    }
    EXPECT_EQ(minuteOf.size(), 6u) << "a name made twice";
    const std::vector<std::string> listed = List();
    ASSERT_EQ(listed.size(), 6u);
    for (size_t i = 1; i < listed.size(); ++i)
        EXPECT_GE(minuteOf[listed[i - 1]], minuteOf[listed[i]]) << "not the newest made first";

    const tFiles before = FilesBelow(InFolder("Kept/" + lastName));
    ASSERT_TRUE(cKeptVersions(cGenString(kFolder)).Delete(lastName));
    std::string again;
    ASSERT_EQ(KeepLastSave(again), cKeptVersions::eKept::kKept);
    EXPECT_EQ(again, lastName) << "the same version kept again took another name";
    EXPECT_EQ(FilesBelow(InFolder("Kept/" + again)), before);

    const std::string slot = "Auto-saved/2026-12-17 14.05.12 UTC 3fa9c2d1";
    fs::create_directories(InFolder(slot));
    for (const char* document : kDocuments)
        WriteText(InFolder(slot + "/" + document + ".as"), std::string("auto-saved ") + document);
    cKeptVersions::sVersion autoSave = cKeptVersions::AutoSave(Documents(), slot);
    autoSave.replacedOnceKept = false;
    std::string keptAutoSave;
    ASSERT_EQ(cKeptVersions(cGenString(kFolder)).Keep(autoSave, keptAutoSave), cKeptVersions::eKept::kKept);
    EXPECT_EQ(keptAutoSave, "2026-12-17 14.05.12 UTC 3fa9c2d1");
}

// A kept folder without a document its version needs (a bank not brought
// yet by a sync, with its record or without) does not read, as a damaged
// one does not: its row says which is missing, and its Load opens nothing,
// saying so; the folder stays as it is.
TEST_F(KeptVersionsTest, AKeptFolderMissingADocumentItsVersionNeedsDoesNotReadAsADamagedOneDoesNot)
{
    SaveVersion(0);
    std::string name;
    ASSERT_EQ(KeepLastSave(name), cKeptVersions::eKept::kKept);
    const std::string folder = InFolder("Kept/" + name + "/");
    const tFiles kept = FilesBelow(folder);
    const struct
    {
        std::vector<const char*> gone;
        const char* brief;
        std::string problem;
    } cases[] = {
        {{"Kest.bnk", "Save.manifest"},
         "Does not read: 'Kest.bnk' is missing",
         "is incomplete: 'Kest.bnk' is missing."},
        {{"VRX.bnk", "Save.manifest"}, "Does not read: 'VRX.bnk' is missing", "is incomplete: 'VRX.bnk' is missing."},
        {{"VRX.bnk"}, "Does not read: 'VRX.bnk' is missing", "is incomplete: 'VRX.bnk' is missing."},
        {{"Package.sng", "Save.manifest"},
         "Does not read: its song is missing",
         "does not read: The song file could not be opened."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gone[0] + std::string(c.gone.size() > 1 ? ", its record gone" : ""));
        PlaceFiles(folder, kept);
        for (const char* file : c.gone)
            fs::remove(folder + file);
        const tFiles left = FilesBelow(folder);
        const cKeptVersions::sCheck check = cKeptVersions(cGenString(kFolder)).Check(name);
        EXPECT_FALSE(check.Reads());
        EXPECT_STREQ(check.brief.CStr(), c.brief);
        cProject opened;
        EXPECT_EQ(opened.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str())), eLoadResult::kFailed);
        const std::string said = opened.GetErrorText().CStr();
        EXPECT_EQ(said.substr(said.find(")' ") + 3), c.problem);
        EXPECT_EQ(FilesBelow(folder), left);
    }
}

// A last save whose song is a link to a file elsewhere (another copy's
// song) is kept aside by the Save that replaces it, with the bytes linked
// to in a file of its own; the Save replaces the link, and the file it led
// to stays as it was.
TEST_F(KeptVersionsTest, ALastSaveWhoseSongIsALinkIsKeptAsideWithItsBytesInAFileOfItsOwn)
{
    SaveAfresh(0);
    const std::string elsewhere = Native("User/the song elsewhere");
    WriteText(elsewhere, "another copy's song");
    fs::remove(InFolder("Package.sng"));
    fs::create_symlink(elsewhere, InFolder("Package.sng"));
    SetVersion(1);
    project->SetModified(true);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    const std::vector<std::string> kept = List();
    ASSERT_EQ(kept.size(), 1u);
    const std::string song = InFolder("Kept/" + kept.front() + "/Package.sng");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(song))) << "no file of its own";
    EXPECT_EQ(ReadText(song), "another copy's song");
    EXPECT_FALSE(fs::equivalent(song, elsewhere)) << "a second name of the file linked to";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(InFolder("Package.sng")))) << "the link not replaced";
    EXPECT_EQ(ReadText(elsewhere), "another copy's song");
}

// A keep reads each document of the version that is there: one there that
// cannot be read (no permission here) fails the keep, and the Save that
// would keep the last save aside says which and why and writes nothing,
// the bank's bytes staying where they were. One that is not there is no
// part of the version: the Save keeps the rest aside and goes on.
TEST_F(KeptVersionsTest, ASaveWhoseKeepCannotReadADocumentThatIsThereWritesNothingAndSaysWhich)
{
    const struct
    {
        const char* what;
        std::function<void()> change;
        const char* said;
    } cases[] = {
        {"a bank that cannot be read", [] { fs::permissions(InFolder("Kest.bnk"), fs::perms::none); },
         "Couldn't keep the last save of the project aside: 'Kest.bnk' could not be read: Permission denied."},
        {"no document that can be read",
         [] {
             for (const char* document : kDocuments)
                 fs::permissions(InFolder(document), fs::perms::none);
         },
         "Couldn't keep the last save of the project aside: 'Package.prj' could not be read: Permission denied."},
        {"a bank not there", [] { fs::remove(InFolder("Kest.bnk")); }, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveAfresh(0);
        WriteText(InFolder("Package.sng"), "another copy's song");
        tFiles lastSave = LastSaveDocuments();
        const tFiles folder = FilesBelow(InFolder(""));
        c.change();
        SetVersion(1);
        project->SetModified(true);
        bool saved = false;
        {
            const cWithoutRootsRights user;
            saved = project->Save(cGenString(kFolder), eGeneration::kLastSave);
        }
        std::error_code none;
        for (const char* document : kDocuments)
            fs::permissions(InFolder(document), fs::perms::owner_read | fs::perms::owner_write, none);
        EXPECT_EQ(saved, *c.said == '\0');
        EXPECT_STREQ(saved ? "" : project->GetErrorText().CStr(), c.said);
        if (saved)
        {
            lastSave.erase("Kest.bnk");
            EXPECT_TRUE(IsKeptAside(kFolder, lastSave)) << "the last save, without its bank, not kept aside";
            continue;
        }
        EXPECT_TRUE(project->IsModified());
        EXPECT_EQ(FilesBelow(InFolder("")), folder) << "the last save changed, or a kept version made";
        EXPECT_TRUE(List().empty());
    }
}

} // namespace ProjectTest::KeptVersionsTests
