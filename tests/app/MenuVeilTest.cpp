#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScreenWalk.h"
#include "app/MainUI.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "platform/DisplayMetrics.h"
#include "support/LegibilityProbe.h"
#include "support/OffscreenGL.h"

// What lies under the main menu's veil, and under the first help box's
// shade, is the page dimmed: every text of the pad page and of the song page
// stays drawn there, at half its brightness, on each device class.
namespace
{
// The veil is black at alpha 128: what shows through keeps about half its
// brightness.
constexpr double kLeastDimming = 0.35;
constexpr double kMostDimming = 0.65;

struct cVeilCase
{
    const char* device;
    int width, height;
};

struct cScreen
{
    std::vector<cLegibilityProbe::cText> texts;
    std::vector<uint8_t> pixels;
};

bool Overlaps(const cRect& a, const cRect& b)
{
    return a.xMin < b.xMax && a.xMax > b.xMin && a.yMin < b.yMax && a.yMax > b.yMin;
}

class cVeilWalk : public cScreenWalk
{
public:
    cVeilWalk(cScriptedApplication& application, const cVeilCase& screen) : cScreenWalk(application), mCase(screen) {}

    // The whole screen as it stands, its texts read.
    cScreen Read()
    {
        Settle();
        cLegibilityProbe probe;
        const int width = mCase.width, height = mCase.height;
        probe.Capture(
            width, height, [] { DrawAlone(*Root()); }, [=] { return ReadFramePixels(width, height); });
        DrawAlone(*Root());
        return {probe.Texts(), ReadFramePixels(width, height)};
    }

    // Every text the bare page shows inside the veiled rect (and clear of
    // what is drawn over the veil) shows in the veiled screen too, darker.
    void ExpectVeiled(const char* page, const cScreen& bare, const cScreen& veiled, const cRect& veil,
                      const cRect& above, size_t least)
    {
        size_t checked = 0;
        for (const cLegibilityProbe::cText& text : bare.texts)
        {
            const bool under = text.box.yMin >= veil.yMin && text.box.yMax <= veil.yMax;
            if (text.hidden || !under || Overlaps(text.box, above))
                continue;
            ++checked;
            const auto same = std::find_if(veiled.texts.begin(), veiled.texts.end(), [&](const auto& seen) {
                return seen.text == text.text && std::fabs(seen.box.xMin - text.box.xMin) < 1.0f &&
                       std::fabs(seen.box.yMin - text.box.yMin) < 1.0f;
            });
            ASSERT_NE(same, veiled.texts.end()) << page << ": \"" << text.text << "\" is not drawn under the veil";
            EXPECT_FALSE(same->hidden) << page << ": \"" << text.text << "\" vanishes under the veil";
            const double dimming = Brightness(veiled, text.box) / Brightness(bare, text.box);
            EXPECT_GT(dimming, kLeastDimming) << page << ": \"" << text.text << "\"";
            EXPECT_LT(dimming, kMostDimming) << page << ": \"" << text.text << "\"";
        }
        EXPECT_GE(checked, least) << page << ": too few texts under the veil to judge it";
    }

private:
    // The mean of the summed channels over the rect.
    double Brightness(const cScreen& screen, const cRect& rect) const
    {
        const int x0 = std::max(0, int(rect.xMin)), x1 = std::min(mCase.width, int(std::ceil(rect.xMax)));
        const int y0 = std::max(0, int(rect.yMin)), y1 = std::min(mCase.height, int(std::ceil(rect.yMax)));
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* pixel = screen.pixels.data() + (size_t(y) * size_t(mCase.width) + size_t(x)) * 4;
                sum += double(pixel[0]) + double(pixel[1]) + double(pixel[2]);
            }
        return sum / std::max(1, (x1 - x0) * (y1 - y0));
    }

    cVeilCase mCase;
};

class MenuVeilTest : public ::testing::TestWithParam<cVeilCase>
{
};

TEST_P(MenuVeilTest, TheMenuAndTheHelpBoxDimThePageWithItsTexts)
{
    EmptyInProcessDocumentsOfAReturningUser();
    const cVeilCase screen = GetParam();
    const char* arguments[] = {screen.device};
    auto* application = new cScriptedApplication(
        kStartupCoverFrames + 1,
        [&](cScriptedApplication& app, int frame) {
            if (frame != kStartupCoverFrames)
                return;
            cVeilWalk walk(app, screen);
            cMainUI& ui = *cMainUI::GetInstance();
            cWidgetStatusBar& bar = *ui.GetStatusBar();
            cWidgetMainMenu& menu = *ui.GetMainMenu();
            const cRect window = ui.GetMainWindow()->GetRect();
            const struct
            {
                const char* name;
                int32_t type, slot;
                size_t least; // texts the page shows under the veil at the least
            } pages[] = {{"pads", cWidgetMainMenu::kPageInstrument, 1, 8}, {"song", cWidgetMainMenu::kPageSong, 0, 5}};
            for (const auto& page : pages)
            {
                menu.SelectPage(page.type, page.slot);
                const cScreen bare = walk.Read();
                walk.TapButton(bar, cWidgetStatusBar::kMenu);
                const cScreen veiled = walk.Read();
                const cRect veil = {window.xMin, menu.GetRect().yMax, window.xMax, window.yMax};
                walk.ExpectVeiled(page.name, bare, veiled, veil, menu.GetRect(), page.least);
                walk.TapButton(bar, cWidgetStatusBar::kMenu);
                walk.Settle();
            }
            // The first start's help box over the pad page.
            menu.SelectPage(cWidgetMainMenu::kPageInstrument, 1);
            const cScreen bare = walk.Read();
            auto* help = new cWidgetIntroHelp(bar.GetScreen());
            help->Show(cDelegate());
            const cScreen shaded = walk.Read();
            walk.ExpectVeiled("pads under the help box", bare, shaded, help->GetShades()[0], help->GetRect(), 8);
            help->Close();
            help->Release();
        },
        1, arguments);
    application->SetWindowSize(screen.width, screen.height);
    const int status = RunInProcess(application);
    ResetDisplayMetrics();
    EXPECT_EQ(status, 0);
}

const auto kVeilDeviceName = [](const auto& info) { return std::string(info.param.device + 1); };
INSTANTIATE_TEST_SUITE_P(Classes, MenuVeilTest,
                         ::testing::Values(cVeilCase{"-desktop", 1024, 768}, cVeilCase{"-tablet", 1024, 768},
                                           cVeilCase{"-phone", 480, 320}),
                         kVeilDeviceName);
} // namespace
