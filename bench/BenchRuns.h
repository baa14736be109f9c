#pragma once

#include <cstdlib>

// Whether the run is one of the suite's quick entries (QUIL_BENCH_QUICK
// set), which prove only that each case runs without an error.
inline bool BenchIsQuick()
{
    static const bool quick = std::getenv("QUIL_BENCH_QUICK") != nullptr;
    return quick;
}

// How often a case runs what it measures: as often as it asks when run to
// measure, once in a quick entry.
inline int BenchRuns(int measured) { return BenchIsQuick() ? 1 : measured; }
