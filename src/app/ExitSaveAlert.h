#pragma once

class cDelegate;
class cProject;
class cWidgetAlert;

// Asks, on the shared alert, what becomes of changes the exit auto-save could
// not keep (a full disk, a folder gone): Retry once space is freed, Cancel to
// go on working (the project page can save elsewhere), or Don't Save to close
// losing them. The failure also goes to the error output. The tapped
// button's index goes to the delegate.
void AskAboutFailedExitSave(cWidgetAlert* alert, const cProject& project, const cDelegate& answer);
