#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Screenshot.h"

// Reads the line the status bar's screen shows in a trial's screenshot, as
// one of the lines the trial expects there. Each line is drawn beforehand
// in the bar's font for the device class, offscreen, white on black, which
// gives the share of the text's colour each pixel takes; the program draws
// the line in the screen's colour over its flat dark ground, so a pixel's
// share is how far its blue stands above its red, of the colour's. A shot
// reads as the longest line whose shares lie, pixel by pixel, where the
// shot's do, from the screen's first one; the screen's grey frame has none.
// Under a shade nothing reads. Main thread; made before the program is
// started, as it draws with the test program's own OpenGL.
class cBarReader
{
public:
    struct sArea
    {
        int x, y, width, height;
    };
    // The lines the bar may show, and where the screen lies in the window.
    cBarReader(int32_t deviceClass, const sArea& screen, const std::vector<std::string>& lines);

    // Why no line can be read: no OpenGL, no font; empty when they can.
    const std::string& Error() const { return mError; }
    // The line the shot shows; "" where it shows none of them.
    std::string Read(const cScreenshot& shot) const;
    // The words of a text the bar showed in parts, as the parts say them:
    // each part's "..." where it goes on, and where it went on from, taken
    // away.
    static std::string Joined(const std::vector<std::string>& parts);

private:
    // A line's shares, from its first column and its line's top.
    struct sLine
    {
        std::string text;
        int width = 0, height = 0;
        // Its first inked row from its line's top.
        int top = 0;
        // The first share's column from where the line is drawn.
        int left = 0;
        std::vector<float> shares;
    };

    void Draw(const std::vector<std::string>& lines, int32_t deviceClass);
    bool Matches(const sLine& line, const cScreenshot& shot, int left, int top) const;
    static float ShareOf(const cRGB& pixel);

    sArea mScreen;
    std::vector<sLine> mLines;
    std::string mError;
    // Where the line's top lies in the window, found by the first read
    // that matches: a line stands at one height whatever it says.
    mutable int mTop = -1;
};
