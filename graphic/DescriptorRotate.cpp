// The rotate-and-scale blits: the whole source turned about (cx, cy) in the destination
// and scaled along its own axes, each destination pixel sampling one source pixel.

#include "graphic/ColorWords.h"
#include "graphic/AreaCopy.h"
#include "graphic/DescriptorStretch.h"
#include "graphic/PixelTraits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KZ::Graphic {

namespace {

// The box to walk in the destination and the 16.16 steps: A, B per row, C, E per column.
struct RotateWalk
{
    // The defaults of right and bottom (-1) make the box empty until SetUpRotate fills it in.
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    // The 16.16 source position sampled at the box's (left, top); Rotate keeps it as the start of
    // the current row.
    int32_t startX = 0, startY = 0;
    // a and c move the source x, b and e the source y. At angle 0 and scale 1, c and b are 65536
    // and a and e are 0, which is a plain copy. At 90 degrees, a row moves source x by -1 and a
    // column moves source y by +1.
    int32_t a = 0, b = 0, c = 0, e = 0;
};

// ceil(|p| + |u|) as the largest of the four sums, at least 1.
int32_t HalfExtent(double p, double u)
{
    // The largest of the four sums is |p| + |u|: p = 3, u = -2 gives sums 1, 5, 5 and 1, so 5.
    const double m = std::max({std::fabs(p + u), std::fabs(p - u), std::fabs(-p + u), std::fabs(-p - u)});
    const int32_t h = TruncToInt32(std::ceil(m));
    // The box is never thinner than cx - 1 .. cx + 1 on either axis, before clipping.
    return h <= 1 ? 1 : h;
}

// False when the box misses the destination's clip.
bool SetUpRotate(const ContextDescriptor& source, const ContextDescriptor& dest, int32_t cx, int32_t cy, float angle,
                 float xscale, float yscale, RotateWalk& w)
{
    // Negated because the walk maps destination pixels back to the source, which is the inverse
    // turn. Dividing by the scale gives the source distance of one destination pixel.
    const float r = static_cast<float>(-static_cast<double>(angle) * 3.141592502593994 / 180.0);
    const double sinR = std::sin(r), cosR = std::cos(r); // the float overloads
    w.a = TruncToInt32(sinR * 65536.0 / xscale);
    w.b = TruncToInt32(cosR * 65536.0 / yscale);
    w.c = TruncToInt32(cosR * 65536.0 / xscale);
    // WrapSub negates without overflow, even for INT32_MIN.
    w.e = WrapSub(0, TruncToInt32(sinR * 65536.0 / yscale));
    // These are exact halves (width 5 gives 2.5), unlike the integer halves w2 and h2 below (width
    // 5 gives 2).
    const float halfW = static_cast<float>(source.GetWidth() / 2.0);
    const float halfH = static_cast<float>(source.GetHeight() / 2.0);
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);

    const float r2 = static_cast<float>(-static_cast<double>(angle) * 0.01745329238474369);
    const double sin2 = std::sin(r2), cos2 = std::cos(r2);
    const double w2 = source.GetWidth() / 2, h2 = source.GetHeight() / 2;
    // These are the half-sizes of the turned, scaled source's bounding box. For a 100x50 source at
    // angle 0 and scale 1, halfX is 50 and halfY is 25; at 90 degrees they swap.
    const int32_t halfX = HalfExtent(w2 * cos2 * xscale, h2 * sin2 * yscale);
    const int32_t halfY = HalfExtent(w2 * sin2 * xscale, h2 * cos2 * yscale);

