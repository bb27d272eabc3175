// Lines: integer Bresenham and the anti-aliased line in 16.16 fixed point. Every pixel goes
// through the clipped puts, so the lines are clipped pixel by pixel.

#include "graphic/ContextDescriptor.h"
#include "graphic/LineWalk.h"

#include <cstdlib>
#include <utility>

namespace KZ::Graphic {

void ContextDescriptor::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    WalkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { PutPixel(x, y, colour); });
}

void ContextDescriptor::LineAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    if (x1 == x2 || y1 == y2) {
        Line(x1, y1, x2, y2, colour);
        return;
    }
    PutPixel(x1, y1, colour);
    PutPixel(x2, y2, colour);
    const bool xMajor = std::llabs(static_cast<int64_t>(x2) - x1) > std::llabs(static_cast<int64_t>(y2) - y1);
    if (!xMajor) {
        // The same walk with the axes exchanged.
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // 16.16 fixed point, held in 64 bits so that coordinates beyond 32,767 do not wrap.
    const int64_t slope = (static_cast<int64_t>(y2) - y1) * 65536 / (static_cast<int64_t>(x2) - x1);
    int64_t a = static_cast<int64_t>(y1) * 65536;
    for (int32_t x = x1 + 1; x < x2; ++x) {
        a += slope;
        const int32_t f = static_cast<int32_t>(a >> 8 & 0xFF);
        const int32_t minor = static_cast<int32_t>(a >> 16);
        if (xMajor) {
            PutPixelAlpha(x, minor, colour, 255 - f);
            PutPixelAlpha(x, minor + 1, colour, f);
        } else {
            PutPixelAlpha(minor, x, colour, 255 - f);
            PutPixelAlpha(minor + 1, x, colour, f);
        }
    }
}

} // namespace KZ::Graphic
