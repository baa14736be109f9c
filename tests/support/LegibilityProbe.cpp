#include "support/LegibilityProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/DrawList.h"
#include "render/Font.h"
#include "render/Renderer.h"

namespace
{
// A pixel that changes by more than this (summed over red, green and blue)
// when the texts are left out belongs to a text; a text that changes none is
// drawn over or clipped away.
constexpr int kInkDifference = 12;
// Texts drawn at under half opacity are dimmed on purpose (a value of an
// effect switched off): they say "inactive" and are not held to the contrast.
constexpr int kDimmedAlpha = 128;
// Text colours closer than this cannot be told apart in a drawn pixel.
constexpr int kAlikeColours = 36;
// Drawn alone in white on black, a pixel this bright is the text's ink, and
// one this bright its ink's core, which shows wherever nothing hides it.
constexpr int kInkCoverage = 64;
constexpr int kCoreCoverage = 160;
// Core ink whose colour lies this far from the ground would plainly show.
constexpr int kClearInk = 3 * kInkDifference;
// Ground this far from the text's own ground is something else: a line, a
// dot, a frame, or what lies past its panel's edge.
constexpr int kOddGround = 60;
// Fewer such pixels than this across a text are an antialiased corner.
constexpr int kLeastCrossing = 4;
// An end cut off by fewer columns than this is its last pixel's edge.
constexpr int kLeastCut = 2;
// Texts on one line closer than a space read as one.
constexpr float kLeastTextGap = 3.0f;

int Channel(uint32_t colour, int index) { return int((colour >> (8 * index)) & 0xffu); }

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t colour)
{
    return 0.2126 * Linear(Channel(colour, 0)) + 0.7152 * Linear(Channel(colour, 1)) +
           0.0722 * Linear(Channel(colour, 2));
}

uint32_t PixelAt(const std::vector<uint8_t>& frame, int width, int x, int y)
{
    const uint8_t* p = frame.data() + (size_t(y) * width + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// How much of a text drawn alone, white on black, covers the pixel: 0..255.
int Coverage(const std::vector<uint8_t>& alone, int width, int x, int y)
{
    const uint32_t pixel = PixelAt(alone, width, x, y);
    return std::max({Channel(pixel, 0), Channel(pixel, 1), Channel(pixel, 2)});
}

int Difference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += std::abs(Channel(a, c) - Channel(b, c));
    return sum;
}

// The text's colour as it lands on the ground, through its alpha.
uint32_t Blend(uint32_t colour, uint32_t ground)
{
    const double alpha = Channel(colour, 3) / 255.0;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        const double mixed = alpha * Channel(colour, c) + (1.0 - alpha) * Channel(ground, c);
        out |= uint32_t(std::lround(mixed)) << (8 * c);
    }
    return out;
}

// How far a drawn pixel lies from every mix of the ground and a colour:
// 0 for a pixel the colour covers in part.
double OffBlend(uint32_t seen, uint32_t under, uint32_t colour)
{
    double along = 0.0, length = 0.0;
    for (int c = 0; c < 3; ++c)
    {
        const double d = Channel(colour, c) - Channel(under, c);
        along += d * (Channel(seen, c) - Channel(under, c));
        length += d * d;
    }
    const double t = length > 0.0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
    double off = 0.0;
    for (int c = 0; c < 3; ++c)
        off += std::fabs(Channel(seen, c) - (Channel(under, c) + t * (Channel(colour, c) - Channel(under, c))));
    return off;
}

template <class T>
T Median(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

cVector2 Centre(const cRect& r) { return {0.5f * (r.xMin + r.xMax), 0.5f * (r.yMin + r.yMax)}; }

// The fonts shorten a text with two dots; a run of any other length (an
// ellipsis of three, a decimal point) is the text's own.
bool IsShortened(const std::string& text)
{
    for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at))
    {
        size_t end = at;
        while (end < text.size() && text[end] == '.')
            ++end;
        if (end - at == 2)
            return true;
        at = end;
    }
    return false;
}

