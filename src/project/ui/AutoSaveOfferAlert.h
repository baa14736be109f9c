#pragma once

class cDelegate;
class cGenString;
class cWidgetAlert;

// What the user meets of a project's auto-save before the project opens, at
// the start and from the project page alike: the offer, whose "Auto Save"
// (kAlertOK) takes it and whose "My Last Save" (kAlertNo) declines it; or,
// for one that cannot be taken, "My Last Save" alone and why. The title
// names the project of the folder; the tapped button's index goes to the
// delegate.
void ShowAutoSaveOffer(cWidgetAlert& alert, const cGenString& folder, const cDelegate& answer);
void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer);
// The title of both.
void SetAutoSaveAlertTitle(cWidgetAlert& alert, const cGenString& folder);
