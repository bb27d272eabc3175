/*
 * Writes the repeated pixel value through Store16 and Store32, so destinations need no alignment;
 * the 24-bit fill writes four pixels with three word stores.
 */
#include "graphic/SpanFill.h"

#include "graphic/ImageDataAccess.h"

namespace KZ::Graphic {

void FillPixels16(void* dest, size_t byteCount, uint32_t value)
{
    auto* p = static_cast<unsigned char*>(dest);
    // An odd byteCount leaves its last byte unwritten.
    for (size_t n = byteCount / 2; n > 0; --n, p += 2)
        Store16(p, value);
}

void FillPixels24(void* dest, size_t byteCount, uint32_t value)
{
    auto* p = static_cast<unsigned char*>(dest);
    const unsigned char b = value & 0xFF, g = (value >> 8) & 0xFF, r = (value >> 16) & 0xFF;
    // Four pixels B G R B | G R B G | R B G R as three little-endian words.
    const uint32_t w0 = b | g << 8 | r << 16 | uint32_t(b) << 24;
    const uint32_t w1 = g | r << 8 | b << 16 | uint32_t(g) << 24;
    const uint32_t w2 = r | b << 8 | g << 16 | uint32_t(r) << 24;
    size_t left = byteCount;
    for (; left >= 12; left -= 12, p += 12) {
        Store32(p, w0);
        Store32(p + 4, w1);
        Store32(p + 8, w2);
    }
    // The tail writes the remaining whole pixels: byteCount 20 gives one 12-byte pass and two
    // pixels, and leaves 2 bytes untouched.
    for (; left >= 3; left -= 3, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
}

void FillPixels32(void* dest, size_t byteCount, uint32_t value)
{
    auto* p = static_cast<unsigned char*>(dest);
    for (size_t n = byteCount / 4; n > 0; --n, p += 4)
        Store32(p, value);
}

} // namespace KZ::Graphic
