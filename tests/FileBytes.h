#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// A file's bytes read whole, in one piece; none when it cannot be opened.
// The test programs are built without optimisation, where a file read a
// character at a time (istreambuf_iterator) took seconds for the megabytes
// of a capture, a mixdown or a story's saves.
inline std::optional<std::string> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}
