/*
 * Builds a page of value controls with fixed positions and starting states, and receives what they
 * report. The constructor makes the page first, then each Add method creates its controls through
 * ControlKit, hands them to the tree with Put and binds their delegates to OnFloat, OnInt or
 * OnSpin. The list works the other way round: it asks the gallery for its items and has it draw
 * the rows. The tree holds the widgets and the public pointers are only borrowed, while the
 * controls point back at the gallery, so the page must be removed before the gallery is destroyed
 * if the root lives on.
 */
#include "ui/ValueGallery.h"

#include <cmath>
#include <cstdio>

#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "support/ControlKit.h"
#include "support/ControlKitValues.h"
#include "ui/ControlHelpers.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetScrollBar.h"
#include "ui/WidgetSlider.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr uint32_t kGalleryPage = 0xffd0d0d0;
constexpr uint32_t kDeskPanel = 0xff2a2a2a;
constexpr uint32_t kSynthCaption = 0xff3030a0;
constexpr uint32_t kGalleryRowText = 0xffdcdcdc;

// The synthesizer's knob: body, pointer dot, tick and the body's size.
constexpr int kSynthKnobDrawn = 122, kSynthKnobDot = 123, kSynthKnobTick = 124, kSynthKnobSize = 125;
constexpr int kRowHighlight = 225;

// AddList counts on exactly twelve names here.
const char* const kEffectNames[] = {"Chorus",  "Compressor", "Delay",   "Distortion", "EQ",     "Filter",
                                    "Flanger", "Gate",       "Limiter", "Phaser",     "Reverb", "Waveshaper"};

// Clear of the top, where the caption sits.
const cWidgetKnob::cListEntry kGalleryWaves[4] = {
    {0.70f, 0, 0, "Sin"}, {1.80f, 1, 0, "Tri"}, {4.48f, 2, 0, "Saw"}, {5.58f, 3, 0, "Sqr"}};

// The index is not checked, so it has to be a valid entry of the generated atlas table.
const cAtlasSprite* GallerySprite(int index) { return &gTex8888AtlasTable[index]; }

// A flat panel; after its children it draws the glow of the faders on it,
// as the desk's strips do.
class cGalleryPanel : public cWidget
{
public:
    explicit cGalleryPanel(uint32_t colour) : mColour(colour) {}

    bool Draw(cDrawList& list) override
    {
        list.FillRect(GetRect(), mColour);
        DrawChildren(list);
        // Runs after DrawChildren so that no child covers a glow. Only direct children are looked
        // at, so a fader nested deeper would get none.
        for (cWidget* child = GetFirstChild(); child; child = child->GetNext())
            if (auto* slider = dynamic_cast<cWidgetSlider*>(child))
                slider->DrawTouchHighlight(list);
        return true;
    }

private:
    uint32_t mColour;
};
// The house spin button in another arrangement, as the synthesizer's pages
// arrange theirs.
cWidgetSpinButton* ArrangedSpin(const char* caption, uint32_t arrangement)
{
    // The house button is either returned itself or used as a pattern for a new one and released.
    // Both ways the caller receives one reference, which Put later gives up.
    cWidgetSpinButton* house = ControlKit::SpinButton(caption);
    if (arrangement == kSpinRow)
        return house;
    auto* spin = new cWidgetSpinButton(arrangement | kSpinDragAnywhere);
    spin->SetName(caption);
    spin->upImage = house->upImage;
    spin->upImagePressed = house->upImagePressed;
    spin->downImage = house->downImage;
    spin->downImagePressed = house->downImagePressed;
    spin->valueBoxImage = house->valueBoxImage;
    spin->zoneMargin = house->zoneMargin;
    spin->valueTextStyle = house->valueTextStyle;
    spin->captionStyle = house->captionStyle;
    house->Release();
    return spin;
}
} // namespace

cValueGallery::cValueGallery(cWidget* root) : cDataSource(0)
{
    // DrawItem measures and draws its rows with this font.
    mRowFont.Select(GetTextSize(kTextSizeValue));
    // Comes before the Add methods, which all hang their controls on the page. The root keeps it
    // alive once the local reference is released.
    page = new cGalleryPanel(kGalleryPage);
    root->AddChild(page);
    page->Release();
    AddKnobs();
    AddFaders();
    AddSpins();
    AddScrollBars();
    AddList();
    AddCombos();
}

cValueGallery::~cValueGallery() = default;

