/*
 * Checks the map from controller slots to MIDI controller numbers and the reverse lists that tell
 * which slots a controller drives. Each assignment must show in both directions, so most tests set
 * slots and then read the lists back. Saving and loading go through an XML node, and the lists
 * must be right after a load as well as after a direct assignment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MIDIControllerMap.h"
#include "base/File.h"
#include "base/SerialiseXML.h"

namespace
{
// Copies the used part of the fixed-size list, the first count entries, so that it can be compared
// with an expected vector, order included.
std::vector<int32_t> ListOf(const cMIDIControllerMap& map, int32_t controller)
{
    const cMIDIControllerMap::cSlotList& list = map.GetReverseList(controller);
    return std::vector<int32_t>(list.slots, list.slots + list.count);
}

// Saves the map as attributes of a node that this function opens and closes, as the map writes no
// node of its own. The flag true makes the node; LoadMap passes false to find an existing one.
std::string Save(cMIDIControllerMap& map)
{
    File::cFileMemoryWrite stream;
    Base::cSerialiseXML serialiser(1.0f, &stream, 0);
    EXPECT_TRUE(serialiser.Begin());
    EXPECT_TRUE(serialiser.BeginNode("Kest", true));
    map.Serialise(serialiser);
    serialiser.EndNode(nullptr);
    EXPECT_TRUE(serialiser.End());
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

// Returns void because the ASSERT macros need it. A failed one ends this function but not the
// calling test, which goes on with the map as it is.
void LoadMap(cMIDIControllerMap& map, const std::string& text)
{
    File::cFileMemoryRead stream(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    Base::cSerialiseXML serialiser(1.0f, &stream, 0);
    ASSERT_TRUE(serialiser.Begin());
    ASSERT_TRUE(serialiser.BeginNode("Kest", false));
    map.Serialise(serialiser);
    serialiser.EndNode(nullptr);
    serialiser.End();
}
} // namespace

TEST(MIDIControllerMapTest, StartsUnassigned)
{
    cMIDIControllerMap map;
    for (int32_t slot = 0; slot < cMIDIControllerMap::kSlotCount; ++slot)
        EXPECT_EQ(map.GetAssignment(slot), -1);
    for (int32_t controller = 0; controller < cMIDIControllerMap::kControllerCount; ++controller)
        EXPECT_EQ(map.GetReverseList(controller).count, 0);
}

TEST(MIDIControllerMapTest, ReverseListsFollowTheAssignments)
{
    cMIDIControllerMap map;
    map.SetAssignment(7, 74);
    map.SetAssignment(3, 74);
    // Slot 7 was assigned first, yet 3 comes first: the list is in slot order, not in the order of
    // the calls.
    EXPECT_EQ(ListOf(map, 74), (std::vector<int32_t>{3, 7}));

    // Moving a slot must take it off its old controller's list as well as put it on the new one.
    map.SetAssignment(3, 1);
    EXPECT_EQ(ListOf(map, 74), (std::vector<int32_t>{7}));
    EXPECT_EQ(ListOf(map, 1), (std::vector<int32_t>{3}));

    // Every slot on one controller fills its list exactly.
    for (int32_t slot = 0; slot < cMIDIControllerMap::kSlotCount; ++slot)
        map.SetAssignment(slot, 10);
    // This is the fullest a list can get, since each slot has one controller at a time. The list
    // for 74 must have lost slot 7 on the way.
    EXPECT_EQ(map.GetReverseList(10).count, cMIDIControllerMap::kSlotCount);
    EXPECT_EQ(map.GetReverseList(74).count, 0);

    map.ResetAssignments();
    EXPECT_EQ(map.GetReverseList(10).count, 0);
}

// A controller number outside the table is kept as it was given, so a saved setting isn't altered,
// but it must not be used as an index into the reverse lists.
TEST(MIDIControllerMapTest, OutOfRangeValuesAreStoredButListedNowhere)
{
    cMIDIControllerMap map;
    map.SetAssignment(0, 200);
    map.SetAssignment(1, -5);
    EXPECT_EQ(map.GetAssignment(0), 200);
    EXPECT_EQ(map.GetAssignment(1), -5);
    for (int32_t controller = 0; controller < cMIDIControllerMap::kControllerCount; ++controller)
        EXPECT_EQ(map.GetReverseList(controller).count, 0) << controller;
    // Lookups outside the tables are refused rather than read past them.
    EXPECT_EQ(map.GetReverseList(200).count, 0);
    EXPECT_EQ(map.GetReverseList(-1).count, 0);
    // Here the slot is outside rather than the controller. The call stores nothing, and reading
    // such a slot gives -1, the same as an unassigned one.
    map.SetAssignment(20, 5);
    map.SetAssignment(-1, 5);
    EXPECT_EQ(map.GetReverseList(5).count, 0);
    EXPECT_EQ(map.GetAssignment(20), -1);
}

TEST(MIDIControllerMapTest, SettingsRoundTrip)
{
    cMIDIControllerMap map;
    map.SetAssignment(0, 1);
    map.SetAssignment(4, 74);
    // The last slot with a number no list has: it must come through the file unchanged too.
    map.SetAssignment(19, 200);
    const std::string saved = Save(map);
    EXPECT_NE(saved.find("Ctrl0=\"1\""), std::string::npos);
    // Unassigned slots are written out as -1 rather than left out.
    EXPECT_NE(saved.find("Ctrl1=\"-1\""), std::string::npos);
    EXPECT_NE(saved.find("Ctrl19=\"200\""), std::string::npos);

    cMIDIControllerMap loaded;
    LoadMap(loaded, saved);
    for (int32_t slot = 0; slot < cMIDIControllerMap::kSlotCount; ++slot)
        EXPECT_EQ(loaded.GetAssignment(slot), map.GetAssignment(slot)) << slot;
    // The lists aren't in the file, so they must have been rebuilt from the loaded assignments.
    EXPECT_EQ(ListOf(loaded, 74), (std::vector<int32_t>{4}));
    EXPECT_EQ(ListOf(loaded, 1), (std::vector<int32_t>{0}));
}

TEST(MIDIControllerMapTest, ASectionWithoutControllersLeavesEverySlotUnassigned)
{
    cMIDIControllerMap map;
    // These two must not outlast the load. A slot without an attribute becomes unassigned instead
    // of keeping what it had, and the lists for 7 and 10 empty with it.
    map.SetAssignment(2, 7); // a package default
    map.SetAssignment(5, 10);
    LoadMap(map, "<Root FileVersion=\"1.000000\"><Kest Other=\"3\"/></Root>\n");
    for (int32_t slot = 0; slot < cMIDIControllerMap::kSlotCount; ++slot)
        EXPECT_EQ(map.GetAssignment(slot), -1) << slot;
    EXPECT_EQ(map.GetReverseList(7).count, 0);
    EXPECT_EQ(map.GetReverseList(10).count, 0);
}
