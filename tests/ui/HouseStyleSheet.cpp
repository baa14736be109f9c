/*
 * Builds a fixed page of widgets, drawing helpers, meters and dialogues, and acts as data source,
 * listener and recording state for them. The constructor first registers the sheet with two global
 * hooks, then fills the page, and makes the dialogues last. On a draw, control goes from the page
 * to its child widgets and back to the sheet for the helpers and meters. A tap on an opener comes
 * in through one handler that picks the dialogue by button pointer, and the alert's answer is
 * appended to a list that callers can read.
 */
#include "ui/HouseStyleSheet.h"

#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/HouseColours.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetEditLabel.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetList.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetScrollBar.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr uint32_t kSwitchText = 0xff202020;
constexpr uint32_t kPage = 0xffd0d0d0;
constexpr uint32_t kDesk = 0xff2a2a2a;
constexpr uint32_t kRowText = 0xffdcdcdc;
constexpr int kEffectIcon = 360;
constexpr int kPanicIcon = 197;
// One name per entry of mRows, in row order; the two arrays must keep the same length.
const char* const kRowNames[5] = {"Chorus", "Delay", "Reverb", "Compressor", "EQ"};
// Gains of the meters' left and right channels, and where their peaks were.
constexpr float kMeterGains[8][2] = {{1.0f, 0.9f}, {0.5f, 0.45f},  {0.25f, 0.3f}, {0.7f, 0.1f},
                                     {2.0f, 0.8f}, {0.05f, 0.02f}, {0.9f, 1.5f},  {0.0f, 0.0f}};
// One peak per meter, shared by its two channels, so the index matches the first index of
// kMeterGains.
constexpr float kMeterPeaks[8] = {1.0f, 0.9f, 0.8f, 1.0f, 1.0f, 0.6f, 1.0f, 0.4f};

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// The page: a light panel that draws the sheet's helpers and meters after
// its widgets.
class cSheetPage : public cWidget
{
public:
    explicit cSheetPage(cHouseStyleSheet* sheet) : mSheet(sheet) {}
    bool Draw(cDrawList& list) override
    {
        list.FillRect(GetRect(), kPage);
        // The dark strip covers y 580 to 768, which puts the meters, at y 610 to 750, wholly on
        // it.
        list.FillRect({0, 580, 1024, 768}, kDesk);
        // Drawn before the children, so the two buttons it joins cover the ends of the line.
        DrawLinkLine(list, mSheet->linkFrom, mSheet->linkTo);
        DrawChildren(list);
        mSheet->DrawExtras(list);
        return true;
    }

private:
    // Borrowed. Drawing calls back through it, so the sheet must outlive any drawing of the page.
    cHouseStyleSheet* mSheet;
};

// Rects are written as edges, but the absolute anchors take a position and a size: {20, 20, 116,
// 52} becomes 20, 20, 96, 32.
template <class T>
T* Put(cWidget* parent, T* widget, const cRect& rect)
{
    widget->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    parent->AddChild(widget);
    // Gives up the creator's reference once the parent holds the widget, so this must follow
    // AddChild. The returned pointer is then good for as long as the parent keeps the child.
    widget->Release();
    return widget;
}
} // namespace

cHouseStyleSheet::cHouseStyleSheet(cWidget* root) : cDataSource(0)
{
    SetRecordingStateSource(this);
    cWidgetDialogueDropDown::SetHost(&mHost);
    page = Put(root, new cSheetPage(this), {0, 0, 1024, 768});
    AddControls();
    AddOpeners();
    AddMeters();
    // Has to follow AddOpeners, because two of the dialogues anchor to the buttons made there.
    MakeDialogues();
}

cHouseStyleSheet::~cHouseStyleSheet()
{
    // Both hooks are global and point into this object, so they are cleared before its members go.
    SetRecordingStateSource(nullptr);
    cWidgetDialogueDropDown::SetHost(nullptr);
    // These five were never given to a parent here, so the sheet still holds the reference from
    // their creation. The edit label and the Done button belong to their dialogues and are not
    // released again.
    for (cWidget* dialogue : std::initializer_list<cWidget*>{closable, below, above, dropDown, alert})
        dialogue->Release();
}

