// Single pixels: clipped and direct puts and reads, the alpha put, and the callers of the
// table's single-pixel and stretch entries.

#include "core/Log.h"
#include "graphic/AreaCopy.h"
#include "graphic/PixelTraits.h"

namespace KZ::Graphic {

// The colour word is mapped to the depth's native value before the table routine writes it.
// Nothing is written when the descriptor cannot draw, when the point lies outside the clip
// rectangle, or when the depth has no putPixel routine.
void ContextDescriptor::PutPixel(int32_t x, int32_t y, uint32_t colour)
{
    if (CanDraw() && InsideClip(x, y) && m_routines.putPixel != nullptr)
        m_routines.putPixel(*this, x, y, MapColor(colour));
}

// Skips CanDraw and the clip test, so the caller must keep x and y inside the pixels;
// PutPixelAlpha calls it only after its own clip test.
void ContextDescriptor::PutPixelNoClip(int32_t x, int32_t y, uint32_t colour)
{
    if (HasPixels() && m_routines.putPixel != nullptr)
        m_routines.putPixel(*this, x, y, MapColor(colour));
}

uint32_t ContextDescriptor::GetPixel(int32_t x, int32_t y) const
{
    if (CanDraw() && InsideClip(x, y) && m_routines.getPixelRGB != nullptr)
        return m_routines.getPixelRGB(*this, x, y);
    // 0 is also the colour word of black, so a caller cannot tell a refused read from a black
    // pixel.
    return 0;
}

void ContextDescriptor::PutDirectPixel(int32_t x, int32_t y, uint32_t value)
{
    // Bounds here are the full width and height, not the clip, and the value is raw: it is never
    // passed through MapColor.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_data == nullptr)
        return;
    uint8_t* row = RowAt(y);
    // Depths 15 and 16 share the 16-bit store; a depth outside the pixel list is logged and left
    // unwritten.
    if (!WithStore(m_depth, [&](auto store) { decltype(store)::Write(row, x, value); }))
        LogMessage("ContextDescriptor::PutDirectPixel unsupported depth %d", m_depth);
}

uint32_t ContextDescriptor::GetDirectPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_data == nullptr)
        return 0;
    const uint8_t* row = RowAt(y);
    uint32_t v = 0;
    if (!WithStore(m_depth, [&](auto store) { v = decltype(store)::Read(row, x); }))
        LogMessage("ContextDescriptor::GetDirectPixel unsupported depth %d", m_depth);
    return v;
}

void ContextDescriptor::CopyPixel(uint8_t* dst, const uint8_t* src) const
{
    if (m_routines.copyPixel != nullptr)
        m_routines.copyPixel(dst, src);
}

void ContextDescriptor::BlendPixel(uint8_t* dst, const uint8_t* src, int32_t alpha) const
{
    if (m_routines.blendPixel != nullptr)
        m_routines.blendPixel(dst, src, alpha);
}

void ContextDescriptor::MaskedCopyPixel(uint8_t* dst, const uint8_t* src, const uint8_t* mask) const
{
    if (m_routines.maskedCopyPixel != nullptr)
        m_routines.maskedCopyPixel(dst, src, mask);
}

void ContextDescriptor::PutPixelAlpha(int32_t x, int32_t y, uint32_t colour, int32_t alpha)
{
    if (!CanDraw() || !InsideClip(x, y))
        return;
    // Full or higher alpha is a plain put with no read-back, and alpha of 0 or less leaves the
    // pixel unchanged.
    if (alpha >= 255) {
        PutPixelNoClip(x, y, colour);
        return;
    }
    if (alpha <= 0)
        return;
    // old + floor((new - old) x alpha / 256): the shift of the signed product rounds down.
    const uint32_t old = GetPixel(x, y);
    uint32_t result = 0;
    // Example: old 0x40, new 0xC0, alpha 128 gives 0x40 + (128 x 128 >> 8) = 0x80. With old 255,
    // new 0 and alpha 1, the result is 255 + (-255 >> 8) = 254, so each channel stays between old
    // and new.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t o = static_cast<int32_t>(old >> shift & 0xFF);
        const int32_t n = static_cast<int32_t>(colour >> shift & 0xFF);
        result |= static_cast<uint32_t>(o + ((n - o) * alpha >> 8)) << shift;
    }
    // PutPixel maps the blended word to the native value and repeats the clip test.
    PutPixel(x, y, result);
}

void ContextDescriptor::StretchAlphaChannel(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                                            int32_t dw, int32_t dh, int32_t alpha, ContextDescriptor* mask,
                                            ContextDescriptor* dst)
{
    // A depth whose table has no stretch routine does nothing; mask and dst are handed on as
    // given.
    if (m_routines.stretchAlphaChannel != nullptr)
        m_routines.stretchAlphaChannel(*this, sx, sy, sw, sh, dx, dy, dw, dh, ClampAlpha(alpha, 32), mask, dst);
}

} // namespace KZ::Graphic
