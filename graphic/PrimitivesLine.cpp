// Lines: integer Bresenham and the anti-aliased line in 16.16 fixed point. Every pixel goes
// through the clipped puts, so the lines are clipped pixel by pixel.

#include "graphic/ContextDescriptor.h"

#include <cstdlib>
#include <utility>

namespace KZ::Graphic {

void ContextDescriptor::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    PutPixel(x1, y1, colour);
    // 64 bits: twice the distance of far-apart end points does not fit 32.
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t ax = 2 * std::llabs(dx);
    const int64_t ay = 2 * std::llabs(dy);
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    int32_t x = x1;
    int32_t y = y1;
    if (ay < ax)
    {
        int64_t d = ay - ax / 2;
        while (x != x2)
        {
            x += sx;
            if (d >= 0)
            {
                y += sy;
                d -= ax;
            }
            d += ay;
            PutPixel(x, y, colour);
        }
    }
    else
    {
        int64_t d = ax - ay / 2;
        while (y != y2)
        {
            if (d >= 0)
            {
                x += sx;
                d -= ay;
            }
            y += sy;
            d += ax;
            PutPixel(x, y, colour);
        }
    }
}

void ContextDescriptor::LineAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    if (x1 == x2 || y1 == y2)
    {
        Line(x1, y1, x2, y2, colour);
        return;
    }
    PutPixel(x1, y1, colour);
    PutPixel(x2, y2, colour);
    const bool xMajor = std::llabs(static_cast<int64_t>(x2) - x1) > std::llabs(static_cast<int64_t>(y2) - y1);
    if (!xMajor)
    {
        // The same walk with the axes exchanged.
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // 16.16 fixed point, held in 64 bits so that coordinates beyond 32,767 do not wrap.
    const int64_t slope = (static_cast<int64_t>(y2) - y1) * 65536 / (static_cast<int64_t>(x2) - x1);
    int64_t a = static_cast<int64_t>(y1) * 65536;
    for (int32_t x = x1 + 1; x < x2; ++x)
    {
        a += slope;
        const int32_t f = static_cast<int32_t>(a >> 8 & 0xFF);
        const int32_t minor = static_cast<int32_t>(a >> 16);
        if (xMajor)
        {
            PutPixelAlpha(x, minor, colour, 255 - f);
            PutPixelAlpha(x, minor + 1, colour, f);
        }
        else
        {
            PutPixelAlpha(minor, x, colour, 255 - f);
            PutPixelAlpha(minor + 1, x, colour, f);
        }
    }
}

} // namespace KZ::Graphic
