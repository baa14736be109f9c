#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VersionedProjectFixture.h"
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

// The version before kept a last save aside as ".kept" files in the
// project's folder: a load takes them in as a kept version, and they go.
TEST_F(KeptVersionsTest, AnEarlierVersionsKeptFilesBecomeAKeptVersionAtTheNextLoad)
{
    SaveVersion(0);
    for (const char* document : kDocuments)
        fs::copy_file(InFolder(document), InFolder(std::string(document) + ".kept"));
    fs::copy_file(InFolder("Save.manifest"), InFolder("Save.manifest.kept"));
    SaveVersion(1);
    cProject loaded;
    ASSERT_EQ(loaded.Load(cGenString(kFolder)), eLoadResult::kLoaded) << loaded.GetErrorText().CStr();
    EXPECT_EQ(VersionOf(loaded), 1);
    for (const char* document : kDocuments)
        EXPECT_FALSE(fs::exists(InFolder(std::string(document) + ".kept"))) << document;
    EXPECT_FALSE(fs::exists(InFolder("Save.manifest.kept")));
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(LoadKept(List()[0]), 0);
}
} // namespace ProjectTest::KeptVersionsTests
