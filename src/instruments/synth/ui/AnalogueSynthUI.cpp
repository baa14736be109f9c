/*
 * Builds the synth editor's widget tree and keeps it in step with the current instrument's module.
 * A scroller holds pages of panels above a piano keyboard, and two side cheeks carry the arrows
 * for keyboard and pages. Layout, registration and state changes set mLayoutPending, and the next
 * Draw that has a module deals the visible panels out to pages. Draw also compares the module's
 * mode and preset with cached copies and marks the state dirty when they differ. Keyboard moves
 * made by the user end in PostKeyboardOctave, which sends the octave to the module.
 */
#include "instruments/synth/ui/AnalogueSynthUI.h"

#include <cmath>

#include "audio/AudioEvent.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthVoiceEngine.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthPage.h"
#include "instruments/synth/ui/AnalogueSynthPanel.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthPanelEffects.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/AnalogueSynthPanelPerform.h"
#include "instruments/synth/ui/AnalogueSynthPanelPreset.h"
#include "instruments/synth/ui/AnalogueSynthSequencerPresetPanel.h"
#include "instruments/synth/ui/AnalogueSynthPanelModMatrix.h"
#include "instruments/synth/ui/AnalogueSynthPanelOsc.h"
#include "instruments/synth/ui/AnalogueSynthPanelStrips.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/WidgetPianoKeys.h"
#include "platform/DisplayMetrics.h"
#include "platform/GlobalSettingValues.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/TextBatch.h"
#include "ui/InputManager.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetPanelScroller.h"

namespace
{
constexpr int32_t kKeyUp = 283;
constexpr int32_t kKeyDown = 284;
constexpr int32_t kKeyLeft = 285;
constexpr int32_t kKeyRight = 286;
constexpr int32_t kKeyboardOptions = 5;
// Used for both the container's bottom and the keyboard's top, so the two meet: at a height of 600
// each lies 246 above the lower edge.
constexpr float kKeyboardShare = 0.41f;
constexpr float kKeyboardInset = 6.0f;
constexpr float kContainerTop = 2.0f;
constexpr float kWideWidth = 750.0f;
constexpr float kWideHeight = 400.0f;
constexpr float kTwoColumnsWidth = 820.0f;
constexpr float kTwoRowsHeight = 340.0f;
constexpr float kHighestPosition = 12.0f;
// Keyboard position that stands for octave 0; position 4 is therefore octave 1.
constexpr int32_t kOctaveBase = 3;
constexpr uint32_t kLabelBoxColour = 0xff000073u;
constexpr uint32_t kLabelTextColour = 0xffc8c8c8u;
// Left, top and right from the parent's start or end, bottom a height.
constexpr uint32_t kAnchorsTopBand = 0x1533;
// Left and top from the parent's start, right a width, bottom from its end.
constexpr uint32_t kAnchorsLeftStrip = 0x5133;
constexpr uint32_t kAnchorsRightStrip = 0x5535;
constexpr uint32_t kAnchorsBottomStrip = 0x5553;
// Left, top, width and height are given as fractions of the parent, as FillPages passes them.
constexpr uint32_t kAnchorsFractions = 0x2222;

// Millimetres of a white key and the fewest white keys shown, by "KeyWidth".
struct cKeyWidth
{
    float millimetres;
    float minimumKeys;
};
constexpr cKeyWidth kKeyWidths[] = {{11.454f, 12.0f}, {12.982f, 10.0f}, {14.979f, 8.0f}, {19.473f, 7.0f}};

// Reads the setting anew on each call, so a change takes effect at the next ApplyKeyWidth. An
// index outside the table falls back to the normal width.
const cKeyWidth& KeyWidthSetting()
{
    const int32_t index = gSettings.keyWidth;
    return kKeyWidths[index >= 0 && index < 4 ? index : cGlobalSettingValues::kKeyWidthNormal];
}

// The cast is unchecked. It holds because the scroller is given only cAnalogueSynthPage children,
// and a null pointer stays null.
cAnalogueSynthPage* AsPage(cWidget* widget) { return static_cast<cAnalogueSynthPage*>(widget); }
} // namespace

