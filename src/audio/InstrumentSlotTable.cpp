/*
 * Maps slot numbers to instruments and passes audio events on to the module in the addressed slot.
 * Instruments still in the table when it is destroyed go with it, each through its own package.
 */
#include "audio/InstrumentSlotTable.h"

#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"

namespace
{
bool IsSlot(int32_t slot) { return slot >= 0 && slot < cInstrumentSlotTable::kSlotCount; }

void Destroy(cInstrument* instrument) { instrument->GetPackage()->DestroyInstrument(instrument); }
} // namespace

cInstrumentSlotTable::cInstrumentSlotTable() : cSingleton(this) {}

cInstrumentSlotTable::~cInstrumentSlotTable() { DestroyAll(); }

void cInstrumentSlotTable::DestroyAll()
{
    // Iterating by reference lets the loop clear the table's own entry.
    for (cInstrument*& instrument : mSlots)
    {
        if (instrument)
            Destroy(instrument);
        instrument = nullptr;
    }
}

cInstrument* cInstrumentSlotTable::SetSlot(int32_t slot, cInstrument* instrument, bool destroyPrevious)
{
    if (!IsSlot(slot))
        return nullptr;
    cInstrument* previous = mSlots[slot];
    // The new instrument is in place before the previous one is destroyed. Without destroyPrevious
    // the old one is returned for the caller to deal with; null means an empty slot, a destroyed
    // instrument or a slot out of range.
    mSlots[slot] = instrument;
    if (instrument)
        instrument->SetSlot(slot);
    if (destroyPrevious && previous)
    {
        Destroy(previous);
        return nullptr;
    }
    return previous;
}

cInstrument* cInstrumentSlotTable::GetInstrument(int32_t slot) const { return IsSlot(slot) ? mSlots[slot] : nullptr; }

bool cInstrumentSlotTable::PostEvent(const cAudioEvent& event) const
{
    const cInstrument* instrument = GetInstrument(event.slot);
    if (!instrument || !instrument->GetModule())
        return false;
    return instrument->GetModule()->PostEvent(event);
}