    const ClipBox clip = ClipOf(dest);
    // In 64 bits, since cx ± half may lie beyond 32 bits, while the clip never does.
    w.left = static_cast<int32_t>(std::max<int64_t>(int64_t{cx} - halfX, clip.left));
    w.top = static_cast<int32_t>(std::max<int64_t>(int64_t{cy} - halfY, clip.top));
    w.right = static_cast<int32_t>(std::min<int64_t>(int64_t{cx} + halfX, clip.right));
    w.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{cy} + halfY, clip.bottom));
    if (w.left > w.right || w.top > w.bottom)
        return false;
    // startX is halfW + a*(top - cy) + c*(left - cx) in 16.16, so (cx, cy) samples the source
    // centre. For width 100, angle 0 and cx 200, a left of 150 gives startX 0, source column 0.
    const double dA = w.a, dB = w.b, dC = w.c, dE = w.e;
    w.startX = WrapAdd(
        WrapAdd(WrapSub(TruncToInt32(halfW * 65536.0), TruncToInt32(dA * fcy + dC * fcx)), WrapMul(w.left, w.c)),
        WrapMul(w.top, w.a));
    w.startY = WrapAdd(
        WrapAdd(WrapSub(TruncToInt32(halfH * 65536.0), TruncToInt32(dB * fcy + dE * fcx)), WrapMul(w.left, w.e)),
        WrapMul(w.top, w.b));
    return true;
}

// The box walked on a prepared destination: work(X, Y, ix, iy) for each sample inside the source.
template <class Work>
void Rotate(const ContextDescriptor& source, ContextDescriptor* d, int32_t cx, int32_t cy, float angle, float xscale,
            float yscale, Work&& work)
{
    RotateWalk w;
    // A null destination from PrepareTransform ends here, so the callers need not test it.
    if (d == nullptr || !SetUpRotate(source, *d, cx, cy, angle, xscale, yscale, w))
        return;
    for (int32_t y = w.top; y <= w.bottom; ++y) {
        int32_t sx = w.startX, sy = w.startY;
        for (int32_t x = w.left; x <= w.right; ++x, sx = WrapAdd(sx, w.c), sy = WrapAdd(sy, w.e)) {
            // The arithmetic shift rounds down: -0.5 (-32768) gives -1, which is skipped, rather
            // than column 0.
            const int32_t ix = sx >> 16, iy = sy >> 16;
            // The turned source does not fill its bounding box, so corner samples fall outside and
            // leave those destination pixels as they were.
            if (ix >= 0 && ix < source.GetWidth() && iy >= 0 && iy < source.GetHeight())
                work(x, y, ix, iy);
        }
        // Row steps are added to the row start, not to sx and sy, so rounding does not build up
        // across a row.
        w.startX = WrapAdd(w.startX, w.a);
        w.startY = WrapAdd(w.startY, w.b);
    }
}

// The plain rotate with the pixel size known (the depth's CopyPixelFn copies N bytes):
// no call per pixel.
template <int N>
void RotateCopy(const ContextDescriptor& source, ContextDescriptor* d, int32_t cx, int32_t cy, float angle,
                float xscale, float yscale)
{
    Rotate(source, d, cx, cy, angle, xscale, yscale, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        std::memcpy(d->RowAt(y) + static_cast<intptr_t>(x) * N, source.RowAt(iy) + static_cast<intptr_t>(ix) * N, N);
    });
}

uint8_t* PixelAt(const ContextDescriptor& cd, int32_t x, int32_t y)
{
    // The pixel's address is the row start plus x whole pixels.
    return cd.RowAt(y) + static_cast<intptr_t>(x) * cd.GetBytesPerPixel();
}

} // namespace

void ContextDescriptor::RotateScale(int32_t cx, int32_t cy, float angle, float xscale, float yscale,
                                    ContextDescriptor* dst)
{
    // A null d is passed on; Rotate draws nothing for it.
    ContextDescriptor* d = PrepareTransform(*this, dst);
    if (m_routines.copyPixel == nullptr)
        return;
    // The depths with a CopyPixelFn have whole-byte pixels.
    WithWordStore(m_depth,
                  [&](auto store) { RotateCopy<decltype(store)::Bytes>(*this, d, cx, cy, angle, xscale, yscale); });
}

