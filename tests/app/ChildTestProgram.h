#pragma once

#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// Starts a copy of this test program that runs only the named test (also a
// disabled one, which only such a copy runs), with this program's
// environment, the entries given in place of those of their names; what it
// prints goes nowhere. A copy of its own, not a fork: a program that has
// drawn holds a graphics driver whose threads a fork would not have. -1 when
// it could not start.
pid_t StartChildTest(const char* test, const std::vector<std::string>& environment);

// A line a copy reports to the test that started it, through the descriptor
// it was given; a copy that can no longer report ends (status 3).
inline void ReportToParent(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0)
        _exit(3);
}

// The renderer of a copy's shell that draws nothing.
inline bool CreateNoRenderer() { return true; }
inline void DestroyNoRenderer() {}
