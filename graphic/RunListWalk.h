#pragma once
// The walk over a run list (encoding 2) that both run-list copies share: per row a u16
// count of run bytes, then the runs; a run byte holds the length in bits 5-0 (0: the
// source's width) and the type in bits 7-6 (00 copy, 01 blend, 10 skip, 11 skip in the
// plain copy and drawn in the modulated one).

#include "graphic/AreaCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KZ::Graphic {

constexpr uint8_t kRunLengthMask = 0x3F;
constexpr int kRunTypeShift = 6;
constexpr uint8_t kRunCopy = 0;
constexpr uint8_t kRunBlend = 1;
constexpr uint8_t kRunSkip = 2;

// Where a clipped run-list copy works: the clipped source rectangle, the destination
// origin, and the columns and rows of the request cut away at the left and top.
struct RunArea
{
    AreaRect r;
    int64_t sx = 0;
    int64_t sy = 0;
};

// Calls row (row index, its runs, their count) for every clipped row. A record that does
// not lie wholly inside the list's size bytes ends the walk.
template <class Row>
void WalkRunRows(const uint8_t* list, size_t size, const RunArea& area, Row row)
{
    size_t at = 0;
    auto nextRecord = [&](const uint8_t*& runs, size_t& count) {
        if (size - at < 2)
            return false;
        count = static_cast<size_t>(list[at] | list[at + 1] << 8);
        if (size - at - 2 < count)
            return false;
        runs = list + at + 2;
        at += 2 + count;
        return true;
    };
    const uint8_t* runs = nullptr;
    size_t count = 0;
    for (int64_t skipped = 0; skipped < area.sy; ++skipped)
        if (!nextRecord(runs, count))
            return;
    for (int32_t i = 0; i < area.r.h; ++i) {
        if (!nextRecord(runs, count))
            return;
        row(i, runs, count);
    }
}

// The pixels a run byte stands for.
inline int64_t RunLength(uint8_t run, int32_t sourceWidth)
{
    return (run & kRunLengthMask) != 0 ? run & kRunLengthMask : sourceWidth;
}

// Calls draw (run type, first handled column counted from the clipped x, pixel count) for
// every handled piece of one row's runs: skip columns are passed over, then width handled.
// Always inline: called once a row, a call would copy draw's captures through the stack.
template <class Draw>
[[gnu::always_inline]] inline void WalkRowRuns(const uint8_t* runs, size_t count, int64_t skip, int32_t width,
                                               int32_t sourceWidth, Draw draw)
{
    // The columns cut away at the left use up whole runs, then part of one.
    size_t k = 0;
    int64_t len = 0;
    for (; k < count; ++k) {
        len = RunLength(runs[k], sourceWidth);
        if (len > skip)
            break;
        skip -= len;
    }
    if (k == count)
        return;
    len -= skip;
    int32_t pos = 0;
    int32_t left = width;
    while (left > 0) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(len, left));
        if (n > 0) {
            draw(static_cast<uint8_t>(runs[k] >> kRunTypeShift), pos, n);
            pos += n;
            left -= n;
        }
        if (++k == count)
            return;
        len = RunLength(runs[k], sourceWidth);
    }
}

// Both walks in one: draw (row index, run type, first column, pixel count).
template <class Draw>
void WalkRuns(const uint8_t* list, size_t size, const RunArea& area, int32_t sourceWidth, Draw draw)
{
    WalkRunRows(list, size, area, [&](int32_t i, const uint8_t* runs, size_t count) {
        WalkRowRuns(runs, count, area.sx, area.r.w, sourceWidth,
                    [&](uint8_t type, int32_t pos, int32_t n) { draw(i, type, pos, n); });
    });
}

// The level an alpha source gives at a run-list column and row; 0 off the source. Only
// 8-bit values are levels: wider native values are held at 255 so no blend overflows.
inline int32_t RunAlphaAt(const ContextDescriptor& alphaSource, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column > INT32_MAX || row > INT32_MAX)
        return 0;
    const uint32_t v = alphaSource.GetDirectPixel(static_cast<int32_t>(column), static_cast<int32_t>(row));
    return static_cast<int32_t>(std::min<uint32_t>(v, 255));
}

// The last piece, which may overlap the one before, is read before anything is written.
template <size_t N>
void MoveRunPieces(uint8_t* t, const uint8_t* s, size_t bytes)
{
    uint8_t last[N];
    std::memcpy(last, s + bytes - N, N);
    for (size_t k = 0; k + N < bytes; k += N) {
        uint8_t piece[N];
        std::memcpy(piece, s + k, N);
        std::memcpy(t + k, piece, N);
    }
    std::memcpy(t + bytes - N, last, N);
}

// A run's bytes as memmove moves them. Runs are short (a run byte holds at most 63
// pixels), so pieces inline beat the library call; going forwards is the same whenever
// the target does not start inside the bytes still to be read.
inline void CopyRunBytes(uint8_t* t, const uint8_t* s, size_t bytes)
{
    const uintptr_t to = reinterpret_cast<uintptr_t>(t), from = reinterpret_cast<uintptr_t>(s);
    if (bytes > 256 || (to > from && to < from + bytes))
        std::memmove(t, s, bytes);
    else if (bytes >= 16)
        MoveRunPieces<16>(t, s, bytes);
    else if (bytes >= 8)
        MoveRunPieces<8>(t, s, bytes);
    else if (bytes >= 4)
        MoveRunPieces<4>(t, s, bytes);
    else if (bytes >= 2)
        MoveRunPieces<2>(t, s, bytes);
    else if (bytes == 1)
        *t = *s;
}

} // namespace KZ::Graphic
