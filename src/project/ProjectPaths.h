#pragma once

#include <string>

#include "base/GenString.h"

// Where the "Doc" mount keeps a project folder (a path in the mount) on the
// disk; false without the mount or for a path too long. Every part of the
// program that reaches a project's files by the system's own calls asks
// here, once per act.
bool NativeProjectPath(const cGenString& folder, std::string& native);
