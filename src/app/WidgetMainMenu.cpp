/*
 * Runs a menu that slides down with a grid of instrument slots and two page buttons, and a long
 * press in the grid opens the properties dialogue. Taps and page buttons meet in SelectPage, which
 * settles the page and slot, shows the page and reports a code to the MIDI manager. Closing only
 * clears mOpen: Draw then moves mProgress back to zero and hides the menu. SetMetrics has to run
 * before OnLayout, which places the children with the margins and heights it computes.
 */
#include "app/WidgetMainMenu.h"

#include <cmath>
#include <cstdlib>

#include "app/MainUI.h"
#include "app/MainScreenSprites.h"
#include "app/SlotInstrument.h"
#include "app/WidgetInstrumentGrid.h"
#include "app/WidgetInstrumentProps.h"
#include "app/WidgetStatusBar.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "base/FrameRequest.h"
#include "midi/MIDIManager.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/HouseColours.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/InputManager.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
// Page codes an outside controller is told.
constexpr int32_t kPageCodeSong = 5;
// Both page codes stay clear of 1 to 3, which GetInstrumentSlotNeighbours supplies for an
// instrument page.
constexpr int32_t kPageCodeManage = 4;
// The small button's size sprite gives the skin's standard button height.
constexpr int kStandardButtonSprite = 12;
constexpr float kButtonHeightShare = 0.9f;
constexpr float kButtonReach = 10.0f;
constexpr float kEvenRowsExtra = 20.0f;
constexpr float kHintGap = 8.0f;
constexpr const char* kHint = "HOLD INSTRUMENT BUTTON TO EDIT";
constexpr float kVeilAlpha = 128.0f;
constexpr int32_t kNinePatch = 0x33;
constexpr float kPropertiesLift = 16.0f;
// Left and top from the parent's start, width and height as sizes.
constexpr uint32_t kPlacedInParent = 0x1133;

struct cMenuMargins
{
    float side, top, bottom;
};

cMenuMargins MarginsOfClass()
{
    return gDisplayMetrics.deviceClass == kDeviceClassTablet ? cMenuMargins{16.0f, 30.0f, 30.0f}
                                                             : cMenuMargins{6.0f, 20.0f, 6.0f};
}

float StandardButtonHeight() { return gTex8888AtlasTable[kStandardButtonSprite].height; }

void SetMIDIPageCode(int32_t code)
{
    if (cMIDIManager* midi = cMIDIManager::GetInstance())
        midi->SetPageCode(code);
}

cMainUI* MainUI() { return cMainUI::GetInstance(); }
} // namespace

// Tells where a slot stands among the occupied ones: 1 with none below, 3 with some below but none
// above, 2 between others or for a negative slot. With slots 0, 2 and 5 occupied they give 1, 2
// and 3.
int32_t GetInstrumentSlotNeighbours(int32_t slot)
{
    if (slot < 0)
        return 2;
    bool below = false, above = false;
    for (int32_t other = 0; other < cWidgetMainMenu::kSlotCount; ++other)
        if (other != slot && GetSlotInstrument(other))
            (other < slot ? below : above) = true;
    // Tested first, so an instrument on its own gives 1.
    if (!below)
        return 1;
    return above ? 2 : 3;
}

cWidgetMainMenu::cWidgetMainMenu(cWidgetStatusBar* statusBar) : mStatusBar(statusBar)
{
    SetName("MainMenu");
    mBackground.SetSprites(&gTex8888AtlasTable[MainScreenSprite::kMenuBackground], nullptr,
                           &gTex8888AtlasTable[MainScreenSprite::kMenuBackgroundInner]);
    mBackground.alignment = kNinePatch;
    mHintFont.Select(GetTextSize(kTextSizeToggle));
    mGrid = new cWidgetInstrumentGrid();
    mGrid->clickDelegate = cDelegate(this, &cWidgetMainMenu::OnGridReport);
    AddChild(mGrid);
    mGrid->Release();
    mSongButton = MakePageButton("SONG", kPageSong, MainScreenSprite::kSong);
    mManageButton = MakePageButton("MANAGE", kPageManage, MainScreenSprite::kManage);
    // Not added as a child, unlike the grid and buttons: the menu keeps this reference and the
    // destructor releases it.
    mProperties = new cWidgetInstrumentProps(this);
    SetVisible(false);
}

cWidgetMainMenu::~cWidgetMainMenu() { mProperties->Release(); }

void cWidgetMainMenu::SetTrackCommands(cInstrumentTrackCommands* commands) { mProperties->SetTrackCommands(commands); }

