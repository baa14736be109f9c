/*
 * Checks the pasteboard and its page, the browser's copy and paste actions, the share page with
 * its waiting job, and the web-view popup. The tests call handlers or tap buttons, run frames,
 * then read back names, label texts and states. The page and share fixtures plug their widgets
 * into one kind of host, whose getters return them and whose recorded alert is read through Lines.
 * Fixtures create widgets with new and give them up with Release in their destructors, after
 * closing whatever a test left open. Receivers bound through cDelegate store what they were told,
 * so a test can also check that nothing was reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BrowserFixture.h"
#include "HeldElsewhere.h"
#include "platform/DeviceServices.h"
#include "platform/WebViewService.h"
#include "project/FileList.h"
#include "project/Pasteboard.h"
#include "project/ui/WidgetCloudShare.h"
#include "project/ui/WidgetPasteboard.h"
#include "project/ui/WidgetWebViewPopup.h"
#include "render/DrawList.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetList.h"
#include "ui/WidgetSpinButton.h"

namespace ProjectTest
{
namespace
{
// The browser host with the pasteboard's dialogues, as the main UI gives them.
class cPasteboardHost : public cRecordingBrowserHost
{
public:
    cWidgetFileBrowser* GetFileBrowser() override { return browser; }
    cWidgetPasteboard* GetPasteboardPage() override { return page; }
    cWidgetWebViewPopup* GetWebViewPopup() override { return popup; }

    // Borrowed pointers, null until a fixture fills them in: the page tests set browser and page,
    // the share tests browser and popup. The host never releases them.
    cWidgetFileBrowser* browser = nullptr;
    cWidgetPasteboard* page = nullptr;
    cWidgetWebViewPopup* popup = nullptr;
};

// A WAV file of the given rate and depth, mono, a few frames long.
void WriteWavOf(const std::string& path, uint32_t rate, uint16_t bits)
{
    // RIFF numbers are stored low byte first, so le32 of 44100 (0xAC44) gives the bytes 44 AC 00
    // 00.
    auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    // With one channel a frame is one sample: 2 bytes at 16 bits, 3 at 24. Sixteen silent frames
    // therefore take 32 or 48 bytes, both even, so the data chunk needs no padding byte.
    const uint16_t align = uint16_t(bits / 8);
    const std::string data(size_t(align) * 16, '\0');
    // The fields add up to the 16 bytes announced as the chunk's size: PCM tag, one channel, rate,
    // bytes per second, frame size and bits per sample.
    const std::string format = le16(1) + le16(1) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    const std::string chunks = "fmt " + le32(16) + format + "data" + le32(uint32_t(data.size())) + data;
    // The RIFF size leaves out its own 8-byte header but counts the word WAVE. At 16 bits that is
    // 4 + 24 for the format chunk + 40 for the data chunk = 68.
    WriteText(path, "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks);
}

TEST(PasteboardModelTest, HoldsItsFourteenPlaceholderClipsAndAnswersAtOnce)
{
    cPasteboard pasteboard;
    EXPECT_EQ(cPasteboard::GetInstance(), &pasteboard);
    // Refreshing twice must not pile up entries: the count below is still 14, not 28.
    pasteboard.Refresh();
    pasteboard.Refresh();
    ASSERT_EQ(pasteboard.GetEntryCount(), 14);
    for (int32_t i = 0; i < 14; ++i)
    {
        const cPasteboard::cEntry* entry = pasteboard.GetEntry(i);
        EXPECT_EQ(std::string(entry->sender.CStr()), "Sender name " + std::to_string(i + 1));
        EXPECT_EQ(std::string(entry->fileName.CStr()), "SomeWav" + std::to_string(i + 1) + ".wav");
        EXPECT_STREQ(entry->displayName.CStr(), entry->fileName.CStr());
        EXPECT_STREQ(entry->description.CStr(), "00:00, Stereo, 176BPM");
        EXPECT_EQ(entry->kind, 2);
    }
    EXPECT_EQ(pasteboard.GetEntry(14), nullptr);

    // Receiver for both callbacks. It copies the fields out during the call, so the checks
    // afterwards do not depend on how long the result objects live.
    struct cCalls
    {
        intptr_t OnCopy(const cPasteboard::cCopyResult* result)
        {
            copies.push_back({result->filesAdded, result->firstPath, result->cancelled});
            return 0;
        }
        intptr_t OnPaste(const cPasteboard::cPasteResult* result)
        {
            pastes.push_back({result->requested, result->pasted, result->truncated});
            return 0;
        }
        struct cCopy
        {
            int32_t added;
            std::string path;
            bool cancelled;
        };
        std::vector<cCopy> copies;
        std::vector<std::vector<int32_t>> pastes;
    } calls;

    cFileList empty;
    // An empty list is turned down with false and no callback. A list of one file returns true,
    // and the callback has already run by then, naming the file but reporting 0 added.
    EXPECT_FALSE(pasteboard.AddFile(empty, cDelegate(&calls, &cCalls::OnCopy)));
    EXPECT_TRUE(calls.copies.empty());
    cFileList one;
    one.Add("/somewhere/kick.wav");
    EXPECT_TRUE(pasteboard.AddFile(one, cDelegate(&calls, &cCalls::OnCopy)));
    ASSERT_EQ(calls.copies.size(), 1u);
    EXPECT_EQ(calls.copies[0].added, 0);
    EXPECT_EQ(calls.copies[0].path, "/somewhere/kick.wav");
    EXPECT_FALSE(calls.copies[0].cancelled);

    cPasteboard::cPasteRequest request;
    for (int32_t i = 0; i < 3; ++i)
        request.Add(pasteboard.GetEntry(i));
    // A null entry is not counted: four calls to Add lead to a result of 3 requested, 0 pasted and
    // 0 truncated.
    request.Add(nullptr);
    pasteboard.Paste(request, "User/Samples", cDelegate(&calls, &cCalls::OnPaste));
    EXPECT_EQ(calls.pastes, (std::vector<std::vector<int32_t>>{{3, 0, 0}}));
    cPasteboard::cPasteRequest full;
    // The last round adds entry 14 % 14 = 0 a second time, and the request still holds 14.
    for (int32_t i = 0; i < 15; ++i)
        full.Add(pasteboard.GetEntry(i % 14));
    EXPECT_EQ(full.GetCount(), 14);
}

// Fixture with a host, page and browser of its own beside what BrowserFixture provides. The page
// reports its end to OnPageDone, which stores it in done, so an empty done means that the page has
// not reported yet.
class PasteboardPageTest : public BrowserFixture
{
protected:
    PasteboardPageTest()
    {
        page = new cWidgetPasteboard(&pages);
        pages.page = page;
        pagesBrowser = new cWidgetFileBrowser(&pages);
        pages.browser = pagesBrowser;
    }
    // Tests may end with the alert or the page still open, so both are closed if shown before the
    // widgets are released. All this runs before the members are destroyed, while the host the
    // widgets were given still exists.
    ~PasteboardPageTest() override
    {
        if (pages.alert->IsShown())
            pages.alert->Hide();
        if (page->IsShown())
            page->OnDismiss(1);
        pagesBrowser->Close();
        pagesBrowser->Release();
        page->Release();
    }

    // Answers the alert with a real tap at the centre of the button's rectangle. The frames before
    // it let the alert settle so that the rectangle is final; those after it let the answer take
    // effect. The ASSERT returns from this helper alone, so the calling test goes on after a
    // failure here.
    void AnswerAlertOf(int32_t button)
    {
        ASSERT_TRUE(pages.alert->IsShown());
        Frame(30);
        const cRect& rect = pages.alert->GetButton(button)->GetRect();
        Tap(1, (rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f);
        Frame(30);
    }

public:
    // Public because the tests are derived classes that name it as
    // &PasteboardPageTest::OnPageDone, which C++ does not allow for a protected member. The entry
    // is the result and the name joined, so result 0 with an empty name gives "0:".
    intptr_t OnPageDone(int32_t result, const char* name)
    {
        done.push_back(std::to_string(result) + ":" + name);
        return 0;
    }

protected:
    void Open(const char* folder)
    {
        page->SetTargetFolder(folder);
        page->Show(cDelegate(this, &PasteboardPageTest::OnPageDone));
        Frame(30);
    }

    // Adds to the selection and never clears it, so rows from an earlier call stay selected. An
    // index past the last row is silently passed over.
    void SelectRows(std::vector<int32_t> rows)
    {
        int32_t index = 0;
        for (const cWidgetPasteboard::cRow* row = page->GetFileRows().GetHead(); row; row = row->next, ++index)
            for (int32_t wanted : rows)
                if (wanted == index)
                    const_cast<cWidgetPasteboard::cRow*>(row)->flags |= cWidgetList::kItemSelected;
    }

    // Joins the alert's two lines with " / ". An empty second line still leaves the separator,
    // which is why some expected texts end in "/ ".
    std::string Lines() const
    {
        return std::string(pages.alert->firstLine.CStr()) + " / " + pages.alert->secondLine.CStr();
    }

    cPasteboard pasteboard;
    cPasteboardHost pages;
    cWidgetPasteboard* page = nullptr;
    cWidgetFileBrowser* pagesBrowser = nullptr;
    std::vector<std::string> done;
};

TEST_F(PasteboardPageTest, ListsTheClipsAndAsksBeforeAPasteThatPastesNothing)
{
    Open("User/Samples");
    EXPECT_TRUE(page->IsShown());
    EXPECT_STREQ(page->GetName(), "Pasteboard (14 items)");
    EXPECT_EQ(page->GetList()->CountRows(), 14);
    EXPECT_TRUE(page->GetButton(cWidgetPasteboard::kButtonPaste)->IsEnabled());
    EXPECT_FALSE(page->GetButton(cWidgetPasteboard::kButtonClear)->IsVisible());

    // With no row selected the button stays enabled, but pressing it asks nothing.
    page->OnButton(cWidgetPasteboard::kButtonPaste);
    EXPECT_FALSE(pages.alert->IsShown());

    // Indexes start at 0, so row 2 is SomeWav3.wav. A single file is asked about by name, several
    // by their number, and the folder by the last part of its path.
    SelectRows({2});
    page->OnButton(cWidgetPasteboard::kButtonPaste);
    ASSERT_TRUE(pages.alert->IsShown());
    EXPECT_STREQ(pages.alert->GetName(), "Confirm Paste");
    EXPECT_EQ(Lines(), "Do you want to paste 'SomeWav3.wav' to / the 'Samples' folder?");
    pages.alert->Hide();
    Frame(30);

    // Hiding the alert without an answer left row 2 selected, so rows 0, 2 and 5 make the 3 files
    // asked about.
    SelectRows({0, 5});
    page->OnButton(cWidgetPasteboard::kButtonPaste);
    EXPECT_EQ(Lines(), "Do you want to paste 3 files to / the 'Samples' folder?");
    AnswerAlertOf(kAlertOK);
    ASSERT_TRUE(pages.alert->IsShown());
    EXPECT_STREQ(pages.alert->GetName(), "Paste Failed");
    EXPECT_EQ(Lines(), "No files were pasted. / ");
    EXPECT_TRUE(page->IsShown());
    // A failed paste keeps the page open and sends no report to its delegate.
    EXPECT_TRUE(done.empty());
}

TEST_F(PasteboardPageTest, AReadOnlyTargetRefusesThePaste)
{
    pages.protections["User/VRX Banks/Default Kit"] = 4;
    Open("User/VRX Banks/Default Kit");
    SelectRows({0});
    page->OnButton(cWidgetPasteboard::kButtonPaste);
    // The refusal comes in place of the confirmation, and it quotes the whole target path where
    // the confirmation quotes just the last folder.
    ASSERT_TRUE(pages.alert->IsShown());
    EXPECT_STREQ(pages.alert->GetName(), "Paste Files");
    EXPECT_EQ(Lines(), "Cannot paste to 'User/VRX Banks/Default Kit'. / This folder is read only.");
}

TEST_F(PasteboardPageTest, TheAppsTabIsEmptyAndTheFilesTabStaysPut)
{
    Open("User/Samples");
    // Pressing the tab already shown must leave the 14 rows alone, neither emptying nor doubling
    // them.
    page->OnButton(cWidgetPasteboard::kButtonFiles);
    EXPECT_EQ(page->GetTab(), cWidgetPasteboard::kTabFiles);
    EXPECT_EQ(page->GetFileRows().GetCount(), 14);
    page->OnButton(cWidgetPasteboard::kButtonApps);
    Frame();
    EXPECT_STREQ(page->GetName(), "Compatible Apps");
    EXPECT_EQ(page->GetList()->CountRows(), 0);
    // One button serves both tabs and is merely renamed, so this pointer stays good when the page
    // goes back to its files.
    cWidgetButton* paste = page->GetButton(cWidgetPasteboard::kButtonPaste);
    EXPECT_FALSE(paste->IsEnabled());
    EXPECT_STREQ(paste->GetName(), "Launch");
    EXPECT_FALSE(page->GetButton(cWidgetPasteboard::kButtonAudition)->IsEnabled());
    page->OnButton(cWidgetPasteboard::kButtonFiles);
    EXPECT_STREQ(page->GetName(), "Pasteboard (14 items)");
    EXPECT_STREQ(paste->GetName(), "Paste");
}

TEST_F(PasteboardPageTest, DismissingReportsNothingPastedAndLeaves)
{
    Open("User/Samples");
    page->OnDismiss(1);
    Frame(30);
    EXPECT_FALSE(page->IsShown());
    // Exactly one report is expected, with result 0 and no name.
    EXPECT_EQ(done, (std::vector<std::string>{"0:"}));
}

// The page pops no clip rectangle it did not push, however often it is drawn.
TEST_F(PasteboardPageTest, DrawingLeavesTheClipStackAsItFoundIt)
{
    Open("User/Samples");
    cDrawList& list = *manager->GetDrawList();
    list.Begin();
    // An outer rectangle gives a stray pop something to remove, so an unmatched pop or push in
    // Draw would change the count. The page is also shown again while open, to cover drawing
    // straight after a repeated Show.
    list.PushClipRect({0.0f, 0.0f, 500.0f, 500.0f});
    const int before = renderer.clipStack.Count();
    page->Show(cDelegate(this, &PasteboardPageTest::OnPageDone));
    page->Draw(list);
    page->Draw(list);
    EXPECT_EQ(renderer.clipStack.Count(), before);
    list.PopClipRect();
    list.End();
}

// The browser's two pasteboard actions, which no button carries.
TEST_F(PasteboardPageTest, TheBrowserOffersOnlyCdQualitySamplesAndOpensThePageOnItsFolder)
{
    // Each of the first two files breaks one rule: hi.wav has the wrong rate at the right depth,
    // deep.wav the right rate at the wrong depth. The third meets both.
    WriteWavOf(Native("User/Samples/hi.wav"), 48000, 16);
    WriteWavOf(Native("User/Samples/deep.wav"), 44100, 24);
    WriteWavOf(Native("User/Samples/x.wav"), 44100, 16);
    pagesBrowser->Reset();
    pagesBrowser->SetName("Load Sample");
    pagesBrowser->rootFolder = "User";
    pagesBrowser->path = "User/Samples";
    pagesBrowser->AddFileType("wav", nullptr);
    pagesBrowser->Show(0x19, cDelegate());
    Frame(30);
    for (const char* refused : {"hi.wav", "deep.wav"})
    {
        ASSERT_TRUE(pagesBrowser->SelectByName(refused));
        pagesBrowser->OnButton(cWidgetFileBrowser::kButtonCopyToPasteboard, nullptr);
        ASSERT_TRUE(pages.alert->IsShown()) << refused;
        EXPECT_STREQ(pages.alert->GetName(), "Copy to Pasteboard");
        EXPECT_EQ(Lines(), "The pasteboard only supports 44.1kHz 16 bit samples / ");
        pages.alert->Hide();
        Frame(30);
    }
    ASSERT_TRUE(pagesBrowser->SelectByName("x.wav"));
    pagesBrowser->OnButton(cWidgetFileBrowser::kButtonCopyToPasteboard, nullptr);
    ASSERT_TRUE(pages.alert->IsShown());
    // A different title shows that x.wav got past the format check and that it was the copy itself
    // that failed.
    EXPECT_STREQ(pages.alert->GetName(), "Copy Failed");
    EXPECT_EQ(Lines(), "Couldn't copy 'x.wav' to the pasteboard / ");
    pages.alert->Hide();
    Frame(30);

    pagesBrowser->OnButton(cWidgetFileBrowser::kButtonPasteFromPasteboard, nullptr);
    Frame(30);
    EXPECT_TRUE(page->IsShown());
    EXPECT_STREQ(page->GetTargetFolder(), "User/Samples");
}

// The browser's two acts that write into the folder shown, a new folder and
// a paste, are refused inside a project another window has open, or a folder
// inside it, in the words of every refusal of that project, and nothing is
// made nor the page opened; in a folder that only holds the project they go
// on, and so they do everywhere where the folder's kind gives no lock, as
// nothing tells of the other window.
TEST_F(PasteboardPageTest, ANewFolderOrAPasteInsideAProjectAnotherWindowHasOpenIsRefusedInTheBrowsersWords)
{
    Touch("User/Projects/K.prj/Package.prj", "K's save");
    Folder("User/Projects/K.prj/Samples");
    cHeldElsewhere held("User/Projects/K.prj");
    // Both lambdas perform the act and return whether it went through: this one by looking for the
    // new folder on disk, the next by whether the page opened on the folder shown.
    const auto newFolder = [&](const std::string& folder) {
        pagesBrowser->OnButton(cWidgetFileBrowser::kButtonNewFolder, nullptr);
        pages.Enter("Stems");
        return Exists(folder + "/Stems");
    };
    const auto paste = [&](const std::string& folder) {
        pagesBrowser->OnButton(cWidgetFileBrowser::kButtonPasteFromPasteboard, nullptr);
        Frame(30);
        // Read before the page is dismissed below; the dismissal lets the next row start with the
        // page closed.
        const bool opened = page->IsShown() && folder == page->GetTargetFolder();
        if (page->IsShown())
            page->OnDismiss(1);
        return opened;
    };
    const struct
    {
        const char* act;
        std::function<bool(const std::string&)> done;
        const char* folder;
        // Empty for a folder where the act must go through whether or not the lock can be seen.
        const char* refusal;
    } rows[] = {
        {"Create Folder", newFolder, "User/Projects/K.prj", "nothing was created."},
        {"Create Folder", newFolder, "User/Projects/K.prj/Samples", "nothing was created."},
        {"Create Folder", newFolder, "User/Projects", ""},
        {"Paste Files", paste, "User/Projects/K.prj", "nothing was pasted."},
        {"Paste Files", paste, "User/Projects/K.prj/Samples", "nothing was pasted."},
        {"Paste Files", paste, "User/Projects", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.act) + " in " + row.folder);
        pagesBrowser->Reset();
        pagesBrowser->SetName("Load Sample");
        pagesBrowser->rootFolder = "User";
        pagesBrowser->path = row.folder;
        pagesBrowser->AddFileType("wav", nullptr);
        pagesBrowser->Show(0x19, cDelegate());
        Frame(30);
        // A row with a refusal text counts as refused only where the other window's lock is
        // visible. For K.prj with the lock seen, the act must fail and the alert show; with no
        // lock to see, the same row must succeed without an alert.
        const bool refused = *row.refusal != '\0' && AnotherRunsLockIsSeen();
        EXPECT_EQ(row.done(row.folder), !refused);
        EXPECT_EQ(pages.alert->IsShown(), refused);
        if (pages.alert->IsShown())
        {
            EXPECT_STREQ(pages.alert->GetName(), row.act);
            EXPECT_EQ(Lines(), std::string("'K.prj' is open in another Quilwright window: / ") + row.refusal);
            pages.alert->Hide();
        }
        // Neither outcome may leave an action waiting in the browser, where it could spill over
        // into the next row.
        EXPECT_EQ(pagesBrowser->GetPendingAction(), cWidgetFileBrowser::kActionNone);
        Frame(30);
        pagesBrowser->Close();
    }
}

// Fixture for the share page with a network status the tests can switch and a popup for signing
// in. The popup reaches the share page through the host.
class SharePageTest : public BrowserFixture
{
protected:
    SharePageTest()
    {
        network = new cNetworkStatus();
        share = new cWidgetCloudShare(&pages);
        pages.browser = browser;
        popup = new cWidgetWebViewPopup();
        pages.popup = popup;
        SetStatusBarHost(&pages);
    }
    // Closes and releases the widgets first, then deletes the network status they were used with.
    // The status bar host is reset last but still inside the body, because it points at pages, a
    // member destroyed right after.
    ~SharePageTest() override
    {
        share->Close();
        popup->Close();
        if (pages.alert->IsShown())
            pages.alert->Hide();
        share->Release();
        popup->Release();
        delete network;
        SetStatusBarHost(nullptr);
    }
    std::string Lines() const
    {
        return std::string(pages.alert->firstLine.CStr()) + " / " + pages.alert->secondLine.CStr();
    }

    cPasteboardHost pages;
    cNetworkStatus* network = nullptr;
    cWidgetCloudShare* share = nullptr;
    cWidgetWebViewPopup* popup = nullptr;
};

TEST_F(SharePageTest, ShowsWhatIsAvailableAndFollowsTheNetworkEachFrame)
{
    share->Show(0.0f);
    Frame(2);
    EXPECT_TRUE(share->IsOpen());
    EXPECT_EQ(pages.title, "Share with Quilcloud");
    // There is no other version of the program to send the user to.
    EXPECT_STREQ(share->GetAccountLabel()->GetText(), "Quilcloud sharing is not available in this version.");
    EXPECT_STREQ(share->GetStatusText(), "Quilcloud sharing is not available in this version.");
    EXPECT_TRUE(share->GetButton(cWidgetCloudShare::kButtonConnect)->IsEnabled());
    for (int32_t hidden :
         {cWidgetCloudShare::kButtonFile, cWidgetCloudShare::kButtonTrackName, cWidgetCloudShare::kButtonShare})
        EXPECT_FALSE(share->GetButton(hidden)->IsVisible());
    EXPECT_FALSE(share->GetPublishAs()->IsVisible());
    EXPECT_FALSE(share->GetLicence()->IsVisible());
    EXPECT_FALSE(share->GetRetryFlag());

    network->SetInternetReachable(false);
    // One frame is enough for the open page to notice the change; it is not shown again.
    Frame();
    EXPECT_STREQ(share->GetAccountLabel()->GetText(), "No internet connection");
    EXPECT_FALSE(share->GetButton(cWidgetCloudShare::kButtonConnect)->IsEnabled());
    network->SetInternetReachable(true);
    Frame();
    EXPECT_STREQ(share->GetAccountLabel()->GetText(), cWidgetCloudShare::kNotAvailable);

    // The status bar's back action closes it, and a second show is the same.
    dropDowns.current.handler.Invoke();
    Frame(30);
    EXPECT_FALSE(share->IsOpen());
    share->Show(0.0f);
    Frame(2);
    EXPECT_TRUE(share->IsOpen());
    EXPECT_STREQ(share->GetAccountLabel()->GetText(), cWidgetCloudShare::kNotAvailable);
}

TEST_F(SharePageTest, TheChosenFileNamesTheTrack)
{
    Touch("User/Mixdowns/Take.ogg");
    struct cCase
    {
        const char* path;
        const char* fileLabel;
        const char* trackName;
        bool chosen;
    };
    // An existing file is labelled without its leading "User/", and the track takes its name
    // without folder or extension. A missing file counts as none chosen, yet its label differs
    // from that of an empty path.
    for (const cCase& c : {cCase{"User/Mixdowns/Take.ogg", "Mixdowns/Take.ogg", "Take", true},
                           cCase{"User/Mixdowns/Gone.wav", "Choose a file.", "", false},
                           cCase{"", "Please choose the file you wish to upload.", "", false}})
    {
        share->SetUploadFile(c.path);
        EXPECT_STREQ(share->GetFileLabel()->GetText(), c.fileLabel) << c.path;
        EXPECT_STREQ(share->GetTrackNameLabel()->GetText(), c.trackName) << c.path;
        EXPECT_EQ(share->IsFileChosen(), c.chosen) << c.path;
    }
    // A path that does not begin with "User/", and is even shorter than that prefix, is shown
    // whole.
    Touch("abc");
    share->SetUploadFile("abc");
    EXPECT_STREQ(share->GetFileLabel()->GetText(), "abc");

    share->SetUploadFile("User/Mixdowns/Take.ogg");
    // An entered name replaces the one taken from the file, a cancelled prompt changes nothing,
    // and an empty entry brings back "Take" from the file name.
    share->OnTrackNameEntered(cFileBrowserHost::kPromptEntered, "Sunday");
    EXPECT_STREQ(share->GetTrackNameLabel()->GetText(), "Sunday");
    share->OnTrackNameEntered(cFileBrowserHost::kPromptCancelled, "");
    EXPECT_STREQ(share->GetTrackNameLabel()->GetText(), "Sunday");
    share->OnTrackNameEntered(cFileBrowserHost::kPromptEntered, "");
    EXPECT_STREQ(share->GetTrackNameLabel()->GetText(), "Take");

    // The file vanishes before the next show.
    std::filesystem::remove(Native("User/Mixdowns/Take.ogg"));
    // Show looks for the chosen file again and drops the choice if it is gone, so the path is
    // empty afterwards.
    share->Show(0.0f);
    EXPECT_STREQ(share->GetFileLabel()->GetText(), "Choose a file.");
    EXPECT_STREQ(share->GetFilePath(), "");
}

TEST_F(SharePageTest, PublishingAndLicenceTexts)
{
    EXPECT_STREQ(share->GetPublishAs()->GetText(), "Public");
    EXPECT_STREQ(share->GetLicence()->GetText(), "All Rights Reserved");
    // Value 0 is Private and 1 is Public, the starting value; the result table further down relies
    // on the same numbers.
    share->GetPublishAs()->valueDelegate.Invoke(0, share->GetPublishAs());
    EXPECT_STREQ(share->GetPublishAs()->GetText(), "Private");
    share->GetLicence()->valueDelegate.Invoke(7, share->GetLicence());
    EXPECT_STREQ(share->GetLicence()->GetText(), "CC-NC Share Alike");
    EXPECT_STREQ(cWidgetCloudShare::GetLicenceIdentifier(3), "cc-by-nc");
    // An index as large as 12 is still answered with a licence, the same text that 7 gave above.
    EXPECT_STREQ(cWidgetCloudShare::GetLicenceText(12), "CC-NC Share Alike");
}

TEST_F(SharePageTest, TheSignInAndErrorTexts)
{
    struct cCase
    {
        const char* address;
        const char* status;
    };
    // The first address carries its code in capitals and is accepted as having one; the second has
    // none and counts as a failed authorization. Both leave the page idle.
    for (const cCase& c : {cCase{"https://x.invalid/done?CODE=abc", cWidgetCloudShare::kNotAvailable},
                           cCase{"https://x.invalid/done?state=1", cWidgetCloudShare::kAuthorizationFailed}})
    {
        share->OnAuthorizationReturned(c.address);
        EXPECT_STREQ(share->GetStatusText(), c.status) << c.address;
        EXPECT_EQ(share->GetState(), cWidgetCloudShare::kStateIdle);
    }
    network->SetInternetReachable(false);
    share->Show(0.0f);
    // Showing the page offline sets the retry flag. A 401 that arrives with the flag set is
    // reported as a failed authorization; one that arrives with it clear sets the flag and asks
    // for another tap on connect. Closing and showing online, below, clears it for the second
    // case.
    EXPECT_TRUE(share->GetRetryFlag());
    EXPECT_STREQ(share->GetStatusText(), cWidgetCloudShare::kTapConnect);
    share->OnServiceError(1, 401);
    EXPECT_STREQ(share->GetStatusText(), cWidgetCloudShare::kAuthorizationFailed);
    network->SetInternetReachable(true);
    share->Close();
    share->Show(0.0f);
    EXPECT_FALSE(share->GetRetryFlag());
    share->OnServiceError(1, 401);
    EXPECT_STREQ(share->GetStatusText(), cWidgetCloudShare::kTapConnect);
    EXPECT_TRUE(share->GetRetryFlag());

    share->SetAccountInfo("sam", 0);
    EXPECT_STREQ(share->GetAccountText(), "sam (no tracks)");
    share->SetAccountInfo("sam", 5);
    EXPECT_STREQ(share->GetAccountText(), "sam (5 tracks)");

    // Connecting opens the host's popup, and dismissing that popup must bring the share page back
    // to idle, or it would wait on a sign-in nobody can finish.
    share->StartConnect();
    EXPECT_EQ(share->GetState(), cWidgetCloudShare::kStateConnecting);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_STREQ(popup->GetName(), "Connect with Quilcloud");
    popup->OnDismiss(1);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(share->GetState(), cWidgetCloudShare::kStateIdle);
    EXPECT_STREQ(share->GetStatusText(), cWidgetCloudShare::kTapConnect);
}

TEST_F(SharePageTest, EveryResultDialogue)
{
    Touch("User/Mixdowns/Take.ogg");
    share->SetUploadFile("User/Mixdowns/Take.ogg");
    using Job = cWidgetCloudShare::cJobWaitForCloudShare;
    // One row per outcome: the state and publishing choice before the job ends, the job's result,
    // then the alert and state expected. A public upload that succeeds in state 3 moves to 4 and
    // asks about the group, while a private one goes straight to 5.
    struct cCase
    {
        int32_t state;
        int32_t publishAs;
        int32_t result;
        const char* title;
        const char* lines;
        int32_t stateAfter;
    };
    const cCase cases[] = {
        {3, 1, Job::kResultFailed, "Upload Failed", "Failed to upload 'Take'. / ", 0},
        {3, 1, Job::kResultCancelled, "Upload Cancelled", "Upload of 'Take' was cancelled. / ", 0},
        {3, 1, Job::kResultSucceeded, "Upload Successful", "Do you want to submit 'Take' / to the Quilwright group?",
         4},
        {3, 0, Job::kResultSucceeded, "Upload Successful",
         "'Take' was successfully uploaded. / (Private, All Rights Reserved).", 5},
        {4, 1, Job::kResultFailed, "Add to Group Failed", "Couldn't add 'Take' to the Quilwright group. / ", 0},
        {4, 1, Job::kResultCancelled, "Add to Group Cancelled",
         "'Take' may not have been / added to the Quilwright group.", 0},
        {4, 1, Job::kResultSucceeded, "Add to Group Successful",
         "'Take' added to the Quilwright group. / (Public, All Rights Reserved).", 5},
    };
    for (const cCase& c : cases)
    {
        // Set through the delegate in each row, since the choice both picks the path after an
        // upload and is quoted in the success text.
        share->GetPublishAs()->valueDelegate.Invoke(c.publishAs, share->GetPublishAs());
        share->SetState(c.state);
        auto* job = new Job(pages.progress);
        job->result = c.result;
        share->OnShareJobDone(job, pages.progress);
        ASSERT_TRUE(pages.alert->IsShown()) << c.title;
        EXPECT_STREQ(pages.alert->GetName(), c.title);
        EXPECT_EQ(Lines(), c.lines) << c.title;
        EXPECT_EQ(share->GetState(), c.stateAfter) << c.title;
        pages.alert->Hide();
    }
    // In state 2, with a job whose result was never set, the page returns to idle without an
    // alert.
    share->SetState(2);
    auto* job = new Job(pages.progress);
    share->OnShareJobDone(job, pages.progress);
    EXPECT_FALSE(pages.alert->IsShown());
    EXPECT_EQ(share->GetState(), cWidgetCloudShare::kStateIdle);
}

// Only a cancel, by the job's own flag or the overlay's button, ends the wait.
TEST(CloudShareWaitTest, EndsOnlyWhenCancelled)
{
    // No overlay is given, so the job's own flag is the one way left to end the wait.
    cWidgetCloudShare::cJobWaitForCloudShare job(nullptr);
    std::thread runner([&] { job.Run(nullptr); });
    // A quarter of a second with no cancel must leave the result at none. The join further down
    // returns only once Run has noticed the flag, so a job that ignored it would hang the test.
    usleep(250000);
    EXPECT_EQ(job.result.load(), cWidgetCloudShare::cJobWaitForCloudShare::kResultNone);
    job.mCancel = true;
    runner.join();
    EXPECT_EQ(job.result.load(), cWidgetCloudShare::cJobWaitForCloudShare::kResultCancelled);
}

// Fixture that puts its own xdg-open first on PATH. The script appends its first argument to a
// log, one line per call, so the tests see which addresses were handed over without starting a
// browser.
class WebViewPopupTest : public BrowserFixture
{
protected:
    WebViewPopupTest() : bin(DataHome() + "/popup-bin"), log(DataHome() + "/popup-opened.txt")
    {
        popup = new cWidgetWebViewPopup();
        // An earlier test may have left a log, and its lines would be counted by Opened.
        std::filesystem::remove(log);
        WriteText(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
        // The script needs the execute permission, or a search of PATH would not run it.
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (bin + ":" + path).c_str(), 1);
    }
    ~WebViewPopupTest() override
    {
        // The environment belongs to the whole process, so a changed PATH would carry over into
        // later tests.
        setenv("PATH", path.c_str(), 1);
        popup->Close();
        popup->Release();
    }

public:
    // Notes whether the popup was still up when its delegate ran. Public for the same reason as
    // OnPageDone: derived tests take its address.
    intptr_t OnDismissed(cWidgetWebViewPopup* from)
    {
        dismissedWhileShown.push_back(from->IsShown());
        return 0;
    }

protected:
    // What the stand-in opener was given, once it has had time to write.
    std::string Opened(size_t lines)
    {
        // Waits up to about 2 seconds, 1000 rounds of 2 ms, since the opener runs as a process of
        // its own. Counting line ends keeps a half-written line from passing as complete. After
        // the wait it returns whatever is there, so the comparison fails with the real text.
        for (int i = 0; i < 1000; ++i)
        {
            const std::string text = ReadText(log);
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                return text;
            usleep(2000);
        }
        return ReadText(log);
    }

    cWebViewService service;
    cWidgetWebViewPopup* popup;
    std::string bin, log, path;
    std::vector<bool> dismissedWhileShown;
};

TEST_F(WebViewPopupTest, FillsTheScreenBelowItsTitleAndPushesOnce)
{
    service.SetText("");
    EXPECT_EQ(popup->Show(), &service);
    // Showing an open popup returns the same service and must not push it a second time; the
    // single Close below would otherwise leave it shown.
    EXPECT_EQ(popup->Show(), &service);
    Frame(30);
    EXPECT_STREQ(popup->GetName(), "Quilcloud");
    const cRect& rect = popup->GetRect();
    EXPECT_EQ(std::vector<float>({rect.xMin, rect.yMin, rect.xMax, rect.yMax}),
              std::vector<float>({20.0f, 10.0f, 1004.0f, 758.0f}));
    const cWebViewService::cViewRect& view = service.GetRect();
    // The view sits 20 inside the popup at the left, right and bottom and 50 below its top, which
    // leaves room for the title: 10 + 50 = 60 and 758 - 20 = 738.
    EXPECT_EQ(std::vector<float>({view.x0, view.y0, view.x1, view.y1}),
              std::vector<float>({40.0f, 60.0f, 984.0f, 738.0f}));
    EXPECT_EQ(manager->GetRoot()->GetTopLayerWidget(), popup);
    popup->Close();
    Frame(30);
    EXPECT_FALSE(popup->IsShown());

    popup->SetDismissDelegate(cDelegate(this, &WebViewPopupTest::OnDismissed));
    popup->Show();
    popup->OnDismiss(1);
    // The delegate ran once, while the popup was still shown; by the time OnDismiss returns it is
    // hidden.
    EXPECT_EQ(dismissedWhileShown, std::vector<bool>{true});
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(WebViewPopupTest, HandsOnlyWebAddressesToTheBrowserOncePerShow)
{
    // A local file, a text that a command would read as an option, and an empty text are all
    // refused, which shows as an empty note.
    for (const char* refused : {"file:///etc/passwd", "-x", ""})
    {
        service.SetText(refused);
        popup->Show();
        EXPECT_STREQ(popup->GetNoteText(), "") << refused;
    }
    service.SetText("https://example.invalid/signin");
    popup->Show();
    EXPECT_STREQ(popup->GetNoteText(), cWidgetWebViewPopup::kOpenedText);
    Frame(3);
    popup->Show();
    // Two shows give two lines, so the frames between them opened nothing more and the refused
    // texts never reached the opener.
    EXPECT_EQ(Opened(2), "https://example.invalid/signin\nhttps://example.invalid/signin\n");

    // With PATH naming a folder that does not exist no opener can be found, and the note has to
    // say so.
    setenv("PATH", (DataHome() + "/no-such-folder").c_str(), 1);
    popup->Show();
    EXPECT_STREQ(popup->GetNoteText(), cWidgetWebViewPopup::kNotOpenedText);
}
} // namespace
} // namespace ProjectTest
