#pragma once

#include "base/GenString.h"

// The mark of a project load at start, on the "Tmp" mount while the load
// runs, so that a start that a load crashed, or that was killed meanwhile,
// is known to the next one. The start that loads holds its mark locked: a
// mark found held belongs to a load still at work in another Quilwright,
// not to one that ended. Main thread only.
class cOpeningMark
{
public:
    cOpeningMark() = default;
    // The lock goes with the start; the mark stays, as for a start that ended
    // before its load did.
    ~cOpeningMark();
    cOpeningMark(const cOpeningMark&) = delete;
    cOpeningMark& operator=(const cOpeningMark&) = delete;

    // This start begins to load the project at the path.
    void Begin(const cGenString& path);
    // This start's load has ended: its mark goes.
    void End();

    // The path of a load that a start began and never ended, that start
    // being gone; empty when there is none.
    static void ReadInterrupted(cGenString& path);
    // The interrupted load has been answered for: its mark goes.
    static void ClearInterrupted();

private:
    int mHeld = -1;
};
