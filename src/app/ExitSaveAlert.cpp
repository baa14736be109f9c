#include "app/ExitSaveAlert.h"

#include <cstdio>

#include "base/GenString.h"
#include "project/Project.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

namespace
{
// What each button does, said for the cause: waiting helps only a save at
// work elsewhere, space only a full disk.
const char* AdviceFor(cProject::eFailure failure)
{
    switch (failure)
    {
    case cProject::eFailure::kSaveAtWork:
        return "Retry once it has ended, or close with Don't Save.";
    case cProject::eFailure::kNoSpace:
        return "Free some space and retry, or close with Don't Save.";
    case cProject::eFailure::kNewerAutoSave:
        return "Replace it with these changes, or close with Don't Save.";
    default:
        return "Retry, or close with Don't Save.";
    }
}
} // namespace

void AskAboutFailedExitSave(cWidgetAlert* alert, const cProject& project, const cDelegate& answer)
{
    cGenStringFixed<260> name(project.GetPath());
    GetProjectDisplayName(name);
    const char* reason = project.GetErrorText().IsEmpty() ? "It couldn't be written." : project.GetErrorText().CStr();
    const bool another = project.GetFailure() == cProject::eFailure::kNewerAutoSave;
    const char* question = another ? "Newer Auto-Save of Project" : "Failed to Save Project";
    std::fprintf(stderr,
                 "Quilwright: couldn't save the changes to project '%s' before closing: %s; the close waits for the "
                 "answer to \"%s\"\n",
                 name.CStr(), reason, question);
    cGenStringFixed<300> title;
    title.Printf("%s '%s'", question, name.CStr());
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->firstLine.AssignCStr(reason);
    alert->secondLine.AssignCStr(AdviceFor(project.GetFailure()));
    alert->SetButton(kAlertOK, another ? "Replace It" : "Retry");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertNo, "Don't Save");
    alert->Show(answer);
}
