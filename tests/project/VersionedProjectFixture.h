#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "ProjectFixture.h"
#include "audio/Transport.h"

namespace ProjectTest
{
// What a version of the project holds in each of its files: "Package.prj"
// the transpose, the song the tempo, the two packages' bank files their
// text. A load then tells which save each file it read came from.
struct cProjectVersion
{
    int32_t transpose;
    float tempo;
    const char* bank;
};
inline constexpr cProjectVersion kProjectVersions[2] = {{2, 100.0f, "bank of version 0"},
                                                        {7, 150.0f, "bank of version 1"}};

// The version each document of a load came from (-1: neither).
struct cSources
{
    int project, song, kest, vrx;
    bool operator==(const cSources&) const = default;
};

inline void PrintTo(const cSources& s, std::ostream* out)
{
    *out << "project " << s.project << ", song " << s.song << ", Kest " << s.kest << ", VRX " << s.vrx;
}

inline constexpr cSources kAllOf[2] = {{0, 0, 0, 0}, {1, 1, 1, 1}};

// The project fixture whose every file from one save tells that save's
// version, so that a test sees a load that mixes two saves.
class cVersionedProjectFixture : public cProjectFixture
{
protected:
    // The open project as the version holds it, for the next save.
    void SetVersion(int version)
    {
        project->SetTranspose(kProjectVersions[version].transpose);
        sequencer->SetTempo(kProjectVersions[version].tempo);
        kest->bank = vrx->bank = kProjectVersions[version].bank;
    }

    // The open project as the version, saved into the folder (a "Doc"
    // path).
    void SaveVersionInto(const char* folder, int version)
    {
        SetVersion(version);
        ASSERT_TRUE(project->Save(cGenString(folder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    }

    // Which version each document of the loaded project came from.
    cSources SourcesOf(const cProject& loaded) const
    {
        const auto find = [](auto matches) {
            for (int version = 0; version < 2; ++version)
                if (matches(kProjectVersions[version]))
                    return version;
            return -1;
        };
        return {find([&](const cProjectVersion& v) { return loaded.GetTranspose() == v.transpose; }),
                find([](const cProjectVersion& v) { return gTransport.tempo.load() == v.tempo; }),
                find([this](const cProjectVersion& v) { return kest->loadedBank == v.bank; }),
                find([this](const cProjectVersion& v) { return vrx->loadedBank == v.bank; })};
    }

    // The version every document of the loaded project came from; -1, and a
    // failure naming each document's, for a mixture.
    int VersionOf(const cProject& loaded) const
    {
        const cSources sources = SourcesOf(loaded);
        for (int version = 0; version < 2; ++version)
            if (sources == kAllOf[version])
                return version;
        ADD_FAILURE() << "mixed: " << ::testing::PrintToString(sources);
        return -1;
    }
};
} // namespace ProjectTest