// The height of a capital of the text's font as the view draws it: the
// glyph's rows scaled by the view's vertical scale.
float CapitalAsDrawn(const cObservedText& observed)
{
    const cFontHandle& font = observed.font;
    const float rows = font.font->GetGlyph(*font.sizeEntry, 'H').height;
    const cVector3 top = observed.view.TransformPoint({0.0f, 0.0f, 0.0f});
    const cVector3 bottom = observed.view.TransformPoint({0.0f, rows, 0.0f});
    return std::hypot(bottom.X - top.X, bottom.Y - top.Y);
}

// The batch lays a line out from its origin rounded to a whole pixel; a
// capital's foot is the baseline.
float BaselineAsDrawn(const cObservedText& observed)
{
    const cFontHandle& font = observed.font;
    const cFontGlyph& capital = font.font->GetGlyph(*font.sizeEntry, 'H');
    const float line = std::floor(observed.origin.Y + 0.5f);
    return observed.view.TransformPoint({observed.origin.X, line + capital.yOffset + capital.height, 0.0f}).Y;
}

uint32_t MedianByLuminance(std::vector<uint32_t> colours)
{
    std::nth_element(colours.begin(), colours.begin() + colours.size() / 2, colours.end(),
                     [](uint32_t a, uint32_t b) { return Luminance(a) < Luminance(b); });
    return colours[colours.size() / 2];
}
} // namespace

double cLegibilityProbe::Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void cLegibilityProbe::Capture(int width, int height, const tDraw& draw, const tRead& read)
{
    mTexts.clear();
    mRedraws.clear();
    mWidth = width;
    mHeight = height;
    cTextBatch::SetObserver(this);
    cFrames frames;
    mRecording = true;
    draw();
    frames.withText = read();
    mRecording = false;
    draw();
    frames.ground = read();
    cTextBatch::SetObserver(nullptr);
    for (cText& text : mTexts)
        Measure(text, frames);
    DrawTextsAlone();
    frames.alone = read();
    for (cText& text : mTexts)
        MeasureInk(text, frames);
}

bool cLegibilityProbe::OnText(const cObservedText& observed)
{
    if (mRecording && *observed.text != '\0')
    {
        mTexts.push_back({observed.text,
                          observed.screenBox,
                          observed.colour,
                          CapitalAsDrawn(observed),
                          BaselineAsDrawn(observed),
                          0.0,
                          0,
                          false,
                          0,
                          {0.0f, 0.0f, 0.0f, 0.0f},
                          0,
                          0,
                          0,
                          0,
                          0,
                          0});
        mRedraws.push_back({observed.origin, observed.view, observed.font});
    }
    return mRecording;
}

// White on black, each text that shows where and as it was drawn, with
// nothing over or under it and no clip.
void cLegibilityProbe::DrawTextsAlone() const
{
    cRenderer& renderer = *gRenderer;
    const uint32_t clearColour = renderer.clearColour;
    renderer.SetClearColour(0xff000000u);
    renderer.Clear(kClearColour | kClearDepth | kClearStencil);
    renderer.SetClearColour(clearColour);
    cDrawList list(&renderer);
    list.Begin();
    for (size_t i = 0; i < mTexts.size(); ++i)
    {
        if (mTexts[i].hidden)
            continue;
        const cRedraw& redraw = mRedraws[i];
        list.PushMatrix(redraw.view);
        list.GetTextBatch().DrawText(redraw.origin.X, redraw.origin.Y, list.depth, redraw.font, 0xffffffffu,
                                     mTexts[i].text.c_str());
        list.PopMatrix();
    }
    list.End();
}