cWidgetButton* cWidgetMainMenu::MakePageButton(const char* label, int32_t tag, int sprite)
{
    cWidgetButton* button = CreateButton(label, kButtonPush, 0);
    // The tag is the page type, which OnPageButton passes straight to SelectPage.
    button->SetTag(tag);
    SetButtonIconBeside(button, &gTex8888AtlasTable[sprite]);
    button->touchMargins[1] = button->touchMargins[3] = kButtonReach;
    button->clickDelegate = cDelegate(this, &cWidgetMainMenu::OnPageButton);
    AddChild(button);
    button->Release();
    return button;
}

int32_t cWidgetMainMenu::GetSelectedSlot() const { return mGrid->GetSelectedSlot(); }

int32_t cWidgetMainMenu::GetLastInstrumentSlot() const { return mGrid->GetLastInstrumentSlot(); }

void cWidgetMainMenu::ResetLastInstrumentSlot() { mGrid->SetLastInstrumentSlot(0); }

void cWidgetMainMenu::SetSelectedSlot(int32_t slot) { mGrid->SetSelectedSlot(slot); }

void cWidgetMainMenu::SetPageType(int32_t type, bool alsoLast)
{
    mPageType = type;
    // Without alsoLast the earlier last page is kept; the manage page is shown that way.
    if (alsoLast)
        mLastPageType = type;
    RefreshPageButtons();
}

void cWidgetMainMenu::RefreshPageButtons()
{
    mSongButton->value = mPageType == kPageSong ? 1 : 0;
    mManageButton->value = mPageType == kPageManage ? 1 : 0;
}

void cWidgetMainMenu::ShowPageOfType(int32_t type)
{
    // No grid cell stays selected while a page other than an instrument's is up.
    mGrid->SetSelectedSlot(-1);
    if (cMainUI* ui = MainUI())
        type == kPageSong ? ui->ShowSequencerPage() : ui->ShowSetupPage();
}

void cWidgetMainMenu::SelectPage(int32_t type, int32_t slot)
{
    // A negative type or slot reads as one past the end of its range.
    if (type < kPageSong || type > kPageInstrument)
    {
        // The slot of -1 is never looked up, since only the instrument type reads the slot.
        type = kPageManage;
        slot = -1;
    }
    else if (slot < 0 || slot >= kSlotCount)
    {
        slot = 0;
    }
    cInstrument* instrument = type == kPageInstrument ? GetSlotInstrument(slot) : nullptr;
    // An empty slot leads to the manage page. From here on a non-null instrument and the
    // instrument type mean the same thing.
    if (type == kPageInstrument && !instrument)
        type = kPageManage;
    if (instrument)
    {
        if (slot != GetCurrentSlot())
        {
            // Has to come before mCurrentSlot moves, as it is the slot being left whose notes are
            // released. The song and manage pages leave mCurrentSlot alone and release nothing.
            ReleaseLiveNotes(GetCurrentSlot());
            mCurrentSlot = slot;
        }
        mGrid->SetSelectedSlot(slot);
        // Slot 0, the mixing desk, is not remembered as the last instrument.
        if (slot > 0)
            mGrid->SetLastInstrumentSlot(slot);
        if (cMainUI* ui = MainUI())
            ui->ShowInstrumentPage(instrument);
    }
    else
    {
        ShowPageOfType(type);
    }
    // Uses the type after the fallbacks above, so a request that ended on the manage page does not
    // replace the last page.
    SetPageType(type, type != kPageManage);
    SetMIDIPageCode(type == kPageSong     ? kPageCodeSong
                    : type == kPageManage ? kPageCodeManage
                                          : GetInstrumentSlotNeighbours(slot));
}

void cWidgetMainMenu::ReleaseLiveNotes(int32_t slot)
{
    cInstrument* instrument = GetSlotInstrument(slot);
    cMIDIManager* midi = cMIDIManager::GetInstance();
    // An empty slot, an instrument without a module or a missing MIDI manager makes this do
    // nothing.
    if (instrument && instrument->GetModule() && midi)
        midi->PostReleaseLiveNotes(instrument->GetModule(), true);
}

intptr_t cWidgetMainMenu::OnGridReport(int32_t kind, int32_t slot)
{
    OnGridCell(kind, slot);
    return 0;
}

void cWidgetMainMenu::OnGridCell(int32_t kind, int32_t slot)
{
    if (kind == cWidgetInstrumentGrid::kLongPress)
    {
        // Allowed on an empty slot too, unlike a tap, so that an instrument can be put there. The
        // menu stays open behind the dialogue.
        mProperties->Show(slot, cDelegate(this, &cWidgetMainMenu::OnPropertiesDone));
        return;
    }
    if (kind != cWidgetInstrumentGrid::kTap || !GetSlotInstrument(slot))
        return;
    SelectPage(kPageInstrument, slot);
    // Only turns the slide round; Draw hides the menu once it is fully up.
    mOpen = false;
}

