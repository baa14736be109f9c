#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AutoSaveSlots.h"
#include "TrialStartFolders.h"
#include "ProgramStarts.h"
#include "ProgramTrial.h"
#include "WindowCloseMessage.h"
#include "WindowDestroyer.h"
#include "WindowManager.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSaveManifest.h"
#include "sequencer/SongFileFormat.h"

// A window close is honoured at any moment of a user's work: rounds of the
// real program, each a walk of its own drawn from a seed the log prints (the
// start's questions answered, a project loaded, the tempo changed, pages
// changed, the question a load asks about changes), and a close as a
// desktop's close button sends it, at a random frame after the walk's last
// input, or at a random moment while the program runs free. Each close
// ends the program within a few of its frames, with status 0, and keeps
// what was changed: the auto-save written whole, holding the change.
// QUIL_CLOSE_SEED=<seed> repeats one round; QUIL_CLOSE_ROUNDS sets how many
// rounds the random test runs (hundreds by hand). The start after one that opened
// the save before in a damaged last save's place is closed at frames spread
// over the moments after a page change.
namespace EditedCloseTrial
{
constexpr char kProject[] = "User/Projects/Demos/Rock On.prj";
const std::vector<std::string> kDocuments = {"Package.prj", "Package.sng", "Kest.bnk"};

// Where things are on a 1024 x 768 desktop window: the bar's buttons and,
// where each lights when its page shows, a spot of it; the tempo's dialogue;
// the instrument grid the menu opens; the project page's Load and the
// browser's; an alert's body and its buttons, on their row from the right.
constexpr int kBarY = 15, kMenuX = 25, kSongX = 78, kMixerX = 131, kManageX = 184, kBPMX = 626;
constexpr int kTempoUpX = 503, kTempoUpY = 117, kTempoCloseX = 316, kTempoCloseY = 57;
constexpr int kCellY = 67, kCellLeft = 6;
constexpr double kCellWidth = 126.5;
constexpr int kFirstInstrument = 1, kInstruments = 5;
constexpr int kLoadX = 888, kLoadY = 187, kBrowserLoadX = 969, kBrowserLoadY = 744;
constexpr int kAlertBodyX = 400, kAlertBodyY = 150;
constexpr int kRightButtonX = 668, kMiddleButtonX = 562, kLeftButtonX = 456, kButtonY = 194;
constexpr int kMiddleFaceX = 530, kFaceY = 184;
// The tempo in its dialogue, where a step of its up arrow shows.
const cTrialRegion kTempoShown = {"the tempo in its dialogue", 350, 110, 130, 14};
// A step of the tempo's up arrow.
constexpr float kTempoStep = 0.1f;
// A close is taken at the next frame and ends the program there: what it
// waits for (the job it stops, the project's save) holds that frame, not the
// next ones. These many frames after it only tell a close ignored.
constexpr int kCloseFrames = 20;
// The latest frame after the walk's last input a held close comes at: past
// the slides, fades and zooms an input starts, and the load it may start.
constexpr int kLatestCloseFrame = 90;
// The latest moment a close comes at in a round that runs free.
constexpr double kLatestCloseSeconds = 1.5;

bool IsAlertGrey(const cRGB& c) { return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }
bool IsButtonDark(const cRGB& c) { return c.r < 90 && c.g < 90 && c.b < 90; }
int CellCentreX(int slot) { return kCellLeft + int((slot + 0.5) * kCellWidth); }

// The files of a project's folder by name, as the round began.
using tFiles = std::map<std::string, std::string>;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

// A song file as its format gives it: the size it gives itself is its
// length, and its tempo follows the header.
struct cSong
{
    bool whole = false;
    float tempo = 0.0f;
};

cSong ReadSong(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    cSong song;
    const size_t tempoOffset = size_t(8 + SongFile::kReservedBytes);
    if (bytes.size() < tempoOffset + 4)
        return song;
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + SongFile::kSizeOffset, 4);
    std::memcpy(&song.tempo, bytes.data() + tempoOffset, 4);
    song.whole = size == bytes.size();
    return song;
}

