// Rectangles, ellipses and circles, cut to the clip rectangle once and drawn with the span
// routine and the clipped puts. Sizes and radii are taken in 64 bits: x + w or cx + r of
// two 32-bit values never wraps, and shapes far larger than the clip cost no more than it.

#include "graphic/AreaCopy.h"
#include "graphic/EllipseWalk.h"

#include <algorithm>

namespace KZ::Graphic {

namespace {

WalkBox BoxOf(const ContextDescriptor& cd)
{
    return {cd.GetClipLeft(), cd.GetClipTop(), cd.GetClipRight(), cd.GetClipBottom()};
}

bool CanFill(const ContextDescriptor& cd)
{
    return cd.IsDisabled() == 0 && cd.GetData() != nullptr && cd.GetRoutines().hLine != nullptr;
}

// The part of the rectangle inside the clip, row by row through the span routine.
void FillClipped(ContextDescriptor& cd, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour)
{
    FillBox r;
    if (!CanFill(cd) || !ClipFill(ClipOf(cd), x, y, w, h, r))
        return;
    const RoutineTable::HLineFn hLine = cd.GetRoutines().hLine;
    for (int32_t i = 0; i < r.h; ++i)
        hLine(cd, r.x, r.x + r.w - 1, r.y + i, colour);
}

} // namespace

void ContextDescriptor::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    FillClipped(*this, x, y, w, h, colour);
}

void ContextDescriptor::Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (w <= 0 || h <= 0)
        return;
    // The two spans and the two vertical lines, each a rectangle one pixel thick.
    const int64_t x2 = static_cast<int64_t>(x) + w - 1;
    const int64_t y2 = static_cast<int64_t>(y) + h - 1;
    FillClipped(*this, x, y, w, 1, colour);
    FillClipped(*this, x, y2, w, 1, colour);
    FillClipped(*this, x, y, 1, h, colour);
    FillClipped(*this, x2, y, 1, h, colour);
}

void ContextDescriptor::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour)
{
    if (!CanDraw() || m_routines.putPixel == nullptr)
        return;
    // Only points inside the clip arrive, so they fit 32 bits.
    WalkEllipseOutline(
        cx, cy, static_cast<int64_t>(Magnitude(rx)), static_cast<int64_t>(Magnitude(ry)), BoxOf(*this),
        [&](int64_t x, int64_t y) { PutPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), colour); });
}

void ContextDescriptor::FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour)
{
    if (!CanFill(*this))
        return;
    const WalkBox box = BoxOf(*this);
    WalkEllipseFill(cx, cy, static_cast<int64_t>(Magnitude(rx)), static_cast<int64_t>(Magnitude(ry)), box,
                    [&](int64_t x1, int64_t x2, int64_t y) {
                        x1 = std::max(x1, box.left);
                        x2 = std::min(x2, box.right);
                        if (x1 <= x2)
                            m_routines.hLine(*this, static_cast<int32_t>(x1), static_cast<int32_t>(x2),
                                             static_cast<int32_t>(y), colour);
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
