#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"
#include "PipeLine.h"

// The trials of the program on a virtual X display, as a new user meets it.
inline bool HasTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}

// What a shell command prints on its standard output (text or bytes), run
// to its end; what it says on its error output is dropped.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[65536];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// A program a trial starts and owns: it ends with the test program should
// that be killed first. Its output is dropped, its error output goes to the
// file named (or is dropped too), and the descriptor given, if any, becomes
// its descriptor 3. A program without a folder is looked for on PATH; an
// empty environment passes this one on. Asked, it leads a process group of
// its own, which its owner ends whole with whatever it started. -1 where it
// could not be started.
inline pid_t StartOwnedProgram(std::vector<std::string> arguments, std::vector<std::string> environment = {},
                               const std::string& errorPath = "", int descriptor3 = -1, bool ownGroup = false)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char** const programEnvironment = environment.empty() ? environ : envp.data();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Only what is safe between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        if (ownGroup)
            setpgid(0, 0);
        if (descriptor3 >= 0)
            dup2(descriptor3, 3);
        const int quiet = open("/dev/null", O_WRONLY);
        const int log = errorPath.empty() ? -1 : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(quiet, 1);
        dup2(log >= 0 ? log : quiet, 2);
        execvpe(argv[0], argv.data(), programEnvironment);
        _exit(127);
    }
    return pid;
}

// An Xvfb server of the trial's own. Its number is drawn far above the ones
// desktops and other tools take and claimed by the server's own lock (a
// number in use makes it exit, and the next draw is tried), so no other
// server starting or stopping on the machine is ever the trial's; clients
// need the cookie in its authority file, so no stray client reaches it and
// the trial's clients reach no other server. It never resets when its last
// client leaves (a check of the display, a program closed), so no client
// meets a server between two lives. It ends with the trial, or with
// the test program should that be killed first.
class cVirtualDisplay
{
public:
    cVirtualDisplay()
    {
        std::mt19937 draw(std::random_device{}() ^ unsigned(getpid()));
        std::uniform_int_distribution<int> numbers(kFirstNumber, kLastNumber);
        for (int attempt = 0; attempt < 20 && mDisplay.empty(); ++attempt)
            TryToStart(numbers(draw));
    }
    ~cVirtualDisplay()
    {
        Stop();
        if (!mAuthority.empty())
            std::remove(mAuthority.c_str());
        std::remove(ServerLink().c_str());
    }
    cVirtualDisplay(const cVirtualDisplay&) = delete;
    cVirtualDisplay& operator=(const cVirtualDisplay&) = delete;

    // ":<number>", or empty when no server started.
    const std::string& Name() const { return mDisplay; }
    // What the last server that failed to start wrote.
    const std::string& Error() const { return mError; }
    // What a client of this display needs in its environment.
    std::vector<std::string> ClientEnvironment() const { return {"DISPLAY=" + mDisplay, "XAUTHORITY=" + mAuthority}; }
    // The file with the cookie a client needs.
    const std::string& Authority() const { return mAuthority; }

    // Whether the server takes this trial's connections.
    bool WaitUntilReady() const { return !mDisplay.empty() && Run("xdotool getdisplaygeometry") == 0; }

    // A shell command run against this display, stopped after 30 s; its
    // exit status.
    int Run(const std::string& command) const { return std::system((Prefix() + command + " >/dev/null 2>&1").c_str()); }

    // An input tool run against this display to its end, however long a
    // busy machine stalls it; its exit status. Cut short, it could leave its
    // input half sent, or sent after the trial had stopped waiting for what
    // it does.
    int Send(const std::string& command) const
    {
        return std::system((Environment() + command + " >/dev/null 2>&1").c_str());
    }

    // The same, for what it prints (text or bytes).
    std::string Output(const std::string& command) const { return CommandOutput(Prefix() + command); }

private:
    static constexpr int kFirstNumber = 1000, kLastNumber = 29999;

    std::string Environment() const { return "DISPLAY=" + mDisplay + " XAUTHORITY='" + mAuthority + "' "; }
    std::string Prefix() const { return Environment() + "timeout 30 "; }

