// Image::GetImage and GetNewImage: a page rectangle of the image's size copied into it.
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"

#include <cstring>

namespace KZ::Graphic {

using namespace PutDetail;

Image::GetResult Image::CopyFromPage(GFXPage* page, int32_t x, int32_t y)
{
    if (!page)
        return GetResult::Failed;
    if (!m_pData)
        return GetResult::NothingOverlaps; // an empty image covers no page pixel
    // The pixels are about to be replaced, so the two 16-bit forms only change their label.
    if ((m_depth == 15 && page->GetDepth() == 16) || (m_depth == 16 && page->GetDepth() == 15))
        m_depth = page->GetDepth();
    if (m_depth != page->GetDepth()) {
        LogMessage("Image::GetImage Depth %u is not equal to actual screen.", unsigned(m_depth));
        return GetResult::Failed;
    }
    // The page's bounds, not its clip rectangle.
    Visible visible;
    if (!ClipInclusive(x, y, m_width, m_height, 0, 0, page->GetWidth() - 1, page->GetHeight() - 1, visible))
        return GetResult::NothingOverlaps;
    PageLock lock(*page);
    if (!lock.HasPixels()) {
        LogMessage("Fehler: Image.GetImage No page memory (lock failed).");
        return GetResult::Failed;
    }
    const PutArea area = MakeArea(*page, visible);
    const intptr_t bpp = GetFaktor(m_depth), stride = bpp * m_width;
    uint8_t* target = m_pData + area.offY * stride + area.offX * bpp;
    for (int32_t row = 0; row < area.h; ++row)
        std::memcpy(target + row * stride, area.page + row * area.pitch, size_t(area.w) * bpp);
    return GetResult::Copied;
}

bool Image::GetImage(GFXPage* page, int32_t x, int32_t y)
{
    return CopyFromPage(page, x, y) == GetResult::Copied;
}

bool Image::GetNewImage(GFXPage* page, int32_t x, int32_t y, uint16_t width, uint16_t height)
{
    if (!page) {
        LogMessage("Fehler: Image.GetNewImage No ActualPage.");
        return false;
    }
    if (!Create(width, height, page->GetDepth(), 0, 0))
        return false;
    // A rectangle beside the page still gives the new (cleared) image.
    return CopyFromPage(page, x, y) != GetResult::Failed;
}

} // namespace KZ::Graphic
