/*
 * Drives two setup pages, the debug page and the Dockline page, through taps and frames and checks
 * what they draw, change and ask for. The debug page hands its browsing to a chooser installed by
 * the test, which stores the request and the completion delegate; the test later plays the user's
 * answer by invoking that delegate. A chosen SoundFont then runs through a load job, whose failure
 * comes back as an alert on the main screen. The Dockline page needs no main screen, so its title
 * is read from the fixture's recording status bar.
 */
#include "SetupFixture.h"

#include <string>

#include "app/MainUI.h"
#include "app/SetupPanelDebug.h"
#include "app/WidgetStatusBar.h"
#include "app/SetupPanelDockline.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetProgress.h"

namespace
{
// The shared file browser as the debug page asks it.
class cRecordingChooser : public cSetupPanelDebug::cFileChooser
{
public:
    void Browse(const cSetupPanelDebug::cBrowseRequest& request, const cDelegate& done) override
    {
        // Nothing completes here, so a test can look at the page while its browse is still open.
        requests.push_back(request);
        completion = done;
    }
    // Needs an earlier Browse, since the delegate to invoke comes from there; it answers the
    // latest request.
    void Finish(int32_t result, const char* path) { completion.Invoke(result, path); }

    std::vector<cSetupPanelDebug::cBrowseRequest> requests;
    cDelegate completion;
};

class SetupPanelDebugTest : public SetupFixture
{
protected:
    void SetUp() override
    {
        // The chooser and the main screen are in place before the page is made, and the frame
        // afterwards lays the page out so its buttons have rectangles to tap.
        cSetupPanelDebug::SetFileChooser(&chooser);
        ui = std::make_unique<cMainUI>();
        page = Place(new cSetupPanelDebug(), {10.0f, 20.0f, 630.0f, 470.0f});
        Frame();
    }
    void TearDown() override
    {
        // Takes the chooser away while it still exists, and removes the page while the main screen
        // it reports to is still there. The widget manager goes later, in the fixture's
        // destructor.
        cSetupPanelDebug::SetFileChooser(nullptr);
        root->RemoveChild(page);
        ui.reset();
    }
    // Reads the main screen's own status bar, not the fixture's recording one.
    const char* Title() const { return ui->GetStatusBar()->GetTitleText().CStr(); }
    void Press(int32_t tag)
    {
        TapButton(page->GetButton(tag));
        Frame();
    }

    cRecordingChooser chooser;
    std::unique_ptr<cMainUI> ui;
    cSetupPanelDebug* page = nullptr;
};

TEST_F(SetupPanelDebugTest, FiveButtonsAtTheirPlacesFromThePagesCorner)
{
    const float width = gTex8888AtlasTable[18].width, height = gTex8888AtlasTable[12].height;
    // Offsets count from the page's corner at (10, 20), so "Note kill" at 35, 50 is expected at
    // 45, 70 on the screen. Columns lie 130 apart and rows 65 apart.
    const struct
    {
        int32_t tag;
        const char* label;
        float x, y;
    } buttons[] = {{cSetupPanelDebug::kNoteKill, "Note kill", 35, 50},
                   {cSetupPanelDebug::kProfiler, "Profiler", 35, 115},
                   {cSetupPanelDebug::kSamples, "Samples", 35, 180},
                   {cSetupPanelDebug::kFiles, "Files", 165, 50},
                   {cSetupPanelDebug::kSoundFont, "SoundFont", 165, 115}};
    for (const auto& b : buttons)
    {
        const cRect& rect = page->GetButton(b.tag)->GetRect();
        EXPECT_STREQ(page->GetButton(b.tag)->GetName(), b.label);
        EXPECT_FLOAT_EQ(rect.xMin, 10.0f + b.x) << b.label;
        EXPECT_FLOAT_EQ(rect.yMin, 20.0f + b.y) << b.label;
        EXPECT_FLOAT_EQ(rect.xMax - rect.xMin, width) << b.label;
        EXPECT_FLOAT_EQ(rect.yMax - rect.yMin, height) << b.label;
    }
    EXPECT_STREQ(Title(), "Debug Settings");
}

TEST_F(SetupPanelDebugTest, WithoutAProjectTheButtonsDoNothing)
{
    // The engine has no project list until OpenProject is called, so each tag is pressed in that
    // state.
    for (int32_t tag = 0; tag < cSetupPanelDebug::kButtonCount; ++tag)
        Press(tag);
    EXPECT_FALSE(gSettings.debug);
    EXPECT_EQ(page->GetButton(cSetupPanelDebug::kProfiler)->value, 0);
    EXPECT_TRUE(chooser.requests.empty());
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseIdle);
}

