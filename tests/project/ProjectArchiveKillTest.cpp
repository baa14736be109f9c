#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KillHarness.h"
#include "ProjectPageFixture.h"
#include "audio/Transport.h"
#include "base/NameReservation.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "base/Zip.h"

// An archive imported from the project page, or a project exported into
// one, killed at any moment (a crash, a power cut): the Load page lists the
// imported project only whole and never an export's work, what the kill
// left is swept by a later start, and the next import of the archive still
// takes the archive's name.
namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

constexpr char kArchive[] = "User/Projects/Imported.qpk";
constexpr char kExport[] = "User/Projects/Exported.qpk";
constexpr float kTempo = 111.0f;
constexpr int kSampleSlots[] = {1, 2, 3, 4, 5};

using tFiles = std::map<std::string, std::string>;

// Every file below the folder, by its name inside it, with its bytes.
tFiles FilesBelow(const std::string& folder)
{
    tFiles files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = ReadText(it->path().string());
    return files;
}

// What an archive holds, unpacked into a scratch folder outside the documents.
tFiles ArchiveFiles(const std::string& docPath)
{
    const std::string scratch = Documents() + "/../Unpacked";
    fs::remove_all(scratch);
    Zip::cZipExtractor extractor = {};
    const bool unpacked = extractor.ExtractArchive(Native(docPath).c_str(), scratch.c_str(), false) == Zip::kResultOk;
    EXPECT_TRUE(unpacked) << docPath;
    tFiles files = FilesBelow(scratch);
    fs::remove_all(scratch);
    return files;
}

std::set<std::string> NamesOf(const tFiles& files)
{
    std::set<std::string> names;
    for (const auto& file : files)
        names.insert(file.first);
    return names;
}

// The project "Song" at the tempo, a sample of its own on each stand-in
// instrument, saved and exported as the archive the kills import.
class ProjectArchiveKillTest : public ProjectPageFixture
{
protected:
    ProjectArchiveKillTest()
    {
        cSequencer::GetInstance()->SetTempo(kTempo);
        for (const int slot : kSampleSlots)
        {
            const std::string sample = "User/Projects/Song.prj/Sample" + std::to_string(slot) + ".wav";
            WriteWav(Native(sample), int16_t(slot));
            StandIn(slot)->Module().samplePath.AssignCStr(sample.c_str());
        }
        SaveSong();
        EXPECT_TRUE(Export(kArchive)) << "the archive the kills import";
        archived = ArchiveFiles(kArchive);
    }
    ~ProjectArchiveKillTest() override { MarkProgramStart(); }

    static cStandInInstrument* StandIn(int32_t slot)
    {
        return dynamic_cast<cStandInInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(slot));
    }

    bool Export(const char* archive)
    {
        Page::cJobExportProject job(project, cGenString(archive));
        job.Run(nullptr);
        return job.result != 0;
    }

    // The page's import, run as its job runs it: into the project, inactive.
    bool Import() { return Load(kArchive); }
    bool Load(const char* path)
    {
        if (project->IsActive())
            project->Deactivate();
        Page::cJobLoadProject job(project, cGenString(path));
        job.Run(nullptr);
        return job.result != 0;
    }

    // The archive imported as the user does it, from the Load page; the
    // name it took.
    std::string ImportFromThePage()
    {
        TapPage(Page::kButtonLoad);
        SelectRow("Imported.qpk");
        browser->Accept();
        RunJob();
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
        EXPECT_FLOAT_EQ(gTransport.tempo.load(), kTempo);
        const std::string loaded = LastMessage();
        const std::string prefix = "Loaded Project '";
        return loaded.rfind(prefix, 0) == 0 ? loaded.substr(prefix.size(), loaded.size() - prefix.size() - 1)
                                            : "(not loaded: " + loaded + ")";
    }

    // The rows of the Load page, sorted.
    std::vector<std::string> Listed()
    {
        TapPage(Page::kButtonLoad);
        std::vector<std::string> rows = Rows();
        browser->Cancel();
        Frame(30);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The projects the Load page lists besides "Song" and the archives, each
    // checked whole: the archive's every file, byte for byte, and no other.
    std::vector<std::string> ListedImports()
    {
        std::vector<std::string> imports;
        for (const std::string& row : Listed())
        {
            if (row == "Song.prj" || row.size() < 4 || row.compare(row.size() - 4, 4, ".qpk") == 0)
                continue;
            imports.push_back(row);
            ExpectWhole(row);
        }
        return imports;
    }

    // The folder holds the archive's every file, byte for byte, and no other:
    // named, not shown. The lock a run killed while it had the project open
    // leaves is no file of the project's.
    void ExpectWhole(const std::string& project)
    {
        tFiles found = FilesBelow(Native("User/Projects/" + project));
        found.erase(kProjectLockName);
        EXPECT_EQ(NamesOf(found), NamesOf(archived)) << project << " is listed, not whole";
        for (const auto& file : found)
        {
            const auto kept = archived.find(file.first);
            EXPECT_TRUE(kept != archived.end() && kept->second == file.second)
                << project << ": " << file.first << " is not the archive's";
        }
    }

    // The project goes back to "Song" first: it holds the import it has
    // open, whose lock file a FUSE or network mount keeps under a hidden
    // name once removed, and the folder would stay.
    void RemoveImports()
    {
        if (ProjectPath() != "User/Projects/Song.prj")
        {
            EXPECT_TRUE(Load("User/Projects/Song.prj"));
        }
        for (const std::string& row : Listed())
            if (row.rfind("Imported", 0) == 0 && row.compare(row.size() - 4, 4, ".prj") == 0)
            {
                EXPECT_TRUE(RemoveScratchTree(Native("User/Projects/" + row)));
            }
    }

    tFiles archived;
};

