// The alpha area copies: constant alpha, constant alpha skipping a key, through an 8-bit
// mask (plain or modulated), and the fill of a colour through an 8-bit alpha map.

#include "graphic/ColorWords.h"
#include "graphic/DescriptorAlphaRoutines.h"
#include "graphic/MaskFits.h"

namespace KZ::Graphic {

void ContextDescriptor::CopyAreaAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                                      ContextDescriptor* dst)
{
    alpha = ClampAlpha(alpha);
    // Alpha 0 changes nothing, so it returns before any format check.
    if (alpha == 0)
        return;
    // With no destination the copy draws within this descriptor.
    ContextDescriptor* d = dst != nullptr ? dst : this;
    if (!MatchFormat(*this, *d, FormatMatch::Silent))
        return;
    // The routine of the depth tests the disabled flag and clips itself.
    if (m_routines.copyAreaAlpha != nullptr)
        m_routines.copyAreaAlpha(*this, x, y, w, h, dx, dy, alpha, d);
}

void ContextDescriptor::CopyAreaAlphaGeneric(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h,
                                             int32_t dx, int32_t dy, int32_t alpha, ContextDescriptor* dst)
{
    // This generic routine stands in a table entry whose contract makes it test the disabled flag
    // and clip by itself.
    ContextDescriptor* d = dst != nullptr ? dst : &self;
    if (!MatchFormat(self, *d, FormatMatch::Silent) || self.IsDisabled() != 0 || alpha == 0)
        return;
    if (alpha == 255) {
        // Full alpha is a plain copy, so it goes through the row routines instead of blending each
        // pixel.
        self.CopyAreaOpaque(x, y, w, h, dx, dy, d);
        return;
    }
    AreaRect r{x, y, w, h, dx, dy};
    // Formats were matched just above, so PrepareArea only cuts the rectangle.
    if (PrepareArea(self, d, FormatMatch::Skip, r) == nullptr)
        return;
    // Colour words through the clipped accessors: indexed destinations get the nearest index.
    for (int32_t i = 0; i < r.h; ++i)
        for (int32_t j = 0; j < r.w; ++j) {
            const uint32_t s = self.GetPixel(r.x + j, r.y + i);
            const uint32_t o = d->GetPixel(r.dx + j, r.dy + i);
            // The source and destination colour words are blended with the constant level.
            d->PutPixel(r.dx + j, r.dy + i, BlendColors(s, o, alpha));
        }
}

void ContextDescriptor::CopyAreaAlphaKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                           int32_t alpha, uint32_t key, ContextDescriptor* dst)
{
    alpha = ClampAlpha(alpha);
    AreaRect r{x, y, w, h, dx, dy};
    // The clip comes before the table routine because that routine indexes rows directly and
    // trusts the rectangle it is given.
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r);
    if (d == nullptr || alpha == 0 || m_routines.copyAreaAlphaKeyed == nullptr)
        return;
    m_routines.copyAreaAlphaKeyed(*this, r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, key, d);
}

void ContextDescriptor::CopyAreaAlphaMask(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                          int32_t alpha, ContextDescriptor* mask, ContextDescriptor* dst)
{
    alpha = ClampAlpha(alpha);
    // The mask is read at the source coordinates, so it is checked against this descriptor before
    // the area is cut.
    if (!MaskFits(*this, mask) || alpha == 0)
        return;
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r);
    if (d != nullptr && m_routines.copyAreaAlphaMask != nullptr)
        m_routines.copyAreaAlphaMask(*this, r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, mask, d);
}

void ContextDescriptor::CopyAreaAlphaMaskModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                                   int32_t alpha, uint32_t modulation, ContextDescriptor* mask,
                                                   ContextDescriptor* dst)
{
    // All ones modulates nothing, so the plain mask copy handles it.
    if (modulation == 0xFFFFFFFFu) {
        CopyAreaAlphaMask(x, y, w, h, dx, dy, alpha, mask, dst);
        return;
    }
    alpha = ClampAlpha(alpha);
    if (!MaskFits(*this, mask) || alpha == 0)
        return;
    AreaRect r{x, y, w, h, dx, dy};
    // This routine does no clipping of its own, so it receives the rectangle already cut.
    if (ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r))
        CopyAreaMaskedModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, modulation, mask, d);
}

void ContextDescriptor::CopyAreaMaskedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                                int32_t alpha, uint32_t modulation, ContextDescriptor* mask,
                                                ContextDescriptor* dst)
{
    ContextDescriptor* d = dst != nullptr ? dst : this;
    // Unlike the destination, a missing mask has no default, so nothing is drawn.
    if (mask == nullptr)
        return;
    alpha = ClampAlpha(alpha);
    // The mask only selects: the colour is put, its top byte scaled by the level.
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            // Only the low byte of the mask pixel is its level, and level 0 leaves the pixel
            // untouched.
            const uint32_t m = mask->GetDirectPixel(x + j, y + i) & 0xFF;
            if (m == 0)
                continue;
            // For example, mask 128 at alpha 128 gives 16384 / 255 = 64, while mask 255 at alpha
            // 128 gives 128.
            const uint32_t a = m * static_cast<uint32_t>(alpha) / 255;
            const uint32_t c = ModulateColor(GetPixel(x + j, y + i), modulation);
            // RGB is kept and only the top byte is scaled, so 0xFF at a = 128 becomes 255 * 128 /
            // 255 = 0x80.
            d->PutPixel(dx + j, dy + i, (c & 0x00FFFFFFu) | ((c >> 24) * a / 255) << 24);
        }
}

void ContextDescriptor::FillAlphaMap(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                     uint32_t colour, ContextDescriptor* dst)
{
    // Only an enabled 8-bit descriptor serves as the map, and a null destination is refused rather
    // than replaced by this one.
    if (dst == nullptr || m_depth != 8 || m_disabled != 0)
        return;
    AreaRect r{x, y, w, h, dx, dy};
    // The map and the destination differ in format by design, so PrepareArea only cuts the
    // rectangle.
    if (PrepareArea(*this, dst, FormatMatch::Skip, r) == nullptr)
        return;
    // WithPixel chooses the traits from the destination depth, and the routine receives the cut
    // rectangle r with the colour mapped to that depth.
    WithPixel(dst->GetDepth(), [&](auto px) {
        using Px = decltype(px);
        if constexpr (!Px::Indexed) // no fill below 15 bits
            AlphaRoutines<Px>::FillAlphaMap(*this, r.x, r.y, r.w, r.h, r.dx, r.dy, colour, *dst);
    });
}

} // namespace KZ::Graphic
