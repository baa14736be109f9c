#pragma once

#include "project/StartDecision.h"

class cDelegate;
class cGenString;
class cWidgetAlert;

// What the user meets of a project's auto-save before the project opens, at
// the start and from the project page alike. The title names the project of
// the folder; the tapped button's index goes to the delegate.
//
// The one choice of the alert for the auto-save found: the offer, whose
// "Auto Save" (kAlertOK) takes it, its words saying why it is offered, and
// whose other answer (kAlertNo) says what it opens instead: "My Last Save",
// or "Save Before" where the last save is not whole; none where no save is
// whole. For one that cannot be taken, "My Last Save" alone and why. Where
// no save reads, the newest kept version that does: "Kept Version"
// (kAlertOK) opens it, "Cancel" (kAlertCancel) opens nothing of the
// project, as its last save would not open. False, and nothing shown, for
// one that asks nothing of the user.
bool ShowAutoSaveAlert(cWidgetAlert& alert, const cGenString& folder, const cStartDecision& decision,
                       const cDelegate& answer);
// "My Last Save" alone, and why the auto-save cannot be taken.
void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer);
// The title of both.
void SetAutoSaveAlertTitle(cWidgetAlert& alert, const cGenString& folder);
// The offer's first line: why the auto-save is offered, as it stands beside
// the last save.
const char* DescribeAutoSaveOffered(const cStartDecision& decision);
// The offer's second line: what its answers open, and, where other whole
// auto-saves stand beside it, how many there are in all and since when.
void DescribeAutoSaveAnswers(const cStartDecision& decision, cGenString& text);
