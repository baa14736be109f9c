#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VersionedProjectFixture.h"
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

std::vector<cKeptVersions::sFile> FilesOf(const char* suffix)
{
    std::vector<cKeptVersions::sFile> files;
    for (const char* document : kDocuments)
        files.push_back({std::string(document) + suffix, document});
    return files;
}

class KeptVersionsTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kFolder);
    }

    void SaveVersion(int version)
    {
        SetVersion(version);
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    }

    static std::vector<std::string> List() { return cKeptVersions::List(cGenString(kFolder)); }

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
    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), first), cKeptVersions::eKept::kKept)
        << std::strerror(errno);
    EXPECT_EQ(List(), std::vector<std::string>{first});
    for (const char* document : kDocuments)
        EXPECT_EQ(ReadText(InFolder(std::string("Kept/") + first + "/" + document)), ReadText(InFolder(document)));
    EXPECT_TRUE(fs::exists(InFolder("Kept/" + first + "/Save.manifest")));
    EXPECT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), again), cKeptVersions::eKept::kAlready);
    EXPECT_EQ(again, first) << "the same version kept twice";

    SaveVersion(1);
    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), second), cKeptVersions::eKept::kKept);
    EXPECT_NE(second, first);
    EXPECT_EQ(List(), (std::vector<std::string>{second, first})) << "the newest first";
    EXPECT_EQ(LoadKept(first), 0);
    EXPECT_EQ(LoadKept(second), 1);
}

// A kept version one of whose documents changed since, or whose record is
// gone, does not open as whole: the load fails and says why, and a folder
// without its record is no kept version at all. Deleted, a kept version
// leaves no trace; a name that is no kept version's deletes nothing.
TEST_F(KeptVersionsTest, AKeptVersionOpensWholeOrNotAtAllAndGoesOnlyWhenDeleted)
{
    SaveVersion(0);
    std::string name;
    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), name), cKeptVersions::eKept::kKept);
    const std::string song = InFolder("Kept/" + name + "/Package.sng");
    fs::resize_file(song, 10);
    cProject cut;
    EXPECT_NE(cut.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str())), eLoadResult::kLoaded);
    EXPECT_FALSE(cut.GetErrorText().IsEmpty());

    for (const char* refused : {"", "..", "../Kept.prj", "Kept", "nothing here"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(cKeptVersions::Delete(cGenString(kFolder), refused));
    }
    EXPECT_TRUE(cKeptVersions::Delete(cGenString(kFolder), name));
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(fs::is_empty(InFolder("Kept"))) << "a temporary left behind";

    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), name), cKeptVersions::eKept::kKept);
    fs::remove(InFolder("Kept/" + name + "/Save.manifest"));
    EXPECT_TRUE(List().empty()) << "a folder without its record listed as a kept version";
}

// Every load of a project that holds kept versions names them on the bar,
// as the newest of them may be newer than what opened: one that fails, as
// nothing of the project reads, too.
TEST_F(KeptVersionsTest, EveryLoadNamesTheKeptVersionsOnTheBarOneThatFailsToo)
{
    SaveVersion(0);
    std::string kept;
    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), kept), cKeptVersions::eKept::kKept);
    SaveVersion(1);
    ASSERT_EQ(cKeptVersions::Keep(cGenString(kFolder), FilesOf(""), kept), cKeptVersions::eKept::kKept);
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

} // namespace ProjectTest::KeptVersionsTests
