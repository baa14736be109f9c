#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

// A file's bytes read whole, in one piece; none when it cannot be opened.
// The test programs are built without optimisation, where a file read a
// character at a time (istreambuf_iterator) took seconds for the megabytes
// of a capture, a mixdown or a story's saves. A file's bytes go into one
// string of its size: grown as they came, a file of a megabyte took a dozen
// allocations, each its own mapping under the address sanitizer.
inline std::optional<std::string> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
    {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        bytes.resize(error ? 0 : size_t(size));
        in.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(size_t(in.gcount()));
        in.clear();
    }
    // What has no size (a pipe, a folder's none) and what came since.
    std::ostringstream rest;
    rest << in.rdbuf();
    bytes += std::move(rest).str();
    return bytes;
}
