#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

#include "AutoSaveSlots.h"
#include "CommitStepKill.h"
#include "DiskSteps.h"
#include "RecordingHost.h"
#include "ScratchFolderLacks.h"
#include "VersionedProjectFixture.h"
#include "audio/Transport.h"
#include "base/CommitGroup.h"
#include "base/StatusNotice.h"
#include "project/AutoSave.h"
#include "project/KeptVersions.h"
#include "project/StartDecision.h"
#include "project/ui/AutoSaveOfferAlert.h"
#include "ui/WidgetAlert.h"
#include "base/RecoveryFiles.h"

namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

constexpr char kFolder[] = "User/Projects/Song.prj";

// The versions of the last save and of an auto-save.
constexpr int kLastSave = 0;
constexpr int kAutoSave = 1;

std::string InFolder(const std::string& name) { return Native(std::string(kFolder) + "/" + name); }
// A file of the folder's one auto-save, as this version writes it.
std::string InAutoSave(const std::string& name) { return AutoSaveSlots::FileOf(Native(kFolder), name); }

class cAutoSaveTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kFolder);
    }
    void TearDown() override
    {
        SetFileLocks(eFileLocks::kReal);
        cVersionedProjectFixture::TearDown();
    }

    bool Save(int version, bool autoSave)
    {
        SetVersion(version);
        return project->Save(cGenString(kFolder), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave);
    }

    // The last save, and an auto-save beside it.
    void SaveBoth()
    {
        ASSERT_TRUE(Save(kLastSave, false));
        ASSERT_TRUE(Save(kAutoSave, true)) << project->GetErrorText().CStr();
    }

    // A project made anew, saved, and auto-saved as an earlier version
    // wrote it, beside the saves, or as this one, in a folder of its own.
    void SaveBothAfresh(bool earlier)
    {
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        SaveBoth();
        if (earlier)
            AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    }

    static cStartDecision::eFound Found() { return cStartDecision::Of(cGenString(kFolder)).found; }
    // What each kept version holds, by its transpose, the newest first.
    static std::vector<int32_t> KeptTransposes()
    {
        std::vector<int32_t> transposes;
        for (const std::string& name : cKeptVersions(cGenString(kFolder)).List())
        {
            cProject kept;
            EXPECT_EQ(kept.Load(cGenString(kFolder), eGeneration::kKept, cGenString(name.c_str())),
                      eLoadResult::kLoaded)
                << kept.GetErrorText().CStr();
            transposes.push_back(kept.GetTranspose());
        }
        return transposes;
    }
    static std::string Identity() { return cAutoSave::IdentityOf(cGenString(kFolder)).CStr(); }
    // The identity of each auto-save of the folder.
    static std::set<std::string> Identities()
    {
        std::set<std::string> identities;
        for (const cAutoSave::sState& state : cAutoSave::StatesOf(cGenString(kFolder)))
            identities.insert(state.identity.CStr());
        return identities;
    }
    // The one auto-save there now that was not before.
    static std::string NewIdentity(const std::set<std::string>& before)
    {
        std::string added;
        for (const std::string& identity : Identities())
            if (!before.count(identity))
                added = identity;
        return added;
    }
    // Kept aside, as the answer that opens a save in its place keeps it.
    static cAutoSave::eActed KeepAside(const std::string& identity)
    {
        cGenStringFixed<256> why;
        return cAutoSave::KeepAside(cGenString(kFolder), cGenString(identity.c_str()), why);
    }

    // Loads the folder, or its auto-save (the one named, else whichever is
    // there); false with the error text.
    bool Load(bool autoSave, cProject& into, const char* identity = "")
    {
        return into.Load(cGenString(kFolder), autoSave ? eGeneration::kAutoSave : eGeneration::kLastSave,
                         cGenString(identity)) == eLoadResult::kLoaded;
    }

    void ExpectLastSaveLoadsWhole()
    {
        cProject loaded;
        ASSERT_TRUE(Load(false, loaded)) << loaded.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(loaded), kLastSave);
        EXPECT_FALSE(loaded.IsModified());
    }

    // This run opens the folder anew, and another run then opens it too
    // and saves its own transpose over it: a child forked before that
    // open, as a fork shares the holds of the run it is forked from.
    ::testing::AssertionResult OpenThenAnotherRunSavesOver(int32_t transpose)
    {
        project = std::make_unique<cProject>();
        int go[2];
        if (pipe(go) != 0)
            return ::testing::AssertionFailure() << "no pipe to the other run";
        const pid_t other = fork();
        if (other < 0)
        {
            close(go[0]);
            close(go[1]);
            return ::testing::AssertionFailure() << "no other run";
        }
        if (other == 0)
        {
            close(go[1]);
            char mark = 0;
            cProject run;
            const bool saved = read(go[0], &mark, 1) == 1 && Load(false, run) &&
                               (run.SetTranspose(transpose), run.Save(cGenString(kFolder), eGeneration::kLastSave));
            _exit(saved ? 0 : 1);
        }
        close(go[0]);
        const bool opened = Load(false, *project);
        const char mark = 'O';
        const bool told = opened && write(go[1], &mark, 1) == 1;
        close(go[1]);
        int status = 0;
        const bool saved = waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!opened)
            return ::testing::AssertionFailure() << "this run's open: " << project->GetErrorText().CStr();
        if (!told || !saved)
            return ::testing::AssertionFailure() << "the other run's save failed";
        return ::testing::AssertionSuccess();
    }
};

// Each file of the folder with its bytes, but the lock of the run that has
// it open.
std::map<std::string, std::string> Files()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(Native(kFolder)))
        if (entry.path().filename() != kProjectLockName)
            files[entry.path().filename().string()] = ReadText(entry.path().string());
    return files;
}

std::set<std::string> Listing()
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : Files())
        names.insert(name);
    return names;
}

// The start offers a folder's auto-save until the user's answer keeps it
// aside or a normal save stands for it. Kept aside, it is a kept version
// that opens as it was, and its files are gone; nothing is kept while
// another save holds the folder. Taken, it counts as a change to keep. The
// save that stands for it takes every file of it along.
TEST_F(cAutoSaveTest, AnAutoSaveIsOfferedUntilKeptAsideOrSavedOver)
{
    ASSERT_TRUE(Save(kLastSave, false));
    EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
    EXPECT_TRUE(cAutoSave::HasLastSave(cGenString(kFolder)));
    EXPECT_FALSE(cAutoSave::HasLastSave(cGenString("User/Projects/Never.prj")));
    ASSERT_TRUE(Save(kAutoSave, true));
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered);
    {
        cCommitGroup otherSave(Native(kFolder).c_str());
        EXPECT_EQ(KeepAside(Identity()), cAutoSave::eActed::kHeld);
        EXPECT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(Identity().c_str())), cAutoSave::eActed::kHeld);
    }
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered);
    EXPECT_TRUE(KeptTransposes().empty());
    ASSERT_EQ(KeepAside(Identity()), cAutoSave::eActed::kDone);
    EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
    EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder)));
    EXPECT_EQ(KeptTransposes(), std::vector<int32_t>{kProjectVersions[kAutoSave].transpose});
    ASSERT_TRUE(Save(kAutoSave, true));
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered) << "a newer auto-save";

    cProject taken;
    ASSERT_TRUE(Load(true, taken, Identity().c_str())) << taken.GetErrorText().CStr();
    EXPECT_EQ(VersionOf(taken), kAutoSave);
    EXPECT_TRUE(taken.IsModified()) << "read from its auto-save";
    EXPECT_FALSE(taken.HasUnwrittenChanges()) << "as its auto-save holds it";
    ASSERT_TRUE(taken.Save(cGenString(kFolder), eGeneration::kLastSave));
    EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
    EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder)));
    EXPECT_EQ(Listing(), (std::set<std::string>{"Kept", "Package.prj", "Package.prj.bak", "Package.sng",
                                                "Package.sng.bak", "Kest.bnk", "Kest.bnk.bak", "VRX.bnk", "VRX.bnk.bak",
                                                "Save.manifest", "Save.manifest.bak"}));
}