// The auto-save as its manifest names it, each file as written.
bool AutoSaveIsWhole(const std::string& folder)
{
    cAutoSaveManifest manifest;
    if (!manifest.Read(folder) || manifest.files.empty())
        return false;
    for (const cManifestEntry& entry : manifest.files)
    {
        cManifestEntry found;
        if (!DescribeFile(folder + "/" + entry.name, found))
            return false;
        found.name = entry.name;
        if (!(found == entry))
            return false;
    }
    return true;
}

enum class eStart
{
    // The demo as installed.
    kLastSave,
    // The demo's song cut short beside a whole, newer auto-save and the save
    // before: the start offers "Auto Save" or "Save Before".
    kDamagedLastSave,
    // The start after one that answered that offer with the save before and
    // was closed: it tells that the save before opened in the damaged last
    // save's place, and the save before opens again.
    kAfterSaveBefore,
};

// What a round's model knows of the project when the close comes.
struct cModel
{
    // The tempo the user set and has not let go, if any.
    bool changed = false;
    float tempo = 0.0f;
    // A save the user asked for may have written the change as the last save.
    bool saveAsked = false;
};

class EditedCloseTrialTest : public cProgramTrial
{
protected:
    EditedCloseTrialTest() : cProgramTrial("edited-close-trial", "edited-close-trial"), mPrepared(mData + "-prepared")
    {
        mDiskAudio = false;
    }

    void TearDown() override
    {
        for (const auto& [start, folder] : mHomes)
            std::filesystem::remove_all(folder);
        cProgramTrial::TearDown();
    }

    std::string Project() const { return Documents(kProject); }

    // The data home a start of that kind begins from, made once: the
    // installed content with the demo the recent project, the help seen.
    const std::string& Home(eStart start)
    {
        auto found = mHomes.find(start);
        if (found != mHomes.end())
            return found->second;
        const std::string home = mPrepared + (start == eStart::kLastSave ? "-last-save" : "-damaged");
        namespace fs = std::filesystem;
        fs::remove_all(home);
        const std::string documents = home + "/Quilwright/Documents";
        EXPECT_TRUE(InstallDocuments(documents, kProject)) << "the installed content in " << documents;
        if (start == eStart::kDamagedLastSave)
            DamageTheLastSave(documents + "/" + kProject);
        return mHomes[start] = home;
    }

    // The save before and a newer auto-save beside the last save, as a close
    // writes one; then the last save's song cut short.
    static void DamageTheLastSave(const std::string& project)
    {
        namespace fs = std::filesystem;
        for (const std::string& document : kDocuments)
            fs::copy_file(project + "/" + document, project + "/" + document + ".bak");
        EXPECT_TRUE(WriteAutoSaveOverLastSave(project, kDocuments)) << "the auto-save in " << project;
        fs::resize_file(project + "/Package.sng", fs::file_size(project + "/Package.sng") / 2);
    }

