#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CommitStepKill.h"
#include "base/RecoveryFiles.h"

// Whether a folder, now under its name (a native path), was whole on the
// disk before it took the name, by the steps RecordDiskSteps kept: every
// file and folder in it, and the folder itself, synced before the rename
// that gave it the name, and the folder it went into synced after, so that
// the name lasts too. A power cut then never leaves the name on empty or
// short files.
inline ::testing::AssertionResult CheckOnDiskBeforeItTookItsName(const std::vector<std::string>& steps,
                                                                 const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string named = fs::canonical(folder).string();
    const std::string arrow = " -> " + named;
    const auto renamed = std::find_if(steps.begin(), steps.end(), [&](const std::string& step) {
        return step.rfind("rename ", 0) == 0 && step.size() > arrow.size() &&
               step.compare(step.size() - arrow.size(), arrow.size(), arrow) == 0;
    });
    if (renamed == steps.end())
        return ::testing::AssertionFailure() << "no rename gave " << named << " its name";
    const std::string aside = renamed->substr(7, renamed->size() - 7 - arrow.size());
    // The run that loads the project takes its lock after the name: no
    // document of it.
    std::vector<std::string> below;
    for (const auto& entry : fs::recursive_directory_iterator(named))
        if (entry.path().filename() != kProjectLockName)
            below.push_back(fs::relative(entry.path(), named).string());
    below.push_back("");
    for (const std::string& name : below)
    {
        const std::string sync = "sync " + (name.empty() ? aside : aside + "/" + name);
        if (std::find(steps.begin(), renamed, sync) == renamed)
            return ::testing::AssertionFailure() << (name.empty() ? "the folder itself" : name)
                                                 << " was not synced before the rename (" << sync << ")";
    }
    const std::string parent = "sync " + fs::path(named).parent_path().string();
    if (std::find(renamed, steps.end(), parent) == steps.end())
        return ::testing::AssertionFailure() << "the folder holding it was not synced after the rename";
    return ::testing::AssertionSuccess();
}
