#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "FileBytes.h"
#include "BuildPaths.h"

// A fresh folder in the tests' scratch folder, removed with everything in it
// when the test ends.
class cFileTestFolder
{
public:
    cFileTestFolder() : mPath(NewScratchFolder("files")) {}
    ~cFileTestFolder() { RemoveScratchTree(mPath); }

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    void Write(const std::string& name, const std::string& content) const
    {
        const std::filesystem::path path = *this / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const { return FileBytes(*this / name).value_or(""); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

private:
    std::string mPath;
};

// Makes every write beyond the given file size fail, as a full disk does.
class cFileSizeLimit
{
public:
    explicit cFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = mOld;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~cFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    struct rlimit mOld;
    void (*mOldHandler)(int);
};
