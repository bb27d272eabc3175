// Spans and rows: the clipped horizontal line, the row copies and the alpha fill.

#include "graphic/ContextDescriptor.h"

#include <algorithm>

namespace KZ::Graphic {

void ContextDescriptor::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour)
{
    if (!CanDraw() || m_routines.hLine == nullptr)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y < m_clipTop || y > m_clipBottom || x2 < m_clipLeft || x1 > m_clipRight)
        return;
    m_routines.hLine(*this, std::max(x1, m_clipLeft), std::min(x2, m_clipRight), y, colour);
}

void ContextDescriptor::CopyRow(int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2, ContextDescriptor* dst)
{
    ContextDescriptor& d = dst != nullptr ? *dst : *this;
    // The row routine writes this depth's layout: a destination must share it.
    if (!CanDraw() || !d.HasPixels() || m_routines.rowCopy == nullptr || d.m_routines.rowCopy != m_routines.rowCopy)
        return;
    if (y < m_clipTop || y > m_clipBottom || y2 < d.m_clipTop || y2 > d.m_clipBottom)
        return;
    // Both left edges cut the run as well as both right edges, so no pixel outside either
    // clip rectangle is read or written.
    const int32_t cutSource = std::max(0, m_clipLeft - x);
    const int32_t cutDest = std::max(0, d.m_clipLeft - x2);
    const int32_t cut = std::max(cutSource, cutDest);
    x += cut;
    x2 += cut;
    n -= cut;
    n = std::min(n, m_clipRight - x + 1);
    n = std::min(n, d.m_clipRight - x2 + 1);
    if (n > 0)
        m_routines.rowCopy(*this, x, y, n, x2, y2, d);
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
    if (!CanDraw() || m_routines.fillAreaAlpha == nullptr)
        return;
    if (m_clipRight < x || m_clipBottom < y || m_clipLeft >= x + w || m_clipTop >= y + h)
        return;
    if (x < m_clipLeft) {
        w -= m_clipLeft - x;
        x = m_clipLeft;
    }
    if (y < m_clipTop) {
        h -= m_clipTop - y;
        y = m_clipTop;
    }
    w = std::min(w, m_clipRight - x + 1);
    h = std::min(h, m_clipBottom - y + 1);
    if (w > 0 && h > 0)
        m_routines.fillAreaAlpha(*this, x, y, w, h, colour, alpha);
}

} // namespace KZ::Graphic