cAnalogueSynthUI::cAnalogueSynthUI(cAnalogueSynthPackage*)
{
    SetName("AnalogueSynthUI");
    ModifyFlags(kWidgetAcceptsKeys, 0, false);
    if (gMaterialRegistry)
        mTextMaterial = gMaterialRegistry->Find("TexturedMono");
    mLabelFont.Select(10.0f);
    mLabelFont.SetSize(9.0f);

    mContainer = new cWidget();
    mScroller = new cWidgetPanelScroller();
    mScroller->SetName("TopPanelCtr");
    mKeyboardPanel = new cAnalogueSynthPanelKeyboard(this, kKeyboardOptions);
    mKeyboardPanel->SetName("KeyboardB");
    mKeyboardCheek = new cAnalogueSynthPanelCheek(this, cAnalogueSynthPanelCheek::kSideLeft);
    mPageCheek = new cAnalogueSynthPanelCheek(this, cAnalogueSynthPanelCheek::kSideRight);
    AddChild(mContainer);
    AddChild(mKeyboardPanel);
    AddChild(mKeyboardCheek);
    AddChild(mPageCheek);
    mContainer->AddChild(mScroller);
    mTopBand = new cAnalogueSynthPage(this);
    mContainer->AddChild(mTopBand);
    // The parent's reference keeps the band alive from here on. mTopBand and mPages are plain
    // pointers, which is why the destructor does not release them.
    mTopBand->Release();
    for (cAnalogueSynthPage*& page : mPages)
    {
        page = new cAnalogueSynthPage(this);
        mScroller->AddChild(page);
        page->Release();
    }

    mKeyboardCheek->stepDelegate.Bind(this, &cAnalogueSynthUI::OnKeyboardCheekStep);
    mKeyboardCheek->jumpDelegate.Bind(this, &cAnalogueSynthUI::OnKeyboardCheekEnd);
    mPageCheek->stepDelegate.Bind(this, &cAnalogueSynthUI::StepPage);
    mPageCheek->jumpDelegate.Bind(this, &cAnalogueSynthUI::JumpPage);
    GetPianoKeys()->scrolledDelegate.Bind(this, &cAnalogueSynthUI::OnKeyboardScrolled);

    auto* perform = new cAnalogueSynthPanelPerform(this);
    // Needs the scroller and its pages to exist already, because it swaps out page 1 and raises
    // the pages after it.
    RegisterPerformPage(perform, perform->GetKeyboardPanel());
    perform->Release();
    auto* preset = new cAnalogueSynthPanelPreset(this);
    RegisterPanel(kPanelPreset, "Preset", preset);
    preset->Release();
    // Not added to this widget tree; the editor keeps its own reference and hands the panel out
    // through GetPresetWidget.
    mPresetWidget = new cAnalogueSynthSequencerPresetPanel();

    SetKeyboardScroll(false);
    RegisterSoundPanels();
    // Stays hidden until SetInstrument receives an instrument.
    SetVisible(false);
}

void cAnalogueSynthUI::RegisterSoundPanels()
{
    mEffectsPanel = new cAnalogueSynthPanelEffects(this);
    // The order must follow the panel indices from kPanelOsc on, since the loop registers entry i
    // under kPanelOsc + i with the name at the same place.
    cAnalogueSynthPanel* const panels[] = {new cAnalogueSynthPanelOsc(this),       new cAnalogueSynthPanelFilter(this),
                                           new cAnalogueSynthPanelAmp(this),       new cAnalogueSynthPanelAux1(this),
                                           new cAnalogueSynthPanelModMatrix(this), mEffectsPanel};
    const char* const names[] = {"Osc", "Filter", "Amp", "LFO/Env", "Patchbay", "Effects"};
    for (int32_t i = 0; i < int32_t(std::size(panels)); ++i)
    {
        RegisterPanel(kPanelOsc + i, names[i], panels[i]);
        // RegisterPanel has taken its own reference, so the one from creation can go.
        panels[i]->Release();
    }
    // Hidden until the effect registry gives its editors.
    mEffectsPanel->SetVisible(false);
}

