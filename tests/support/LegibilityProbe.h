#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "render/FontHandle.h"
#include "render/TextBatch.h"

// What a user can read of a frame: every text drawn, its colour and size, and
// the ground under it, found by drawing the same frame again without its
// texts; and where each text's ink should lie, found by drawing the texts
// alone. The contrast is the ratio of relative luminances used for
// legibility, (lighter + 0.05) / (darker + 0.05), from 1 to 21; 4.5 reads.
class cLegibilityProbe : private cTextObserver
{
public:
    // The smallest capital a text may draw, in screen pixels, on every
    // layout: below 6 rows a capital with three bars (E, B, 4) has no clear
    // gap between them, and "4." reads "J.". docs/ARCHITECTURE.md says so.
    static constexpr float kSmallestCapital = 6.0f;

    struct cText
    {
        std::string text;
        cRect box;
        uint32_t colour;       // as the renderer's colours, 0xAABBGGRR
        float capital;         // the height of a capital as drawn, in screen pixels
        float baseline;        // where its capitals stand, down the screen: texts level in a row share it, whatever
                               // their letters reach above or below
        double contrast;       // against the ground under the text's ink
        uint32_t ground;       // the median ground colour under the ink
        bool hidden;           // drawn over or clipped away, so none of it shows
        int groundSpread;      // how far the ground's pixels under the box differ (summed red, green and blue):
                               // an icon or a line under a text shows here
        cRect ink;             // what its ink covers when drawn alone; empty when it has none
        int inkToShow;         // pixels of its ink that stand out from the ground enough to show
        int inkCovered;        // of those, the ones that do not: drawn over, or clipped away
        int crossing;          // pixels across the ink whose ground stands out from the text's: a line, a dot, a
                               // frame or an edge under the text
        int cutLeft, cutRight; // columns at either end of the ink where what is under or over it is
                               // mostly not the text's ground: its panel's edge, or a clip
        int crossingInside;    // the crossing and covered pixels between those ends
    };
    using tDraw = std::function<void()>;
    // The frame as RGBA bytes, top row first.
    using tRead = std::function<std::vector<uint8_t>()>;

    // Draws and reads a width x height frame twice, with and without its
    // texts, then draws the texts alone and reads that too.
    void Capture(int width, int height, const tDraw& draw, const tRead& read);

    const std::vector<cText>& Texts() const { return mTexts; }
    // One line per visible text below the contrast or whose capital is
    // smaller than the given height, but for texts centred in one of the
    // exempt rectangles; texts drawn at under half opacity are dimmed on
    // purpose and held only to the size. Empty when every text reads.
    std::string Faults(double minimumContrast, float smallestCapital = kSmallestCapital,
                       const std::vector<cRect>& exempt = {}) const;

    // One line per visible text centred in the rect below the contrast,
    // dimmed or not: for texts a user reads the screen by, however they are
    // drawn. Empty when every one reads.
    std::string DimTextsIn(const cRect& rect, double minimumContrast) const;

    // The visible text with the smallest capital, or null when none shows.
    const cText* SmallestText() const;

    // One line per pair of visible texts whose boxes overlap by more than a
    // pixel both ways, as where one is written over the other, or whose inks
    // on one line come closer than a space; empty when none.
    std::string OverlappingTexts() const;

    // One line per visible text crossed by a line, a dot or a frame: drawn
    // under its ink, or over part of it. Empty when none is.
    std::string CrossedTexts() const;

    // One line per visible text whose start or end is cut off, or runs off
    // its ground, at its panel's edge. Empty when none is.
    std::string CutTexts() const;

    // One line per visible text shortened to fit its place, with the ".." of
    // the shortening at its start, in its middle or at its end. Empty when
    // none is.
    std::string ShortenedTexts() const;

    // One line per visible text whose ink lies partly inside the rect and
    // partly outside it: a label half under a bar drawn over it. Empty when
    // none does.
    std::string TextsAcrossEdgeOf(const cRect& rect) const;

    static double Contrast(uint32_t a, uint32_t b);

private:
    // What drawing a text again alone takes.
    struct cRedraw
    {
        cVector2 origin;
        cMatrix44 view;
        cFontHandle font;
    };
    struct cFrames
    {
        std::vector<uint8_t> withText, ground, alone;
    };
    // Counts per column along a text's ink.
    struct cAlong
    {
        std::vector<int> odd, shown, covered;
        int thickness; // the ink's height, or width when turned
    };

    bool OnText(const cObservedText& observed) override;
    void DrawTextsAlone() const;
    void Measure(cText& text, const cFrames& frames) const;
    void MeasureInk(cText& text, const cFrames& frames) const;
    cRect InkBox(const cText& text, const std::vector<uint8_t>& alone) const;
    cAlong CountAlong(cText& text, const cFrames& frames) const;
    static void FindCutEnds(cText& text, const cAlong& along);
    bool IsInkOfAnother(const cText& text, int x, int y, uint32_t seen, uint32_t under) const;

    std::vector<cText> mTexts;
    std::vector<cRedraw> mRedraws;
    bool mRecording = false;
    int mWidth = 0;
    int mHeight = 0;
};
