#pragma once

class cDelegate;
class cProject;
class cWidgetAlert;

// Asks, on the shared alert, what becomes of changes the exit auto-save could
// not keep, advising for the cause (a full disk, another save at work, a
// folder in the way): Retry, Cancel to go on working (the project page can
// save elsewhere), or Don't Save to close losing them. Where another window
// saved the project since this one opened it, or holds it, where the project
// has no folder, or its folder cannot be written or its disk is full, the
// first button is Save As..., which keeps the changes under another name
// (Retry stays beside it for a full disk). The failure, or the question where
// nothing failed, also goes to the error output. The tapped button's index
// goes to the delegate.
void AskAboutFailedExitSave(cWidgetAlert* alert, const cProject& project, const cDelegate& answer);
// The question's first button is Save As... for the project's failure.
bool OffersSaveAsOnExit(const cProject& project);
