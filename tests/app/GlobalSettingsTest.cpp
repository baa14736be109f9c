/*
 * Checks how the global settings are loaded from and saved to GlobalSettings.dat, through files
 * the tests write or read as text. Most values live in the global gSettings, while the two knob
 * settings live in the widget manager, so tests that look at those create a cKnobKeeper before
 * they load or save. The two groups differ when a file lacks a value or has an unknown name:
 * gSettings keeps what it had, the knobs go to their defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "app/GlobalSettings.h"
#include "platform/GlobalSettingValues.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
using cGlobalSettingsTest = cSettingsFixture;

// The widget manager keeps the knob settings; it needs an input manager.
struct cKnobKeeper
{
    // Declared before the widget manager so that it exists first; it also goes last, as members
    // are destroyed after the destructor's body has deleted the manager.
    cInputManager input;
    cWidgetManager* ui = new cWidgetManager();
    ~cKnobKeeper() { delete ui; }
};

TEST_F(cGlobalSettingsTest, AFirstStartHasTheDefaults)
{
    cKnobKeeper knobs;
    // Neither these two values nor the volume of 5 is a default (0, 1 and 80), so the checks below
    // can tell a value that was reset from one left alone.
    knobs.ui->knobControl = 1;
    knobs.ui->sensitivity = 2;
    gSettings.auditionNoteVol = 5;
    cGlobalSettings settings;
    EXPECT_EQ(gSettings.currentOrientation, 4);
    // A missing file makes Load() return false, but it is not damage: no notice is left for the
    // user.
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.GetLastRead(), eSettingsRead::kNoFile);
    EXPECT_TRUE(TakeSettingsDamageNotice() == nullptr);

    const cGlobalSettingValues& v = gSettings;
    EXPECT_STREQ(settings.GetRecentProject(), "User/Projects/Demos/Rock On.prj");
    EXPECT_FALSE(v.autoSaved);
    EXPECT_TRUE(v.normalizeSample);
    EXPECT_FALSE(v.normalizeResample);
    EXPECT_EQ(settings.GetInstallerVersion(), 0u);
    EXPECT_TRUE(settings.IsInstallerNeeded());
    EXPECT_EQ(v.introHelp, 0);
    EXPECT_EQ(v.keyWidth, cGlobalSettingValues::kKeyWidthNormal);
    EXPECT_EQ(v.auditionNote, 1);
    EXPECT_EQ(v.auditionNoteVol, 80);
    EXPECT_EQ(v.stopSamples, 1);
    EXPECT_EQ(v.lockOrientation, 0);
    EXPECT_EQ(v.startOnProjectPage, 0);
    EXPECT_EQ(v.dynamicCPUBoost, 0);
    EXPECT_EQ(v.backgroundAudio, 0);
    // 4 until a load, 1 after every load.
    EXPECT_EQ(v.currentOrientation, 1);
    EXPECT_EQ(v.audioQuality, 1);
    EXPECT_EQ(v.bufferLatency, 2);
    EXPECT_FALSE(v.debug);
    // Nothing was read, so the widget manager keeps what it had.
    EXPECT_EQ(knobs.ui->knobControl, 1);
    EXPECT_EQ(knobs.ui->sensitivity, 2);
}

TEST_F(cGlobalSettingsTest, ASavedFileListsTheNineteenKeysInOrderWithEnumsByName)
{
    cKnobKeeper knobs;
    cGlobalSettings settings;
    gSettings.keyWidth = cGlobalSettingValues::kKeyWidthVeryWide;
    gSettings.bufferLatency = 0;
    gSettings.audioQuality = 2;
    knobs.ui->knobControl = 1;
    knobs.ui->sensitivity = 0;
    settings.SetInstalled();
    ASSERT_TRUE(settings.Save());

    // The file's version and then the nineteen settings; the order is part of what is checked.
    const std::vector<std::string> expected = {
        "FileVersion",        "RecentProject",   "AutoSaved",          "NormalizeSample", "NormalizeResample",
        "InstallerVersion",   "IntroHelp",       "KeyWidth",           "AuditionNote",    "AuditionNoteVol",
        "StopSamples",        "LockOrientation", "StartOnProjectPage", "DynamicCPUBoost", "BackgroundAudio",
        "CurrentOrientation", "AudioQuality",    "BufferLatency",      "KnobControl",     "Sensitivity"};
    EXPECT_EQ(RootAttributes("GlobalSettings.dat"), expected);
    const std::string text = mFolder.Read("GlobalSettings.dat");
    // rfind() from position 0 matches only at the very start, so the file must begin with the root
    // element and its version.
    EXPECT_EQ(text.rfind("<Root FileVersion=\"1.000000\"", 0), 0u) << text;
    // Enums are stored by name, not by index: latency 0 is written "Very Low", quality 2 "High",
    // rotary knobs are 1 and low sensitivity is 0.
    for (const char* pair :
         {"AutoSaved=\"false\"", "NormalizeSample=\"true\"", "InstallerVersion=\"9\"", "KeyWidth=\"Very Wide\"",
          "AudioQuality=\"High\"", "BufferLatency=\"Very Low\"", "KnobControl=\"Rotary\"", "Sensitivity=\"Low\""})
        EXPECT_NE(text.find(pair), std::string::npos) << pair;
}

// One attribute as written in the file, the field it is read into, that field's value ahead of the
// load and the value wanted after it.
struct cReadCase
{
    const char* attributes;
    int32_t cGlobalSettingValues::*field;
    int32_t before;
    int32_t expected;
};

TEST_F(cGlobalSettingsTest, ValuesReadAreHeldToTheirRangesAndUnknownNamesKeepTheValue)
{
    using V = cGlobalSettingValues;
    // Numbers outside the volume's range are brought to its nearest end: 150 gives 100 and -5
    // gives 0. Enums are taken by name in either case, or by index when it is in range: "3" gives
    // 3, while "99", "-1" and "Turbo" leave the earlier value. The orientation becomes 1 whatever
    // the file says. With no attribute the field is not touched, so even -12 stays.
    const cReadCase cases[] = {
        {"AuditionNoteVol=\"150\"", &V::auditionNoteVol, 80, 100},
        {"AuditionNoteVol=\"-5\"", &V::auditionNoteVol, 80, 0},
        {"AuditionNoteVol=\"37\"", &V::auditionNoteVol, 80, 37},
        {"BufferLatency=\"Very High\"", &V::bufferLatency, 2, 4},
        {"BufferLatency=\"very low\"", &V::bufferLatency, 2, 0},
        {"BufferLatency=\"Turbo\"", &V::bufferLatency, 1, 1},
        {"BufferLatency=\"3\"", &V::bufferLatency, 1, 3},
        {"BufferLatency=\"99\"", &V::bufferLatency, 1, 1},
        {"AudioQuality=\"-1\"", &V::audioQuality, 2, 2},
        {"KeyWidth=\"Wide\"", &V::keyWidth, 1, 2},
        {"CurrentOrientation=\"3\"", &V::currentOrientation, 4, 1},
        {"LockOrientation=\"7\"", &V::lockOrientation, 0, 1},
        {"", &V::stopSamples, -12, -12},
    };
    for (const cReadCase& c : cases)
    {
        mFolder.Write("GlobalSettings.dat", std::string("<Root FileVersion=\"1.0\" ") + c.attributes + "/>");
        cGlobalSettings settings;
        // Set just before the load, so that a kept value can only be this one. An odd value in the
        // file is no failure: Load() still returns true.
        gSettings.*c.field = c.before;
        EXPECT_TRUE(settings.Load()) << c.attributes;
        EXPECT_EQ(gSettings.*c.field, c.expected) << c.attributes;
    }
}

TEST_F(cGlobalSettingsTest, KnobSettingsGoIntoTheWidgetManagerAndMissingOnesReadAsTheirDefaults)
{
    cKnobKeeper knobs;
    cGlobalSettings settings;
    mFolder.Write("GlobalSettings.dat", "<Root FileVersion=\"1.0\" KnobControl=\"Rotary\" Sensitivity=\"High\"/>");
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(knobs.ui->knobControl, 1);
    EXPECT_EQ(knobs.ui->sensitivity, 2);

    // After the first load the knobs hold 1 and 2. The unknown name and the missing sensitivity
    // must both replace these with the defaults, 0 and 1, rather than keep them.
    mFolder.Write("GlobalSettings.dat", "<Root FileVersion=\"1.0\" KnobControl=\"Sideways\"/>");
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(knobs.ui->knobControl, 0);
    EXPECT_EQ(knobs.ui->sensitivity, 1);
}

TEST_F(cGlobalSettingsTest, AnotherFileVersionIsReadAsFound)
{
    // The version differs from the 1.0 that Save() writes, yet the values are taken without
    // conversion.
    mFolder.Write("GlobalSettings.dat",
                  "<Root FileVersion=\"0.5\" IntroHelp=\"3\" RecentProject=\"User/Projects/A.prj\"/>");
    cGlobalSettings settings;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(gSettings.introHelp, 3);
    EXPECT_STREQ(settings.GetRecentProject(), "User/Projects/A.prj");
    // An empty path is a valid setting and does not bring back the default project.
    settings.SetRecentProject("");
    EXPECT_STREQ(settings.GetRecentProject(), "");
}
} // namespace
