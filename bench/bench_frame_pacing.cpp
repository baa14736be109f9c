// The cost and accuracy of the paced frame loop. Goals: frame starts within
// 1 ms of the 60 Hz grid (median over 600 frames), presented or not; the
// idle program on the main screen under Xvfb (a first start with an empty
// project, and the default first start with the demo open) at most 1 % of
// one core, with each thread's share beside it, and as a ratio to the
// version before a change when QUIL_IDLE_PEER names that build's program.
// Each run takes about 10 s (QUIL_IDLE_SECONDS sets the idle program's); run
// by hand. A benchmark that cannot run says why and makes the program end
// with status 1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/inotify.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/VirtualDisplay.h"
#include "base/Clock.h"
#include "platform/FramePacer.h"

extern char** environ;

namespace
{
bool gFailed = false; // a benchmark could not run

double Seconds() { return double(GetTicks()) / double(GetTicksPerSecond()); }

double IdleSeconds()
{
    const char* seconds = std::getenv("QUIL_IDLE_SECONDS");
    const double value = seconds ? std::atof(seconds) : 0.0;
    return value > 0.0 ? value : 10.0;
}

double ThreadCpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// 600 frames of the real pacer with no work between them: how far each start
// lies from the 60 Hz grid the first one set, and the share of a core spent;
// frames that are all presented, or all unchanged (an idle program's).
void BM_FramePacing(benchmark::State& state)
{
    const bool presented = state.range(0) != 0;
    constexpr int kFrames = 600;
    for (auto _ : state)
    {
        cFramePacer pacer;
        pacer.SetFramesPerSecond(60.0f);
        std::vector<double> starts;
        const double cpuBefore = ThreadCpuSeconds();
        for (int i = 0; i < kFrames; ++i)
        {
            pacer.WaitForFrameStart();
            starts.push_back(pacer.GetLastFrameTime());
            pacer.EndFrame(presented);
        }
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        std::vector<double> offsets;
        for (int i = 1; i < kFrames; ++i)
            offsets.push_back(std::fabs(starts[size_t(i)] - (starts[0] + double(i) / 60.0)) * 1e6);
        std::nth_element(offsets.begin(), offsets.begin() + long(offsets.size() / 2), offsets.end());
        state.counters["median_offset_us"] = offsets[offsets.size() / 2];
        state.counters["cpu_percent"] = 100.0 * cpu / (starts.back() - starts.front());
    }
}

// The processor seconds of each thread of a process, summed by thread name,
// from /proc.
std::map<std::string, double> CpuSecondsByThread(pid_t pid)
{
    std::map<std::string, double> seconds;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // The fields after the name, which may hold blanks, closed by ')'.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15)
                ticks += std::stod(field);
        seconds[name] += ticks / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

bool HasThread(pid_t pid, const std::string& wanted) { return CpuSecondsByThread(pid).count(wanted) > 0; }

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

enum eIdleCase
{
    kEmptyProject, // first start with no recent project and the help seen
    kDemoProject,  // the default first start: the demo opens, the help on it
};

constexpr const char* kDemoRecent = "RecentProject=\"User/Projects/Demos/Rock On.prj\"";

// Whether the program has reached the screen the case measures, read from
// what it has written: the installer's version saved at stage 2 (and the
// audio thread running); for the demo also the load ended, when the mark the
// start-up load keeps in Temp while it runs has been removed.
class cLoadWatch
{
public:
    explicit cLoadWatch(const std::filesystem::path& temp) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0)
            inotify_add_watch(mFd, temp.c_str(), IN_DELETE);
    }
    ~cLoadWatch()
    {
        if (mFd >= 0)
            close(mFd);
    }
    bool LoadEnded()
    {
        alignas(inotify_event) char events[4096];
        ssize_t length;
        while (mFd >= 0 && (length = read(mFd, events, sizeof(events))) > 0)
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len && std::string(event->name) == kOpeningMark)
                    mEnded = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return mEnded;
    }

private:
    static constexpr const char* kOpeningMark = "Opening Project.txt";
    int mFd;
    bool mEnded = false;
};

bool HasSettled(eIdleCase which, pid_t pid, const std::filesystem::path& documents, cLoadWatch& load)
{
    const std::string settings = ReadText(documents / "GlobalSettings.dat");
    if (settings.find("InstallerVersion=\"9\"") == std::string::npos || !HasThread(pid, "AudioManager"))
        return false;
    if (which == kEmptyProject)
        return true;
    return settings.find(kDemoRecent) != std::string::npos && load.LoadEnded();
}

