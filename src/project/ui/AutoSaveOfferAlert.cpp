#include "project/ui/AutoSaveOfferAlert.h"

#include "base/GenString.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

namespace
{
// What the offered auto-save holds beside the last save.
const char* DescribeOffered(const cAutoSave::sFound& found)
{
    // Kept after a damaged last save, it is older than that save, not more
    // recent.
    if (found.insteadOfDamagedSave)
        return "It holds what opened in place of the damaged last save.";
    if (found.overDamagedSave)
        return "The last save is damaged: the auto-saved version is whole and newer.";
    return "Quilwright automatically saved a more recent version.";
}

void ShowAutoSaveOffer(cWidgetAlert& alert, const cGenString& folder, const cAutoSave::sFound& found,
                       const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.firstLine.AssignCStr(DescribeOffered(found));
    alert.secondLine.AssignCStr("Do you wish to load the auto saved version?");
    alert.SetButton(kAlertOK, "Auto Save");
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}
} // namespace

void SetAutoSaveAlertTitle(cWidgetAlert& alert, const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    cGenStringFixed<300> title;
    title.Printf("Autosaved Project '%s'", name.CStr());
    alert.Reset(0);
    alert.SetName(title.CStr());
}

bool ShowAutoSaveAlert(cWidgetAlert& alert, const cGenString& folder, const cAutoSave::sFound& found,
                       const cDelegate& answer)
{
    if (!found.IsAsked())
        return false;
    if (found.found == cAutoSave::eFound::kOffered)
        ShowAutoSaveOffer(alert, folder, found, answer);
    else
        ShowLastSaveInstead(alert, folder, found.problem.CStr(), answer);
    return true;
}

void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.SetText(why);
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}
