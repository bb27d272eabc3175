// Image::PutImageScale: each row of a 15- or 16-bit image scaled horizontally by a width
// table and centred on the image's column range.
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"
#include "graphic/PixelTraits.h"

#include <algorithm>

namespace KZ::Graphic {

using namespace PutDetail;

bool Image::PutImageScale(GFXPage* page, int32_t x, int32_t y, const float* table, float offset, uint32_t n,
                          uint32_t /*unused*/)
{
    if (!page) {
        LogMessage("Image.PutImageScale pPage = NULL.");
        return false;
    }
    if (!m_pData)
        return false; // as PutImage: nothing to draw
    if (page->GetDepth() != m_depth) {
        LogMessage("Image.PutImageScale Wrong Depth.");
        return false;
    }
    // Rows are scaled as 16-bit words; the whole-byte depths log that they have no scaling.
    if (!WithWordPixel(m_depth, [](auto) {})) {
        if (HasWordStore(m_depth))
            LogMessage("Status: Image.PutImageScale %d Bit gibt's noch nicht.", int(m_depth));
        return true;
    }
    // The table is read at pos and pos + 1 with 0 <= pos < n: outside that range it would be
    // read beyond its n + 1 entries. The page is not locked here.
    if (!table || n == 0 || !(offset >= 0.0f && offset < float(n)) || !page->GetData()) {
        LogMessage("Fehler: Image.PutImageScale Invalid table, offset or page.");
        return false;
    }
    const int32_t pageWidth = page->GetWidth(), pageHeight = page->GetHeight();
    for (int32_t i = 0; i < m_height; ++i) {
        const int64_t pageRow = int64_t(y) + i;
        if (pageRow < 0 || pageRow >= pageHeight)
            continue;
        // A single row has no spread: it takes the offset's width.
        float pos = (m_height > 1 ? float(n - 1) * float(i) / float(m_height - 1) : 0.0f) + offset;
        if (pos >= float(n))
            pos -= float(n);
        const uint32_t k = std::min(static_cast<uint32_t>(pos), n - 1);
        const float scale = table[k] + (table[k + 1] - table[k]) * (pos - float(k));
        const float lengthF = float(m_width) * scale;
        // A row longer than the image starts far outside the page and draws nothing.
        if (!(lengthF > -1.0f && lengthF < float(m_width) + 1.0f))
            continue;
        const int64_t length = static_cast<int64_t>(lengthF);
        const int64_t left = (m_width - length) / 2;
        const float step = float(m_width) / float(length);
        const uint8_t* source = m_pData + intptr_t(i) * m_width * 2;
        uint8_t* target = page->GetData() + pageRow * page->GetPitch();
        float sum = 0.0f;
        for (int64_t j = 0; j <= length; ++j, sum += step) {
            const int64_t column = int64_t(x) + left + j;
            if (column < 0 || column >= pageWidth)
                continue;
            const int64_t from = std::min<int64_t>(sum < float(m_width) ? int64_t(sum) : m_width, m_width - 1);
            Word16::Write(target, int(column), Word16::Read(source, int(from)));
        }
    }
    return true;
}

} // namespace KZ::Graphic
