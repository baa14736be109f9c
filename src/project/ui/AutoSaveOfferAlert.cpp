#include "project/ui/AutoSaveOfferAlert.h"

#include "base/GenString.h"
#include "project/ProjectFolders.h"
#include "project/VersionFolderNames.h"
#include "ui/WidgetAlert.h"

namespace
{
// The alert emptied and titled, the project's name in the title's form.
void SetTitleNamingProject(cWidgetAlert& alert, const char* form, const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    cGenStringFixed<300> title;
    title.Printf(form, name.CStr());
    alert.Reset(0);
    alert.SetName(title.CStr());
}

// What the answers open: the auto-save, or the save named beside it.
const char* DescribeAnswers(const cStartDecision& decision)
{
    if (!decision.hasOtherAnswer)
        return "No save of the project is whole: load the auto saved version.";
    if (decision.otherAnswer == eGeneration::kSaveBefore)
        return "Do you wish to load it, or the older save before the last?";
    return "Do you wish to load the auto saved version?";
}

void ShowAutoSaveOffer(cWidgetAlert& alert, const cGenString& folder, const cStartDecision& decision,
                       const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.firstLine.AssignCStr(DescribeAutoSaveOffered(decision));
    DescribeAutoSaveAnswers(decision, alert.secondLine);
    alert.SetButton(kAlertOK, "Auto Save");
    if (decision.hasOtherAnswer)
        alert.SetButton(kAlertNo, decision.otherAnswer == eGeneration::kSaveBefore ? "Save Before" : "My Last Save");
    alert.Show(answer);
}

// No save opens: what the last save's load would say, and the newest kept
// version, which reads.
void ShowKeptOffer(cWidgetAlert& alert, const cGenString& folder, const cStartDecision& decision,
                   const cDelegate& answer)
{
    SetTitleNamingProject(alert, "Kept Version of '%s'", folder);
    alert.firstLine.Printf("No save of it reads: %s", decision.problem.CStr());
    alert.secondLine.AssignCStr("Its newest kept version reads whole: load it?");
    alert.SetButton(kAlertOK, "Kept Version");
    alert.SetButton(kAlertCancel, "Cancel");
    alert.Show(answer);
}
} // namespace

const char* DescribeAutoSaveOffered(const cStartDecision& decision)
{
    using eLastSave = cStartDecision::eLastSave;
    // Made of what opened in place of a last save that did not read whole,
    // it is older than that save, not more recent: it holds the edits made
    // to what opened.
    if (decision.insteadOfDamagedSave)
        return "It holds your changes to what opened in place of the last save.";
    switch (decision.lastSave)
    {
    // Nothing is read before the offer: which of its documents changed and
    // which would not read, nothing tells yet, so it is called neither
    // changed nor damaged.
    case eLastSave::kNotWhole:
        return decision.overLastSave ? "The last save is not whole: the auto-saved version is whole and newer."
                                     : "The last save is not whole: the auto-saved version is whole.";
    case eLastSave::kGone:
        return decision.overLastSave ? "The last save is missing: the auto-saved version is whole and newer."
                                     : "The last save is missing: the auto-saved version is whole.";
    case eLastSave::kCameSince:
        return "It was auto-saved over an earlier save: the last save came since.";
    case eLastSave::kKeptAside:
        return "It was auto-saved over a save now kept aside: the last save came since.";
    case eLastSave::kUntold:
        return "Nothing tells which save this version was auto-saved over.";
    default:
        return "Quilwright automatically saved a more recent version.";
    }
}

void DescribeAutoSaveAnswers(const cStartDecision& decision, cGenString& text)
{
    // Where others stand, the take keeps them aside: the user learns how
    // many there are, and how far back they go, before answering.
    if (decision.wholeAutoSaves < 2)
        text.AssignCStr(DescribeAnswers(decision));
    else if (decision.hasOtherAnswer)
        text.Printf("Since %s, %zu versions were auto-saved: load the newest?",
                    VersionTimeOf(decision.oldestWritten).c_str(), decision.wholeAutoSaves);
    else
        text.Printf("No save is whole: load the newest of %zu auto-saved since %s.", decision.wholeAutoSaves,
                    VersionTimeOf(decision.oldestWritten).c_str());
}

void SetAutoSaveAlertTitle(cWidgetAlert& alert, const cGenString& folder)
{
    SetTitleNamingProject(alert, "Autosaved Project '%s'", folder);
}

bool ShowAutoSaveAlert(cWidgetAlert& alert, const cGenString& folder, const cStartDecision& decision,
                       const cDelegate& answer)
{
    if (!decision.IsAsked())
        return false;
    if (decision.found == cStartDecision::eFound::kOffered)
        ShowAutoSaveOffer(alert, folder, decision, answer);
    else if (decision.found == cStartDecision::eFound::kKeptOffered)
        ShowKeptOffer(alert, folder, decision, answer);
    else
        ShowLastSaveInstead(alert, folder, decision.problem.CStr(), answer);
    return true;
}

void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.SetText(why);
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}
