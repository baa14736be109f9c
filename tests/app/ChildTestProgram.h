#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts a copy of this test program that runs only the named test (also a
// disabled one, which only such a copy runs), with this program's
// environment, the entries given in place of those of their names; what it
// prints goes nowhere. A copy of its own, not a fork: a program that has
// drawn holds a graphics driver whose threads a fork would not have. -1 when
// it could not start.
pid_t StartChildTest(const char* test, const std::vector<std::string>& environment);
