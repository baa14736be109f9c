#pragma once

#include "base/GenString.h"
#include "base/HeldUntilCommit.h"

#include <string>

// A folder that a kill could cut while it is filled piece by piece (an
// archive unpacked, a project exported for packing, a mixdown's stems) is
// built aside: inside a hidden temporary of ours beside its target
// (Temporaries.h), which holds the marker from its first moment, held
// locked while this lives. No listing shows the temporary, and a later
// start's sweep removes what a kill left of it; the folder takes its name
// only whole, as the last step (MoveOut). The temporary goes with this
// object, with all it still holds. Both steps are the documents' writers'
// (the "Doc" mount's gate): inside a project another run holds, nothing is
// made and nothing moves.
class cFolderAside : public cHeldUntilCommit
{
public:
    // target: a path in the "Doc" mount ("User/Projects/Song.prj"); the
    // temporary is made beside it, its missing folders first.
    explicit cFolderAside(const cGenString& target);
    ~cFolderAside() override;
    cFolderAside(const cFolderAside&) = delete;
    cFolderAside& operator=(const cFolderAside&) = delete;

    bool IsMade() const { return mHeld >= 0; }
    // Why the temporary was not made: the system's error (a read-only
    // folder, a full disk, a quota), or 0.
    int GetError() const { return mError; }
    // The folder another run holds (a "Doc" path) where the target lies
    // inside it, so that nothing was made; empty otherwise.
    const std::string& GetHeldElsewhere() const { return mHeldElsewhere; }
    // The path in the "Doc" mount of an entry inside the temporary; false
    // when the temporary was not made or the path does not fit.
    bool PathOf(const char* name, cGenString& docPath) const;
    // The entry inside the temporary takes the target's name (a path in the
    // "Doc" mount) in one rename, never over anything there, once all it
    // holds is on the disk; then the name is too. False, the entry left
    // where it was, when something in it cannot be synced, the target is
    // taken or the rename fails, or another run has taken a project the
    // target lies in meanwhile, which heldElsewhere (when given) then names.
    bool MoveOut(const char* name, const cGenString& target, std::string* heldElsewhere = nullptr) const;

private:
    std::string mHeldElsewhere;
    std::string mNative;
    cGenStringFixed<260> mDocPath;
    int mHeld = -1;
    int mError = 0;
};
