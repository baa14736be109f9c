/*
 * Tests the effect chain editor together with its node strip, its chooser, the chain files and the
 * desk's own view of a chain. The fixture binds an editor to a rack of four slots and mounts a
 * temporary folder for files. Tests change the rack directly, by touch or through the chooser, run
 * frames so that the widgets catch up, then check the rack, the widgets and what the host
 * recorded. A chooser opened by holding a slot answers to the chain editor; one opened by a test
 * answers to OnResult. The editor keeps a pointer to its rack, so a test that binds a local rack
 * must bind another before the local one dies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "DeskFixture.h"
#include "base/DeletableRoots.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/FileTestFolder.h"
#include "mixer/Effect.h"
#include "mixer/EffectChainFile.h"
#include "mixer/EffectRack.h"
#include "mixer/ui/EffectRackNodeUI.h"
#include "mixer/ui/EffectRackUI.h"
#include "mixer/ui/EffectSelectUI.h"
#include "mixer/ui/EffectUI.h"
#include "mixer/ui/MixingDeskFaders.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetList.h"

namespace
{
// A unit whose effects cannot be made.
class cBrokenPackage : public cEffectPackage
{
public:
    cBrokenPackage() : cEffectPackage("BROKEN", "Broken", "Makes nothing") {}
    // Null is the failure SetNodeEffect has to survive without giving up the effect already in the
    // slot.
    cEffect* CreateEffect() override { return nullptr; }
};

// A chain editor on a 1024 x 768 screen, with a "Doc" mount for chain files.
class EffectChain : public DeskFixture
{
protected:
    EffectChain()
    {
        renderer.SetScreenSize(1024.0f, 768.0f);
        manager->SetScreenRect({0.0f, 0.0f, 1024.0f, 768.0f});
        AddDeletableRoot(folder.Path().c_str());
        files.Mount(new File::cFileSystemDisk("Doc", folder.Path().c_str()));
        // Builds IN, SLOT1 to SLOT4 and OUT. The strip shows one button per node in that order, so
        // button 0 is IN, button n is SLOTn until a drop reorders them, and button 5 is OUT.
        rack.BuildInsertChain();
        chain = Place(new cEffectRackUI(), {0.0f, 300.0f, 900.0f, 700.0f});
        chain->SetRack(&rack);
        Frame();
    }
    ~EffectChain() override
    {
        // The rack is a member of this class and dies before the base fixture takes the screen
        // down, so the editor has to let go of it here.
        chain->SetRack(nullptr);
        root->RemoveChild(chain);
        // The list of roots is shared by the whole process; left in place, this test's folder
        // would still be listed in the next test.
        ClearDeletableRoots();
    }

    cEffectRackNodeUI* Strip() const { return chain->GetNodeStrip(); }
    cEffectSelectUI* Chooser() const { return Strip()->GetChooser(); }
    // The reference points into the strip's own list, which changes with the rack. Read it at once
    // and copy what must outlast a frame or a SetRack.
    const cEffectRackNodeUI::cButton& Button(int32_t index) const { return Strip()->GetButtons()[size_t(index)]; }
    cVector2 CentreOf(int32_t index) const
    {
        const cRect& r = Button(index).rect;
        return {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f};
    }
    cEffectRackNode* Slot(int32_t n) const { return rack.FindNode(("SLOT" + std::to_string(n)).c_str()); }
    // Writes to the rack behind the editor's back: the project is not marked modified, and tests
    // that want an editor widget for the effect bind the rack again afterwards.
    void Install(int32_t slot, const char* unit) { Slot(slot)->SetEffect(gEffectRegistry->CreateEffect(unit), true); }
    // An empty slot and a missing node both give "", so a comparison with a unit's name fails
    // cleanly instead of reading through null.
    static const char* UnitOf(const cEffectRackNode* node)
    {
        return node && node->GetEffect() ? node->GetEffect()->GetPackage()->GetShortName() : "";
    }
    std::vector<std::string> Order(const cEffectRack& r) const
    {
        std::vector<std::string> names;
        for (cEffectRackNode* node = r.GetFirst(); node; node = node->GetNext())
            names.push_back(node->GetName().CStr());
        return names;
    }
    // Holds a slot's button until the chooser opens.
    void HoldButton(int32_t index)
    {
        const cVector2 centre = CentreOf(index);
        Down(1, centre.X, centre.Y);
        // Counts at 60 frames a second. The two extra frames make up for the fraction the cast
        // drops and carry the press past the limit: a hold of 0.5 seconds would give 30 + 2 = 32
        // frames.
        Frame(int(cEffectRackNodeUI::kHoldSeconds * 60.0f) + 2);
        Up(1, centre.X, centre.Y);
        Frame();
    }
    // A file that is not there reads as an empty text, so a check that some word is absent also
    // passes without the file.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& name, const std::string& text) const
    {
        // An output stream does not create folders, so the parents are made first. The temporary
        // stream closes at the end of its statement, which has the text on disk before the next
        // step reads it.
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        std::ofstream(folder / name) << text;
    }
    // The chooser's request for the slot, then "Load Chain" or "Save Chain" and the file.
    void ChooseChainFile(int32_t button, const char* path)
    {
        // Opened on SLOT1 with this fixture as the receiver, so each use adds its answer to the
        // results. The host keeps the browser's delegate until Choose calls it with the path.
        Chooser()->Show(chain, Slot(1), cDelegate(this, &EffectChain::OnResult));
        Chooser()->OnButton(0, Chooser()->GetButton(button));
        host.Choose(path);
        Frame();
    }

public:
    // Public because each TEST_F body is a class derived from this one, and C++ does not let a
    // derived class form &EffectChain::OnResult when the member is protected.
    intptr_t OnResult(cEffectRackNode* node, cEffectPackage* package)
    {
        results.push_back({node, package});
        return 0;
    }

protected:
    cFileTestFolder folder;
    cFileSystemRegistry files;
    cEffectRack rack;
    cEffectRackUI* chain = nullptr;
    std::vector<std::pair<cEffectRackNode*, cEffectPackage*>> results;
};

TEST_F(EffectChain, NoRackShowsNothing)
{
    Install(2, "EQ-3B");
    // Binding the same rack again makes the editor pick up the effect that Install put in. One of
    // the four slots then has an editor and the other three have placeholders.
    chain->SetRack(&rack);
    Frame();
    EXPECT_EQ(chain->GetEditorArea()->GetChildCount(), 1);
    EXPECT_EQ(chain->GetPlaceholderCount(), 3);
    chain->SetRack(nullptr);
    Frame();
    EXPECT_EQ(chain->GetEditorArea()->GetChildCount(), 0);
    EXPECT_EQ(chain->GetPlaceholderCount(), 0);
    EXPECT_TRUE(Strip()->GetButtons().empty());
}

TEST_F(EffectChain, ARackOfTheSameUnitsKeepsItsEditorsAndShowsItsFirstRow)
{
    Install(1, "EQ-3B");
    Install(3, "Q-HALLS");
    chain->SetRack(&rack);
    cEffectUI* eq = chain->FindEditor(Slot(1)->GetEffect());
    cEffectUI* reverb = chain->FindEditor(Slot(3)->GetEffect());
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(reverb, nullptr);
    // Moved off the first row so that the return to row 0 below can be seen.
    chain->SetTargetRow(1);
    cEffectRack other;
    other.BuildInsertChain();
    // The two units sit in the opposite order here, EQ-3B after Q-HALLS, so the editors can only
    // be matched by unit and not by position.
    other.FindNode("SLOT4")->SetEffect(gEffectRegistry->CreateEffect("EQ-3B"), true);
    other.FindNode("SLOT2")->SetEffect(gEffectRegistry->CreateEffect("Q-HALLS"), true);
    chain->SetRack(&other);
    EXPECT_EQ(chain->FindEditor(other.FindNode("SLOT4")->GetEffect()), eq);
    EXPECT_EQ(chain->FindEditor(other.FindNode("SLOT2")->GetEffect()), reverb);
    EXPECT_EQ(chain->GetTargetRow(), 0);
    EXPECT_EQ(chain->GetScrollPosition(), 0.0f);
    // The other rack ends with this test, so the editor goes back to the fixture's before that
    // happens.
    chain->SetRack(&rack);
}

TEST_F(EffectChain, ThreeSlotsOnAWideEditorFillTwoRowsOfTwoColumns)
{
    Show(WidthForColumns(5), 400.0f);
    // The master's rack has three slots where a channel's has four, which leaves the second row
    // half filled.
    cEffectRack& master = desk->GetMaster()->insertRack;
    chain->SetRack(&master);
    Frame();
    EXPECT_EQ(chain->GetColumns(), 2);
    EXPECT_EQ(chain->GetSlotCount(), 3);
    ASSERT_EQ(chain->GetPlaceholderCount(), 3);
    // Slots fill a row from the left before the next row starts: 0 and 1 share the first, and 2
    // sits one row height below 0.
    const auto& p = [&](int i) { return chain->GetPlaceholder(i).centre; };
    EXPECT_EQ(p(0).Y, p(1).Y);
    EXPECT_LT(p(0).X, p(1).X);
    EXPECT_EQ(p(2).Y, p(0).Y + cEffectRackUI::kRowHeight);
    EXPECT_EQ(p(2).X, p(0).X);
    Frame();
    EXPECT_TRUE(FindText("3. NO FX").has_value());
    EXPECT_TRUE(FindText("Hold a button on the effect chain to manage effects").has_value());
    chain->SetRack(&rack);
}

TEST_F(EffectChain, HoldingASlotOpensTheChooserWhereThePartPutsIt)
{
    HoldButton(1);
    ASSERT_TRUE(Chooser()->IsShown());
    EXPECT_EQ(Strip()->GetSelectedIndex(), 1);
    const cRect& rect = Chooser()->GetRect();
    // The chooser is 440 wide and 366 high. Across, it is centred on the screen: (1024 - 440) / 2
    // = 292. Down, its middle is at 424, which is 40 below the screen's middle at 384.
    EXPECT_EQ(rect.xMin, 292.0f);
    EXPECT_EQ(rect.yMin, 241.0f);
    EXPECT_EQ(rect.xMax, 732.0f);
    EXPECT_EQ(rect.yMax, 607.0f);
    // Closed without a choice: nothing changes, the selection goes.
    Chooser()->OnDismiss(1);
    // Closing takes some frames, and the chooser counts as shown until it is done.
    Frame(30);
    EXPECT_FALSE(Chooser()->IsShown());
    EXPECT_EQ(Slot(1)->GetEffect(), nullptr);
    EXPECT_EQ(Strip()->GetSelectedIndex(), -1);
}

TEST_F(EffectChain, AShortPressChangesNothing)
{
    const cVector2 centre = CentreOf(2);
    Down(1, centre.X, centre.Y);
    // Thirty frames are half a second, which ends before the hold time. The slide of 20 that
    // follows stays near the button's centre, so the slot keeps its place.
    Frame(30);
    Move(1, centre.X + 20.0f, centre.Y);
    Up(1, centre.X + 20.0f, centre.Y);
    // Frames after the release give a hold timer that was left running the chance to open the
    // chooser, which would fail the check below.
    Frame(30);
    EXPECT_FALSE(Chooser()->IsShown());
    EXPECT_EQ(Order(rack), (std::vector<std::string>{"IN", "SLOT1", "SLOT2", "SLOT3", "SLOT4", "OUT"}));
    EXPECT_FALSE(modified.load());
}

TEST_F(EffectChain, ChoosingEffectsFillsAndEmptiesSlots)
{
    cEffectPackage* eq = gEffectRegistry->FindPackage("EQ-3B");
    chain->SetNodeEffect(Slot(1), eq);
    cEffect* effect = Slot(1)->GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsEnabled());
    EXPECT_TRUE(modified.load());
    EXPECT_NE(chain->FindEditor(effect), nullptr);
    // The same unit again keeps the effect and its settings.
    chain->SetNodeEffect(Slot(1), eq);
    EXPECT_EQ(Slot(1)->GetEffect(), effect);
    // A unit that cannot make its effect leaves the slot as it was.
    cBrokenPackage broken;
    // The effect has to be made before the old one is let go; the other order would leave the slot
    // empty here.
    chain->SetNodeEffect(Slot(1), &broken);
    EXPECT_EQ(Slot(1)->GetEffect(), effect);
    chain->SetNodeEffect(Slot(1), nullptr);
    EXPECT_EQ(Slot(1)->GetEffect(), nullptr);
    // The editor widget goes at once with its effect, while the placeholder's text needs a frame
    // to be drawn.
    EXPECT_EQ(chain->GetEditorArea()->GetChildCount(), 0);
    Frame();
    EXPECT_TRUE(FindText("1. NO FX").has_value());
    EXPECT_STREQ(Button(1).label1.CStr(), "NO FX");
}

// Dragging a slot's button: (source, target) buttons and the order after.
TEST_F(EffectChain, DropsReorderTheRunOfMovableNodes)
{
    // A drop lands in the gap at the left edge of the target button. Dragging 1 to 2 therefore
    // means the gap just after SLOT1, where it already is, and changes nothing; dragging 1 to 5
    // means the gap before OUT, the end of the run; dragging 3 to 1 puts SLOT3 ahead of SLOT1.
    const struct
    {
        int32_t source, target;
        std::vector<std::string> order;
    } drops[] = {
        {1, 1, {"IN", "SLOT1", "SLOT2", "SLOT3", "SLOT4", "OUT"}},
        {1, 2, {"IN", "SLOT1", "SLOT2", "SLOT3", "SLOT4", "OUT"}},
        {1, 5, {"IN", "SLOT2", "SLOT3", "SLOT4", "SLOT1", "OUT"}},
        {3, 1, {"IN", "SLOT3", "SLOT1", "SLOT2", "SLOT4", "OUT"}},
        {2, 0, {"IN", "SLOT2", "SLOT1", "SLOT3", "SLOT4", "OUT"}}, // IN is no place: the run starts at 1
    };
    for (const auto& drop : drops)
    {
        // A new rack for each case, so no drop starts from the order the last one left.
        cEffectRack fresh;
        fresh.BuildInsertChain();
        chain->SetRack(&fresh);
        Frame();
        // Both positions are read before the press, since the buttons may move during a drag.
        const cVector2 from = CentreOf(drop.source);
        const float to = Button(drop.target).rect.xMin;
        Down(1, from.X, from.Y);
        // The first move goes 40 towards the target to get the drag going, and the second takes it
        // to the drop point. Where source and target are the same button, its left edge lies left
        // of its centre, so the move goes left.
        Move(1, from.X + (to > from.X ? 40.0f : -40.0f), from.Y);
        Move(1, to, from.Y);
        Up(1, to, from.Y);
        Frame();
        EXPECT_EQ(Order(fresh), drop.order) << drop.source << " to " << drop.target;
        EXPECT_FALSE(Chooser()->IsShown());
        // The rack of this case dies at the end of the loop body, so the editor must not be left
        // bound to it.
        chain->SetRack(&rack);
    }
    EXPECT_EQ(host.messages.front(), "HOLD or DRAG FX chain");
    EXPECT_EQ(host.lastSeconds, 2.5f);
}

TEST_F(EffectChain, TheChooserListsNoneAndTheFiveUnitsWithTheSlotsUnitSelected)
{
    Install(2, "EQ-3B");
    const struct
    {
        int32_t slot;
        const char* selected;
    } cases[] = {{2, "EQ-3B"}, {1, "None"}};
    for (const auto& c : cases)
    {
        Chooser()->Show(chain, Slot(c.slot), cDelegate(this, &EffectChain::OnResult));
        std::vector<std::string> names, selected;
        // The list is only walked here, but the walking calls are not const, hence the cast.
        cWidgetList::cDataSource& items = const_cast<cEffectSelectUI::cEffectListDataSource&>(Chooser()->GetItems());
        for (cWidgetList::cItem* item = items.GetFirstChild(nullptr); item; item = items.GetNext(item))
        {
            const auto* row = static_cast<cEffectListItem*>(item);
            // The row for no effect is the one without a package.
            names.push_back(row->package ? row->package->GetShortName() : "None");
            if (row->flags & cWidgetList::kItemSelected)
                selected.push_back(names.back());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"None", "QDL-5", "EQ-3B", "VELTRIX", "9TH HARBOR", "Q-HALLS"}));
        EXPECT_EQ(selected, std::vector<std::string>{c.selected});
        Chooser()->OnDismiss(1);
    }
    // Each of the two dismissals reported once, with a null node to say that there is nothing to
    // put in a slot.
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].first, nullptr);
}

TEST_F(EffectChain, OKPutsTheChosenUnitInTheSlot)
{
    HoldButton(3);
    cWidgetList::cDataSource& items = const_cast<cEffectSelectUI::cEffectListDataSource&>(Chooser()->GetItems());
    cWidgetList::cItem* reverb = items.GetFirstChild(nullptr);
    // The walk starts on the None row, so five steps pass QDL-5, EQ-3B, VELTRIX and 9TH HARBOR and
    // end on Q-HALLS, the last row.
    for (int i = 0; i < 5; ++i)
        reverb = items.GetNext(reverb);
    Chooser()->OnItemSelected(Chooser()->GetList(), reverb);
    // The chooser was opened by a hold, so its answer goes to the chain editor, which fills the
    // slot; nothing lands in this fixture's results.
    Chooser()->OnButton(0, Chooser()->GetButton(cEffectSelectUI::kButtonOK));
    Frame();
    EXPECT_STREQ(UnitOf(Slot(3)), "Q-HALLS");
    EXPECT_STREQ(Button(3).label1.CStr(), "Q-HALLS");
    EXPECT_EQ(Strip()->GetSelectedIndex(), -1);
}

TEST_F(EffectChain, ACancelledBrowserReturnsToTheChooser)
{
    Install(1, "VELTRIX");
    Chooser()->Show(chain, Slot(1), cDelegate(this, &EffectChain::OnResult));
    Chooser()->OnButton(0, Chooser()->GetButton(cEffectSelectUI::kButtonLoad));
    // Out of sight but still shown: the chooser keeps its request open while the browser is up, so
    // that a cancel can bring it back.
    EXPECT_FALSE(Chooser()->IsVisible());
    EXPECT_TRUE(Chooser()->IsShown());
    EXPECT_EQ(Chooser()->GetMode(), cEffectSelectUI::kModeLoad);
    ASSERT_EQ(host.browserTitles, std::vector<std::string>{"Load Effects Chain"});
    EXPECT_EQ(host.browserRoot, "User/FX Favourites");
    EXPECT_EQ(host.browserExtension, "qfx");
    // The temporary folder starts without this directory, so asking for the browser must have made
    // it.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "User/FX Favourites"));
    host.Cancel();
    EXPECT_TRUE(Chooser()->IsVisible());
    EXPECT_TRUE(Chooser()->IsShown());
    EXPECT_EQ(Chooser()->GetMode(), cEffectSelectUI::kModeIdle);
    // The choice is still the unit in the slot, and no answer has gone to the caller, as the
    // chooser is still waiting for one.
    EXPECT_STREQ(Chooser()->GetChosenPackage()->GetShortName(), "VELTRIX");
    EXPECT_TRUE(results.empty());
    Chooser()->OnDismiss(1);
}

TEST_F(EffectChain, ClearingAsksFirst)
{
    Install(1, "EQ-3B");
    Install(4, "QDL-5");
    Chooser()->Show(chain, Slot(1), cDelegate(this, &EffectChain::OnResult));
    Chooser()->OnButton(0, Chooser()->GetButton(cEffectSelectUI::kButtonClear));
    EXPECT_STREQ(host.alert->GetName(), "Clear Effects Chain");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Are you sure you want to remove all");
    EXPECT_STREQ(host.alert->secondLine.CStr(), "effects from the chain?");
    host.alert->Hide();
    Frame(30);
    // The test gives the alert's answer itself by calling the handler. After a cancel the effects
    // stay and the chooser stays open for another try.
    Chooser()->OnClearConfirmed(kAlertCancel, host.alert);
    EXPECT_STREQ(UnitOf(Slot(1)), "EQ-3B");
    EXPECT_TRUE(Chooser()->IsShown());
    EXPECT_FALSE(modified.load());
    Chooser()->OnButton(0, Chooser()->GetButton(cEffectSelectUI::kButtonClear));
    // The alert reports once it has left the screen.
    host.alert->Hide();
    Frame(30);
    Chooser()->OnClearConfirmed(kAlertOK, host.alert);
    EXPECT_EQ(Slot(1)->GetEffect(), nullptr);
    // The chooser was opened for SLOT1, but a clear empties the whole chain, so SLOT4 is checked
    // too.
    EXPECT_EQ(Slot(4)->GetEffect(), nullptr);
    Frame(30);
    EXPECT_FALSE(Chooser()->IsShown());
    // A clear changes the project: closing it must not lose that.
    EXPECT_TRUE(modified.load());
    // Only the confirmed clear reports, and it does so with a null node because the rack has
    // already been changed.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, nullptr);
}

TEST_F(EffectChain, AChainFileRoundTripsAndKeepsTheOldOneAsBackup)
{
    Install(1, "EQ-3B");
    Install(3, "Q-HALLS");
    ChooseChainFile(cEffectSelectUI::kButtonSave, "User/FX Favourites/Hall.qfx");
    EXPECT_EQ(host.messages.back(), "Saved 'Hall.qfx'");
    EXPECT_EQ(host.lastSeconds, 2.5f);
    Install(2, "VELTRIX");
    // Saving over the same name moves the first version, without VELTRIX, to the .bak file.
    ChooseChainFile(cEffectSelectUI::kButtonSave, "User/FX Favourites/Hall.qfx");
    EXPECT_NE(Read("User/FX Favourites/Hall.qfx").find("VELTRIX"), std::string::npos);
    // This alone would also pass with no backup at all; the next check, for a unit the first
    // version did have, shows that the file exists.
    EXPECT_EQ(Read("User/FX Favourites/Hall.qfx.bak").find("VELTRIX"), std::string::npos);
    EXPECT_NE(Read("User/FX Favourites/Hall.qfx.bak").find("Q-HALLS"), std::string::npos);
    // Writing a chain file leaves the project itself unchanged, unlike the load further down.
    EXPECT_FALSE(modified.load());

    // The slots are emptied and the rack bound again, so the effects and editors found after the
    // load can only come from the file.
    rack.RemoveEffects();
    chain->SetRack(&rack);
    ChooseChainFile(cEffectSelectUI::kButtonLoad, "User/FX Favourites/Hall.qfx");
    EXPECT_STREQ(UnitOf(Slot(1)), "EQ-3B");
    EXPECT_STREQ(UnitOf(Slot(2)), "VELTRIX");
    EXPECT_STREQ(UnitOf(Slot(3)), "Q-HALLS");
    EXPECT_NE(chain->FindEditor(Slot(3)->GetEffect()), nullptr);
    EXPECT_EQ(host.messages.back(), "Loaded 'Hall.qfx'");
    EXPECT_TRUE(modified.load());
    EXPECT_STREQ(Chooser()->GetLastChainPath(), "User/FX Favourites/Hall.qfx");
    // One answer for each of the two saves and one for the load, the last with a null node, since
    // the load has filled the rack itself.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.back().first, nullptr);
    Frame(30);
    EXPECT_FALSE(Chooser()->IsShown());
}

TEST_F(EffectChain, AChannelChainLoadsIntoTheMastersRack)
{
    Install(1, "EQ-3B");
    Install(2, "QDL-5");
    Install(3, "VELTRIX");
    Install(4, "Q-HALLS");
    // Goes straight to the file functions, with no chooser or editor in between.
    ASSERT_TRUE(EffectChainFile::Save(files.FindFileSystem("Doc"), "Four.qfx", rack));
    cEffectRack& master = desk->GetMaster()->insertRack;
    ASSERT_TRUE(EffectChainFile::Load(files.FindFileSystem("Doc"), "Four.qfx", master));
    // The master keeps its own nodes, RETURNS included, though the file comes from a rack without
    // that node. The file's SLOT4 has no counterpart here: its Q-HALLS is dropped and the load
    // still succeeds.
    EXPECT_EQ(Order(master), (std::vector<std::string>{"IN", "SLOT1", "SLOT2", "SLOT3", "RETURNS", "OUT"}));
    EXPECT_STREQ(UnitOf(master.FindNode("SLOT1")), "EQ-3B");
    EXPECT_STREQ(UnitOf(master.FindNode("SLOT2")), "QDL-5");
    EXPECT_STREQ(UnitOf(master.FindNode("SLOT3")), "VELTRIX");
}

TEST_F(EffectChain, UnknownAndUnofferedTypesLeaveTheirSlotsEmpty)
{
    Install(3, "EQ-3B");
    Write("Odd.qfx",
          "<Root FileVersion=\"1.0\"><Nodes><IN/><SLOT1 Type=\"FILTER-1B\"><Patch/></SLOT1>"
          "<SLOT2 Type=\"NOPE\"><Patch/></SLOT2><SLOT4 Type=\"QDL-5\"><Patch/></SLOT4><OUT/></Nodes></Root>");
    // A type that cannot be placed does not fail the load or stop it: SLOT4 comes after the
    // unknown type in the file and is still filled.
    ASSERT_TRUE(EffectChainFile::Load(files.FindFileSystem("Doc"), "Odd.qfx", rack));
    EXPECT_EQ(Slot(1)->GetEffect(), nullptr);
    EXPECT_EQ(Slot(2)->GetEffect(), nullptr);
    EXPECT_STREQ(UnitOf(Slot(3)), "EQ-3B"); // not named: kept
    EXPECT_STREQ(UnitOf(Slot(4)), "QDL-5");
}

// Chain files saved from a channel and from the master, and one with units
// the chooser does not offer, are left under "fuzz-seeds/rack_body" for the
// rack-body fuzz target to start from; each reads back into a rack.
TEST_F(EffectChain, ChainFilesSeedTheRackBodyFuzzTarget)
{
    Install(1, "EQ-3B");
    Install(2, "QDL-5");
    Install(3, "VELTRIX");
    Install(4, "Q-HALLS");
    File::cFileSystem* documents = files.FindFileSystem("Doc");
    ASSERT_TRUE(EffectChainFile::Save(documents, "Channel.qfx", rack));
    cEffectRack& master = desk->GetMaster()->insertRack;
    master.FindNode("SLOT2")->SetEffect(gEffectRegistry->CreateEffect("9TH HARBOR"), true);
    ASSERT_TRUE(EffectChainFile::Save(documents, "Master.qfx", master));
    // Lists the nodes back to front and names RETURNS, which the rack that reads it below does not
    // have.
    Write("Odd.qfx", "<Root FileVersion=\"1.0\"><Nodes><OUT/><SLOT2 Type=\"FILTER-1B\"><Patch/></SLOT2>"
                     "<SLOT1 Type=\"NOPE\"/><RETURNS/><IN/></Nodes></Root>");
    // Put in the scratch folder and not in the fixture's own, which is temporary.
    const std::filesystem::path seeds = std::filesystem::path(TestScratchFolder()) / "fuzz-seeds" / "rack_body";
    std::filesystem::create_directories(seeds);
    for (const char* name : {"Channel.qfx", "Master.qfx", "Odd.qfx"})
    {
        // Without the overwrite option, copy_file reports an error when an earlier run has left
        // the same seed there.
        std::filesystem::copy_file(folder / name, seeds / name, std::filesystem::copy_options::overwrite_existing);
        cEffectRack reader;
        reader.BuildInsertChain();
        EXPECT_TRUE(EffectChainFile::Load(documents, name, reader)) << name;
        // Holds for the last file too, which names OUT first: the order in a file must not move
        // the end of the rack.
        EXPECT_STREQ(reader.GetLast()->GetName().CStr(), "OUT") << name;
    }
}

// A load or save that fails says so under a title that says what failed,
// and changes nothing; a save the system refused says why and what helps,
// its folder named as the user knows it, once on the error output too.
TEST_F(EffectChain, FailedLoadsAndSavesShowTheAlertTitledByWhatFailed)
{
    Install(1, "EQ-3B");
    Write("User/FX Favourites/Bad.qfx", "this is not XML");
    // Well-formed XML, but with no Nodes element, which has to count as a failed load and not as
    // an empty chain.
    Write("User/FX Favourites/Empty.qfx", "<Root FileVersion=\"1.0\"/>");
    // A plain file in the folder's place makes the system refuse the path with the same error
    // whatever rights the test runs with, which a write-protected folder would not do for an
    // administrator.
    Write("User/FX Favourites/Taken", "a file where a folder should be");
    const std::string refused = "Quilwright: couldn't write the effects chain " +
                                (folder / "User/FX Favourites/Taken/Chain.qfx") + ": Not a directory\n";
    const struct
    {
        int32_t button;
        const char* path;
        const char* title;
        const char* line;
        const char* secondLine;
        std::string said;
    } cases[] = {
        {cEffectSelectUI::kButtonLoad, "User/FX Favourites/Bad.qfx", "Effects Chain Load Failed",
         "Couldn't load effects chain 'Bad.qfx'", "", ""},
        {cEffectSelectUI::kButtonLoad, "User/FX Favourites/Empty.qfx", "Effects Chain Load Failed",
         "Couldn't load effects chain 'Empty.qfx'", "", ""},
        {cEffectSelectUI::kButtonLoad, "User/FX Favourites/Missing.qfx", "Effects Chain Load Failed",
         "Couldn't load effects chain 'Missing.qfx'", "", ""},
        {cEffectSelectUI::kButtonSave, "User/FX Favourites/Taken/Chain.qfx", "Effects Chain Save Failed",
         "Couldn't write into 'FX Favourites/Taken': Not a directory.", "Choose another folder.", refused},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so that the check for no status message covers this case alone.
        host.messages.clear();
        // GoogleTest allows one capture of the error output at a time, so each case has to end its
        // own by fetching the text before the next begins.
        testing::internal::CaptureStderr();
        ChooseChainFile(c.button, c.path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.path;
        EXPECT_STREQ(host.alert->GetName(), c.title) << c.path;
        EXPECT_STREQ(host.alert->firstLine.CStr(), c.line) << c.path;
        EXPECT_STREQ(host.alert->secondLine.CStr(), c.secondLine) << c.path;
        EXPECT_STREQ(host.alert->GetButton(kAlertOK)->GetName(), "OK") << c.path;
        EXPECT_TRUE(host.messages.empty()) << c.path;
        EXPECT_STREQ(UnitOf(Slot(1)), "EQ-3B") << c.path;
        EXPECT_FALSE(modified.load()) << c.path;
        Frame(30);
        // The chooser closes after a failure as well; only a cancelled browser brings it back.
        EXPECT_FALSE(Chooser()->IsShown()) << c.path;
        // Taken down so that the next case starts without an alert on the screen.
        host.alert->Hide();
    }
}

// Reload and a project load drop the desk's choice of chain, but only while
// the desk shows an instrument.
TEST_F(EffectChain, AProjectLoadResetsTheInsertViewOnlyWhileADeskIsShown)
{
    AddInstrument("Kest");
    Show(WidthForColumns(5), 400.0f);
    cGenString error;
    Panel()->SelectChannel(0);
    ASSERT_TRUE(package->LoadProjectData(cGenString(), nullptr, eGeneration::kLastSave, error));
    EXPECT_EQ(desk->GetInsertChannel(), -1);
    // The load has just dropped the choice to -1, so a channel is selected again to give Reload
    // something to drop.
    Panel()->SelectChannel(0);
    ASSERT_TRUE(package->Reload());
    EXPECT_EQ(desk->GetInsertChannel(), -1);
    desk->SetInsertChannel(0);
    package->Show(nullptr);
    // With no instrument shown, neither call may touch the choice, which stays at channel 0.
    ASSERT_TRUE(package->LoadProjectData(cGenString(), nullptr, eGeneration::kLastSave, error));
    ASSERT_TRUE(package->Reload());
    EXPECT_EQ(desk->GetInsertChannel(), 0);
    Frame();
}

// The desk binds again before it draws or takes a touch once the mixer's
// list changed: nothing it holds may point at a removed channel.
TEST_F(EffectChain, RemovingTheSelectedStripsInstrumentLeavesNothingDangling)
{
    AddInstrument("Kest");
    cStripInstrument* pads = AddInstrument("VRX", 3);
    AddInstrument("Kest 2");
    Show(WidthForColumns(5), 700.0f);
    // Kest has channel 0 and VRX has 1 to 3, so channel 2 is the second output of VRX, its
    // GetChannel(1).
    Panel()->SelectChannel(2);
    cEffectRackUI* deskChain = Panel()->GetChainEditor();
    ASSERT_EQ(deskChain->GetRack(), &static_cast<cMixerChannel*>(pads->GetChannel(1))->insertRack);
    // Gives the doomed channel an effect with an open editor, so the editor widgets too hold
    // something that is about to go.
    deskChain->SetNodeEffect(deskChain->GetRack()->FindNode("SLOT1"), gEffectRegistry->FindPackage("Q-HALLS"));
    Frame(2);
    // The mixer gives up the channels before the instrument is destroyed; the other way round, its
    // list would point at freed channels. After the erase, the local pointer must not be used
    // either.
    desk->GetMixer()->RemoveChannels(pads);
    instruments.erase(instruments.begin() + 1);
    Frame(3);
    EXPECT_EQ(Panel()->GetListSize(), 4);
    // The choice is kept as an index and not as a channel: 2 is still within the four entries
    // left, so it now means whatever channel moved into that place.
    EXPECT_EQ(desk->GetInsertChannel(), 2);
    EXPECT_EQ(deskChain->GetRack(), &desk->GetMixer()->GetChannel(2)->insertRack);
    // The loop runs to the strip count inclusive, because there is one more fader after those of
    // the strips, and it has to be bound again as well.
    for (int32_t i = 0; i <= Panel()->GetFaders()->GetStripCount(); ++i)
        EXPECT_EQ(Panel()->GetFaders()->GetFader(i)->GetChannel(), desk->GetMixer()->GetChannel(i)) << i;
}
} // namespace
