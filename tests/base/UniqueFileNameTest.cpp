/*
 * Checks how a free file name is found by putting a two-digit counter before the extension. Each
 * test lays out taken names in a temporary folder mounted as "Doc", then compares both the
 * returned flag and the path, which is changed in place. Sample names are also checked against a
 * lookup of loaded samples, for which a set in memory stands in.
 */
#include "FileTestFolder.h"

#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/NameReservation.h"
#include "base/UniqueFileName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// At file scope because the lookup is a plain function pointer and carries no object with it.
std::set<std::string> sLoadedSamples;

bool IsLoaded(const char* path) { return sLoadedSamples.count(path) != 0; }

class UniqueFileNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.Write("Documents/.keep", "");
        mRegistry.Mount(new File::cFileSystemDisk("Doc", (mFolder / "Documents").c_str()));
    }
    void TearDown() override
    {
        // The lookup outlives the fixture, so it is cleared to keep later tests from asking this
        // set.
        SetSampleLoadedLookup(nullptr);
        sLoadedSamples.clear();
    }
    void Take(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            mFolder.Write("Documents/" + name, "");
    }

    cFileTestFolder mFolder;
    cFileSystemRegistry mRegistry;
};
} // namespace

TEST_F(UniqueFileNameTest, InsertsTheFirstFreeCounterBeforeTheExtension)
{
    // Long names are shortened to make room: 29 letters, "-02" and ".wav" give 36 characters.
    const std::string stem40(40, 's');
    const std::string stem29(29, 's');
    const struct
    {
        std::vector<std::string> taken;
        std::string wanted;
        // When true, a free name stays as it is and counting starts at 02; when false, a counter
        // is added even to a free name, starting at 01. An existing counter is replaced, so a
        // taken "Song-07" becomes "Song-02", while "Take-1a" has none and is kept whole.
        bool onlyWhenTaken;
        bool changed;
        std::string result;
    } cases[] = {
        {{"User/Projects/Song.prj"}, "User/Projects/Song.prj", true, true, "User/Projects/Song-02.prj"},
        {{"Song.prj", "Song-02.prj", "Song-03.prj"}, "Song.prj", true, true, "Song-04.prj"},
        {{}, "Song.prj", true, false, "Song.prj"},
        {{}, "Song.prj", false, true, "Song-01.prj"},
        {{"Song-07.prj"}, "Song-07.prj", true, true, "Song-02.prj"},
        {{"Notes"}, "Notes", true, true, "Notes-02"},
        {{"Take-1a.wav"}, "Take-1a.wav", true, true, "Take-1a-02.wav"},
        {{stem40 + ".wav"}, stem40 + ".wav", true, true, stem29 + "-02.wav"},
        {{"dir.v2/file"}, "dir.v2/file", true, true, "dir.v2/file-02"},
        // A move to the name is under way, or a killed one left it reserved.
        {{ReservationNameOf("User/Projects/Song.prj")},
         "User/Projects/Song.prj",
         true,
         true,
         "User/Projects/Song-02.prj"},
        {{"Song.prj", ReservationNameOf("Song-02.prj")}, "Song.prj", true, true, "Song-03.prj"},
    };
    for (const auto& c : cases)
    {
        Take(c.taken);
        cGenStringFixed<260> path(c.wanted.c_str());
        EXPECT_EQ(MakeUniqueFileName(path, c.onlyWhenTaken), c.changed) << c.wanted;
        EXPECT_EQ(std::string(path.CStr()), c.result) << c.wanted;
        // Emptied so that names taken by one case cannot block the next.
        std::filesystem::remove_all(mFolder / "Documents");
        mFolder.Write("Documents/.keep", "");
    }
}

TEST_F(UniqueFileNameTest, GivesUpWhenEveryCounterIsTaken)
{
    std::vector<std::string> names = {"Mix.wav"};
    for (int i = 2; i <= 99; ++i)
        names.push_back("Mix-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wav");
    Take(names);
    cGenStringFixed<260> path("Mix.wav");
    // False means only that the path was left alone, which is also the answer for a free name.
    EXPECT_FALSE(MakeUniqueFileName(path, true));
    EXPECT_STREQ(path.CStr(), "Mix.wav");
}

TEST_F(UniqueFileNameTest, SampleNamesAvoidLoadedSamples)
{
    SetSampleLoadedLookup(&IsLoaded);
    // Neither file is on the disk, so only the lookup can push the counter to 03.
    sLoadedSamples = {"User/Samples/Kick.wav", "User/Samples/Kick-02.wav"};
    cGenStringFixed<260> path("User/Samples/Kick.wav");
    EXPECT_TRUE(MakeUniqueSampleFileName(path));
    EXPECT_STREQ(path.CStr(), "User/Samples/Kick-03.wav");

    cGenStringFixed<260> plain("User/Samples/Kick.wav");
    EXPECT_FALSE(MakeUniqueFileName(plain, true)) << "the plain form looks at the disk only";

    cGenStringFixed<260> free("User/Samples/Snare.wav");
    EXPECT_FALSE(MakeUniqueSampleFileName(free));
    EXPECT_STREQ(free.CStr(), "User/Samples/Snare.wav");
}