void ContextDescriptor::RotateScaleKeyed(int32_t cx, int32_t cy, float angle, float xscale, float yscale, uint32_t key,
                                         ContextDescriptor* dst)
{
    ContextDescriptor* d = PrepareTransform(*this, dst);
    const uint32_t native = MapColor(key); // after matching: the key in the converted format
    Rotate(*this, d, cx, cy, angle, xscale, yscale, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        // Samples equal to the key leave the destination pixel unchanged.
        if (GetDirectPixel(ix, iy) != native)
            CopyPixel(PixelAt(*d, x, y), PixelAt(*this, ix, iy));
    });
}

void ContextDescriptor::RotateScaleAlpha(int32_t cx, int32_t cy, float angle, float xscale, float yscale, int32_t alpha,
                                         ContextDescriptor* dst)
{
    ContextDescriptor* d = PrepareTransform(*this, dst);
    alpha = ClampAlpha(alpha);
    Rotate(*this, d, cx, cy, angle, xscale, yscale, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        // Each inside sample is blended with the same alpha.
        BlendPixel(PixelAt(*d, x, y), PixelAt(*this, ix, iy), alpha);
    });
}

void ContextDescriptor::RotateScaleAlphaMask(int32_t cx, int32_t cy, float angle, float xscale, float yscale,
                                             int32_t alpha, ContextDescriptor* mask, ContextDescriptor* dst)
{
    // The modulation 0xFFFFFFFF is the value CopyAreaModulated treats as no modulation.
    RotateScaleAlphaMaskModulated(cx, cy, angle, xscale, yscale, alpha, 0xFFFFFFFF, mask, dst);
}

void ContextDescriptor::RotateScaleAlphaMaskModulated(int32_t cx, int32_t cy, float angle, float xscale, float yscale,
                                                      int32_t alpha, uint32_t modulation, ContextDescriptor* mask,
                                                      ContextDescriptor* dst)
{
    // The mask is read at source coordinates; outside its own pixels it reads as 0.
    alpha = ClampAlpha(alpha);
    // These refusals come before PrepareTransform, so the source's format is not converted.
    if (alpha == 0 || mask == nullptr || mask->GetDepth() != 8)
        return;
    ContextDescriptor* d = PrepareTransform(*this, dst);
    Rotate(*this, d, cx, cy, angle, xscale, yscale, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        // The mask scales the global alpha: mask 128 with alpha 255 gives 128, and mask 255 with
        // alpha 100 gives 100.
        const int32_t a = static_cast<int32_t>(mask->GetDirectPixel(ix, iy)) * alpha / 255;
        if (a == 0)
            return;
        const uint32_t c = ModulateColor(GetPixel(ix, iy), modulation);
        // Full coverage writes the colour without a blend.
        if (a == 255)
            d->PutPixel(x, y, c);
        else
            d->PutPixelAlpha(x, y, c, a);
    });
}

void ContextDescriptor::RotateScaleAdditiveKeyed(int32_t cx, int32_t cy, float angle, float xscale, float yscale,
                                                 uint32_t key, ContextDescriptor* dst)
{
    // This forwards with the same no-modulation value as RotateScaleAlphaMask.
    RotateScaleAdditiveKeyedModulated(cx, cy, angle, xscale, yscale, key, 0xFFFFFFFF, dst);
}

void ContextDescriptor::RotateScaleAdditiveKeyedModulated(int32_t cx, int32_t cy, float angle, float xscale,
                                                          float yscale, uint32_t key, uint32_t modulation,
                                                          ContextDescriptor* dst)
{
    ContextDescriptor* d = PrepareTransform(*this, dst);
    const uint32_t native = MapColor(key); // after matching: the key in the converted format
    Rotate(*this, d, cx, cy, angle, xscale, yscale, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        // The destination pixel is read, the modulated source is added to it with saturation, and
        // the sum is written back; key-coloured samples add nothing.
        if (GetDirectPixel(ix, iy) != native)
            d->PutPixel(x, y, AddColorsSaturated(d->GetPixel(x, y), ModulateColor(GetPixel(ix, iy), modulation)));
    });
}

} // namespace KZ::Graphic
