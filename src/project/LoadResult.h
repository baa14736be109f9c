#pragma once

#include <cstdint>

// What a project's load came to. Stopped: the job it ran in was asked to
// stop (a close) before it ended; whatever its steps had read, nothing of it
// counts and the record is empty, as after a failure, though the files are
// not at fault.
enum class eLoadResult : uint8_t
{
    kLoaded,
    kFailed,
    kStopped,
};
