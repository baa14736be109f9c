// The main of a fuzz target built without libFuzzer: every input named on
// the command line, or every file of a folder named there, goes through the
// target's LLVMFuzzerTestOneInput once, in name order, with its checks. A
// check that fails aborts the program; the input it failed on is named
// first. Seeds and kept findings so stay tested in every test run.
//
//   <target>_replay [--optional] <file or folder>...
//
// A folder after --optional may be missing (a target with no kept findings
// has no folder for them); any other must hold at least one input, so a
// replay never passes by running nothing.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
namespace fs = std::filesystem;

// The input under way, for the signal handler; a fixed buffer, as the
// handler may only write what is already there.
char gCurrent[4096];

void SayWhichInput(int signal)
{
    constexpr char kBefore[] = "\nThe target's check failed on input: ";
    [[maybe_unused]] ssize_t ignored = write(2, kBefore, sizeof(kBefore) - 1);
    ignored = write(2, gCurrent, strnlen(gCurrent, sizeof(gCurrent)));
    ignored = write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CatchFailures()
{
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, SayWhichInput);
}

struct cSource
{
    fs::path path;
    bool optional;
};

// The inputs of the sources, or an error text when a source holds none.
bool ListInputs(const std::vector<cSource>& sources, std::vector<fs::path>& inputs, std::string& error)
{
    for (const cSource& source : sources)
    {
        std::error_code failed;
        if (fs::is_regular_file(source.path, failed))
        {
            inputs.push_back(source.path);
            continue;
        }
        if (!fs::is_directory(source.path, failed))
        {
            if (source.optional)
                continue;
            error = "No such file or folder of inputs: " + source.path.string();
            return false;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(source.path, failed))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (files.empty() && !source.optional)
        {
            error = "No inputs in " + source.path.string();
            return false;
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (inputs.empty())
        error = "No inputs to replay.";
    return !inputs.empty();
}

// The file's bytes in a buffer of exactly their size, as libFuzzer hands
// them over, so a read past the end is past the allocation.
bool Replay(const fs::path& input)
{
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    // Not memcpy: an empty seed's data() may be null, which memcpy must not get.
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::snprintf(gCurrent, sizeof(gCurrent), "%s", input.c_str());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<cSource> sources;
    bool optional = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--optional") == 0)
            optional = true;
        else
            sources.push_back({argv[i], optional});
    }
    std::vector<fs::path> inputs;
    std::string error = "Name the files or folders of inputs to replay.";
    if (sources.empty() || !ListInputs(sources, inputs, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    CatchFailures();
    for (const fs::path& input : inputs)
        if (!Replay(input))
        {
            std::fprintf(stderr, "Could not read %s\n", input.c_str());
            return 2;
        }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
