#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "VersionedProjectFixture.h"
#include "audio/Transport.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSave.h"
#include "project/KeptVersions.h"
#include "project/StartDecision.h"
#include "project/ui/AutoSaveOfferAlert.h"

// What the program says of a folder it finds otherwise than it left it, as
// a table: "changed" only of a document that reads and differs from its
// save's own record, "damaged" only of one that does not read; where only a
// record is missing or wrong, that of the record and nothing of the
// documents; and a save that came from elsewhere is not called another
// window's. Each row makes the
// folder as a user meets it, and holds what the program says there to the
// words the row expects, whole.
namespace ProjectTest::TrueWordsTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/K.prj";
constexpr char kElsewhere[] = "User/Projects/Elsewhere.prj";
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

class TrueWordsTest : public cVersionedProjectFixture
{
protected:
    // K at 100, then at 150: each save's project file and song its own, the
    // banks the same in both, as a user's saves that changed only the song.
    void SaveTwiceSharingTheBanks()
    {
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        kest->bank = vrx->bank = "the banks of both saves";
        for (const float tempo : {100.0f, 150.0f})
        {
            project->SetTranspose(int32_t(tempo) % 11);
            sequencer->SetTempo(tempo);
            ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        }
        project.reset();
    }

    // What a load of the last save tells: its title and its words.
    static std::string Loaded()
    {
        cProject run;
        if (run.Load(cGenString(kFolder)) != eLoadResult::kLoaded)
            return std::string("failed: ") + run.GetErrorText().CStr();
        return std::string(run.GetLoadWarningTitle().CStr()) + " | " + run.GetLoadWarning().CStr();
    }

    // A Save of a version that writes no record over the folder (as 65d2cc4
    // did): each document written anew, the one it replaces kept as its
    // ".bak", this version's record left naming the save before.
    void SaveAsAVersionWithoutRecords(float tempo)
    {
        NewProject(kElsewhere);
        kest->bank = vrx->bank = "the banks of both saves";
        project->SetTranspose(int32_t(tempo) % 11);
        sequencer->SetTempo(tempo);
        ASSERT_TRUE(project->Save(cGenString(kElsewhere), eGeneration::kLastSave));
        std::map<std::string, std::string> written;
        for (const char* document : kDocuments)
            written[document] = ReadText(Native(std::string(kElsewhere) + "/" + document));
        RemoveAfterLettingGo(kElsewhere);
        for (const char* document : kDocuments)
        {
            fs::copy_file(InFolder(document), InFolder(std::string(document) + ".bak"),
                          fs::copy_options::overwrite_existing);
            WriteText(InFolder(document), written[document]);
        }
    }

    // The offer's first line for the folder's auto-save.
    static std::string Offered()
    {
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        return found.found == cStartDecision::eFound::kOffered ? DescribeAutoSaveOffered(found) : "not offered";
    }

    // A run that opened the last save, then a save of another computer
    // brought in by a sync (the last save made the save before, each
    // document of the new one in place), then the run changed and closed:
    // why its close writes nothing over that save.
    std::string ClosedBesideASyncedSave()
    {
        project = std::make_unique<cProject>();
        EXPECT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        for (const std::string name : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk", "Save.manifest"})
            fs::copy_file(InFolder(name), InFolder(name + ".bak"), fs::copy_options::overwrite_existing);
        std::string song = ReadText(InFolder("Package.sng"));
        song[song.size() / 2] = char(song[song.size() / 2] ^ 1);
        WriteText(InFolder("Package.sng"), song);
        fs::remove(InFolder("Save.manifest"));
        project->SetModified(true);
        EXPECT_FALSE(project->Save(cGenString(kFolder), eGeneration::kAutoSave));
        const std::string error = project->GetErrorText().CStr();
        project.reset();
        return error;
    }
};
} // namespace

