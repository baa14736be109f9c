#pragma once

#include <cstdint>

namespace File
{
class cFileSystem;
}

// Which save of a folder's documents a load reads or a save writes: the last
// save (each document under its own name), the save before it (their ".bak"
// files, which each commit keeps of the save it replaces), the auto-save
// beside the last save (their ".as" files, src/project/AutoSave.h) or a
// version kept aside (under their own names in a folder of its own,
// src/project/KeptVersions.h). One type from the file browser's row or the
// start's alert through the load and the save to the files read or
// written; a save writes the last save or the auto-save, never the save
// before, which its commit makes, nor a kept version.
enum class eGeneration : uint8_t
{
    kLastSave,
    kSaveBefore,
    kAutoSave,
    kKept,
};

// What the generation's files add to a document's name: "", ".bak", ".as",
// and "" in a kept version's folder.
const char* SuffixOf(eGeneration generation);
// The suffix of the file that holds a document of the file system in the
// generation, or null when the generation holds none of it. An auto-save is
// read from its own files alone; only one an earlier version wrote without a
// manifest, holding no file of the document, leaves it to be read as last
// saved, as that version wrote its auto-saved bank under the bank's own name.
const char* SuffixToRead(File::cFileSystem& files, const char* document, eGeneration generation);
