#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <sys/time.h>
#include <vector>

#include "AutoSaveStarts.h"
#include "BuildPaths.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "base/RecoveryFiles.h"
#include "project/DocumentNames.h"
#include "project/KeptVersions.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "support/ManualPage.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetTabView.h"

// The help page "A project on two computers" held to the project page it
// tells of. A project's folder holding one version of each kind (its two
// saves, an auto-save and then two, two kept versions, a version from a
// sync conflict) is listed by the page's own Load: each row's text, its
// details and each button shown beside it is named on the help page, and
// every row the help page shows is one the list makes. A kind of row or a
// button the list gains fails here until the help page names it.
namespace TwoComputersHelp
{
namespace
{
using namespace AutoSaveStarts;

constexpr char kMySong[] = "User/Projects/My Song.prj";
constexpr char kOther[] = "User/Projects/Other.prj";
constexpr char kPage[] = "QuilWeb03-TwoComputers.html";
// What a sync tool puts between a file's name and its extension in the
// name of its conflict copy.
constexpr char kCopyTag[] = ".sync-conflict-20261218-101300-ILCS5AF";
// The other computer's auto-save, named as a close names its folder: when
// it was written, and a tag.
constexpr char kOtherAutoSave[] = "2026-12-15 09.30.00 UTC 0a1b2c3d";
// When the two kept versions were made: apart, so each row says its minute.
constexpr time_t kOlderKept = 1797416551; // 2026-12-16 10:22:31 UTC
constexpr time_t kNewerKept = 1798876800; // 2027-01-02 08:00:00 UTC

std::string InMySong(const std::string& name) { return InProcessDocuments() + "/" + kMySong + "/" + name; }

bool SaveAs(const char* folder, const cVersion& version, eGeneration generation = eGeneration::kLastSave)
{
    Change(version);
    return CurrentProject()->Save(cGenString(folder), generation);
}

// My Song's last save kept aside, a version made at the time given.
bool KeepLastSaveMadeAt(time_t made)
{
    const struct timeval times[2] = {{made, 0}, {made, 0}};
    cKeptVersions::sVersion version = cKeptVersions::LastSave(SaveDocumentNames());
    std::string kept;
    return ::utimes(InMySong(kSaveManifestName).c_str(), times) == 0 &&
           cKeptVersions(cGenString(kMySong)).Keep(version, kept) == cKeptVersions::eKept::kKept;
}

// The files a save wrote in My Song's top level, by name, with their bytes.
tFiles LastSaveFiles()
{
    tFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(InMySong("")))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name[0] != '.' && entry.path().extension() != ".bak")
            files[name] = ReadBytes(entry.path().string());
    }
    return files;
}

// My Song as two computers leave it: saved on this one four times after
// the other's save, the first two of those kept aside, and auto-saved; the
// other computer's save beside them as a sync tool keeps it when both saved
// while apart, each file of it that differs under the tool's name for its
// copy. Other is the project the next start opens.
void MakeMySongOfEachKind()
{
    tFiles othersSave;
    SaveAtAReturningUsersStart(kOther, [&] {
        const bool saved = SaveAs(kMySong, {90.0f, "Other computer"});
        othersSave = LastSaveFiles();
        return saved && SaveAs(kMySong, {100.0f, "Kept"}) && KeepLastSaveMadeAt(kOlderKept) &&
               SaveAs(kMySong, {110.0f, "Kept again"}) && KeepLastSaveMadeAt(kNewerKept) &&
               SaveAs(kMySong, {120.0f, "Saved"}) && SaveAs(kMySong, {130.0f, "Saved again"}) &&
               SaveAs(kMySong, {140.0f, "Closed"}, eGeneration::kAutoSave) && SaveAs(kOther, {150.0f, "Other"});
    });
    for (const auto& [name, bytes] : othersSave)
        if (ReadBytes(InMySong(name)) != bytes)
        {
            const size_t dot = name.rfind('.');
            std::ofstream(InMySong(name.substr(0, dot) + kCopyTag + name.substr(dot)), std::ios::binary) << bytes;
        }
}

// The other computer's close's auto-save beside this one's, as the sync
// brings it.
void AddTheOtherComputersAutoSave()
{
    const std::string slot = AutoSaveSlots::SlotOf(InMySong(""));
    ASSERT_FALSE(slot.empty()) << "no auto-save of My Song";
    const std::string copy = InMySong(std::string(AutoSaveSlots::kFolderName) + "/" + kOtherAutoSave);
    std::filesystem::copy(slot, copy);
    std::string manifest = ReadBytes(copy + "/" + kAutoSaveManifestName);
    const std::string name = kOtherAutoSave, tag = name.substr(name.rfind(' ') + 1);
    manifest.replace(manifest.find("id\t") + 3, 16, tag + tag);
    std::ofstream(copy + "/" + kAutoSaveManifestName, std::ios::binary | std::ios::trunc) << manifest;
}

// A row of My Song as the project page's Load lists it: its text, its
// details, and the names of the buttons shown beside it (the up arrow has
// none).
struct cRow
{
    int32_t kind;
    std::string text;
    std::string details;
    std::vector<std::string> buttons;
};

