#pragma once

// A scratch folder of one fuzzing or replay run, named "<name>-XXXXXX" in
// the system's temporary folder, or in memory (/dev/shm) where a target
// writes every input to disk and the machine offers it. The run removes it
// when it ends, so replays in every test run leave nothing behind.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class cFuzzScratch
{
public:
    explicit cFuzzScratch(const char* name, bool inMemory = false)
    {
        const std::filesystem::path parent = inMemory && std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
        {
            std::perror(pattern.c_str());
            std::abort();
        }
        mPath = pattern;
    }

    ~cFuzzScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    cFuzzScratch(const cFuzzScratch&) = delete;
    cFuzzScratch& operator=(const cFuzzScratch&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
