#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AutoSaveSlots.h"
#include "TrialStartFolders.h"
#include "ProgramStarts.h"
#include "ProgramTrial.h"
#include "WindowCloseMessage.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSaveManifest.h"

// A close is the user's last word, whatever the start is doing. Each question
// the start asks is answered, and a start is closed, as a desktop's close
// button closes it, with the answer and at every frame after it: over the
// alert leaving, over the load the answer began and its overlay, over the cover
// fading once the project has opened, over the next question. The program
// is held and let run one frame at a time, so each close lands in a frame of
// its own; the sweep ends at the first frame where the start has settled
// (the main screen, or the next question, standing still). Every close ends
// the program within a few of its frames with status 0, and writes nothing
// over the project's last save or its auto-save: none of these starts has
// changes of its own to keep.
namespace StartCloseTrial
{
constexpr char kProject[] = "User/Projects/Demos/Rock On.prj";
// The alert's body; its buttons, on their row: the right one (OK, "Auto
// Save", "Open", "Try Again", or the only one), the left one; a spot of
// each clear of its label.
constexpr int kAlertBodyX = 400, kAlertBodyY = 150;
constexpr int kRightButtonX = 668, kLeftButtonX = 562, kButtonY = 194;
constexpr int kRightFaceX = 636, kLeftFaceX = 530, kFaceY = 184;
// The alert's lines, which tell one question from another.
constexpr int kTextX = 300, kTextY = 80, kTextWidth = 420, kTextHeight = 40;
// The menu button, which the start-up cover hides until it has faded.
constexpr int kMenuX = 0, kMenuY = 0, kMenuWidth = 50, kMenuHeight = 30;
// A close is taken at the next frame and ends the program there: what it
// waits for (the load it stops, the settings it saves) holds that frame,
// not the next ones. These many frames after it only tell a close ignored.
constexpr int kCloseFrames = 20;
// The alert leaves in the frame that takes its answer, zooming out over a
// few: one still standing this many frames after never took the answer.
constexpr int kAnswerFrames = 30;
// A start settles some 35 frames after its answer at most: one that has not
// after this many never will.
constexpr int kSweepLimit = 300;
// The documents of a save of the project; an auto-save holds each under its
// name plus ".as", in a folder of its own.
const std::vector<std::string> kDocuments = {"Package.prj", "Package.sng", "Kest.bnk"};

bool IsAlertGrey(const cRGB& c) { return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }
bool IsButtonDark(const cRGB& c) { return c.r < 90 && c.g < 90 && c.b < 90; }

// What the prepared data home holds besides the project's last save.
enum class eStart
{
    // An auto-save of this version: "Auto Save" or "My Last Save".
    kAutoSave,
    // The same, the auto-save changed by another run while it is offered:
    // "Auto Save" meets the other one and asks to try again.
    kAutoSaveChangedMeanwhile,
    // An auto-save a file of which is not as written: only the last save.
    kAutoSaveNotWhole,
    // An auto-save made over the save before, another save having come in
    // the last save's place since: "Auto Save" or "My Last Save".
    kAutoSaveOverAnEarlierSave,
    // The mark of a load the last start never finished: "Open" or "New Project".
    kInterruptedLoad,
    // A last save whose project file does not read: "Failed to load project".
    kDamagedProjectFile,
    // A last save whose bank does not read: the load warning.
    kDamagedBank,
};

struct cQuestion
{
    // Which question, and which answer: the trial's name for it.
    const char* name;
    eStart start;
    bool twoButtons;
    int answerX;
    // Swept on through the cover's fade until the main screen stands still;
    // else until the fade begins or the next question stands, as what the
    // answer began has ended then, and the fade is swept once.
    bool throughTheFade = false;
};

// Whether a path in a project's folder lies in its auto-saves' folder.
bool IsInAutoSave(const std::string& path) { return path.rfind(std::string(AutoSaveSlots::kFolderName) + "/", 0) == 0; }

// The project's saves as a folder holds them: each document of its last
// save by name, and each file of its auto-saves, their manifests too, by
// its path there ("Auto-saved/<when> <id>/Package.sng.as").
std::map<std::string, std::string> ReadSaves(const std::string& folder)
{
    std::map<std::string, std::string> saves;
    for (const auto& [name, bytes] : ProgramStarts::FilesUnder(folder))
        if (IsInAutoSave(name) || std::find(kDocuments.begin(), kDocuments.end(), name) != kDocuments.end())
            saves[name] = bytes;
    return saves;
}

class StartCloseTrialTest : public cProgramTrial
{
protected:
    StartCloseTrialTest() : cProgramTrial("start-close-trial", "start-close-trial"), mPrepared(mData + "-prepared")
    {
        mDiskAudio = false;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(mPrepared);
        cProgramTrial::TearDown();
    }

