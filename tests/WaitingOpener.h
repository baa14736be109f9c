#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A stand-in for the desktop's opener, in a folder of its own to put first
// on the path, that fails or opens slowly as a real one may: it notes the
// address it is given, then waits until the test releases it with an exit
// status, and ends with it. It waits for the test, never for a guessed time;
// with its folder gone (a test that ended) it ends too, leaving none waiting.
class cWaitingOpener
{
public:
    explicit cWaitingOpener(std::string folder) : mFolder(std::move(folder))
    {
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder + "/xdg-open") << "#!/bin/sh\n"
                                             << "printf '%s' \"$1\" > '" << Asked() << ".new'\n"
                                             << "mv '" << Asked() << ".new' '" << Asked() << "'\n"
                                             << "while [ ! -e '" << Released() << "' ]; do\n"
                                             << "  [ -d '" << mFolder << "' ] || exit 3\n"
                                             << "  sleep 0.02\n"
                                             << "done\n"
                                             << "read status < '" << Released() << "'\n"
                                             << "exit $status\n";
        std::filesystem::permissions(mFolder + "/xdg-open", std::filesystem::perms::owner_all);
    }
    ~cWaitingOpener()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    cWaitingOpener(const cWaitingOpener&) = delete;
    cWaitingOpener& operator=(const cWaitingOpener&) = delete;

    // The path with the opener's folder first, the rest after it for the
    // tools its script runs.
    std::string SearchPath() const
    {
        const char* rest = std::getenv("PATH");
        return mFolder + (rest ? ":" + std::string(rest) : "");
    }
    // Whether it has been started, and with what address.
    bool WasAsked() const { return std::filesystem::exists(Asked()); }
    std::string Address() const
    {
        std::ifstream asked(Asked());
        return {std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()};
    }
    // Written aside and renamed into place: the opener never reads it half
    // made.
    void Release(int status) const
    {
        std::ofstream(Released() + ".new") << status << "\n";
        std::filesystem::rename(Released() + ".new", Released());
    }
    // Ready for another start, which waits again.
    void Rearm() const
    {
        std::error_code ignored;
        std::filesystem::remove(Released(), ignored);
        std::filesystem::remove(Asked(), ignored);
    }

private:
    std::string Asked() const { return mFolder + "/asked"; }
    std::string Released() const { return mFolder + "/released"; }

    std::string mFolder;
};
