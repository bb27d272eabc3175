// Image::PutImageReplaceColor: an 8-bit sprite drawn keyed, one index swapped for another.
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"

namespace KZ::Graphic {

using namespace PutDetail;

bool Image::PutImageReplaceColor(GFXPage* page, int32_t x, int32_t y, uint8_t from, uint8_t to)
{
    if (!page) {
        LogMessage("Image.PutImageReplaceColor: pPage = NULL");
        return false;
    }
    if (page->GetDepth() != m_depth)
        return false;
    Visible visible;
    if (!m_pData || !ClipInclusive(x, y, m_width, m_height, page->GetClipLeft(), page->GetClipTop(),
                                   page->GetClipRight(), page->GetClipBottom(), visible))
        return false;
    if (m_depth != 8)
        return true;
    // This operation does not lock: an unlocked DirectDraw page has no memory to draw into.
    if (!page->GetData()) {
        LogMessage("Fehler: Image.PutImageReplaceColor No page memory.");
        return false;
    }
    const PutArea area = MakeArea(*page, visible);
    const uint8_t key = static_cast<uint8_t>(m_colorKey);
    const uint8_t* source = m_pData + intptr_t(area.offY) * m_width + area.offX;
    for (int32_t row = 0; row < area.h; ++row) {
        uint8_t* target = area.page + row * area.pitch;
        const uint8_t* s = source + intptr_t(row) * m_width;
        for (int32_t i = 0; i < area.w; ++i)
            if (s[i] != key)
                target[i] = s[i] == from ? to : s[i];
    }
    return true;
}

} // namespace KZ::Graphic
