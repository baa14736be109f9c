#pragma once

#include <cstdlib>

#include "TrialPage.h"

// The editor pages the trials open, as the desktop layout of a 1024 x 768
// window draws them. The song page's two rolls: the song roll's track
// headers, grey, down its left edge; the piano roll's key strip, white keys
// and all, where the headers were; a column through both tells one from
// the other. The synthesizer's editor: its preset band, light grey, above,
// and its keyboard's white keys across the bottom.
namespace EditorPages
{
constexpr int kKeyStripX = 40, kHeaderX = 60, kTop = 70, kBottom = 690, kStep = 10;
constexpr int kBandX = 580, kBandY = 56, kKeyboardY = 720, kKeyboardRight = 1020, kKeyPitch = 20;

inline bool IsWhite(const cRGB& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
inline bool IsHeaderGrey(const cRGB& c)
{
    return c.r >= 100 && c.r <= 170 && std::abs(c.r - c.g) < 8 && std::abs(c.r - c.b) < 8;
}
// The samples down the column that pass the test.
template <class F>
int CountDown(const cScreenshot& shot, int x, F&& test)
{
    int count = 0;
    for (int y = kTop; y < kBottom; y += kStep)
        count += test(shot.At(x, y)) ? 1 : 0;
    return count;
}
// 62 samples, about 52 of them white on the strip.
inline bool ShowsKeyStrip(const cScreenshot& shot) { return CountDown(shot, kKeyStripX, IsWhite) > 30; }
// Two rows of headers at least: the song may be scrolled to its last track.
inline bool ShowsTrackHeaders(const cScreenshot& shot) { return CountDown(shot, kHeaderX, IsHeaderGrey) > 20; }
// 51 samples across, nearly all of them white keys.
inline bool ShowsSynthKeyboard(const cScreenshot& shot)
{
    int white = 0;
    for (int x = 10; x < kKeyboardRight; x += kKeyPitch)
        white += IsWhite(shot.At(x, kKeyboardY)) ? 1 : 0;
    return white > 40;
}
} // namespace EditorPages

inline cTrialPage SongRollPage()
{
    return {"the song roll (its track headers)", [](const cScreenshot& shot) {
                return EditorPages::ShowsTrackHeaders(shot) && !EditorPages::ShowsKeyStrip(shot);
            }};
}
inline cTrialPage PianoRollPage()
{
    return {"the piano roll (its key strip)", [](const cScreenshot& shot) {
                return EditorPages::ShowsKeyStrip(shot) && !EditorPages::ShowsTrackHeaders(shot);
            }};
}
inline cTrialPage SynthEditorPage()
{
    return {"the synthesizer's editor (its preset band and keyboard)", [](const cScreenshot& shot) {
                const cRGB band = shot.At(EditorPages::kBandX, EditorPages::kBandY);
                return EditorPages::ShowsSynthKeyboard(shot) && band.r > 180 && band.r == band.g && band.g == band.b;
            }};
}