    // Starts the server on the number; it writes the number to the pipe once
    // it takes connections, and closes it unwritten when it fails.
    void TryToStart(int number)
    {
        // Built piecewise: GCC 12 warns falsely about ":" + a string.
        std::string display = ":";
        display += std::to_string(number);
        if (!WriteAuthority(display))
            return;
        const std::string server = ServerProgram();
        int pipeEnds[2];
        if (server.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        const std::vector<std::string> arguments = {server,        display,     "-displayfd", "3",
                                                    "-auth",       mAuthority,  "-screen",    "0",
                                                    "1280x960x24", "-nolisten", "tcp",        "-noreset"};
        const std::string logPath = ServerLink() + ".log";
        mPid = StartOwnedProgram(arguments, {}, logPath, pipeEnds[1]);
        close(pipeEnds[1]);
        const bool started = mPid > 0 && ReadPipeLine(pipeEnds[0]) == display.substr(1);
        close(pipeEnds[0]);
        if (started)
            mDisplay = display;
        else
            Stop();
        // What the server said when it could not start, for the trial's failure.
        std::ifstream log(logPath);
        mError = started ? "" : std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        std::remove(logPath.c_str());
    }
    // Xvfb under a name of the trials' own, a link beside their data: a
    // foreign script that stops its own server by name (pkill Xvfb) leaves
    // this one running. Xvfb itself where that folder follows no link to it
    // (sshfs follows none to an absolute path). Empty when Xvfb is not
    // installed.
    static std::string ServerLink() { return TestScratchFolder() + "/trial-display-" + std::to_string(getpid()); }
    static std::string ServerProgram()
    {
        const std::string link = ServerLink();
        if (access(link.c_str(), X_OK) == 0)
            return link;
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        for (size_t from = 0; from <= folders.size();)
        {
            size_t to = folders.find(':', from);
            if (to == std::string::npos)
                to = folders.size();
            const std::string xvfb = folders.substr(from, to - from) + "/Xvfb";
            if (access(xvfb.c_str(), X_OK) == 0)
            {
                std::remove(link.c_str());
                if (symlink(xvfb.c_str(), link.c_str()) == 0 && access(link.c_str(), X_OK) == 0)
                    return link;
                std::remove(link.c_str());
                return xvfb;
            }
            from = to + 1;
        }
        return "";
    }
    // A fresh cookie for the display, the only entry of the trial's file.
    // No other writer comes to it, so xauth takes no lock (-i), which on a
    // mount without hard links (exFAT through FUSE) it waits for in vain.
    bool WriteAuthority(const std::string& display)
    {
        if (mAuthority.empty())
            mAuthority = TestScratchFolder() + "/xauthority-" + std::to_string(getpid()) + "-" +
                         std::to_string(reinterpret_cast<uintptr_t>(this));
        std::remove(mAuthority.c_str());
        std::random_device random;
        char cookie[33];
        for (int i = 0; i < 4; ++i)
            std::snprintf(cookie + 8 * i, 9, "%08x", unsigned(random()));
        return std::system(("xauth -i -q -f '" + mAuthority + "' add " + display + " MIT-MAGIC-COOKIE-1 " + cookie +
                            " 2>/dev/null")
                               .c_str()) == 0;
    }
    void Stop()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
    }

    pid_t mPid = -1;
    std::string mDisplay;
    std::string mAuthority;
    std::string mError;
};

// The window system's message bus library, which SDL's X11 driver starts,
// keeps a buffer to the end; a sanitizer build must not count it in the
// program started. The option for its environment; the suppressions go to
// the file named.
inline std::string LeakOptionsForX11(const std::string& suppressions)
{
    if (FILE* file = std::fopen(suppressions.c_str(), "w"))
    {
        std::fputs("leak:libdbus-1.so\n", file);
        std::fclose(file);
    }
    const char* inherited = std::getenv("LSAN_OPTIONS");
    return "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0" +
           (inherited && *inherited ? std::string(":") + inherited : std::string());
}
