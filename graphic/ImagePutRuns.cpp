// The run-list drawers of PutImage: one walk over the visible part of a run list, and
// what each drawer does with an opaque part (copy, alpha colour, alpha mask).
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"
#include "graphic/RunList.h"

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

using namespace PutDetail;

namespace {

// Calls part(row, column, n) for every opaque stretch of n visible pixels, row and column
// counted from the first visible pixel. A run of length 0 spans width pixels. The list
// has been checked: every row record lies inside it.
template <class Part>
void WalkRuns(const uint8_t* list, uint32_t width, const PutArea& area, Part part)
{
    const auto count = [](const uint8_t* row) { return uint32_t(row[0] | row[1] << 8); };
    const uint8_t* row = list;
    for (int32_t skipped = 0; skipped < area.offY; ++skipped)
        row += RunList1::kRowHeader + count(row);
    for (int32_t r = 0; r < area.h; ++r) {
        const uint8_t* runs = row + RunList1::kRowHeader;
        const uint32_t runCount = count(row);
        row = runs + runCount;
        int64_t skip = area.offX, remaining = area.w, column = 0;
        for (uint32_t i = 0; i < runCount && remaining > 0; ++i) {
            int64_t n = RunList1::RunLength(runs[i], width);
            const int64_t skipped = std::min(skip, n);
            skip -= skipped;
            n -= skipped;
            if (n == 0)
                continue;
            const int64_t drawn = std::min(n, remaining);
            if (!(runs[i] & RunList1::kKeyRun))
                part(r, static_cast<int32_t>(column), static_cast<int32_t>(drawn));
            remaining -= drawn;
            column += n;
        }
    }
}

// The list of image, or NULL with the drawer's line when it is missing or does not fit.
const uint8_t* CheckedList(const Image& image, const char* missingText, const char* unfitText)
{
    const uint8_t* list = image.GetCompressListBytes();
    if (!list) {
        LogMessage("%s", missingText);
        return nullptr;
    }
    if (!RunList1::IsValid(list, image.GetCompressListSize(), image.GetWidth(), image.GetHeight())) {
        LogMessage("%s", unfitText);
        return nullptr;
    }
    return list;
}

} // namespace

void Image::PutCompressed(const PutArea& area) const
{
    const uint8_t* list = CheckedList(*this, "Fehler: Image.PutCompressed No CompressList found.",
                                      "Fehler: Image.PutCompressed CompressList does not fit the image.");
    if (!list)
        return;
    const intptr_t bpp = BytesPerPixel(area.depth), stride = bpp * m_width;
    const uint8_t* source = m_pData + area.offY * stride + area.offX * bpp;
    WalkRuns(list, m_width, area, [&](int32_t row, int32_t column, int32_t n) {
        std::memcpy(area.page + row * area.pitch + column * bpp, source + row * stride + column * bpp, size_t(n) * bpp);
    });
}

void Image::PutCompressedAlpha(const PutArea& area, const Image* mask) const
{
    const uint8_t* list = CheckedList(*this, "Fehler: Image.PutCompressedAlpha No CompressList found.",
                                      "Fehler: Image.PutCompressedAlpha CompressList does not fit the image.");
    if (!list)
        return;
    // The image's bytes are the alpha values, one per pixel, at every page depth.
    const intptr_t bpp = BytesPerPixel(area.depth);
    const uint8_t* alpha = m_pData + area.offY * intptr_t(m_width) + area.offX;
    const uint32_t colour = mask ? mask->GetColorKey() : 0;
    WalkRuns(list, m_width, area, [&](int32_t row, int32_t column, int32_t n) {
        PutAlphaSector(area.page + row * area.pitch + column * bpp, alpha + row * intptr_t(m_width) + column,
                       uint32_t(n * bpp), colour, area.depth);
    });
}

void Image::PutCompressedAlphaMask(const PutArea& area, const Image* mask) const
{
    if (!mask) {
        LogMessage("Fehler: Image.PutCompressedAlphaMask No MaskImage found.");
        return;
    }
    const uint8_t* list = CheckedList(*mask, "Fehler: Image.PutCompressedAlphaMask No CompressList found.",
                                      "Fehler: Image.PutCompressedAlphaMask CompressList does not fit the mask.");
    if (!list)
        return;
    if (!MaskCovers(*mask, *this)) {
        LogMessage("Fehler: Image.PutCompressedAlphaMask MaskImage is smaller than the image.");
        return;
    }
    // The mask is addressed with this image's width, one alpha byte per pixel.
    const intptr_t bpp = BytesPerPixel(area.depth), stride = bpp * m_width;
    const uint8_t* source = m_pData + area.offY * stride + area.offX * bpp;
    const uint8_t* alpha = mask->GetData() + area.offY * intptr_t(m_width) + area.offX;
    WalkRuns(list, m_width, area, [&](int32_t row, int32_t column, int32_t n) {
        PutAlphaMaskSector(area.page + row * area.pitch + column * bpp, source + row * stride + column * bpp,
                           alpha + row * intptr_t(m_width) + column, uint32_t(n * bpp));
    });
}

} // namespace KZ::Graphic