void cLegibilityProbe::Measure(cText& text, const cFrames& frames) const
{
    const std::vector<uint8_t>& withText = frames.withText;
    const std::vector<uint8_t>& ground = frames.ground;
    const int x0 = std::max(0, int(std::floor(text.box.xMin))), x1 = std::min(mWidth, int(std::ceil(text.box.xMax)));
    const int y0 = std::max(0, int(std::floor(text.box.yMin))), y1 = std::min(mHeight, int(std::ceil(text.box.yMax)));
    std::vector<uint32_t> inkGrounds;
    std::vector<double> inkContrasts;
    int darkest = 3 * 255, lightest = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const uint32_t under = PixelAt(ground, mWidth, x, y);
            const int level = Channel(under, 0) + Channel(under, 1) + Channel(under, 2);
            darkest = std::min(darkest, level);
            lightest = std::max(lightest, level);
            const uint32_t seen = PixelAt(withText, mWidth, x, y);
            if (Difference(seen, under) <= kInkDifference || IsInkOfAnother(text, x, y, seen, under))
                continue;
            inkGrounds.push_back(under);
            inkContrasts.push_back(Contrast(Blend(text.colour, under), under));
        }
    text.groundSpread = std::max(0, lightest - darkest);
    if (inkContrasts.empty())
    {
        text.hidden = true;
        return;
    }
    text.ground = MedianByLuminance(inkGrounds);
    text.contrast = Median(inkContrasts);
}

// Where the ink lies when the text is drawn alone, and what the frame shows
// there: ground that is not the text's (a line or a dot under it, a frame
// or another panel past an edge) and ink that does not show (something
// drawn over it, or a clip).
void cLegibilityProbe::MeasureInk(cText& text, const cFrames& frames) const
{
    if (text.hidden)
        return;
    text.ink = InkBox(text, frames.alone);
    if (text.ink.xMax <= text.ink.xMin)
        return;
    FindCutEnds(text, CountAlong(text, frames));
}

cRect cLegibilityProbe::InkBox(const cText& text, const std::vector<uint8_t>& alone) const
{
    const int x0 = std::max(0, int(std::floor(text.box.xMin))), x1 = std::min(mWidth, int(std::ceil(text.box.xMax)));
    const int y0 = std::max(0, int(std::floor(text.box.yMin))), y1 = std::min(mHeight, int(std::ceil(text.box.yMax)));
    int left = mWidth, top = mHeight, right = -1, bottom = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Coverage(alone, mWidth, x, y) > kInkCoverage)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {float(left), float(top), float(right + 1), float(bottom + 1)};
}

// Per column along the text, which runs across or, turned, down: pixels of
// odd ground, and pixels of core ink that show or are hidden.
cLegibilityProbe::cAlong cLegibilityProbe::CountAlong(cText& text, const cFrames& frames) const
{
    const int left = int(text.ink.xMin), top = int(text.ink.yMin);
    const int right = int(text.ink.xMax), bottom = int(text.ink.yMax);
    std::vector<uint32_t> grounds;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            grounds.push_back(PixelAt(frames.ground, mWidth, x, y));
    const uint32_t own = MedianByLuminance(grounds);

    const bool across = right - left >= bottom - top;
    const size_t length = size_t(across ? right - left : bottom - top);
    cAlong along = {std::vector<int>(length, 0), std::vector<int>(length, 0), std::vector<int>(length, 0),
                    across ? bottom - top : right - left};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const size_t at = size_t(across ? x - left : y - top);
            const uint32_t under = PixelAt(frames.ground, mWidth, x, y);
            const bool odd = Difference(under, own) > kOddGround;
            along.odd[at] += odd;
            text.crossing += odd;
            const int core = Coverage(frames.alone, mWidth, x, y);
            if (core < kCoreCoverage)
                continue;
            const uint32_t inked = (text.colour & 0x00ffffffu) | uint32_t(Channel(text.colour, 3) * core / 255) << 24;
            if (Difference(Blend(inked, under), under) < kClearInk)
                continue;
            ++text.inkToShow;
            const bool hidden = Difference(PixelAt(frames.withText, mWidth, x, y), under) <= kInkDifference;
            text.inkCovered += hidden;
            (hidden ? along.covered : along.shown)[at] += 1;
        }
    return along;
}

