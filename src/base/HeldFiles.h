#pragma once

#include <cstdio>

struct stat;

// The files this process is at work on and holds locked: its temporaries,
// the markers of its temporary folders, a commit's journal and lock, a
// project's lock. A network mount carries a lock out per process, so the
// process never meets its own, and lets go of it at the close of any
// descriptor of the file. So the rule "never open a file this process holds"
// is kept here and in the openers of src/base alone (DiskFiles.h), by the
// file's identity: an open that meets such a file is refused, its own
// descriptor kept until the holder closes the file, as closing it would let
// go of the lock. Callers need not know. Any thread.

// The file open at fd is this process's until fd is closed.
void NoteHeldHere(int fd);
// The file at fd is no longer one at work (a temporary about to take its
// document's name), though the descriptor stays open a while.
void ForgetHeld(int fd);
// Closes a descriptor noted, forgetting it first, and with it whatever
// opens of its file were kept; close's result. The number and the file's
// identity may both come back at once for another open, which no one holds.
// A descriptor closed otherwise is forgotten when next met.
int CloseHeld(int fd);
// The same for a stream on a noted descriptor; fclose's result.
int CloseHeldStream(FILE* stream);
// For the openers of src/base: the file just opened at fd, of the status
// given, is one this process holds at another descriptor. fd is then kept
// open until the holder closes the file, and true: the opener refuses it.
bool KeepIfHeldHere(int fd, const struct stat& status);