void cHouseStyleSheet::AddControls()
{
    Put(page, CreateButton("Play", kButtonPush, 0), {20, 20, 116, 52});
    cWidgetButton* record = Put(page, CreateButton("Rec", kButtonCycle, kButtonStyleSmall), {130, 20, 190, 52});
    record->value = 1;
    // The styles of A and B differ in a single bit, 0x40, so the pair shows what that bit changes.
    Put(page, CreateButton("A", kButtonPush, 0x25), {200, 20, 260, 52});
    Put(page, CreateButton("B", kButtonPush, 0x65), {270, 20, 330, 52});
    Put(page, CreateToggleButton("Loop"), {350, 20, 440, 52})->value = 1;
    cWidgetButton* song = Put(page, CreateTabButton(false), {460, 20, 550, 52});
    song->SetName("Song");
    song->value = 1;
    Put(page, CreateTabButton(true), {555, 20, 645, 52})->SetName("Mix");
    // Sprite 62 supplies just the size of the effect button; the icon drawn on it is kEffectIcon.
    const cAtlasSprite* effect = Sprite(62);
    // Dark, as the effect editors label their switches on the light faces.
    cWidgetButton* reverb = Put(page, CreateEffectButton("Reverb", kButtonCycle, Sprite(kEffectIcon), kSwitchText),
                                {670, 20, 670 + effect->width, 20 + effect->height});
    reverb->value = 1;
    cWidgetButton* panic = Put(page, CreateButton("PANIC", kButtonPush, 0), {800, 10, 896, 62});
    SetButtonIcon(panic, Sprite(kPanicIcon));

    cWidgetMultiButton* grid =
        Put(page, CreateMultiButton("Grid", 4, 1, kMultiSingleSelect, kButtonStyleSmall), {20, 100, 260, 132});
    const char* cells[4] = {"1/4", "1/8", "1/16", "1/32"};
    for (int i = 0; i < 4; ++i)
        grid->items[size_t(i)].text = cells[i];
    grid->selectedItem = 1;
    cWidgetLabel* name = Put(page, CreateLabel("Name"), {280, 100, 460, 124});
    name->SetText("Bass Line 1");
    cWidgetEditLabel* file = Put(page, CreateEditLabel(), {480, 100, 700, 128});
    file->SetText("Song", false);
    cWidgetSpinButton* tempo = Put(page, CreateSpinButton("Tempo"), {720, 100, 870, 128});
    // Value and text are set separately, so the two have to be kept in step by hand.
    tempo->minimum = 40;
    tempo->maximum = 240;
    tempo->SetValue(120);
    tempo->SetText("120");

    cWidgetComboBox* scale = Put(page, CreateComboBox("", 4, kComboSelection, cDelegate()), {20, 170, 180, 214});
    for (const char* text : {"Major", "Minor", "Dorian"})
        scale->AddItem(text, 0, true);
    scale->SetSelectedItem(1);
    const cWidgetKnob::cParameter drive = {"Drive", kKnobContinuous, 0, 0, nullptr, 0, 0};
    Put(page, CreateEffectKnob(drive, HouseColour::kDarkCaption), {200, 150, 300, 270})->SetValue(0.65f);
    cWidgetList* effects = Put(page, CreateList("Effects"), {320, 160, 540, 320});
    // The rows are filled before Reload, since the list reaches them through GetFirstChild and
    // GetNext and DrawItem prints their names.
    for (int i = 0; i < 5; ++i)
        mRows[i].name = kRowNames[i];
    mRows[2].flags = cWidgetList::kItemSelected;
    effects->SetDataSource(this);
    effects->SetListener(this);
    effects->SetRowHeight(30.0f, 4);
    effects->Reload();
    const cRect bars[4] = {{570, 170, 800, 190}, {570, 205, 800, 215}, {820, 150, 840, 320}, {860, 150, 870, 320}};
    for (int i = 0; i < 4; ++i)
    {
        // Gives the four combinations of the two options: bars 0 and 1 lie flat and 2 and 3 stand
        // upright, while the even ones are 20 pixels thick and the odd ones 10.
        cWidgetScrollBar* bar = Put(page, CreateScrollBar(i >= 2, i % 2 == 0), bars[i]);
        bar->SetRange(0, 100);
        bar->SetWindow(20, 45);
    }
}

void cHouseStyleSheet::AddOpeners()
{
    // Holds the address of each member pointer, so the loop can store the new button in the sheet,
    // where OnOpen later compares against it.
    struct cOpener
    {
        cWidgetButton** button;
        const char* label;
        float x;
    } openers[] = {{&openClosable, "Rename", 20},
                   {&openBelow, "Below", 130},
                   {&openDropDown, "Browse", 240},
                   {&openAlert, "Delete", 350},
                   {&openBigAlert, "Save", 460}};
    for (const cOpener& opener : openers)
    {
        *opener.button = Put(page, CreateButton(opener.label, kButtonPush, 0), {opener.x, 350, opener.x + 96, 382});
        (*opener.button)->clickDelegate = cDelegate(this, &cHouseStyleSheet::OnOpen);
    }
    // Kept out of the table because it sits lower, at y 530, which leaves room over it for the
    // dialogue that opens above.
    openAbove = Put(page, CreateButton("Above", kButtonPush, 0), {620, 530, 716, 562});
    openAbove->clickDelegate = cDelegate(this, &cHouseStyleSheet::OnOpen);
    // These two get no click delegate; they are the ends of the link line, with a gap of 30 pixels
    // between them.
    linkFrom = Put(page, CreateButton("Low", kButtonPush, kButtonStyleSmallSquare), {900, 350, 940, 382});
    linkTo = Put(page, CreateButton("High", kButtonPush, kButtonStyleSmallSquare), {970, 350, 1010, 382});
}