    // A first start from the damaged last save, its offer answered with the
    // save before, its window closed: the home as that close left it.
    void PrepareHomeAfterSaveBefore()
    {
        namespace fs = std::filesystem;
        fs::remove_all(mData);
        fs::copy(Home(eStart::kDamagedLastSave), mData, fs::copy_options::recursive);
        mProgram = nullptr;
        std::unique_ptr<cProgram> program = LaunchProgram();
        ASSERT_FALSE(mWindow.empty()) << "no window: " << program->ErrorOutput();
        ASSERT_TRUE(WaitUntilShown([&](const cScreenshot& now) { return ShowsAlert(now); }) &&
                    HasTwoAnswers(StillShot("probe")))
            << "no offer of the auto-save";
        Log("  a first start: the save before, over the auto-save");
        TapStill(kMiddleButtonX, kButtonY);
        std::mt19937 draw;
        std::string last;
        ASSERT_TRUE(AnswerTheStart(draw, last));
        ASSERT_TRUE(SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow));
        ASSERT_TRUE(program->WaitForExit(kExitSeconds)) << "the first start's close did not end it";
        const std::string home = mPrepared + "-after-save-before";
        fs::remove_all(home);
        fs::copy(mData, home, fs::copy_options::recursive);
        mHomes[eStart::kAfterSaveBefore] = home;
    }

    // Every file of the project's folder by its path there: the saves, the
    // auto-saves and the kept versions.
    tFiles ProjectFiles() const { return ProgramStarts::FilesUnder(Project()); }

    // The answer that opens a save over an offered auto-save keeps the
    // auto-save aside: its documents lie in a kept version as they were, its
    // manifest become that version's record.
    bool KeptAside(const std::string& path, const std::string& bytes) const
    {
        constexpr char kSuffix[] = ".as";
        const std::string name = std::filesystem::path(path).filename().string();
        const size_t document = name.size() - (sizeof(kSuffix) - 1);
        const bool autoSaveFile = name.size() > document && name.compare(document, std::string::npos, kSuffix) == 0;
        std::error_code error;
        for (const auto& version : std::filesystem::directory_iterator(Project() + "/Kept", error))
        {
            if (name == kAutoSaveManifestName && std::filesystem::exists(version.path() / kSaveManifestName))
                return true;
            if (autoSaveFile && std::filesystem::exists(version.path() / name.substr(0, document)) &&
                ReadFile((version.path() / name.substr(0, document)).string()) == bytes)
                return true;
        }
        return false;
    }

    // Until a shot of the window shows what is waited for.
    [[nodiscard]] bool WaitUntilShown(const std::function<bool(const cScreenshot&)>& shown)
    {
        return WaitUntil(
            [&] {
                Settle();
                return shown(Shot("probe"));
            },
            kFirstStartSeconds);
    }
    // The main screen's menu button, where the start's cover is plain.
    static bool ShowsMainScreen(const cScreenshot& shot) { return !IsPlain(shot.Region(0, 0, 50, 30)); }

    // An alert standing, and whether it has two answers.
    bool ShowsAlert(const cScreenshot& shot) const { return IsAlertGrey(shot.At(kAlertBodyX, kAlertBodyY)); }
    bool HasTwoAnswers(const cScreenshot& shot) const { return IsButtonDark(shot.At(kMiddleFaceX, kFaceY)); }

    // An input for the program to take: given, then the screen waited on
    // until it stands still, so the next input meets what this one opened.
    void Give(const std::string& actions)
    {
        Input(actions);
        StillShot("probe");
    }
    std::string TapActions(int x, int y) const { return MoveTo(x, y) + " sleep 0.05 mousedown 1 sleep 0.1 mouseup 1"; }
    void TapStill(int x, int y) { Give(TapActions(x, y)); }

    // The start up to the main screen, each question it asks answered with
    // either answer; false where it never got there. The start's cover
    // stands still while a load runs, and a question that follows the load
    // (the notice that the save before opened) comes only once it is over:
    // each question is waited for until it or the main screen shows.
    [[nodiscard]] ::testing::AssertionResult AnswerTheStart(std::mt19937& draw, std::string& last)
    {
        for (int question = 0; question < 4; ++question)
        {
            if (!WaitUntilShown([&](const cScreenshot& now) { return ShowsAlert(now) || ShowsMainScreen(now); }))
                return ::testing::AssertionFailure()
                       << "neither a question nor the main screen showed; see " << KeepShot("covered");
            const cScreenshot shot = StillShot("probe");
            if (!ShowsAlert(shot))
                break;
            const bool left = HasTwoAnswers(shot) && draw() % 2 == 0;
            last = left ? "the start's question, its left answer" : "the start's question, its right answer";
            Log("  " + last);
            TapStill(left ? kMiddleButtonX : kRightButtonX, kButtonY);
        }
        if (!WaitUntilUncovered())
            return ::testing::AssertionFailure()
                   << "the main screen never showed past the start; see " << KeepShot("covered");
        return ::testing::AssertionSuccess();
    }

    // The tempo one step up, through its dialogue: one step of its arrow,
    // which repeats while held.
    [[nodiscard]] ::testing::AssertionResult ChangeTheTempo(cModel& model)
    {
        TapStill(kBPMX, kBarY);
        if (::testing::AssertionResult stepped = StepArrow(kTempoUpX, kTempoUpY, kTempoShown); !stepped)
            return stepped;
        model.changed = true;
        model.tempo += kTempoStep;
        TapStill(kTempoCloseX, kTempoCloseY);
        return ::testing::AssertionSuccess();
    }

    // An input of the walk: its name for the log, what leads up to it (the
    // menu an instrument is chosen in), taken and stood still, and its own
    // actions, after which the close may come.
    struct cStep
    {
        std::string name;
        std::vector<std::pair<int, int>> leadUp;
        std::pair<int, int> tap;
    };

    // A page: SONG, MIXER, MANAGE, or an instrument through the menu.
    static cStep PageStep(std::mt19937& draw)
    {
        switch (draw() % 4)
        {
        case 0:
            return {"SONG", {}, {kSongX, kBarY}};
        case 1:
            return {"MIXER", {}, {kMixerX, kBarY}};
        case 2:
            return {"MANAGE", {}, {kManageX, kBarY}};
        default:
        {
            const int slot = kFirstInstrument + int(draw() % kInstruments);
            return {"instrument " + std::to_string(slot), {{kMenuX, kBarY}}, {CellCentreX(slot), kCellY}};
        }
        }
    }

    void LeadUpTo(const cStep& step)
    {
        for (const auto& [x, y] : step.leadUp)
            TapStill(x, y);
    }

    // The song's tempo as the start opens it: the save before's where the
    // last save is damaged.
    float OpeningTempo() const
    {
        const cSong before = ReadSong(Project() + "/Package.sng.bak");
        return before.whole ? before.tempo : ReadSong(Project() + "/Package.sng").tempo;
    }

    // A start from a copy of the home, the project's files and its tempo as
    // it opens noted first.
    std::unique_ptr<cProgram> StartFrom(const std::string& home, tFiles& before, cModel& model)
    {
        namespace fs = std::filesystem;
        fs::remove_all(mData);
        fs::copy(home, mData, fs::copy_options::recursive);
        before = ProjectFiles();
        model.tempo = OpeningTempo();
        mProgram = nullptr;
        return LaunchProgram();
    }

    // One round from its seed; the log says what it does.
    void Round(uint32_t seed)
    {
        std::mt19937 draw(seed);
        const eStart start = draw() % 3 == 0 ? eStart::kDamagedLastSave : eStart::kLastSave;
        const bool free = draw() % 4 == 0;
        SCOPED_TRACE("round " + std::to_string(seed) + " (QUIL_CLOSE_SEED=" + std::to_string(seed) + " repeats it)");
        Log("round " + std::to_string(seed) + (start == eStart::kDamagedLastSave ? ": the last save damaged" : "") +
            (free ? ", the close at a moment of a program running free" : ""));
        tFiles before;
        cModel model;
        std::unique_ptr<cProgram> program = StartFrom(Home(start), before, model);
        ASSERT_FALSE(mWindow.empty()) << "no window: " << program->ErrorOutput();
        std::string last;
        ASSERT_TRUE(AnswerTheStart(draw, last));
        std::vector<cStep> walk;
        const int kind = start == eStart::kDamagedLastSave && draw() % 3 != 0 ? 2 + int(draw() % 4) : int(draw() % 6);
        if (kind == 0)
        {
            // A close after the start alone, its questions answered.
        }
        else if (kind == 1 && start == eStart::kLastSave)
        {
            // A close while a load of the project runs, nothing changed.
            TapStill(kManageX, kBarY);
            TapStill(kLoadX, kLoadY);
            walk.push_back({"the browser's Load", {}, {kBrowserLoadX, kBrowserLoadY}});
        }
        else
        {
            if (start == eStart::kLastSave && draw() % 3 == 0)
            {
                Log("  a load of the project, whole");
                TapStill(kManageX, kBarY);
                TapStill(kLoadX, kLoadY);
                TapStill(kBrowserLoadX, kBrowserLoadY);
                ASSERT_TRUE(WaitUntilUncovered());
            }
            Log("  the tempo one step up");
            ASSERT_TRUE(ChangeTheTempo(model));
            last = "the tempo's step";
            const int pages = int(draw() % 4);
            for (int page = 0; page < pages; ++page)
                walk.push_back(PageStep(draw));
            if (kind >= 4)
            {
                // The load's question about the changes, standing or
                // answered: Cancel keeps them unsaved, OK saves them.
                TapStill(kManageX, kBarY);
                walk.push_back({"the project page's Load, asking about the changes", {}, {kLoadX, kLoadY}});
                if (kind == 5)
                {
                    const bool save = draw() % 2 == 0;
                    model.saveAsked = save;
                    walk.push_back({save ? "the question's OK" : "the question's Cancel",
                                    {},
                                    {save ? kRightButtonX : kMiddleButtonX, kButtonY}});
                }
            }
        }
        for (size_t step = 0; step + 1 < walk.size(); ++step)
        {
            Log("  " + walk[step].name);
            LeadUpTo(walk[step]);
            TapStill(walk[step].tap.first, walk[step].tap.second);
        }
        if (!walk.empty())
        {
            last = walk.back().name;
            LeadUpTo(walk.back());
        }
        ASSERT_NO_FATAL_FAILURE(CloseAfter(draw, free, last, walk.empty() ? nullptr : &walk.back(), *program));
        ExpectEndedKeeping(*program, model, before);
    }

    // The start after one that opened the save before, its notice answered
    // and the tempo changed.
    void ChangeTheTempoAfterSaveBefore(std::unique_ptr<cProgram>& program, tFiles& before, cModel& model)
    {
        program = StartFrom(mHomes.at(eStart::kAfterSaveBefore), before, model);
        ASSERT_FALSE(mWindow.empty()) << "no window: " << program->ErrorOutput();
        std::mt19937 draw;
        std::string last;
        ASSERT_TRUE(AnswerTheStart(draw, last));
        ASSERT_TRUE(ChangeTheTempo(model));
    }

    // That start, SONG tapped, and the window closed the given count of
    // frames after the tap.
    void CloseAfterSongOnTheStartAfterSaveBefore(int frames)
    {
        SCOPED_TRACE("the close " + std::to_string(frames) + " frames after SONG");
        tFiles before;
        cModel model;
        std::unique_ptr<cProgram> program;
        ASSERT_NO_FATAL_FAILURE(ChangeTheTempoAfterSaveBefore(program, before, model));
        const cStep song = {"SONG", {}, {kSongX, kBarY}};
        ASSERT_NO_FATAL_FAILURE(HeldCloseAfter(frames, song.name, &song, *program));
        ExpectEndedKeeping(*program, model, before);
    }

    // That start, SONG tapped; then another program destroys the window, the
    // keyboard's focus and the pointer on it or elsewhere.
    void DestroyAfterSongOnTheStartAfterSaveBefore(bool focusElsewhere)
    {
        SCOPED_TRACE(focusElsewhere ? "the focus and the pointer elsewhere"
                                    : "the focus and the pointer on the window");
        tFiles before;
        cModel model;
        std::unique_ptr<cProgram> program;
        ASSERT_NO_FATAL_FAILURE(ChangeTheTempoAfterSaveBefore(program, before, model));
        TapStill(kSongX, kBarY);
        if (focusElsewhere)
        {
            ASSERT_TRUE(MoveFocusAndPointerOff(mDisplay.Name(), mDisplay.Authority()));
            StillShot("the focus elsewhere");
        }
        ASSERT_TRUE(DestroyWindowFromOutside(mDisplay.Name(), mDisplay.Authority(), mWindow))
            << "the window was gone before it was destroyed";
        ASSERT_NO_FATAL_FAILURE(ExpectEndedKeeping(*program, model, before));
        ExpectTheNextTwoStartsOfferTheAutoSave();
    }

    // Each of the next two starts offers the auto-save the close kept, with
    // both answers; a close at the offer writes nothing into the project.
    void ExpectTheNextTwoStartsOfferTheAutoSave()
    {
        const tFiles kept = ProjectFiles();
        for (int start = 1; start <= 2; ++start)
        {
            SCOPED_TRACE("the start " + std::to_string(start) + " after");
            mProgram = nullptr;
            std::unique_ptr<cProgram> program = LaunchProgram();
            ASSERT_FALSE(mWindow.empty()) << "no window: " << program->ErrorOutput();
            ASSERT_TRUE(WaitUntilShown([&](const cScreenshot& now) { return ShowsAlert(now); }) &&
                        HasTwoAnswers(StillShot("probe")))
                << "no offer of the auto-save; see " << KeepShot("no-offer");
            ASSERT_TRUE(SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow));
            ASSERT_TRUE(program->WaitForExit(kExitSeconds)) << "the close at the offer did not end the program";
            EXPECT_EQ(program->ExitStatus(), 0) << program->ErrorOutput();
            EXPECT_TRUE(ProjectFiles() == kept) << "the start wrote into the project";
        }
    }

    // The program ended by its close, with status 0 and the changes kept.
    void ExpectEndedKeeping(cProgram& program, const cModel& model, const tFiles& before) const
    {
        ASSERT_TRUE(program.WaitForExit(kExitSeconds))
            << "still running " << kExitSeconds << " s after its close: " << program.ErrorOutput();
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
        ExpectKept(model, before);
    }

    // The walk's last input, then the close: at a random frame after it, the
    // program held and let run a frame at a time, or at a random moment of
    // the program running free. Either way the program ends within
    // kCloseFrames of its frames.
    void CloseAfter(std::mt19937& draw, bool free, const std::string& last, const cStep* step, cProgram& program)
    {
        if (!free)
        {
            HeldCloseAfter(int(draw() % (kLatestCloseFrame + 1)), last, step, program);
            return;
        }
        const double seconds = std::uniform_real_distribution<double>(0.0, kLatestCloseSeconds)(draw);
        Log("  " + last + ", the close " + std::to_string(seconds) + " s after it, running free");
        if (step)
            Send("xdotool " + TapActions(step->tap.first, step->tap.second));
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ASSERT_TRUE(SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow))
            << "the window was gone before the close";
        int framesAfterTheClose = 0;
        while (framesAfterTheClose <= kCloseFrames && Frame())
            ++framesAfterTheClose;
        ExpectActedOn(framesAfterTheClose, program);
    }

    // The walk's last input, then the close the given count of frames after
    // it, the program held and let run a frame at a time.
    void HeldCloseAfter(int frames, const std::string& last, const cStep* step, cProgram& program)
    {
        Log("  " + last + ", the close " + std::to_string(frames) + " frames after it");
        int framesAfterTheClose = 0;
        {
            cHold hold(program);
            if (step)
                Send("xdotool " + TapActions(step->tap.first, step->tap.second));
            for (int frame = 0; frame < frames; ++frame)
                ASSERT_TRUE(Frame(&hold))
                    << NoFrame() << " " << frame << " frames after " << last << ", before the close";
            ASSERT_TRUE(SendWindowCloseMessage(mDisplay.Name(), mDisplay.Authority(), mWindow))
                << "the window was gone before the close";
            while (framesAfterTheClose <= kCloseFrames && Frame(&hold))
                ++framesAfterTheClose;
        }
        ExpectActedOn(framesAfterTheClose, program);
    }

    void ExpectActedOn(int framesAfterTheClose, cProgram& program)
    {
        if (framesAfterTheClose > kCloseFrames)
            FAIL() << "the close was not acted on: the program drew " << kCloseFrames
                   << " frames after it and runs on, "
                   << "its process " << program.ProcessId() << "; see " << KeepShot("still-running") << "\n"
                   << program.ErrorOutput();
    }

    // What the round changed is kept: a change the user did not let go is in
    // the auto-save the close wrote, a folder of its own, whole (or in the
    // last save, where the user asked for a save); a round that changed
    // nothing leaves the project's saves as they were, but for an auto-save
    // its answer kept aside, and its close writes no auto-save.
    void ExpectKept(const cModel& model, const tFiles& before) const
    {
        const std::string folder = Project();
        if (!model.changed)
        {
            const tFiles now = ProjectFiles();
            for (const auto& [name, bytes] : before)
            {
                const auto found = now.find(name);
                EXPECT_TRUE((found != now.end() && found->second == bytes) ||
                            (found == now.end() && KeptAside(name, bytes)))
                    << name << " was changed or removed";
            }
            for (const auto& [name, bytes] : now)
                EXPECT_TRUE(before.count(name) || name.rfind(AutoSaveSlots::kFolderName, 0) != 0)
                    << "a close without a change wrote an auto-save: " << name;
            return;
        }
        const std::string autoSave = AutoSaveSlots::SlotOf(folder);
        const bool autoSaveWhole = !autoSave.empty() && AutoSaveIsWhole(autoSave);
        const cSong autoSaved = ReadSong(autoSave + "/Package.sng.as");
        const bool inAutoSave = autoSaveWhole && autoSaved.whole && std::abs(autoSaved.tempo - model.tempo) < 0.01f;
        const cSong saved = ReadSong(folder + "/Package.sng");
        const bool inLastSave = model.saveAsked && saved.whole && std::abs(saved.tempo - model.tempo) < 0.01f;
        EXPECT_TRUE(inAutoSave || inLastSave)
            << "the tempo set, " << model.tempo << ", is kept nowhere: the auto-save "
            << (autoSaveWhole ? "is whole" : "is not whole or missing") << " and holds " << autoSaved.tempo
            << ", the last save holds " << saved.tempo << (saved.whole ? "" : " (not whole)");
    }

    const std::string mPrepared;
    std::map<eStart, std::string> mHomes;
};

