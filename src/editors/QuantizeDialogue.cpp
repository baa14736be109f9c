/*
 * Creates the quantize settings editor and hands it to the popup base.
 */
#include "editors/QuantizeDialogue.h"

#include "editors/QuantizeSettingsUI.h"

cQuantizeDialogue::cQuantizeDialogue(int32_t settingsStyle) : cQuantizeDialogue(new cQuantizeSettingsUI(settingsStyle))
{
}

cQuantizeDialogue::cQuantizeDialogue(cQuantizeSettingsUI* settingsUI)
    : cSettingsPopup(settingsUI)
    , mSettingsUI(settingsUI)
{
    // Gives up the creating reference once the base has the editor.
    mSettingsUI->Release();
}

cQuantizeDialogue::~cQuantizeDialogue() = default;
