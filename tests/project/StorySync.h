#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ProjectFixture.h"

// A sync tool between two computers' copies of a project folder, as the save
// stories play it: each file of a folder but the machine's own (the locks, a
// commit's journal, the temporaries, all hidden but the journal), kept
// version folders included, mirrored by name, one file at a time. Each file
// comes written aside and renamed into place, with the date it was written
// there, so between two arrivals the folder is half there, never a file. It
// remembers each file as both copies last held it; what one copy changed
// since (written, added, deleted) is what it brings to the other, in name
// order or in an order of its own. Where both copies changed a file since
// they last met, the one written last stays under the name and the other
// becomes a conflict copy beside it, named as a sync tool names one, which
// then goes to the other copy as any new file does; a change wins over a
// delete. So a save both copies made while apart stands whole under the
// names where the other's was written first, and that one, its record with
// it, under the tool's names alone but for the documents both wrote alike.
namespace ProjectTest
{
class cStorySync
{
public:
    using tFiles = std::map<std::string, std::string>;
    using tState = std::optional<std::string>;

    // How the tool names a conflict copy of "Kest.bnk.as":
    // "Kest.bnk.sync-conflict-20261217-131044-RL3SOIX.as" or
    // "Kest.bnk (conflicted copy 2026-12-17).as".
    enum class eConflictNames
    {
        kStamped,
        kDated,
    };

    // What one arrival did to the folder it came to.
    struct sArrival
    {
        // It settled a conflict: the copy made of the change that lost, or a
        // delete given up for a change.
        bool conflict = false;
        std::string copy;
        // The change here won over the one that came: what goes back is the
        // tool's choice too.
        bool keptHere = false;
    };

    // A file made anew under its name, as a sync, a restore or any other
    // program's save makes it: written aside, then renamed into place, so
    // that another name of the file it replaces keeps what it held.
    static void Replace(const std::string& path, const std::string& bytes)
    {
        const std::string aside = path + ".story-aside";
        WriteText(aside, bytes);
        std::filesystem::rename(aside, path);
    }

    // Every file a sync brings of the folder (a "Doc" path), by its name
    // within it.
    static tFiles FilesOf(const std::string& folder)
    {
        tFiles files;
        const std::filesystem::path root = Native(folder);
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        {
            const std::string name = entry->path().filename().string();
            if (name[0] == '.' || name == "Commit.journal")
            {
                if (entry->is_directory())
                    entry.disable_recursion_pending();
                continue;
            }
            if (entry->is_regular_file())
                files[entry->path().lexically_relative(root).string()] = ReadText(entry->path().string());
        }
        return files;
    }

    // The file as the folder holds it; none where it is not there.
    static tState StateOf(const std::string& folder, const std::string& name)
    {
        const std::string path = Native(folder + "/" + name);
        if (!std::filesystem::is_regular_file(path))
            return std::nullopt;
        return ReadText(path);
    }

    // Both folders as the one given holds them: the second made its copy.
    void Begin(const std::string& from, const std::string& to)
    {
        mMet = FilesOf(from);
        for (const auto& [name, bytes] : mMet)
            WriteText(Native(to + "/" + name), bytes);
    }

    void Forget() { mMet.clear(); }

    // Both copies last met holding these files.
    void Remember(const tFiles& met) { mMet = met; }

    // The file as both copies last held it; none where neither did.
    tState MetAs(const std::string& name) const
    {
        const auto met = mMet.find(name);
        return met == mMet.end() ? tState() : tState(met->second);
    }

    void Use(eConflictNames names) { mNames = names; }

    // The names the folder changed since both copies last met, in name
    // order or shuffled, as the sync brings them.
    std::vector<std::string> Changes(const std::string& from, bool byName, std::mt19937_64& random) const
    {
        const tFiles files = FilesOf(from);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            if (!mMet.count(name) || mMet.at(name) != bytes)
                names.push_back(name);
        for (const auto& [name, bytes] : mMet)
            if (!files.count(name))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        if (!byName)
            std::shuffle(names.begin(), names.end(), random);
        return names;
    }