cAnalogueSynthEditor* cAnalogueSynthUI::Create(cAnalogueSynthPackage* package) { return new cAnalogueSynthUI(package); }

cAnalogueSynthUI::~cAnalogueSynthUI()
{
    for (cAnalogueSynthPanel* panel : mPanels)
        if (panel)
            panel->Release();
    if (mPerformKeyboard)
        mPerformKeyboard->Release();
    mContainer->Release();
    mScroller->Release();
    mKeyboardPanel->Release();
    mKeyboardCheek->Release();
    mPageCheek->Release();
    mPresetWidget->Release();
}

void cAnalogueSynthUI::Destroy()
{
    // Leaving the parent first is possible because the editor's own reference, dropped last, still
    // keeps the object alive.
    if (cWidget* parent = GetParent())
        parent->RemoveChild(this);
    Release();
}

// The caller receives a reference of its own and has to release it.
cWidget* cAnalogueSynthUI::GetPresetWidget()
{
    mPresetWidget->AddRef();
    return mPresetWidget;
}

// Puts a panel in its slot, replacing the one before it; a bad index or a null panel is ignored.
// The panel gets its page only when ArrangePages next runs.
void cAnalogueSynthUI::RegisterPanel(int32_t index, const char* name, cAnalogueSynthPanel* panel)
{
    if (index < 0 || index >= kPanelCount || !panel)
        return;
    panel->SetName(name);
    panel->SetTag(index);
    // Taken before the old panel is released, so registering the same panel again cannot destroy
    // it.
    panel->AddRef();
    if (mPanels[index])
        mPanels[index]->Release();
    mPanels[index] = panel;
    mLayoutPending = true;
}

void cAnalogueSynthUI::RegisterPerformPage(cAnalogueSynthPage* page, cAnalogueSynthPanelKeyboard* keyboard)
{
    // mPages[1] holds no reference, so the old page may be destroyed here; the pointer is replaced
    // at once.
    mScroller->RemoveChild(mPages[1]);
    mPages[1] = page;
    // Raised in turn, the pages after it keep their order behind it.
    mScroller->AddChild(page);
    for (int32_t index = 2; index < kPageCount; ++index)
        mScroller->AddChild(mPages[index]);
    keyboard->AddRef();
    if (mPerformKeyboard)
        mPerformKeyboard->Release();
    mPerformKeyboard = keyboard;
    GetPerformPianoKeys()->scrolledDelegate.Bind(this, &cAnalogueSynthUI::OnKeyboardScrolled);
    // Brings a newly registered keyboard to the scroll setting chosen earlier.
    GetPerformPianoKeys()->SetPlayOnly(!mKeyboardScroll);
}

cWidgetPianoKeys* cAnalogueSynthUI::GetPianoKeys() const { return mKeyboardPanel->GetPianoKeys(); }

cWidgetPianoKeys* cAnalogueSynthUI::GetPerformPianoKeys() const
{
    return mPerformKeyboard ? mPerformKeyboard->GetPianoKeys() : nullptr;
}

int32_t cAnalogueSynthUI::GetLastTouchedNote() const { return GetPianoKeys()->GetLastTouchedNote(); }

void cAnalogueSynthUI::SetInstrument(cAnalogueSynthInstrument* instrument)
{
    if (instrument == mInstrument)
        return;
    if (mInstrument)
        CancelInputRecursive(true);
    mInstrument = instrument;
    SetVisible(instrument != nullptr);
    ModifyFlags(kWidgetStateDirty, 0, true);
}

void cAnalogueSynthUI::CancelKeyboardInput()
{
    if (mPerformKeyboard)
        mPerformKeyboard->CancelInputRecursive(true);
    mKeyboardPanel->CancelInputRecursive(true);
}