// A close's auto-save, written over the one its run wrote before, is whole
// on the disk before its folder takes its name: each file synced once, by
// its own write, which the folder's sync then leaves, the folder itself
// too, and the folder it went into after. A power cut never leaves the name
// on short files, and nothing is put on the disk twice.
TEST_F(cAutoSaveTest, AClosesAutoSaveIsOnTheDiskBeforeItTakesItsNameEachFileSyncedOnce)
{
    ASSERT_TRUE(Save(kLastSave, false));
    ASSERT_TRUE(Save(kAutoSave, true)) << project->GetErrorText().CStr();
    RecordDiskSteps(true);
    const bool saved = Save(kAutoSave, true);
    RecordDiskSteps(false);
    const std::vector<std::string> steps = TakeDiskSteps();
    ASSERT_TRUE(saved) << project->GetErrorText().CStr();
    ASSERT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)).size(), 1u) << "the one before let go";
    EXPECT_TRUE(CheckOnDiskBeforeItTookItsName(steps, AutoSaveSlots::SlotOf(Native(kFolder)), true));
}

// An auto-save whose files are not as its manifest names them is not
// offered, nor taken in part: the start learns why, a load of it fails
// with that text, and the last save beside it loads whole. Deleted, every
// file of it goes and the last save stays.
TEST_F(cAutoSaveTest, AnAutoSaveThatIsNotWholeIsNeitherOfferedNorTakenInPart)
{
    const struct
    {
        const char* what;
        std::function<void()> damage;
        const char* problem;
    } cases[] = {
        {"a file missing", [] { fs::remove(InAutoSave("Package.sng.as")); },
         "The auto-saved version is incomplete: 'Package.sng.as' is missing."},
        {"a byte changed",
         [] {
             std::string bytes = ReadText(InAutoSave("Package.sng.as"));
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
             WriteText(InAutoSave("Package.sng.as"), bytes);
         },
         "The auto-saved version is incomplete: 'Package.sng.as' is not as it was saved."},
        {"a bank of another save",
         [] { fs::copy_file(InFolder("Kest.bnk"), InAutoSave("Kest.bnk.as"), fs::copy_options::overwrite_existing); },
         "The auto-saved version is incomplete: 'Kest.bnk.as' is not as it was saved."},
        {"its manifest still to come", [] { fs::remove(InAutoSave("AutoSave.manifest")); },
         "The auto-saved version is incomplete: 'AutoSave.manifest' is missing."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveBoth();
        c.damage();
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kNotWhole);
        EXPECT_STREQ(found.problem.CStr(), c.problem);
        cProject taken;
        EXPECT_FALSE(Load(true, taken));
        EXPECT_STREQ(taken.GetErrorText().CStr(), c.problem);
        ExpectLastSaveLoadsWhole();
        ASSERT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(Identity().c_str())), cAutoSave::eActed::kDone);
        EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
        ExpectLastSaveLoadsWhole();
    }
}

// A manifest that does not read is no witness: the auto-save is judged by
// its reading, as an earlier version's without one, offered with both
// answers since nothing tells what it was made over, and taken whole where
// its files read. One whose fault lies after the lines naming the last save
// names that save no more than the others do.
TEST_F(cAutoSaveTest, AnAutoSaveWhoseManifestDoesNotReadIsJudgedByItsReading)
{
    const std::pair<const char*, std::function<std::string(std::string)>> manifests[] = {
        {"cut inside its header", [](const std::string&) { return "auto-save manifest 3\nPackage"; }},
        {"empty", [](const std::string&) { return ""; }},
        {"naming a file elsewhere",
         [](const std::string&) { return "auto-save manifest 1\n../Other.prj/Package.prj.as\t1\t0\n"; }},
        {"a letter in the size of its first file",
         [](std::string written) {
             written[written.find(".as\t") + 4] = 'x';
             return written;
         }},
    };
    for (const auto& [what, manifest] : manifests)
    {
        SCOPED_TRACE(what);
        SaveBoth();
        WriteText(InAutoSave("AutoSave.manifest"), manifest(ReadText(InAutoSave("AutoSave.manifest"))));
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
        EXPECT_EQ(found.lastSave, cStartDecision::eLastSave::kUntold);
        EXPECT_TRUE(found.hasOtherAnswer);
        cProject taken;
        ASSERT_TRUE(Load(true, taken, found.identity.CStr())) << taken.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(taken), kAutoSave);
        fs::resize_file(InAutoSave("Package.sng.as"), 10);
        cProject cut;
        EXPECT_FALSE(Load(true, cut)) << "a file of it that does not read";
        ExpectLastSaveLoadsWhole();
        ASSERT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(Identity().c_str())), cAutoSave::eActed::kDone);
    }
}

// An auto-save an earlier version wrote lies beside the saves and may have
// no manifest: it is offered, as that version offered it, and taken from
// its own files alone; one of them that does not read fails it. Every
// version wrote an ".as" of each document: one missing beside the last
// save's (a sync still bringing it) leaves it incomplete, never taken with
// the last save's in its place.
TEST_F(cAutoSaveTest, AnEarlierVersionsAutoSaveIsTakenFromItsOwnFiles)
{
    SaveBoth();
    AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    fs::remove(InFolder("AutoSave.manifest"));
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered);
    {
        cProject taken;
        ASSERT_TRUE(Load(true, taken)) << taken.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(taken), kAutoSave);
    }
    {
        SCOPED_TRACE("a damaged song");
        const std::string song = ReadText(InFolder("Package.sng.as"));
        WriteText(InFolder("Package.sng.as"), song.substr(0, song.size() / 2));
        cProject taken;
        EXPECT_FALSE(Load(true, taken));
        EXPECT_NE(gTransport.tempo.load(), kProjectVersions[kLastSave].tempo) << "the last save's song in its place";
        WriteText(InFolder("Package.sng.as"), song);
    }
    for (const char* missing : {"Kest.bnk.as", "Package.sng.as"})
    {
        SCOPED_TRACE(std::string(missing) + " still to come");
        const std::string bytes = ReadText(InFolder(missing));
        fs::remove(InFolder(missing));
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kNotWhole);
        EXPECT_EQ(std::string(found.problem.CStr()),
                  std::string("The auto-saved version is incomplete: '") + missing + "' is missing.");
        cProject taken;
        EXPECT_FALSE(Load(true, taken)) << "taken with the last save's in its place";
        WriteText(InFolder(missing), bytes);
    }
    ExpectLastSaveLoadsWhole();
}

// A bank of a whole auto-save that does not load fails the load whole: the
// project is never taken with the last save's sounds, nor without any.
TEST_F(cAutoSaveTest, ABankOfTheAutoSaveThatDoesNotLoadFailsTheLoad)
{
    SaveBoth();
    kest->loadError = "Kest bank was saved with a newer version of Quilwright.";
    cProject taken;
    EXPECT_FALSE(Load(true, taken));
    EXPECT_STREQ(taken.GetErrorText().CStr(), "Kest bank was saved with a newer version of Quilwright.");
    kest->loadError = nullptr;
    ExpectLastSaveLoadsWhole();
}