    std::string PreparedProject() const { return mPrepared + "/Quilwright/Documents/" + kProject; }
    std::string Project() const { return Documents(kProject); }

    // The data home each start begins from: the installed content, the demo
    // the recent project, the help seen, and what the start is to meet.
    void Prepare(eStart start)
    {
        namespace fs = std::filesystem;
        fs::remove_all(mPrepared);
        const std::string documents = mPrepared + "/Quilwright/Documents";
        ASSERT_TRUE(InstallDocuments(documents, kProject)) << "the installed content in " << documents;
        const std::string project = PreparedProject();
        switch (start)
        {
        case eStart::kAutoSave:
        case eStart::kAutoSaveChangedMeanwhile:
            ASSERT_NO_FATAL_FAILURE(WriteAutoSave(project));
            break;
        case eStart::kAutoSaveNotWhole:
            ASSERT_NO_FATAL_FAILURE(WriteAutoSave(project));
            std::ofstream(AutoSaveSlots::FileOf(project, "Package.sng.as"), std::ios::app) << "\n";
            break;
        case eStart::kAutoSaveOverAnEarlierSave:
            ASSERT_NO_FATAL_FAILURE(WriteAutoSave(project));
            ASSERT_NO_FATAL_FAILURE(SaveAnotherOver(project));
            break;
        case eStart::kInterruptedLoad:
            fs::create_directories(mPrepared + "/Quilwright/Temp");
            std::ofstream(mPrepared + "/Quilwright/Temp/Opening Project.txt") << kProject;
            break;
        case eStart::kDamagedProjectFile:
            std::ofstream(project + "/Package.prj", std::ios::trunc) << "not a project file";
            break;
        case eStart::kDamagedBank:
            std::ofstream(project + "/Kest.bnk", std::ios::trunc) << "not a bank";
            break;
        }
        mKept = ReadSaves(project);
    }

    // An auto-save as a close writes it over this last save: a folder of its
    // own holding each document under its name plus ".as", and the manifest
    // that names them, last.
    static void WriteAutoSave(const std::string& project)
    {
        ASSERT_TRUE(WriteAutoSaveOverLastSave(project, kDocuments)) << "the auto-save in " << project;
    }

    // Another save in the last save's place, as a sync brings one: the last
    // save the save before, and a project file that still reads but holds
    // another save's count; no record of either, so each is judged by its
    // reading.
    static void SaveAnotherOver(const std::string& project)
    {
        namespace fs = std::filesystem;
        for (const std::string& document : kDocuments)
            fs::copy_file(project + "/" + document, project + "/" + document + ".bak",
                          fs::copy_options::overwrite_existing);
        for (const char* record : {kSaveManifestName, "Save.manifest.bak"})
            fs::remove(project + "/" + record);
        std::ifstream in(project + "/Package.prj", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t count = text.find("SaveVersion=\"");
        ASSERT_NE(count, std::string::npos);
        text.insert(count + std::strlen("SaveVersion=\""), "9");
        std::ofstream(project + "/Package.prj", std::ios::binary | std::ios::trunc) << text;
    }

    // Another run's auto-save in place of the one offered: that run took
    // it and closed, its own written under a name and an identity of its
    // own, the one offered gone.
    void ChangeAutoSave()
    {
        const std::string offered = AutoSaveSlots::SlotOf(Project());
        cAutoSaveManifest manifest;
        ASSERT_TRUE(manifest.Read(offered));
        manifest.identity = NewManifestIdentity();
        std::ofstream(offered + "/" + kAutoSaveManifestName, std::ios::trunc) << manifest.Format();
        std::filesystem::rename(offered, AutoSaveSlots::NewSlotOf(Project(), manifest.identity));
        mKept = ReadSaves(Project());
    }

    static bool ShowsAlert(const cScreenshot& shot) { return IsAlertGrey(shot.At(kAlertBodyX, kAlertBodyY)); }
    static cTrialPage QuestionPage(const cQuestion& question, const std::string& otherThan = "")
    {
        const bool two = question.twoButtons;
        return {question.name, [two, otherThan](const cScreenshot& shot) {
                    return ShowsAlert(shot) && IsButtonDark(shot.At(kRightFaceX, kFaceY)) &&
                           IsButtonDark(shot.At(kLeftFaceX, kFaceY)) == two &&
                           shot.Region(kTextX, kTextY, kTextWidth, kTextHeight) != otherThan;
                }};
    }

    // A new start on the prepared data home, up to the question, still.
    [[nodiscard]] ::testing::AssertionResult StartUpToTheQuestion(const cQuestion& question)
    {
        std::filesystem::remove_all(mData);
        std::filesystem::copy(mPrepared, mData, std::filesystem::copy_options::recursive);
        mProgram = nullptr;
        mStart = LaunchProgram();
        if (mWindow.empty())
            return ::testing::AssertionFailure() << "no window: " << mStart->ErrorOutput();
        if (question.start != eStart::kAutoSaveChangedMeanwhile)
            return WaitForPage(QuestionPage(question));
        // The offer first; another run's auto-save replaces the one offered,
        // and "Auto Save" meets it.
        const cQuestion offer = {"the offer of the auto-save", eStart::kAutoSave, true, kRightButtonX};
        if (::testing::AssertionResult shown = WaitForPage(QuestionPage(offer)); !shown)
            return shown;
        const std::string offered = Shot("probe").Region(kTextX, kTextY, kTextWidth, kTextHeight);
        ChangeAutoSave();
        Tap(kRightButtonX, kButtonY);
        return WaitForPage(QuestionPage(question, offered));
    }

    // The answer given to the held program: its press, taken in frames of
    // its own, then its release, which the next frame takes.
    void Answer(cHold& hold, int x)
    {
        Input(hold, MoveTo(x, kButtonY));
        Input(hold, "mousedown 1");
        Send("xdotool mouseup 1");
    }
    [[nodiscard]] bool SendClose() { return SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow); }

