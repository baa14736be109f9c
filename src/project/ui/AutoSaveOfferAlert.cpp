#include "project/ui/AutoSaveOfferAlert.h"

#include "base/GenString.h"
#include "project/ProjectFolders.h"
#include "ui/WidgetAlert.h"

void SetAutoSaveAlertTitle(cWidgetAlert& alert, const cGenString& folder)
{
    cGenStringFixed<260> name(folder);
    GetProjectDisplayName(name);
    cGenStringFixed<300> title;
    title.Printf("Autosaved Project '%s'", name.CStr());
    alert.Reset(0);
    alert.SetName(title.CStr());
}

void ShowAutoSaveOffer(cWidgetAlert& alert, const cGenString& folder, const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.firstLine.AssignCStr("Quilwright automatically saved a more recent version.");
    alert.secondLine.AssignCStr("Do you wish to load the auto saved version?");
    alert.SetButton(kAlertOK, "Auto Save");
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}

void ShowLastSaveInstead(cWidgetAlert& alert, const cGenString& folder, const char* why, const cDelegate& answer)
{
    SetAutoSaveAlertTitle(alert, folder);
    alert.SetText(why);
    alert.SetButton(kAlertNo, "My Last Save");
    alert.Show(answer);
}
