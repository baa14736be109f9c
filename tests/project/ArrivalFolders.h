#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "ProjectFixture.h"

// What the walks of files arriving by a sync share: the project's folder on
// this computer and the other's, the versions they hold, and a folder's
// saves' files.
namespace ProjectTest::Arrival
{
constexpr char kFolder[] = "User/Projects/K.prj";
constexpr char kOther[] = "User/Projects/Other computer.prj";
// A save's documents and records, and the save before's.
inline const char* const kSaves[] = {"Package.prj",     "Package.sng",      "Kest.bnk",     "VRX.bnk",
                                     "Package.prj.bak", "Package.sng.bak",  "Kest.bnk.bak", "VRX.bnk.bak",
                                     "Save.manifest",   "Save.manifest.bak"};

// What a version holds: the transpose, the tempo, each bank's text.
struct cHeld
{
    int32_t transpose;
    float tempo;
    std::string kest, vrx;
    bool operator==(const cHeld&) const = default;
};
inline const cHeld k101 = {2, 101.0f, "bank A", "pads"};
inline const cHeld k100 = {1, 100.0f, "bank A", "pads"};
inline const cHeld k150 = {7, 150.0f, "bank A, its first sound renamed", "pads"};

using tFiles = std::map<std::string, std::string>;

// The saves' files of a folder, by name.
inline tFiles SavesOf(const char* folder)
{
    tFiles files;
    for (const char* name : kSaves)
    {
        const std::string path = Native(std::string(folder) + "/" + name);
        if (std::filesystem::exists(path))
            files[name] = ReadText(path);
    }
    return files;
}
} // namespace ProjectTest::Arrival
