#pragma once

#include <string>

// Folders no other user can take. The data roots the program falls back to
// (beside the program, the session's runtime folder, the shared temporary
// folder) may be places where someone else made a folder first and put
// links in it. Each check reads the folder it has open, never a path that
// could name something else by the time it is used.

// Opens the folder the path names, links resolved, when no other user can
// change what that path names: every folder from "/" down belongs to this
// user or to root and no one else can write into it, unless it has the
// sticky bit, where only an entry's owner may move the entry. The resolved
// path goes to steady. Its descriptor, or -1 with the reason in why.
int OpenSteadyFolder(const char* path, std::string& steady, std::string& why);

// Opens the folder name in the open folder parent as this user's alone:
// made there closed to others, or found as this user's own real folder (no
// link) that no one else can write into, and then closed to others. Its
// descriptor, or -1 with the reason in why.
int OpenPrivateFolderAt(int parent, const char* name, std::string& why);

// A folder of this user's alone in a folder every user writes into (a
// steady one, whose path is given too), named base or base, "-" and six
// random characters. The one an earlier start used last is kept to, under
// either name, so the user's work is never left behind when the fixed name
// comes free; without one, the folder named base when that is free, else a
// new one with a random name, which no one could take in advance. Folders
// of this user's that cannot be used are named in passedOver with why. Its
// descriptor, its name in name, or -1 with the reason in why.
int OpenPrivateFolderIn(int shared, const std::string& sharedPath, const std::string& base, std::string& name,
                        std::string& passedOver, std::string& why);
