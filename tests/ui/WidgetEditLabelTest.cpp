/*
 * Drives a one-line text field through the input manager, and in places by direct calls, then
 * checks its text, its anchor and cursor, and what it draws. The fixture places one field, draws a
 * first frame and offers helpers that send key, character and touch events the way a window would.
 * Indices are byte offsets into the text, while positions on screen count glyphs, so the two
 * differ once a character takes two bytes. Drawing is checked only after a new frame, because the
 * captured quads belong to the last one.
 */
#include <functional>
#include <string>

#include "platform/os/KeyTable.h"
#include "support/ControlKit.h"
#include "ui/ControlFixture.h"
#include "ui/WidgetEditLabel.h"

namespace
{
// The one-pixel cursor and the selection band are both drawn in this colour, so a test tells them
// apart by width.
constexpr uint32_t kCursorColour = 0xffad880c;

// The field's text starts 5 pixels into its box, and every character of the
// test font at the field's size advances 6 pixels.
constexpr float kTextLeft = 105.0f;
// The edge before glyph n lies at 105 + 6n: the one after "ab" is at 117.
constexpr float kAdvance = 6.0f;

// Each test gets a new field, but the cases of a table share one, so every case has to begin by
// setting the text.
class WidgetEditLabelTest : public ControlFixture
{
public:
    WidgetEditLabelTest()
    {
        field = Place(ControlKit::EditLabel(), {100, 100, 300, 124});
        field->ModifyFlags(kWidgetAcceptsKeys, 0, false);
        // This counts as frame 1, which is why the blink test starts counting at 2.
        Frame();
    }

    // Typed on the computer keyboard: the key, then its character.
    void Type(char character)
    {
        // The press inserts the character; the release that follows is an event the field refuses.
        input->OnChar(1, 0, character);
        input->OnChar(0, 0, character);
    }
    void Press(int32_t key)
    {
        input->OnKey(1, 0, key);
        input->OnKey(0, 0, key);
    }
    void ShiftPress(int32_t key)
    {
        // Shift stays down across the whole press and release of the key and is let go last, so a
        // plain Press afterwards no longer extends the selection.
        input->OnKey(1, 42, kKeyLeftShift);
        Press(key);
        input->OnKey(0, 42, kKeyLeftShift);
    }
    std::string Text() const { return field->GetText(); }

    // The bands of the cursor colour drawn this frame.
    std::vector<cDrawnQuad> Bands() const
    {
        // The order of drawing is kept, so bands[0] is the first one drawn.
        std::vector<cDrawnQuad> bands;
        for (const cDrawnQuad& quad : Quads())
            if (quad.colour == kCursorColour)
                bands.push_back(quad);
        return bands;
    }

