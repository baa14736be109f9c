/*
 * Describes the pad instrument to the host through its names, controller tables and piano roll
 * range, and owns the instruments it creates. Instruments join the base's list when created and
 * leave it just before they are deleted. The package also holds one editor, which must stop
 * showing an instrument before that instrument goes. An editor factory kept for the whole program
 * supplies the editor when a package is constructed.
 */
#include "instruments/pads/TriggerPadPackage.h"

#include "audio/InstrumentIcons.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadEditor.h"
#include "instruments/pads/TriggerPadInstrument.h"

namespace
{
// Names of the module's parameters.
const char* const kControllerNames[] = {
    "Pitch Bend",  "Bus1 Vol",    "Bus1 Pan",    "",
    "Bus1 Send 1", "Bus1 Send 2", "Bus1 Cutoff", "Bus2 Send 1",
    "Bus2 Send 2", "Bus2 Cutoff", "Bus3 Send 1", "Bus3 Send 2",
    "Bus3 Cutoff", "Bus2 Vol",    "Bus2 Pan",    "Bus3 Vol",
    "Bus3 Pan",
};

// Lane groups are the buses; pans are centred.
constexpr float kControllerMax = 32767.0f;
// Five rows for each bus, with the bus number in the second column. "Pitch Bend" and the empty
// name above have no row.
const cInstrumentPackage::cControllerParam kControllerParams[] = {
    {cTriggerPad::kParamBus1Volume, 0, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus1Pan, 0, 0.0f, kControllerMax, 1.0f, 1},
    {cTriggerPad::kParamBus1Send1, 0, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus1Send2, 0, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus1Cutoff, 0, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus2Volume, 1, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus2Pan, 1, 0.0f, kControllerMax, 1.0f, 1},
    {cTriggerPad::kParamBus2Send1, 1, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus2Send2, 1, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus2Cutoff, 1, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus3Volume, 2, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus3Pan, 2, 0.0f, kControllerMax, 1.0f, 1},
    {cTriggerPad::kParamBus3Send1, 2, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus3Send2, 2, 0.0f, kControllerMax, 1.0f, 0},
    {cTriggerPad::kParamBus3Cutoff, 2, 0.0f, kControllerMax, 1.0f, 0},
};

// The rows keep the order of kControllerParams, so the sixth, the volume of bus 2, gets controller
// 73. A parameter added above needs its own row here to have a default controller.
const cInstrumentPackage::cControllerAssignment kDefaultAssignments[] = {
    {cTriggerPad::kParamBus1Volume, 7, 1},  {cTriggerPad::kParamBus1Pan, 10, 1},
    {cTriggerPad::kParamBus1Send1, 70, 0},  {cTriggerPad::kParamBus1Send2, 71, 0},
    {cTriggerPad::kParamBus1Cutoff, 72, 0}, {cTriggerPad::kParamBus2Volume, 73, 0},
    {cTriggerPad::kParamBus2Pan, 74, 0},    {cTriggerPad::kParamBus2Send1, 75, 0},
    {cTriggerPad::kParamBus2Send2, 76, 0},  {cTriggerPad::kParamBus2Cutoff, 77, 0},
    {cTriggerPad::kParamBus3Volume, 78, 0}, {cTriggerPad::kParamBus3Pan, 79, 0},
    {cTriggerPad::kParamBus3Send1, 80, 0},  {cTriggerPad::kParamBus3Send2, 81, 0},
    {cTriggerPad::kParamBus3Cutoff, 82, 0},
};

// The piano roll shows the sixteen pads as rows, at least four at a time.
constexpr int32_t kPadRowsLayout = 1;
constexpr float kLowestNote = 48.0f;
// The upper bound is exclusive: 64 - 48 gives sixteen rows, and the last pad is note 63.
constexpr float kHighestNote = 64.0f;
constexpr float kRowsAtSmallestZoom = 4.0f;

// Shared by all packages and read when one is constructed, so a factory installed later does not
// reach packages that already exist.
tTriggerPadEditorFactory gEditorFactory = nullptr;
} // namespace

cTriggerPadPackage::cTriggerPadPackage()
{
    mName.AssignCStr("VRX");
    mGridIconSprite = InstrumentIcons::kPadsGrid;
    mListIconSprite = InstrumentIcons::kPadsList;
    mDrumLayout = kPadRowsLayout;
    mKeyRangeLow = kLowestNote;
    mKeyRangeHigh = kHighestNote;
    mKeyStep = kRowsAtSmallestZoom;
    SetControllerTables(kControllerNames, kControllerParams, kDefaultAssignments);
    // Without a factory the package starts with no editor, which is why the other methods test
    // mEditor before using it.
    if (tTriggerPadEditorFactory factory = GetTriggerPadEditorFactory())
        SetEditor(factory());
}

// The editor stops showing an instrument before any goes.
cTriggerPadPackage::~cTriggerPadPackage()
{
    if (mEditor)
        mEditor->ShowInstrument(nullptr);
    // PopFront unlinks the instrument before it is deleted, so the list does not hold a deleted
    // one while the loop runs.
    while (cInstrument* instrument = mInstruments.PopFront())
        delete instrument;
    // Comes last because the editor is still needed above to drop the shown instrument. This gives
    // up the package's hold on it.
    SetEditor(nullptr);
}

cInstrument* cTriggerPadPackage::CreateInstrument(int32_t argument)
{
    // From AddInstrument on the package owns the instrument; it is deleted by DestroyInstrument or
    // by the destructor.
    auto* instrument = new cTriggerPadInstrument(this, argument != 0);
    AddInstrument(instrument);
    return instrument;
}

void cTriggerPadPackage::DestroyInstrument(cInstrument* instrument)
{
    if (!instrument)
        return;
    // The editor is cleared only if it shows this very instrument; when it shows another, that one
    // stays on screen.
    if (mEditor && mEditor->GetShownInstrument() == instrument)
        mEditor->ShowInstrument(nullptr);
    // Must come before the delete, or the list would keep a pointer to freed memory.
    RemoveInstrument(instrument);
    delete instrument;
}

bool cTriggerPadPackage::IsSampleInUse(const cGenString& path)
{
    // The cast relies on CreateInstrument, which adds nothing but cTriggerPadInstrument objects.
    // The search ends at the first instrument that uses the sample.
    for (cInstrument* instrument = mInstruments.GetFirst(); instrument; instrument = instrument->GetNext())
        if (static_cast<cTriggerPadInstrument*>(instrument)->GetPads()->IsSampleInUse(path))
            return true;
    return false;
}

bool cTriggerPadPackage::Reload() { return true; }

bool cTriggerPadPackage::LoadProjectData(const cGenString&, cSampleRelocator*, eGeneration, cGenString&)
{
    // Reports success so that a project load goes on; the error text is left untouched.
    return true;
}

bool cTriggerPadPackage::SaveProjectData(const cGenString&, cSampleRelocator*) { return true; }

void cTriggerPadPackage::SetEditor(cTriggerPadEditor* editor)
{
    // The old editor is released before its pointer is overwritten, since nothing else here keeps
    // it.
    if (mEditor)
        mEditor->ReleaseEditor();
    mEditor = editor;
    // Set together with mEditor, so the user interface does not point to the page of an editor
    // already released. A null editor clears both.
    mUserInterface = editor ? editor->GetPage() : nullptr;
}

void SetTriggerPadEditorFactory(tTriggerPadEditorFactory factory) { gEditorFactory = factory; }

tTriggerPadEditorFactory GetTriggerPadEditorFactory() { return gEditorFactory; }