// Two runs share the folder: one offered, or having read, an auto-save that
// the other replaced since. A keep aside or a delete names the auto-save it
// acts on and touches no other; a take reads the one named or none; a close
// writes an auto-save of its own and lets go only the one its run took or
// wrote: another run's stays, whole, for a later start to offer.
TEST_F(cAutoSaveTest, EachActOnAnAutoSaveNamesTheOneItMeansAndLeavesAnother)
{
    ASSERT_TRUE(Save(kLastSave, false));
    ASSERT_TRUE(Save(kAutoSave, true));
    const std::string offered = Identity();
    ASSERT_FALSE(offered.empty());
    ASSERT_TRUE(Save(kAutoSave, true)) << "its own auto-save, replaced by its run";
    const std::string newer = Identity();
    ASSERT_NE(newer, offered);
    EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)).size(), 1u) << "its run's first auto-save left beside";

    EXPECT_EQ(KeepAside(offered), cAutoSave::eActed::kAnother);
    EXPECT_EQ(Identity(), newer) << "the newer one kept aside for another";
    EXPECT_TRUE(KeptTransposes().empty());
    EXPECT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(offered.c_str())), cAutoSave::eActed::kAnother);
    EXPECT_EQ(Identity(), newer) << "the newer one deleted for another";
    cProject taken;
    EXPECT_FALSE(Load(true, taken, offered.c_str()));
    EXPECT_EQ(taken.GetFailure(), cProject::eFailure::kNewerAutoSave);
    EXPECT_STREQ(taken.GetErrorText().CStr(), "Another run of Quilwright auto-saved 'Song' meanwhile.");

    std::string others;
    {
        SCOPED_TRACE("a run that opened the last save, the auto-save unseen");
        cProject other;
        ASSERT_TRUE(Load(false, other)) << other.GetErrorText().CStr();
        other.SetTranspose(kProjectVersions[kAutoSave].transpose + 1);
        other.SetModified(true);
        const std::set<std::string> before = Identities();
        ASSERT_TRUE(other.Save(cGenString(kFolder), eGeneration::kAutoSave)) << other.GetErrorText().CStr();
        others = NewIdentity(before);
        EXPECT_EQ(Identities(), (std::set<std::string>{newer, others})) << "the auto-save it did not open, let go";
        EXPECT_TRUE(KeptTransposes().empty());
    }
    const std::set<std::string> before = Identities();
    EXPECT_TRUE(Save(kAutoSave, true)) << project->GetErrorText().CStr();
    const std::string mine = NewIdentity(before);
    EXPECT_EQ(Identities(), (std::set<std::string>{mine, others})) << "the second run's auto-save touched";
    EXPECT_TRUE(KeptTransposes().empty());

    SCOPED_TRACE("a run whose answer opened the last save over the second run's");
    cProject answered;
    ASSERT_TRUE(Load(false, answered, others.c_str())) << answered.GetErrorText().CStr();
    EXPECT_EQ(Identities(), std::set<std::string>{mine});
    EXPECT_EQ(KeptTransposes(), std::vector<int32_t>{kProjectVersions[kAutoSave].transpose + 1})
        << "the auto-save the answer let go, kept aside";
    answered.SetModified(true);
    EXPECT_TRUE(answered.Save(cGenString(kFolder), eGeneration::kAutoSave)) << answered.GetErrorText().CStr();
    EXPECT_EQ(Identities().size(), 2u);
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered);
}

// An earlier version marked an auto-save the user declined, naming it and,
// in the version before this one, the save chosen: no mark declines
// anything, the auto-save is offered with both answers, and a start leaves
// the mark as it is; it goes with the auto-save, at the answer that keeps
// that aside. A Save leaves both, as it leaves every auto-save its run did
// not take.
TEST_F(cAutoSaveTest, AnEarlierVersionsDeclineMarkDeclinesNothingAndGoesOnlyWithAnAnswer)
{
    SaveBoth();
    AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    const std::string identity = Identity();
    const std::string marks[] = {"", identity + "\n", identity + "\nfor\t" + LastSaveIdentity(kFolder) + "\n"};
    for (const std::string& mark : marks)
    {
        SCOPED_TRACE("the mark \"" + mark + "\"");
        WriteText(InFolder("AutoSave.declined"), mark);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
        EXPECT_TRUE(found.IsChoice());
        {
            cProject started;
            ASSERT_TRUE(Load(false, started)) << started.GetErrorText().CStr();
        }
        EXPECT_EQ(ReadText(InFolder("AutoSave.declined")), mark) << "a start changed the mark";
    }
    {
        cProject answered;
        ASSERT_TRUE(Load(false, answered, identity.c_str())) << answered.GetErrorText().CStr();
    }
    EXPECT_FALSE(fs::exists(InFolder("AutoSave.declined"))) << "left by the answer that kept its auto-save aside";
    ASSERT_TRUE(Save(kAutoSave, true));
    AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    fs::remove(InFolder("AutoSave.manifest"));
    const std::string mark = Identity() + "\n";
    WriteText(InFolder("AutoSave.declined"), mark);
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered)
        << "beside an earlier version's auto-save without a manifest too";
    project = std::make_unique<cProject>();
    ASSERT_TRUE(Load(false, *project)) << project->GetErrorText().CStr();
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    EXPECT_EQ(ReadText(InFolder("AutoSave.declined")), mark) << "let go by a Save that did not take its auto-save";
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered) << "let go by a Save that did not take it";
}

