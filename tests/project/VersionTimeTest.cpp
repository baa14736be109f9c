#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AutoSaveSlots.h"
#include "ScopedZone.h"
#include "VersionedProjectFixture.h"
#include "project/AutoSave.h"
#include "project/KeptVersions.h"
#include "project/StartDecision.h"
#include "project/VersionFolderNames.h"

// A project's auto-saves and kept versions rank by when they were made,
// alike on every computer sharing the project, whatever the zone of the
// computer that made each and across a clock change; names an earlier
// version gave in its computer's own time still read and rank beside them.
namespace ProjectTest::VersionTimeTests
{
namespace
{
namespace fs = std::filesystem;

// Two computers sharing a project, the second making its version a moment
// after the first, each with its clock in its zone; or one computer whose
// clock went back an hour between the two.
struct sZones
{
    const char* what;
    const char* first;
    const char* second;
};
const sZones kZones[] = {
    {"the first computer an hour ahead of the second", "AHEAD-1", "BEHIND0"},
    {"the clock gone back an hour in the autumn between the two", "CEST-2", "CET-1"},
    {"the first a day ahead of the second, across the date line", "TOT-13", "SST11"},
    {"the second computer an hour ahead of the first", "BEHIND0", "AHEAD-1"},
};

class cVersionTimeTest : public cVersionedProjectFixture
{
protected:
    // A project of its own for each case, its last save written.
    void SaveNew(const std::string& folder)
    {
        NewProject(folder.c_str());
        SetVersion(0);
        ASSERT_TRUE(project->Save(cGenString(folder.c_str()), eGeneration::kLastSave))
            << project->GetErrorText().CStr();
    }

    static std::set<std::string> Identities(const std::string& folder)
    {
        std::set<std::string> identities;
        for (const cAutoSave::sState& state : cAutoSave::StatesOf(cGenString(folder.c_str())))
            identities.insert(state.identity.CStr());
        return identities;
    }

    // A run opens the last save, changes its transpose and closes keeping
    // the change as an auto-save, its computer's clock in the zone given:
    // the identity of the auto-save it wrote.
    static std::string CloseWithAnAutoSave(const std::string& folder, const char* zone, int32_t transpose)
    {
        const std::set<std::string> before = Identities(folder);
        {
            const cScopedZone clock(zone);
            cProject run;
            EXPECT_EQ(run.Load(cGenString(folder.c_str())), eLoadResult::kLoaded) << run.GetErrorText().CStr();
            run.SetTranspose(transpose);
            run.SetModified(true);
            EXPECT_TRUE(run.Save(cGenString(folder.c_str()), eGeneration::kAutoSave)) << run.GetErrorText().CStr();
        }
        for (const std::string& identity : Identities(folder))
            if (!before.count(identity))
                return identity;
        ADD_FAILURE() << "no new auto-save in " << folder;
        return {};
    }

    // The transpose of each auto-save, as the page lists them.
    static std::vector<int32_t> Listed(const std::string& folder, const std::map<std::string, int32_t>& transposes)
    {
        std::vector<int32_t> listed;
        for (const cAutoSave::sState& state : cAutoSave::StatesOf(cGenString(folder.c_str())))
            listed.push_back(transposes.count(state.identity.CStr()) ? transposes.at(state.identity.CStr()) : -1);
        return listed;
    }

    // The transpose of the auto-save the start offers, as the closes wrote
    // it; -1 where none is offered. Its answer is not given: the take would
    // keep the others aside, and the list is looked at after it.
    static int32_t Offered(const std::string& folder, const std::map<std::string, int32_t>& transposes)
    {
        const cStartDecision found = cStartDecision::Of(cGenString(folder.c_str()));
        if (found.found != cStartDecision::eFound::kOffered || !transposes.count(found.identity.CStr()))
            return -1;
        return transposes.at(found.identity.CStr());
    }