// Places the fixed frame: cheeks at the sides, keyboard below, pages between. The pages' contents
// wait for the next Draw, so several layout changes in a row cost one arrangement.
void cAnalogueSynthUI::OnLayout()
{
    const cRect& rect = GetRect();
    const float height = rect.yMax - rect.yMin;
    const float cheekWidth = SynthSprite(kSynthCheekWidth)->width;
    mKeyboardCheek->SetAnchors(kAnchorsLeftStrip, 0.0f, 0.0f, cheekWidth, 0.0f);
    mPageCheek->SetAnchors(kAnchorsRightStrip, -cheekWidth, 0.0f, 0.0f, 0.0f);
    mTopBand->SetAnchors(kAnchorsTopBand, 0.0f, 0.0f, 0.0f, kTopBandHeight);
    mContainer->SetAnchors(kAnchorsFillParent, cheekWidth, kContainerTop, -cheekWidth, -kKeyboardShare * height);
    mKeyboardPanel->SetAnchors(kAnchorsBottomStrip, kKeyboardInset, -kKeyboardShare * height, -kKeyboardInset, 0.0f);
    ApplyKeyWidth();
    mLayoutPending = true;
}

// The main keyboard turns the wished width and the fewest keys into the width it uses, and the
// Perform keyboard takes that result so both match. At 6 pixels per millimetre, the 12.982 row
// asks for about 77.9 pixels.
void cAnalogueSynthUI::ApplyKeyWidth()
{
    const cKeyWidth& setting = KeyWidthSetting();
    const float width =
        mKeyboardPanel->SetKeyWidth(setting.millimetres * GetDisplayMetrics().pixelsPerMillimetre, setting.minimumKeys);
    if (mPerformKeyboard)
        mPerformKeyboard->SetKeyWidth(width, 1.0f);
}

void cAnalogueSynthUI::OnStateChange()
{
    cAnalogueSynth* module = mInstrument ? mInstrument->GetSynth() : nullptr;
    if (!module)
        return;
    // The wait comes before the reads, so the cached values and the title describe the same
    // settled state.
    module->WaitForEvents();
    mCachedMode = module->GetParamInt(MakeSynthParamId(kSynthParamMode));
    mCachedPreset = module->GetParamInt(MakeSynthParamId(kSynthParamPreset));
    for (int32_t index = kPanelOsc; index <= kPanelPatchbay; ++index)
        if (mPanels[index])
            mPanels[index]->SetVisible(mCachedMode == cAnalogueSynth::kModeSingle);
    // Only the editor's own effects panel waits for the registry's editors.
    if (mEffectsPanel && mPanels[kPanelEffects] == mEffectsPanel)
        if (mEffectsPanel->IsVisible() != mEffectsPanel->FindEditors())
            mEffectsPanel->SetVisible(!mEffectsPanel->IsVisible());
    ApplyKeyWidth();
    mCachedOctave = module->GetParamInt(MakeSynthParamId(kSynthParamOctave));
    const float position = GetPianoKeys()->GetPosition();
    // Only the whole part follows the module, so a keyboard scrolled partway keeps its offset:
    // position 5.4 with octave 1 becomes 0.4 + 1 + 3 = 4.4. The cached octave is already set, so
    // nothing needs to be posted back.
    SetKeyboardPosition(position - std::floor(position) + float(mCachedOctave + kOctaveBase), 0.0f);
    cGenStringFixed<64> preset;
    module->GetPresetText(preset);
    mTitle.Printf("%s : %s", mInstrument->GetName(), preset.CStr());
    mLayoutPending = true;
}