// The answer that takes an auto-save is the user's word on it: an earlier
// version's mark that declined that same auto-save goes at the take, so
// that the earlier version no longer hides it; a start leaves the mark,
// and a mark of another auto-save stays.
TEST_F(cAutoSaveTest, TheAnswerThatTakesAnAutoSaveLetsAnEarlierVersionsDeclineOfItGo)
{
    SaveBoth();
    AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    const std::string identity = Identity();
    const struct
    {
        const char* what;
        std::string mark;
        bool goes;
    } cases[] = {
        {"a mark naming it", identity + "\n", true},
        {"a mark naming it and the save chosen", identity + "\nfor\t" + LastSaveIdentity(kFolder) + "\n", true},
        {"a mark naming another", "0123456789abcdef\nfor\t" + LastSaveIdentity(kFolder) + "\n", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteText(InFolder("AutoSave.declined"), c.mark);
        {
            cProject started;
            ASSERT_TRUE(Load(false, started)) << started.GetErrorText().CStr();
        }
        EXPECT_EQ(ReadText(InFolder("AutoSave.declined")), c.mark) << "a start changed the mark";
        {
            cProject taken;
            ASSERT_TRUE(Load(true, taken, identity.c_str())) << taken.GetErrorText().CStr();
            EXPECT_EQ(VersionOf(taken), kAutoSave);
        }
        EXPECT_EQ(fs::exists(InFolder("AutoSave.declined")), !c.goes);
        EXPECT_EQ(Identity(), identity) << "the auto-save taken, its close untouched, is still there";
        fs::remove(InFolder("AutoSave.declined"));
    }
}

// An earlier version's mark names the auto-save beside the saves that it
// declined; the answer that takes another auto-save, this version's in a
// folder of its own, is no word on that one: the mark stays until the
// answer that takes the one it names. The declined one is still arriving
// (its song yet to come) as the other is taken, so that take keeps it
// where it is rather than aside.
TEST_F(cAutoSaveTest, TheTakeOfOneAutoSaveLeavesTheDeclineMarkOfAnother)
{
    SaveBoth();
    AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
    const std::string declined = Identity();
    const std::string mark = declined + "\nfor\t" + LastSaveIdentity(kFolder) + "\n";
    WriteText(InFolder("AutoSave.declined"), mark);
    const std::set<std::string> before = Identities();
    ASSERT_TRUE(Save(kAutoSave, true)) << project->GetErrorText().CStr();
    const std::string other = NewIdentity(before);
    ASSERT_FALSE(other.empty());
    const std::string song = ReadText(InFolder("Package.sng.as"));
    ASSERT_FALSE(song.empty()) << "the declined auto-save has no song";
    fs::remove(InFolder("Package.sng.as"));
    {
        cProject taken;
        ASSERT_TRUE(Load(true, taken, other.c_str())) << taken.GetErrorText().CStr();
    }
    EXPECT_EQ(ReadText(InFolder("AutoSave.declined")), mark) << "the take of another auto-save let the mark go";
    WriteText(InFolder("Package.sng.as"), song);
    EXPECT_TRUE(Identities().count(declined));
    {
        cProject taken;
        ASSERT_TRUE(Load(true, taken, declined.c_str())) << taken.GetErrorText().CStr();
    }
    EXPECT_FALSE(fs::exists(InFolder("AutoSave.declined")));
}

// Where no lock guards the folder (a mount on which runs on two machines do
// not see each other's locks), another run may open it too and save over it
// after this run opened it. An auto-save of this run would stand over a
// save it never met, which no start offers: it is refused, says why and
// writes nothing, and Save As keeps this run's work in another folder,
// which the next two loads open.
TEST_F(cAutoSaveTest, WhereNoLockGuardsTheFolderAnAutoSaveOverASaveThisRunNeverMetIsRefusedAndSaveAsKeepsItsWork)
{
    constexpr char kMine[] = "User/Projects/Mine.prj";
    ASSERT_TRUE(Save(kLastSave, false));
    SetFileLocks(eFileLocks::kUnseen, kProjectLockName);
    ASSERT_TRUE(OpenThenAnotherRunSavesOver(kProjectVersions[kLastSave].transpose + 1));
    const std::set<std::string> othersListing = Listing();
    const std::map<std::string, std::string> othersSave = Files();
    project->SetModified(true);
    EXPECT_FALSE(Save(kAutoSave, true));
    EXPECT_EQ(project->GetFailure(), cProject::eFailure::kUnmetLastSave);
    EXPECT_STREQ(project->GetErrorText().CStr(), "'Song' was saved elsewhere since this window opened it.");
    EXPECT_EQ(Listing(), othersListing) << "an auto-save beside the other run's save";
    EXPECT_TRUE(Files() == othersSave) << "written into the folder over the other run's save";

    ASSERT_TRUE(project->Save(cGenString(kMine), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    for (const char* load : {"the first load", "the second load"})
    {
        SCOPED_TRACE(load);
        cProject next;
        ASSERT_EQ(next.Load(cGenString(kMine)), eLoadResult::kLoaded) << next.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(next), kAutoSave) << "this run's work";
        EXPECT_FALSE(next.IsModified());
    }
    EXPECT_TRUE(Files() == othersSave) << "the other run's save changed";
}

// A start offers an auto-save over the last save it was made from, and
// wherever that last save is no longer whole, whatever changed in it: a
// document put back from the save before or replaced by another's alone, cut
// short, gone, or every one of them gone. The save's record tells, with no
// reading: the offer says the last save is damaged (or missing) and that
// the auto-save is newer, and its other answer opens the save before, which
// is whole. The same bytes put back make the last save whole again; an
// earlier version's auto-save, which names no last save, is offered as it
// was.
TEST_F(cAutoSaveTest, AnAutoSaveIsOfferedOverTheSaveItWasMadeFromAndWhereverThatSaveIsNoLongerWhole)
{
    const std::vector<std::string> documents = {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"};
    const struct
    {
        const char* what;
        std::function<void()> change;
        cStartDecision::eLastSave lastSave;
    } cases[] = {
        {"the project file put back from the save before",
         [] {
             fs::copy_file(InFolder("Package.prj.bak"), InFolder("Package.prj"), fs::copy_options::overwrite_existing);
         },
         cStartDecision::eLastSave::kNotWhole},
        {"a bank replaced by another save's", [] { WriteText(InFolder("Kest.bnk"), "a bank from elsewhere\n"); },
         cStartDecision::eLastSave::kNotWhole},
        {"the project file cut short", [] { fs::resize_file(InFolder("Package.prj"), 40); },
         cStartDecision::eLastSave::kNotWhole},
        {"a bank cut short", [] { WriteText(InFolder("Kest.bnk"), "bank of ver"); },
         cStartDecision::eLastSave::kNotWhole},
        {"the song removed", [] { fs::remove(InFolder("Package.sng")); }, cStartDecision::eLastSave::kNotWhole},
        {"every document gone",
         [&] {
             for (const std::string& document : documents)
                 fs::remove(InFolder(document));
         },
         cStartDecision::eLastSave::kGone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        ASSERT_TRUE(Save(kAutoSave, false));
        SaveBoth();
        std::map<std::string, std::string> lastSave;
        for (const std::string& document : documents)
            lastSave[document] = ReadText(InFolder(document));
        const cStartDecision whole = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(whole.found, cStartDecision::eFound::kOffered);
        EXPECT_EQ(whole.lastSave, cStartDecision::eLastSave::kWhole);
        EXPECT_EQ(whole.otherAnswer, eGeneration::kLastSave);
        c.change();
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
        EXPECT_EQ(found.lastSave, c.lastSave);
        EXPECT_TRUE(found.overLastSave) << "newer than the last save it was made over";
        EXPECT_TRUE(found.hasOtherAnswer);
        EXPECT_EQ(found.otherAnswer, eGeneration::kSaveBefore) << "the one whole save";
        EXPECT_STREQ(found.identity.CStr(), Identity().c_str());
        for (const auto& [name, bytes] : lastSave)
            WriteText(InFolder(name), bytes);
        EXPECT_EQ(Found(), cStartDecision::eFound::kOffered) << "the same last save again";
        EXPECT_EQ(cStartDecision::Of(cGenString(kFolder)).lastSave, cStartDecision::eLastSave::kWhole);
        c.change();
        AutoSaveSlots::MoveBesideTheSaves(Native(kFolder));
        fs::remove(InFolder("AutoSave.manifest"));
        EXPECT_EQ(Found(), cStartDecision::eFound::kOffered) << "an earlier version's";
    }
    SCOPED_TRACE("a bank the last save had none of");
    RemoveAfterLettingGo(kFolder);
    NewProject(kFolder);
    kest->bank.clear();
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave));
    ASSERT_TRUE(Save(kAutoSave, true));
    WriteText(InFolder("Kest.bnk"), "a bank from elsewhere\n");
    const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
    EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
    EXPECT_EQ(found.lastSave, cStartDecision::eLastSave::kNotWhole);
    EXPECT_FALSE(found.hasOtherAnswer) << "no save before, and the last save not whole";
}

// Each answer of the offer opens what it names: a last save whose song does
// not read is no answer, though no record is left to say it is not whole
// (the song cut short, the project file put back from the save before,
// the record deleted); "Save Before" stands in its place, opening the save
// before whole, at each start alike; where the save before's song does not
// read either, the offer has no other answer.
TEST_F(cAutoSaveTest, TheOffersOtherAnswerIsASaveThatReads)
{
    ASSERT_TRUE(Save(kLastSave, false));
    SaveBoth();
    fs::resize_file(InFolder("Package.sng"), 40);
    fs::copy_file(InFolder("Package.prj.bak"), InFolder("Package.prj"), fs::copy_options::overwrite_existing);
    fs::remove(InFolder("Save.manifest"));
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
        EXPECT_EQ(found.lastSave, cStartDecision::eLastSave::kNotWhole);
        ASSERT_TRUE(found.hasOtherAnswer);
        EXPECT_EQ(found.otherAnswer, eGeneration::kSaveBefore);
        cProject before;
        ASSERT_EQ(before.Load(cGenString(kFolder), eGeneration::kSaveBefore), eLoadResult::kLoaded)
            << before.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(before), kLastSave);
        EXPECT_STREQ(before.GetLoadWarningTitle().CStr(), "") << before.GetLoadWarning().CStr();
    }
    fs::resize_file(InFolder("Package.sng.bak"), 40);
    const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
    EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
    EXPECT_FALSE(found.hasOtherAnswer) << "an answer that opens no save";
}

// Two computers closed the project with changes while apart, and a sync
// tool, meeting both, kept one's files and the other's beside them as
// conflict copies, under its own names: the auto-save that is whole is
// offered at every start, as an earlier version's beside the saves and as
// this version's in a folder of its own, taken from its own files alone,
// and let go by the Save that stands in for it; every conflict copy stays.
TEST_F(cAutoSaveTest, AWholeAutoSaveWithASyncToolsConflictCopiesBesideItIsOfferedAndTheCopiesStay)
{
    const char* const copies[] = {
        "Kest.bnk.sync-conflict-20261217-131044-RL3SOIX.as", "Package.sng.sync-conflict-20261217-131044-RL3SOIX.as",
        "AutoSave.sync-conflict-20261217-131044-RL3SOIX.manifest", "Package.prj (conflicted copy 2026-12-17).as"};
    for (const bool earlier : {true, false})
    {
        SCOPED_TRACE(earlier ? "an earlier version's, beside the saves" : "this version's, in a folder of its own");
        SaveBothAfresh(earlier);
        const auto place = [&](const std::string& name) { return earlier ? InFolder(name) : InAutoSave(name); };
        for (const char* copy : copies)
            WriteText(place(copy), "the other computer's " + std::string(copy) + "\n");
        const std::string identity = Identity();
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
            EXPECT_EQ(found.found, cStartDecision::eFound::kOffered) << found.problem.CStr();
            EXPECT_EQ(found.lastSave, cStartDecision::eLastSave::kWhole);
            EXPECT_STREQ(found.identity.CStr(), identity.c_str());
        }
        project = std::make_unique<cProject>();
        ASSERT_TRUE(Load(true, *project, identity.c_str())) << project->GetErrorText().CStr();
        EXPECT_EQ(VersionOf(*project), kAutoSave);
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        EXPECT_FALSE(fs::exists(place("Package.prj.as"))) << "the auto-save the Save stands in for";
        for (const char* copy : copies)
            EXPECT_EQ(ReadText(place(copy)), "the other computer's " + std::string(copy) + "\n") << copy;
    }
}

