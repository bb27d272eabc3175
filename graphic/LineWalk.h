#pragma once
// The integer Bresenham walk of descriptor and page lines, limited to a visible box: the
// walk starts at the first step whose major coordinate lies inside the box (its error term
// worked out in closed form) and stops after the last, so far-apart end points cost no
// more than the box is wide. put gets exactly the points of the whole walk that lie inside.

#include "graphic/WideMath.h"

#include <algorithm>
#include <cstdint>

namespace KZ::Graphic {

// An inclusive box; 64-bit so that callers can pass shifted 32-bit coordinates.
struct WalkBox
{
    int64_t left, top, right, bottom;
    bool Inside(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// From (x1, y1) to (x2, y2): the major axis moves every step, the minor one when the error
// term e (from 2|minor| - |major|, + 2|minor| a step, - 2|major| at a minor move) has
// reached 0. End points may differ by up to 2^33.
template <typename Put>
void WalkLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const WalkBox& box, Put put)
{
    const int64_t dx = x2 - x1;
    const int64_t dy = y2 - y1;
    const bool xMajor = Magnitude(dy) < Magnitude(dx);
    const int64_t major1 = xMajor ? x1 : y1;
    const int64_t minor1 = xMajor ? y1 : x1;
    const uint64_t steps = Magnitude(xMajor ? dx : dy);
    const uint64_t rise = Magnitude(xMajor ? dy : dx);
    const int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t lo = xMajor ? box.left : box.top;
    const int64_t hi = xMajor ? box.right : box.bottom;
    // The steps j in 0..steps whose major coordinate major1 + sMajor j lies in lo..hi.
    int64_t first = sMajor > 0 ? lo - major1 : major1 - hi;
    int64_t last = sMajor > 0 ? hi - major1 : major1 - lo;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, static_cast<int64_t>(steps));
    if (first > last)
        return;
    // After j steps the minor axis has moved c = floor((2 j rise + steps) / (2 steps)) times
    // and e = r + 2 rise - 2 steps, r being that division's remainder.
    int64_t moved = 0;
    int64_t e = 2 * static_cast<int64_t>(rise) - static_cast<int64_t>(steps);
    if (first > 0) {
        uint64_t r = 0;
        const U128 n = AddU128(MulU64(2 * static_cast<uint64_t>(first), rise), steps);
        moved = static_cast<int64_t>(DivU128(n, 2 * steps, r));
        e = static_cast<int64_t>(r) + 2 * static_cast<int64_t>(rise) - 2 * static_cast<int64_t>(steps);
    }
    int64_t major = major1 + sMajor * first;
    int64_t minor = minor1 + sMinor * moved;
    auto emit = [&] {
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (box.Inside(x, y))
            put(x, y);
    };
    emit();
    const int64_t dMajor = 2 * static_cast<int64_t>(steps);
    const int64_t dMinor = 2 * static_cast<int64_t>(rise);
    for (int64_t j = first; j < last; ++j) {
        if (e >= 0) {
            minor += sMinor;
            e -= dMajor;
        }
        major += sMajor;
        e += dMinor;
        emit();
    }
}

} // namespace KZ::Graphic
