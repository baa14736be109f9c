#pragma once

#include <cstring>

// Every reader refuses a file a newer version of the program wrote with a
// text of its own that ends in this phrase ("This song was saved with a newer
// version of Quilwright."): a load tells such a refusal from damage by it,
// as what is newer is whole, only not for this version to read.
constexpr const char* kNewerVersionPhrase = "saved with a newer version of Quilwright.";

inline bool IsNewerVersionText(const char* text) { return std::strstr(text, kNewerVersionPhrase) != nullptr; }
