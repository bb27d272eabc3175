// The additive area copies: each byte of the source colour word added to the destination's,
// saturating at 255, through the clipped colour-word reads and writes.

#include "graphic/AreaCopy.h"
#include "graphic/ColorWords.h"

namespace KZ::Graphic {

namespace {

// A colour word of all ones stands for no modulation: the source colour is added as read, and the
// keyed-modulated entry sends this value to the plain keyed copy.
constexpr uint32_t kNoModulation = 0xFFFFFFFFu;

// keyed: pixels whose native value equals the source's mapped key are skipped.
void AddArea(ContextDescriptor& source, ContextDescriptor* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
             int32_t dy, bool keyed, uint32_t key, uint32_t modulation)
{
    AreaRect r{x, y, w, h, dx, dy};
    // PrepareArea may cut r to both descriptors and returns the descriptor to draw on, or null
    // when nothing is drawn; the loops below use only the cut r.
    ContextDescriptor* d = PrepareArea(source, dst, FormatMatch::Logged, r);
    if (d == nullptr)
        return;
    // The key is mapped once; each source colour is mapped the same way before the test, so both
    // sides compare as native values.
    const uint32_t native = source.MapColor(key);
    for (int32_t i = 0; i < r.h; ++i)
        for (int32_t j = 0; j < r.w; ++j) {
            const uint32_t under = d->GetPixel(r.dx + j, r.dy + i);
            uint32_t s = source.GetPixel(r.x + j, r.y + i);
            // The key test uses the source colour before modulation, so a pixel equal to the key
            // is skipped whatever the modulation would turn it into.
            if (keyed && source.MapColor(s) == native)
                continue;
            if (modulation != kNoModulation)
                s = ModulateColor(s, modulation);
            // Per byte, for example 0xC0 under plus 0x60 source gives 0x120, which saturates to
            // 0xFF.
            d->PutPixel(r.dx + j, r.dy + i, AddColorsSaturated(under, s));
        }
}

} // namespace

void ContextDescriptor::CopyAreaAdditive(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                         ContextDescriptor* dst)
{
    // The key argument is ignored here because keyed is false.
    AddArea(*this, dst, x, y, w, h, dx, dy, false, 0, kNoModulation);
}

void ContextDescriptor::CopyAreaAdditiveKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                              uint32_t key, ContextDescriptor* dst)
{
    AddArea(*this, dst, x, y, w, h, dx, dy, true, key, kNoModulation);
}

void ContextDescriptor::CopyAreaAdditiveKeyedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                                                       int32_t dy, uint32_t key, ContextDescriptor* dst,
                                                       uint32_t modulation)
{
    // All ones modulates nothing, so the keyed copy gives the same result without a per-pixel
    // modulation.
    if (modulation == kNoModulation) {
        CopyAreaAdditiveKeyed(x, y, w, h, dx, dy, key, dst);
        return;
    }
    AddArea(*this, dst, x, y, w, h, dx, dy, true, key, modulation);
}

} // namespace KZ::Graphic
