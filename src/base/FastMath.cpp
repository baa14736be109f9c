/*
 * Builds, publishes and frees the one sine table that the header's inline lookups read without a
 * lock. The mutex only orders builders and the freeing among themselves.
 */
#include "base/FastMath.h"

#include <cmath>
#include <mutex>

std::atomic<const float*> gSineTable{nullptr};

namespace
{
std::mutex sBuildLock;
} // namespace

const float* FastMathDetail::BuildSineTable()
{
    std::lock_guard<std::mutex> lock(sBuildLock);
    // A thread that waited here while another built the table takes that one, not a second.
    if (const float* built = gSineTable.load(std::memory_order_acquire))
        return built;
    float* table = new float[kSineTableSteps + 1];
    const double scale = kSineTableScale;
    for (int i = 0; i <= kSineTableSteps; ++i)
        table[i] = static_cast<float>(std::sin(i / scale));
    // The release store pairs with the acquire loads, so a reader seeing the pointer sees filled
    // entries.
    gSineTable.store(table, std::memory_order_release);
    return table;
}

void InitFastMathTables() { FastMathDetail::SineTable(); }

void FreeFastMathTables()
{
    std::lock_guard<std::mutex> lock(sBuildLock);
    delete[] gSineTable.exchange(nullptr);
}

float SinF(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

float SplitFloat(float x, float* integerPart) { return std::modf(x, integerPart); }