TEST_F(TrueWordsTest, ChangedIsSaidOnlyOfADocumentThatReadsAndDiffersFromItsRecordDamagedOnlyOfOneThatDoesNot)
{
    const std::string record = InFolder("Save.manifest");
    // Of the record alone, nothing of the documents.
    const std::string untold = "Last Save Without Its List | Its list of files no longer tells of it, so nothing "
                               "tells it is whole: it opened as it is. Save keeps this version and the save before.";
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::function<std::string()> said;
        std::string expected;
    } rows[] = {
        {"the last save's record missing", [&] { fs::remove(record); }, Loaded, untold},
        {"the last save's record less its last line",
         [&] {
             const std::string text = ReadText(record);
             WriteText(record, text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         },
         Loaded, untold},
        {"the last save's record with one checksum digit changed",
         [&] {
             std::string text = ReadText(record);
             const size_t digit = text.find('\t', text.find("Package.sng\t") + 12) + 1;
             text[digit] = text[digit] == '0' ? '1' : '0';
             WriteText(record, text);
         },
         Loaded, untold},
        {"a whole save of a version that writes no record", [&] { SaveAsAVersionWithoutRecords(130.0f); }, Loaded,
         untold},
        {"the last save's project file changed inside, still reading",
         [] {
             std::string text = ReadText(InFolder("Package.prj"));
             const size_t at = text.find("SaveVersion=\"") + std::strlen("SaveVersion=\"");
             WriteText(InFolder("Package.prj"), text.insert(at, "4"));
         },
         Loaded,
         "Last Save Changed | Its project settings have changed since they were saved, so the save before opened: "
         "Save keeps this version, and the last save aside."},
        {"the last save's song cut to 40 bytes", [] { fs::resize_file(InFolder("Package.sng"), 40); }, Loaded,
         "Last Save Damaged | Its song is damaged, so the save before opened: the last save's changes are lost. Save "
         "keeps this version."},
        {"an auto-save beside a last save whose song is cut to 40 bytes",
         [this] {
             project = std::make_unique<cProject>();
             ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded);
             sequencer->SetTempo(170.0f);
             project->SetModified(true);
             ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kAutoSave));
             project.reset();
             fs::resize_file(InFolder("Package.sng"), 40);
         },
         Offered, "The last save is not whole: the auto-saved version is whole and newer."},
        {"a close beside a save a sync brought", [] {}, [this] { return ClosedBesideASyncedSave(); },
         "'K' was saved elsewhere since this window opened it."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveTwiceSharingTheBanks());
        ASSERT_NO_FATAL_FAILURE(row.make());
        EXPECT_EQ(row.said(), row.expected);
    }
}

// A kept version opened and saved keeps the last save aside; an auto-save
// made over that last save, left from before, is offered at each of the
// next two starts in words that say where its save went, its other answer
// the last save.
TEST_F(TrueWordsTest, AnAutoSaveOverASaveNowKeptAsideIsOfferedSayingSoOverTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveTwiceSharingTheBanks());
    const auto closeWithChanges = [this](float tempo) {
        project = std::make_unique<cProject>();
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded);
        sequencer->SetTempo(tempo);
        project->SetModified(true);
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kAutoSave));
        project.reset();
    };
    // The kept version: an auto-save the next start's answer declined.
    ASSERT_NO_FATAL_FAILURE(closeWithChanges(120.0f));
    {
        cProject declined;
        ASSERT_EQ(
            declined.Load(cGenString(kFolder), eGeneration::kLastSave, cAutoSave::IdentityOf(cGenString(kFolder))),
            eLoadResult::kLoaded);
    }
    const std::vector<std::string> kept = cKeptVersions(cGenString(kFolder)).List();
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(closeWithChanges(170.0f));
    {
        cProject saved;
        ASSERT_EQ(saved.Load(cGenString(kFolder), eGeneration::kKept, cGenString(kept[0].c_str())),
                  eLoadResult::kLoaded);
        ASSERT_TRUE(saved.Save(cGenString(kFolder), eGeneration::kLastSave)) << saved.GetErrorText().CStr();
    }
    std::vector<std::string> nowKept = cKeptVersions(cGenString(kFolder)).List();
    ASSERT_EQ(nowKept.size(), 2u) << "the last save was not kept aside";
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        EXPECT_EQ(Offered(), "It was auto-saved over a save now kept aside: the last save came since.");
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_TRUE(found.hasOtherAnswer && found.otherAnswer == eGeneration::kLastSave);
    }
    // That kept version deleted, nothing tells any more, whatever else is
    // kept.
    nowKept.erase(std::find(nowKept.begin(), nowKept.end(), kept[0]));
    ASSERT_TRUE(cKeptVersions(cGenString(kFolder)).Delete(nowKept[0]));
    EXPECT_EQ(Offered(), "Nothing tells which save this version was auto-saved over.");
}
} // namespace ProjectTest::TrueWordsTests
