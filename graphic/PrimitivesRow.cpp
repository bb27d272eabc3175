// Spans and rows: the clipped horizontal line, the row copies and the alpha fill.

#include "graphic/AreaCopy.h"

#include <algorithm>

namespace KZ::Graphic {

void ContextDescriptor::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour)
{
    if (!CanDraw() || m_routines.hLine == nullptr)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y < m_clipTop || y > m_clipBottom)
        return;
    // The one test for every span routine: nothing reaches one with its ends crossed.
    x1 = std::max(x1, m_clipLeft);
    x2 = std::min(x2, m_clipRight);
    if (x1 <= x2)
        m_routines.hLine(*this, x1, x2, y, colour);
}

void ContextDescriptor::CopyRow(int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2, ContextDescriptor* dst)
{
    ContextDescriptor& d = dst != nullptr ? *dst : *this;
    // The row routine writes this depth's layout: a destination must share it.
    if (!CanDraw() || !d.HasPixels() || m_routines.rowCopy == nullptr || d.m_routines.rowCopy != m_routines.rowCopy)
        return;
    // A one-row area: both left edges cut the run as well as both right edges, so no pixel
    // outside either clip rectangle is read or written.
    AreaRect r{x, y, n, 1, x2, y2};
    if (ClipArea(*this, d, r))
        m_routines.rowCopy(*this, r.x, r.y, r.w, r.dx, r.dy, d);
}

void ContextDescriptor::CopyRowKeyed(int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2, uint32_t key,
                                     ContextDescriptor* dst)
{
    ContextDescriptor& d = dst != nullptr ? *dst : *this;
    if (!HasPixels() || !d.HasPixels() || m_routines.keyedRowCopy == nullptr ||
        d.m_routines.keyedRowCopy != m_routines.keyedRowCopy)
        return;
    m_routines.keyedRowCopy(*this, x, y, n, x2, y2, key, d);
}

void ContextDescriptor::FillAreaAlpha(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t alpha)
{
    FillBox r;
    if (CanDraw() && m_routines.fillAreaAlpha != nullptr && ClipFill(ClipOf(*this), x, y, w, h, r))
        m_routines.fillAreaAlpha(*this, r.x, r.y, r.w, r.h, colour, ClampAlpha(alpha));
}

} // namespace KZ::Graphic
