/*
 * Checks how the main menu chooses the page to show and what follows from the choice. Tests put
 * instruments into the engine's slots, then select pages directly, by taps on the menu's cells, or
 * through the project host. The outcome is read in several places that must agree: the menu, the
 * global selected slot, the MIDI manager's page code and the visible child of the window. Page
 * type 2 is an instrument slot, 1 the manage page and 0 the song.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MainScreenFixture.h"
#include "app/AppProjectHost.h"
#include "project/ProjectHost.h"

namespace
{
using MainScreenTest::cKeptEventsInstrument;

class MainMenuTest : public MainScreenFixture
{
protected:
    MainMenuTest()
    {
        ui->AddPage(engine->mixer->GetUserInterface());
        ui->AddPage(engine->pads->GetUserInterface());
        ui->AddPage(engine->synth->GetUserInterface());
    }
    // Runs before the base fixture's destructor, so the pages leave the window while their
    // packages still exist.
    ~MainMenuTest() override
    {
        for (cInstrumentPackage* package :
             {static_cast<cInstrumentPackage*>(engine->mixer), static_cast<cInstrumentPackage*>(engine->pads),
              static_cast<cInstrumentPackage*>(engine->synth)})
            ui->RemovePage(package->GetUserInterface());
    }

    // The release-live-notes events the instrument's module received.
    static int Releases(cKeptEventsInstrument* instrument)
    {
        // Take uses the events up, so this counts those since the last Take, and a second call
        // with nothing new posted gives 0.
        int releases = 0;
        for (const cAudioEvent& event : instrument->Module().Take())
            releases += event.type == kAudioEventReleaseLiveNotes ? 1 : 0;
        return releases;
    }
    // Gives the first visible child of the main window, or null if none is visible, as the song's
    // row below expects.
    cWidget* ShownPage() const
    {
        for (cWidget* page = ui->GetMainWindow()->GetFirstChild(); page; page = page->GetNext())
            if (page->IsVisible())
                return page;
        return nullptr;
    }
};

TEST_F(MainMenuTest, SelectPageShowsTheSlotsPageOrTheManagePage)
{
    engine->Put(0, engine->mixer);
    cKeptEventsInstrument* pads = engine->Put(3, engine->pads);
    // The rows share one menu and run in order, so each starts from the page the row before it
    // left. The first row sets the last instrument slot to 3, and the later ones must leave it
    // there, including those that show slot 0.
    const struct
    {
        const char* name;
        int32_t type, slot;
        int32_t pageType, selected, lastInstrument, pageCode;
        cWidget* page;
    } cases[] = {
        {"slot 3", 2, 3, 2, 3, 3, 3, engine->pads->GetUserInterface()},
        {"slot 16 is slot 0", 2, 16, 2, 0, 3, 1, engine->mixer->GetUserInterface()},
        {"a negative slot is slot 0", 2, -4, 2, 0, 3, 1, engine->mixer->GetUserInterface()},
        {"an empty slot", 2, 5, 1, -1, 3, 4, ui->GetSetupPage()},
        {"type 5", 5, 3, 1, -1, 3, 4, ui->GetSetupPage()},
        {"a negative type", -1, 3, 1, -1, 3, 4, ui->GetSetupPage()},
        {"the song", 0, 3, 0, -1, 3, 5, nullptr},
    };
    for (const auto& c : cases)
    {
        menu->SelectPage(c.type, c.slot);
        EXPECT_EQ(menu->GetPageType(), c.pageType) << c.name;
        EXPECT_EQ(menu->GetSelectedSlot(), c.selected) << c.name;
        EXPECT_EQ(gSelectedInstrumentSlot.load(), c.selected) << c.name;
        EXPECT_EQ(menu->GetLastInstrumentSlot(), c.lastInstrument) << c.name;
        EXPECT_EQ(engine->midi->GetPageCode(), c.pageCode) << c.name;
        EXPECT_EQ(ShownPage(), c.page) << c.name;
        EXPECT_EQ(menu->GetSongButton()->value, c.pageType == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(menu->GetManageButton()->value, c.pageType == 1 ? 1 : 0) << c.name;
    }
    // The first row's selection is the one counted: the rows with type 5, -1 and 0 also pass slot
    // 3, but must not select its instrument.
    EXPECT_EQ(pads->selects, 1);
    // The manage page keeps the last other page.
    EXPECT_EQ(menu->GetLastPageType(), 0);
}

TEST_F(MainMenuTest, NeighboursPlaceASlotAmongTheOccupiedOnes)
{
    // In these rows 1 marks the first occupied slot, even if it is the sole one, 3 the last and 2
    // one in between. A slot that is not occupied gives 2 while another is, and 1 when none is.
    const struct
    {
        std::vector<int32_t> occupied;
        int32_t slot, neighbours;
    } cases[] = {
        {{0}, 0, 1}, {{0, 2}, 2, 3}, {{0, 2}, 1, 2}, {{0, 2}, 0, 1}, {{0, 2, 9}, 2, 2}, {{0}, -1, 2}, {{}, 4, 1},
    };
    for (const auto& c : cases)
    {
        // Clears what the row before put in, which would otherwise count as occupied.
        for (int32_t slot = 0; slot < 16; ++slot)
            engine->Empty(slot);
        for (int32_t slot : c.occupied)
            engine->Put(slot, engine->synth);
        EXPECT_EQ(GetInstrumentSlotNeighbours(c.slot), c.neighbours) << c.slot;
    }
}

TEST_F(MainMenuTest, LiveNotesAreReleasedOnlyWhenTheSlotChanges)
{
    // Both come from the same package, so a release has to follow the slot and not the package.
    cKeptEventsInstrument* first = engine->Put(1, engine->synth);
    cKeptEventsInstrument* second = engine->Put(2, engine->synth);
    menu->SelectPage(2, 1);
    // Throws away what the first selection posted, so that the counts below start at none.
    first->Module().Take();
    menu->SelectPage(2, 1);
    EXPECT_EQ(Releases(first), 0);
    menu->SelectPage(2, 2);
    // The release goes to the instrument that is left, not to the one that is entered.
    EXPECT_EQ(Releases(first), 1);
    EXPECT_EQ(Releases(second), 0);

    // The instrument of the slot shown went (an address sanitizer would see
    // a release posted into it); selecting another releases nothing.
    engine->Empty(2);
    cKeptEventsInstrument* third = engine->Put(4, engine->synth);
    menu->SelectPage(2, 4);
    EXPECT_EQ(menu->GetCurrentSlot(), 4);
    EXPECT_EQ(Releases(third), 0);
}

TEST_F(MainMenuTest, AfterThePropertiesCloseTheNearestOccupiedSlotIsShown)
{
    engine->Put(0, engine->mixer);
    engine->Put(3, engine->synth);
    engine->Put(5, engine->synth);
    engine->Put(7, engine->synth);
    menu->SelectPage(2, 5);

    // The slot is emptied before the menu is told. Slots 3 and 7 are then both two away from 5,
    // which makes the tie.
    engine->Empty(5);
    menu->OnPropertiesClosed(5);
    EXPECT_EQ(menu->GetSelectedSlot(), 3) << "a tie goes to the lower slot";

    // A slot that now holds an instrument is shown.
    engine->Put(6, engine->pads);
    menu->OnPropertiesClosed(6);
    EXPECT_EQ(menu->GetSelectedSlot(), 6);
    // With the selected slot still occupied, nothing changes.
    engine->Empty(7);
    menu->OnPropertiesClosed(7);
    EXPECT_EQ(menu->GetSelectedSlot(), 6);

    for (int32_t slot = 0; slot < 16; ++slot)
        engine->Empty(slot);
    // With no occupied slot to go to, the menu falls back to the manage page, whose page code is
    // 4.
    menu->OnPropertiesClosed(6);
    EXPECT_EQ(menu->GetPageType(), cWidgetMainMenu::kPageManage);
    EXPECT_EQ(engine->midi->GetPageCode(), 4);
    // No slot at all: the call just has to return, as nothing is checked after it.
    menu->OnPropertiesClosed(-1);
}

TEST_F(MainMenuTest, CellTapsSelectOccupiedSlotsAndCloseTheMenu)
{
    engine->Put(0, engine->mixer);
    engine->Put(2, engine->synth);
    OpenMenu();
    TapAt(CellCentre(4));
    EXPECT_TRUE(menu->IsOpen()) << "an empty cell does nothing";
    EXPECT_NE(menu->GetSelectedSlot(), 4);
    TapAt(CellCentre(2));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->GetSelectedSlot(), 2);
    EXPECT_EQ(ShownPage(), engine->synth->GetUserInterface());
    // The menu counts as closed right after the tap, but its visibility is checked after twelve
    // frames, which leave it time to go.
    Frame(12);
    EXPECT_FALSE(menu->IsVisible());

    OpenMenu();
    TapAt(CellCentre(0));
    EXPECT_EQ(menu->GetSelectedSlot(), 0);
    // The bar's button is read after a frame, while the menu's own selection is checked straight
    // after the tap.
    Frame();
    EXPECT_EQ(bar->GetButton(cWidgetStatusBar::kMixer)->value, 1);
    EXPECT_EQ(menu->GetLastInstrumentSlot(), 2) << "slot 0 never becomes the last instrument slot";
}

TEST_F(MainMenuTest, WithItsCoverTheMenuSwallowsTouchesBelowItAndDimsThePage)
{
    cWidget* page = engine->mixer->GetUserInterface();
    engine->Put(0, engine->mixer)->SetMenuBackdrop(true);
    menu->SelectPage(2, 0);
    OpenMenu();
    EXPECT_TRUE(menu->HasCover());
    // Y grows downwards, so this lies 100 units under the menu's lower edge, over the page.
    const float below = menu->GetRect().yMax + 100.0f;
    TapAt({500.0f, below});
    EXPECT_TRUE(menu->IsOpen());
    // Black at alpha 128 from the menu's bottom to the window's.
    bool veiled = false;
    for (const cDrawnQuad& quad : Quads())
        veiled |= quad.colour == 0x80000000u && quad.rect.yMin == menu->GetRect().yMax &&
                  quad.rect.yMax == ui->GetMainWindow()->GetRect().yMax;
    EXPECT_TRUE(veiled);
    EXPECT_TRUE(page->IsVisible());

    // An instrument without the backdrop leaves its page uncovered.
    TapButton(cWidgetStatusBar::kMenu);
    // The menu is closed and opened again around the change, so that the cover is decided anew for
    // the instrument without a backdrop.
    Frame(12);
    engine->At(0)->SetMenuBackdrop(false);
    OpenMenu();
    EXPECT_FALSE(menu->HasCover());
    // False means that the menu did not take the touch, which leaves it to what lies below. It is
    // given to the menu directly, not through the window.
    EXPECT_FALSE(menu->HandleTouch(kTouchDown, input->GetTouchTracker().BeginTouchAt(2, 500.0f, below, 0.0), nullptr));
    // The touch was begun by hand and has no end, so the tracker is cleared of it.
    input->GetTouchTracker().Reset();
}

TEST_F(MainMenuTest, TheProjectsSelectPagesAndReadWhereToReturnThroughTheHost)
{
    engine->Put(2, engine->synth);
    // The host is given no menu or window, yet must act on the same ones as the fixture.
    cAppProjectHost host;
    host.SelectPage(2, 2);
    EXPECT_EQ(menu->GetSelectedSlot(), 2);
    host.SelectPage(1, 0);
    // Neither -1 is an expected answer, so the values checked below must come from the call.
    int32_t page = -1, instrument = -1;
    host.GetRestorePage(page, instrument);
    EXPECT_EQ(page, 2) << "the setup page is never returned to";
    EXPECT_EQ(instrument, 2);

    // Leaves the manage page for slot 2 again, so that the reset has a selection and a last
    // instrument slot to undo.
    host.SelectPage(2, 2);
    host.ResetInstrumentSelector();
    EXPECT_EQ(menu->GetSelectedSlot(), -1);
    EXPECT_EQ(menu->GetLastInstrumentSlot(), 0);

    host.SetCurrentProjectPath("User/Projects/Untitled-01.prj");
    EXPECT_STREQ(ui->GetCurrentProjectPath(), "User/Projects/Untitled-01.prj");
}
} // namespace