void cHouseStyleSheet::MakeDialogues()
{
    // The reference from new stays with the sheet until its destructor, so the dialogue can be
    // shown repeatedly.
    closable = new cTestDialogue(kDialogueCloseButton | kDialogueDim, 300, 60);
    closable->SetName("Rename Song");
    closable->SetAnchors(0x1134, -156, 150, 312, 101);
    closable->closeOnDismiss = true;
    closableEdit = CreateEditLabel();
    closableEdit->SetAnchors(0x5533, 14, 48, -14, -20);
    closableEdit->SetText("Song", false);
    // Computer keys reach it while the dialogue is on top.
    closableEdit->ModifyFlags(kWidgetAcceptsKeys, 0, false);
    closable->AddChild(closableEdit);
    closableEdit->Release();

    below = new cTestDialogue(0, 240, 80);
    below->SetName("Quantize");
    below->SetAnchor(openBelow, kAttachBelow);
    below->closeOnDismiss = true;
    above = new cTestDialogue(0, 240, 80);
    above->SetName("Tempo");
    above->SetAnchor(openAbove, kAttachAbove);
    above->closeOnDismiss = true;

    dropDown = new cWidgetDialogueDropDown();
    const cVector2 content = {360, 140};
    cRect inside;
    dropDown->FitToContent(&content, &inside);
    auto* text = CreateLabel("Folder");
    text->SetText("User/Projects");
    text->SetAnchors(0x5533, 20, 30, -20, -80);
    dropDown->AddChild(text);
    text->Release();
    dropDownDone = CreateButton("Done", kButtonPush, 0);
    // The offsets make a button of 96 by 32, the size of the openers: -20 + 116 and -18 + 50. The
    // label above ends at -80, clear of the button's top at -50.
    dropDownDone->SetAnchors(0x5555, -116, -50, -20, -18);
    dropDownDone->clickDelegate = cDelegate(this, &cHouseStyleSheet::OnDropDownDone);
    dropDown->AddChild(dropDownDone);
    dropDownDone->Release();

    // Left blank here; OnOpen fills it in before each showing.
    alert = new cWidgetAlert();
}

void cHouseStyleSheet::AddMeters()
{
    // Must not exceed the eight entries of kMeterGains and kMeterPeaks, which are indexed by meter
    // number.
    meters.resize(8);
    for (int i = 0; i < 8; ++i)
    {
        cLevelMeter& meter = meters[size_t(i)];
        meter.flags = kMeterVertical | kMeterPeakHold | kMeterClipLEDs;
        // The clip lights belong to the meter as a whole, so its two bars take the other flags
        // without that one.
        for (cMeterBar& bar : meter.bars)
            bar.flags = meter.flags & ~kMeterClipLEDs;
        meter.SetBackground(Sprite(426), 3, 3);
        meter.SetClipLEDs(Sprite(427), Sprite(428), Sprite(429), Sprite(430), -2);
        // Meters start 60 pixels apart, from x 40 for the first to 460 for the last, and are as
        // wide as sprite 427.
        const float x = 40.0f + float(i) * 60.0f;
        meter.SetRect({x, 610, x + Sprite(427)->width, 750});
        for (cMeterBar& bar : meter.bars)
        {
            // Written straight into the bars, so a peak is there before the first draw even where
            // no level would raise it: the last meter has gains of 0 and a peak of 0.4.
            bar.peak = kMeterPeaks[i];
            bar.peakTime = 1.0e6f;
        }
    }
}

