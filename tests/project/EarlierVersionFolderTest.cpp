#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "AutoSaveSlots.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "project/AutoSave.h"
#include "project/StartDecision.h"

// A folder this version saved, then opened by an earlier version (a user
// who went back after an update, or a second computer on a synced folder
// not yet updated) that names the last save its auto-save was made over by
// the documents' sizes and checksums alone ("auto-save manifest 2"), and
// whose saves write no record, so this version's record stays behind,
// naming a save the folder no longer holds. This version reads both as
// they are over the next two starts: the auto-save offered as made over the
// last save, the newest save opened whole without a word.
namespace ProjectTest::EarlierVersionFolderTests
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/K.prj";
constexpr char kElsewhere[] = "User/Projects/Elsewhere.prj";
const char* const kDocuments[] = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }

class EarlierVersionFolderTest : public cProjectFixture
{
protected:
    // The project as a version holds it: its tempo tells it.
    void Hold(float tempo)
    {
        project->SetTranspose(int32_t(tempo) % 11);
        sequencer->SetTempo(tempo);
        kest->bank = vrx->bank = "bank at " + std::to_string(int(tempo));
    }

    bool Save(float tempo, eGeneration generation = eGeneration::kLastSave)
    {
        Hold(tempo);
        return project->Save(cGenString(kFolder), generation);
    }

    // The tempo of the version a load opened, every document of it alike; 0
    // for a mixture.
    float Opened(const cProject& run) const
    {
        const float tempo = gTransport.tempo.load();
        const std::string bank = "bank at " + std::to_string(int(tempo));
        return run.GetTranspose() == int32_t(tempo) % 11 && kest->loadedBank == bank && vrx->loadedBank == bank ? tempo
                                                                                                                : 0.0f;
    }

    // That version's Save of the tempo over the folder: each document
    // written anew, the one it replaces kept as the ".bak", and no record.
    void SaveAsAnEarlierVersion(float tempo)
    {
        project.reset();
        NewProject(kElsewhere);
        Hold(tempo);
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
        project = std::make_unique<cProject>();
    }

    // That version's close of a changed project: its auto-save, whose
    // manifest names no save's identity.
    void AutoSaveAsAnEarlierVersion(float tempo)
    {
        NewProject(kElsewhere);
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        Hold(tempo);
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kAutoSave)) << project->GetErrorText().CStr();
        project.reset();
        ASSERT_NO_FATAL_FAILURE(AutoSaveSlots::MoveBesideTheSaves(Native(kFolder)));
        std::string manifest = ReadText(InFolder("AutoSave.manifest"));
        manifest.replace(0, manifest.find('\n'), "auto-save manifest 2");
        const size_t save = manifest.find("save\t");
        ASSERT_NE(save, std::string::npos);
        manifest.erase(save, manifest.find('\n', save) + 1 - save);
        WriteText(InFolder("AutoSave.manifest"), manifest);
        project = std::make_unique<cProject>();
    }

    // A start: what it finds, and the version the answer opens.
    float Start(cStartDecision& found, eGeneration generation, std::string& told)
    {
        found = cStartDecision::Of(cGenString(kFolder));
        project = std::make_unique<cProject>();
        const cAutoSave::tIdentity offered = found.IsChoice() ? found.identity : cAutoSave::tIdentity();
        if (project->Load(cGenString(kFolder), generation, offered) != eLoadResult::kLoaded)
        {
            ADD_FAILURE() << project->GetErrorText().CStr();
            return 0.0f;
        }
        told = project->GetLoadWarning().CStr();
        return Opened(*project);
    }
};

// An earlier version's auto-save over a last save this version saved and
// recorded is offered over the next two starts as the more recent version,
// with both answers, never refused: "Auto Save" opens it whole, and it stays
// as it was; "My Last Save" opens the last save whole and keeps the
// auto-save aside, and the start after opens that save again, offering
// nothing.
TEST_F(EarlierVersionFolderTest, AnEarlierVersionsAutoSaveIsOfferedAsMadeOverTheLastSaveOverTwoStarts)
{
    for (const eGeneration answer : {eGeneration::kAutoSave, eGeneration::kLastSave})
    {
        SCOPED_TRACE(answer == eGeneration::kAutoSave ? "Auto Save" : "My Last Save");
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        ASSERT_TRUE(Save(101.0f));
        ASSERT_TRUE(Save(100.0f));
        ASSERT_NO_FATAL_FAILURE(AutoSaveAsAnEarlierVersion(130.0f));
        const std::string manifest = ReadText(InFolder("AutoSave.manifest"));
        std::map<std::string, std::string> autoSave;
        for (const char* document : kDocuments)
            autoSave[document] = ReadText(InFolder(std::string(document) + ".as"));
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            cStartDecision found;
            std::string told;
            const bool keptAside = answer == eGeneration::kLastSave && std::string(start) == "the second start";
            const float opened = Start(found, answer, told);
            if (keptAside)
            {
                EXPECT_EQ(found.found, cStartDecision::eFound::kNone) << found.problem.CStr();
            }
            else
            {
                EXPECT_EQ(found.found, cStartDecision::eFound::kOffered) << found.problem.CStr();
                EXPECT_EQ(found.lastSave, cStartDecision::eLastSave::kWhole);
                EXPECT_TRUE(found.overLastSave);
                EXPECT_TRUE(found.hasOtherAnswer);
            }
            EXPECT_EQ(opened, answer == eGeneration::kAutoSave ? 130.0f : 100.0f);
            EXPECT_EQ(told, "");
            if (answer == eGeneration::kAutoSave)
            {
                EXPECT_EQ(ReadText(InFolder("AutoSave.manifest")), manifest);
            }
            else
            {
                EXPECT_TRUE(IsKeptAside(kFolder, autoSave)) << "the auto-save the answer let go";
            }
        }
    }
}

