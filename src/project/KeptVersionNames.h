#pragma once

#include <string>
#include <vector>

// The names of a project's kept versions (KeptVersions.h): the folder name a
// keep gives one, and the one title the user knows it by.
//
// A keep names its folder by when it was kept and a tag of its own,
// "2026-12-17 12.27.20 7a1203f9": the microsecond within that second, so
// that the names sort as the versions were kept, and random digits, so that
// two computers sharing the project through a sync tool, keeping in the
// same second, never make one folder, which the tool would fill with
// conflict copies of each other's files. Earlier versions named it by the
// time alone, a second keep within that second "2026-12-17 12.27.20 2";
// both still read.

// The name of a version kept now.
std::string NewKeptVersionName();
// The time a name begins with, named as a keep names it ("2026-12-17
// 12.27.20", whatever follows it), as the rows say it, to the minute
// ("17/12/2026 12:27"); a name that begins otherwise as it is.
std::string MinuteText(const std::string& name);

// Each kept version's title, named as the folders are: the project's folder
// name and when it was kept, as a person reads a time, said once: to the
// minute, to the second where another of the names shares its minute, with
// its tag or count where another shares its second ("K.prj (kept
// 17/12/2026 12:27)", "K.prj (kept 17/12/2026 12:27:20 (7a1203f9))"); a
// folder named otherwise by its name ("K.prj (kept From the laptop)"). Its
// row shows it, and every word about the version names it so.
std::vector<std::string> KeptVersionTitles(const std::string& project, const std::vector<std::string>& names);
