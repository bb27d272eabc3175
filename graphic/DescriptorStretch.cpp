// The stretched copies, plain and keyed, and the set-up every transforming blit shares.

#include "graphic/AreaCopy.h"
#include "graphic/DescriptorStretch.h"
#include "graphic/PixelTraits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KZ::Graphic {

namespace {

// The source distance of one destination pixel in 16.16; the scale is kept in single
// precision. An empty source gives 0: every pixel samples column or row 0.
int32_t StretchStep(int32_t destSize, int32_t sourceSize)
{
    if (sourceSize == 0)
        return 0;
    const float f = static_cast<float>(static_cast<double>(destSize) / sourceSize);
    return TruncToInt32(65536.0 / f);
}

// The plain stretch with the pixel size known (the depth's CopyPixelFn copies N bytes):
// row addresses once per row and no call per pixel.
template <int N>
void StretchCopy(const ContextDescriptor& source, ContextDescriptor& dest, const StretchWalk& walk)
{
    WalkStretchRows(source, walk, [&](int32_t y, int32_t iy) {
        const uint8_t* in = source.RowAt(iy);
        uint8_t* out = dest.RowAt(y);
        WalkStretchColumns(source, walk, [&](int32_t x, int32_t ix) {
            std::memcpy(out + static_cast<intptr_t>(x) * N, in + static_cast<intptr_t>(ix) * N, N);
        });
    });
}

} // namespace

int32_t TruncToInt32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool SetUpStretch(const ContextDescriptor& dest, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                  int32_t dw, int32_t dh, StretchWalk& walk)
{
    // No columns or rows: and no scale to divide by.
    if (dw <= 0 || dh <= 0)
        return false;
    const ClipBox clip = ClipOf(dest);
    walk.stepX = StretchStep(dw, sw);
    walk.stepY = StretchStep(dh, sh);
    walk.originX = sx;
    walk.originY = sy;
    walk.startX = 0;
    walk.startY = 0;
    walk.left = dx;
    walk.top = dy;
    if (dx < clip.left) {
        walk.startX = WrapMul(WrapSub(clip.left, dx), walk.stepX);
        walk.left = clip.left;
    }
    if (dy < clip.top) {
        walk.startY = WrapMul(WrapSub(clip.top, dy), walk.stepY);
        walk.top = clip.top;
    }
    // In 64 bits: dx + dw - 1 may lie beyond 32 bits, the clip never does.
    walk.right = static_cast<int32_t>(std::min<int64_t>(int64_t{dx} + dw - 1, clip.right));
    walk.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{dy} + dh - 1, clip.bottom));
    return walk.left <= walk.right && walk.top <= walk.bottom;
}

ContextDescriptor* PrepareTransform(ContextDescriptor& source, ContextDescriptor* dst)
{
    ContextDescriptor& d = dst != nullptr ? *dst : source;
    if (!MatchFormat(source, d, FormatMatch::Silent))
        return nullptr;
    if (source.IsDisabled() != 0 || source.GetData() == nullptr || d.GetData() == nullptr)
        return nullptr;
    return &d;
}

void ContextDescriptor::CopyAreaStretched(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                                          int32_t dw, int32_t dh, ContextDescriptor* dst)
{
    ContextDescriptor* d = PrepareTransform(*this, dst);
    StretchWalk walk;
    if (d == nullptr || m_routines.copyPixel == nullptr || !SetUpStretch(*d, sx, sy, sw, sh, dx, dy, dw, dh, walk))
        return;
    // The depths with a CopyPixelFn have whole-byte pixels.
    WithWordStore(m_depth, [&](auto store) { StretchCopy<decltype(store)::Bytes>(*this, *d, walk); });
}

void ContextDescriptor::CopyAreaStretchedKeyed(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                                               int32_t dw, int32_t dh, uint32_t key, ContextDescriptor* dst)
{
    ContextDescriptor* d = PrepareTransform(*this, dst);
    StretchWalk walk;
    if (d == nullptr || !SetUpStretch(*d, sx, sy, sw, sh, dx, dy, dw, dh, walk))
        return;
    const uint32_t native = MapColor(key);
    WalkStretch(*this, walk,
                [&](int32_t x, int32_t y, int32_t ix, int32_t iy) { CopyRowKeyed(ix, iy, 1, x, y, native, d); });
}

} // namespace KZ::Graphic
