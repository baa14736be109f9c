/*
 * Lists history steps newest first: with three steps, item 0 reads "3." plus its name, and current
 * -1 selects item 3, the "..." entry.
 */
#include "ui/HistoryMenuItems.h"

#include "ui/WidgetComboBox.h"

void cHistoryMenuItems::Fill(cWidgetComboBox& menu, int32_t count, int32_t current, const char* const* names)
{
    menu.ClearItems();
    for (int32_t item = 0; item < count; ++item)
    {
        const int32_t step = StepOf(item, count);
        mTexts[item].Printf("%d. %s", int(step + 1), names[step]);
        menu.AddItem(mTexts[item].CStr(), item, true);
    }
    menu.AddItem("...", count, true);
    menu.SetSelectedItem(count - 1 - current);
}
