#pragma once
#include <cstdint>

#include "instruments/synth/ModMatrix.h"

// One voice's modulation sums for one block, in the order the sections read
// them. Pitch sums are in units of 24 semitones, the others in units of the
// settings they are added to.
struct cModulationSums
{
    float oscPan;
    float oscMix;
    float oscPitchA;
    float oscPitchB;
    float sampleStart;
    float sampleLength;
    uint8_t sampleLengthModulated;
    float filterCutoff;
    float filterQ;
    float filterEnv[5]; // attack, decay, sustain, release, amount
    float ampAmount;
    float ampEnv[5];
    float lfo[4][2]; // rate, amount
    float auxEnv[5];
};

// What a voice's sources give this block.
struct cModSources
{
    float lfoValue[4]; // 0..1
    float lfoDepth[4];
    float auxEnvOutput; // level, or 1 - level when inverted
    float auxEnvAmount;
    float velocity;           // 0..1, the note's velocity / 127
    const float* controllers; // the patch's 9 controller values
};

// Evaluates a patch's matrix for one voice once per block. Rows to the
// module's destinations (12 and above) and rows out of range are skipped;
// sums that come out non-finite count as 0. The rows are read into a route
// list once and again only when they change, since they stand still for
// whole songs while every voice evaluates them every block.
class cModMatrixEvaluator
{
public:
    const cModMatrix* matrix = nullptr;
    cModulationSums sums{};

    // Brings the routes up to date with the matrix; returns one bit per
    // source (bit n for row n) whose row is active, to any destination.
    uint32_t Refresh();
    // Refreshes first.
    void Evaluate(const cModSources& sources);
    // With the routes of the last Refresh: for a voice that refreshed to
    // learn which sources to run.
    void EvaluateRefreshed(const cModSources& sources);

    // clamp((velocity - 0.2) x 1.25, 0, 1): velocities up to 25 give 0.
    static float VelocityValue(float velocity);

private:
    enum : uint8_t
    {
        kNoSecond = 0xff,
        kFlagCentred = 1,  // the source swings about 0.5 into "Osc"
        kFlagSubtract = 2, // the second sum takes the value negated
    };
    // A row as it adds to the sums: byte offsets of its one or two sums.
    struct cRoute
    {
        float amount; // Amt / 100
        uint8_t source;
        uint8_t first;
        uint8_t second; // kNoSecond for a single sum
        uint8_t flags;
    };

    void Compile();
    void AddRoute(int32_t row, int32_t dest, const cModMatrixRow& r);
    uint8_t Offset(const float* sum) const;

    const cModMatrix* mCompiledMatrix = nullptr;
    cModMatrixRow mCompiledRows[cModMatrix::kRowCount] = {};
    cRoute mRoutes[cModMatrix::kRowCount] = {};
    int32_t mRouteCount = 0;
    uint32_t mRoutedSources = 0;
    uint8_t mLengthModulated = 0;
};