intptr_t cWidgetMainMenu::OnPageButton(intptr_t, cWidgetButton* button)
{
    SelectPage(button->GetTag(), 0);
    mOpen = false;
    return 0;
}

intptr_t cWidgetMainMenu::OnPropertiesDone(int32_t slot)
{
    OnPropertiesClosed(slot);
    return 0;
}

void cWidgetMainMenu::OnPropertiesClosed(int32_t slot)
{
    if (slot < 0)
        return;
    ModifyFlags(kWidgetStateDirty, 0, true);
    // Makes the next OnStateChange start at full progress, so the menu does not slide in again
    // after the dialogue.
    mOpenInstantly = true;
    if (cInstrument* desk = GetSlotInstrument(0))
        if (cWidget* page = desk->GetPackage()->GetUserInterface())
            page->ModifyFlags(kWidgetStateDirty, 0, true);
    if (GetSlotInstrument(slot))
    {
        SelectPage(kPageInstrument, slot);
        return;
    }
    // The slot was left empty. A selection that still holds an instrument stays; otherwise the
    // closest one takes over.
    if (GetSlotInstrument(mGrid->GetSelectedSlot()))
        return;
    SelectNearestOccupiedSlot(slot);
}

// The lower slot wins a tie.
void cWidgetMainMenu::SelectNearestOccupiedSlot(int32_t slot)
{
    int32_t nearest = -1;
    for (int32_t other = 0; other < kSlotCount; ++other)
        if (GetSlotInstrument(other) && (nearest < 0 || std::abs(other - slot) < std::abs(nearest - slot)))
            nearest = other;
    if (nearest >= 0)
    {
        SelectPage(kPageInstrument, nearest);
        return;
    }
    // Nothing is left in any slot, so the manage page opens without becoming the last page.
    ShowPageOfType(kPageManage);
    SetPageType(kPageManage, false);
    SetMIDIPageCode(kPageCodeManage);
}

void cWidgetMainMenu::SetMetrics(int32_t barLeftCount)
{
    const cMenuMargins margins = MarginsOfClass();
    const float standard = StandardButtonHeight();
    mBarLeftCount = barLeftCount;
    mSideMargin = margins.side;
    mTopMargin = margins.top;
    mBottomMargin = margins.bottom;
    mButtonHeight = kButtonHeightShare * standard;
    // From a count of 4 both page buttons are hidden, which leaves the two grid rows.
    mRows = barLeftCount < 4 ? 3 : 2;
    // mButtonHeight serves as the gap between rows. With a standard height of 40 and margins of 20
    // and 6, three rows give 72 + 26 + 120 = 218, and two give 36 + 26 + 80 + 20 = 162.
    mHeight = float(mRows - 1) * mButtonHeight + mTopMargin + mBottomMargin + float(mRows) * standard;
    if (mRows % 2 == 0)
        mHeight += kEvenRowsExtra;
}

void cWidgetMainMenu::ShowInstantly()
{
    if (!IsVisible())
        SetVisible(true);
    // Spent by the next OnStateChange, which clears it.
    mOpenInstantly = true;
}

void cWidgetMainMenu::OnLayout()
{
    const cRect& rect = GetRect();
    const float standard = StandardButtonHeight();
    const float width = rect.xMax - rect.xMin;
    mBackground.Layout(rect, {0.0f, 0.0f});
    mGrid->SetAnchors(kPlacedInParent, mSideMargin, mTopMargin, width - 2.0f * mSideMargin,
                      2.0f * standard + mButtonHeight);

    // Below the two grid rows, the gap between them and one more gap, in step with the height from
    // SetMetrics.
    const float buttonTop = mTopMargin + 2.0f * standard + 2.0f * mButtonHeight;
    // Two grid columns, but in a narrow window never narrower than the
    // button's skin allows, which would spill it over its neighbour.
    cVector2 least, natural;
    mSongButton->GetSizePreferences(&least, &natural);
    // A width of 412 with side margins of 6 gives 400 / 8 * 2 + 1 = 101.
    const float buttonWidth = std::fmax(std::round((width - 2.0f * mSideMargin) / 8.0f * 2.0f + 1.0f), least.X);
    const bool songShown = mBarLeftCount < 2;
    mSongButton->SetAnchors(kPlacedInParent, mSideMargin, buttonTop, buttonWidth, standard);
    mSongButton->SetVisible(songShown);
    // Starts one unit inside the song button so that their edges overlap, or takes its place when
    // that button is hidden.
    const float manageLeft = songShown ? mSideMargin + buttonWidth - 1.0f : mSideMargin;
    mManageButton->SetAnchors(kPlacedInParent, manageLeft, buttonTop, buttonWidth, standard);
    mManageButton->SetVisible(mBarLeftCount < 4);

    const bool tablet = gDisplayMetrics.deviceClass == kDeviceClassTablet;
    const float dialogueWidth = tablet ? 440.0f : 380.0f, dialogueHeight = tablet ? 320.0f : 250.0f;
    const float centre = (rect.xMin + rect.xMax) * 0.5f;
    const float top = rect.yMin - kPropertiesLift;
    mPropertiesRect = {centre - dialogueWidth * 0.5f, top, centre + dialogueWidth * 0.5f, top + dialogueHeight};
    mGrid->SetDialogueRect(mPropertiesRect);
    // These are screen positions, not offsets in the menu as above, because the dialogue is shown
    // on the root's layers.
    mProperties->SetAnchors(kPlacedInParent, mPropertiesRect.xMin, mPropertiesRect.yMin, dialogueWidth, dialogueHeight);
}