    // Neither copy changed anything since they last met.
    bool HaveMet(const std::string& one, const std::string& other) const
    {
        return FilesOf(one) == mMet && FilesOf(other) == mMet;
    }

    // One file brought as the first folder holds it now, or deleted where it
    // no longer does, with the folder that held it where it is left empty;
    // a conflict settled where the second folder changed it too.
    sArrival Bring(const std::string& name, const std::string& from, const std::string& to, std::mt19937_64& random)
    {
        sArrival arrival;
        const tState theirs = StateOf(from, name), ours = StateOf(to, name);
        if (ours == MetAs(name) || ours == theirs)
        {
            Put(name, from, to, theirs);
            return arrival;
        }
        arrival.conflict = true;
        if (!theirs)
        {
            // Deleted there, changed here: the change stays, and goes back.
            mMet.erase(name);
            return arrival;
        }
        if (!ours)
        {
            Put(name, from, to, theirs);
            return arrival;
        }
        const auto theirTime = std::filesystem::last_write_time(Native(from + "/" + name));
        const auto ourTime = std::filesystem::last_write_time(Native(to + "/" + name));
        const bool theirsWins = theirTime != ourTime ? theirTime > ourTime : random() % 2 == 0;
        arrival.copy = ConflictName(name, from, to, random);
        const std::string copy = Native(to + "/" + arrival.copy);
        Replace(copy, theirsWins ? *ours : *theirs);
        std::filesystem::last_write_time(copy, theirsWins ? ourTime : theirTime);
        if (theirsWins)
            Put(name, from, to, theirs);
        else
        {
            // As if this copy had met theirs and then changed it.
            mMet[name] = *theirs;
            arrival.keptHere = true;
        }
        return arrival;
    }

    // A name for a conflict copy of the file, beside it, the tool's words
    // before its last extension, that neither copy holds nor held.
    std::string ConflictName(const std::string& name, const std::string& one, const std::string& other,
                             std::mt19937_64& random) const
    {
        const auto taken = [&](const std::string& copy) {
            return mMet.count(copy) || StateOf(one, copy) || StateOf(other, copy);
        };
        const size_t slash = name.rfind('/');
        const size_t dot = name.rfind('.');
        const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
        const std::string stem = extension ? name.substr(0, dot) : name;
        const std::string suffix = extension ? name.substr(dot) : std::string();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        for (int attempt = 0;; ++attempt)
        {
            char words[64];
            if (mNames == eConflictNames::kStamped)
            {
                const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
                std::string device;
                for (int i = 0; i < 7; ++i)
                    device += letters[random() % 32];
                std::strftime(words, sizeof(words), ".sync-conflict-%Y%m%d-%H%M%S-", &local);
                const std::string copy = stem + words + device + suffix;
                if (!taken(copy))
                    return copy;
                continue;
            }
            std::strftime(words, sizeof(words), " (conflicted copy %Y-%m-%d)", &local);
            const std::string copy = stem + words +
                                     (attempt == 0 ? std::string() : " (" + std::to_string(attempt) + ")") + suffix;
            if (!taken(copy))
                return copy;
        }
    }

private:
    // The file at to as it is at from, its date too; mMet as both now hold
    // it.
    void Put(const std::string& name, const std::string& from, const std::string& to, const tState& bytes)
    {
        const std::string target = Native(to + "/" + name);
        std::error_code error;
        if (bytes)
        {
            mMet[name] = *bytes;
            if (StateOf(to, name) != bytes)
                Replace(target, *bytes);
            std::filesystem::last_write_time(target, std::filesystem::last_write_time(Native(from + "/" + name)),
                                             error);
            return;
        }
        mMet.erase(name);
        std::filesystem::remove(target, error);
        for (auto folder = std::filesystem::path(target).parent_path(); folder != Native(to);
             folder = folder.parent_path())
            if (!std::filesystem::remove(folder, error))
                break;
    }

    tFiles mMet;
    eConflictNames mNames = eConflictNames::kStamped;
};
} // namespace ProjectTest