// Chooses between two forms. When the editor is both wider than 750 and higher than 400, the
// preset panel moves to the top band and page 0 is hidden; otherwise the preset panel fills page
// 0. The sound panels then go on the pages from 2 on, because page 1 is the Perform page.
void cAnalogueSynthUI::ArrangePages()
{
    const cRect& rect = GetRect();
    const bool wide = rect.xMax - rect.xMin > kWideWidth && rect.yMax - rect.yMin > kWideHeight;
    cAnalogueSynthPanel* preset = mPanels[kPanelPreset];
    if (preset)
        preset->SetWide(wide);
    if (wide)
    {
        if (preset && preset->GetParent() != mTopBand)
            mTopBand->AddChild(preset);
        mScroller->SetAnchors(kAnchorsFillParent, 0.0f, kTopBandHeight, 0.0f, 0.0f);
        if (mPages[0]->IsVisible())
            mPages[0]->CancelInputRecursive(true);
        mPages[0]->SetVisible(false);
    }
    else
    {
        if (preset && preset->GetParent() != mPages[0])
            mPages[0]->AddChild(preset);
        mScroller->SetAnchors(kAnchorsFillParent, 0.0f, 0.0f, 0.0f, 0.0f);
        mPages[0]->SetVisible(true);
    }
    // The anchors have just changed, so the rectangles are renewed, parent before child; the
    // column and row counts below would otherwise rest on the old area.
    mContainer->UpdateRect();
    mScroller->UpdateRect();
    const cRect& area = mScroller->GetRect();
    const bool twoColumns = area.xMax - area.xMin > kTwoColumnsWidth;
    const bool twoRows = area.yMax - area.yMin > kTwoRowsHeight;
    const int32_t columns = twoColumns ? 2 : 1;
    int32_t rows = twoRows ? 2 : 1;
    const int32_t next = FillPages(2, kPanelOsc, kPanelAux, columns, rows);
    if (twoColumns && twoRows)
        rows = 1;
    const int32_t after = FillPages(next, kPanelPatchbay, kPanelEffects, columns, rows);
    for (int32_t page = after; page < kPageCount; ++page)
        mPages[page]->SetVisible(false);
    ShowPanel(mInstrument ? mInstrument->topPanel.CStr() : "");
}

// Deals the visible panels from first to last out row by row and returns the page after the last
// one used. Starting at page 2 with two columns, one row and four visible panels, pages 2 and 3
// get two each and the result is 4. A group with nothing visible still uses up one page, left
// hidden. If the pages run out, the result is kPageCount and the remaining panels are not placed.
int32_t cAnalogueSynthUI::FillPages(int32_t page, int32_t first, int32_t last, int32_t columns, int32_t rows)
{
    int32_t panel = first;
    const auto skipHidden = [&] {
        while (panel <= last && (!mPanels[panel] || !mPanels[panel]->IsVisible()))
            ++panel;
    };
    for (; page < kPageCount; ++page)
    {
        bool placed = false;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column)
            {
                skipHidden();
                if (panel > last)
                    continue;
                cAnalogueSynthPanel* widget = mPanels[panel++];
                if (widget->GetParent() != mPages[page])
                    mPages[page]->AddChild(widget);
                // In a two by two grid, column 1 of row 0 gets left 0.5, top 0, width 0.5 and
                // height 0.5.
                widget->SetAnchors(kAnchorsFractions, float(column) / float(columns), float(row) / float(rows),
                                   1.0f / float(columns), 1.0f / float(rows));
                placed = true;
            }
        // A page whose panels were all hidden (multi mode) shows nothing.
        mPages[page]->SetVisible(placed);
        skipHidden();
        if (panel > last)
            return page + 1;
    }
    return page;
}

cAnalogueSynthPage* cAnalogueSynthUI::TargetPage() const { return AsPage(mScroller->GetTargetPanel()); }

// The name is kept on the instrument, so ArrangePages can return to the same panel when that
// instrument is shown again.
void cAnalogueSynthUI::RememberPanelName()
{
    cAnalogueSynthPage* page = TargetPage();
    if (mInstrument && page)
        mInstrument->topPanel.Assign(page->GetCurrentPanelName());
}

