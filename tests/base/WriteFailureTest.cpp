#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/GenString.h"
#include "base/WriteFailure.h"

// What a file or folder that could not be written is said with: the folder
// it goes into, as the mixdown's report names paths, the system's words,
// and what helps against the cause; a file another program holds keeps the
// words that say so.
TEST(WriteFailureTest, AWriteThatFailsIsSaidByItsCauseWithWhatHelps)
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
         "Couldn't write into '/Mixdowns': Permission denied.", "Choose another folder, or make this one writable."},
        {"a disk mounted read-only", EROFS, "User/Mixdowns/Stems",
         "Couldn't write into '/Mixdowns': Read-only file system.",
         "Choose another folder, or make this one writable."},
        {"a full disk", ENOSPC, "User/Mixdowns/Rock On.ogg",
         "Couldn't write into '/Mixdowns': No space left on device.",
         "Free some space, or choose a folder on another disk."},
        {"a quota", EDQUOT, "User/Projects/Song.qpk", "Couldn't write into '/Projects': Disk quota exceeded.",
         "Free some space, or choose a folder on another disk."},
        {"a folder gone", ENOENT, "User/Mixdowns/Missing/Song.wav",
         "Couldn't write into '/Mixdowns/Missing': No such file or directory.", "Choose another folder."},
        {"a folder outside the user's", EACCES, "Shared/Song.wav", "Couldn't write into 'Shared': Permission denied.",
         "Choose another folder, or make this one writable."},
        {"the user's folder itself", EACCES, "User/Song.wav", "Couldn't write into '/': Permission denied.",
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
