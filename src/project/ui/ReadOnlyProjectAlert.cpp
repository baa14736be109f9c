/*
 * Tests whether the project's folder can be written and, when it cannot, gives the system's reason
 * both on stderr and in the caller's alert.
 */
#include "project/ui/ReadOnlyProjectAlert.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/DiskFiles.h"
#include "base/GenString.h"
#include "project/Project.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

// Linked from other files only because the header declares it extern; a namespace-scope const is
// otherwise local to its file.
const char kKeepWorkWithSaveAs[] = "Keep your work with Save As, in a folder you can write to.";

bool ShowReadOnlyProjectAlert(cWidgetAlert& alert, const cProject& project, const cDelegate& answer)
{
    std::string native;
    int error = 0;
    // Order matters: the conversion fills native before the folder test reads it.
    if (project.GetPath().IsEmpty() || !NativeProjectPath(project.GetPath(), native) ||
        !IsFolderReadOnlyHere(native.c_str(), error))
        return false;
    std::fprintf(stderr,
                 "Quilwright: project '%s' is open from a folder it cannot write into (%s): only Save As "
                 "keeps its changes\n",
                 native.c_str(), std::strerror(error));
    cGenStringFixed<300> title;
    title.Printf("Project '%s' Is Read-Only", project.GetName().CStr());
    // Emptied before anything is set, as the alert is shared and may hold an earlier message.
    alert.Reset(0);
    alert.SetName(title.CStr());
    alert.firstLine.Printf("Changes can't be saved into its folder: %s.", std::strerror(error));
    alert.secondLine.AssignCStr(kKeepWorkWithSaveAs);
    alert.SetButton(kAlertOK, "OK");
    alert.Show(answer);
    return true;
}