void cWidgetMainMenu::OnStateChange()
{
    // Touches already under way in the window are dropped, so the page does not go on following
    // them under the menu.
    if (cMainUI* ui = MainUI())
        ui->GetMainWindow()->CancelInputRecursive(true);
    // The page is covered unless the selected slot's instrument says otherwise.
    mCover = true;
    if (mPageType == kPageInstrument)
        if (cInstrument* instrument = GetSlotInstrument(mGrid->GetSelectedSlot()))
            mCover = instrument->HasMenuBackdrop();
    mProgress = mOpenInstantly ? 1.0f : 0.0f;
    mOpenInstantly = false;
    mOpen = true;
    RefreshPageButtons();
}

void cWidgetMainMenu::AdvanceSlide()
{
    const float step = kSlideRate * gFramePeriod;
    mProgress = mOpen ? std::fmin(mProgress + step, 1.0f) : std::fmax(mProgress - step, 0.0f);
    // Asks for frames only until the end is reached, so a resting menu causes no redraws.
    if (mOpen ? mProgress < 1.0f : mProgress > 0.0f)
        RequestFrame();
}

bool cWidgetMainMenu::Draw(cDrawList& list)
{
    AdvanceSlide();
    // Checked after the slide has advanced. Input is cancelled before hiding so that no child
    // keeps a touch.
    if (mProgress <= 0.0f && !mOpen)
    {
        CancelInputRecursive(true);
        SetVisible(false);
        return true;
    }
    // A height of 218 at progress 0.25 gives -163.5, leaving the lowest quarter in view.
    const float shift = -mHeight * (1.0f - mProgress);
    const bool sliding = shift != 0.0f;
    if (sliding)
        list.PushTransform({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, shift, 0, 1}});
    mBackground.Draw(mBackground.drawRect, list, false);
    const cRect& grid = mGrid->GetRect();
    list.GetTextBatch().DrawTextAligned(grid.xMax, grid.yMax + kHintGap, list.depth, mHintFont,
                                        HouseColour::kDarkCaption, kTextAlignRight | kTextAlignTop, kHint);
    DrawChildren(list);
    if (sliding)
        list.PopMatrix();
    // Drawn after the transform is popped, since its rectangle is in window coordinates and
    // follows the slide by its own sum.
    DrawVeil(list);
    return true;
}

void cWidgetMainMenu::DrawVeil(cDrawList& list)
{
    const bool popup = mStatusBar->IsPopupOpen();
    if (!mCover && !popup)
        return;
    cMainUI* ui = MainUI();
    if (!ui)
        return;
    const cRect& window = ui->GetMainWindow()->GetRect();
    const float menuBottom = GetRect().yMax;
    // Rows of the bar over the window's top, where the menu opens under
    // them, stay clear.
    const float top = std::fmax(window.yMin, GetRect().yMin);
    cRect veil = {window.xMin, top, window.xMax, window.yMax};
    // With the cover alone the veil starts at the menu's moving lower edge: from 50 to 268, at
    // progress 0.5, that is 159. An open popup dims the menu as well, and without the cover it
    // dims nothing below the menu.
    if (mCover && !popup)
        veil.yMin = top + (menuBottom - top) * mProgress;
    else if (!mCover)
        veil.yMax = menuBottom;
    // Fades with the slide: 64 at half way, 128 when fully open.
    DimRect(list, veil, int32_t(kVeilAlpha * mProgress));
}

bool cWidgetMainMenu::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown) || type != kTouchDown)
        return false;
    cRect reach = GetRect();
    // With the cover the menu also takes touches on the dimmed page below it, down to the end of
    // the screen.
    if (mCover)
        if (cWidgetManager* manager = cWidgetManager::GetInstance())
            reach.yMax = manager->GetScreenRect().yMax;
    if (!reach.Contains(touch->position))
        return false;
    OfferTouchToChildren(type, touch, captor);
    // Taken whether or not a child wanted it, so a touch between the buttons does not reach the
    // page behind.
    return true;
}
