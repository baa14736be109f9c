/*
 * Defines the shared transport and its tempo signal, and copies the transport into a plain value.
 */
#include "audio/Transport.h"

cTransport gTransport;
cChangeSignal gTempoChanged;

cTransportState cTransport::Snapshot() const
{
    // The loads are separate and relaxed, so a concurrent write may fall between them.
    // blockStartClock keeps its default of 0.
    cTransportState snapshot;
    snapshot.state = state.load(std::memory_order_relaxed);
    snapshot.position = position.load(std::memory_order_relaxed);
    snapshot.tempo = tempo.load(std::memory_order_relaxed);
    snapshot.ticksPerBar = ticksPerBar.load(std::memory_order_relaxed);
    snapshot.barsPerTick = barsPerTick.load(std::memory_order_relaxed);
    snapshot.clock = clock.load(std::memory_order_relaxed);
    snapshot.eraseKeys = eraseKeys.load(std::memory_order_relaxed);
    return snapshot;
}
