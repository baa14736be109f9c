#pragma once

// What a commit group keeps alive until its commit ends (CommitGroup.h): a
// folder's move holds the temporary the folder was built in
// (cFolderAside), so no sweep takes it before the move is made.
class cHeldUntilCommit
{
public:
    virtual ~cHeldUntilCommit() = default;
};