TEST_F(SetupPanelDebugTest, TheButtonsProfileSilenceAndBrowse)
{
    engine.OpenProject();
    Press(cSetupPanelDebug::kProfiler);
    EXPECT_TRUE(gSettings.debug);
    Press(cSetupPanelDebug::kProfiler);
    EXPECT_FALSE(gSettings.debug);

    auto* synth = dynamic_cast<ProjectTest::cStandInInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(2));
    ASSERT_NE(synth, nullptr);
    Press(cSetupPanelDebug::kNoteKill);
    EXPECT_EQ(synth->lastAllNotesOff, 1);
    Press(cSetupPanelDebug::kSamples);

    Press(cSetupPanelDebug::kFiles);
    // A count of one also shows that the Samples button, pressed just before, opened no browser.
    ASSERT_EQ(chooser.requests.size(), 1u);
    const cSetupPanelDebug::cBrowseRequest files = chooser.requests[0];
    EXPECT_STREQ(files.title, "File Browser");
    EXPECT_STREQ(files.rootFolder, "");
    EXPECT_STREQ(files.startFolder, "");
    EXPECT_STREQ(files.fileType, "");
    EXPECT_EQ(files.flags, 0x21);
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseFiles);
    // The same empty answer ends differently by kind: a plain browse goes to done, while a
    // SoundFont browse without a choice goes back to idle and starts no load.
    chooser.Finish(0, "");
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseDone) << "a finished plain browse";

    Press(cSetupPanelDebug::kSoundFont);
    ASSERT_EQ(chooser.requests.size(), 2u);
    const cSetupPanelDebug::cBrowseRequest soundFont = chooser.requests[1];
    EXPECT_STREQ(soundFont.title, "Load SoundFont");
    EXPECT_STREQ(soundFont.rootFolder, "User");
    EXPECT_STREQ(soundFont.startFolder, "User/SoundFonts");
    EXPECT_STREQ(soundFont.fileType, "sf2");
    EXPECT_EQ(soundFont.fileIcon, &gTex8888AtlasTable[461]);
    EXPECT_EQ(soundFont.flags, 0x21);
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseSoundFont);
    chooser.Finish(0, "");
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseIdle) << "closed without a choice";
    EXPECT_FALSE(ui->GetProgress()->IsShown());
}

// Nothing reads the file, so the load says it failed, naming the file.
TEST_F(SetupPanelDebugTest, AChosenSoundFontReportsThatItCannotBeLoaded)
{
    engine.OpenProject();
    Press(cSetupPanelDebug::kSoundFont);
    chooser.Finish(cSetupPanelDebug::kBrowserResultChosen, "User/SoundFonts/Grand Piano.sf2");
    cWidgetAlert* alert = ui->GetAlert();
    // The progress shows as soon as the choice is delivered, before another frame runs; three
    // frames are then enough for the load to end and hide it.
    EXPECT_TRUE(ui->GetProgress()->IsShown());
    Frame(3);
    EXPECT_FALSE(ui->GetProgress()->IsShown());
    EXPECT_STREQ(ui->GetStatusBar()->GetMessageText(), "") << "no success message";
    ASSERT_TRUE(alert->IsShown());
    // The alert names only the last part of the path, so "User/SoundFonts/Grand Piano.sf2" becomes
    // 'Grand Piano.sf2'.
    EXPECT_STREQ(alert->GetName(), "Failed to load soundfont 'Grand Piano.sf2'");
    EXPECT_STREQ(alert->secondLine.CStr(), "SoundFont files can't be read here.");
    EXPECT_NE(alert->GetButtonIcon(kAlertOK), nullptr);
    // The buttons are judged only after more frames, with just OK expected, as there is nothing to
    // decide.
    Frame(20);
    EXPECT_TRUE(alert->GetButton(kAlertOK)->IsVisible());
    EXPECT_FALSE(alert->GetButton(kAlertNo)->IsVisible());
    EXPECT_EQ(page->GetBrowseState(), cSetupPanelDebug::kBrowseIdle);
}

