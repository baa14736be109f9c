#pragma once

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

// The names of the folders a project's versions lie in, each written once
// (a kept version, KeptVersions.h; an auto-save, AutoSave.h): the name one
// takes, and the one title the user knows it by.
//
// A version's folder is named by when it was made, in universal time, and
// a tag of its own, "2026-12-17 12.27.20 UTC 7a1203f9": universal time, so
// that the versions rank as they were made whatever the zone of the
// computer that made each and across a clock change; the microsecond within
// that second, so that versions made in one second rank as made; and
// random digits, so that two computers sharing the project through a sync
// tool, each making one in the same second, never make one folder, which
// the tool would fill with conflict copies of each other's files. Earlier
// versions named a folder by the computer's own time, without "UTC"
// ("2026-12-17 12.27.20 7a1203f9"), and a kept one by the time alone, a
// second keep within that second "2026-12-17 12.27.20 2": these still
// read, as the time of the computer that reads them.

// The name of a version's folder made now.
std::string NewVersionFolderName();
// The name of a version's folder made at that second, without a tag (an
// earlier version's auto-save, known by when its file was written).
std::string VersionFolderNameAt(time_t seconds);
// The same time as the name made by these rules, another tag of random
// digits following: where a version's own name is taken already.
std::string RetaggedVersionFolderName(const std::string& name);
// The version of folder a was made after b's, as their names say; a name
// that tells no time ranks after (older than) every one that does, the
// names alone ranking those. A strict order: the versions of a project
// sort by it, the newest first. It reads both names at each call: a sort
// of a listing asks SortByMade or cMadeOrder, which read each name once.
bool IsMadeAfter(const std::string& a, const std::string& b);
// The names in that order, the newest first.
void SortByMade(std::vector<std::string>& names);
// The names of one listing in that order, for a sort of its versions by
// more than their names: a name not of the listing is read at each call.
class cMadeOrder
{
public:
    explicit cMadeOrder(std::vector<std::string> names);
    template <class tVersion>
    cMadeOrder(const std::vector<tVersion>& versions, std::string tVersion::*name) : cMadeOrder(NamesOf(versions, name))
    {
    }

    // The version named a was made after b's.
    bool operator()(const std::string& a, const std::string& b) const;

private:
    template <class tVersion>
    static std::vector<std::string> NamesOf(const std::vector<tVersion>& versions, std::string tVersion::*name)
    {
        std::vector<std::string> names;
        for (const tVersion& version : versions)
            names.push_back(version.*name);
        return names;
    }

    // Each name's place in the order, the newest first.
    std::unordered_map<std::string, size_t> mPlaces;
};

// Each version's title, named as the folders are: the project's folder name,
// what the version is ("kept", "autosave") and when it was made, as a
// person reads a time, in this computer's time where the name is in
// universal time, said once: to the minute, to the second where
// another of the names shares its minute, with its tag or count where
// another shares its second ("K.prj (kept 17/12/2026 12:27)", "K.prj (kept
// 17/12/2026 12:27:20 (7a1203f9))"); a folder named otherwise by its name
// ("K.prj (kept From the laptop)"). Its row shows it, and every word about
// the version names it so.
std::vector<std::string> VersionTitles(const std::string& project, const char* what,
                                       const std::vector<std::string>& names);
// When the version of the folder named was made, as its title says it to
// the minute ("17/12/2026 12:27"); a name of another form as it is.
std::string VersionTimeOf(const std::string& name);
