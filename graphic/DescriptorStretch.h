#pragma once
// The 16.16 walk the stretched copies share: the destination rectangle cut by the
// destination's clip, each pixel mapped back to one source pixel by truncation.

#include "graphic/ContextDescriptor.h"

#include <climits>
#include <cstdint>

namespace KZ::Graphic {

// 32-bit arithmetic that wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Towards zero; values beyond 32 bits saturate (NaN gives 0) rather than being undefined.
int32_t TruncToInt32(double v);

// The walk's bounds and steps, from the arguments and the destination's clip.
struct StretchWalk
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t startX = 0, startY = 0; // 16.16 source position of (left, top)
    int32_t stepX = 0, stepY = 0;
    int32_t originX = 0, originY = 0; // the source offset added to every sample
};

// False when there are no rows or columns to walk (dw or dh of 0 or less included).
[[nodiscard]] bool SetUpStretch(const ContextDescriptor& dest, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                int32_t dx, int32_t dy, int32_t dw, int32_t dh, StretchWalk& walk);

// Calls f(D, i) for each destination coordinate D of [lo, hi] whose sample i (the 16.16
// walk from start by step, plus origin) lies in [0, limit). By value: pixel writes could
// alias a walk held in memory.
template <class F>
void WalkStretchAxis(int32_t lo, int32_t hi, int32_t start, int32_t step, int32_t origin, int32_t limit, F&& f)
{
    if (lo > hi)
        return;
    // When nothing wraps and step >= 0 the samples only grow: first and last inside means
    // all inside, and the walk needs no test per pixel.
    const int64_t last = start + (int64_t{hi} - lo) * step;
    const int64_t first = origin + (int64_t{start} >> 16), end = origin + (last >> 16);
    if (step >= 0 && last <= INT32_MAX && first >= 0 && end < limit) {
        int32_t p = start;
        for (int32_t d = lo; d <= hi; ++d, p += step)
            f(d, origin + (p >> 16));
        return;
    }
    int32_t p = start;
    for (int32_t d = lo; d <= hi; ++d, p = WrapAdd(p, step)) {
        const int32_t i = WrapAdd(origin, p >> 16);
        if (i >= 0 && i < limit)
            f(d, i);
    }
}

// Calls row(Y, iy) for each destination row whose sample row lies inside source.
template <class Row>
void WalkStretchRows(const ContextDescriptor& source, const StretchWalk& w, Row&& row)
{
    WalkStretchAxis(w.top, w.bottom, w.startY, w.stepY, w.originY, source.GetHeight(), row);
}

// Calls cell(X, ix) for each destination column whose sample column lies inside source.
template <class Cell>
void WalkStretchColumns(const ContextDescriptor& source, const StretchWalk& w, Cell&& cell)
{
    WalkStretchAxis(w.left, w.right, w.startX, w.stepX, w.originX, source.GetWidth(), cell);
}

// Calls work(X, Y, ix, iy) for each destination pixel whose sample lies inside source.
template <class Work>
void WalkStretch(const ContextDescriptor& source, const StretchWalk& w, Work&& work)
{
    WalkStretchRows(source, w, [&](int32_t y, int32_t iy) {
        WalkStretchColumns(source, w, [&](int32_t x, int32_t ix) { work(x, y, ix, iy); });
    });
}

// dst defaulted to the source, formats matched silently, a disabled source or either side
// without pixel memory refused. The destination to draw on, or NULL.
ContextDescriptor* PrepareTransform(ContextDescriptor& source, ContextDescriptor* dst);

// The per-depth alpha stretches (alpha 0..32) for the routine table: Px555, Px888, Px8888.
template <class Px>
struct StretchRoutines
{
    static void StretchAlphaChannel(ContextDescriptor& self, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                                    int32_t dy, int32_t dw, int32_t dh, int32_t alpha, ContextDescriptor* mask,
                                    ContextDescriptor* dst);
};

} // namespace KZ::Graphic