// Two saves of an earlier version, which writes no record, over a folder
// this version saved leave this version's record naming a save that is
// gone: it is no evidence, and the newest save, whole, opens without a word
// over the next two starts; the save before it too, asked for. This
// version's next Save records itself and makes the save that opened the
// save before; as nothing vouched for that one, the save before it is kept
// aside rather than let go.
TEST_F(EarlierVersionFolderTest, AnEarlierVersionsSavesOverARecordedFolderOpenWholeWithoutAWordOverTwoStarts)
{
    NewProject(kFolder);
    ASSERT_TRUE(Save(101.0f));
    ASSERT_TRUE(Save(100.0f));
    ASSERT_NO_FATAL_FAILURE(SaveAsAnEarlierVersion(140.0f));
    ASSERT_NO_FATAL_FAILURE(SaveAsAnEarlierVersion(150.0f));
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        cStartDecision found;
        std::string told;
        EXPECT_EQ(Start(found, eGeneration::kLastSave, told), 150.0f);
        EXPECT_EQ(found.found, cStartDecision::eFound::kNone);
        EXPECT_EQ(told, "") << "a whole save called damaged";
        EXPECT_FALSE(project->IsModified());
        EXPECT_EQ(Start(found, eGeneration::kSaveBefore, told), 140.0f);
        EXPECT_EQ(told, "");
    }
    cStartDecision found;
    std::string told;
    EXPECT_EQ(Start(found, eGeneration::kLastSave, told), 150.0f);
    Hold(160.0f);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    EXPECT_EQ(Start(found, eGeneration::kLastSave, told), 160.0f);
    EXPECT_EQ(told, "");
    EXPECT_EQ(Start(found, eGeneration::kSaveBefore, told), 150.0f) << "the save that opened, the save before";
    EXPECT_EQ(told, "");
    ASSERT_EQ(KeptVersionsOf(kFolder).size(), 1u) << "the save before it let go";
    EXPECT_EQ(KeptVersionsOf(kFolder)[0]["Kest.bnk"], "bank at 140\n");
    EXPECT_EQ(Start(found, eGeneration::kLastSave, told), 160.0f);
    Hold(170.0f);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    EXPECT_EQ(Start(found, eGeneration::kSaveBefore, told), 160.0f) << "a save whole by its record";
    EXPECT_EQ(KeptVersionsOf(kFolder).size(), 1u) << "a save vouched for kept aside";
}

// An earlier version saved over a save of this version (writing no
// record), auto-saved at 130, then marked that auto-save declined: one
// refused it with one button, a document of its last save having been put
// back, naming no save chosen (or leaving an empty mark); another declined
// it for the save chosen, named by its identity. No mark declines anything:
// the whole auto-save is offered over the next two starts, both answers
// there, and taken it opens whole.
TEST_F(EarlierVersionFolderTest, AnEarlierVersionsDeclineMarkDeclinesNothingOverTwoStarts)
{
    for (const int mark : {0, 1, 2})
    {
        SCOPED_TRACE(mark == 0   ? "an empty mark"
                     : mark == 1 ? "a mark naming the auto-save alone"
                                 : "a mark naming the save chosen");
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        ASSERT_TRUE(Save(101.0f));
        ASSERT_NO_FATAL_FAILURE(SaveAsAnEarlierVersion(100.0f));
        NewProject(kElsewhere);
        ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
        ASSERT_TRUE(Save(130.0f, eGeneration::kAutoSave)) << project->GetErrorText().CStr();
        project.reset();
        fs::copy_file(InFolder("Package.prj.bak"), InFolder("Package.prj"), fs::copy_options::overwrite_existing);
        const std::string identity = cAutoSave::IdentityOf(cGenString(kFolder)).CStr();
        const std::string marks[] = {"", identity + "\n", identity + "\nfor\t" + LastSaveIdentity(kFolder) + "\n"};
        WriteText(InFolder("AutoSave.declined"), marks[mark]);
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            cStartDecision found;
            std::string told;
            EXPECT_EQ(Start(found, eGeneration::kAutoSave, told), 130.0f);
            EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
            EXPECT_TRUE(found.hasOtherAnswer);
            EXPECT_STREQ(found.identity.CStr(), identity.c_str());
            project.reset();
        }
    }
}

} // namespace
} // namespace ProjectTest::EarlierVersionFolderTests