// A column is cut when its ink is all hidden or its ground mostly not the
// text's, kept when ink shows on the text's ground, and tells nothing when
// it holds no ink (between letters). Cut columns at the start or end,
// before any kept one, are cut off there; the rest crosses the text.
void cLegibilityProbe::FindCutEnds(cText& text, const cAlong& along)
{
    const int length = int(along.odd.size());
    const auto cut = [&](int at) {
        const size_t i = size_t(at);
        return (along.covered[i] > 0 && along.shown[i] == 0) || 2 * along.odd[i] >= along.thickness;
    };
    const auto kept = [&](int at) { return along.shown[size_t(at)] > 0 && !cut(at); };
    for (int at = 0; at < length && !kept(at); ++at)
        if (cut(at))
            text.cutLeft = at + 1;
    for (int at = length - 1; at >= text.cutLeft && !kept(at); --at)
        if (cut(at))
            text.cutRight = length - at;
    // A text crossed from end to end has no end cut off.
    if (2 * (text.cutLeft + text.cutRight) >= length)
        text.cutLeft = text.cutRight = 0;
    for (int at = text.cutLeft; at < length - text.cutRight; ++at)
        text.crossingInside += along.odd[size_t(at)] + along.covered[size_t(at)];
}

// Where the boxes of texts in other colours overlap, a pixel counts as this
// text's ink only when it lies clearly nearer a mix of the ground and this
// text's colour than of the other's. Texts of one colour cannot be told
// apart: a pixel in both counts for both.
bool cLegibilityProbe::IsInkOfAnother(const cText& text, int x, int y, uint32_t seen, uint32_t under) const
{
    const cVector2 point = {float(x) + 0.5f, float(y) + 0.5f};
    const uint32_t mine = Blend(text.colour, under);
    const double own = OffBlend(seen, under, mine);
    for (const cText& other : mTexts)
    {
        if (&other == &text || !other.box.Contains(point))
            continue;
        const uint32_t theirs = Blend(other.colour, under);
        if (Difference(mine, theirs) > kAlikeColours && OffBlend(seen, under, theirs) <= own + kInkDifference)
            return true;
    }
    return false;
}

std::string cLegibilityProbe::Faults(double minimumContrast, float smallestCapital,
                                     const std::vector<cRect>& exempt) const
{
    std::string faults;
    for (const cText& text : mTexts)
    {
        const cVector2 centre = Centre(text.box);
        const bool excused =
            std::any_of(exempt.begin(), exempt.end(), [&](const cRect& r) { return r.Contains(centre); });
        const bool dimmed = Channel(text.colour, 3) < kDimmedAlpha;
        const bool readable = dimmed || text.contrast >= minimumContrast;
        if (text.hidden || excused || (readable && text.capital >= smallestCapital))
            continue;
        char line[256];
        std::snprintf(line, sizeof(line),
                      "\"%s\" at %.0f,%.0f: capital %.0f px, (%d, %d, %d, %d) on (%d, %d, %d) = %.2f:1\n",
                      text.text.c_str(), text.box.xMin, text.box.yMin, text.capital, Channel(text.colour, 0),
                      Channel(text.colour, 1), Channel(text.colour, 2), Channel(text.colour, 3),
                      Channel(text.ground, 0), Channel(text.ground, 1), Channel(text.ground, 2), text.contrast);
        faults += line;
    }
    return faults;
}

std::string cLegibilityProbe::DimTextsIn(const cRect& rect, double minimumContrast) const
{
    std::string faults;
    for (const cText& text : mTexts)
    {
        if (text.hidden || !rect.Contains(Centre(text.box)) || text.contrast >= minimumContrast)
            continue;
        char line[256];
        std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f: (%d, %d, %d, %d) on (%d, %d, %d) = %.2f:1\n",
                      text.text.c_str(), text.box.xMin, text.box.yMin, Channel(text.colour, 0), Channel(text.colour, 1),
                      Channel(text.colour, 2), Channel(text.colour, 3), Channel(text.ground, 0),
                      Channel(text.ground, 1), Channel(text.ground, 2), text.contrast);
        faults += line;
    }
    return faults;
}

const cLegibilityProbe::cText* cLegibilityProbe::SmallestText() const
{
    const cText* smallest = nullptr;
    for (const cText& text : mTexts)
        if (!text.hidden && (!smallest || text.capital < smallest->capital))
            smallest = &text;
    return smallest;
}