cWidget* cValueGallery::AddPanel(const cRect& rect, uint32_t colour)
{
    return Put(page, new cGalleryPanel(colour), rect);
}

template <class T>
T* cValueGallery::Put(cWidget* parent, T* widget, const cRect& rect)
{
    // Turns edges into position and size: {20, 20, 1004, 190} becomes 20, 20, 984 wide and 170
    // high. The position is in page coordinates even inside a panel, so a fader at y 250 lies
    // within its panel's 210 to 450.
    widget->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    parent->AddChild(widget);
    // The parent now holds the widget; the returned pointer is borrowed and lasts only as long as
    // the widget stays in the tree.
    widget->Release();
    return widget;
}

void cValueGallery::OnFloat(float value, cWidget*)
{
    // Counts each float report, finite or not, so nonFiniteReports is a part of reports and not an
    // addition to it.
    ++reports;
    if (!std::isfinite(value))
        ++nonFiniteReports;
}

void cValueGallery::OnInt(int32_t, cWidget*) { ++reports; }

void cValueGallery::OnSpin(int32_t value, cWidgetSpinButton* spin)
{
    ++reports;
    // Sixteen characters hold the longest value, -2147483648, with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    // The number shown on the button is set here, so a button that never reported would show none;
    // AddSpins therefore calls this once itself.
    spin->SetText(text);
}

void cValueGallery::AddKnobs()
{
    cWidget* panel = AddPanel({20, 20, 1004, 190}, kDeskPanel);
    // The order matters: the values below and the later uses of knobs[4] to knobs[7] go by
    // position in this table.
    const cWidgetKnob::cParameter parameters[] = {
        {"Drive", kKnobContinuous, 0, 0, nullptr, 0, 0},
        {"Pan", kKnobContinuous, 0, 0, nullptr, 0, kKnobBipolar | kKnobLettersLR},
        {"Gain", kKnobContinuous, 0, 0, nullptr, 0, kKnobLettersMinusPlus},
        {"Mix", kKnobContinuous, 0, 0, nullptr, 0, kKnobBipolar | kKnobLettersAB},
        {"Voices", kKnobInteger, 1, 8, nullptr, 0, 0},
        {"Wave", kKnobValueList, 0, 0, kGalleryWaves, 4, 0},
        {"Tone", kKnobContinuous, 0, 0, nullptr, 0, 0},
        {"Cutoff", kKnobContinuous, 0, 0, nullptr, 0, 0},
    };
    const float values[] = {0.3f, 0.75f, 0.6f, 0.5f, 0.0f, 0.0f, 0.85f, 0.6f};
    for (int i = 0; i < 8; ++i)
    {
        // Columns of 100 pixels with 20 between them: the first knob spans 40 to 140 and the
        // eighth 880 to 980, inside the panel's 1004.
        const float x = 40.0f + float(i) * 120.0f;
        cWidgetKnob* knob =
            Put(panel, ControlKit::EffectKnob(parameters[i], ControlKit::kLightLabel), {x, 50, x + 100, 170});
        // Set before the delegates are bound, so the starting value is not counted as a report.
        knob->SetValue(values[i]);
        knob->valueDelegate = cDelegate(this, &cValueGallery::OnFloat);
        knob->stepDelegate = cDelegate(this, &cValueGallery::OnInt);
        knobs.push_back(knob);
    }
    // The stepped knobs get their real start here, replacing the 0 from the table: five voices,
    // and entry 2 of the waves, Saw.
    knobs[4]->SetIntValue(5);
    knobs[5]->SetIntValue(2);
    knobs[6]->pointerStyle = kKnobPointerRotatedDimming;
    // The last knob swaps the house look for the synthesizer's: its own body, a dot as pointer and
    // a separate tick.
    cWidgetKnob* synth = knobs[7];
    synth->knobImage.SetSprites(GallerySprite(kSynthKnobSize), GallerySprite(kSynthKnobDrawn), nullptr);
    synth->pointerSprite = GallerySprite(kSynthKnobDot);
    synth->pointerStyle = kKnobPointerDot;
    synth->pointerRadius = 0.55f;
    synth->tickSprite = GallerySprite(kSynthKnobTick);
    synth->tickRadius = 1.05f;
    synth->captionStyle.colour = kSynthCaption;
    heldKnob = knobs[0];
}

