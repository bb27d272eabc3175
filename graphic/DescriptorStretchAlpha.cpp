// The per-depth stretches with per-pixel alpha from an 8-bit mask, on the 0..32 scale.

#include "graphic/BlendThirtyTwo.h"
#include "graphic/DescriptorStretch.h"
#include "graphic/MaskFits.h"
#include "graphic/PixelTraits.h"

namespace KZ::Graphic {

template <class Px>
void StretchRoutines<Px>::StretchAlphaChannel(ContextDescriptor& self, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                              int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t alpha,
                                              ContextDescriptor* mask, ContextDescriptor* dst)
{
    if (!MaskFits(self, mask))
        return;
    ContextDescriptor* d = PrepareTransform(self, dst);
    if (d == nullptr)
        return;
    // Matching may have changed the source's depth: its pixels are now blended by the
    // routine of the new depth, or not at all when that depth has none.
    if (self.GetDepth() != Px::Depth) {
        const RoutineTable::StretchAlphaChannelFn fn = self.GetRoutines().stretchAlphaChannel;
        if (fn != nullptr && fn != &StretchRoutines<Px>::StretchAlphaChannel)
            fn(self, sx, sy, sw, sh, dx, dy, dw, dh, alpha, mask, dst);
        return;
    }
    StretchWalk walk;
    if (d->GetDepth() != Px::Depth || !SetUpStretch(*d, sx, sy, sw, sh, dx, dy, dw, dh, walk))
        return;
    WalkStretch(self, walk, [&](int32_t x, int32_t y, int32_t ix, int32_t iy) {
        const int32_t u = mask->RowAt(iy)[ix] * alpha / 255;
        if (u == 0)
            return;
        uint8_t* t = d->RowAt(y) + x * Px::Bytes;
        Px::Store(t, BlendThirtyTwo<Px>(Px::Load(self.RowAt(iy) + ix * Px::Bytes), Px::Load(t), uint32_t(u)));
    });
}

template struct StretchRoutines<Px555>;
template struct StretchRoutines<Px888>;
template struct StretchRoutines<Px8888>;

} // namespace KZ::Graphic
