#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BuildPaths.h"

// A test program's data home. The program decides its data folders once per
// process from XDG_DATA_HOME, so the tests of a program that reach them
// share one: a scratch folder named after what uses it and the process,
// emptied and made the data home before the first test and removed after
// the last. Register it once per program with AddGlobalTestEnvironment.
class cTestDataHome : public ::testing::Environment
{
public:
    explicit cTestDataHome(const char* name)
        : mFolder(TestScratchFolder() + "/" + name + "-" + std::to_string(getpid()))
    {
    }

    const std::string& GetFolder() const { return mFolder; }
    std::string GetDocuments() const { return mFolder + "/Quilwright/Documents"; }
    // The program's data folders are found here from now on.
    void Use() const { setenv("XDG_DATA_HOME", mFolder.c_str(), 1); }

    void SetUp() override
    {
        EXPECT_TRUE(RemoveScratchTree(mFolder));
        Use();
    }
    void TearDown() override { EXPECT_TRUE(RemoveScratchTree(mFolder)); }

private:
    std::string mFolder;
};