// A sync tool's conflict copy ending as an auto-save's files end, left in
// an auto-save's place once the Save that stood in for the auto-save let it
// go, is no auto-save: no start says a word of it or lists it, beside the
// saves as in a folder of its own, and the copy stays as it came.
TEST_F(cAutoSaveTest, APlaceHoldingNothingButAConflictCopyIsNoAutoSaveAtAnyStart)
{
    const std::string copy = "Package.sng.sync-conflict-20261217-131044-RL3SOIX.as";
    const std::string bytes = "the other computer's song\n";
    for (const bool earlier : {true, false})
    {
        SCOPED_TRACE(earlier ? "an earlier version's, beside the saves" : "this version's, in a folder of its own");
        SaveBothAfresh(earlier);
        const std::string place = earlier ? Native(kFolder) : AutoSaveSlots::SlotOf(Native(kFolder));
        WriteText(place + "/" + copy, bytes);
        project = std::make_unique<cProject>();
        ASSERT_TRUE(Load(true, *project, Identity().c_str())) << project->GetErrorText().CStr();
        ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        for (const char* start : {"the first start", "the second start"})
        {
            SCOPED_TRACE(start);
            const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
            EXPECT_EQ(found.found, cStartDecision::eFound::kNone) << found.problem.CStr();
            EXPECT_TRUE(cAutoSave::StatesOf(cGenString(kFolder)).empty()) << "listed as an auto-save";
            EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder)));
        }
        EXPECT_EQ(ReadText(place + "/" + copy), bytes);
    }
}

// An auto-save whose song is a link to a file of the same bytes, elsewhere,
// is kept aside at the answer with those bytes in a file of its own: the
// kept version reads whole and opens as the auto-save did, the file linked
// to stays as it was, and only then does the auto-save go.
TEST_F(cAutoSaveTest, AnAutoSaveWhoseSongIsALinkIsKeptAsideWithItsBytesInAFileOfItsOwn)
{
    SaveBoth();
    const std::string song = InAutoSave("Package.sng.as");
    const std::string elsewhere = Native("User/the song elsewhere");
    const std::string bytes = ReadText(song);
    fs::rename(song, elsewhere);
    fs::create_symlink(elsewhere, song);
    ASSERT_EQ(Found(), cStartDecision::eFound::kOffered);
    ASSERT_EQ(KeepAside(Identity()), cAutoSave::eActed::kDone);
    const std::vector<std::string> kept = cKeptVersions(cGenString(kFolder)).List();
    ASSERT_EQ(kept.size(), 1u);
    const std::string keptSong = InFolder("Kept/" + kept.front() + "/Package.sng");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(keptSong))) << "no file of its own";
    EXPECT_TRUE(ReadText(keptSong) == bytes) << "not the auto-save's song";
    EXPECT_FALSE(fs::equivalent(keptSong, elsewhere)) << "a second name of the file linked to";
    const cKeptVersions::sCheck check = cKeptVersions(cGenString(kFolder)).Check(kept.front());
    EXPECT_TRUE(check.Reads()) << check.problem.CStr();
    EXPECT_EQ(KeptTransposes(), std::vector<int32_t>{kProjectVersions[kAutoSave].transpose});
    EXPECT_TRUE(ReadText(elsewhere) == bytes) << "the file linked to changed";
    EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder)));
}

// An auto-save whose folder another system named (backslashes in its name)
// is kept aside and let go, or deleted at the user's word, as one the
// program named: nothing of it is left, no temporary of ours either, and
// the last save stays whole.
TEST_F(cAutoSaveTest, AnAutoSaveFolderNamedWithBackslashesGoesWholeAndLeavesNoTemporary)
{
    for (const char* name : {"x\\..\\..", "2026-12-17 14.05.12 laptop\\Auto-saved"})
        for (const bool keep : {true, false})
        {
            SCOPED_TRACE(std::string(name) + (keep ? ", kept aside" : ", deleted"));
            RemoveAfterLettingGo(kFolder);
            NewProject(kFolder);
            SaveBoth();
            fs::rename(AutoSaveSlots::SlotOf(Native(kFolder)), InFolder(std::string("Auto-saved/") + name));
            ASSERT_EQ(Found(), cStartDecision::eFound::kOffered);
            const std::string identity = Identity();
            EXPECT_EQ(keep ? KeepAside(identity) : cAutoSave::Delete(cGenString(kFolder), cGenString(identity.c_str())),
                      cAutoSave::eActed::kDone);
            EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
            std::vector<std::string> left;
            std::error_code none;
            for (const auto& entry : fs::directory_iterator(InFolder("Auto-saved"), none))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{}) << "an auto-save or a temporary left";
            EXPECT_EQ(KeptTransposes(),
                      keep ? std::vector<int32_t>{kProjectVersions[kAutoSave].transpose} : std::vector<int32_t>{});
            ExpectLastSaveLoadsWhole();
        }
}

// The answer that opens the last save over the auto-save keeps it aside
// first; where that cannot be ("Kept" a file, or a link to elsewhere), the
// auto-save stays offered, and the words say the keep's own cause.
TEST_F(cAutoSaveTest, AnAnswerWhoseKeepFailsSaysTheKeepsOwnCause)
{
    const struct
    {
        const char* what;
        std::function<void()> make;
    } kepts[] = {{"a file", [] { WriteText(InFolder("Kept"), "not a folder\n"); }},
                 {"a link to elsewhere", [] { fs::create_directory_symlink(Documents(), InFolder("Kept")); }}};
    for (const auto& kept : kepts)
    {
        SCOPED_TRACE(std::string("'Kept' ") + kept.what);
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        SaveBoth();
        kept.make();
        const std::string identity = Identity();
        cGenStringFixed<256> told;
        while (TakeStatusNotice(told))
            ;
        {
            cProject answered;
            ASSERT_TRUE(Load(false, answered, identity.c_str())) << answered.GetErrorText().CStr();
        }
        ASSERT_TRUE(TakeStatusNotice(told));
        EXPECT_STREQ(told.CStr(), "The auto-saved version of 'Song' stays offered: it couldn't be kept aside: 'Kept' "
                                  "in the project's folder is not a folder of its own, and kept versions go nowhere "
                                  "else");
        EXPECT_EQ(Identity(), identity) << "let go though not kept";
        fs::remove(InFolder("Kept"));
    }
}