std::vector<cRow> RowsOfMySong()
{
    auto* setup = dynamic_cast<cSetupUI*>(cMainUI::GetInstance()->GetSetupPage());
    auto* page = setup ? static_cast<cSetupPanelProject*>(setup->GetTabView()->GetPage(cSetupUI::kProjectTab))
                       : nullptr;
    EXPECT_NE(page, nullptr) << "no project page";
    if (!page)
        return {};
    page->OnButton(0, page->GetButton(cSetupPanelProject::kButtonLoad));
    cWidgetFileBrowser& browser = *cMainUI::GetInstance()->GetFileBrowser();
    std::vector<cRow> rows;
    for (size_t i = 0; i < browser.GetEntries().size(); ++i)
    {
        const cWidgetFileBrowser::cEntry& entry = browser.GetEntries()[i];
        if (entry.name != "My Song.prj")
            continue;
        browser.Select(int32_t(i));
        cRow row{entry.kind, entry.displayName, std::string(browser.GetInfoText1()) + browser.GetInfoText2(), {}};
        for (int32_t id = 0; id < cWidgetFileBrowser::kButtonCount; ++id)
            if (const cWidgetButton* button = browser.GetButton(id);
                button && button->IsVisible() && *button->GetName())
                row.buttons.emplace_back(button->GetName());
        rows.push_back(row);
    }
    browser.Cancel();
    return rows;
}

// A text of the screen with what differs from one folder to another made
// alike: each number "#", and each size "#B" whatever its unit.
std::string Form(const std::string& text)
{
    const std::string numbered = std::regex_replace(text, std::regex("[0-9]+"), "#");
    return std::regex_replace(numbered, std::regex("#(KB|MB|B)\\b"), "#B");
}
} // namespace

TEST(TwoComputersHelpTest, ThePageNamesEachKindOfRowOfAProjectItsDetailsAndEachButtonBesideIt)
{
    MakeMySongOfEachKind();
    std::vector<cRow> rows;
    std::vector<std::string> alerts;
    RunStart(
        [&](cWidgetAlert& alert) {
            alerts.push_back(std::string(alert.GetName()) + ": " + AlertText(alert));
            return kAlertOK;
        },
        [&] {
            rows = RowsOfMySong();
            AddTheOtherComputersAutoSave();
            for (const cRow& row : RowsOfMySong())
                if (row.kind == cWidgetFileBrowser::kKindPackageAutosave)
                    rows.push_back(row);
        });
    EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
    std::set<int32_t> kinds;
    for (const cRow& row : rows)
        kinds.insert(row.kind);
    EXPECT_EQ(kinds,
              (std::set<int32_t>{cWidgetFileBrowser::kKindPackage, cWidgetFileBrowser::kKindPackageBackup,
                                 cWidgetFileBrowser::kKindPackageAutosave, cWidgetFileBrowser::kKindPackageKept,
                                 cWidgetFileBrowser::kKindPackageKeptAll, cWidgetFileBrowser::kKindPackageConflict}))
        << "My Song's folder did not make a row of each kind";

    const cManualPage page(kPage);
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no " << kPage;
    std::set<std::string> quoted, named;
    for (const std::string& sentence : page.Sentences())
    {
        for (const std::string& quote : cManualPage::Quotes(sentence))
            quoted.insert(Form(quote));
        for (const std::string& name : cManualPage::Emphasised(sentence))
            named.insert(name);
    }
    std::set<std::string> made;
    for (const cRow& row : rows)
    {
        made.insert(Form(row.text));
        EXPECT_TRUE(quoted.count(Form(row.text))) << "the page shows no row as \"" << row.text << "\"";
        EXPECT_TRUE(quoted.count(Form(row.details)))
            << "the page shows no details as \"" << row.details << "\", of \"" << row.text << "\"";
        for (const std::string& button : row.buttons)
            EXPECT_TRUE(named.count(button))
                << "the page names no *" << button << "*, shown beside \"" << row.text << "\"";
    }
    for (const std::string& quote : quoted)
    {
        if (quote.rfind("My Song.prj", 0) == 0)
        {
            EXPECT_TRUE(made.count(quote)) << "the page shows a row the project page does not make: " << quote;
        }
    }

    // The help's paragraph on kept versions leads to the page.
    std::ifstream home(BuildFile("bin/Resource/Manual/QuilWeb00-Home.html"));
    const std::string html((std::istreambuf_iterator<char>(home)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find(std::string("<a href=\"") + kPage + "\">A project on two computers</a>"), std::string::npos);
    const std::vector<std::string> section =
        cManualPage("QuilWeb00-Home.html").SentencesUnder("When Quilwright starts again");
    EXPECT_TRUE(std::any_of(section.begin(), section.end(), [](const std::string& sentence) {
        return sentence.find("A project on two computers") != std::string::npos;
    })) << "no sentence of the help's \"When Quilwright starts again\" leads to the page";
}
} // namespace TwoComputersHelp
