#pragma once
// The integer Bresenham walk of descriptor and page lines: put gets the start point, then
// one point a step until the major axis reaches its end.

#include <cstdint>
#include <cstdlib>

namespace KZ::Graphic {

template <typename Put>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Put put)
{
    put(x1, y1);
    // 64 bits: twice the distance of far-apart end points does not fit 32.
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t ax = 2 * std::llabs(dx);
    const int64_t ay = 2 * std::llabs(dy);
    // One walk for both slopes: the major axis moves every step, the minor one when the
    // error term has reached 0.
    const bool xMajor = ay < ax;
    int32_t x = x1;
    int32_t y = y1;
    int32_t& major = xMajor ? x : y;
    int32_t& minor = xMajor ? y : x;
    const int32_t majorEnd = xMajor ? x2 : y2;
    const int64_t dMajor = xMajor ? ax : ay;
    const int64_t dMinor = xMajor ? ay : ax;
    const int32_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int32_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int64_t e = dMinor - dMajor / 2;
    while (major != majorEnd) {
        if (e >= 0) {
            minor += sMinor;
            e -= dMajor;
        }
        major += sMajor;
        e += dMinor;
        put(x, y);
    }
}

} // namespace KZ::Graphic
