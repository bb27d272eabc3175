// The run-list copies (encoding 2): the clipping they share; the plain copy's pixels come
// from the depth's routine, the modulated one's from the pixel calls.

#include "core/Log.h"
#include "graphic/ColorWords.h"
#include "graphic/RoutineTable.h"
#include "graphic/RunListWalk.h"

#include <windows.h>

namespace KZ::Graphic {

namespace {

// The bytes the list's GlobalAlloc block holds; 0 when the pointer is no such block.
size_t ListSize(const uint8_t* list)
{
    HGLOBAL block = GlobalHandle(list);
    return block != nullptr ? GlobalSize(block) : 0;
}

// The common clipping of the run-list copies; false when nothing is left to draw.
bool ClipRuns(ContextDescriptor& source, ContextDescriptor& dest, int32_t x, int32_t y, int32_t w, int32_t h,
              int32_t dx, int32_t dy, RunArea& area)
{
    area.r = {x, y, w, h, dx, dy};
    if (PrepareArea(source, &dest, FormatMatch::Skip, area.r) == nullptr)
        return false;
    area.sx = static_cast<int64_t>(area.r.x) - x;
    area.sy = static_cast<int64_t>(area.r.y) - y;
    return true;
}

} // namespace

void ContextDescriptor::CopyAreaCompressed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                           uint8_t** runList, ContextDescriptor* alphaSource, ContextDescriptor* dst)
{
    if (runList == nullptr || *runList == nullptr)
        return;
    ContextDescriptor* d = dst != nullptr ? dst : this;
    const int32_t from = m_format;
    if (!MatchFormat(*this, *d, FormatMatch::Silent)) {
        LogMessage("ContextDescriptor::CopyAreaCompressed Conversion from %d to %d failed", from, d->GetFormat());
        return;
    }
    RunArea area;
    if (!ClipRuns(*this, *d, x, y, w, h, dx, dy, area))
        return;
    // At 1 and 4 bits (0 bytes a pixel in the table) runs move nothing, as in the flipped copy.
    if (m_routines.copyRuns != nullptr)
        m_routines.copyRuns(*this, *runList, ListSize(*runList), area, alphaSource, *d);
}

void ContextDescriptor::CopyAreaCompressedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                                    uint8_t** runList, uint32_t modulation,
                                                    ContextDescriptor* alphaSource, ContextDescriptor* dst)
{
    if (modulation == 0xFFFFFFFFu) {
        CopyAreaCompressed(x, y, w, h, dx, dy, runList, alphaSource, dst);
        return;
    }
    if (runList == nullptr || *runList == nullptr || m_disabled != 0)
        return;
    ContextDescriptor* d = dst != nullptr ? dst : this;
    RunArea area;
    if (!ClipRuns(*this, *d, x, y, w, h, dx, dy, area))
        return;
    const AreaRect& r = area.r;
    WalkRuns(*runList, ListSize(*runList), area, m_width, [&](int32_t i, uint8_t type, int32_t pos, int32_t n) {
        if (type == kRunSkip)
            return;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t alpha =
                alphaSource != nullptr ? RunAlphaAt(*alphaSource, area.sx + pos + j, area.sy + i) : 255;
            const uint32_t colour = ModulateColor(modulation, GetPixel(r.x + pos + j, r.y + i));
            d->PutPixelAlpha(r.dx + pos + j, r.dy + i, colour, alpha);
        }
    });
}

} // namespace KZ::Graphic
