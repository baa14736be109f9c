#pragma once

// A move that must not replace, where the file system has no rename that
// refuses to (exFAT or NTFS through FUSE, a network mount) and no hard link
// for it: one such move at a time may go to a name. Each first makes the
// name's reservation, a temporary of ours beside the target with a name of
// its own (Temporaries.h), made only where none is and held while the
// move lasts; under it the target is looked at and the move made. Two moves
// to one name never both land, and a kill between the steps leaves nothing
// at the name, only the reservation: the next move to the name takes that
// over once no writer holds it, and a later start's sweep removes it. A
// folder's rename never replaces a folder that holds anything; what no
// reservation keeps out is a writer of another kind making the target in
// the instant between the look and the move.

#include <string>

// The name of the reservation of target (a path, or a name in a folder): a
// name that has one is taken while its move lasts, or until a later start
// sweeps what a killed move left.
std::string ReservationNameOf(const char* target);

// Moves the file or folder from (relative to the folder descriptor
// fromFolder, or AT_FDCWD) to to (relative to toFolder) under the name's
// reservation; false, errno EEXIST and nothing moved when anything is at
// to, or another move to it is under way.
bool MoveUnderReservation(int fromFolder, const char* from, int toFolder, const char* to);
