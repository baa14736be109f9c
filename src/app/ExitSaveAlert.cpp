#include "app/ExitSaveAlert.h"

#include <cstdio>

#include "base/GenString.h"
#include "project/Project.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

void AskAboutFailedExitSave(cWidgetAlert* alert, const cProject& project, const cDelegate& answer)
{
    cGenStringFixed<260> name(project.GetPath());
    GetProjectDisplayName(name);
    const char* reason = project.GetErrorText().IsEmpty() ? "It couldn't be written." : project.GetErrorText().CStr();
    std::fprintf(stderr,
                 "Quilwright: couldn't save the changes to project '%s' before closing: %s; the close waits for the "
                 "answer to \"Failed to Save Project\"\n",
                 name.CStr(), reason);
    cGenStringFixed<300> title;
    title.Printf("Failed to Save Project '%s'", name.CStr());
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->firstLine.AssignCStr(reason);
    alert->secondLine.AssignCStr(project.WasSaveRefusedForAnother()
                                     ? "Retry once it has ended, or close with Don't Save."
                                     : "Free some space and retry, or close with Don't Save.");
    alert->SetButton(kAlertOK, "Retry");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertNo, "Don't Save");
    alert->Show(answer);
}
