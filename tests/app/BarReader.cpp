#include "BarReader.h"

#include <algorithm>
#include <memory>

#include "app/WidgetStatusBarScreen.h"
#include "platform/DisplayMetrics.h"
#include "render/DrawList.h"
#include "render/FontHandle.h"
#include "render/RenderStartup.h"
#include "render/Renderer.h"
#include "render/TextBatch.h"
#include "support/OffscreenGL.h"
#include "support/ResMount.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetManager.h"

namespace
{
// Where each line is drawn offscreen, on a surface wider than any screen's.
constexpr int kSurfaceWidth = 1024, kSurfaceHeight = 64;
constexpr int kDrawX = 8, kDrawY = 16;
// A pixel with this share of the text's colour or more is ink.
constexpr float kInk = 0.3f;
// Shares of one pixel that differ by more are not the same drawing.
constexpr float kSameShare = 0.25f;
// How far above the screen's top a line's top may lie, for the first read.
constexpr int kTopReach = 20;

// How far the screen's colour stands blue above red: the share of a pixel
// is its own distance over this one.
float ColourReach()
{
    const uint32_t colour = cWidgetStatusBarScreen::kPositionColour;
    return float(int((colour >> 16) & 0xff) - int(colour & 0xff));
}
} // namespace

cBarReader::cBarReader(int32_t deviceClass, const sArea& screen, const std::vector<std::string>& lines)
    : mScreen(screen)
{
    SetDisplayMetricsForClass(deviceClass);
    SetupUIMetrics();
    Draw(lines, deviceClass);
    ResetDisplayMetrics();
    SetupUIMetrics();
}

// Each line in the font the screen selects for the class, its shares kept
// from its first inked column and the top of its line.
void cBarReader::Draw(const std::vector<std::string>& lines, int32_t deviceClass)
{
    cOffscreenGL gl(kSurfaceWidth, kSurfaceHeight);
    if (!gl.IsReady())
    {
        mError = gl.Error();
        return;
    }
    const cResMount mount(GeneratedResourceFolder());
    SelectTextureProfiles(deviceClass);
    auto manager = std::make_unique<cWidgetManager>();
    if (!CreateMaterials(deviceClass) || !CreateFonts() || !manager->Init(&gl.Renderer()))
        mError = "no atlases or font in " + mount.Root();
    cFontHandle font;
    font.Select(GetTextSize(deviceClass == kDeviceClassTablet ? kTextSizeAlert : kTextSizeStandard));
    if (mError.empty() && !font.IsValid())
        mError = "no font of the bar's size";
    cDrawList& list = *manager->GetDrawList();
    gl.Renderer().SetClearColour(0xff000000u);
    for (size_t i = 0; mError.empty() && i < lines.size(); ++i)
    {
        gl.Renderer().Clear(kClearColour | kClearDepth);
        list.Begin();
        list.GetTextBatch().DrawText(float(kDrawX), float(kDrawY), list.depth, font, 0xffffffffu, lines[i].c_str());
        list.End();
        const std::vector<uint8_t> pixels = gl.ReadPixels();
        const auto share = [&](int x, int y) { return float(pixels[(size_t(y) * kSurfaceWidth + x) * 4]) / 255.0f; };
        int left = kSurfaceWidth, right = -1, top = kSurfaceHeight, bottom = -1;
        for (int y = 0; y < kSurfaceHeight; ++y)
            for (int x = 0; x < kSurfaceWidth; ++x)
                if (share(x, y) >= kInk)
                {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        sLine line;
        line.text = lines[i];
        if (right >= 0)
        {
            line.left = left - kDrawX;
            line.width = right - left + 1;
            line.height = bottom - top + 1;
            line.top = top - kDrawY;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    line.shares.push_back(share(x, y));
        }
        mLines.push_back(std::move(line));
    }
    gl.Renderer().BindTexture(0, nullptr, kSamplingLinear);
    manager.reset();
    DestroyMaterialsAndFonts();
    SelectTextureProfiles(kDeviceClassPhone);
}

float cBarReader::ShareOf(const cRGB& pixel)
{
    return std::clamp(float(pixel.b - pixel.r) / ColourReach(), 0.0f, 1.0f);
}

// The line's shares lie where the shot's do, its first inked column at
// left and its line's top at top.
bool cBarReader::Matches(const sLine& line, const cScreenshot& shot, int left, int top) const
{
    if (line.shares.empty() || left + line.width > mScreen.x + mScreen.width)
        return false;
    for (int y = 0; y < line.height; ++y)
        for (int x = 0; x < line.width; ++x)
        {
            const float seen = ShareOf(shot.At(left + x, top + line.top + y));
            if (std::abs(seen - line.shares[size_t(y) * size_t(line.width) + size_t(x)]) > kSameShare)
                return false;
        }
    return true;
}

std::string cBarReader::Read(const cScreenshot& shot) const
{
    int first = -1;
    for (int x = mScreen.x; x < mScreen.x + mScreen.width && first < 0; ++x)
        for (int y = mScreen.y; y < mScreen.y + mScreen.height; ++y)
            if (ShareOf(shot.At(x, y)) >= kInk)
            {
                first = x;
                break;
            }
    if (first < 0)
        return "";
    // The widest line that matches, at the line's height once found.
    const sLine* best = nullptr;
    int bestTop = -1;
    const int fromTop = mTop >= 0 ? mTop : mScreen.y - kTopReach;
    const int toTop = mTop >= 0 ? mTop : mScreen.y + mScreen.height;
    for (int top = fromTop; top <= toTop; ++top)
        for (const sLine& line : mLines)
            if ((!best || line.width > best->width) && Matches(line, shot, first, top))
            {
                best = &line;
                bestTop = top;
            }
    if (!best)
        return "";
    mTop = bestTop;
    return best->text;
}

std::string cBarReader::Joined(const std::vector<std::string>& parts)
{
    std::string whole;
    for (std::string part : parts)
    {
        if (part.starts_with("..."))
            part.erase(0, 3);
        if (part.ends_with("..."))
            part.erase(part.size() - 3);
        whole += (whole.empty() ? "" : " ") + part;
    }
    return whole;
}
