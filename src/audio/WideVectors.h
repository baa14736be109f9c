#pragma once

// The hottest loops have a second build for processors with 256-bit float
// and integer vectors (AVX2, without fused multiply-add, so every lane
// rounds exactly as the 128-bit build does). The program itself stays
// plain x86-64: a loop takes its wide build only where this says so.
bool HasWideVectors();
