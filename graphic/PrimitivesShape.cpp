// Rectangles, ellipses and circles, drawn with the clipped spans, lines and puts.

#include "graphic/ContextDescriptor.h"

#include <cstdlib>

namespace KZ::Graphic {

namespace {

// The midpoint walk over one quadrant, four-way symmetric. rx x ry x ry passes 32 bits
// from radii of about 1,290, so the error terms are 64-bit. visit(xl, xr, yd, yu) gets
// each step's left and right columns and lower and upper rows.
template <class Visit>
void WalkEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, Visit&& visit)
{
    const int64_t a = rx;
    const int64_t b = ry;
    int32_t xl = cx - rx;
    int32_t xr = cx + rx;
    int32_t yd = cy;
    int32_t yu = cy;
    const int64_t twoA2 = 2 * a * a;
    const int64_t twoB2 = 2 * b * b;
    int64_t err = a * b * b;
    int64_t stepX = 2 * a * b * b;
    int64_t stepY = 0;
    for (int32_t count = rx; count > 0;) {
        if (err > 0) {
            ++yd;
            --yu;
            stepY += twoA2;
            err -= stepY;
        }
        if (err <= 0) {
            --count;
            ++xl;
            --xr;
            stepX -= twoB2;
            err += stepX;
        }
        visit(xl, xr, yd, yu);
    }
}

} // namespace

void ContextDescriptor::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    // An empty width would otherwise come out of HLine's ordering as two pixels.
    if (w <= 0)
        return;
    for (int32_t i = 0; i < h; ++i)
        HLine(x, x + w - 1, y + i, colour);
}

void ContextDescriptor::Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (w <= 0 || h <= 0)
        return;
    const int32_t x2 = x + w - 1;
    const int32_t y2 = y + h - 1;
    HLine(x, x2, y, colour);
    HLine(x, x2, y2, colour);
    Line(x, y, x, y2, colour);
    Line(x2, y, x2, y2, colour);
}

void ContextDescriptor::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour)
{
    rx = std::abs(rx);
    ry = std::abs(ry);
    PutPixel(cx + rx, cy, colour);
    PutPixel(cx - rx, cy, colour);
    WalkEllipse(cx, cy, rx, ry, [&](int32_t xl, int32_t xr, int32_t yd, int32_t yu) {
        PutPixel(xl, yd, colour);
        PutPixel(xl, yu, colour);
        PutPixel(xr, yd, colour);
        PutPixel(xr, yu, colour);
    });
}

void ContextDescriptor::FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour)
{
    rx = std::abs(rx);
    ry = std::abs(ry);
    HLine(cx - rx, cx + rx, cy, colour);
    WalkEllipse(cx, cy, rx, ry, [&](int32_t xl, int32_t xr, int32_t yd, int32_t yu) {
        HLine(xl, xr, yd, colour);
        HLine(xl, xr, yu, colour);
    });
}

void ContextDescriptor::Circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour)
{
    Ellipse(cx, cy, r, r, colour);
}

void ContextDescriptor::FillCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour)
{
    FillEllipse(cx, cy, r, r, colour);
}

} // namespace KZ::Graphic