    // Whether the start had settled when the close came: the question gone
    // and the cover faded, the main screen standing still; or, short of the
    // fade, the question gone and the cover begun to fade (what the answer
    // began has ended), or the next question standing still.
    bool Settled(const cQuestion& question, const std::vector<cScreenshot>& last) const
    {
        if (last.size() < 3)
            return false;
        const cScreenshot& now = last.back();
        const bool still = now == last[last.size() - 2] && now == last[last.size() - 3];
        const bool uncovered = !IsPlain(now.Region(kMenuX, kMenuY, kMenuWidth, kMenuHeight));
        if (!ShowsAlert(now))
            return uncovered && (still || !question.throughTheFade);
        return now.Region(kTextX, kTextY, kTextWidth, kTextHeight) != mAnswered && still;
    }

    // One start closed the given frames after the frame that takes its
    // answer, or with the answer, for the same frame to take, at -1: the
    // close ends it within kCloseFrames of its frames, with status 0, and
    // the project's saves as they were. Whether the start had settled by the
    // close.
    bool CloseAfterTheAnswer(const cQuestion& question, int frames)
    {
        SCOPED_TRACE(std::string(question.name) + ", closed " + std::to_string(frames) + " frames after the answer");
        const ::testing::AssertionResult asked = StartUpToTheQuestion(question);
        EXPECT_TRUE(asked);
        if (!asked)
            return true;
        const cScreenshot asking = Shot("probe");
        mAnswered = asking.Region(kTextX, kTextY, kTextWidth, kTextHeight);
        if (frames < 0)
            Keep(asking, ShotName(question.name));
        std::vector<cScreenshot> last;
        int framesAfterTheClose = 0;
        {
            cHold hold(*mStart);
            Answer(hold, question.answerX);
            for (int frame = 0; frame <= frames; ++frame)
            {
                if (!Frame(&hold))
                {
                    ADD_FAILURE() << NoFrame() << " " << frame << " frames after the answer's, before any close";
                    return true;
                }
                if (frame + 3 > frames)
                    last.push_back(Shot("probe"));
            }
            if (frames >= kAnswerFrames && ShowsAlert(last.back()) &&
                last.back().Region(kTextX, kTextY, kTextWidth, kTextHeight) == mAnswered)
            {
                ADD_FAILURE() << "the answer never landed: the question stands " << frames << " frames after it; see "
                              << KeepShot("unanswered");
                return true;
            }
            EXPECT_TRUE(SendClose()) << "the window was gone before the close";
            while (framesAfterTheClose <= kCloseFrames && Frame(&hold))
                ++framesAfterTheClose;
            if (framesAfterTheClose > kCloseFrames)
                ADD_FAILURE() << "the close was not acted on: the program drew " << kCloseFrames
                              << " frames after it and runs on; see " << KeepShot("still-running") << "\n"
                              << mStart->ErrorOutput();
        }
        if (!mStart->WaitForExit(kExitSeconds))
        {
            ADD_FAILURE() << "still running " << kExitSeconds << " s after its close: " << mStart->ErrorOutput();
            return true;
        }
        EXPECT_EQ(mStart->ExitStatus(), 0) << mStart->ErrorOutput();
        ExpectSavesKept();
        return Settled(question, last);
    }

    // Nothing a close keeps of these starts writes over a save: every file
    // of the project as it was before the close, but an auto-save the
    // answer that opened a save kept aside whole, its manifest gone with it.
    void ExpectSavesKept() const
    {
        const std::map<std::string, std::string> now = ReadSaves(Project());
        const bool keptAside = IsAutoSaveKeptAside();
        for (const auto& [name, bytes] : mKept)
        {
            const auto found = now.find(name);
            const bool gone = found == now.end();
            const bool keptWithTheAutoSave = keptAside && IsInAutoSave(name);
            EXPECT_TRUE((!gone && found->second == bytes) || (gone && keptWithTheAutoSave))
                << name << " was changed or removed";
        }
    }

