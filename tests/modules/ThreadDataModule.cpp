#include <cstddef>
#include <cstdlib>

// A library opened after start: the loader gives each thread its own copy
// of this library's thread data, allocated on the heap at the thread's first
// use, as it does for the graphics driver.
namespace
{
struct sThreadData
{
    char bytes[96];
    void* held;
};
thread_local sThreadData tData;
} // namespace

// Keeps a new block of the size only in the calling thread's data; returns
// where that thread's data starts.
extern "C" void* HoldInThreadData(size_t size)
{
    tData.held = std::malloc(size);
    return &tData;
}
