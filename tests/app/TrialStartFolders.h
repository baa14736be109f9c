#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AutoSaveSlots.h"
#include "BuildPaths.h"
#include "base/RecoveryFiles.h"
#include "base/Zip.h"
#include "project/AutoSaveManifest.h"

// What a trial's start begins from, made in a data home before the program
// runs.

// A data home's documents as a user's who has run the program before: the
// installed content, the help seen, and the project the recent one. False
// where the content could not be put in place.
inline bool InstallDocuments(const std::string& documents, const char* recentProject)
{
    std::filesystem::create_directories(documents);
    if (Zip::cZipExtractor().ExtractArchive(BuildFile("bin/Resource/Install.zip").c_str(), documents.c_str(), false) !=
        Zip::kResultOk)
        return false;
    std::ofstream(documents + "/GlobalSettings.dat")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root FileVersion=\"1.000000\" RecentProject=\""
        << recentProject << "\" AutoSaved=\"false\" InstallerVersion=\"9\" IntroHelp=\"5\"/>\n";
    return true;
}

// An auto-save as a close writes it over the project's last save: a folder
// of its own in the project's "Auto-saved" holding each document copied
// under its name plus ".as", and the manifest that names them, last. False
// where a document could not be described.
inline bool WriteAutoSaveOverLastSave(const std::string& project, const std::vector<std::string>& documents)
{
    cAutoSaveManifest manifest;
    manifest.identity = NewManifestIdentity();
    const std::string slot = AutoSaveSlots::NewSlotOf(project, manifest.identity);
    std::filesystem::create_directories(slot);
    for (const std::string& document : documents)
    {
        std::filesystem::copy_file(project + "/" + document, slot + "/" + document + ".as");
        cManifestEntry lastSave, file;
        if (!DescribeFile(project + "/" + document, lastSave) || !DescribeFile(slot + "/" + document + ".as", file))
            return false;
        lastSave.name = document;
        file.name = document + ".as";
        manifest.lastSave.push_back(lastSave);
        manifest.files.push_back(file);
    }
    std::ofstream(slot + "/" + kAutoSaveManifestName) << manifest.Format();
    return true;
}
