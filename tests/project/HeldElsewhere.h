#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "base/RecoveryFiles.h"
#include "base/RootPaths.h"

namespace ProjectTest
{
// Another run's hold on a project folder (a "Doc" path) as the kernel sees
// it: a lock on the folder's lock file through an open of its own, for as
// long as it lives.
class cHeldElsewhere
{
public:
    explicit cHeldElsewhere(const std::string& docFolder)
        : mFd(::open((std::string(GetDocumentsFolderPath()) + "/" + docFolder + "/" + kProjectLockName).c_str(),
                     O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        EXPECT_EQ(::flock(mFd, LOCK_EX | LOCK_NB), 0) << docFolder;
    }
    ~cHeldElsewhere() { ::close(mFd); }
    cHeldElsewhere(const cHeldElsewhere&) = delete;
    cHeldElsewhere& operator=(const cHeldElsewhere&) = delete;

private:
    int mFd;
};
} // namespace ProjectTest
