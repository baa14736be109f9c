#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/GenString.h"
#include "base/StatusNotice.h"

// Notices are taken in the order they were posted, each saying whether it
// is one that must stand until read (that a version was kept), which can be
// asked of the next before it is taken.
TEST(StatusNoticeTest, NoticesAreTakenInTheirOrderEachSayingWhetherItLasts)
{
    cGenStringFixed<512> text;
    while (TakeStatusNotice(text))
    {
    }
    EXPECT_FALSE(IsNextStatusNoticeLasting()) << "none is next";
    PostStatusNotice("Recovered bank '%s'", "Live");
    PostLastingStatusNotice("'%s' holds a kept version: the project page lists it.", "K");
    PostStatusNotice("Completed the interrupted save of '%s'", "K");
    std::vector<std::pair<std::string, bool>> taken;
    std::vector<bool> askedFirst;
    for (bool lasting = false;; lasting = false)
    {
        askedFirst.push_back(IsNextStatusNoticeLasting());
        if (!TakeStatusNotice(text, &lasting))
            break;
        taken.emplace_back(text.CStr(), lasting);
    }
    EXPECT_EQ(taken,
              (std::vector<std::pair<std::string, bool>>{{"Recovered bank 'Live'", false},
                                                         {"'K' holds a kept version: the project page lists it.", true},
                                                         {"Completed the interrupted save of 'K'", false}}));
    EXPECT_EQ(askedFirst, (std::vector<bool>{false, true, false, false}));
}
