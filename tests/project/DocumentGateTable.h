#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "CommitStepKill.h"
#include "HeldElsewhere.h"
#include "ScratchFolderLacks.h"
#include "base/GenString.h"
#include "base/RecoveryFiles.h"
#include "base/RootPaths.h"
#include "project/ProjectLock.h"

// The table every writer of the documents meets the one gate in (the
// projects' locks, src/project/ProjectLockGate.h): a row per writer, in the
// test program that links it.
namespace ProjectTest
{
// A writer: what it does, made ready before another run takes the project
// where it must be (a stream opened, a sample loaded), and whether it did it,
// the folder a refusal named going to held.
struct cGatedWriter
{
    const char* writer;
    std::function<void()> ready;
    std::function<bool(std::string& held)> act;
    // Removes the folder whose lock file is held open.
    bool removesTheLock = false;
};

// What the documents below a folder (a "Doc" path) hold, file by file, but
// for the lock's file, which the holders make and remove.
inline std::map<std::string, std::string> DocumentsBelow(const std::string& docFolder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    const std::string root = std::string(GetDocumentsFolderPath()) + "/" + docFolder;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() != kProjectLockName)
        {
            std::string bytes = "folder";
            if (entry.is_regular_file())
                bytes = FileBytes(entry.path()).value_or("");
            entries[entry.path().string()] = bytes;
        }
    return entries;
}

// Each writer meets the project folder (a "Doc" path) held by another run:
// refused, naming the folder, nothing below "User" changed; held by this
// run, and held where no lock can be had (a mount without locks): done.
// Where the folder's kind gives no lock, no run's hold is seen, and every
// writer acts. make puts the documents as each round starts. A row that
// removes the held lock's folder is left out where the scratch folder keeps
// such a file under a hidden name (FUSE), and the test skipped saying so.
inline void ExpectEveryWriterGated(const std::vector<cGatedWriter>& writers, const char* folder,
                                   const std::function<void()>& make)
{
    enum class eHold
    {
        kElsewhere,
        kHere,
        kNoLocks,
    };
    const std::pair<eHold, const char*> holds[] = {
        {eHold::kElsewhere, "held by another run"},
        {eHold::kHere, "held by this run"},
        {eHold::kNoLocks, "where no lock can be had"},
    };
    const bool locks = AnotherRunsLockIsSeen();
    cCasesLeftOut leftOut;
    for (const cGatedWriter& row : writers)
        for (const auto& [hold, how] : holds)
        {
            SCOPED_TRACE(std::string(row.writer) + ", " + how);
            const bool mustBeDone = hold != eHold::kElsewhere || !locks;
            if (row.removesTheLock && mustBeDone &&
                leftOut.LeaveOut(eScratchNeed::kOpenFileRemoval, std::string(row.writer) + ", " + how))
                continue;
            make();
            const auto before = DocumentsBelow("User");
            row.ready();
            cProjectLock mine;
            std::unique_ptr<cHeldElsewhere> other;
            if (hold == eHold::kHere)
                ASSERT_EQ(mine.Take(cGenString(folder)),
                          locks ? cProjectLock::eTaken::kTaken : cProjectLock::eTaken::kUnguarded);
            else
                other = std::make_unique<cHeldElsewhere>(folder);
            if (hold == eHold::kNoLocks)
                SetFileLocks(eFileLocks::kUnavailable, kProjectLockName);
            std::string held;
            const bool done = row.act(held);
            SetFileLocks(eFileLocks::kReal);
            if (mustBeDone)
            {
                EXPECT_TRUE(done) << "the gate blocked work it guards";
                EXPECT_EQ(held, "");
                continue;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(held, folder);
            EXPECT_EQ(DocumentsBelow("User"), before);
        }
    SKIP_CASES_LEFT_OUT(leftOut);
}
} // namespace ProjectTest
