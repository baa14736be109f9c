#pragma once

#include "base/GenString.h"

// Short messages for the status bar from code on any thread that has no
// screen of its own ("Recovered bank 'Live' ..."): kept in order until the
// screens take them. Not for the audio thread: posting takes a lock.
void PostStatusNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A notice the user must have seen, that a version of their work was kept
// aside: the bar keeps it its whole time where it can be read, after what
// came before it, however many messages come meanwhile, or until tapped.
void PostLastingStatusNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The oldest notice not yet taken, and whether it is a lasting one; false
// when there is none.
bool TakeStatusNotice(cGenString& text, bool* lasting = nullptr);
// Whether the oldest notice not yet taken is a lasting one.
bool IsNextStatusNoticeLasting();
