#include <gtest/gtest.h>

#include "platform/os/WindowErrorGuard.h"

namespace
{
// X's error codes (X11/X.h), kept out of this file with the X headers' macros.
constexpr int kBadValue = 2;
constexpr int kBadWindow = 3;
constexpr int kBadMatch = 8;
constexpr int kBadDrawable = 9;
constexpr unsigned long kWatched = 0x600006;
constexpr unsigned long kOther = 0x600010;

struct cErrorCase
{
    const char* what;
    unsigned long resource;
    int code;
    bool taken;
    bool goneAfter;
};
} // namespace

// An error that says the watched window no longer exists tells that it is
// gone and ends there; so does each later error about it. Any other error,
// about the live window or another resource, is handed on as before.
TEST(WindowErrorGuardTest, AnErrorSayingTheWindowNoLongerExistsTellsItGoneAndOtherErrorsGoOn)
{
    const cErrorCase errors[] = {
        {"a bad value about the live window", kWatched, kBadValue, false, false},
        {"a bad window about another window", kOther, kBadWindow, false, false},
        {"no resource", 0, kBadWindow, false, false},
        {"a bad drawable about the window", kWatched, kBadDrawable, true, true},
        {"a bad match about the window gone", kWatched, kBadMatch, true, true},
        {"a bad value about another resource, the window gone", kOther, kBadValue, false, true},
    };
    cWindowErrorGuard::Watch(kWatched);
    for (const cErrorCase& error : errors)
    {
        SCOPED_TRACE(error.what);
        EXPECT_EQ(cWindowErrorGuard::TakeError(error.resource, error.code), error.taken);
        EXPECT_EQ(cWindowErrorGuard::IsGone(), error.goneAfter);
    }
    cWindowErrorGuard::Watch(kOther);
    EXPECT_FALSE(cWindowErrorGuard::IsGone()) << "a new window watched is not gone";
    EXPECT_FALSE(cWindowErrorGuard::TakeError(kWatched, kBadWindow)) << "the window watched before is not this one";
    EXPECT_TRUE(cWindowErrorGuard::TakeError(kOther, kBadWindow));
}

// The window's DestroyNotify tells it gone where no request met an error;
// another window's tells nothing.
TEST(WindowErrorGuardTest, TheWatchedWindowsDestructionAloneTellsItGone)
{
    cWindowErrorGuard::Watch(kWatched);
    cWindowErrorGuard::NoteDestroyed(kOther);
    EXPECT_FALSE(cWindowErrorGuard::IsGone());
    cWindowErrorGuard::NoteDestroyed(kWatched);
    EXPECT_TRUE(cWindowErrorGuard::IsGone());
    EXPECT_TRUE(cWindowErrorGuard::TakeError(kWatched, kBadMatch)) << "an error about it after is nothing";
}