void cValueGallery::AddFaders()
{
    // The faders have to be children of this panel, since it is the panel that draws their touch
    // glow.
    cWidget* panel = AddPanel({20, 210, 300, 450}, kDeskPanel);
    const float values[] = {0.0f, 0.4f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        const float x = 48.0f + float(i) * 64.0f;
        const cAtlasSprite* track = GallerySprite(344);
        // The size comes from the track's sprite, so the control follows the artwork; the four
        // start at x 48, 112, 176 and 240.
        cWidgetSlider* slider = Put(panel, ControlKit::Slider(), {x, 250, x + track->width, 250 + track->height});
        slider->SetValue(values[i]);
        slider->valueDelegate = cDelegate(this, &cValueGallery::OnFloat);
        sliders.push_back(slider);
    }
    // The fader at 0.75; the gallery test compares its glow with sliders[1], which therefore has
    // to stay idle.
    heldSlider = sliders[2];
}

void cValueGallery::AddSpins()
{
    struct cSpinDef
    {
        const char* caption;
        uint32_t arrangement;
        cRect rect;
        int32_t minimum, maximum, value;
    };
    const cSpinDef defs[] = {
        {"Octave", kSpinRow, {330, 240, 480, 268}, -2, 2, 0},
        {"Transpose", kSpinRow, {330, 300, 480, 328}, -24, 24, 3},
        {"Locked", kSpinRow, {330, 360, 480, 388}, 0, 9, 4},
        {"Channel", kSpinBoxAbove, {500, 240, 600, 300}, 1, 16, 10},
        {"Bank", kSpinColumn, {530, 330, 590, 440}, 0, 127, 64},
    };
    for (const cSpinDef& def : defs)
    {
        cWidgetSpinButton* spin = ArrangedSpin(def.caption, def.arrangement);
        // Only the stacked arrangements get a gap between their parts.
        spin->gap = def.arrangement == kSpinRow ? 0.0f : 4.0f;
        Put(page, spin, def.rect);
        // The limits go in before the value, so that SetValue meets the final range: Transpose
        // gets -24 to 24 and then 3.
        spin->minimum = def.minimum;
        spin->maximum = def.maximum;
        // Called directly to write the first text, since no delegate is bound yet.
        OnSpin(def.value, spin);
        spin->SetValue(def.value);
        spin->valueDelegate = cDelegate(this, &cValueGallery::OnSpin);
        spins.push_back(spin);
    }
    // The direct OnSpin calls above each counted as a report; the count starts afresh so that they
    // don't pass for user input.
    reports = 0;
    spins[2]->SetEnabled(false);
    // Transpose starts at 3 with room up to 24, so the gallery test can hold its up zone and
    // expect a higher value.
    heldSpin = spins[1];
}

void cValueGallery::AddScrollBars()
{
    struct cBarDef
    {
        bool vertical, large;
        cRect rect;
        float start, end;
    };
    // The sprite's width is the bar's thickness both ways: it becomes the height of the horizontal
    // bars.
    const float large = GallerySprite(326)->width, small = GallerySprite(327)->width;
    // The windows cover the middle, the very start and the very end of the range; the last is only
    // one hundredth long, the case where a thumb is smallest.
    const cBarDef defs[] = {
        {false, true, {20, 470, 300, 470 + large}, 20, 45},
        {false, false, {20, 510, 300, 510 + small}, 60, 70},
        {true, true, {620, 230, 620 + large, 470}, 0, 30},
        {true, false, {660, 230, 660 + small, 470}, 99, 100},
    };
    for (const cBarDef& def : defs)
    {
        cWidgetScrollBar* bar = Put(page, ControlKit::ScrollBar(def.vertical, def.large), def.rect);
        bar->SetRange(0, 100);
        // The range comes first because the window is given in its units; the delegates follow, so
        // neither call is reported.
        bar->SetWindow(def.start, def.end);
        bar->windowMovedDelegate = cDelegate(this, &cValueGallery::OnFloat);
        bar->windowResizedDelegate = cDelegate(this, &cValueGallery::OnFloat);
        bars.push_back(bar);
    }
}