    // A kept version holds each document as the auto-save prepared held it.
    bool IsAutoSaveKeptAside() const
    {
        const auto autoSaved = [&](const std::string& document) {
            for (const auto& [name, bytes] : mKept)
                if (IsInAutoSave(name) && name.ends_with("/" + document + kAutoSaveSuffix))
                    return bytes;
            return std::string("(none)");
        };
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(Project() + "/Kept", none))
        {
            const std::map<std::string, std::string> kept = ReadSaves(entry.path().string());
            if (std::all_of(kDocuments.begin(), kDocuments.end(), [&](const std::string& document) {
                    return kept.count(document) && kept.at(document) == autoSaved(document);
                }))
                return true;
        }
        return false;
    }

    // Every frame from the answer's until the start has settled, a start each.
    void ExpectEveryCloseActedOnAfter(const cQuestion& question)
    {
        ASSERT_NO_FATAL_FAILURE(Prepare(question.start));
        const auto begun = std::chrono::steady_clock::now();
        int frames = -1;
        while (!CloseAfterTheAnswer(question, frames) && !HasFailure())
            ASSERT_LT(++frames, kSweepLimit) << question.name << ": the start never settled";
        Log(std::string(question.name) + ": " + std::to_string(frames + 2) +
            " starts, closed with the answer and at each frame after it up to the " + std::to_string(frames) +
            "th, where the start had settled, in " + SecondsSince(begun));
    }

    const std::string mPrepared;
    std::map<std::string, std::string> mKept;
    // The lines of the question answered.
    std::string mAnswered;
    std::unique_ptr<cProgram> mStart;
};
} // namespace StartCloseTrial

using StartCloseTrial::eStart;
using StartCloseTrial::kLeftButtonX;
using StartCloseTrial::kRightButtonX;
using StartCloseTrial::StartCloseTrialTest;

TEST_F(StartCloseTrialTest, EveryCloseAfterAutoSaveIsActedOnUntilTheAutoSavedVersionHasOpened)
{
    ExpectEveryCloseActedOnAfter({"the offer, Auto Save", eStart::kAutoSave, true, kRightButtonX, true});
}

TEST_F(StartCloseTrialTest, EveryCloseAfterMyLastSaveIsActedOnWhetherTheAutoSaveWasOfferedOrNot)
{
    ExpectEveryCloseActedOnAfter({"the offer, My Last Save", eStart::kAutoSave, true, kLeftButtonX});
    ExpectEveryCloseActedOnAfter(
        {"the last save instead, My Last Save", eStart::kAutoSaveNotWhole, false, kRightButtonX});
}

TEST_F(StartCloseTrialTest, EveryCloseAfterEachAnswerToAnAutoSaveOverAnEarlierSaveIsActedOn)
{
    ExpectEveryCloseActedOnAfter(
        {"the offer over an earlier save, Auto Save", eStart::kAutoSaveOverAnEarlierSave, true, kRightButtonX, true});
    ExpectEveryCloseActedOnAfter(
        {"the offer over an earlier save, My Last Save", eStart::kAutoSaveOverAnEarlierSave, true, kLeftButtonX});
}

TEST_F(StartCloseTrialTest, EveryCloseAfterEachAnswerToTryAgainIsActedOn)
{
    ExpectEveryCloseActedOnAfter(
        {"the try-again offer, Try Again", eStart::kAutoSaveChangedMeanwhile, true, kRightButtonX});
    ExpectEveryCloseActedOnAfter(
        {"the try-again offer, My Last Save", eStart::kAutoSaveChangedMeanwhile, true, kLeftButtonX});
}

TEST_F(StartCloseTrialTest, EveryCloseAfterEachAnswerToALoadThatNeverEndedIsActedOn)
{
    ExpectEveryCloseActedOnAfter({"the load that never ended, Open", eStart::kInterruptedLoad, true, kRightButtonX});
    ExpectEveryCloseActedOnAfter(
        {"the load that never ended, New Project", eStart::kInterruptedLoad, true, kLeftButtonX});
}

TEST_F(StartCloseTrialTest, EveryCloseAfterTheFailedLoadOrTheLoadWarningIsActedOn)
{
    ExpectEveryCloseActedOnAfter({"Failed to load project, OK", eStart::kDamagedProjectFile, false, kRightButtonX});
    ExpectEveryCloseActedOnAfter({"the load warning, OK", eStart::kDamagedBank, false, kRightButtonX});
}
