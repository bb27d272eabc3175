#pragma once
// Pixel-format vocabulary: the format values, their bit counts, pixel and row sizes.

#include <cstdint>

namespace KZ::Graphic {

// Stored as a 32-bit signed value; 0 is no format and 10 is unused.
enum PixelFormat : int32_t
{
    PixelFormatNone = 0,
    Indexed8 = 1,
    ARGB1555 = 2,
    RGB555 = 3,
    RGB565 = 4,
    RGB888 = 5,
    XRGB8888 = 6,
    ARGB8888 = 7,
    Alpha8 = 8,
    ARGB4444 = 9,
    Indexed4 = 11,
    Indexed1 = 12,
    Indexed2 = 13,
};

// Bits of storage per pixel (RGB555 counts 16); 0 for unknown values.
int32_t PixelFormatBits(int32_t format);
// The depth under which descriptors and pages know a format (RGB555 counts 15).
int32_t PixelFormatDepth(int32_t format);
// True exactly for ARGB1555, ARGB8888, Alpha8 and ARGB4444.
bool PixelFormatHasAlpha(int32_t format);
// 1, 2, 4, 8, 15, 16, 24, 32 map to a format; any other depth to PixelFormatNone.
int32_t PixelFormatFromDepth(int32_t depth);
// 0 for formats below 8 bits, for 0, 10 and unknown values.
int32_t PixelFormatBytesPerPixel(int32_t format);
// Tight bytes of one row of width pixels; 0 for a width of 0 or less, for Indexed2
// (no row rule) and for unknown formats. 64 bits so that wide rows cannot wrap.
int64_t PixelFormatRowBytes(int32_t format, int64_t width);
// True for Indexed8, Indexed4, Indexed2 and Indexed1.
bool PixelFormatIsIndexed(int32_t format);
// Entries of the palette an indexed format indexes into (2 to the bits); 0 for the others.
uint32_t PixelFormatPaletteSize(int32_t format);
// Bits of storage per pixel of a depth (15 counts 16); 0 for depths without a format.
int32_t DepthBits(int32_t depth);

// The row rule of every depth and format: width (0 or more) pixels of bits each take whole
// bytes; DIBs and pages pad that to whole 32-bit words. Each caller keeps its integer width.
template <class T>
constexpr T RowBytesOfBits(T width, T bits)
{
    return (width * bits + 7) / 8;
}
template <class T>
constexpr T WordAlignedRowBytes(T rowBytes)
{
    return (rowBytes + 3) & ~T{3};
}

} // namespace KZ::Graphic
