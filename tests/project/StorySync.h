#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ProjectFixture.h"

// A sync tool between two computers' copies of a project folder, as the save
// stories play it: each file of a folder but the machine's own (the locks, a
// commit's journal, the temporaries, all hidden but the journal), kept
// version folders included, mirrored by name, one file at a time. It
// remembers each file as both copies last held it; what one copy changed
// since (written, added, deleted) is what it brings to the other, in an
// order of its own. Where both changed a file, the one it brings wins, as
// the other would become a conflict copy out of the project's sight.
namespace ProjectTest
{
class cStorySync
{
public:
    using tFiles = std::map<std::string, std::string>;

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
                files[std::filesystem::relative(entry->path(), root).string()] = ReadText(entry->path().string());
        }
        return files;
    }

    // Both folders as the one given holds them: the second made its copy.
    void Begin(const std::string& from, const std::string& to)
    {
        mMet = FilesOf(from);
        for (const auto& [name, bytes] : mMet)
            WriteText(Native(to + "/" + name), bytes);
    }

    void Forget() { mMet.clear(); }

    // The names the folder changed since both copies last met, in the order
    // the sync brings them.
    std::vector<std::string> Changes(const std::string& from, std::mt19937_64& random) const
    {
        const tFiles files = FilesOf(from);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            if (!mMet.count(name) || mMet.at(name) != bytes)
                names.push_back(name);
        for (const auto& [name, bytes] : mMet)
            if (!files.count(name))
                names.push_back(name);
        std::shuffle(names.begin(), names.end(), random);
        return names;
    }

    // One file brought as the first folder holds it now, or deleted where it
    // no longer does, with the folder that held it where it is left empty.
    void Bring(const std::string& name, const std::string& from, const std::string& to)
    {
        const std::string source = Native(from + "/" + name);
        const std::string target = Native(to + "/" + name);
        if (std::filesystem::is_regular_file(source))
        {
            mMet[name] = ReadText(source);
            Replace(target, mMet[name]);
            return;
        }
        mMet.erase(name);
        std::error_code error;
        std::filesystem::remove(target, error);
        for (auto folder = std::filesystem::path(target).parent_path(); folder != Native(to);
             folder = folder.parent_path())
            if (!std::filesystem::remove(folder, error))
                break;
    }

private:
    tFiles mMet;
};
} // namespace ProjectTest
