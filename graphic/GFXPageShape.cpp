// Lines (Cohen-Sutherland clipping, Bresenham), rectangles and ellipses of a page. The
// origin is added in 64 bits and every walk is limited to the visible box, so coordinates
// anywhere in the 32-bit range neither wrap nor walk for ever over points that cannot show.

#include "graphic/EllipseWalk.h"
#include "graphic/GFXPage.h"
#include "graphic/WideMath.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

int GFXPage::ClipCode(int32_t x, int32_t y) const
{
    int code = 0;
    if (y > m_clipBottom)
        code = 1;
    else if (y < m_clipTop)
        code = 2;
    if (x > m_clipRight)
        code += 8;
    else if (x < m_clipLeft)
        code += 4;
    return code;
}

namespace {

// ClipCode on 64-bit coordinates.
int ClipCode64(int64_t x, int64_t y, const GFXPage& page)
{
    const auto cx = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
    const auto cy = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    return page.ClipCode(cx, cy); // the clip edges are 32-bit: clamping keeps every side
}

} // namespace

void GFXPage::Line(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t value, bool noOrigin)
{
    if (!m_data)
        return;
    int64_t x1 = Shift(ax, m_originX, noOrigin), y1 = Shift(ay, m_originY, noOrigin);
    int64_t x2 = Shift(bx, m_originX, noOrigin), y2 = Shift(by, m_originY, noOrigin);
    int code1 = ClipCode64(x1, y1, *this);
    int code2 = ClipCode64(x2, y2, *this);
    while (code1 | code2) {
        if (code1 & code2)
            return;
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        // Differences of shifted points need 34 bits and their products 68: Interpolate64.
        const int64_t dx = x2 - x1;
        const int64_t dy = y2 - y1;
        int64_t x, y;
        if (code & 1) {
            y = m_clipBottom;
            x = Interpolate64(x1, dx, m_clipBottom - y1, dy);
        } else if (code & 2) {
            y = m_clipTop;
            x = Interpolate64(x1, dx, m_clipTop - y1, dy);
        } else if (code & 8) {
            x = m_clipRight;
            y = Interpolate64(y1, dy, m_clipRight - x1, dx);
        } else {
            x = m_clipLeft;
            y = Interpolate64(y1, dy, m_clipLeft - x1, dx);
        }
        if (first) {
            x1 = x;
            y1 = y;
            code1 = ClipCode64(x1, y1, *this);
        } else {
            x2 = x;
            y2 = y;
            code2 = ClipCode64(x2, y2, *this);
        }
    }
    SegmentAt(x1, y1, x2, y2, value);
}

void GFXPage::LineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin)
{
    SegmentAt(Shift(x1, m_originX, noOrigin), Shift(y1, m_originY, noOrigin), Shift(x2, m_originX, noOrigin),
              Shift(y2, m_originY, noOrigin), value);
}

void GFXPage::SegmentAt(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t value)
{
    if (m_data)
        WalkLine(x1, y1, x2, y2, VisibleBox(), [&](int64_t x, int64_t y) { PutAt(x, y, value); });
}

void GFXPage::FillRect(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t value, bool noOrigin)
{
    if (!m_data)
        return;
    int64_t x1 = Shift(ax, m_originX, noOrigin), y1 = Shift(ay, m_originY, noOrigin);
    int64_t x2 = Shift(bx, m_originX, noOrigin), y2 = Shift(by, m_originY, noOrigin);
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Rows outside the clip would draw nothing anyway.
    const WalkBox box = VisibleBox();
    for (int64_t y = std::max(y1, box.top), last = std::min(y2, box.bottom); y <= last; ++y)
        SpanAt(x1, x2, y, value);
}

void GFXPage::Rect(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t value)
{
    if (!m_data)
        return;
    int64_t x1 = Shift(ax, m_originX, false), y1 = Shift(ay, m_originY, false);
    int64_t x2 = Shift(bx, m_originX, false), y2 = Shift(by, m_originY, false);
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    SpanAt(x1, x2, y1, value);
    SpanAt(x1, x2, y2, value);
    SegmentAt(x1, y1, x1, y2, value);
    SegmentAt(x2, y1, x2, y2, value);
}

void GFXPage::EllipseAt(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value, bool fill)
{
    if (!m_data)
        return;
    const int64_t x = Shift(cx, m_originX, false);
    const int64_t y = Shift(cy, m_originY, false);
    const WalkBox box = VisibleBox();
    // A negative rx ends the walk before its first step: the two points (or the span) of
    // the start remain, as a flat ellipse of radius |rx| gives for the fill.
    const auto a = static_cast<int64_t>(Magnitude(rx));
    const int64_t b = rx < 0 ? 0 : static_cast<int64_t>(Magnitude(ry));
    if (fill)
        WalkEllipseFill(x, y, a, b, box, [&](int64_t x1, int64_t x2, int64_t row) { SpanAt(x1, x2, row, value); });
    else if (rx < 0) {
        PutAt(x + rx, y, value);
        PutAt(x - rx, y, value);
    } else
        WalkEllipseOutline(x, y, a, b, box, [&](int64_t px, int64_t py) { PutAt(px, py, value); });
}

void GFXPage::Ellipse32(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    EllipseAt(cx, cy, rx, ry, value, false);
}

void GFXPage::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    EllipseAt(cx, cy, rx, ry, value, false);
}

void GFXPage::FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    EllipseAt(cx, cy, rx, ry, value, true);
}

} // namespace KZ::Graphic