// Killed on entering each rename of an import in turn (each file unpacked,
// then the folder's name), the Load page shows the project whole or not at
// all. A start soon after (within the quiet time that leaves a writer's
// temporaries to it) lists no torn project and imports the archive again
// under its own name; the start after that sweeps what the kill left.
TEST_F(ProjectArchiveKillTest, AnImportKilledAtAnyStepShowsItsProjectWholeOrNotAtAllOverTheNextTwoStarts)
{
    const auto check = [&](int step) {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        MarkProgramStart();
        SweepStaleTemporaries(Documents().c_str());
        const std::vector<std::string> before = ListedImports();
        const bool appeared = before == std::vector<std::string>{"Imported.prj"};
        EXPECT_TRUE(before.empty() || appeared) << before.size() << " imports listed";
        // Where the mount has no rename that refuses to replace and no lock,
        // the name a kill left reserved stays taken until the quiet time ends.
        const bool reserved = fs::exists(Native(ReservationNameOf("User/Projects/Imported.prj")));
        const std::string second = ImportFromThePage();
        EXPECT_EQ(second, appeared || reserved ? "Imported-02" : "Imported") << "the second import's name";

        KillHarness::NextStart({Documents()});
        EXPECT_EQ(KillHarness::Temporaries(Documents()), std::vector<std::string>{});
        std::vector<std::string> after = before;
        after.push_back(second + ".prj");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(ListedImports(), after);
        RemoveImports();
    };
    const int steps = KillHarness::KillAtEveryStep([&] { return Import(); }, check);
    // Each file of the archive, then the folder's name.
    EXPECT_GE(steps, int(archived.size()) + 1);
    std::printf("[ STEPS    ] killed at each of %d renames and links\n", steps);
}

// Killed at random moments while it imports the archive again and again,
// a start finds every project the Load page lists whole, and no temporary.
TEST_F(ProjectArchiveKillTest, AnImportKilledAtAnyMomentListsOnlyWholeProjects)
{
    std::mt19937 random(94);
    const auto longest = KillHarness::Duration([&] {
                             Import();
                             RemoveImports();
                         }) *
                         3;
    const int rounds = KillHarness::Rounds(20);
    int killed = 0, midImport = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        killed += KillHarness::RunKilledAtRandom(random, longest, [&](int) { Import(); }) ? 1 : 0;
        midImport += KillHarness::Temporaries(Documents()).empty() ? 0 : 1;
        KillHarness::NextStart({Documents()});
        EXPECT_EQ(KillHarness::Temporaries(Documents()), std::vector<std::string>{});
        ListedImports();
        RemoveImports();
    }
    EXPECT_EQ(killed, rounds);
    std::printf("[ KILLS    ] %d kills, %d while a temporary was out, import %lld us\n", killed, midImport,
                static_cast<long long>(longest.count() / 3));
}

// Killed at each rename and link of an export, the Load page never lists
// the export's work folder, and the archive is there whole or not at all.
TEST_F(ProjectArchiveKillTest, AnExportKilledAtAnyStepListsNoWorkFolderAndLeavesTheArchiveWholeOrAbsent)
{
    std::set<std::string> exported;
    for (const std::string& name : NamesOf(archived))
        exported.insert(name == "Imported.mid" ? "Exported.mid" : name);
    const auto check = [&](int step) {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        MarkProgramStart();
        SweepStaleTemporaries(Documents().c_str());
        const bool archive = fs::exists(Native(kExport));
        std::vector<std::string> listed = {"Imported.qpk", "Song.prj"};
        if (archive)
            listed.insert(listed.begin(), "Exported.qpk");
        EXPECT_EQ(Listed(), listed);
        if (archive)
        {
            EXPECT_EQ(NamesOf(ArchiveFiles(kExport)), exported);
        }
        KillHarness::NextStart({Documents()});
        EXPECT_EQ(KillHarness::Temporaries(Documents()), std::vector<std::string>{});
        EXPECT_EQ(Listed(), listed);
        fs::remove(Native(kExport));
    };
    const int steps = KillHarness::KillAtEveryStep([&] { return Export(kExport); }, check);
    EXPECT_GT(steps, 0);
    std::printf("[ STEPS    ] killed at each of %d renames and links\n", steps);
}
} // namespace
} // namespace ProjectTest