    cWidgetEditLabel* field = nullptr;
};

// The anchor is the end of the selection that stays put and the cursor the end that moves; they
// are equal when nothing is selected.
TEST_F(WidgetEditLabelTest, EditsAsTheComputerKeyboardDrivesIt)
{
    struct cCase
    {
        const char* name;
        std::function<void(WidgetEditLabelTest&)> steps;
        // Length and ending together pin down the long texts without spelling out 128 characters.
        size_t length;
        const char* ending;
        int32_t anchor;
        int32_t cursor;
    };
    // The lambdas below capture these strings by reference, so they must be declared before the
    // table and outlive the loop that runs it.
    const std::string long200(200, 'x'), full127(127, 'x');
    const cCase cases[] = {
        {"SetText of 200 keeps 128", [&](auto& t) { t.field->SetText(long200.c_str(), false); }, 128, "x", 128, 128},
        {"typing stops at 127",
         [&](auto& t) {
             // SetText may fill all 128 bytes, but typing into a text of 127 adds nothing: the
             // last character is still "x".
             t.field->SetText(full127.c_str(), false);
             t.Type('y');
         },
         127, "x", 127, 127},
        {"typing over 3 selected",
         [&](auto& t) {
             t.field->SetText(full127.c_str(), false);
             // Three steps left select bytes 124 to 127. Typing removes them before it inserts, so
             // the limit does not apply: 127 - 3 + 1 = 125.
             for (int i = 0; i < 3; ++i)
                 t.ShiftPress(kKeyLeft);
             t.Type('y');
         },
         125, "xy", 125, 125},
        {"select all then a",
         [](auto& t) {
             // With true the whole text comes up selected, so the typed character replaces all of
             // it; with false the cursor stands at the end with nothing selected.
             t.field->SetText("Song", true);
             t.Type('a');
         },
         1, "a", 1, 1},
        {"erase at 0",
         [](auto& t) {
             t.field->SetText("abc", false);
             // Nothing lies before index 0, so Backspace has to leave both text and cursor alone.
             t.Press(kKeyHome);
             t.Press(kKeyBackspace);
         },
         3, "abc", 0, 0},
        {"delete at the end",
         [](auto& t) {
             t.field->SetText("abc", false);
             t.Press(kKeyDelete);
         },
         3, "abc", 3, 3},
        {"Shift+Left twice selects cd",
         [](auto& t) {
             t.field->SetText("abcd", false);
             // The anchor stays at 4 while the cursor goes 4, 3, 2.
             t.ShiftPress(kKeyLeft);
             t.ShiftPress(kKeyLeft);
         },
         4, "abcd", 4, 2},
        {"then Left collapses to 2",
         [](auto& t) {
             t.field->SetText("abcd", false);
             t.ShiftPress(kKeyLeft);
             t.ShiftPress(kKeyLeft);
             // Without Shift the key moves to the left end of the selection, 2, and not one
             // further to 1.
             t.Press(kKeyLeft);
         },
         4, "abcd", 2, 2},
        {"Shift+Home then Delete",
         [](auto& t) {
             t.field->SetText("abcd", false);
             // The cursor steps from 4 to 3, so Shift+Home selects "abc" and Delete leaves only
             // "d".
             t.Press(kKeyLeft);
             t.ShiftPress(kKeyHome);
             t.Press(kKeyDelete);
         },
         1, "d", 0, 0},
        {"End, Backspace, Right",
         [](auto& t) {
             t.field->SetText("abcd", true);
             // End drops the selection that SetText made. Without it Backspace would erase all
             // four characters instead of just "d".
             t.Press(kKeyEnd);
             t.Press(kKeyBackspace);
             // The cursor is already at the end, 3, and must not run past it.
             t.Press(kKeyRight);
         },
         3, "abc", 3, 3},
    };
    for (const cCase& c : cases)
    {
        // Nothing is reset between cases; the SetText that opens each case replaces the text and
        // the selection left by the one before.
        c.steps(*this);
        const std::string text = Text();
        EXPECT_EQ(text.size(), c.length) << c.name;
        EXPECT_TRUE(text.ends_with(c.ending)) << c.name << ": " << text;
        EXPECT_EQ(field->GetAnchor(), c.anchor) << c.name;
        EXPECT_EQ(field->GetCursor(), c.cursor) << c.name;
    }
}

// Characters outside printable ASCII and keys it has no use for are left
// to the keyboard panel.
TEST_F(WidgetEditLabelTest, LeavesAccentedCharactersAndEnterUnhandled)
{
    field->SetText("abc", false);
    // A character event carries -1 as its key, and a key event carries -1 as its character.
    const cKeyEvent accented = {1, -1, 0xe9, 0};
    const cKeyEvent enter = {1, kKeyEnter, -1, 28};
    const cKeyEvent typed = {1, -1, 'd', 32};
    const cKeyEvent released = {0, -1, 'e', 18};
    EXPECT_FALSE(field->ProcessKey(&accented));
    EXPECT_FALSE(field->ProcessKey(&enter));
    EXPECT_FALSE(field->ProcessKey(&released));
    EXPECT_TRUE(field->ProcessKey(&typed));
    // One "d" was added, so the three refused events changed nothing on their way.
    EXPECT_EQ(Text(), "abcd");
    // The same character sent through the input manager must not reach the text either.
    input->OnChar(1, 0, 0xe9);
    EXPECT_EQ(Text(), "abcd");
    field->SetEnabled(false);
    // This is the very event the field accepted above, so only being disabled can make it refuse.
    EXPECT_FALSE(field->ProcessKey(&typed));
}

TEST_F(WidgetEditLabelTest, TheSuffixShowsAfterADotOnlyWhileBothFit)
{
    // "Song" 24 and "prj" 18 wide need 24 + 18 + 15 = 57 pixels of field.
    for (float width : {57.0f, 56.0f})
    {
        // Only the width changes between the two passes; at 56 the field is one pixel short and
        // the suffix has to go.
        field->SetAnchors(kAnchorsAbsoluteRect, 100, 100, width, 24);
        field->SetText("Song", false);
        field->suffix = "prj";
        Frame();
        const bool fits = width >= 57.0f;
        // "Song" must not be found while "Song.prj" is drawn, so this relies on FindText matching
        // a whole drawn string and not a part of one.
        EXPECT_EQ(FindText("Song.prj").has_value(), fits) << width;
        EXPECT_EQ(FindText("Song").has_value(), !fits) << width;
        const auto shown = FindText(fits ? "Song.prj" : "Song");
        // The result is dereferenced below, so a missing text has to end the test here.
        ASSERT_TRUE(shown);
        EXPECT_FLOAT_EQ(shown->x, kTextLeft);
        EXPECT_FLOAT_EQ(shown->y, 106.0f);
        EXPECT_EQ(shown->colour, 0xff202020u);
    }
    EXPECT_STREQ(field->GetText(), "Song") << "the suffix is only shown";
}

TEST_F(WidgetEditLabelTest, ATapPlacesTheCursorAndADragSelectsThePassedCharacters)
{
    field->SetText("abcdef", false);
    // x is 118, inside the left half of "c", which spans 117 to 123, so the cursor goes before it,
    // to index 2.
    Down(1, kTextLeft + 2 * kAdvance + 1, 112); // just past "ab"
    EXPECT_TRUE(field->IsSelecting());
    EXPECT_EQ(field->GetCursor(), 2);
    // "e" spans 129 to 135 with its middle at 132. The finger is at 133, so "e" counts as passed
    // and the cursor goes to 5.
    Move(1, kTextLeft + 4 * kAdvance + 4, 112); // past the middle of "e"
    // At 136 the finger is in the left half of "f", which still gives 5.
    Up(1, kTextLeft + 5 * kAdvance + 1, 112);
    EXPECT_FALSE(field->IsSelecting());
    EXPECT_EQ(field->GetAnchor(), 2);
    EXPECT_EQ(field->GetCursor(), 5);

    // The band shows up in the captured quads only once a frame is drawn after the drag.
    Frame();
    const std::vector<cDrawnQuad> bands = Bands();
    ASSERT_EQ(bands.size(), 1u);
    // The selection "cde" covers glyphs 2 to 5, so the band runs from 117 to 135.
    EXPECT_FLOAT_EQ(bands[0].rect.xMin, kTextLeft + 2 * kAdvance);
    EXPECT_FLOAT_EQ(bands[0].rect.xMax, kTextLeft + 5 * kAdvance);
    // 1.6 font sizes high, centred on the text: round(112 - 9.6).
    EXPECT_FLOAT_EQ(bands[0].rect.yMin, 102.0f);
    // The font size is 12, so the height is 1.6 x 12 = 19.2; it is added to the rounded top, 102,
    // and not to 102.4.
    EXPECT_FLOAT_EQ(field->GetCursorBottom(), 102.0f + 19.2f);

    Tap(2, 50, 50);
    EXPECT_EQ(field->GetCursor(), 5) << "a tap elsewhere is not the field's";
}

TEST_F(WidgetEditLabelTest, TheCursorShowsForSixteenDrawnFramesAndHidesForSixteen)
{
    field->SetText("ab", false);
    std::string pattern;
    // 63 frames give 63 marks, 14 + 16 + 16 + 16 + 1, so the pattern below covers two full shown
    // stretches and the edges around them.
    for (int frame = 2; frame <= 64; ++frame)
    {
        Frame();
        const std::vector<cDrawnQuad> bands = Bands();
        pattern += bands.empty() ? '.' : '|';
        if (!bands.empty())
        {
            // The cursor stands after "ab" at 117 and is one pixel wide, which also shows that
            // this is no selection band.
            EXPECT_FLOAT_EQ(bands[0].rect.xMin, kTextLeft + 2 * kAdvance);
            EXPECT_FLOAT_EQ(bands[0].rect.xMax - bands[0].rect.xMin, 1.0f);
        }
    }
    // Frames 2..15 dark, 16..31 shown, 32..47 dark, 48..63 shown, 64 dark.
    EXPECT_EQ(pattern, std::string(14, '.') + std::string(16, '|') + std::string(16, '.') + std::string(16, '|') + ".");
}

TEST_F(WidgetEditLabelTest, SizePreferencesHold128WideCharactersAndTheCursor)
{
    cVector2 minimum, preferred;
    field->GetSizePreferences(&minimum, &preferred);
    // The border on each side is how far sprite 352 lies inside sprite 351, so the expected sizes
    // follow the sprites if these change.
    const float left = Sprite(352).x0 - Sprite(351).x0, right = Sprite(351).x1 - Sprite(352).x1;
    const float top = Sprite(352).y0 - Sprite(351).y0, bottom = Sprite(351).y1 - Sprite(352).y1;
    // 128 characters of 6 pixels are 768, plus the borders.
    EXPECT_FLOAT_EQ(minimum.X, kAdvance * 128 + left + right);
    EXPECT_FLOAT_EQ(minimum.Y, top + 19.2f + bottom);
    EXPECT_FLOAT_EQ(preferred.X, minimum.X);
}

// Names from the file system are UTF-8: every index the field keeps lies on
// a character boundary, so it never hands back half a character.
TEST_F(WidgetEditLabelTest, KeepsEveryIndexOnAUTF8CharacterBoundary)
{
    const std::string e = "\xc3\xa9"; // a two-byte character
    // This is 127 + 2 = 129 bytes. Keeping 128 would leave the first half of the last character,
    // so the text has to end at 127.
    const std::string name127 = std::string(127, 'n') + e;
    field->SetText(name127.c_str(), false);
    EXPECT_EQ(Text(), std::string(127, 'n')) << "the character that does not fit whole is dropped";

    struct cCase
    {
        const char* name;
        std::function<void(WidgetEditLabelTest&)> steps;
        std::string text;
        int32_t anchor;
        int32_t cursor;
    };
    // In the starting text "a" is byte 0, the two-byte character bytes 1 and 2, and "b" byte 3.
    // The indices allowed are therefore 0, 1, 3 and 4, and never 2.
    const cCase cases[] = {
        {"erase backward", [](auto& t) { t.Press(kKeyBackspace); }, "a" + e, 3, 3},
        {"left steps over it",
         [](auto& t) {
             // From the end the cursor goes 4, 3, 1.
             t.Press(kKeyLeft);
             t.Press(kKeyLeft);
         },
         "a" + e + "b", 1, 1},
        {"shift+left selects it whole",
         [](auto& t) {
             t.ShiftPress(kKeyLeft);
             t.ShiftPress(kKeyLeft);
         },
         "a" + e + "b", 4, 1},
        {"delete removes it whole",
         [](auto& t) {
             // Home and Right put the cursor at 1, right before the two-byte character; Delete
             // then takes both its bytes and the cursor stays.
             t.Press(kKeyHome);
             t.Press(kKeyRight);
             t.Press(kKeyDelete);
         },
         "ab", 1, 1},
        {"right steps over it",
         [](auto& t) {
             t.Press(kKeyHome);
             t.Press(kKeyRight);
             t.Press(kKeyRight);
         },
         "a" + e + "b", 3, 3},
    };
    for (const cCase& c : cases)
    {
        field->SetText(("a" + e + "b").c_str(), false);
        c.steps(*this);
        EXPECT_EQ(Text(), c.text) << c.name;
        EXPECT_EQ(field->GetAnchor(), c.anchor) << c.name;
        EXPECT_EQ(field->GetCursor(), c.cursor) << c.name;
    }

    // The character is one glyph: a tap in its left half puts the cursor before it.
    field->SetText(("a" + e).c_str(), false);
    // The glyph spans 111 to 117 with its middle at 114, and the tap is at 112.
    Tap(1, kTextLeft + kAdvance + 1, 112);
    EXPECT_EQ(field->GetCursor(), 1);
    // The tap is at 123, beyond the text, so the cursor goes to the end: byte 3, though only two
    // glyphs are shown.
    Tap(1, kTextLeft + 3 * kAdvance, 112);
    EXPECT_EQ(field->GetCursor(), 3);

    // The label's own SetText leaves the field's indices behind; the field
    // brings them back into the text, onto a boundary, before it uses them.
    field->SetText("abcdef", false);
    // The field still holds index 6 while the text is now 2 bytes long; drawing the frame brings
    // the index to 2.
    static_cast<cWidgetLabel*>(field)->SetText(e.c_str());
    Frame();
    EXPECT_EQ(field->GetCursor(), 2);
    field->SetText("ab", false);
    // This puts the cursor at 1, which the next text turns into the middle of its first character.
    field->MoveLeft(false);
    static_cast<cWidgetLabel*>(field)->SetText((e + "z").c_str());
    // No frame is drawn in between, so typing has to correct the index by itself. It moves back to
    // 0, not on to 2, and "x" lands in front.
    Type('x');
    EXPECT_EQ(Text(), "x" + e + "z") << "index 1 lay inside the character";
}
} // namespace
