// Builds the CompressList (run list encoding 1) from the colour key.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ImageFileIO.h"
#include "graphic/RunList.h"

namespace KZ::Graphic {

namespace {

// Walks the image once; out NULL only counts. The list length in bytes.
template <class IsKey>
uint32_t BuildRunList(uint8_t* out, uint32_t width, uint32_t height, IsKey isKey)
{
    // Each row starts with a RunList1::kRowHeader-byte header, reserved at countAt and filled
    // after the row with the byte count of its runs, so out must already hold the size a counting
    // pass returned.
    uint32_t total = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t countAt = total;
        total += RunList1::kRowHeader;
        uint32_t rowBytes = 0;
        uint32_t runStart = 0;
        bool runKey = false;
        for (uint32_t x = 0; x < width; ++x) {
            const bool key = isKey(x, y);
            // A run ends where the key state changes; x > 0 keeps a run of length 0 from being
            // emitted at the row start. For a row key, key, other, other: at x = 2 a key run of 2
            // is emitted, and the closing call after the loop emits the other run of 2.
            if (x > 0 && key != runKey) {
                rowBytes += RunList1::EmitRun(out ? out + total + rowBytes : nullptr, x - runStart, runKey, width);
                runStart = x;
            }
            runKey = key;
        }
        if (width > 0)
            rowBytes += RunList1::EmitRun(out ? out + total + rowBytes : nullptr, width - runStart, runKey, width);
        if (out)
            StoreLE16(out + countAt, rowBytes);
        total += rowBytes;
    }
    return total;
}

} // namespace

uint32_t Image::Compress(bool write)
{
    auto isKey = [this](uint32_t x, uint32_t y) { return GetPixel(x, y) == m_colorKey; };
    if (!write)
        return BuildRunList(nullptr, m_width, m_height, isKey);

    // A failed GlobalFree leaves the old list and its size in place and returns 0.
    if (m_hCompressList && GlobalFree(m_hCompressList) != nullptr) {
        LogMessage("Fehler: Image.Compress Could'nt free the old List.");
        return 0;
    }
    m_hCompressList = nullptr;
    m_nCompressListSize = 0;
    const uint32_t size = Compress(false);
    if (size == 0)
        return 0; // no rows: no list
    HGLOBAL list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!list) {
        LogMessage("Fehler: Image.Compress Could'nt allocate memory for List.");
        return 0;
    }
    m_hCompressList = list;
    m_nCompressListSize = BuildRunList(static_cast<uint8_t*>(list), m_width, m_height, isKey);
    return m_nCompressListSize;
}

} // namespace KZ::Graphic
