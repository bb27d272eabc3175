// Single pixels, horizontal spans and the 15/16-bit shading of a page.

#include "graphic/GFXPage.h"

#include "core/Log.h"
#include "core/ModuleUtil.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/SpanFill.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

WalkBox GFXPage::VisibleBox() const
{
    return {std::max(m_clipLeft, 0), std::max(m_clipTop, 0), std::min(m_clipRight, m_width - 1),
            std::min(m_clipBottom, m_height - 1)};
}

void GFXPage::PutPixel(int32_t x, int32_t y, uint32_t value, bool noOrigin)
{
    PutAt(Shift(x, m_originX, noOrigin), Shift(y, m_originY, noOrigin), value);
}

void GFXPage::PutAt(int64_t px, int64_t py, uint32_t value)
{
    if (!m_data || !VisibleBox().Inside(px, py))
        return;
    const auto x = static_cast<int32_t>(px);
    uint8_t* row = RowAt(static_cast<int32_t>(py));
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

uint32_t GFXPage::GetPixel(int32_t px, int32_t py) const
{
    const int64_t sx = Shift(px, m_originX, false);
    const int64_t sy = Shift(py, m_originY, false);
    if (!m_data || sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
        return 0;
    const auto x = static_cast<int32_t>(sx);
    const uint8_t* row = RowAt(static_cast<int32_t>(sy));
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
    SpanAt(Shift(x1, m_originX, noOrigin), Shift(x2, m_originX, noOrigin), Shift(y, m_originY, noOrigin), value);
}

void GFXPage::SpanAt(int64_t from, int64_t to, int64_t py, uint32_t value)
{
    if (!m_data)
        return;
    if (from > to)
        std::swap(from, to);
    const WalkBox box = VisibleBox();
    if (py < box.top || py > box.bottom)
        return;
    // The one test for every depth's fill: nothing below runs with its ends crossed.
    from = std::max(from, box.left);
    to = std::min(to, box.right);
    if (from > to)
        return;
    auto x1 = static_cast<int32_t>(from);
    auto x2 = static_cast<int32_t>(to);
    const auto y = static_cast<int32_t>(py);
    if (x1 == x2) {
        PutAt(x1, y, value);
        return;
    }
    uint8_t* row = RowAt(y);
    switch (m_depth) {
    case 1:
        if (x1 / 8 == x2 / 8) {
            for (int32_t x = x1; x <= x2; ++x)
                PutAt(x, y, value);
            break;
        }
        for (; x1 & 7; ++x1)
            PutAt(x1, y, value);
        for (; (x2 & 7) != 7; --x2)
            PutAt(x2, y, value);
        // Whole bytes as PutPixel treats the value: any non-zero value sets the bits.
        FillBytes(row + x1 / 8, static_cast<size_t>(x2 - x1 + 1) / 8, value ? 0xFF : 0x00);
        break;
    case 4:
        if (x1 & 1)
            PutAt(x1++, y, value);
        if (!(x2 & 1))
            PutAt(x2--, y, value);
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
