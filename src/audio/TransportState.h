#pragma once
#include <cstdint>

// One block's transport, copied by the sequencer when it advances the block.
// The engine below the sequencer reads it from the block's info, so what a
// block sounds like depends on its inputs, not on when the shared copy the
// pages read (gTransport) was last written.
struct cTransportState
{
    int32_t state = 0;    // cTransport::kStopped .. kMetronomeCountIn
    int32_t position = 0; // ticks
    float tempo = 120.0f; // beats per minute
    int32_t ticksPerBar = 1024;
    float barsPerTick = 1.0f / 1024.0f;
    // Ticks: negative in a count-in, the position while playing, running
    // freely at the tempo while stopped.
    int32_t clock = 0;
    // The clock at the block's first frame, on the timeline the block ends
    // on: after a jump (a locate, the loop's wrap, the end of a count-in)
    // where the song went on from, so what starts there knows its tick.
    int32_t blockStartClock = 0;
    uint8_t eraseKeys = 0; // live keys erase notes instead of sounding
};
