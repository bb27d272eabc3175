#pragma once
// Colour words (0x00RRGGBB, or 0xAARRGGBB where alpha is carried): split, scale, mix,
// blend, modulate, add, and the widening and spreading of 16-bit pixels. The rounding is
// exact: the pixel readers and blits depend on it.

#include <cstdint>

namespace KZ::Graphic {

// r = bits 23-16, g = bits 15-8, b = bits 7-0.
void SplitRGB(uint32_t colour, int& r, int& g, int& b);
// Red, green and blue times percent / 100, capped at 255; the top byte is kept.
uint32_t ScaleColor(uint32_t colour, uint32_t percent);
// Per byte ((100 - percent) x a + percent x b) / 100; percent within 0..100.
uint32_t MixColors(uint32_t a, uint32_t b, int percent);
// 5-5-5 (or 5-6-5) word to the spread form: red at bits 24-20, green 14-10, blue 4-0.
uint32_t Spread555(uint32_t word);
uint32_t Spread565(uint32_t word);
// Channels widened to 8 bits (v x 255 / 31, green of 5-6-5 v x 255 / 63); top byte 0.
uint32_t RGB555ToRGB(uint32_t word);
uint32_t RGB565ToRGB(uint32_t word);
// a put over b with alpha 0..255 (0 gives b, 255 gives a); the top byte is blended too.
uint32_t BlendColors(uint32_t a, uint32_t b, int alpha);
// Per byte a x b / 255; 0xFFFFFFFF on either side means no modulation.
uint32_t ModulateColor(uint32_t a, uint32_t b);
// Per byte min(255, a + b), the top byte included: the additive copies' sum.
uint32_t AddColorsSaturated(uint32_t a, uint32_t b);

} // namespace KZ::Graphic
