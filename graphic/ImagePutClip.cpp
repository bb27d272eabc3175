// The clip, the page lock and the mask size check that every page operation of Image uses.
#include "graphic/DirectXPage.h"
#include "graphic/ImagePutInternal.h"

#include <algorithm>

namespace KZ::Graphic::PutDetail {

PageLock::PageLock(GFXPage& page) : m_page(page)
{
    // Only DirectXPage sets this flag: its pixels exist only while the back buffer is locked.
    if (page.GetSurfaceFlags() & kSurfaceLockRequired) {
        static_cast<DirectXPage&>(page).AcquireLock();
        m_locked = true;
    }
}

PageLock::~PageLock()
{
    if (m_locked)
        static_cast<DirectXPage&>(m_page).ReleaseLock();
}

bool ClipInclusive(int64_t x, int64_t y, int32_t w, int32_t h, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   Visible& out)
{
    // 64 bits: a position near the end of the int range must not wrap into view.
    const int64_t x0 = std::max<int64_t>(x, left), y0 = std::max<int64_t>(y, top);
    const int64_t x1 = std::min<int64_t>(x + w, int64_t(right) + 1), y1 = std::min<int64_t>(y + h, int64_t(bottom) + 1);
    if (x1 <= x0 || y1 <= y0)
        return false;
    out.x = static_cast<int32_t>(x0);
    out.y = static_cast<int32_t>(y0);
    out.offX = static_cast<int32_t>(x0 - x);
    out.offY = static_cast<int32_t>(y0 - y);
    out.w = static_cast<int32_t>(x1 - x0);
    out.h = static_cast<int32_t>(y1 - y0);
    return true;
}

PutArea MakeArea(const GFXPage& page, const Visible& visible)
{
    PutArea area;
    area.depth = page.GetDepth();
    area.pitch = page.GetPitch();
    area.offX = visible.offX;
    area.offY = visible.offY;
    area.w = visible.w;
    area.h = visible.h;
    // Below 8 bits the byte that holds the pixel: bits and nibbles are not shifted.
    const intptr_t column = area.depth == 1   ? visible.x / 8
                            : area.depth == 4 ? visible.x / 2
                                              : intptr_t(visible.x) * BytesPerPixel(area.depth);
    area.page = page.GetData() + intptr_t(visible.y) * area.pitch + column;
    return area;
}

bool MaskCovers(const Image& mask, const Image& image)
{
    return mask.GetWidth() >= image.GetWidth() && mask.GetHeight() >= image.GetHeight() &&
           mask.GetDataSize() >= uint32_t(image.GetWidth()) * image.GetHeight();
}

} // namespace KZ::Graphic::PutDetail
