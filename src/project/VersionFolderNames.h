#pragma once

#include <string>
#include <vector>

// The names of the folders a project's versions lie in, each written once
// (a kept version, KeptVersions.h; an auto-save, AutoSave.h): the name one
// takes, and the one title the user knows it by.
//
// A version's folder is named by when it was made and a tag of its own,
// "2026-12-17 12.27.20 7a1203f9": the microsecond within that second, so
// that the names sort as the versions were made, and random digits, so that
// two computers sharing the project through a sync tool, each making one in
// the same second, never make one folder, which the tool would fill with
// conflict copies of each other's files. Earlier versions named a kept one
// by the time alone, a second keep within that second "2026-12-17 12.27.20
// 2"; both still read.

// The name of a version's folder made now.
std::string NewVersionFolderName();

// Each version's title, named as the folders are: the project's folder name,
// what the version is ("kept", "autosave") and when it was made, as a
// person reads a time, said once: to the minute, to the second where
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
