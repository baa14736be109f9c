#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CommitStepKill.h"
#include "base/RecoveryFiles.h"

// How often each file and folder was synced in the steps given, under the
// name it has at their end: one synced under its temporary's name counts
// under the name a rename gave it since, and what a folder's rename moved
// under the folder's new name.
inline std::map<std::string, int> SyncsByName(std::vector<std::string>::const_iterator begin,
                                              std::vector<std::string>::const_iterator end)
{
    std::map<std::string, int> synced;
    for (auto step = begin; step != end; ++step)
    {
        if (step->rfind("sync ", 0) == 0)
            ++synced[step->substr(5)];
        const size_t arrow = step->find(" -> ");
        if (step->rfind("rename ", 0) != 0 || arrow == std::string::npos)
            continue;
        const std::string from = step->substr(7, arrow - 7);
        const std::string to = step->substr(arrow + 4);
        std::map<std::string, int> moved;
        for (auto entry = synced.begin(); entry != synced.end();)
            if (entry->first == from || entry->first.rfind(from + "/", 0) == 0)
            {
                moved[to + entry->first.substr(from.size())] += entry->second;
                entry = synced.erase(entry);
            }
            else
                ++entry;
        for (const auto& [name, count] : moved)
            synced[name] += count;
    }
    return synced;
}

// Whether a folder, now under its name (a native path), was whole on the
// disk before it took the name, by the steps RecordDiskSteps kept: every
// file and folder in it, and the folder itself, synced before the rename
// that gave it the name (under that name or a temporary's a rename in it
// made that name), and the folder it went into synced after, so that the
// name lasts too. A power cut then never leaves the name on empty or short
// files. eachOnce: none of them synced twice either.
inline ::testing::AssertionResult CheckOnDiskBeforeItTookItsName(const std::vector<std::string>& steps,
                                                                 const std::string& folder, bool eachOnce = false)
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
    const std::map<std::string, int> synced = SyncsByName(steps.begin(), renamed);
    // The run that loads the project takes its lock after the name: no
    // document of it.
    std::vector<std::string> below;
    for (const auto& entry : fs::recursive_directory_iterator(named))
        if (entry.path().filename() != kProjectLockName)
            below.push_back(fs::relative(entry.path(), named).string());
    below.push_back("");
    for (const std::string& name : below)
    {
        const std::string path = name.empty() ? aside : aside + "/" + name;
        const auto found = synced.find(path);
        const int count = found == synced.end() ? 0 : found->second;
        if (count == 0 || (eachOnce && count > 1))
            return ::testing::AssertionFailure() << (name.empty() ? "the folder itself" : name) << " was synced "
                                                 << count << " times before the rename (" << path << ")";
    }
    const std::string parent = "sync " + fs::path(named).parent_path().string();
    if (std::find(renamed, steps.end(), parent) == steps.end())
        return ::testing::AssertionFailure() << "the folder holding it was not synced after the rename";
    return ::testing::AssertionSuccess();
}
