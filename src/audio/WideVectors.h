#pragma once

// The hottest loops have a second build for processors with 256-bit float
// and integer vectors (AVX2, without fused multiply-add, so every lane
// rounds exactly as the 128-bit build does). The program itself stays
// plain x86-64: a loop takes its wide build only where this says so.
//
// A wide loop that calls a 128-bit function, or returns into one, clears
// the vectors' upper halves first (vzeroupper): left dirty, they slow every
// later 128-bit instruction on some processors.
bool HasWideVectors();

// Tests turn the wide builds off to compare them with the 128-bit ones.
void AllowWideVectors(bool allow);
