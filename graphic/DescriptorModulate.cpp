// The modulated area copy: every pixel multiplied by a colour on its way, through the
// clipped colour-word accessors so that the destination maps it to its own depth.

#include "graphic/AreaCopy.h"
#include "graphic/ColorWords.h"

namespace KZ::Graphic {

void ContextDescriptor::CopyAreaModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                          uint32_t modulation, ContextDescriptor* dst)
{
    if (modulation == 0xFFFFFFFFu) {
        CopyAreaOpaque(x, y, w, h, dx, dy, dst);
        return;
    }
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Skip, r);
    if (d == nullptr)
        return;
    for (int32_t i = 0; i < r.h; ++i)
        for (int32_t j = 0; j < r.w; ++j)
            d->PutPixel(r.dx + j, r.dy + i, ModulateColor(GetPixel(r.x + j, r.y + i), modulation));
}

} // namespace KZ::Graphic
