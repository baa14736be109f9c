#pragma once

class cDelegate;
class cProject;
class cWidgetAlert;

// What keeps a project's work where its folder cannot: the last line of
// every alert about such a folder.
extern const char kKeepWorkWithSaveAs[];

// A project opened from a folder this run may not write into (another
// user's, a read-only mount) is said so as it opens, at the start and from
// the project page alike, rather than at the first Save: its changes cannot
// be saved there, and Save As keeps them. The error output says it too,
// once for each opening, by the folder's path. False, nothing shown or
// told, where the folder can be written or the project has none.
bool ShowReadOnlyProjectAlert(cWidgetAlert& alert, const cProject& project, const cDelegate& answer);
