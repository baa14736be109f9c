#pragma once

#include <gtest/gtest.h>

#include <string>

#include "LockOfAnotherRun.h"
#include "base/RecoveryFiles.h"
#include "base/RootPaths.h"

namespace ProjectTest
{
// Another run's hold on a project folder (a "Doc" path) as the kernel sees
// it, from a process of its own (LockOfAnotherRun.h), for as long as it
// lives: had where the folder's kind gives locks.
class cHeldElsewhere
{
public:
    explicit cHeldElsewhere(const std::string& docFolder)
        : mLock(std::string(GetDocumentsFolderPath()) + "/" + docFolder + "/" + kProjectLockName)
    {
        EXPECT_EQ(mLock.IsHeld(), AnotherRunsLockIsSeen()) << docFolder;
    }

private:
    cLockOfAnotherRun mLock;
};
} // namespace ProjectTest