// The rounds of a test: from QUIL_CLOSE_SEED alone, or each from a seed of
// its own, as many as QUIL_CLOSE_ROUNDS asks or else the number given.
std::vector<uint32_t> RoundSeeds(int rounds)
{
    if (const char* seed = std::getenv("QUIL_CLOSE_SEED"))
        return {uint32_t(std::strtoul(seed, nullptr, 10))};
    if (const char* asked = std::getenv("QUIL_CLOSE_ROUNDS"))
        rounds = std::max(1, std::atoi(asked));
    std::mt19937 draw(std::random_device{}());
    std::vector<uint32_t> seeds;
    for (int round = 0; round < rounds; ++round)
        seeds.push_back(draw());
    return seeds;
}
} // namespace EditedCloseTrial

using EditedCloseTrial::EditedCloseTrialTest;

TEST_F(EditedCloseTrialTest, AWindowCloseAfterPageChangesLoadsAndQuestionsEndsTheProgramAndKeepsTheChanges)
{
    for (const uint32_t seed : EditedCloseTrial::RoundSeeds(8))
        ASSERT_NO_FATAL_FAILURE(Round(seed));
}

// Another program destroys the window, as a tool that destroys windows does
// where the desktop's close asks: the program ends with status 0 and keeps
// the change, which the next two starts offer. Before, the next request the program made on the window (SDL's
// on the focus leaving it, a frame's drawing) met an error, and Xlib's answer
// ended the program at once, nothing kept; where it made none (the focus
// elsewhere, nothing new to draw), it ran on with no window and its project
// held, until a SIGTERM closed it (DestroyedWindowTrialTest holds that case
// with a stand-in that draws nothing new).
TEST_F(EditedCloseTrialTest, AWindowDestroyedByAnotherProgramEndsTheProgramAndKeepsTheChange)
{
    ASSERT_NO_FATAL_FAILURE(PrepareHomeAfterSaveBefore());
    for (const bool focusElsewhere : {false, true})
        ASSERT_NO_FATAL_FAILURE(DestroyAfterSongOnTheStartAfterSaveBefore(focusElsewhere));
}

