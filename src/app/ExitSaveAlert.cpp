#include "app/ExitSaveAlert.h"

#include <cstdio>
#include <cstring>

#include "base/GenString.h"
#include "project/Project.h"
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
        return "Save As on another disk, free some space and retry, or close with Don't Save.";
    case cProject::eFailure::kUnmetLastSave:
    case cProject::eFailure::kOpenElsewhere:
    case cProject::eFailure::kNoFolder:
    case cProject::eFailure::kNotWritable:
        return "Keep these changes under another name with Save As, or close with Don't Save.";
    default:
        return "Retry, or close with Don't Save.";
    }
}

// The question's title: what stands in the way, and the project's name.
const char* QuestionOf(cProject::eFailure failure)
{
    switch (failure)
    {
    case cProject::eFailure::kUnmetLastSave:
        return "Other Save of Project";
    default:
        return "Failed to Save Project";
    }
}

// Nothing failed: another window's save stands in the way, and the user
// chooses.
bool IsQuestion(cProject::eFailure failure) { return failure == cProject::eFailure::kUnmetLastSave; }

// Another name keeps the changes, where a retry would fail again: another
// save stands in the way, the project has no folder, or its folder cannot
// be written; on a full disk, until space is freed.
bool IsKeptElsewhere(cProject::eFailure failure)
{
    return failure == cProject::eFailure::kUnmetLastSave || failure == cProject::eFailure::kOpenElsewhere ||
           failure == cProject::eFailure::kNoFolder || failure == cProject::eFailure::kNotWritable ||
           failure == cProject::eFailure::kNoSpace;
}

// The first button: what helps against the cause.
const char* FirstButtonFor(cProject::eFailure failure) { return IsKeptElsewhere(failure) ? "Save As..." : "Retry"; }

// Said once on the error output: a failure as one, a question as one.
void TellOnErrorOutput(const cProject& project, const char* reason, const cGenString& title)
{
    const size_t length = std::strlen(reason);
    const char* stop = length > 0 && reason[length - 1] == '.' ? "" : ".";
    if (IsQuestion(project.GetFailure()))
        std::fprintf(stderr,
                     "Quilwright: asks before closing project '%s': %s%s The close waits for the answer to \"%s\".\n",
                     project.GetName().CStr(), reason, stop, title.CStr());
    else
        std::fprintf(stderr,
                     "Quilwright: couldn't save the changes to project '%s' before closing: %s%s The close waits for "
                     "the answer to \"%s\".\n",
                     project.GetName().CStr(), reason, stop, title.CStr());
}
} // namespace

bool OffersSaveAsOnExit(const cProject& project) { return IsKeptElsewhere(project.GetFailure()); }

void AskAboutFailedExitSave(cWidgetAlert* alert, const cProject& project, const cDelegate& answer)
{
    const cGenString& name = project.GetName();
    const char* reason = project.GetErrorText().IsEmpty() ? "It couldn't be written." : project.GetErrorText().CStr();
    cGenStringFixed<300> title;
    title.Printf("%s '%s'", QuestionOf(project.GetFailure()), name.CStr());
    TellOnErrorOutput(project, reason, title);
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->firstLine.AssignCStr(reason);
    alert->secondLine.AssignCStr(AdviceFor(project.GetFailure()));
    alert->SetButton(kAlertOK, FirstButtonFor(project.GetFailure()));
    // Space freed, the save goes where it was.
    if (project.GetFailure() == cProject::eFailure::kNoSpace)
        alert->SetButton(kAlertOther, "Retry");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertNo, "Don't Save");
    alert->Show(answer);
}
