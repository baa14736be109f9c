#include <gtest/gtest.h>

// Only a sanitizer build has a leak check at exit, and only it builds the
// library these tests open.
#ifdef QUIL_THREAD_DATA_MODULE

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace
{
constexpr size_t kLeakedBytes = 4321;
constexpr size_t kPageBytes = 4096;
// The place in a page where a block is read wrongly when its start is guessed
// from the 16 bytes before it.
constexpr uintptr_t kMisreadOffset = 16;
constexpr int kMaxThreads = 1024;
constexpr int kWantedMisreadBlocks = 4;

using tHold = void* (*)(size_t);
tHold sHold = nullptr;
int sMisreadBlocks = 0;
pthread_mutex_t sLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sChanged = PTHREAD_COND_INITIALIZER;
int sStarted = 0;
// Where the child's one leak was, until it drops it.
void* volatile sLeaked = nullptr;

// A thread that takes its copy of the library's thread data and stays, as
// the graphics driver's threads do, until the program ends. A block of a
// size that differs thread by thread, held on its stack, moves where the
// next thread's data lands.
void* HoldAndStay(void* index)
{
    [[maybe_unused]] void* const before = std::malloc(reinterpret_cast<uintptr_t>(index) * 16 + 1);
    const uintptr_t data = reinterpret_cast<uintptr_t>(sHold(64));
    pthread_mutex_lock(&sLock);
    sMisreadBlocks += data % kPageBytes == kMisreadOffset;
    ++sStarted;
    pthread_cond_broadcast(&sChanged);
    pthread_mutex_unlock(&sLock);
    for (;;)
        pause();
}

std::string RunChild(int* status)
{
    const std::string command = "ASAN_OPTIONS=detect_leaks=1 '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests --gtest_filter=LeakCheckAtExit.DISABLED_Child 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    for (size_t length; (length = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, length);
    *status = pclose(pipe);
    return output;
}
} // namespace

// Threads holding the thread data of a library opened after start, some of
// it 16 bytes into a page, while the program ends with a leak: the leak
// check at exit finishes and reports that leak alone, the blocks the thread
// data holds counted as reachable.
TEST(LeakCheckAtExit, FinishesWithThreadDataOfALibraryOpenedLate)
{
    int status = -1;
    const std::string output = RunChild(&status);
    ASSERT_EQ(output.find("no thread data"), std::string::npos) << output;
    EXPECT_EQ(output.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << output;
    EXPECT_NE(output.find("SUMMARY: AddressSanitizer: " + std::to_string(kLeakedBytes) +
                          " byte(s) leaked in 1 allocation(s)."),
              std::string::npos)
        << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the leak's exit status, not a crash: " << status;
}

// The program the test above runs: it ends with its threads still there.
TEST(LeakCheckAtExit, DISABLED_Child)
{
    void* module = dlopen(QUIL_THREAD_DATA_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    sHold = reinterpret_cast<tHold>(dlsym(module, "HoldInThreadData"));
    ASSERT_NE(sHold, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    for (int index = 0; index < kMaxThreads && sMisreadBlocks < kWantedMisreadBlocks; ++index)
    {
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, HoldAndStay, reinterpret_cast<void*>(uintptr_t(index))), 0);
        pthread_mutex_lock(&sLock);
        while (sStarted <= index)
            pthread_cond_wait(&sChanged, &sLock);
        pthread_mutex_unlock(&sLock);
    }
    if (sMisreadBlocks == 0)
    {
        std::fprintf(stderr, "no thread data started %zu bytes into a page in %d threads\n", size_t(kMisreadOffset),
                     kMaxThreads);
        _exit(3);
    }
    sLeaked = std::malloc(kLeakedBytes);
    sLeaked = nullptr;
    std::exit(0);
}

#endif
