#pragma once
#include <cstdint>

#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "instruments/synth/AnalogueSynthMulti.h"
#include "instruments/synth/AnalogueSynthSingle.h"

class cAnalogueSynthPresetStore;
class cSampleRelocator;
namespace File
{
class cFile;
class cFileSystem;
}

// One bank as a bank file holds it: 64 singles, 64 multis and the sample
// paths of the singles, slot by slot.
//
// The file (little-endian): u32 version (4; files of version 5 or above are
// refused), u32 the file's length, then the singles, the multis and the paths
// as stream strings. Bank files live on "Doc" as the bank's path plus ".bnk",
// are written safely and are read from the file of the generation asked for.
struct cAnalogueSynthBank
{
    enum : int32_t
    {
        kSlotCount = 64,
        kFileVersion = 4,
    };

    cAnalogueSynthSingle singles[kSlotCount];
    cAnalogueSynthMulti multis[kSlotCount];
    cGenStringFixed<260> paths[kSlotCount];
};

// The body after the two header words, in both directions. Reading stops with
// false at the first record or path that cannot be read whole.
bool SerialiseBank(cAnalogueSynthBank& bank, File::cFile& stream);

// Loads bank 0 to 7 of the store from the generation's file of path + ".bnk"
// (SuffixToRead), when it reads whole. The bank changes only then, all at
// once; a failed load leaves it as it was, with the error text. The bank's
// auto-save files stay: they belong to the auto-save beside them. Paths read
// go through the relocator's MakeAbsolute when one is given.
bool LoadBank(cAnalogueSynthPresetStore& store, int32_t bank, const cGenString& path, cSampleRelocator* relocator,
              eGeneration generation, cGenString& errorText);

// Writes the bank under path + ".bnk", keeping the previous file as ".bak"
// (in an auto-save's commit group, the auto-save's file:
// src/base/CommitGroup.h).
// Project-bank slots that the export map fills are written with the global
// presets they receive; each path is relocated and stored relative to the
// relocator's folder. Clears the bank's modified flag on success. Where
// the file could not be written, writeError (when given) holds the
// system's error, else 0.
bool SaveBank(cAnalogueSynthPresetStore& store, int32_t bank, const cGenString& path, cSampleRelocator* relocator,
              int* writeError = nullptr);

// Reads one bank file into the scratch bank; errorText says why it failed.
bool ReadBankFile(File::cFileSystem& fileSystem, const cGenString& fileName, cSampleRelocator* relocator,
                  cAnalogueSynthBank& bank, cGenString& errorText);
