#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "FileBytes.h"
#include "BuildPaths.h"
#include "StandInPackages.h"
#include "TestDataHome.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/WaveShaper.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemRegistry.h"
#include "base/RecoveryFiles.h"
#include "base/RootPaths.h"
#include "mixer/EffectUnits.h"
#include "mixer/MixingDeskPackage.h"
#include "project/Project.h"
#include "project/ProjectLockGate.h"
#include "project/ProjectSlots.h"
#include "project/SaveVersions.h"
#include "sequencer/MIDIFileProjectHost.h"
#include "sequencer/Sequencer.h"

namespace ProjectTest
{
// Every test of this program shares one fresh data home, whose documents
// folder each test empties; the program's file systems are mounted on it,
// their writers gated by the projects' locks as the program's are.
class cProjectDataHome : public cTestDataHome
{
public:
    cProjectDataHome() : cTestDataHome("project-data") {}
    void SetUp() override
    {
        cTestDataHome::SetUp();
        MountProgramFileSystems();
        cProjectLockGate::Install();
    }
    void TearDown() override
    {
        ShutdownProgramFileSystems();
        cTestDataHome::TearDown();
    }
};

inline cTestDataHome* const gDataHome =
    static_cast<cTestDataHome*>(::testing::AddGlobalTestEnvironment(new cProjectDataHome()));

inline const std::string& DataHome() { return gDataHome->GetFolder(); }

inline std::string Documents() { return GetDocumentsFolderPath(); }
// A "Doc" path as a native one.
inline std::string Native(const std::string& docPath) { return Documents() + "/" + docPath; }
// Whether a "Doc" path names a file or folder.
inline bool Exists(const std::string& docPath) { return std::filesystem::exists(Native(docPath)); }
// The identity of the last save of a project folder ("Doc" path), as a
// decline of its auto-save names the save chosen.
inline std::string LastSaveIdentity(const std::string& docPath)
{
    return cSaveVersions::Of(Native(docPath), SaveDocumentNames()).last.identity;
}

// Every name in "User/Projects", hidden ones too, in order.
inline std::vector<std::string> ProjectsFolderNames()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Native("User/Projects"), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadText(const std::string& path) { return FileBytes(path).value_or(""); }

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file of a folder (a native path) but the project's lock, by its
// path there, with its bytes.
inline std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code none;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, none))
        if (entry.is_regular_file() && entry.path().filename() != kProjectLockName)
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadText(entry.path().string());
    return files;
}

// The documents each kept version of a project folder ("Doc" path) holds,
// by name, the newest version first (src/project/KeptVersions.h).
inline std::vector<std::map<std::string, std::string>> KeptVersionsOf(const std::string& docPath)
{
    std::vector<std::map<std::string, std::string>> kept;
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Native(docPath + "/Kept"), error))
        if (entry.is_directory() && !entry.is_symlink() && entry.path().filename().string()[0] != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.rbegin(), names.rend());
    for (const std::string& name : names)
    {
        // The documents, not the records they were kept with.
        std::map<std::string, std::string> documents;
        for (const auto& file : std::filesystem::directory_iterator(Native(docPath + "/Kept/" + name)))
            if (file.path().filename().string().rfind("Save.manifest", 0) != 0)
                documents[file.path().filename().string()] = ReadText(file.path().string());
        kept.push_back(documents);
    }
    return kept;
}

// Some kept version of the folder holds exactly these documents.
inline bool IsKeptAside(const std::string& docPath, const std::map<std::string, std::string>& documents)
{
    const auto kept = KeptVersionsOf(docPath);
    return std::find(kept.begin(), kept.end(), documents) != kept.end();
}

// A short 16-bit mono WAV file whose samples count up from first.
inline void WriteWav(const std::string& path, int16_t first = 0, int frames = 64)
{
    auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    std::string data;
    for (int i = 0; i < frames; ++i)
        data += le16(uint16_t(first + i));
    const std::string format = le16(1) + le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16);
    const std::string chunks = "fmt " + le32(16) + format + "data" + le32(uint32_t(data.size())) + data;
    WriteText(path, "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks);
}

// The song engine, keeping what reaches its queue.
class cRecordingSequencer : public cSequencer
{
public:
    static constexpr int kMaxEvents = 256;

    int32_t HandleEvent(const cAudioEvent& event) override
    {
        if (count < kMaxEvents)
            events[count++] = event;
        return cSequencer::HandleEvent(event);
    }
    int Take()
    {
        count = 0;
        DrainEvents();
        return count;
    }

    cAudioEvent events[kMaxEvents];
    int count = 0;
};

// What the project list gives MIDI-file export and import in the program:
// whether a project is open, and the project's slot operation.
class cFixtureMIDIFileHost : public cMIDIFileProjectHost
{
public:
    explicit cFixtureMIDIFileHost(const std::unique_ptr<cProject>& project) : mProject(project) {}
    bool HasCurrentProject() override { return mProject != nullptr; }
    void SetInstrumentSlot(cInstrument* instrument, int32_t slot, bool deleteOld) override
    {
        ::SetInstrumentSlot(instrument, slot, deleteOld);
    }

private:
    const std::unique_ptr<cProject>& mProject;
};

// The engine as start-up leaves it, without an audio device: the slots, the
// song, the effect units and the packages in the program's order (Kest,
// Mixer, VRX), with an empty documents folder. MIDI-file export and import
// reach the fixture's project and the project's slot operation, as the
// project list lets them reach the program's.
class cProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMIDIFileProjectHost(&midiFileHost);
        EXPECT_TRUE(RemoveScratchTree(Documents()));
        std::filesystem::create_directories(Documents() + "/User/Projects");
        BuildShapeTables();
        RegisterEffectPackages();
        new cInstrumentSlotTable();
        sequencer = new cRecordingSequencer();
        auto* packages = new cInstrumentPackageRegistry();
        kest = new cStandInPackage("Kest");
        packages->AddPackage(kest);
        packages->AddPackage(new cMixingDeskPackage());
        vrx = new cStandInPackage("VRX");
        packages->AddPackage(vrx);
    }

    void TearDown() override
    {
        SetMIDIFileProjectHost(nullptr);
        project.reset();
        delete cInstrumentSlotTable::GetInstance();
        delete cInstrumentPackageRegistry::GetInstance();
        delete cSequencer::GetInstance();
        DeleteEffectPackages();
        FreeShapeTables();
    }

    static cInstrument* Slot(int32_t slot) { return cInstrumentSlotTable::GetInstance()->GetInstrument(slot); }
    static cStandInInstrument* StandIn(int32_t slot) { return dynamic_cast<cStandInInstrument*>(Slot(slot)); }

    // A project with the default instruments at the path.
    cProject& NewProject(const char* path = "User/Projects/Song.prj")
    {
        project = std::make_unique<cProject>();
        project->NewDefault(cGenString(path), 0);
        return *project;
    }

    // Removes a folder of the documents with all it holds, the fixture's
    // project let go first: it holds its lock file open, which a FUSE or
    // network mount keeps under a hidden name after the remove, and the
    // folder would stay.
    void RemoveAfterLettingGo(const std::string& docPath)
    {
        project.reset();
        EXPECT_TRUE(RemoveScratchTree(Native(docPath)));
    }

    cRecordingSequencer* sequencer = nullptr;
    cStandInPackage* kest = nullptr;
    cStandInPackage* vrx = nullptr;
    std::unique_ptr<cProject> project;
    cFixtureMIDIFileHost midiFileHost{project};
};
} // namespace ProjectTest