TEST_F(SetupPanelDebugTest, TheLoadJobAloneFailsWithItsReason)
{
    // Run directly, without a page or the queue's frames, the job must still leave its result in
    // its own fields. The error text is the one the alert shows as its second line.
    cSetupPanelDebug::cLoadSoundFont job(nullptr, "User/SoundFonts/Strings.sf2");
    JobQueue::RunJob(&job, nullptr);
    EXPECT_FALSE(job.success);
    EXPECT_STREQ(job.errorText.CStr(), "SoundFont files can't be read here.");
    EXPECT_STREQ(job.path.CStr(), "User/SoundFonts/Strings.sf2");
}

// ----------------------------------------------------------- companion page

class SetupPanelDocklineTest : public SetupFixture
{
};

TEST_F(SetupPanelDocklineTest, ItExplainsTheDesktopWithAnInertButtonAndItsLightsOff)
{
    // Placed at the origin and as large as the screen, so page offsets and screen positions are
    // the same.
    cSetupPanelDockline* page = Place(new cSetupPanelDockline(), {0.0f, 0.0f, kScreenWidth, kScreenHeight});
    Frame();
    Frame();
    EXPECT_EQ(host.title, "Dockline Server");
    cWidgetButton* enable = page->GetEnableButton();
    EXPECT_FALSE(enable->IsEnabled());
    EXPECT_STREQ(enable->GetName(), "Enable");
    // A disabled button must ignore the tap, so its value stays 0.
    TapButton(enable);
    Frame();
    EXPECT_EQ(enable->value, 0);

    // The button's top lies two and a half line spacings below 30. With a text size of 10, for
    // example, the spacing would be 20 and the top 30 + 20 + 30 = 80.
    const float lineSpacing = 2.0f * GetTextSize(kTextSizeToggle);
    const cRect& button = enable->GetRect();
    EXPECT_FLOAT_EQ(button.xMin, 20.0f);
    EXPECT_FLOAT_EQ(button.yMin, 30.0f + lineSpacing + 1.5f * lineSpacing);
    EXPECT_FLOAT_EQ(button.xMax - button.xMin, gTex8888AtlasTable[12].width);
    EXPECT_FLOAT_EQ(button.yMax - button.yMin, gTex8888AtlasTable[14].height);
    const cRect& picture = page->GetPicture().drawRect;
    EXPECT_FLOAT_EQ(picture.xMin, button.xMax + 20.0f);

    // There is no other version of the program to send the user to.
    for (const char* line : {"files to/from Quilwright.", "Status : Wi-Fi transfer is not available in this version",
                             "the 'Open Folder...' button located on Quilwright's file dialogue."})
        EXPECT_TRUE(Drew(line)) << line;
    // Three unlit lights beside the picture, none lit: there is no address.
    for (int unlit : {413, 415, 411})
    {
        // Stops the test when a light is missing, because the next line indexes the first quad.
        // Each light is centred 14 to the right of the picture.
        ASSERT_EQ(QuadsOf(unlit).size(), 1u) << unlit;
        EXPECT_FLOAT_EQ((QuadsOf(unlit)[0].rect.xMin + QuadsOf(unlit)[0].rect.xMax) * 0.5f, picture.xMax + 14.0f);
    }
    for (int lit : {419, 421, 417})
        EXPECT_TRUE(QuadsOf(lit).empty()) << lit;
}
} // namespace
