// Single pixels, horizontal spans and the 15/16-bit shading of a page.

#include "graphic/GFXPage.h"

#include "core/Log.h"
#include "graphic/PixelTraits.h"
#include "graphic/SpanFill.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

// On a page with no size, or after ReleaseGdi, right or bottom comes out as -1, so the box holds
// no pixel and every drawing step below returns early.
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
    // Both tests use the 64-bit coordinates, so any point that passes lies inside the page and the
    // casts to 32 bits below cannot truncate.
    if (!m_data || !VisibleBox().Inside(px, py))
        return;
    uint8_t* row = RowAt(static_cast<int32_t>(py));
    const auto x = static_cast<int32_t>(px);
    // WithStore gives false for a depth without a pixel store; nothing is written then, and the
    // call is logged.
    if (!WithStore(m_depth, [&](auto store) { decltype(store)::Write(row, x, value); }))
        LogMessage("GFXPage::PutPixel unsupported depth %d", m_depth);
}

uint32_t GFXPage::GetPixel(int32_t px, int32_t py) const
{
    const int64_t sx = Shift(px, m_originX, false);
    const int64_t sy = Shift(py, m_originY, false);
    // Only the page bounds are tested, not the clip rectangle, so pixels outside the clip can
    // still be read.
    if (!m_data || sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
        return 0;
    const uint8_t* row = RowAt(static_cast<int32_t>(sy));
    const auto x = static_cast<int32_t>(sx);
    uint32_t v = 0;
    if (!WithStore(m_depth, [&](auto store) { v = decltype(store)::Read(row, x); }))
        LogMessage("GFXPage::GetPixel unsupported depth %d", m_depth);
    return v;
}

void GFXPage::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t value, bool noOrigin)
{
    SpanAt(Shift(x1, m_originX, noOrigin), Shift(x2, m_originX, noOrigin), Shift(y, m_originY, noOrigin), value);
}

void GFXPage::SpanAt(int64_t from, int64_t to, int64_t py, uint32_t value)
{
    if (!m_data)
        return;
    // The ends may come in either order: HLine(10, 3, y) fills columns 3 to 10.
    if (from > to)
        std::swap(from, to);
    const WalkBox box = VisibleBox();
    if (py < box.top || py > box.bottom)
        return;
    // The one test for every depth's fill: nothing below runs with its ends crossed.
    from = std::max(from, box.left);
    to = std::min(to, box.right);
    // Example: from = -5, to = -1 with box.left = 0 becomes from 0, to -1, so nothing is filled.
    if (from > to)
        return;
    uint8_t* row = RowAt(static_cast<int32_t>(py));
    const auto x1 = static_cast<int32_t>(from);
    const auto x2 = static_cast<int32_t>(to);
    if (!WithStore(m_depth, [&](auto store) { FillRun<decltype(store)>(row, x1, x2, value); }))
        LogMessage("GFXPage::HLine unsupported depth %d", m_depth);
}

void GFXPage::HalvePixel(int32_t x, int32_t y)
{
    WithWordPixel(m_depth, [&](auto px) {
        using Px = decltype(px);
        // Each channel shifted right within its own field.
        uint32_t keep = 0;
        for (int c = 0; c < 3; ++c)
            keep |= (Px::Mask[c] >> 1) << Px::Shift[c];
        PutPixel(x, y, (GetPixel(x, y) >> 1) & keep, false);
    });
}

void GFXPage::ShadePixel(int32_t x, int32_t y, int32_t count, bool brighten)
{
    WithWordPixel(m_depth, [&](auto px) {
        using Px = decltype(px);
        // A negative count acts as 0.
        const int32_t steps = std::clamp(count, 0, 64);
        const uint32_t pixel = GetPixel(x, y);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const auto full = static_cast<int32_t>(Px::Mask[c]);
            int32_t v = Px::Channel(pixel, c);
            // Each channel saturates at 0 or at its mask: brightening 28 by 8 in a field with mask
            // 31 gives 31.
            v = brighten ? std::min(full, v + steps) : std::max(0, v - steps);
            out |= static_cast<uint32_t>(v) << Px::Shift[c];
        }
        // The read and the write both add the origin; only the write is limited by the clip
        // rectangle.
        PutPixel(x, y, out, false);
    });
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
