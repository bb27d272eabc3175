#pragma once
// The integer midpoint ellipse walk of descriptors and pages (four-way symmetric), exact for
// any 32-bit radius and limited to a visible box.
//
// The walk starts at (cx - a, cy) with err = a b^2; each turn it moves down a row when
// err > 0 (err -= 2a^2 k, k the new row) and then, when err <= 0, a column inwards
// (err += 2ab^2 - 2b^2 m, m the new column). After k rows and m columns
//     err(k, m) = b^2 (a (2m + 1) - m (m + 1)) - a^2 k (k + 1),
// so err(k, m) <= 0 is one compare of two 128-bit products, and the walk leaves column m
// at row K(m), the first k with err(k, m) <= 0. K grows with m; the walk visits rows
// K(m - 1) .. K(m) - 1 in column m (K(-1) = 0) and ends with row K(a - 1) in column a.
// With that, only the visible columns (outline) or rows (fill) are worked out, each found
// by a search from the one before, so a huge radius costs no more than the box is large.

#include "graphic/LineWalk.h"
#include "graphic/WideMath.h"

#include <algorithm>
#include <cstdint>

namespace KZ::Graphic {

struct WalkRange
{
    int64_t lo, hi; // inclusive; empty when lo > hi
};

// The union of two ranges, ascending and without overlap, cut to limit; the number of parts.
inline int JoinRanges(WalkRange a, WalkRange b, WalkRange limit, WalkRange out[2])
{
    a = {std::max(a.lo, limit.lo), std::min(a.hi, limit.hi)};
    b = {std::max(b.lo, limit.lo), std::min(b.hi, limit.hi)};
    if (a.lo > a.hi)
        std::swap(a, b);
    if (a.lo > a.hi)
        return 0;
    if (b.lo > b.hi) {
        out[0] = a;
        return 1;
    }
    if (b.lo < a.lo)
        std::swap(a, b);
    if (b.lo <= a.hi + 1) {
        out[0] = {a.lo, std::max(a.hi, b.hi)};
        return 1;
    }
    out[0] = a;
    out[1] = b;
    return 2;
}

// The first v in lo..hi for which the monotone pred (false, then true) holds; hi + 1 when
// none: steps of growing size from lo, then halving.
template <typename Pred>
int64_t FirstTrue(int64_t lo, int64_t hi, Pred pred)
{
    int64_t step = 1;
    int64_t probe = lo;
    while (probe <= hi && !pred(probe)) {
        lo = probe + 1;
        probe = lo + step;
        step *= 2;
    }
    hi = std::min(probe, hi + 1); // pred(hi) holds, or hi is past the end
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

class EllipseSteps
{
public:
    // a: the horizontal radius, b: the vertical one, both 0..2^31.
    EllipseSteps(int64_t a, int64_t b)
        : m_a(static_cast<uint64_t>(a)), m_b(b), m_a2(m_a * m_a),
          m_b2(static_cast<uint64_t>(b) * static_cast<uint64_t>(b))
    {
    }

    // err(k, m) <= 0.
    bool Settled(int64_t k, int64_t m) const
    {
        const auto uk = static_cast<uint64_t>(k);
        const auto um = static_cast<uint64_t>(m);
        const uint64_t g = m_a * (2 * um + 1) - um * (um + 1);
        return !LessU128(MulU64(m_a2, uk * (uk + 1)), MulU64(m_b2, g));
    }
    // K(m), searched from a row known not to lie beyond it.
    int64_t Row(int64_t m, int64_t from) const
    {
        return FirstTrue(from, m_b, [&](int64_t k) { return Settled(k, m); });
    }
    // The column of the first visit of row k >= 1 (k <= K(a - 1)), searched from a column
    // known not to lie beyond it: row k is reached in column m, the first with K(m) >= k,
    // and shows there unless it is K(m) itself, which is drawn in column m + 1.
    int64_t FirstColumn(int64_t k, int64_t from) const
    {
        const int64_t m = FirstTrue(from, static_cast<int64_t>(m_a) - 1, [&](int64_t c) { return !Settled(k - 1, c); });
        return Settled(k, m) ? m + 1 : m;
    }

private:
    uint64_t m_a;
    int64_t m_b;
    uint64_t m_a2;
    uint64_t m_b2;
};

// The outline: put gets every point of the walk inside box (a point may come twice).
template <typename Put>
void WalkEllipseOutline(int64_t cx, int64_t cy, int64_t a, int64_t b, const WalkBox& box, Put put)
{
    const EllipseSteps steps(a, b);
    WalkRange columns[2];
    WalkRange rows[2];
    // Column m lies at cx - a + m and cx + a - m; row k at cy + k and cy - k.
    const int nc = JoinRanges({box.left - (cx - a), box.right - (cx - a)}, {cx + a - box.right, cx + a - box.left},
                              {0, a}, columns);
    const int nr = JoinRanges({box.top - cy, box.bottom - cy}, {cy - box.bottom, cy - box.top}, {0, b}, rows);
    auto emit = [&](int64_t x, int64_t y) {
        if (box.Inside(x, y))
            put(x, y);
    };
    int64_t known = -1; // the column whose K is held in knownRow
    int64_t knownRow = 0;
    for (int ci = 0; ci < nc; ++ci)
        for (int64_t m = columns[ci].lo; m <= columns[ci].hi; ++m) {
            // Rows first..last of column m: from K(m - 1), and up to K(m) - 1 before the end.
            int64_t first = 0;
            if (m > 0) {
                if (known != m - 1)
                    knownRow = steps.Row(m - 1, knownRow);
                first = knownRow;
            }
            int64_t last = first;
            if (m < a) {
                knownRow = steps.Row(m, first);
                known = m;
                last = std::max(first, knownRow - 1);
            }
            for (int ri = 0; ri < nr; ++ri)
                for (int64_t k = std::max(first, rows[ri].lo), end = std::min(last, rows[ri].hi); k <= end; ++k) {
                    emit(cx - a + m, cy + k);
                    emit(cx - a + m, cy - k);
                    emit(cx + a - m, cy + k);
                    emit(cx + a - m, cy - k);
                }
        }
}

// The fill: span gets, for every row of the walk inside box, its widest span (the walk's
// later spans on that row lie inside it), left end not beyond the right one.
template <typename Span>
void WalkEllipseFill(int64_t cx, int64_t cy, int64_t a, int64_t b, const WalkBox& box, Span span)
{
    const EllipseSteps steps(a, b);
    if (cy >= box.top && cy <= box.bottom)
        span(cx - a, cx + a, cy);
    const int64_t deepest = a > 0 ? steps.Row(a - 1, 0) : 0;
    WalkRange rows[2];
    const int nr = JoinRanges({box.top - cy, box.bottom - cy}, {cy - box.bottom, cy - box.top}, {1, deepest}, rows);
    int64_t column = 0;
    for (int ri = 0; ri < nr; ++ri)
        for (int64_t k = rows[ri].lo; k <= rows[ri].hi; ++k) {
            const int64_t m = steps.FirstColumn(k, column);
            column = std::max<int64_t>(0, m - 1); // the next row is reached no earlier
            for (const int64_t y : {cy + k, cy - k})
                if (y >= box.top && y <= box.bottom)
                    span(cx - a + m, cx + a - m, y);
        }
}

} // namespace KZ::Graphic
