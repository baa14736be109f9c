#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/GenString.h"

// A project is open in one run of the program at a time. The run that opens
// a project folder holds an exclusive lock on a file of its own in it
// (kProjectLockName, src/base/RecoveryFiles.h) from before the load reads
// anything to the end of its close's last write; the kernel lets go of it
// when the process ends, so a kill or a crash never locks the user out.
// Another run that would open the folder finds it held and opens nothing of
// it: the start waits, the project page says so.
//
// The lock file is the program's own: no archive carries it, no listing
// shows it, no sweep takes it; it is never followed through a link, and a
// folder, a named pipe or a link at its name holds nothing up and is left
// as it is. It is opened for writing, as a network mount locks only a file
// open for writing (read-only only where the folder allows no more), and
// its holder writes into it who holds it (DescribeHolder). The run that
// holds it removes it as it lets go. Where the file system gives no lock (a
// mount without one, a read-only folder without the file in it, something
// else at the name), the folder opens unguarded, the error output says so
// once per folder (one this run may not write into is told by its opening
// instead: src/project/ui/ReadOnlyProjectAlert.h), and every act on its
// recovery files stays a compare-and-swap on the one the run read
// (src/project/AutoSave.h).
//
// This is the one place that takes or checks a project folder's lock:
// every act that makes, opens, writes, renames, deletes, sweeps or unpacks
// into a project folder asks it first. The writers of the "Doc" mount ask it
// by construction, through the gate installed at start
// (src/project/ProjectLockGate.h), so no writer can forget it.
//
// Within one run a folder may have several holders (the project, the page
// that opens it, the start that decides on it): it stays held until the
// last lets go. Any thread; a holder itself is one thread's at a time.
class cProjectLock
{
public:
    enum class eTaken : uint8_t
    {
        // This run holds the folder.
        kTaken,
        // Another run holds it: nothing of it may be opened here.
        kHeldElsewhere,
        // The file system gives no lock here: opened unguarded.
        kUnguarded,
    };

    cProjectLock() = default;
    ~cProjectLock();
    cProjectLock(cProjectLock&& other) noexcept;
    cProjectLock& operator=(cProjectLock&& other) noexcept;
    cProjectLock(const cProjectLock&) = delete;
    cProjectLock& operator=(const cProjectLock&) = delete;

    // Takes the project folder (a path in the "Doc" mount), never waiting;
    // the folder held before is let go unless the take finds this one held
    // elsewhere, when nothing changes.
    eTaken Take(const cGenString& folder);
    // The folder taken, held or unguarded; false for any other.
    bool Holds(const cGenString& folder) const;
    void Release();

    // Another run holds the folder now; the look takes nothing and writes
    // nothing.
    static bool IsHeldElsewhere(const cGenString& folder);
    // Who holds the folder, as the holder wrote it, for a user to find that
    // window: "another Quilwright window (process 4711)" on this computer,
    // "Quilwright on 'host' (process 4711)" on another; empty when no other
    // run's holder is known (none written, not exactly as the program
    // writes it, or a holder on this machine that has ended).
    static std::string DescribeHolder(const cGenString& folder);
    // Where the folder is open, as every refusal of it and the start's wait
    // say: its holder described, or "another Quilwright window" where none
    // is known.
    static std::string WhereOpen(const cGenString& folder);
    // The words of every refusal of the folder, the project named as the
    // user sees it there, for the caller to end: "'K' is open in another
    // Quilwright window".
    static std::string OpenElsewhere(const std::string& name, const cGenString& folder);

    // Makes a new project folder and takes it as one step, the one way a new
    // project's folder comes to be: made aside under a hidden name with the
    // lock taken inside, then renamed into place unless something stands at
    // the name by then, so no other run ever sees the name unheld, and a
    // kill between leaves only a temporary the start's sweep removes. False,
    // nothing made, the folder held before kept and errno saying why, when
    // the name is taken (EEXIST) or the disk refuses (a read-only folder, a
    // full disk, a quota), or (EBUSY) where the folder would lie inside a
    // project another run holds, which heldElsewhere (when given) then
    // names; where the file system gives no lock the folder is made all the
    // same, unguarded.
    bool MakeAndTake(const cGenString& folder, std::string* heldElsewhere = nullptr);
    // Deletes a project folder that holds nothing but, at most, locks no
    // run holds (a new project's, never saved, or what a kill left), the
    // lock taken while it goes; false, nothing changed, for any other. The
    // one way an unused project folder goes. leaveRecent (the start's sweep)
    // leaves one last written within the quiet time before this run's start
    // (StaleTemporaries.h) where no lock can be had: another run's new
    // project may be in it unseen.
    static bool DeleteWhenUnused(const cGenString& folder, bool leaveRecent = false);
    // The folder held took a new name, renamed whole (an import's folder
    // made aside): the hold, and the file it removes as it lets go, follow.
    // One opened unguarded there is told once, by the name it took.
    void Follow(const cGenString& folder);

    // One folder's lock in this run, shared by its holders.
    struct cHeld;

    // Another run holds the folder or a folder below it: held is then the
    // first found, in the "Doc" mount. Links are not followed, and folders
    // too deep to open as a project are not walked.
    static bool IsAnyHeldElsewhereWithin(const cGenString& folder, std::string& held);
    // Another run holds a folder the path lies in (a file or folder inside
    // a project another window has open): held is then the nearest, in the
    // "Doc" mount.
    static bool IsInsideHeldElsewhere(const cGenString& path, std::string& held);
    // The same, or another run holds the folder at path itself (never
    // through a link there, which is no folder of its own): where files put
    // into the folder would land in a project another window has open.
    static bool IsAtOrInsideHeldElsewhere(const cGenString& path, std::string& held);

private:
    std::shared_ptr<cHeld> mHeld;
    std::string mFolder;
};