// A run that opens the last save beside an auto-save it declined nothing of
// never lets that auto-save go, even where it opened an older save in the
// last save's place: over a damaged last save, the save before opens whole
// (Save lit, nothing for an untouched close to write), and its close after
// an edit writes an auto-save of its own beside it.
TEST_F(cAutoSaveTest, ARunThatDeclinedNothingNeverReplacesTheAutoSaveBesideADamagedLastSave)
{
    ASSERT_TRUE(Save(kLastSave, false));
    ASSERT_TRUE(Save(kLastSave, false));
    SaveBoth();
    fs::resize_file(InFolder("Package.sng"), 20);
    const std::string identity = Identity();
    const std::string manifest = ReadText(InAutoSave("AutoSave.manifest"));
    cProject opened;
    ASSERT_EQ(opened.Load(cGenString(kFolder)), eLoadResult::kLoaded) << opened.GetErrorText().CStr();
    EXPECT_STREQ(opened.GetLoadWarningTitle().CStr(), "Last Save Damaged");
    EXPECT_TRUE(opened.IsModified()) << "what opened in the last save's place";
    EXPECT_FALSE(opened.HasUnwrittenChanges()) << "the save before, whole on the disk";
    EXPECT_EQ(Found(), cStartDecision::eFound::kOffered);
    opened.SetModified(true);
    const std::set<std::string> before = Identities();
    EXPECT_TRUE(opened.Save(cGenString(kFolder), eGeneration::kAutoSave)) << opened.GetErrorText().CStr();
    EXPECT_FALSE(NewIdentity(before).empty());
    EXPECT_TRUE(Identities().count(identity)) << "the newer auto-save let go unasked";
    EXPECT_TRUE(KeptTransposes().empty());
    for (const std::string& slot : AutoSaveSlots::SlotsOf(Native(kFolder)))
    {
        if (ReadText(slot + "/AutoSave.manifest").find(identity) != std::string::npos)
        {
            EXPECT_EQ(ReadText(slot + "/AutoSave.manifest"), manifest) << "the newer auto-save changed";
        }
    }
}

// "Auto Save" reads exactly the files the auto-save's manifest names: one
// made by hand that names only the project file, beside the song and the
// banks of an older auto-save, is offered (files it does not name are none
// of its own, and never a reason to refuse it) but its take reads none of
// them, nor the last save's in their place, and fails; the last save loads
// whole beside it.
TEST_F(cAutoSaveTest, TakingAnAutoSaveReadsExactlyTheFilesItsManifestNames)
{
    SaveBoth();
    const std::string manifest = ReadText(InAutoSave("AutoSave.manifest"));
    const size_t line = manifest.find("Package.prj.as\t");
    const std::string projectFile = manifest.substr(line, manifest.find('\n', line) - line + 1);
    WriteText(InAutoSave("AutoSave.manifest"), "auto-save manifest 1\n" + projectFile);
    for (const char* older : {"beside the older files", "the older files gone"})
    {
        SCOPED_TRACE(older);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(found.found, cStartDecision::eFound::kOffered);
        cProject taken;
        kest->loadedBank.clear();
        EXPECT_FALSE(Load(true, taken));
        EXPECT_NE(kest->loadedBank, kProjectVersions[kAutoSave].bank) << "a file it does not name read";
        EXPECT_NE(kest->loadedBank, kProjectVersions[kLastSave].bank)
            << "the last save's bank read in the auto-save's place";
        ExpectLastSaveLoadsWhole();
        for (const char* name : {"Package.sng.as", "Kest.bnk.as", "VRX.bnk.as"})
            fs::remove(InAutoSave(name));
    }
}

// The files of an auto-save's place that an auto-save has: each ".as" and
// the manifest, with their bytes.
std::map<std::string, std::string> AutoSaveFilesIn(const std::string& place)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(place))
    {
        const std::string name = entry.path().filename().string();
        if (name == "AutoSave.manifest" || name.ends_with(".as"))
            files[name] = ReadText(entry.path().string());
    }
    return files;
}

// A manifest's line naming a file that holds the bytes.
std::string ManifestLine(const std::string& name, const std::string& bytes)
{
    char fields[64];
    std::snprintf(fields, sizeof(fields), "\t%zu\t%08lx\n", bytes.size(),
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    return name + fields;
}

// The manifest with the line of the file named replaced.
std::string WithLine(std::string manifest, const std::string& name, const std::string& line)
{
    const size_t at = manifest.find("\n" + name + "\t") + 1;
    return manifest.replace(at, manifest.find('\n', at) + 1 - at, line);
}

// A run took an auto-save, and meanwhile another version was written in
// its place under the same names (an earlier version's run on another
// computer rewrites its one auto-save beside the saves; here a folder of
// this version's too), its banks alike to the ones the run took. The
// run's Save or close lets nothing of it go: the place holds another
// version now, known by its manifest or a file's bytes, and every file of
// it stays as it came, over the next two starts.
TEST_F(cAutoSaveTest, ASaveOrCloseLetsNothingGoOfAnotherVersionWrittenWhereItsAutoSaveWas)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string& place)> rewrite;
    } rewrites[] = {
        {"its manifest, another auto-save's",
         [](const std::string& place) {
             std::string manifest = ReadText(place + "/AutoSave.manifest");
             manifest.replace(manifest.find("id\t") + 3, 16, "0123456789abcdef");
             WriteText(place + "/AutoSave.manifest", manifest);
         }},
        {"its song, its manifest still to come",
         [](const std::string& place) { WriteText(place + "/Package.sng.as", ReadText(InFolder("Package.sng"))); }},
        {"its song and its manifest, whole",
         [](const std::string& place) {
             const std::string song = ReadText(InFolder("Package.sng"));
             std::string manifest = ReadText(place + "/AutoSave.manifest");
             manifest.replace(manifest.find("id\t") + 3, 16, "0123456789abcdef");
             WriteText(place + "/Package.sng.as", song);
             WriteText(place + "/AutoSave.manifest",
                       WithLine(manifest, "Package.sng.as", ManifestLine("Package.sng.as", song)));
         }},
    };
    for (const bool earlier : {true, false})
        for (const bool close : {false, true})
            for (const auto& rewrite : rewrites)
            {
                SCOPED_TRACE(std::string(earlier ? "beside the saves, " : "in a folder of its own, ") +
                             (close ? "a close, " : "a Save, ") + rewrite.what);
                SaveBothAfresh(earlier);
                const std::string place = earlier ? Native(kFolder) : AutoSaveSlots::SlotOf(Native(kFolder));
                project = std::make_unique<cProject>();
                ASSERT_TRUE(Load(true, *project, Identity().c_str())) << project->GetErrorText().CStr();
                rewrite.rewrite(place);
                const std::map<std::string, std::string> other = AutoSaveFilesIn(place);
                ASSERT_EQ(other.at("Kest.bnk.as"), std::string(kProjectVersions[kAutoSave].bank) + "\n")
                    << "a bank alike to the one taken";
                project->SetModified(true);
                ASSERT_TRUE(project->Save(cGenString(kFolder), close ? eGeneration::kAutoSave : eGeneration::kLastSave))
                    << project->GetErrorText().CStr();
                project.reset();
                EXPECT_EQ(AutoSaveFilesIn(place), other) << "another version's files let go";
                for (const char* start : {"the first start", "the second start"})
                {
                    SCOPED_TRACE(start);
                    EXPECT_NE(Found(), cStartDecision::eFound::kNone);
                    cProject started;
                    EXPECT_TRUE(Load(false, started)) << started.GetErrorText().CStr();
                    EXPECT_EQ(AutoSaveFilesIn(place), other);
                }
            }
}

// A stranger in an auto-save's folder (a sync tool's conflict copy, a file
// still arriving) is none of its files: a close that replaces the auto-save
// its run took, the row's Delete and the answer that keeps it aside each
// let go its own files alone, and the folder stays with the stranger in it,
// as it came.
TEST_F(cAutoSaveTest, EachActLetsGoAnAutoSavesOwnFilesAndLeavesAStrangerInItsFolder)
{
    const std::map<std::string, std::string> strangers = {
        {"Package.sng.sync-conflict-20261217-131044-RL3SOIX.as", "the other computer's song\n"},
        {".syncthing.Kest.bnk.as.tmp", "a bank still arriving"}};
    const char* const acts[] = {"a close", "the row's Delete", "the answer that keeps it aside"};
    for (const std::string act : acts)
    {
        SCOPED_TRACE(act);
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        SaveBoth();
        const std::string slot = AutoSaveSlots::SlotOf(Native(kFolder));
        for (const auto& [name, bytes] : strangers)
            WriteText(slot + "/" + name, bytes);
        const std::string identity = Identity();
        if (act == "a close")
        {
            project = std::make_unique<cProject>();
            ASSERT_TRUE(Load(true, *project, identity.c_str())) << project->GetErrorText().CStr();
            project->SetModified(true);
            ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kAutoSave)) << project->GetErrorText().CStr();
        }
        else if (act == "the row's Delete")
            ASSERT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(identity.c_str())), cAutoSave::eActed::kDone);
        else
            ASSERT_EQ(KeepAside(identity), cAutoSave::eActed::kDone);
        EXPECT_EQ(FilesBelow(slot), strangers);
        EXPECT_FALSE(Identities().count(identity)) << "its own files not let go";
    }
}

