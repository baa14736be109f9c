// Feeds arbitrary bytes to the synthesizer's bank loader as a bank file: a
// refused file must leave the bank as it was with one of the loader's error
// texts; an accepted one must save, load and save again to the same file.

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "PresetFuzzChecks.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"

namespace
{
// A scratch folder mounted as "Doc" for the whole run; in memory, as every
// accepted input is saved (and flushed) again.
const std::string& Folder()
{
    static const cFuzzScratch scratch("synth-bank-fuzz", true);
    static const bool mounted = [] {
        new cFileSystemRegistry();
        gFileSystemRegistry->Mount(new File::cFileSystemDisk("Doc", scratch.Path().c_str()));
        return true;
    }();
    (void)mounted;
    return scratch.Path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = PresetFuzz::CheckBankFileBytes(data, size, Folder());
    if (!problem.empty())
    {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
