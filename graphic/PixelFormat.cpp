/*
 * Every size answer here starts from the bit count that PixelFormatBits gives each format: bytes
 * per pixel, row bytes, palette size and depth all derive from it. PixelFormatFromDepth goes the
 * other way, so DepthBits is the storage bits of a depth reached through its format. The depth map
 * is not an inverse for alpha formats: ARGB8888 has depth 32, but depth 32 maps back to XRGB8888,
 * and depth 16 to RGB565.
 */
#include "graphic/PixelFormat.h"

namespace KZ::Graphic {

int32_t PixelFormatBits(int32_t format)
{
    switch (format) {
    case Indexed8:
    case Alpha8:
        return 8;
    case ARGB1555:
    case RGB555:
    case RGB565:
    case ARGB4444:
        return 16;
    case RGB888:
        return 24;
    case XRGB8888:
    case ARGB8888:
        return 32;
    case Indexed4:
        return 4;
    case Indexed1:
        return 1;
    case Indexed2:
        return 2;
    default:
        return 0;
    }
}

int32_t PixelFormatDepth(int32_t format)
{
    return format == RGB555 ? 15 : PixelFormatBits(format);
}

bool PixelFormatHasAlpha(int32_t format)
{
    return format == ARGB1555 || format == ARGB8888 || format == Alpha8 || format == ARGB4444;
}

int32_t PixelFormatFromDepth(int32_t depth)
{
    switch (depth) {
    case 1:
        return Indexed1;
    case 2:
        return Indexed2;
    case 4:
        return Indexed4;
    case 8:
        return Indexed8;
    case 15:
        return RGB555;
    case 16:
        return RGB565;
    case 24:
        return RGB888;
    case 32:
        return XRGB8888;
    default:
        return PixelFormatNone;
    }
}

int32_t PixelFormatBytesPerPixel(int32_t format)
{
    int32_t bits = PixelFormatBits(format);
    // Formats of 8 to 32 bits are whole bytes, so the division drops nothing: RGB888's 24 bits
    // give 3.
    return bits >= 8 ? bits / 8 : 0;
}

int64_t PixelFormatRowBytes(int32_t format, int64_t width)
{
    if (width <= 0 || format == Indexed2)
        return 0;
    // Example: Indexed4 at width 5 gives (5 x 4 + 7) / 8 = 3 bytes, the last half used.
    return RowBytesOfBits<int64_t>(width, PixelFormatBits(format));
}

int32_t DepthBits(int32_t depth)
{
    return PixelFormatBits(PixelFormatFromDepth(depth));
}

bool PixelFormatIsIndexed(int32_t format)
{
    return format == Indexed8 || format == Indexed4 || format == Indexed2 || format == Indexed1;
}

uint32_t PixelFormatPaletteSize(int32_t format)
{
    // Indexed4 gives 1 << 4 = 16 entries and Indexed8 gives 256.
    return PixelFormatIsIndexed(format) ? 1u << PixelFormatBits(format) : 0;
}

} // namespace KZ::Graphic