// An "Auto-saved" that is a link to a folder elsewhere holds no auto-save
// of the project's: what lies through it is neither offered nor listed nor
// deleted, and a close writes nothing through it, saying why. Nothing
// elsewhere changes.
TEST_F(cAutoSaveTest, AnAutoSavedFolderThatIsALinkIsRefused)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kAbsoluteSymbolicLink);
    SaveBoth();
    const std::string identity = Identity();
    const std::string elsewhere = Native("User/Elsewhere");
    fs::create_directories(elsewhere);
    fs::rename(InFolder("Auto-saved"), elsewhere + "/Auto-saved");
    fs::create_directory_symlink(elsewhere + "/Auto-saved", InFolder("Auto-saved"));
    ASSERT_TRUE(fs::equivalent(InFolder("Auto-saved"), elsewhere + "/Auto-saved"));
    const std::map<std::string, std::string> outside = FilesBelow(elsewhere);

    EXPECT_EQ(Found(), cStartDecision::eFound::kNone);
    EXPECT_FALSE(cAutoSave::IsThere(cGenString(kFolder)));
    EXPECT_TRUE(cAutoSave::StatesOf(cGenString(kFolder)).empty());
    EXPECT_EQ(cAutoSave::Delete(cGenString(kFolder), cGenString(identity.c_str())), cAutoSave::eActed::kAnother);
    cProject taken;
    EXPECT_FALSE(Load(true, taken, identity.c_str())) << "taken through the link";
    ExpectLastSaveLoadsWhole();

    project = std::make_unique<cProject>();
    ASSERT_TRUE(Load(false, *project)) << project->GetErrorText().CStr();
    project->SetModified(true);
    EXPECT_FALSE(Save(kAutoSave, true));
    EXPECT_STREQ(project->GetErrorText().CStr(),
                 "Couldn't write the auto-save: 'Auto-saved' in the project's folder is not a folder of its own.");
    EXPECT_TRUE(fs::is_symlink(InFolder("Auto-saved")));
    EXPECT_EQ(FilesBelow(elsewhere), outside);
}

// An auto-save another run left beside the last save, as a computer that
// opened that save and closed with changes writes it, its folder named as
// written on that day; what its kept version holds, document by document.
struct cPlanted
{
    const char* who;
    const char* written;
    int32_t transpose;
    const char* bank;
    // Once planted.
    struct
    {
        std::string identity;
        std::string slot;
        std::map<std::string, std::string> documents;
    } left{};
};

class cSeveralAutoSavesTest : public cAutoSaveTest
{
protected:
    void Plant(cPlanted& planted)
    {
        const std::set<std::string> before = Identities();
        {
            cProject run;
            ASSERT_TRUE(Load(false, run)) << run.GetErrorText().CStr();
            run.SetTranspose(planted.transpose);
            kest->bank = vrx->bank = planted.bank;
            run.SetModified(true);
            ASSERT_TRUE(run.Save(cGenString(kFolder), eGeneration::kAutoSave)) << run.GetErrorText().CStr();
        }
        planted.left.identity = NewIdentity(before);
        ASSERT_FALSE(planted.left.identity.empty()) << planted.who;
        planted.left.slot =
            InFolder(std::string("Auto-saved/") + planted.written + " " + planted.left.identity.substr(0, 8));
        for (const std::string& slot : AutoSaveSlots::SlotsOf(Native(kFolder)))
            if (ReadText(slot + "/AutoSave.manifest").find("id\t" + planted.left.identity) != std::string::npos)
                fs::rename(slot, planted.left.slot);
        for (const char* document : {"Package.prj", "Package.sng", "Kest.bnk", "VRX.bnk"})
            planted.left.documents[document] = ReadText(planted.left.slot + "/" + document + ".as");
    }

    // Every notice posted since the last call.
    static std::vector<std::string> Notices()
    {
        std::vector<std::string> notices;
        cGenStringFixed<256> told;
        while (TakeStatusNotice(told))
            notices.push_back(told.CStr());
        return notices;
    }

    static std::string Answers(const cStartDecision& found)
    {
        cGenStringFixed<cWidgetAlert::kLineCapacity> words;
        DescribeAutoSaveAnswers(found, words);
        return words.CStr();
    }

    // Each kept version reads whole; what each holds by its transpose, the
    // newest first.
    static std::vector<int32_t> KeptWhole()
    {
        const cKeptVersions kept{cGenString(kFolder)};
        for (const std::string& name : kept.List())
            EXPECT_TRUE(kept.Check(name).Reads()) << name << ": " << kept.Check(name).problem.CStr();
        return KeptTransposes();
    }
};

bool Holds(const std::vector<std::string>& notices, const std::string& notice)
{
    return std::find(notices.begin(), notices.end(), notice) != notices.end();
}

// Two computers closed the project with changes while apart, each round
// leaving an auto-save beside the other's. The start offers the newest,
// saying how many whole ones stand and since when; the take keeps each
// other one aside whole, a kept version that reads, says so on the bar, and
// leaves "Auto-saved" holding the one taken. The run's close with changes
// replaces that one; over the next two starts its auto-save alone is
// offered, and every computer's work is listed.
TEST_F(cSeveralAutoSavesTest, TheTakeOfTheNewestKeepsEachOtherWholeAutoSaveAsideOverTheNextTwoStarts)
{
    ASSERT_TRUE(Save(kLastSave, false));
    project.reset();
    cPlanted planted[] = {{"A's first close", "2026-12-15 09.30.00", 3, "bank of A's first close"},
                          {"B's close", "2026-12-16 18.05.00", 4, "bank of B's close"},
                          {"A's second close", "2026-12-17 08.15.00", 5, "bank of A's second close"}};
    for (cPlanted& each : planted)
        ASSERT_NO_FATAL_FAILURE(Plant(each));
    const cPlanted& newest = planted[2];

    const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
    ASSERT_EQ(found.found, cStartDecision::eFound::kOffered);
    EXPECT_STREQ(found.identity.CStr(), newest.left.identity.c_str());
    EXPECT_STREQ(DescribeAutoSaveOffered(found), "Quilwright automatically saved a more recent version.");
    EXPECT_EQ(Answers(found), "Since 15/12/2026 09:30, 3 versions were auto-saved: load the newest?");
    Notices();
    {
        cProject taken;
        ASSERT_TRUE(Load(true, taken, newest.left.identity.c_str())) << taken.GetErrorText().CStr();
        EXPECT_EQ(taken.GetTranspose(), newest.transpose);
        EXPECT_EQ(kest->loadedBank, newest.bank);
        const std::vector<std::string> notices = Notices();
        EXPECT_TRUE(Holds(notices, "Loaded: 2 other auto-saved versions of 'Song' are kept aside, on the project page"))
            << ::testing::PrintToString(notices);
        EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)), std::vector<std::string>{newest.left.slot});
        for (const cPlanted& each : planted)
            EXPECT_EQ(IsKeptAside(kFolder, each.left.documents), &each != &newest) << each.who;
        taken.SetTranspose(6);
        taken.SetModified(true);
        ASSERT_TRUE(taken.Save(cGenString(kFolder), eGeneration::kAutoSave)) << "the close";
    }
    for (const char* start : {"the first start", "the second start"})
    {
        SCOPED_TRACE(start);
        const cStartDecision next = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(next.found, cStartDecision::eFound::kOffered);
        EXPECT_EQ(next.wholeAutoSaves, 1u);
        EXPECT_EQ(Answers(next), "Do you wish to load the auto saved version?");
        EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)).size(), 1u);
        EXPECT_EQ(KeptWhole(), (std::vector<int32_t>{planted[1].transpose, planted[0].transpose}))
            << "kept as the auto-saves were written, B's the newer";
        cProject started;
        ASSERT_TRUE(Load(false, started)) << started.GetErrorText().CStr();
        EXPECT_EQ(VersionOf(started), kLastSave);
        EXPECT_TRUE(Holds(Notices(), "'Song' holds 2 kept versions: the project page lists them."));
    }
}

