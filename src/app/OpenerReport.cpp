#include "app/OpenerReport.h"

#include <algorithm>
#include <cstdio>

#include "app/MainUI.h"
#include "app/WidgetStatusBar.h"
#include "base/GenString.h"
#include "base/RootPaths.h"
#include "platform/PlatformServices.h"
#include "render/FontHandle.h"
#include "ui/InputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
// A folder the desktop shows comes within seconds. xdg-open finding no file
// manager tries every browser it knows before it fails, which took 13-14 s
// on a busy machine; one still running after this has the folder or page
// open in a program it waits for, and the bar stops saying it is at work.
constexpr float kAtWorkSeconds = 30.0f;
// A failure told on the bar stands this long where it can be read: a line
// to read, then to tap for the whole address.
constexpr float kFailureSeconds = 10.0f;

enum class eOpenKind
{
    kManual,
    kFolder,
    kPage,
};

struct sOpenWords
{
    const char* title;
    const char* byHand;
    // The bar's line, a folder's name after it.
    const char* notice;
    const char* tapHint;
};

eOpenKind KindOf(const std::string& address)
{
    cGenStringFixed<1024> manual;
    GetManualPageURL(manual);
    if (address == manual.CStr())
        return eOpenKind::kManual;
    return address.starts_with("/") ? eOpenKind::kFolder : eOpenKind::kPage;
}

const sOpenWords& WordsOf(eOpenKind kind)
{
    static constexpr sOpenWords kManual = {"Couldn't Open the Manual",
                                           "Open it by hand in a web browser:", "Couldn't open the manual",
                                           ": tap here for its address"};
    static constexpr sOpenWords kFolder = {"Couldn't Show the Folder",
                                           "Open it by hand in a file manager:", "Couldn't show the folder",
                                           ": tap here for its path"};
    static constexpr sOpenWords kPage = {"Couldn't Open the Page",
                                         "Open it by hand in a web browser:", "Couldn't open the page",
                                         ": tap here for its address"};
    return kind == eOpenKind::kManual ? kManual : kind == eOpenKind::kFolder ? kFolder : kPage;
}

// A folder as the pages name it: inside the documents folder as
// ShownDocumentPath names it ("Mixdowns", "Mixdowns/Song Stems");
// elsewhere its own name.
std::string FolderName(const std::string& address)
{
    const size_t end = address.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    const std::string folder = address.substr(0, end + 1);
    std::string documents = GetDocumentsFolderPath();
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    if (folder.size() > documents.size() + 1 && folder.starts_with(documents) && folder[documents.size()] == '/')
        return ShownDocumentPath(folder.substr(documents.size() + 1));
    return folder.substr(folder.find_last_of('/') + 1);
}

// The bar's words while the opener runs: a folder by its name.
std::string AtWorkText(const std::string& address)
{
    if (const eOpenKind kind = KindOf(address); kind != eOpenKind::kFolder)
        return kind == eOpenKind::kManual ? "Opening the manual..." : "Opening the page...";
    return "Showing the folder '" + FolderName(address) + "'...";
}

// The bar's line of a failure: what failed, a folder by its name, and the
// tap that tells the whole address.
std::string NoticeText(const std::string& address)
{
    const eOpenKind kind = KindOf(address);
    const sOpenWords& words = WordsOf(kind);
    const std::string name = kind == eOpenKind::kFolder ? " '" + FolderName(address) + "'" : "";
    return words.notice + name + words.tapHint;
}

bool Fits(const cFontHandle& font, float width, const char* text) { return font.GetTextWidth(text) <= width; }

// The bytes of the longest start of the address that fits the width, ending
// after a "/" when one lies in it.
int FirstLineBytes(const cFontHandle& font, float width, const char* address)
{
    const char* end = nullptr;
    const int fitting = font.CountCharsInWidth(width, address, true, &end);
    for (int i = fitting; i > 0; --i)
        if (address[i - 1] == '/')
            return i;
    return fitting;
}

void ShowFailedOpenAlert(cWidgetAlert* alert, const char* address)
{
    alert->Reset(kAlertIconOnOK);
    alert->SetName(WordsOf(KindOf(address)).title);
    DescribeFailedOpen(address, alert->textFont, cWidgetAlert::GetLineWidth(), alert->firstLine, alert->secondLine);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
}

