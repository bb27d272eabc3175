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
// Inline: the 0..32 blend spreads two words per pixel.
constexpr uint32_t Spread555(uint32_t word)
{
    return ((word & 0x7C00) << 10) + ((word & 0x3E0) << 5) + (word & 0x1F);
}
constexpr uint32_t Spread565(uint32_t word)
{
    return ((word & 0xF800) << 9) + ((word & 0x7C0) << 4) + (word & 0x1F);
}
// 0x00RRGGBB to a 5-5-5 (or 5-6-5) word: the top bits of each channel, bit 15 of 5-5-5 0.
constexpr uint32_t PackRGB555(uint32_t rgb)
{
    return (rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F);
}
constexpr uint32_t PackRGB565(uint32_t rgb)
{
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
}
// 16-bit words between the two layouts: green widened as (g x 63 + 15) / 31 (bit 15 of
// the 5-5-5 word dropped), or its lowest bit dropped.
constexpr uint32_t Repack555To565(uint32_t word)
{
    return (word & 0x7C00) << 1 | ((word >> 5 & 0x1F) * 63 + 15) / 31 << 5 | (word & 0x1F);
}
constexpr uint32_t Repack565To555(uint32_t word)
{
    return (word & 0xF800) >> 1 | (word & 0x7C0) >> 1 | (word & 0x1F);
}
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
