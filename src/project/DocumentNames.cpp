/*
 * Puts the two fixed names first, then walks the registry's linked packages; without a registry
 * only those two return, and a package whose file is null adds none.
 */
#include "project/DocumentNames.h"

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"

std::vector<std::string> SaveDocumentNames()
{
    std::vector<std::string> names = {kProjectFileName, kSongFileName};
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        if (const char* file = package->GetProjectDataFile())
            names.push_back(file);
    return names;
}