// The first visible page that accepts the name wins; if none does, the first visible page is
// shown. ArrangePages passes the instrument's own topPanel text, so name must not be used after
// RememberPanelName, which rewrites that string.
void cAnalogueSynthUI::ShowPanel(const char* name)
{
    cWidget* chosen = nullptr;
    cWidget* firstVisible = nullptr;
    for (cWidget* page = mScroller->GetFirstChild(); page && !chosen; page = page->GetNext())
    {
        if (!page->IsVisible())
            continue;
        if (!firstVisible)
            firstVisible = page;
        if (AsPage(page)->ShowPanel(name))
            chosen = page;
    }
    if (!chosen)
        chosen = firstVisible;
    if (chosen)
        mScroller->JumpToPanel(chosen);
    RememberPanelName();
    UpdatePageArrows();
}

// Direction 1 goes back and any other value goes forward. Steps stay within the page until its end
// panel is reached and then move to the neighbouring page, entering it at the near end: its last
// panel when going back, its first when going forward.
void cAnalogueSynthUI::StepPage(int32_t direction)
{
    cAnalogueSynthPage* page = TargetPage();
    if (!page)
        return;
    if (direction == 1)
    {
        if (!page->IsAtFirstPanel())
            page->StepBack();
        else
        {
            mScroller->ScrollToPrevious();
            // At the end of the run the target stays the same; without this test the page would
            // leap to its opposite end.
            if (TargetPage() != page)
                TargetPage()->ShowLastPanel(false);
        }
    }
    else if (!page->IsAtLastPanel())
        page->StepForward();
    else
    {
        mScroller->ScrollToNext();
        if (TargetPage() != page)
            TargetPage()->ShowFirstPanel(false);
    }
    RememberPanelName();
    UpdatePageArrows();
}

void cAnalogueSynthUI::JumpPage(int32_t direction)
{
    cWidget* before = mScroller->GetTargetPanel();
    if (direction == 1)
        mScroller->GoToFirst(true);
    else
        mScroller->GoToLast(true);
    if (cAnalogueSynthPage* page = TargetPage())
    {
        // Tells the page whether it was already the target before the jump or has only now become
        // it.
        const bool wasCurrent = page == before;
        if (direction == 1)
            page->ShowFirstPanel(wasCurrent);
        else
            page->ShowLastPanel(wasCurrent);
    }
    RememberPanelName();
    UpdatePageArrows();
}

void cAnalogueSynthUI::UpdatePageArrows()
{
    cAnalogueSynthPage* page = TargetPage();
    // An end is reached only when both the scroller and the page inside it are there. With no
    // page, both arrows are off.
    const bool atFirst = !page || (mScroller->IsAtFirst() && page->IsAtFirstPanel());
    const bool atLast = !page || (mScroller->IsAtLast() && page->IsAtLastPanel());
    mPageCheek->SetArrowEnabled(cAnalogueSynthPanelCheek::kUp, !atFirst);
    mPageCheek->SetArrowEnabled(cAnalogueSynthPanelCheek::kDown, !atLast);
}

void cAnalogueSynthUI::UpdateKeyboardArrows()
{
    const cWidgetPianoKeys* keys = GetPianoKeys();
    mKeyboardCheek->SetArrowEnabled(cAnalogueSynthPanelCheek::kUp, !keys->IsAtTop());
    mKeyboardCheek->SetArrowEnabled(cAnalogueSynthPanelCheek::kDown, !keys->IsAtBottom());
}

// Moves the main keyboard and lets the Perform keyboard follow at the distance the user last left
// between them.
void cAnalogueSynthUI::SetKeyboardPosition(float position, float glide)
{
    cWidgetPianoKeys* keys = GetPianoKeys();
    keys->SetPosition(position, glide);
    if (cWidgetPianoKeys* perform = GetPerformPianoKeys())
    {
        // The Perform keyboard glides only while its keyboard view is on show.
        const bool shown = mScroller->GetCurrentPanel() == mPages[1] && mPages[1]->IsAtLastPanel();
        // The position is read back from the widget, not taken from the argument, so the follower
        // uses what the main keyboard accepted. With the main one at 4 and an offset of 2, it goes
        // to 6.
        perform->SetPosition(keys->GetPosition() + mKeyboardOffset, shown ? glide : 0.0f);
    }
    UpdateKeyboardArrows();
}

