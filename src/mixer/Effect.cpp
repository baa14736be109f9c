/*
 * Holds what the effect units share: packages keep their text pointers, effects pass a fixed event
 * capacity to the audio module, and editors come from one global factory pointer that starts null.
 */
#include "mixer/Effect.h"

cEffectPackage::cEffectPackage(const char* shortName, const char* displayName, const char* description)
    : mShortName(shortName)
    , mDisplayName(displayName)
    , mDescription(description)
{
}

cEffectPackage::~cEffectPackage() = default;

namespace
{
tEffectEditorFactory gEditorFactory = nullptr;
} // namespace

cEffectUI* cEffectPackage::CreateEditor() { return gEditorFactory ? gEditorFactory(this) : nullptr; }

void SetEffectEditorFactory(tEffectEditorFactory factory) { gEditorFactory = factory; }

cEffect::cEffect(cEffectPackage* package) : cAudioModuleBase(kEventCapacity), mPackage(package) {}

cEffect::~cEffect() = default;
