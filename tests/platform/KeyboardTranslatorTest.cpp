/*
 * Feeds key and text events to a cKeyboardTranslator and checks the calls that reach a recording
 * target. Text arrives after its key press and the release names no text, so the translator must
 * remember what each key typed. Text that belongs to no key still comes out as press and release
 * pairs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeInputTarget.h"
#include "platform/KeyboardTranslator.h"

namespace
{
using cCall = cFakeInputTarget::cCall;

// The fake keeps the action in id: 1 for a press, 0 for a release.
void ExpectKey(const cCall& call, const char* what, int action, int scanCode, int code)
{
    EXPECT_EQ(call.what, what);
    EXPECT_EQ(call.id, action);
    EXPECT_EQ(call.scanCode, scanCode);
    EXPECT_EQ(call.code, code);
}

class KeyboardTranslatorTest : public ::testing::Test
{
protected:
    cFakeInputTarget target;
    std::unique_ptr<cKeyboardTranslator> keyboard = std::make_unique<cKeyboardTranslator>();
};

TEST_F(KeyboardTranslatorTest, ReleaseRepeatsTheCharactersOfItsPress)
{
    keyboard->OnKeyDown(target, 4, 0x1E, 'A');
    keyboard->OnText(target, "a");
    keyboard->OnKeyUp(target, 4, 0x1E, 'A');

    ASSERT_EQ(target.calls.size(), 4u);
    ExpectKey(target.calls[0], "key", 1, 0x1E, 'A');
    ExpectKey(target.calls[1], "char", 1, 0x1E, 'a');
    ExpectKey(target.calls[2], "key", 0, 0x1E, 'A');
    ExpectKey(target.calls[3], "char", 0, 0x1E, 'a');
}

TEST_F(KeyboardTranslatorTest, KeysWithoutCharactersAndCharactersWithoutCodes)
{
    // Shift types nothing; its release sends no character.
    keyboard->OnKeyDown(target, 225, 0x2A, 287);
    keyboard->OnKeyUp(target, 225, 0x2A, 287);
    ASSERT_EQ(target.calls.size(), 2u);

    // A Cyrillic key has no key code but still types its letter.
    target.calls.clear();
    keyboard->OnKeyDown(target, 4, 0x1E, -1);
    // UTF-8 for U+0444: 0x11 << 6 gives 0x440, plus 0x04.
    keyboard->OnText(target, "\xD1\x84");
    keyboard->OnKeyUp(target, 4, 0x1E, -1);
    ASSERT_EQ(target.calls.size(), 4u);
    ExpectKey(target.calls[1], "char", 1, 0x1E, 0x444);
    ExpectKey(target.calls[3], "char", 0, 0x1E, 0x444);
}

TEST_F(KeyboardTranslatorTest, TextWithoutAKeyIsPressedAndReleasedAtOnce)
{
    keyboard->OnKeyDown(target, 4, 0x1E, 'A');
    keyboard->OnText(target, "a");
    // Input-method text after the key's own text belongs to no key.
    keyboard->OnText(target, "\xF0\x9D\x84\x9E"); // outside the BMP: a surrogate pair
    // Two calls for the key and its letter, then a pair for each surrogate. U+1D11E less 0x10000
    // is 0xD11E; its top ten bits give 0xD834, its low ten 0xDD1E.
    ASSERT_EQ(target.calls.size(), 6u);
    ExpectKey(target.calls[2], "char", 1, 0, 0xD834);
    ExpectKey(target.calls[3], "char", 0, 0, 0xD834);
    ExpectKey(target.calls[4], "char", 1, 0, 0xDD1E);
    ExpectKey(target.calls[5], "char", 0, 0, 0xDD1E);
}

TEST_F(KeyboardTranslatorTest, MalformedTextNeverReadsPastItsEnd)
{
    keyboard->OnText(target, "\xE2\x82");
    // The literal is split because b is a hex digit and would join the escape.
    keyboard->OnText(target, "\xFF"
                             "b");
    // Three characters, two calls each: the cut-off sequence yields one U+FFFD, not one per byte.
    ASSERT_EQ(target.calls.size(), 6u);
    EXPECT_EQ(target.calls[0].code, 0xFFFD);
    EXPECT_EQ(target.calls[2].code, 0xFFFD);
    EXPECT_EQ(target.calls[4].code, 'b');
}
} // namespace