bool cAnalogueSynthUI::PostOctave(int32_t octave)
{
    cAnalogueSynth* module = mInstrument ? mInstrument->GetSynth() : nullptr;
    return module && module->PostEvent(MakeSetIntEvent(MakeSynthParamId(kSynthParamOctave), octave));
}

void cAnalogueSynthUI::PostKeyboardOctave()
{
    // The cast drops the fraction, so position 4.4 gives octave 1.
    const int32_t octave = int32_t(GetPianoKeys()->GetPosition()) - kOctaveBase;
    // Scrolling within one octave posts nothing.
    if (octave == mCachedOctave)
        return;
    mCachedOctave = octave;
    PostOctave(octave);
}

void cAnalogueSynthUI::OnKeyboardCheekStep(int32_t direction)
{
    const cWidgetPianoKeys* keys = GetPianoKeys();
    // The glide's sign is opposite to the movement: -1 going up, 1 going down. HandleKey uses the
    // same pairing.
    if (direction == 1 && !keys->IsAtTop())
        SetKeyboardPosition(keys->GetPosition() + 1.0f, -1.0f);
    else if (direction != 1 && !keys->IsAtBottom())
        SetKeyboardPosition(keys->GetPosition() - 1.0f, 1.0f);
    PostKeyboardOctave();
}

void cAnalogueSynthUI::OnKeyboardCheekEnd(int32_t direction)
{
    const cWidgetPianoKeys* keys = GetPianoKeys();
    if (direction == 1 && !keys->IsAtTop())
        SetKeyboardPosition(kHighestPosition, -1.0f);
    else if (direction != 1 && !keys->IsAtBottom())
        SetKeyboardPosition(0.0f, 1.0f);
    PostKeyboardOctave();
}

// Both keyboards report here. Scrolling either one changes the distance between them, which is
// stored so that later moves preserve it: 6.5 against 4 gives 2.5.
void cAnalogueSynthUI::OnKeyboardScrolled(float, cWidget*)
{
    if (cWidgetPianoKeys* perform = GetPerformPianoKeys())
        mKeyboardOffset = perform->GetPosition() - GetPianoKeys()->GetPosition();
    UpdateKeyboardArrows();
    PostKeyboardOctave();
}

void cAnalogueSynthUI::SetKeyboardScroll(bool enabled)
{
    mKeyboardScroll = enabled;
    GetPianoKeys()->SetPlayOnly(!enabled);
    if (cWidgetPianoKeys* perform = GetPerformPianoKeys())
        perform->SetPlayOnly(!enabled);
}

void cAnalogueSynthUI::SetKeyboardScale(int32_t index)
{
    GetPianoKeys()->SetScale(index);
    if (cWidgetPianoKeys* perform = GetPerformPianoKeys())
        perform->SetScale(index);
    UpdateKeyboardArrows();
}

bool cAnalogueSynthUI::Draw(cDrawList& list)
{
    cAnalogueSynth* module = mInstrument ? mInstrument->GetSynth() : nullptr;
    // Without a module nothing is drawn, and a pending layout stays pending until there is one.
    if (!module)
        return true;
    // Has to run before the children are drawn, so they appear on their new pages in this frame.
    if (mLayoutPending)
    {
        ArrangePages();
        mLayoutPending = false;
    }
    if (module->GetParamInt(MakeSynthParamId(kSynthParamMode)) != mCachedMode ||
        module->GetParamInt(MakeSynthParamId(kSynthParamPreset)) != mCachedPreset)
        ModifyFlags(kWidgetStateDirty, 0, true);
    const cAtlasSprite* background = SynthSprite(kSynthPageBackground);
    mContainer->UpdateRect();
    list.DrawQuad(mContainer->GetRect(), {background->u0, background->v0}, {background->u1, background->v1},
                  SynthColour::kWhite, 0);
    DrawChildren(list);
    module->GetVoiceEngine().RequestClearKeys();
    if (cStatusBarHost* host = GetStatusBarHost())
    {
        // The module marks the project when it is edited; the star only
        // shows that the sound differs from its preset.
        if (module->GetParamInt(MakeSynthParamId(kSynthParamModified)) != 0)
        {
            cGenStringFixed<72> title;
            title.Printf("%s*", mTitle.CStr());
            host->SetTitleText(title.CStr());
        }
        else
            host->SetTitleText(mTitle.CStr());
    }
    return true;
}

