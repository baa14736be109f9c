#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/CommitGroup.h"

// Where this version writes a project's auto-saves: each a folder of its
// own in the project's "Auto-saved" (src/project/AutoSave.h), holding each
// document's ".as" and "AutoSave.manifest". Paths are native.
namespace AutoSaveSlots
{
constexpr const char* kFolderName = "Auto-saved";

// The project's auto-save folders, by name, hidden ones (the program's
// temporaries) left out.
inline std::vector<std::string> SlotsOf(const std::string& project)
{
    std::vector<std::string> slots;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(project + "/" + kFolderName, error))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.')
            slots.push_back(entry.path().string());
    std::sort(slots.begin(), slots.end());
    return slots;
}

// The folder of the project's one auto-save; "" where there is none, and a
// failure of the test where there are several.
inline std::string SlotOf(const std::string& project)
{
    const std::vector<std::string> slots = SlotsOf(project);
    EXPECT_LE(slots.size(), 1u) << "more than one auto-save in " << project;
    return slots.empty() ? std::string() : slots.back();
}

// A file of the project's one auto-save ("Package.sng.as",
// "AutoSave.manifest"); a path that is not there where it has none.
inline std::string FileOf(const std::string& project, const std::string& name)
{
    const std::string slot = SlotOf(project);
    return (slot.empty() ? project + "/" + kFolderName + "/(none)" : slot) + "/" + name;
}

// A new auto-save's folder, named as a close names its own: when it is
// written, in universal time, then hex digits, here the first eight of its
// identity (the manifest's "id"). To the second: a close's own, named to
// the microsecond, ranks after it from the next second on. Not made.
inline std::string NewSlotOf(const std::string& project, const std::string& identity)
{
    char written[32];
    const std::time_t now = std::time(nullptr);
    std::tm universal{};
    std::strftime(written, sizeof(written), "%Y-%m-%d %H.%M.%S UTC", gmtime_r(&now, &universal));
    return project + "/" + kFolderName + "/" + written + " " + identity.substr(0, 8);
}

// What the writer runs writes as a close writes its auto-save, each
// document as its ".as", in a folder built for it; planted beside the
// project's saves, each file under its name there, as an earlier version
// wrote its auto-save. True where the writer and the commit succeeded.
inline bool WriteBesideTheSaves(const std::string& project, const std::function<bool()>& write)
{
    const std::string built = project + "/.auto-save built";
    std::filesystem::create_directories(built);
    bool written = false;
    {
        cCommitGroup group(project.c_str());
        group.WriteAutoSaveInto(built);
        written = write() && group.Commit();
    }
    for (const auto& entry : std::filesystem::directory_iterator(built))
        std::filesystem::rename(entry.path(), project + "/" + entry.path().filename().string());
    std::filesystem::remove(built);
    return written;
}

// The project's one auto-save moved beside the saves, each file under its
// name there, as an earlier version wrote its auto-save.
inline void MoveBesideTheSaves(const std::string& project)
{
    const std::string slot = SlotOf(project);
    ASSERT_FALSE(slot.empty()) << "no auto-save in " << project;
    for (const auto& entry : std::filesystem::directory_iterator(slot))
        std::filesystem::rename(entry.path(), project + "/" + entry.path().filename().string());
    std::filesystem::remove(slot);
}
} // namespace AutoSaveSlots