// The same under a window manager, as a user's desktop has one: it frames
// the window, and maps it and lets it go as the program shows and hides it.
TEST_F(EditedCloseTrialTest,
       AWindowCloseUnderAWindowManagerAfterPageChangesLoadsAndQuestionsEndsTheProgramAndKeepsTheChanges)
{
    const cWindowManager manager(mDisplay);
    ASSERT_TRUE(manager.Error().empty()) << manager.Error();
    for (const uint32_t seed : EditedCloseTrial::RoundSeeds(8))
        ASSERT_NO_FATAL_FAILURE(Round(seed));
}

// The start after one that opened the save before in a damaged last save's
// place: the tempo changed, SONG tapped, and the window closed at frames
// spread over the page's slide and the second after it.
TEST_F(EditedCloseTrialTest, AWindowCloseAfterSongOnTheStartAfterTheSaveBeforeOpenedEndsTheProgramAndKeepsTheChange)
{
    ASSERT_NO_FATAL_FAILURE(PrepareHomeAfterSaveBefore());
    constexpr int kLatest = EditedCloseTrial::kLatestCloseFrame;
    for (int frames = 0; frames <= kLatest; frames += kLatest / 9)
        ASSERT_NO_FATAL_FAILURE(CloseAfterSongOnTheStartAfterSaveBefore(frames));
}
