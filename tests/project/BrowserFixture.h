#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "ProjectFixture.h"
#include "RecordingBrowserHost.h"
#include "base/RecoveryFiles.h"
#include "project/KeptVersions.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/DialogueFixture.h"
#include "ui/WidgetButton.h"

namespace ProjectTest
{
// A browser on a 1024 x 768 screen over a fresh documents folder, with the
// project's folder at "User/Projects/Song.prj".
class BrowserFixture : public DialogueFixture
{
protected:
    BrowserFixture()
    {
        UseScreen(1024.0f, 768.0f);
        SetStatusBarHost(&host);
        cWidgetDialogueDropDown::SetHost(&dropDowns);
        EXPECT_TRUE(RemoveScratchTree(Documents()));
        std::filesystem::create_directories(Native("User/Projects/Song.prj"));
        host.projectFolder = "User/Projects/Song.prj";
        browser = new cWidgetFileBrowser(&host);
        host.browser = browser;
    }
    ~BrowserFixture() override
    {
        browser->Close();
        if (host.alert->IsShown())
            host.alert->Hide();
        browser->Release();
        SetStatusBarHost(nullptr);
    }

    intptr_t OnDone(int32_t result, cWidgetFileBrowser* from)
    {
        results.push_back(result);
        chosen.push_back(from->path.CStr());
        generations.push_back(from->generation);
        autoSaves.push_back(from->autoSave.CStr());
        return 0;
    }

    // A request as the program's callers make one.
    void Request(const char* title, const char* root, const char* start, std::vector<const char*> files,
                 std::vector<const char*> packages, uint32_t flags, const char* defaultExtension = "")
    {
        browser->Reset();
        browser->SetName(title);
        browser->rootFolder = root;
        browser->path = start;
        browser->extension = defaultExtension;
        for (const char* type : files)
            browser->AddFileType(type, nullptr);
        for (const char* type : packages)
            browser->AddPackageType(type, nullptr);
        browser->Show(flags, cDelegate(this, &BrowserFixture::OnDone));
        Frame(30);
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (const cWidgetFileBrowser::cEntry& entry : browser->GetEntries())
            rows.push_back(entry.displayName);
        return rows;
    }
    int32_t RowOf(const std::string& name) const
    {
        const auto& entries = browser->GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].displayName == name)
                return int32_t(i);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    void SelectRow(const std::string& name) { browser->Select(RowOf(name)); }
    void Press(int32_t id) { browser->OnButton(id, browser->GetButton(id)); }
    bool Enabled(int32_t id) const { return browser->GetButton(id)->IsEnabled(); }
    // The alert's button tapped as the user does.
    void AnswerAlert(int32_t button)
    {
        ASSERT_TRUE(host.alert->IsShown());
        Frame(30);
        cWidgetButton* target = host.alert->GetButton(button);
        const cRect& rect = target->GetRect();
        Tap(1, (rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f);
        Frame(30);
    }
    std::string AlertLines() const
    {
        return std::string(host.alert->firstLine.CStr()) + " / " + host.alert->secondLine.CStr();
    }
    // Runs the overlay's job to its completion.
    void FinishJob()
    {
        for (int i = 0; i < 600 && host.progress->IsShown(); ++i)
        {
            Frame();
            usleep(1000);
        }
    }
    static bool Exists(const std::string& docPath) { return std::filesystem::exists(Native(docPath)); }
    static void Touch(const std::string& docPath, const std::string& text = "x") { WriteText(Native(docPath), text); }
    static void Folder(const std::string& docPath) { std::filesystem::create_directories(Native(docPath)); }
    // The project's documents as they are now (each file but the program's
    // own and the save before's), kept aside with the last save's record as
    // a version named as given.
    static void KeepAs(const std::string& project, const std::string& name)
    {
        cKeptVersions::sVersion version;
        version.records.push_back({kSaveManifestName, kSaveManifestName});
        for (const auto& entry : std::filesystem::directory_iterator(Native(project)))
        {
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file() && file[0] != '.' && !IsRecoveryFileName(file.c_str()) &&
                entry.path().extension() != ".bak")
                version.documents.push_back({file, file});
        }
        std::string kept;
        ASSERT_EQ(cKeptVersions(cGenString(project.c_str())).Keep(version, kept), cKeptVersions::eKept::kKept);
        std::filesystem::rename(Native(project + "/Kept/" + kept), Native(project + "/Kept/" + name));
    }
    // Every file below a folder, hidden ones too, by its path there, with
    // its bytes.
    static std::map<std::string, std::string> EveryFileIn(const std::string& docPath)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(docPath)))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), Native(docPath)).string()] =
                    ReadText(entry.path().string());
        return files;
    }
    // What the kept versions of the project named hold on the disk, as a
    // person is told it ("8B", "86KB", "2MB"): the bytes of every file of
    // their folders, a file two of them share once.
    static std::string KeptSizeText(const std::string& project, const std::vector<std::string>& names)
    {
        std::set<std::pair<dev_t, ino_t>> counted;
        uintmax_t bytes = 0;
        for (const std::string& name : names)
            for (const auto& entry : std::filesystem::directory_iterator(Native(project + "/Kept/" + name)))
            {
                struct stat status;
                if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                    counted.insert({status.st_dev, status.st_ino}).second)
                    bytes += uintmax_t(status.st_size);
            }
        return SizeText(bytes);
    }
    // Bytes as a person is told them: "8B", "86KB", "2MB".
    static std::string SizeText(uintmax_t bytes)
    {
        constexpr uintmax_t kKilobyte = 1024, kMegabyte = 1024 * 1024;
        if (bytes > kMegabyte)
            return std::to_string(bytes / kMegabyte) + "MB";
        return bytes > kKilobyte ? std::to_string(bytes / kKilobyte) + "KB" : std::to_string(bytes) + "B";
    }

    cRecordingDropDownHost dropDowns;
    cRecordingBrowserHost host;
    cWidgetFileBrowser* browser = nullptr;
    std::vector<int32_t> results;
    std::vector<std::string> chosen;
    // The save of a package each accepted row chose, and the auto-save it
    // listed.
    std::vector<eGeneration> generations;
    std::vector<std::string> autoSaves;
};
} // namespace ProjectTest
