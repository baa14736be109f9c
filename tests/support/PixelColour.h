#pragma once

#include <cstdint>

// The channels of a pixel read with cOffscreenGL::PixelAt (0xAABBGGRR), for
// tests that check what a picture shows.
inline int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xff); }
inline int Red(uint32_t colour) { return Channel(colour, 0); }
inline int Green(uint32_t colour) { return Channel(colour, 8); }
inline int Blue(uint32_t colour) { return Channel(colour, 16); }
inline int Brightness(uint32_t colour) { return Red(colour) + Green(colour) + Blue(colour); }
// How far blue stands above red: the lit and selected faces of the house style.
inline int Blueness(uint32_t colour) { return Blue(colour) - Red(colour); }
