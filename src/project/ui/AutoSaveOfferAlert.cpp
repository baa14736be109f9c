#include "project/ui/AutoSaveOfferAlert.h"

#include "base/GenString.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

namespace
{
void ShowAutoSaveOffer(cWidgetAlert& alert, const cGenString& folder, bool insteadOfDamagedSave,
                       const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    // Kept after a damaged last save, it is older than that save, not more
    // recent.
    alert.firstLine.AssignCStr(insteadOfDamagedSave ? "It holds what opened in place of the damaged last save."
                                                    : "Quilwright automatically saved a more recent version.");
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
    switch (found.found)
    {
    case cAutoSave::eFound::kOffered:
        ShowAutoSaveOffer(alert, folder, found.insteadOfDamagedSave, answer);
        return true;
    case cAutoSave::eFound::kNotWhole:
    case cAutoSave::eFound::kOverAnotherSave:
        ShowLastSaveInstead(alert, folder, found.problem.CStr(), answer);
        return true;
    default:
        return false;
    }
}

void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.SetText(why);
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}
