/*
 * Checks how an application object turns its arguments into a device class, a window size and
 * resize limits, and which arguments it passes on as documents. The first two tests walk a table
 * and build a new application per row, since construction reads the arguments and sets the global
 * gDisplayMetrics. That global outlives the objects, so the tests end with ResetDisplayMetrics to
 * keep a phone or tablet class from leaking into later ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QuilwrightApplication.h"
#include "platform/DisplayMetrics.h"

namespace
{
struct cClassCase
{
    std::vector<const char*> arguments;
    int32_t deviceClass;
    int32_t width;
    int32_t height;
};

TEST(QuilwrightApplicationTest, DescribesItsWindowPerDeviceClass)
{
    // The last row has two device options: the later one wins, and the document between them does
    // not end the scan, so the result is 1024 x 768 rather than 480 x 320.
    const cClassCase cases[] = {
        {{}, kDeviceClassDesktop, 1024, 768},
        {{"-phone"}, kDeviceClassPhone, 480, 320},
        {{"-tablet"}, kDeviceClassTablet, 1024, 768},
        {{"-phone", "song.prj", "-tablet"}, kDeviceClassTablet, 1024, 768},
    };
    for (const cClassCase& c : cases)
    {
        // For the empty row the count is 0 and data() may be null, so the constructor must go by
        // the count.
        cQuilwrightApplication application(int(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(gDisplayMetrics.deviceClass, c.deviceClass);
        EXPECT_EQ(application.GetWindowWidth(), c.width);
        EXPECT_EQ(application.GetWindowHeight(), c.height);
        EXPECT_STREQ(application.GetName().CStr(), "Quilwright");
        EXPECT_STREQ(application.GetVersion().CStr(), "1.42");
        EXPECT_STREQ(application.GetTitle().CStr(), "Quilwright V1.42");
        EXPECT_TRUE(application.IsResizable());
        EXPECT_FLOAT_EQ(application.GetFramesPerSecond(), 60.0f);
    }
    ResetDisplayMetrics();
}

struct cResizeCase
{
    const char* deviceArgument;
    bool sizing;
    int32_t width, height;
    int32_t expectedWidth, expectedHeight;
};

TEST(QuilwrightApplicationTest, ClampsSizesWhileTheFrameIsDragged)
{
    // While sizing, a desktop window is held to 800 x 540 up to 4096 x 2048, so 5000 x 3000
    // becomes 4096 x 2048. Otherwise only a floor of 240 x 160 shows: 5000 x 3000 passes
    // unchanged. Tablet and phone have their own minimums, 800 x 600 and 480 x 320.
    const cResizeCase cases[] = {
        {"-desktop", true, 5000, 3000, 4096, 2048}, {"-desktop", true, 700, 500, 800, 540},
        {"-desktop", false, 100, 100, 240, 160},    {"-desktop", false, 5000, 3000, 5000, 3000},
        {"-desktop", false, 700, 500, 700, 500},    {"-tablet", true, 700, 500, 800, 600},
        {"-phone", true, 100, 100, 480, 320},       {"-phone", true, 1000, 700, 1000, 700},
    };
    for (const cResizeCase& c : cases)
    {
        const char* arguments[] = {c.deviceArgument};
        cQuilwrightApplication application(1, arguments);
        // HandleResize rewrites both values in place, so it gets copies and the row keeps its
        // input for the failure message.
        int32_t width = c.width;
        int32_t height = c.height;
        application.HandleResize(c.sizing, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.deviceArgument << " " << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.deviceArgument << " " << c.width << "x" << c.height;
    }
    ResetDisplayMetrics();
}

// Records the documents handed on.
class cDocumentRecorder : public cQuilwrightApplication
{
public:
    cDocumentRecorder(int count, const char* const* arguments) : cQuilwrightApplication(count, arguments) {}
    // One entry per call, so a single call with three paths differs from three calls with one
    // each.
    void OfferDocuments(const std::vector<std::string>& paths) override { offered.push_back(paths); }
    std::vector<std::vector<std::string>> offered;
};

// All of them at once, in order, options left out: the open-file page offers
// each in turn, not only the first that opens.
TEST(QuilwrightApplicationTest, HandsEveryDocumentArgumentOnInOrder)
{
    const char* arguments[] = {"-phone", "a.qpk", "b.mid", "-tablet", "c.prj"};
    cDocumentRecorder several(5, arguments);
    several.OpenCommandLineDocuments();
    EXPECT_EQ(several.offered, (std::vector<std::vector<std::string>>{{"a.qpk", "b.mid", "c.prj"}}));

    // A count of 1 reaches only "-phone"; with no document left, no offer is made, not even an
    // empty one.
    cDocumentRecorder none(1, arguments);
    none.OpenCommandLineDocuments();
    EXPECT_TRUE(none.offered.empty());
    ResetDisplayMetrics();
}
} // namespace
