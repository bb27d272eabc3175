/*
 * Colour-word arithmetic on 0xAARRGGBB words. ByteOf takes one byte out of a word. The per-byte
 * operations pass CombineBytes a lambda, which it evaluates at shifts 0, 8, 16 and 24; it adds
 * each result back at its own byte position. The 16-bit widenings scale each 5- or 6-bit channel
 * to 0..255 with truncating integer division.
 */
#include "graphic/ColorWords.h"

namespace KZ::Graphic {

namespace {

uint32_t ByteOf(uint32_t word, int shift)
{
    return (word >> shift) & 0xFF;
}

// Sums per-byte results at their byte positions. The results are 64-bit so that
// out-of-range weights overflow into the neighbours, as the 32-bit arithmetic does,
// without undefined behaviour.
template <typename PerByte>
uint32_t CombineBytes(PerByte perByte)
{
    uint64_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum += static_cast<uint64_t>(perByte(shift)) << shift;
    return static_cast<uint32_t>(sum);
}

} // namespace

void SplitRGB(uint32_t colour, int& r, int& g, int& b)
{
    r = static_cast<int>(ByteOf(colour, 16));
    g = static_cast<int>(ByteOf(colour, 8));
    b = static_cast<int>(ByteOf(colour, 0));
}

uint32_t ScaleColor(uint32_t colour, uint32_t percent)
{
    int r, g, b;
    SplitRGB(colour, r, g, b);
    auto scale = [percent](int channel) {
        // Channels are capped but the top byte is not scaled: channel 200 at percent 150 gives
        // 300, stored as 255.
        uint32_t v = static_cast<uint32_t>(channel) * percent / 100;
        return v > 255 ? 255u : v;
    };
    return (colour & 0xFF000000u) | scale(r) << 16 | scale(g) << 8 | scale(b);
}

uint32_t MixColors(uint32_t a, uint32_t b, int percent)
{
    return CombineBytes([&](int shift) {
        // Example for one byte: percent 25, a 200 and b 100 give (75 x 200 + 25 x 100) / 100 =
        // 175. A percent above 100 can push a byte past 255, and the excess carries into the byte
        // above.
        return (int64_t(100 - int64_t(percent)) * ByteOf(a, shift) + int64_t(percent) * ByteOf(b, shift)) / 100;
    });
}

uint32_t RGB555ToRGB(uint32_t word)
{
    // Each 5-bit value v becomes v x 255 / 31, truncated: 31 gives 255 and 16 gives 131.
    uint32_t r = ((word >> 10) & 0x1F) * 255 / 31;
    uint32_t g = ((word >> 5) & 0x1F) * 255 / 31;
    uint32_t b = (word & 0x1F) * 255 / 31;
    return r << 16 | g << 8 | b;
}

uint32_t RGB565ToRGB(uint32_t word)
{
    uint32_t r = ((word >> 11) & 0x1F) * 255 / 31;
    uint32_t g = ((word >> 5) & 0x3F) * 255 / 63;
    uint32_t b = (word & 0x1F) * 255 / 31;
    return r << 16 | g << 8 | b;
}

uint32_t BlendColors(uint32_t a, uint32_t b, int alpha)
{
    // The early returns skip the division. Example for one byte: alpha 128 with a 255 and b 0
    // gives 255 x 128 / 255 = 128.
    if (a == b || alpha == 0)
        return b;
    if (alpha == 255)
        return a;
    return CombineBytes([&](int shift) {
        return (int64_t(ByteOf(a, shift)) * alpha + int64_t(ByteOf(b, shift)) * (255 - int64_t(alpha))) / 255;
    });
}

uint32_t ModulateColor(uint32_t a, uint32_t b)
{
    // Apart from the all-ones identity, each byte is multiplied, the alpha byte included: 0x80 x
    // 0x80 / 255 = 64.
    if (b == 0xFFFFFFFFu)
        return a;
    if (a == 0xFFFFFFFFu)
        return b;
    return CombineBytes([&](int shift) { return int64_t(ByteOf(a, shift) * ByteOf(b, shift) / 255); });
}

uint32_t AddColorsSaturated(uint32_t a, uint32_t b)
{
    return CombineBytes([&](int shift) {
        // Two bytes can sum to 510. Capping the sum at 0xFF keeps it out of the neighbouring byte:
        // 0xC0 + 0x80 gives 0xFF.
        const uint32_t sum = ByteOf(a, shift) + ByteOf(b, shift);
        return sum > 0xFF ? 0xFFu : sum;
    });
}

} // namespace KZ::Graphic
