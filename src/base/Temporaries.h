#pragma once

#include <string>

// The temporaries the program's writers make beside a target, hidden and
// marked as ours so that no name a user picks is ever taken for one: a dot,
// the target's name, ".quil-", eight lower-case letters or digits and ".tmp".
// A file, or a folder for a package saved as one, which holds the marker
// file from the moment it is made. A writer holds its temporary locked while
// it lives (a folder by its marker, as a network mount locks no folder), so
// one that is not locked and was last written well before this run began
// was left by a writer that died: it is stale.

// How long before this run began a temporary must have been last written to
// count as stale. A writer on a file system whose locks another machine does
// not see (a network mount shared by two computers) looks unlocked to us;
// what it wrote within this time is left to it.
constexpr int kTemporaryQuietSeconds = 300;

// This run's beginning; nothing written in the quiet time before it counts
// as stale. Set when the program loads; the application sets it again as it
// starts. laterBySeconds plays a start that comes that long from now.
void MarkProgramStart(int laterBySeconds = 0);
// True when a file last written then lies before the quiet time of this
// run's start, or else of now.
bool IsBeforeQuietTime(const struct timespec& written, bool ofProgramStart);
// True when a file is dated further ahead of the clock than the quiet time.
// No writer at work dates its file so; a clock set back after a crash, or a
// server's clock ahead of ours, does, and the clock may take a year to get
// there.
bool IsDatedBeyondQuietTime(const struct timespec& written);

// The name of a temporary for the target (a path, or a bare name) up to its
// random letters, and what follows them.
std::string TemporaryPrefix(const std::string& target);
extern const char* const kTemporarySuffix;
// The file a temporary folder holds from its first moment: proof that the
// folder is ours, so a sweep may remove it with what it holds.
extern const char* const kTemporaryFolderMarker;

// True when name (a file name without folder) is such a temporary; the
// target's name goes to target when given.
bool IsTemporaryName(const char* name, std::string* target = nullptr);
