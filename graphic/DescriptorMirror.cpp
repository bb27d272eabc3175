// The mirrored copy (columns reversed) and the flipped copy (rows reversed). Both mirror
// the requested rectangle and then clip, so every pixel keeps its mirrored partner.

#include "graphic/AreaCopy.h"

#include <cstring>

namespace KZ::Graphic {

void ContextDescriptor::CopyAreaMirrored(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                         ContextDescriptor* dst)
{
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r, AreaMirror::Columns);
    if (d == nullptr || m_routines.copyPixel == nullptr)
        return;
    const int32_t bytes = GetBytesPerPixel(); // not 0: the small depths have no CopyPixelFn
    for (int32_t i = 0; i < r.h; ++i) {
        uint8_t* out = d->RowAt(r.dy + i) + static_cast<intptr_t>(r.dx) * bytes;
        const uint8_t* in = RowAt(r.y + i) + static_cast<intptr_t>(r.x + r.w - 1) * bytes;
        for (int32_t j = 0; j < r.w; ++j, out += bytes, in -= bytes)
            m_routines.copyPixel(out, in);
    }
}

void ContextDescriptor::CopyAreaFlipped(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                        ContextDescriptor* dst)
{
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r, AreaMirror::Rows);
    const int32_t bytes = GetBytesPerPixel(); // 0 below 8 bits: nothing to copy
    if (d == nullptr || bytes == 0)
        return;
    const size_t rowBytes = static_cast<size_t>(r.w) * static_cast<size_t>(bytes);
    for (int32_t i = 0; i < r.h; ++i)
        std::memmove(d->RowAt(r.dy + i) + static_cast<intptr_t>(r.dx) * bytes,
                     RowAt(r.y + r.h - 1 - i) + static_cast<intptr_t>(r.x) * bytes, rowBytes);
}

} // namespace KZ::Graphic