std::string cLegibilityProbe::OverlappingTexts() const
{
    std::string overlaps;
    for (size_t i = 0; i < mTexts.size(); ++i)
        for (size_t j = i + 1; j < mTexts.size(); ++j)
        {
            const cText& a = mTexts[i];
            const cText& b = mTexts[j];
            if (a.hidden || b.hidden)
                continue;
            const float across = std::min(a.box.xMax, b.box.xMax) - std::max(a.box.xMin, b.box.xMin);
            const float down = std::min(a.box.yMax, b.box.yMax) - std::max(a.box.yMin, b.box.yMin);
            char line[256];
            if (across > 1.0f && down > 1.0f)
            {
                std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f over \"%s\" at %.0f,%.0f\n", a.text.c_str(),
                              a.box.xMin, a.box.yMin, b.text.c_str(), b.box.xMin, b.box.yMin);
                overlaps += line;
                continue;
            }
            // Side by side on one line, their inks a space apart at least.
            const float inkDown = std::min(a.ink.yMax, b.ink.yMax) - std::max(a.ink.yMin, b.ink.yMin);
            const float shorter = std::min(a.ink.yMax - a.ink.yMin, b.ink.yMax - b.ink.yMin);
            const float gap = std::max(b.ink.xMin - a.ink.xMax, a.ink.xMin - b.ink.xMax);
            if (shorter <= 0.0f || 2.0f * inkDown < shorter || gap >= kLeastTextGap)
                continue;
            std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f runs into \"%s\" at %.0f,%.0f: %.0f px apart\n",
                          a.text.c_str(), a.box.xMin, a.box.yMin, b.text.c_str(), b.box.xMin, b.box.yMin,
                          std::max(gap, 0.0f));
            overlaps += line;
        }
    return overlaps;
}

std::string cLegibilityProbe::CrossedTexts() const
{
    std::string crossed;
    for (const cText& text : mTexts)
    {
        if (text.hidden || text.crossingInside < kLeastCrossing)
            continue;
        char line[256];
        std::snprintf(line, sizeof(line),
                      "\"%s\" at %.0f,%.0f: crossed by a line or a frame, %d px of its ink's box (%d of %d px of "
                      "its ink hidden)\n",
                      text.text.c_str(), text.box.xMin, text.box.yMin, text.crossingInside, text.inkCovered,
                      text.inkToShow);
        crossed += line;
    }
    return crossed;
}

std::string cLegibilityProbe::CutTexts() const
{
    std::string cut;
    for (const cText& text : mTexts)
    {
        if (text.hidden || std::max(text.cutLeft, text.cutRight) < kLeastCut)
            continue;
        const bool atEnd = text.cutRight >= text.cutLeft;
        char line[256];
        std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f: its %s cut off at its panel's edge, %d px\n",
                      text.text.c_str(), text.box.xMin, text.box.yMin, atEnd ? "end" : "start",
                      atEnd ? text.cutRight : text.cutLeft);
        cut += line;
    }
    return cut;
}

std::string cLegibilityProbe::ShortenedTexts() const
{
    std::string shortened;
    for (const cText& text : mTexts)
    {
        if (text.hidden || !IsShortened(text.text))
            continue;
        char line[256];
        std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f: shortened to fit\n", text.text.c_str(), text.box.xMin,
                      text.box.yMin);
        shortened += line;
    }
    return shortened;
}

std::string cLegibilityProbe::TextsAcrossEdgeOf(const cRect& rect) const
{
    std::string across;
    for (const cText& text : mTexts)
    {
        const cRect& ink = text.ink;
        if (text.hidden || ink.xMax <= ink.xMin)
            continue;
        const bool meets = ink.xMin < rect.xMax && ink.xMax > rect.xMin && ink.yMin < rect.yMax && ink.yMax > rect.yMin;
        const bool inside = ink.xMin >= rect.xMin && ink.xMax <= rect.xMax && ink.yMin >= rect.yMin &&
                            ink.yMax <= rect.yMax;
        if (!meets || inside)
            continue;
        char line[256];
        std::snprintf(line, sizeof(line), "\"%s\" at %.0f,%.0f: runs across the edge of %.0f,%.0f-%.0f,%.0f\n",
                      text.text.c_str(), text.box.xMin, text.box.yMin, rect.xMin, rect.yMin, rect.xMax, rect.yMax);
        across += line;
    }
    return across;
}