bool cAnalogueSynthUI::HandleKey(const cKeyEvent* event)
{
    if (!HasFlags(kWidgetTakesKeys) || !mInstrument || !mInstrument->GetSynth() || event->keyCode < 0)
        return cWidget::HandleKey(event);
    // The four arrow keys are consumed on release as well as on press, but only a press moves
    // anything; on release the octave is normally unchanged and PostKeyboardOctave sends nothing.
    const bool press = event->action == 1;
    cWidgetPianoKeys* keys = GetPianoKeys();
    switch (event->keyCode)
    {
    case kKeyUp:
        if (press)
            StepPage(1);
        return true;
    case kKeyDown:
        if (press)
            StepPage(0);
        return true;
    case kKeyLeft:
        if (press && !keys->IsAtBottom())
            SetKeyboardPosition(keys->GetPosition() - 1.0f, 1.0f);
        PostKeyboardOctave();
        return true;
    case kKeyRight:
        if (press && !keys->IsAtTop())
            SetKeyboardPosition(keys->GetPosition() + 1.0f, -1.0f);
        PostKeyboardOctave();
        return true;
    default:
        return cWidget::HandleKey(event);
    }
}

// Only kind 0 on a visible editor is passed on, and the scroller decides whether it was used.
bool cAnalogueSynthUI::HandleCancel(int32_t kind, int32_t param)
{
    if (kind != 0 || !IsVisible())
        return false;
    return mScroller->HandleCancel(0, param);
}

// Rounds the corner and the line's end to whole pixels. For x0 100.2, y0 50.3, x1 300, text width
// 60 and line height 9, the box spans 104 to 174 across and 50 to 62 down, the line runs from 114
// to 296, and the text starts at 109, 51.
cLabelBoxPlace cAnalogueSynthUI::PlaceLabelBox(float x0, float y0, float x1, float textWidth, float lineHeight)
{
    cLabelBoxPlace place;
    place.x = std::floor(x0 + 4.5f);
    place.y = std::floor(y0 + 0.5f);
    place.lineStart = place.x + 10.0f;
    place.lineEnd = std::floor(x1 + 0.5f - 4.0f);
    place.boxRight = place.x + textWidth + 10.0f;
    place.boxBottom = place.y + lineHeight + 3.0f;
    place.textX = place.x + 5.0f;
    place.textY = place.y + 1.0f;
    return place;
}

void cAnalogueSynthUI::DrawLabelBox(float x0, float y0, cDrawList& list, float x1, const char* text) const
{
    const char* shown = text ? text : "";
    const float lineHeight = mLabelFont.sizeEntry ? mLabelFont.sizeEntry->size : 9.0f;
    const cLabelBoxPlace place = PlaceLabelBox(x0, y0, x1, mLabelFont.GetTextWidth(shown), lineHeight);
    // The line begins inside the box and has the same colour, so the two join without a gap
    // whatever the text's width.
    list.FillRect({place.lineStart, place.y, place.lineEnd, place.y + 1.0f}, kLabelBoxColour);
    list.FillRect({place.x, place.y, place.boxRight, place.boxBottom}, kLabelBoxColour);
    // Null or empty text still gets its box, 10 pixels wide, and its line.
    if (*shown)
        list.GetTextBatch().DrawText(place.textX, place.textY, list.depth, mLabelFont, kLabelTextColour, shown);
}