void cHouseStyleSheet::DrawExtras(cDrawList& list)
{
    ++mFrame;
    DrawProgressBar(list, "Saving", 20, 440, 220, 0.0f, 0.6f, true, Sprite(424), Sprite(425));
    DrawProgressBar(list, "Rendering bars 5-8", 20, 500, 220, 0.25f, 0.75f, true, Sprite(424), Sprite(425));
    const uint32_t ledColours[6] = {0x000000ff, 0x0000ff00, HouseColour::kLit, 0x0000ffff, 0x00ff00ff, 0x00ffffff};
    // One column per LED type, 30 pixels apart from x 280 to 430, with rows for full, zero and 0.4
    // brightness.
    for (int type = 0; type < 6; ++type)
    {
        DrawLED(list, type, 280.0f + 30.0f * float(type), 450, 1.0f, ledColours[type]);
        DrawLED(list, type, 280.0f + 30.0f * float(type), 490, 0.0f, ledColours[type]);
        DrawLED(list, type, 280.0f + 30.0f * float(type), 530, 0.4f, ledColours[type]);
    }
    DrawRecordBlinkMarker(list, 490, 450);
    // The angle is kept between draws and moved on by each one, so drawing the page changes the
    // sheet's state.
    AdvanceSpinnerAngle(mSpinnerAngle);
    DrawBusySpinner(list, 540, 450, mSpinnerAngle);
    DrawTitledFrame({600, 430, 1000, 510}, list, "Bands");
    // A clip light needs a gain strictly above 1: meter 4 lights the left (2.0) and meter 6 the
    // right (1.5), while meter 0 at exactly 1.0 lights neither.
    for (size_t i = 0; i < meters.size(); ++i)
        meters[i].Draw(kMeterGains[i][0], kMeterGains[i][1], list, kMeterGains[i][0] > 1.0f, kMeterGains[i][1] > 1.0f,
                       255);
}

intptr_t cHouseStyleSheet::OnOpen(intptr_t, cWidgetButton* button)
{
    if (button == openClosable)
        closable->Show(kDimBeneath, kTransitionNone);
    else if (button == openBelow)
        below->Show();
    else if (button == openAbove)
        above->Show();
    else if (button == openDropDown)
        dropDown->Open(cDelegate());
    else if (button == openAlert || button == openBigAlert)
    {
        const bool big = button == openBigAlert;
        // One alert object serves both forms, so it is reset before it is filled. The short form
        // sets two buttons and the long one four.
        alert->Reset(big ? kAlertIconOnNo | kAlertIconOnOK : 0);
        alert->SetName(big ? "Save Changes" : "Delete Project");
        alert->firstLine.AssignCStr(big ? "The song has changed since it was saved." : "Delete \"Bass Line 1\"?");
        // Assigned in both forms, so the second line of an earlier long alert does not linger in a
        // short one.
        alert->secondLine.AssignCStr(big ? "Save it before closing?" : "");
        alert->SetButton(kAlertCancel, "Cancel");
        alert->SetButton(kAlertOK, big ? "Save" : "Delete");
        if (big)
        {
            alert->SetButton(kAlertNo, "No");
            alert->SetButton(kAlertOther, "Copy");
        }
        alert->Show(cDelegate(this, &cHouseStyleSheet::OnAlertResult));
    }
    return 0;
}

intptr_t cHouseStyleSheet::OnDropDownDone(intptr_t, cWidgetButton*)
{
    dropDown->Close();
    return 0;
}

intptr_t cHouseStyleSheet::OnAlertResult(intptr_t index, cWidgetAlert*)
{
    // Appended rather than overwritten, so the answers of successive alerts stay in order.
    alertResults.push_back(int32_t(index));
    return 0;
}

// A null parent asks for the top level. A row has no children, which makes the list flat.
cWidgetList::cItem* cHouseStyleSheet::GetFirstChild(cWidgetList::cItem* parent) { return parent ? nullptr : &mRows[0]; }

cWidgetList::cItem* cHouseStyleSheet::GetNext(cWidgetList::cItem* item)
{
    const cRow* row = static_cast<cRow*>(item);
    // The item must be an element of mRows, as its neighbour is found by pointer arithmetic. From
    // the row at index 4, row + 1 equals mRows + 5 and the walk ends with null.
    return row + 1 < mRows + 5 ? const_cast<cRow*>(row + 1) : nullptr;
}

void cHouseStyleSheet::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    // The highlight goes down first so the name is drawn over it.
    if (item->flags & cWidgetList::kItemSelected)
        list.DrawNinePatch(row, Sprite(22), nullptr, HouseColour::kWhite, true);
    cFontHandle font;
    font.Select(GetTextSize(kTextSizeValue));
    list.GetTextBatch().DrawTextInRect({row.xMin + 10, row.yMin, row.xMax, row.yMax}, font, list.depth, kRowText,
                                       kTextAlignCentreY, static_cast<cRow*>(item)->name);
}

// Selections are ignored; unlike alert answers, they leave no record in the sheet.
void cHouseStyleSheet::OnItemSelected(cWidgetList*, cWidgetList::cItem*) {}