void cValueGallery::AddList()
{
    // Room for all thirty at once, so adding them never moves the ones already there.
    mItems.reserve(30);
    for (int i = 0; i < 30; ++i)
    {
        cEffectItem item;
        char name[32];
        // The names repeat with a rising number: item 0 is Chorus 1, item 14 is Delay 2 and item
        // 29 is Filter 3.
        std::snprintf(name, sizeof(name), "%s %d", kEffectNames[i % 12], i / 12 + 1);
        item.name = name;
        mItems.push_back(item);
    }
    mItems[14].flags = cWidgetList::kItemSelected;
    list = Put(page, ControlKit::List("Effects"), {700, 230, 1004, 530});
    // Given after the items are filled and one is marked selected, so the list finds them complete
    // whenever it first asks.
    list->SetDataSource(this);
    list->SetListener(this);
}

void cValueGallery::AddCombos()
{
    static const char* const kZooms[] = {"Bar", "Beat", "Half", "Quarter", "Eighth"};
    cWidgetComboBox* zoom = Put(page,
                                ControlKit::ComboBox("", 8, kComboSelection, cDelegate(this, &cValueGallery::OnInt)),
                                {40, 600, 140, 644});
    for (const char* text : kZooms)
        zoom->AddItem(text, 0, true);
    zoom->SetSelectedItem(3);

    cWidgetComboBox* history =
        Put(page, ControlKit::ComboBox("History", 4, 0, cDelegate(this, &cValueGallery::OnInt)), {220, 590, 320, 634});
    history->AddItem("Undo", 0, true);
    // The one item that is added disabled.
    history->AddItem("Redo", 1, false);
    history->AddItem("Clear", 2, true);
    // Puts the menu in its open state without a touch, as for snap below; the gallery test expects
    // both open from the first frames.
    history->value = 1;

    // Sits at 700 to 744 on a page 768 high, which leaves 24 pixels beneath it, so its menu opens
    // upwards.
    cWidgetComboBox* snap = Put(page,
                                ControlKit::ComboBox("", 8, kComboSelection | kComboOpensUpwards | kComboLevelHighlight,
                                                     cDelegate(this, &cValueGallery::OnInt)),
                                {420, 700, 520, 744});
    for (const char* text : kZooms)
        snap->AddItem(text, 0, true);
    snap->SetSelectedItem(3);
    snap->value = 1;

    cWidgetComboBox* mode =
        Put(page, ControlKit::ComboBox("Mode", 4, 0, cDelegate(this, &cValueGallery::OnInt)), {620, 600, 720, 644});
    mode->AddItem("Mono", 0, true);
    mode->AddItem("Poly", 1, true);
    // Lets the random test reach this combo from the keyboard.
    mode->SetKeyShortcut('M');
    combos = {zoom, history, snap, mode};
    openDown = history;
    openUp = snap;
}

cWidgetList::cItem* cValueGallery::GetFirstChild(cWidgetList::cItem* parent)
{
    // The list is flat: an item asked for its children has none, and only the null parent yields
    // the first item.
    return parent || mItems.empty() ? nullptr : &mItems.front();
}

cWidgetList::cItem* cValueGallery::GetNext(cWidgetList::cItem* item)
{
    const auto* effect = static_cast<cEffectItem*>(item);
    // The position is worked out from the address, so the item must be an element of mItems. Item
    // 29 gives index 30, past the end, and ends the walk with null.
    const size_t index = size_t(effect - mItems.data());
    return index + 1 < mItems.size() ? &mItems[index + 1] : nullptr;
}

void cValueGallery::DrawItem(cWidgetList::cItem* item, cDrawList& drawList, const cRect& row)
{
    const auto* effect = static_cast<cEffectItem*>(item);
    // Drawn before the text so that the name stays on top of the highlight.
    if (effect->flags & cWidgetList::kItemSelected)
    {
        const cAtlasSprite* highlight = GallerySprite(kRowHighlight);
        drawList.DrawQuad(row, {highlight->u0, highlight->v0}, {highlight->u1, highlight->v1}, 0xffffffff, 0);
    }
    // Centres the text by its font size; floor then keeps it on a whole pixel. A row from 100 to
    // 120 with size 15 gives 102.5, drawn at 102.
    const float y = (row.yMin + row.yMax) * 0.5f - FontSizeOf(mRowFont) * 0.5f;
    drawList.GetTextBatch().DrawText(row.xMin + 10, std::floor(y), drawList.depth, mRowFont, kGalleryRowText,
                                     effect->name.c_str());
}

void cValueGallery::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    // Stores a copy of the name for each call, so choosing the same item twice leaves two entries.
    selections.push_back(static_cast<cEffectItem*>(item)->name);
}
