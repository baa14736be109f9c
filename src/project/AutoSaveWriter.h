#pragma once

#include <memory>
#include <string>

#include "base/GenString.h"
#include "project/AutoSave.h"
#include "project/ManifestEntry.h"

class cCommitGroup;
class cFolderAside;

// A new auto-save as a close writes it: a folder of its own in the
// project's "Auto-saved" (AutoSave.h), built aside while the documents are
// written into it (the save's commit group puts them there,
// cCommitGroup::WriteAutoSaveInto), sealed with its manifest, then given
// its name, unique to it, whole. Nothing of it shows under a name before;
// what a kill leaves is a temporary the next start's sweep removes.
class cAutoSaveWriter
{
public:
    // folder: the project's, a path in the "Doc" mount.
    explicit cAutoSaveWriter(const cGenString& folder);
    ~cAutoSaveWriter();
    cAutoSaveWriter(const cAutoSaveWriter&) = delete;
    cAutoSaveWriter& operator=(const cAutoSaveWriter&) = delete;

    // The folder (a native path) the documents go into; empty where it
    // could not be made, Why saying why.
    const std::string& Into() const { return mInto; }
    // The manifest of the files written, each as the group saw it written
    // (else read back once), made over the last save the run met, marked
    // where that save did not read whole and the project holds what opened
    // in its place. False, with why, where it was not written.
    bool Seal(const cCommitGroup& group, const tManifestEntries& lastSave, bool insteadOfDamagedSave);
    // The auto-save takes its name, never over another's; what was written,
    // as met, goes to met. False, with why, where it could not.
    bool Place(cAutoSave::sMet& met);
    // Once placed, the auto-save the run met before goes (cAutoSave::LetGo)
    // through the temporary the new one was built in.
    bool LetGoOf(const cAutoSave::sMet& earlier);
    const char* Why() const { return mWhy.CStr(); }
    // The system's error behind Why; 0 where there was none.
    int Error() const { return mError; }

private:
    bool Fail(const char* what, int error);

    cGenStringFixed<260> mFolder;
    std::unique_ptr<cFolderAside> mAside;
    std::string mInto;
    std::string mIdentity;
    tManifestEntries mFiles;
    cGenStringFixed<256> mWhy;
    int mError = 0;
};
