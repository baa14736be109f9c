#pragma once

#include <gtest/gtest.h>

#include "audio/WideVectors.h"

// For the tests that compare the 256-bit loops with the 128-bit ones. On a
// processor without AVX2 both runs would take the 128-bit loops and prove
// nothing, so the test fails saying so.
inline ::testing::AssertionResult WideVectorsToCompare()
{
    if (HasWideVectors())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "this test compares the 256-bit loops and needs a processor with AVX2";
}

// Turns the 256-bit loops back on however the test ends.
struct cRestoreWideVectors
{
    ~cRestoreWideVectors() { AllowWideVectors(true); }
};
