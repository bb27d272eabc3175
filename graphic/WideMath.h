#pragma once
// Unsigned 128-bit products, compares and quotients for the shape walks: the error terms
// of a line or ellipse between any two 32-bit points need up to 94 bits. Written on 64-bit
// halves, so the i686 build (which has no 128-bit integer type) runs the same code.

#include <cstdint>

namespace KZ::Graphic {

struct U128
{
    uint64_t hi = 0;
    uint64_t lo = 0;
};

inline U128 MulU64(uint64_t a, uint64_t b)
{
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo;
    const uint64_t lh = aLo * bHi;
    const uint64_t hl = aHi * bLo;
    const uint64_t hh = aHi * bHi;
    // The middle column: its three 32-bit parts sum to less than 2^34.
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

inline U128 AddU128(U128 a, uint64_t b)
{
    const uint64_t lo = a.lo + b;
    return {a.hi + (lo < a.lo ? 1u : 0u), lo};
}

inline bool LessU128(U128 a, U128 b)
{
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

// n / d and n % d for a divisor below 2^63 and a quotient that fits 64 bits (n.hi < d).
inline uint64_t DivU128(U128 n, uint64_t d, uint64_t& remainder)
{
    uint64_t r = n.hi;
    uint64_t q = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | (n.lo >> bit & 1u); // r < 2d < 2^64 before the shift's bit is added
        q <<= 1;
        if (r >= d) {
            r -= d;
            q |= 1u;
        }
    }
    remainder = r;
    return q;
}

inline uint64_t Magnitude(int64_t v)
{
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// a + d x n / m, the quotient truncated toward zero, for |d|, |n|, |m| below 2^62 and
// |n| <= |m| (the point lies between the two ends), so the result fits beside a.
inline int64_t Interpolate64(int64_t a, int64_t d, int64_t n, int64_t m)
{
    uint64_t rest = 0;
    const uint64_t q = DivU128(MulU64(Magnitude(d), Magnitude(n)), Magnitude(m), rest);
    const bool negative = ((d < 0) != (n < 0)) != (m < 0);
    return negative ? a - static_cast<int64_t>(q) : a + static_cast<int64_t>(q);
}

} // namespace KZ::Graphic
