#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/InstrumentSlotTable.h"
#include "audio/SampleFiles.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"

// The pads of the project the running program has open, and samples of the
// user's for them to play.

// The first pad instrument's module, or null.
inline cTriggerPad* OpenProjectPads()
{
    for (int32_t slot = 0; slot < cInstrumentSlotTable::kSlotCount; ++slot)
        if (auto* pads = dynamic_cast<cTriggerPadInstrument*>(cInstrumentSlotTable::GetInstance()->GetInstrument(slot)))
            return pads->GetPads();
    return nullptr;
}

// A short mono hit at the native path, its folders made.
inline void WriteHit(const std::string& path)
{
    std::vector<int16_t> samples;
    for (int16_t i = 0; i < 256; ++i)
        samples.push_back(int16_t(i * 64));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cWavFormat mono;
    mono.channels = 1;
    std::ofstream(path, std::ios::binary) << SimpleWav(mono, Samples16(samples));
}
