#pragma once

#include <string>

// The files this process is at work on and holds locked: its temporaries,
// the markers of its temporary folders, a commit's journal and lock, a
// project's lock. A network mount carries a lock out per process, so the
// process never meets its own, and lets go of it at the close of any
// descriptor of the file: whoever would look whether such a file is held
// asks here first, by the file's identity, and never opens one the process
// holds. Where the file system gives no lock the file is still this
// process's while its descriptor is open. Any thread.

// The file open at fd is this process's until fd is closed.
void NoteHeldHere(int fd);
// Closes a descriptor noted, forgetting it first: the number and the file's
// identity may both come back at once for another open, which no one
// holds. A descriptor closed otherwise is forgotten when next met.
void CloseHeld(int fd);
// The file at path (a link at the name is not followed) is one this process
// noted at a descriptor still open on it.
bool IsHeldHere(const std::string& path);
