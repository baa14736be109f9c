// Packs and unpacks a 50 MB folder of mixed files with the zip helpers, and
// the same folder with the zip and unzip tools at the same level (-9), so the
// two can be read side by side. Times are wall-clock: the tools run in child
// processes.
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/Zip.h"
#include "BenchRuns.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kFolderBytes = 50u << 20;

// The folder's size: a tenth in a quick entry, which proves only that each
// case runs (the whole folder's six packs and unpacks took 20 s there).
size_t FolderBytes() { return BenchIsQuick() ? kFolderBytes / 10 : kFolderBytes; }

// Returns an empty string when the folder cannot be made.
std::string MakeWorkFolder()
{
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer that
    // this string owns.
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-zip-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A third each of text-like, audio-like and random bytes, in files of
// 64 KB to 4 MB spread over a few folders.
void FillSourceFolder(const std::string& root)
{
    // The fixed seed gives the same bytes on every run, so timings of different runs compare like
    // with like.
    std::mt19937 random(1234);
    size_t written = 0;
    int index = 0;
    const char* words[] = {"Pattern", "Track", "Kick", "Snare", "<Part ", "Velocity=\"100\" ", "Note", "\n   "};
    while (written < FolderBytes())
    {
        // Sizes double from 64 KB to 4 MB and start over every seven files. Seven shares no factor
        // with the three kinds of content, so over 21 files each kind comes in each size. The loop
        // stops at the first file that reaches the target: for 51,200 KB that is 48 files and
        // 52,800 KB.
        const size_t size = size_t(64 << 10) << (index % 7);
        std::string data;
        data.reserve(size);
        switch (index % 3)
        {
        case 0:
            // The last word may run past the size; the resize below cuts it off.
            while (data.size() < size)
                data += words[random() % 8];
            break;
        case 1:
            for (size_t i = 0; data.size() < size; ++i)
            {
                // The sum stays between -12000 and 12063, inside 16 bits. The noise in the low
                // bits keeps the wave from repeating exactly.
                const int16_t sample = int16_t(12000 * std::sin(double(i) * 0.031) + int(random() % 64));
                data.append(reinterpret_cast<const char*>(&sample), 2);
            }
            break;
        default:
            while (data.size() < size)
                data.push_back(char(random()));
        }
        data.resize(size);
        const std::filesystem::path path = std::filesystem::path(root) / ("Dir" + std::to_string(index % 5)) /
                                           ("file" + std::to_string(index) + ".bin");
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything packs it.
        std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        written += size;
        ++index;
    }
}

struct sWorkspace
{
    sWorkspace()
    {
        folder = MakeWorkFolder();
        FillSourceFolder(folder + "/Source");
        AddDeletableRoot(folder.c_str());
        registry.Mount(new File::cFileSystemDisk("Doc", folder.c_str()));
    }
    ~sWorkspace()
    {
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    cFileSystemRegistry registry;
};

sWorkspace& Workspace()
{
    // Built on the first call and shared by all four cases. Each calls this before its timed loop,
    // so filling the folder is never measured.
    static sWorkspace workspace;
    return workspace;
}

void Run(const std::string& command)
{
    // system() waits for the shell to finish, so the tool's whole run falls inside the timed loop.
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void BM_ZipHelpersCompress(benchmark::State& state)
{
    Workspace();
    for (auto _ : state)
    {
        Zip::cZipCompressor compressor;
        // Both names are relative to the mounted work folder; the extracting cases find the
        // archive there by its full path.
        if (compressor.Compress("Source", "ours.zip") != Zip::kResultOk)
            state.SkipWithError("compression failed");
    }
    // Counts the unpacked bytes, here and in the extracting cases, so the rates do not depend on
    // how small the archive became.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FolderBytes()));
}

void BM_ZipToolCompress(benchmark::State& state)
{
    sWorkspace& work = Workspace();
    for (auto _ : state)
    {
        // zip updates an archive that already exists, so without this later passes would do
        // different work from the first.
        std::filesystem::remove(work.folder + "/tool.zip");
        // Packing from inside Source keeps the entry names relative, and the archive lands outside
        // the folder being read.
        Run("cd '" + work.folder + "/Source' && zip -q -r -9 ../tool.zip .");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FolderBytes()));
}

void BM_ZipHelpersExtract(benchmark::State& state)
{
    sWorkspace& work = Workspace();
    Zip::cZipCompressor compressor;
    // Packed here, untimed, so this case also works when a filter runs it alone.
    compressor.Compress("Source", "ours.zip");
    const std::string archive = work.folder + "/ours.zip";
    for (auto _ : state)
    {
        Zip::cZipExtractor extractor;
        if (extractor.ExtractArchive(archive.c_str(), (work.folder + "/OutOurs").c_str(), true) != Zip::kResultOk)
            state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FolderBytes()));
}

void BM_ZipToolExtract(benchmark::State& state)
{
    sWorkspace& work = Workspace();
    Zip::cZipCompressor compressor;
    compressor.Compress("Source", "ours.zip");
    // Reads the same archive as the helpers' case. -o overwrites the previous pass's files without
    // asking; a prompt would stall the run.
    for (auto _ : state)
        Run("unzip -q -o '" + work.folder + "/ours.zip' -d '" + work.folder + "/OutTool'");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FolderBytes()));
}
} // namespace

// The fixed count keeps the library from choosing its own number of passes, each of which handles
// the whole folder.
BENCHMARK(BM_ZipHelpersCompress)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();
BENCHMARK(BM_ZipToolCompress)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();
BENCHMARK(BM_ZipHelpersExtract)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();
BENCHMARK(BM_ZipToolExtract)->Unit(benchmark::kMillisecond)->Iterations(BenchRuns(3))->UseRealTime();

BENCHMARK_MAIN();