// A tap on the bar's line of a failure: the alert tells it whole.
void TellFailureWhole(const char* address)
{
    if (cMainUI* ui = cMainUI::GetInstance(); ui && ui->GetAlert())
        ShowFailedOpenAlert(ui->GetAlert(), address);
}
} // namespace

void DescribeFailedOpen(const char* address, const cFontHandle& font, float width, cGenString& first,
                        cGenString& second)
{
    const char* byHand = WordsOf(KindOf(address)).byHand;
    second.AssignCStr("");
    if (!Fits(font, width, address))
    {
        const int split = FirstLineBytes(font, width, address);
        first.AssignChars(address, split);
        second.AssignCStr(address + split);
    }
    else if (Fits(font, width, byHand))
    {
        first.AssignCStr(byHand);
        second.AssignCStr(address);
    }
    else
        first.AssignCStr(address);
}

void cOpenerReport::Update(cMainUI* ui)
{
    if (!ui)
        return;
    const sPlace here = PlaceOf(ui);
    const std::vector<sRunningOpen> running = RunningOpens();
    for (const sRunningOpen& open : running)
        if (std::none_of(mWatched.begin(), mWatched.end(), [&](const sWatched& w) { return w.serial == open.serial; }))
            Watch(open, here, ui);
    sFailedOpen failed;
    while (TakeFailedOpen(failed))
        Report(failed, here, ui);
    ForgetEnded(running, ui);
}

cOpenerReport::sPlace cOpenerReport::PlaceOf(cMainUI* ui)
{
    sPlace place;
    if (const cWidgetManager* manager = cWidgetManager::GetInstance(); manager && manager->GetRoot())
    {
        place.rootTop = manager->GetRoot()->GetTopLayerWidget();
        place.rootLayers = manager->GetRoot()->GetLayerCount();
    }
    if (const cWidgetModalContainer* window = ui->GetMainWindow())
    {
        place.windowTop = window->GetTopLayerWidget();
        place.windowLayers = window->GetLayerCount();
    }
    place.presses = gInputManager ? gInputManager->GetPressCount() : 0;
    return place;
}

void cOpenerReport::Watch(const sRunningOpen& open, const sPlace& here, cMainUI* ui)
{
    sWatched watched = {open.serial, here, AtWorkText(open.address)};
    ui->ShowTimedMessage(watched.atWork.c_str(), kAtWorkSeconds, false);
    mWatched.push_back(std::move(watched));
}

void cOpenerReport::Report(const sFailedOpen& failed, const sPlace& here, cMainUI* ui)
{
    std::fprintf(stderr, "Quilwright: couldn't open %s: %s\n", failed.address.c_str(), failed.reason.c_str());
    // An open that failed before it was seen running was asked for since
    // the last frame, here.
    sPlace asked = here;
    const auto watched =
        std::find_if(mWatched.begin(), mWatched.end(), [&](const sWatched& w) { return w.serial == failed.serial; });
    if (watched != mWatched.end())
    {
        asked = watched->place;
        EndAtWork(*watched, ui);
        mWatched.erase(watched);
    }
    cWidgetAlert* alert = ui->GetAlert();
    if (asked == here && alert && !alert->IsShown())
        ShowFailedOpenAlert(alert, failed.address.c_str());
    else if (cWidgetStatusBar* bar = ui->GetStatusBar())
        bar->KeepNotice(NoticeText(failed.address).c_str(), failed.address.c_str(), kFailureSeconds,
                        cDelegate(&TellFailureWhole));
}

void cOpenerReport::ForgetEnded(const std::vector<sRunningOpen>& running, cMainUI* ui)
{
    std::erase_if(mWatched, [&](const sWatched& watched) {
        const bool ended = std::none_of(running.begin(), running.end(),
                                        [&](const sRunningOpen& open) { return open.serial == watched.serial; });
        if (ended)
            EndAtWork(watched, ui);
        return ended;
    });
}

// The bar's word of the open gives way, unless something else has taken
// its place.
void cOpenerReport::EndAtWork(const sWatched& watched, cMainUI* ui)
{
    cWidgetStatusBar* bar = ui->GetStatusBar();
    if (bar && bar->GetMessageTimer() > 0.0f && watched.atWork == bar->GetMessageText())
        bar->ClearMessageTimer();
}
