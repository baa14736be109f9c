#pragma once

#include <string>
#include <vector>

// The names of the documents a save of a project writes into its folder:
// the project file, the song and each instrument package's own, and the
// MIDI file a load takes for the song where none reads.
constexpr const char* kProjectFileName = "Package.prj";
constexpr const char* kSongFileName = "Package.sng";
constexpr const char* kMIDIFileName = "Package.mid";

// The documents a save of a project writes: the project file, the song and
// each instrument package's own, in the packages' order.
std::vector<std::string> SaveDocumentNames();
