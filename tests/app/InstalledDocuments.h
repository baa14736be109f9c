#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "BuildPaths.h"
#include "base/Zip.h"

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
