// Lines: integer Bresenham and the anti-aliased line in 16.16 fixed point. Both walk only
// the steps whose major coordinate lies inside the clip, in 64 bits, so end points anywhere
// in the 32-bit range neither wrap nor walk for ever over points that cannot show.

#include "graphic/ContextDescriptor.h"
#include "graphic/LineWalk.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

void ContextDescriptor::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    if (!CanDraw())
        return;
    // Only points inside the clip arrive, so they fit 32 bits.
    WalkLine(x1, y1, x2, y2, {m_clipLeft, m_clipTop, m_clipRight, m_clipBottom},
             [&](int64_t x, int64_t y) { PutPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), colour); });
}

void ContextDescriptor::LineAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    if (x1 == x2 || y1 == y2) {
        Line(x1, y1, x2, y2, colour);
        return;
    }
    if (!CanDraw())
        return;
    PutPixel(x1, y1, colour);
    PutPixel(x2, y2, colour);
    const bool xMajor = Magnitude(static_cast<int64_t>(x2) - x1) > Magnitude(static_cast<int64_t>(y2) - y1);
    // u along the major axis, v along the minor one.
    int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    int64_t u2 = xMajor ? x2 : y2, v2 = xMajor ? y2 : x2;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const WalkBox clip{m_clipLeft, m_clipTop, m_clipRight, m_clipBottom};
    const int64_t first = std::max(u1 + 1, xMajor ? clip.left : clip.top);
    const int64_t last = std::min(u2 - 1, xMajor ? clip.right : clip.bottom);
    // 16.16 fixed point; the walk's sum after the steps skipped is one product.
    const int64_t slope = (v2 - v1) * 65536 / (u2 - u1);
    auto put = [&](int64_t u, int64_t v, int32_t alpha) {
        const int64_t x = xMajor ? u : v;
        const int64_t y = xMajor ? v : u;
        if (clip.Inside(x, y))
            PutPixelAlpha(static_cast<int32_t>(x), static_cast<int32_t>(y), colour, alpha);
    };
    for (int64_t u = first; u <= last; ++u) {
        const int64_t a = v1 * 65536 + (u - u1) * slope;
        const int32_t f = static_cast<int32_t>(a >> 8 & 0xFF);
        put(u, a >> 16, 255 - f);
        put(u, (a >> 16) + 1, f);
    }
}

} // namespace KZ::Graphic