// An auto-save still arriving (a file of it yet to come) beside whole ones
// is neither kept aside nor let go by the take of another: it stays as it
// came, counted by no offer, and once whole the next start offers it.
// Where no save is whole, the offer's one answer says how many stand too.
TEST_F(cSeveralAutoSavesTest, AnAutoSaveStillArrivingStaysByTheTakeOfAnotherAndIsOfferedOnceWhole)
{
    ASSERT_TRUE(Save(kLastSave, false));
    project.reset();
    cPlanted planted[] = {{"the older", "2026-12-16 10.00.00", 3, "bank of the older"},
                          {"the newer", "2026-12-17 08.00.00", 4, "bank of the newer"},
                          {"the one arriving", "2026-12-17 09.00.00", 5, "bank of the one arriving"}};
    for (cPlanted& each : planted)
        ASSERT_NO_FATAL_FAILURE(Plant(each));
    const cPlanted& arriving = planted[2];
    const std::string toCome = arriving.left.slot + "/Kest.bnk.as";
    const std::string held = ReadText(toCome);
    fs::remove(toCome);
    const std::map<std::string, std::string> arrived = FilesBelow(arriving.left.slot);

    {
        SCOPED_TRACE("no save whole");
        const std::string save = ReadText(InFolder("Package.prj"));
        fs::resize_file(InFolder("Package.prj"), 10);
        const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
        EXPECT_FALSE(found.hasOtherAnswer);
        EXPECT_EQ(Answers(found), "No save is whole: load the newest of 2 auto-saved since 16/12/2026 10:00.");
        WriteText(InFolder("Package.prj"), save);
    }
    const cStartDecision found = cStartDecision::Of(cGenString(kFolder));
    ASSERT_EQ(found.found, cStartDecision::eFound::kOffered);
    EXPECT_STREQ(found.identity.CStr(), planted[1].left.identity.c_str());
    EXPECT_EQ(Answers(found), "Since 16/12/2026 10:00, 2 versions were auto-saved: load the newest?");
    Notices();
    {
        cProject taken;
        ASSERT_TRUE(Load(true, taken, planted[1].left.identity.c_str())) << taken.GetErrorText().CStr();
        EXPECT_TRUE(
            Holds(Notices(), "Loaded: the other auto-saved version of 'Song' is kept aside, on the project page"));
        EXPECT_TRUE(IsKeptAside(kFolder, planted[0].left.documents));
        EXPECT_EQ(FilesBelow(arriving.left.slot), arrived) << "the one arriving, touched";
        ASSERT_TRUE(taken.Save(cGenString(kFolder), eGeneration::kLastSave)) << taken.GetErrorText().CStr();
    }
    EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)), std::vector<std::string>{arriving.left.slot});
    EXPECT_EQ(Found(), cStartDecision::eFound::kNotWhole);
    EXPECT_EQ(KeptWhole(), std::vector<int32_t>{planted[0].transpose});
    WriteText(toCome, held);
    for (const char* start : {"the first start once whole", "the second"})
    {
        SCOPED_TRACE(start);
        const cStartDecision whole = cStartDecision::Of(cGenString(kFolder));
        EXPECT_EQ(whole.found, cStartDecision::eFound::kOffered);
        EXPECT_STREQ(whole.identity.CStr(), arriving.left.identity.c_str());
        EXPECT_EQ(Answers(whole), "Do you wish to load the auto saved version?");
    }
}

// Where the others cannot be kept aside ("Kept" a file), the take opens the
// one taken all the same, lets none of the others go, and says why on the
// bar; each stays whole, counted by the next offer.
TEST_F(cSeveralAutoSavesTest, WhereTheOthersCannotBeKeptAsideTheTakeLetsNoneGoAndSaysWhy)
{
    constexpr char kWhy[] =
        "it couldn't be kept aside: 'Kept' in the project's folder is not a folder of its own, and kept versions "
        "go nowhere else";
    const struct
    {
        size_t others;
        std::string told;
    } cases[] = {{1, std::string("Another auto-saved version of 'Song' stays offered: ") + kWhy},
                 {2, std::string("2 other auto-saved versions of 'Song' stay offered: ") + kWhy}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.told);
        RemoveAfterLettingGo(kFolder);
        NewProject(kFolder);
        ASSERT_TRUE(Save(kLastSave, false));
        project.reset();
        std::vector<cPlanted> planted = {{"the oldest", "2026-12-15 09.30.00", 3, "bank of the oldest"},
                                         {"the older", "2026-12-16 18.05.00", 4, "bank of the older"},
                                         {"the newest", "2026-12-17 08.15.00", 5, "bank of the newest"}};
        planted.erase(planted.begin(), planted.end() - std::ptrdiff_t(c.others + 1));
        std::vector<std::string> slots;
        for (cPlanted& each : planted)
        {
            ASSERT_NO_FATAL_FAILURE(Plant(each));
            slots.push_back(each.left.slot);
        }
        WriteText(InFolder("Kept"), "not a folder\n");
        Notices();
        {
            cProject taken;
            ASSERT_TRUE(Load(true, taken, planted.back().left.identity.c_str())) << taken.GetErrorText().CStr();
            EXPECT_EQ(taken.GetTranspose(), planted.back().transpose);
            const std::vector<std::string> notices = Notices();
            EXPECT_TRUE(Holds(notices, c.told)) << ::testing::PrintToString(notices);
        }
        EXPECT_EQ(AutoSaveSlots::SlotsOf(Native(kFolder)), slots) << "an auto-save let go though not kept";
        for (const cPlanted& each : planted)
            EXPECT_EQ(FilesBelow(each.left.slot).size(), 5u) << each.who;
        fs::remove(InFolder("Kept"));
        EXPECT_EQ(cStartDecision::Of(cGenString(kFolder)).wholeAutoSaves, c.others + 1);
    }
}

// A host that, as the load's status line reads the step named, puts another
// auto-save in place of the one being read: its manifest, with an identity
// of its own, as another run's auto-save of the folder writes it.
class cReplacingHost : public cRecordingHost
{
public:
    void SetStatusText(const char* text) override
    {
        cRecordingHost::SetStatusText(text);
        if (step != text)
            return;
        const std::string manifest = ReadText(InAutoSave("AutoSave.manifest"));
        const size_t identity = manifest.find("id\t") + 3;
        WriteText(InAutoSave("AutoSave.manifest"),
                  manifest.substr(0, identity) + "0123456789abcdef" + manifest.substr(manifest.find('\n', identity)));
    }

    std::string step;
};

// Another run's auto-save put in place while "Auto Save" reads the one
// offered, at any step of the read: the take fails whole, saying another run
// auto-saved the project meanwhile, and the project is not taken for any
// auto-save of the folder.
TEST_F(cAutoSaveTest, AnotherAutoSavePutInPlaceWhileOneIsTakenFailsTheTake)
{
    SaveBoth();
    const std::string offered = Identity();
    const std::string manifest = ReadText(InAutoSave("AutoSave.manifest"));
    for (const char* step : {"Loading sound banks", "Loading project", "Loading song"})
    {
        SCOPED_TRACE(step);
        WriteText(InAutoSave("AutoSave.manifest"), manifest);
        cProject taken;
        {
            cReplacingHost replacing;
            replacing.step = step;
            EXPECT_FALSE(Load(true, taken, offered.c_str()));
        }
        EXPECT_EQ(taken.GetFailure(), cProject::eFailure::kNewerAutoSave);
        EXPECT_STREQ(taken.GetErrorText().CStr(), "Another run of Quilwright auto-saved 'Song' meanwhile.");
        EXPECT_FALSE(taken.IsModified()) << "taken for an auto-save it did not read whole";
    }
}
} // namespace
} // namespace ProjectTest