    // The last save kept aside, its computer's clock in the zone given: the
    // kept version's name.
    static std::string KeepLastSave(const std::string& folder, const char* zone)
    {
        const cScopedZone clock(zone);
        cKeptVersions::sVersion version = cKeptVersions::LastSave(SaveDocumentNames());
        version.replacedOnceKept = false;
        std::string name;
        EXPECT_EQ(cKeptVersions(cGenString(folder.c_str())).Keep(version, name), cKeptVersions::eKept::kKept);
        return name;
    }
};

// Computer A an hour ahead of B: A closes with its change, B with its own
// a moment later. Every start, on either computer, offers B's, the later
// one, and lists A's after it; so with one computer's clock gone back an
// hour between two closes, and with the date line between the two.
TEST_F(cVersionTimeTest, TheAutoSaveWrittenLastIsOfferedWhateverTheZoneOfTheComputerThatWroteEach)
{
    int number = 0;
    for (const sZones& zones : kZones)
    {
        SCOPED_TRACE(zones.what);
        const std::string folder = "User/Projects/Zones " + std::to_string(++number) + ".prj";
        ASSERT_NO_FATAL_FAILURE(SaveNew(folder));
        const std::map<std::string, int32_t> transposes = {{CloseWithAnAutoSave(folder, zones.first, 3), 3},
                                                           {CloseWithAnAutoSave(folder, zones.second, 5), 5}};
        for (const char* reader : {zones.first, zones.second})
        {
            SCOPED_TRACE(std::string("read by the computer in ") + reader);
            const cScopedZone clock(reader);
            EXPECT_EQ(Offered(folder, transposes), 5);
            EXPECT_EQ(Listed(folder, transposes), (std::vector<int32_t>{5, 3}));
        }
    }
}

// The same for kept versions: the one kept last is listed first, and is
// the one offered where no save reads.
TEST_F(cVersionTimeTest, TheVersionKeptLastIsListedFirstWhateverTheZoneOfTheComputerThatKeptEach)
{
    int number = 0;
    for (const sZones& zones : kZones)
    {
        SCOPED_TRACE(zones.what);
        const std::string folder = "User/Projects/Kept " + std::to_string(++number) + ".prj";
        ASSERT_NO_FATAL_FAILURE(SaveNew(folder));
        const std::string first = KeepLastSave(folder, zones.first);
        SetVersion(1);
        ASSERT_TRUE(project->Save(cGenString(folder.c_str()), eGeneration::kLastSave));
        const std::string second = KeepLastSave(folder, zones.second);
        for (const char* reader : {zones.first, zones.second})
        {
            SCOPED_TRACE(std::string("read by the computer in ") + reader);
            const cScopedZone clock(reader);
            EXPECT_EQ(cKeptVersions(cGenString(folder.c_str())).List(), (std::vector<std::string>{second, first}));
        }
        for (const char* song : {"/Package.sng", "/Package.sng.bak"})
            WriteText(Native(folder + song), "cut");
        const cStartDecision found = cStartDecision::Of(cGenString(folder.c_str()));
        EXPECT_EQ(found.found, cStartDecision::eFound::kKeptOffered);
        EXPECT_EQ(found.kept, second);
    }
}

// Names an earlier version gave its folders in its computer's own time
// ("2026-12-17 10.00.00 7a1203f9") still read, as this computer's time,
// and rank by it beside names in universal time; the rows say each in this
// computer's time.
TEST_F(cVersionTimeTest, NamesInTheComputersOwnTimeStillReadAndRankBesideNamesInUniversalTime)
{
    // Read an hour ahead of universal time: the first is 09:00 universal,
    // the second 09:45, the third 09:50; a name of another form tells no
    // time and ranks last.
    const cScopedZone clock("AHEAD-1");
    const struct
    {
        const char* name;
        int32_t transpose;
        const char* shown;
    } planted[] = {
        {"2026-12-17 10.00.00 7a1203f9", 1, "17/12/2026 10:00"},
        {"2026-12-17 10.45.00 1b2c3d4e", 2, "17/12/2026 10:45"},
        {"2026-12-17 09.50.00 UTC 0a3f9c01", 3, "17/12/2026 10:50"},
        {"From the laptop", 4, "From the laptop"},
    };
    const std::vector<int32_t> newestFirst = {3, 2, 1, 4};
    const std::string folder = "User/Projects/Song.prj";
    ASSERT_NO_FATAL_FAILURE(SaveNew(folder));
    std::map<std::string, int32_t> transposes;
    for (const auto& version : planted)
    {
        const std::vector<std::string> before = AutoSaveSlots::SlotsOf(Native(folder));
        transposes[CloseWithAnAutoSave(folder, "AHEAD-1", version.transpose)] = version.transpose;
        std::vector<std::string> written = AutoSaveSlots::SlotsOf(Native(folder));
        std::erase_if(written, [&](const std::string& slot) {
            return std::find(before.begin(), before.end(), slot) != before.end();
        });
        ASSERT_EQ(written.size(), 1u);
        fs::rename(written[0], Native(folder + "/" + AutoSaveSlots::kFolderName + "/" + version.name));
    }
    EXPECT_EQ(Offered(folder, transposes), newestFirst[0]);
    EXPECT_EQ(Listed(folder, transposes), newestFirst);
    // The rows, as the page's are titled.
    const auto rows = [&](const char* what) {
        std::vector<std::string> titles;
        for (const int32_t transpose : newestFirst)
            titles.push_back(std::string("Song.prj (") + what + " " + planted[transpose - 1].shown + ")");
        return titles;
    };
    std::vector<std::string> written;
    for (const cAutoSave::sState& state : cAutoSave::StatesOf(cGenString(folder.c_str())))
        written.push_back(state.written);
    EXPECT_EQ(VersionTitles("Song.prj", "autosave", written), rows("autosave"));

    SCOPED_TRACE("kept versions so named");
    std::vector<std::string> kept;
    for (const auto& version : planted)
    {
        SetVersion(version.transpose % 2);
        project->SetTranspose(version.transpose);
        ASSERT_TRUE(project->Save(cGenString(folder.c_str()), eGeneration::kLastSave));
        fs::rename(Native(folder + "/Kept/" + KeepLastSave(folder, "AHEAD-1")),
                   Native(folder + "/Kept/" + version.name));
    }
    for (const int32_t transpose : newestFirst)
        kept.push_back(planted[transpose - 1].name);
    const cKeptVersions versions(cGenString(folder.c_str()));
    EXPECT_EQ(versions.List(), kept);
    EXPECT_EQ(versions.Titles(versions.List()), rows("kept"));
}

// A name in the computer's own time reads by the offset of the zone at the
// time it names, not at the time it is read: an hour ahead in the winter,
// two in the summer, an hour still just before the clock goes forward.
// Every way of ranking a listing ranks alike.
TEST(VersionTimeOrderTest, NamesInTheComputersOwnTimeReadByTheOffsetOfTheirOwnDay)
{
    const cScopedZone clock("CET-1CEST,M3.5.0,M10.5.0/3");
    // The newest first, each with the universal time it names.
    const std::vector<std::string> newestFirst = {
        "2026-07-01 10.30.00 UTC 00000001", // 10:30
        "2026-07-01 12.00.00 1",            // 10:00
        "2026-03-29 01.30.00 1",            // 00:30
        "2026-03-29 00.00.00 UTC 00000001", // 00:00
        "2026-01-15 12.00.00 1",            // 11:00
        "2026-01-15 10.30.00 UTC 00000001", // 10:30
        "From the laptop",
    };
    for (size_t a = 0; a < newestFirst.size(); ++a)
        for (size_t b = 0; b < newestFirst.size(); ++b)
            EXPECT_EQ(IsMadeAfter(newestFirst[a], newestFirst[b]), a < b) << newestFirst[a] << " / " << newestFirst[b];
    std::vector<std::string> listed(newestFirst.rbegin(), newestFirst.rend());
    std::swap(listed[1], listed[4]);
    std::vector<std::string> sorted = listed;
    SortByMade(sorted);
    EXPECT_EQ(sorted, newestFirst);
    std::sort(listed.begin(), listed.end(), cMadeOrder(listed));
    EXPECT_EQ(listed, newestFirst);
}
} // namespace
} // namespace ProjectTest::VersionTimeTests
