#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/GenString.h"
#include "base/WriteFailure.h"

// What a file or folder that could not be written is said with: the folder
// it goes into as the user knows it, never with a leading separator that
// reads as the root of the disk (the user's folders by their path in
// "User", "User" itself by its name, any other by its path in the
// documents), the system's words, and what helps against the cause; a file
// another program holds keeps the words that say so.
TEST(WriteFailureTest, AWriteThatFailsNamesItsFolderAsTheUserKnowsItWithItsCauseAndWhatHelps)
{
    const struct
    {
        const char* what;
        int error;
        const char* path;
        const char* cause;
        const char* advice;
    } cases[] = {
        {"a folder the user may not write", EACCES, "User/Mixdowns/Rock On.wav",
         "Couldn't write into 'Mixdowns': Permission denied.", "Choose another folder, or make this one writable."},
        {"a disk mounted read-only", EROFS, "User/Mixdowns/Stems",
         "Couldn't write into 'Mixdowns': Read-only file system.", "Choose another folder, or make this one writable."},
        {"a full disk", ENOSPC, "User/Mixdowns/Rock On.ogg", "Couldn't write into 'Mixdowns': No space left on device.",
         "Free some space, or choose a folder on another disk."},
        {"a quota", EDQUOT, "User/Projects/Song.qpk", "Couldn't write into 'Projects': Disk quota exceeded.",
         "Free some space, or choose a folder on another disk."},
        {"a folder gone", ENOENT, "User/Mixdowns/Missing/Song.wav",
         "Couldn't write into 'Mixdowns/Missing': No such file or directory.", "Choose another folder."},
        {"the MIDI files' folder", EACCES, "User/MIDI Files/Song.mid",
         "Couldn't write into 'MIDI Files': Permission denied.", "Choose another folder, or make this one writable."},
        {"the pad banks' folder", EACCES, "User/VRX Banks/Kit.vrx",
         "Couldn't write into 'VRX Banks': Permission denied.", "Choose another folder, or make this one writable."},
        {"a folder in the effects chains'", ENOTDIR, "User/FX Favourites/Taken/Chain.qfx",
         "Couldn't write into 'FX Favourites/Taken': Not a directory.", "Choose another folder."},
        {"a project's own folder", EACCES, "User/Projects/Band/K.prj/Kest.bnk",
         "Couldn't write into 'Projects/Band/K.prj': Permission denied.",
         "Choose another folder, or make this one writable."},
        {"the synthesizer's banks, outside the user's", EACCES, "Instruments/Kest/Bank01.bnk",
         "Couldn't write into 'Instruments/Kest': Permission denied.",
         "Choose another folder, or make this one writable."},
        {"a folder outside the user's", EACCES, "Shared/Song.wav", "Couldn't write into 'Shared': Permission denied.",
         "Choose another folder, or make this one writable."},
        {"the user's folder itself", EACCES, "User/Song.wav", "Couldn't write into 'User': Permission denied.",
         "Choose another folder, or make this one writable."},
        {"a file another program holds", EBUSY, "User/Mixdowns/Rock On.wav",
         "Couldn't open 'User/Mixdowns/Rock On.wav'", "Is the file open in another application?"},
        {"a program running from the file", ETXTBSY, "User/Mixdowns/Rock On.wav",
         "Couldn't open 'User/Mixdowns/Rock On.wav'", "Is the file open in another application?"},
    };
    for (const auto& c : cases)
    {
        cGenStringFixed<300> cause, advice;
        DescribeWriteFailure(c.error, cGenString::ConstructView(c.path), cause, advice);
        EXPECT_STREQ(cause.CStr(), c.cause) << c.what;
        EXPECT_STREQ(advice.CStr(), c.advice) << c.what;
    }
}
