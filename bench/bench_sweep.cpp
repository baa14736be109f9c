// The start-up sweep over a data folder of 10,000 files in 200 folders (a
// large sample library), with a commit journal in one of them and a few
// temporaries a live writer holds, which stay. Each run walks the same
// tree; the time is the processor time of the walk.
#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"
#include "base/StaleTemporaries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;

// The tree, made once for the program's run and removed at its end.
class cSweptTree
{
public:
    cSweptTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-sweep-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        mRoot = pattern;
        AddDeletableRoot(mRoot.c_str());
        for (int folder = 0; folder < kFolders; ++folder)
        {
            const std::string path = mRoot + "/User/Samples/Kit " + std::to_string(folder);
            std::filesystem::create_directories(path);
            for (int file = 0; file < kFilesPerFolder; ++file)
                std::ofstream(path + "/Hit " + std::to_string(file) + ".wav") << "RIFF";
            if (folder % 20 == 0)
                Hold(path + "/.Hit 0.wav.quil-ab12cd34.tmp");
        }
        std::ofstream(mRoot + "/User/Samples/Kit 7/" + kCommitJournalName)
            << "commit journal 1\nC\t0\t.Gone.wav.quil-ab12cd34.tmp\tGone.wav\n";
        MarkProgramStart(kTemporaryQuietSeconds + 1);
    }
    ~cSweptTree()
    {
        for (const int fd : mHeld)
            ::close(fd);
        std::filesystem::remove_all(mRoot);
    }
    const std::string& Root() const { return mRoot; }

private:
    // A temporary of a writer at work: locked, so every sweep leaves it.
    void Hold(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            std::abort();
        mHeld.push_back(fd);
    }

    std::string mRoot;
    std::vector<int> mHeld;
};

void BM_StartupSweep(benchmark::State& state)
{
    static cSweptTree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(SweepStaleTemporaries(tree.Root().c_str()));
    state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_StartupSweep)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
