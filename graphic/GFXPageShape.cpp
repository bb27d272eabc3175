// Lines (Cohen-Sutherland clipping, Bresenham), rectangles and ellipses of a page.

#include "graphic/GFXPage.h"
#include "graphic/LineWalk.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

bool GFXPage::StartShape(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, bool noOrigin) const
{
    if (!noOrigin) {
        Translate(x1, y1);
        Translate(x2, y2);
    }
    return m_data != nullptr;
}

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

// a + d * n / m, truncating toward zero; the product in 64 bits so that far-away end
// points do not wrap.
int32_t Interpolate(int32_t a, int32_t d, int32_t n, int32_t m)
{
    return static_cast<int32_t>(a + static_cast<int64_t>(d) * n / m);
}

} // namespace

void GFXPage::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin)
{
    if (!StartShape(x1, y1, x2, y2, noOrigin))
        return;
    int code1 = ClipCode(x1, y1);
    int code2 = ClipCode(x2, y2);
    while (code1 | code2) {
        if (code1 & code2)
            return;
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        const int32_t dx = x2 - x1;
        const int32_t dy = y2 - y1;
        int32_t x, y;
        if (code & 1) {
            y = m_clipBottom;
            x = Interpolate(x1, dx, m_clipBottom - y1, dy);
        } else if (code & 2) {
            y = m_clipTop;
            x = Interpolate(x1, dx, m_clipTop - y1, dy);
        } else if (code & 8) {
            x = m_clipRight;
            y = Interpolate(y1, dy, m_clipRight - x1, dx);
        } else {
            x = m_clipLeft;
            y = Interpolate(y1, dy, m_clipLeft - x1, dx);
        }
        if (first) {
            x1 = x;
            y1 = y;
            code1 = ClipCode(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            code2 = ClipCode(x2, y2);
        }
    }
    LineUnclipped(x1, y1, x2, y2, value, true);
}

void GFXPage::LineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin)
{
    if (!StartShape(x1, y1, x2, y2, noOrigin))
        return;
    WalkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { PutPixel(x, y, value, true); });
}

void GFXPage::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin)
{
    if (!StartShape(x1, y1, x2, y2, noOrigin))
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Rows outside the clip would draw nothing anyway.
    for (int32_t y = std::max(y1, m_clipTop), last = std::min(y2, m_clipBottom); y <= last; ++y)
        HLine(x1, x2, y, value, true);
}

void GFXPage::Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value)
{
    if (!StartShape(x1, y1, x2, y2, false))
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    HLine(x1, x2, y1, value, true);
    HLine(x1, x2, y2, value, true);
    LineUnclipped(x1, y1, x1, y2, value, true);
    LineUnclipped(x2, y1, x2, y2, value, true);
}

namespace {

// The ellipse walk's sums: 64-bit, or 32-bit that wrap as the 32-bit form does.
struct Sums64
{
    using T = int64_t;
    static T Mul(T a, T b) { return a * b; }
    static T Add(T a, T b) { return a + b; }
};

struct Sums32
{
    using T = int32_t;
    static T Mul(T a, T b) { return static_cast<T>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
    static T Add(T a, T b) { return static_cast<T>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
};

} // namespace

template <typename Steps>
void GFXPage::WalkEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value, bool fill)
{
    using T = typename Steps::T;
    if (!m_data)
        return;
    if (fill)
        LineUnclipped(cx - rx, cy, cx + rx, cy, value, false);
    else {
        PutPixel(cx + rx, cy, value, false);
        PutPixel(cx - rx, cy, value, false);
    }
    int32_t left = cx - rx, right = cx + rx, down = cy, up = cy;
    const T rx2 = Steps::Mul(rx, rx);
    const T ry2 = Steps::Mul(ry, ry);
    const T a2 = Steps::Mul(2, rx2);
    const T b2 = Steps::Mul(2, ry2);
    T err = Steps::Mul(rx, ry2);
    T stepX = Steps::Mul(Steps::Mul(2, rx), ry2);
    T stepY = 0;
    for (int32_t x = rx; x > 0;) {
        if (err > 0) {
            ++down;
            --up;
            stepY = Steps::Add(stepY, a2);
            err = Steps::Add(err, -stepY);
        }
        if (err <= 0) {
            --x;
            ++left;
            --right;
            stepX = Steps::Add(stepX, -b2);
            err = Steps::Add(err, stepX);
        }
        if (fill) {
            LineUnclipped(left, down, right, down, value, false);
            LineUnclipped(left, up, right, up, value, false);
        } else {
            PutPixel(left, down, value, false);
            PutPixel(left, up, value, false);
            PutPixel(right, down, value, false);
            PutPixel(right, up, value, false);
        }
    }
}

void GFXPage::Ellipse32(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    WalkEllipse<Sums32>(cx, cy, rx, ry, value, false);
}

void GFXPage::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    WalkEllipse<Sums64>(cx, cy, rx, ry, value, false);
}

void GFXPage::FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value)
{
    // 64-bit sums: the 32-bit walk wraps from a radius of about 1,290 and fills garbage.
    WalkEllipse<Sums64>(cx, cy, rx, ry, value, true);
}

} // namespace KZ::Graphic
