#pragma once
// The per-depth alpha area routines, each written once over a pixel-traits type
// (PixelTraits.h); RoutinesForDepth (RoutineTable.cpp) puts them into the tables.
// The keyed and mask routines and the alpha-map fill receive a rectangle already cut by
// the area clip; the constant-alpha one clips itself, as the table entry's contract says.

#include "graphic/AreaCopy.h"
#include "graphic/PixelRoutines.h"

namespace KZ::Graphic {

template <class Px>
struct AlphaRoutines
{
    // How far a channel of the depth is from 8 bits (5 bits: 3, 6 bits: 2, 8 bits: 0).
    static constexpr int NarrowShift(int c)
    {
        int bits = 0;
        for (uint32_t m = Px::Mask[c]; m != 0; m >>= 1)
            ++bits;
        return 8 - bits;
    }

    // Each channel widened to 8 bits, blended with level a, narrowed back; the top byte of
    // a 32-bit destination stays, bit 15 of a 15-bit one is written 0.
    static uint32_t MaskBlend(uint32_t s, uint32_t d, int32_t a)
    {
        if constexpr (Px::Indexed)
            return static_cast<uint32_t>((static_cast<int32_t>(s) * a + static_cast<int32_t>(d) * (255 - a)) / 255);
        else
            return (d & Px::Keep) + MaskBlendChannel<0>(s, d, a) + MaskBlendChannel<1>(s, d, a) +
                   MaskBlendChannel<2>(s, d, a);
    }

    // One channel of MaskBlend; the channel a template argument, so that its width is a
    // constant and the divisions become multiplications.
    template <int C>
    static uint32_t MaskBlendChannel(uint32_t s, uint32_t d, int32_t a)
    {
        constexpr int32_t m = static_cast<int32_t>(Px::Mask[C]);
        constexpr int narrow = NarrowShift(C);
        // Channels are never negative: the unsigned divisions give the same, faster.
        const int32_t s8 = static_cast<int32_t>(static_cast<uint32_t>(Px::Channel(s, C)) * 255u / m);
        const int32_t d8 = static_cast<int32_t>(static_cast<uint32_t>(Px::Channel(d, C)) * 255u / m);
        // Within 0..255 the sum is not negative either.
        const int32_t v = a >= 0 && a <= 255
                              ? static_cast<int32_t>((static_cast<uint32_t>(s8 * a + d8 * (255 - a))) / 255u)
                              : (s8 * a + d8 * (255 - a)) / 255;
        return static_cast<uint32_t>(v >> narrow) << Px::Shift[C];
    }

    static void CopyAreaAlpha(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                              int32_t dy, int32_t alpha, ContextDescriptor* dst)
    {
        AreaRect r{x, y, w, h, dx, dy};
        ContextDescriptor* d = PrepareArea(self, dst, FormatMatch::Skip, r);
        if (d == nullptr)
            return;
        for (int32_t i = 0; i < r.h; ++i) {
            const uint8_t* s = self.RowAt(r.y + i) + r.x * Px::Bytes;
            uint8_t* t = d->RowAt(r.dy + i) + r.dx * Px::Bytes;
            for (int32_t j = 0; j < r.w; ++j, s += Px::Bytes, t += Px::Bytes)
                PixelRoutines<Px>::BlendPixel(t, s, alpha);
        }
    }

    static void CopyAreaAlphaKeyed(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                                   int32_t dy, int32_t alpha, uint32_t key, ContextDescriptor* dst)
    {
        const uint32_t native = self.MapColor(key);
        for (int32_t i = 0; i < h; ++i) {
            const uint8_t* s = self.RowAt(y + i) + x * Px::Bytes;
            uint8_t* t = dst->RowAt(dy + i) + dx * Px::Bytes;
            for (int32_t j = 0; j < w; ++j, s += Px::Bytes, t += Px::Bytes) {
                if (Px::Load(s) == native)
                    continue;
                // 16-bit words are copied whole at full alpha; the blend would clear bit 15.
                if (Px::Bytes == 2 && alpha == 255)
                    Px::Store(t, Px::Load(s));
                else
                    PixelRoutines<Px>::BlendPixel(t, s, alpha);
            }
        }
    }

    static void CopyAreaAlphaMask(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                                  int32_t dy, int32_t alpha, ContextDescriptor* mask, ContextDescriptor* dst)
    {
        for (int32_t i = 0; i < h; ++i) {
            const uint8_t* m = mask->RowAt(y + i) + x;
            const uint8_t* s = self.RowAt(y + i) + x * Px::Bytes;
            uint8_t* t = dst->RowAt(dy + i) + dx * Px::Bytes;
            for (int32_t j = 0; j < w; ++j, ++m, s += Px::Bytes, t += Px::Bytes) {
                const int32_t a = *m * alpha / 255;
                if (a == 0)
                    continue;
                if (Px::Indexed && a == 255)
                    Px::Store(t, Px::Load(s));
                else
                    Px::Store(t, MaskBlend(Px::Load(s), Px::Load(t), a));
            }
        }
    }

    // Called on the 8-bit map: the colour laid over dst with each map byte as alpha.
    static void FillAlphaMap(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                             int32_t dy, uint32_t colour, ContextDescriptor& dst)
    {
        uint8_t v[4] = {};
        Px::Store(v, dst.MapColor(colour));
        for (int32_t i = 0; i < h; ++i) {
            const uint8_t* m = self.RowAt(y + i) + x;
            uint8_t* t = dst.RowAt(dy + i) + dx * Px::Bytes;
            for (int32_t j = 0; j < w; ++j, ++m, t += Px::Bytes)
                PixelRoutines<Px>::BlendPixel(t, v, *m);
        }
    }
};

} // namespace KZ::Graphic
