#pragma once

#include <cstdint>
#include <string>

class cGenString;

// What a writer does at a path, which decides the folders it acts on.
enum class eFolderWrite : uint8_t
{
    // Makes or changes the file or folder at the path (in the folders it
    // lies in).
    kAt,
    // Puts files into the folder at the path (in it, and the folders it lies
    // in).
    kInto,
    // Moves or deletes the file or folder at the path with all it holds (in
    // it, every folder inside it, and the folders it lies in).
    kWhole,
};

// What the writers of the documents ask of the projects above them
// before they change anything: whether another run of the program holds a
// folder they would act on. Base knows nothing of projects: the project
// layer installs its answer at start (src/project/ProjectLockGate.h);
// without one nothing is held, as for tools and the tests of base. Any
// thread.
class cHeldFolderHost
{
public:
    virtual ~cHeldFolderHost() = default;

    // Another run holds a folder the write at path (a path in the "Doc"
    // mount) acts on: held then names it, in the mount.
    virtual bool IsHeldElsewhere(const cGenString& path, eFolderWrite write, std::string& held);
};

// The installed host, or one that finds nothing held.
cHeldFolderHost& GetHeldFolderHost();
// Null puts back the one that finds nothing held. The caller keeps the host
// alive.
void SetHeldFolderHost(cHeldFolderHost* host);

// One act's answers (a save or an auto-save with all it lets go; a commit
// group holds one while it lives): the host asks the disk of each folder
// once on this thread, and reuses the answer for the act's other writes,
// which ask of the same folders over and over. A run that takes a folder
// meanwhile is met as one that takes it between any answer and its write:
// the lock this run holds on its project is what keeps others out. Acts
// nest; the answers end with the outermost.
class cHeldFolderAct
{
public:
    cHeldFolderAct();
    ~cHeldFolderAct();
    cHeldFolderAct(const cHeldFolderAct&) = delete;
    cHeldFolderAct& operator=(const cHeldFolderAct&) = delete;

    // The answer kept in this thread's act for folder: false when none was
    // kept, or no act lives here.
    static bool Recall(const std::string& folder, bool& heldElsewhere);
    // Kept for the rest of the act; nothing outside one.
    static void Keep(const std::string& folder, bool heldElsewhere);
};
