// Single pixels, horizontal spans and the 15/16-bit shading of a page.

#include "graphic/GFXPage.h"

#include "core/Log.h"
#include "core/ModuleUtil.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/SpanFill.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

void GFXPage::PutPixel(int32_t x, int32_t y, uint32_t value, bool noOrigin)
{
    if (!m_data)
        return;
    if (!noOrigin)
        Translate(x, y);
    if (x < m_clipLeft || x > m_clipRight || y < m_clipTop || y > m_clipBottom)
        return;
    uint8_t* row = RowAt(y);
    switch (m_depth) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x / 8] = value ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        break;
    }
    case 4: {
        uint8_t& b = row[x / 2];
        const uint8_t v = static_cast<uint8_t>(value & 0x0F);
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
        break;
    }
    case 8:
        row[x] = static_cast<uint8_t>(value);
        break;
    case 15:
    case 16:
        Store16(row + 2 * x, value);
        break;
    case 24:
        Store16(row + 3 * x, value);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        break;
    case 32:
        Store32(row + 4 * x, value);
        break;
    default:
        LogMessage("GFXPage::PutPixel unsupported depth %d", m_depth);
        break;
    }
}

uint32_t GFXPage::GetPixel(int32_t x, int32_t y) const
{
    Translate(x, y);
    if (!m_data || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* row = RowAt(y);
    switch (m_depth) {
    case 1:
        return (row[x / 8] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    case 8:
        return row[x];
    case 15:
    case 16:
        return Load16(row + 2 * x);
    case 24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    case 32:
        return Load32(row + 4 * x);
    default:
        LogMessage("GFXPage::GetPixel unsupported depth %d", m_depth);
        return 0;
    }
}

void GFXPage::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t value, bool noOrigin)
{
    if (!m_data)
        return;
    if (!noOrigin) {
        x1 += m_originX;
        x2 += m_originX;
        y += m_originY;
    }
    if (x1 > x2)
        std::swap(x1, x2);
    if (x2 < m_clipLeft || y < m_clipTop || x1 > m_clipRight || y > m_clipBottom)
        return;
    x1 = std::max(x1, m_clipLeft);
    x2 = std::min(x2, m_clipRight);
    if (x1 == x2) {
        PutPixel(x1, y, value, true);
        return;
    }
    uint8_t* row = RowAt(y);
    switch (m_depth) {
    case 1:
        if (x1 / 8 == x2 / 8) {
            for (int32_t x = x1; x <= x2; ++x)
                PutPixel(x, y, value, true);
            break;
        }
        for (; x1 & 7; ++x1)
            PutPixel(x1, y, value, true);
        for (; (x2 & 7) != 7; --x2)
            PutPixel(x2, y, value, true);
        // Whole bytes as PutPixel treats the value: any non-zero value sets the bits.
        FillBytes(row + x1 / 8, static_cast<size_t>(x2 - x1 + 1) / 8, value ? 0xFF : 0x00);
        break;
    case 4:
        if (x1 & 1)
            PutPixel(x1++, y, value, true);
        if (!(x2 & 1))
            PutPixel(x2--, y, value, true);
        if (x2 > x1)
            FillBytes(row + x1 / 2, static_cast<size_t>(x2 - x1 + 1) / 2, static_cast<int>((value & 0x0F) * 0x11));
        break;
    case 8:
        FillBytes(row + x1, static_cast<size_t>(x2 - x1 + 1), static_cast<int>(value));
        break;
    case 15:
    case 16:
        FillPixels16(row + 2 * x1, static_cast<size_t>(x2 - x1) * 2 + 2, value);
        break;
    case 24:
        FillPixels24(row + 3 * x1, static_cast<size_t>(x2 - x1 + 1) * 3, value);
        break;
    case 32:
        FillPixels32(row + 4 * x1, static_cast<size_t>(x2 - x1) * 4 + 4, value);
        break;
    default:
        LogMessage("GFXPage::HLine unsupported depth %d", m_depth);
        break;
    }
}

namespace {

// The three channel fields of a 15- or 16-bit pixel.
struct Fields
{
    uint32_t mask[3];
    int shift[3];
};

constexpr Fields kFields555{{0x7C00, 0x3E0, 0x1F}, {10, 5, 0}};
constexpr Fields kFields565{{0xF800, 0x7E0, 0x1F}, {11, 5, 0}};

} // namespace

void GFXPage::HalvePixel(int32_t x, int32_t y)
{
    if (m_depth != 15 && m_depth != 16)
        return;
    const uint32_t mask = m_depth == 15 ? 0x3DEF : 0x7BEF;
    PutPixel(x, y, (GetPixel(x, y) >> 1) & mask, false);
}

void GFXPage::ShadePixel(int32_t x, int32_t y, int32_t count, bool brighten)
{
    if (m_depth != 15 && m_depth != 16)
        return;
    const Fields& f = m_depth == 15 ? kFields555 : kFields565;
    const int32_t steps = std::clamp(count, 0, 64);
    const uint32_t pixel = GetPixel(x, y);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int32_t full = static_cast<int32_t>(f.mask[i] >> f.shift[i]);
        int32_t v = static_cast<int32_t>((pixel & f.mask[i]) >> f.shift[i]);
        v = brighten ? std::min(full, v + steps) : std::max(0, v - steps);
        out |= static_cast<uint32_t>(v) << f.shift[i];
    }
    PutPixel(x, y, out, false);
}

void GFXPage::DarkenPixel(int32_t x, int32_t y, int32_t count)
{
    ShadePixel(x, y, count, false);
}

void GFXPage::BrightenPixel(int32_t x, int32_t y, int32_t count)
{
    ShadePixel(x, y, count, true);
}

} // namespace KZ::Graphic