// A program's share of a core while idle: in all, and by thread name.
struct sIdleShare
{
    double total = 0.0;
    std::map<std::string, double> byThread;
};

// The program on a virtual display of its own, idle on the main screen for
// 10 s once it has settled, its files under data: null when measured, else
// why it could not be.
const char* MeasureIdleShare(std::string program, eIdleCase which, const std::filesystem::path& data, sIdleShare& share)
{
    const std::filesystem::path documents = data / "Quilwright/Documents";
    cVirtualDisplay display;
    if (!display.WaitUntilReady())
        return "Xvfb did not start";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(data / "Quilwright/Temp");
    cLoadWatch load(data / "Quilwright/Temp");
    if (which == kEmptyProject)
        std::ofstream(documents / "GlobalSettings.dat")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Root FileVersion=\"1.000000\" RecentProject=\"\" AutoSaved=\"false\" IntroHelp=\"5\"/>\n";
    // The display takes clients with its cookie only, as the trials' do.
    std::vector<std::string> environment = display.ClientEnvironment();
    environment.insert(environment.end(),
                       {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + data.string()});
    if (const char* home = std::getenv("HOME"))
        environment.push_back(std::string("HOME=") + home);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return "the program could not be started";
    const double limit = Seconds() + 120.0;
    while (!HasSettled(which, pid, documents, load) && Seconds() < limit && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!HasSettled(which, pid, documents, load))
    {
        const bool ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return ended ? "the program ended before it reached the main screen"
                     : "the program did not reach the main screen within 120 s";
    }
    // The start-up cover fades out in under half a second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::map<std::string, double> before = CpuSecondsByThread(pid);
    const double start = Seconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds()));
    const std::map<std::string, double> after = CpuSecondsByThread(pid);
    const double wall = Seconds() - start;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    share = {};
    for (const auto& [name, seconds] : after)
    {
        const auto earlier = before.find(name);
        const double cpu = seconds - (earlier == before.end() ? 0.0 : earlier->second);
        share.total += 100.0 * cpu / wall;
        if (cpu > 0.0)
            share.byThread[name] = 100.0 * cpu / wall;
    }
    return nullptr;
}

// The idle program's share of a core in all and per thread. With
// QUIL_IDLE_PEER naming another build's program (the version before a
// change), that one is measured in the same run, first, and the share is
// also given as a ratio to the peer's, which a loaded machine moves less
// than either share.
void BM_IdleProgram(benchmark::State& state)
{
    const auto which = eIdleCase(state.range(0));
    if (!HasTool("Xvfb"))
    {
        state.SkipWithError("Xvfb is not installed (scripts/setup-deps installs it)");
        gFailed = true;
        return;
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    self[length > 0 ? length : 0] = 0;
    const std::filesystem::path folder = std::filesystem::path(self).parent_path();
    const std::filesystem::path data = folder / ("bench-idle-" + std::to_string(getpid()));
    const char* peer = std::getenv("QUIL_IDLE_PEER");
    for (auto _ : state)
    {
        sIdleShare peerShare;
        std::string error;
        if (const char* why = peer && *peer ? MeasureIdleShare(peer, which, data, peerShare) : nullptr)
            error = std::string("the peer: ") + why;
        sIdleShare share;
        if (const char* why = error.empty() ? MeasureIdleShare((folder / "quilwright").string(), which, data, share)
                                            : nullptr)
            error = why;
        if (!error.empty())
        {
            std::filesystem::remove_all(data);
            state.SkipWithError(error.c_str());
            gFailed = true;
            return;
        }
        for (const auto& [name, percent] : share.byThread)
        {
            std::string counter = name;
            std::replace(counter.begin(), counter.end(), ' ', '_');
            state.counters[counter + "_percent"] = percent;
        }
        state.counters["cpu_percent"] = share.total;
        if (peer && *peer)
        {
            state.counters["peer_cpu_percent"] = peerShare.total;
            state.counters["ratio_to_peer"] = peerShare.total > 0.0 ? share.total / peerShare.total : 0.0;
        }
    }
    std::filesystem::remove_all(data);
}
} // namespace

BENCHMARK(BM_FramePacing)->ArgName("presented")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleProgram)
    ->ArgName("demo")
    ->Arg(kEmptyProject)
    ->Arg(kDemoProject)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
