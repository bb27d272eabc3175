#pragma once
// The per-depth routines of the routine table, each written once over a pixel-traits type
// (PixelTraits.h). RoutinesForDepth (RoutineTable.cpp) says which instance serves which
// depth. None of them clips or checks: the public operations have done that.

#include "core/ModuleUtil.h"
#include "graphic/ColorWords.h"
#include "graphic/ContextDescriptor.h"
#include "graphic/PixelTraits.h"
#include "graphic/SpanFill.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KZ::Graphic {

// The keyed copy of n pixels of B bytes from s to o in blocks of 16 bytes: a block without
// the key is stored whole, one of keys only is passed over, a mixed one goes pixel by
// pixel. Returns the pixels done (whole blocks); the caller does the rest. Each pixel ends
// as the plain forward loop leaves it: blocks are only taken when o does not lie inside
// the source bytes still to be read (o <= s, or no overlap).
template <int B>
int32_t KeyedBlocks(const uint8_t* s, uint8_t* o, int32_t n, uint32_t key)
{
#if defined(__SSE2__)
    constexpr int32_t per = 16 / B;
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(o);
    // A 16-bit key above 0xFFFF matches no pixel; the blocks would compare its low half.
    if ((B == 2 && key > 0xFFFF) || n < per || (to > from && to < from + static_cast<uintptr_t>(n) * B))
        return 0;
    const __m128i k = B == 2 ? _mm_set1_epi16(static_cast<short>(key)) : _mm_set1_epi32(static_cast<int>(key));
    int32_t i = 0;
    for (; i + per <= n; i += per, s += 16, o += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const int keys = _mm_movemask_epi8(B == 2 ? _mm_cmpeq_epi16(v, k) : _mm_cmpeq_epi32(v, k));
        if (keys == 0)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        else if (keys != 0xFFFF)
            for (int j = 0; j < 16; j += B)
                if ((keys >> j & 1) == 0)
                    std::memcpy(o + j, s + j, B);
    }
    return i;
#else
    (void)s, (void)o, (void)n, (void)key;
    return 0;
#endif
}

template <class Px>
struct PixelRoutines
{
    static void PutPixel(ContextDescriptor& self, int32_t x, int32_t y, uint32_t value)
    {
        Px::Write(self.RowAt(y), x, value);
    }

    static uint32_t GetPixelRGB(const ContextDescriptor& self, int32_t x, int32_t y)
    {
        return NativeToColor<Px>(Px::Read(self.RowAt(y), x), self.GetPalette());
    }

    static void HLine(ContextDescriptor& self, int32_t x1, int32_t x2, int32_t y, uint32_t colour)
    {
        FillRun<Px>(self.RowAt(y), x1, x2, self.MapColor(colour));
    }

    static void RowCopy(ContextDescriptor& self, int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2,
                        ContextDescriptor& dst)
    {
        if (n <= 0)
            return;
        const uint8_t* src = self.RowAt(y);
        uint8_t* out = dst.RowAt(y2);
        if constexpr (Px::Bytes > 0)
            std::memmove(out + x2 * Px::Bytes, src + x * Px::Bytes, static_cast<size_t>(n) * Px::Bytes);
        else {
            int32_t i = 0;
            if (x % Px::PerByte == x2 % Px::PerByte) {
                // Same position within the byte: whole bytes move at once.
                for (; i < n && (x + i) % Px::PerByte != 0; ++i)
                    Px::Write(out, x2 + i, Px::Read(src, x + i));
                const int32_t whole = (n - i) / Px::PerByte;
                if (whole > 0) {
                    std::memmove(out + (x2 + i) / Px::PerByte, src + (x + i) / Px::PerByte, static_cast<size_t>(whole));
                    i += whole * Px::PerByte;
                }
            }
            for (; i < n; ++i)
                Px::Write(out, x2 + i, Px::Read(src, x + i));
        }
    }

    static void KeyedRowCopy(ContextDescriptor& self, int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2,
                             uint32_t key, ContextDescriptor& dst)
    {
        const uint8_t* src = self.RowAt(y);
        uint8_t* out = dst.RowAt(y2);
        if constexpr (Px::Bytes > 0) {
            // Walking pointers: no index arithmetic per pixel in this hot loop.
            const uint8_t* s = src + static_cast<intptr_t>(x) * Px::Bytes;
            uint8_t* o = out + static_cast<intptr_t>(x2) * Px::Bytes;
            int32_t i = 0;
            if constexpr (Px::Bytes == 2 || Px::Bytes == 4)
                i = KeyedBlocks<Px::Bytes>(s, o, n, key);
            s += static_cast<intptr_t>(i) * Px::Bytes;
            o += static_cast<intptr_t>(i) * Px::Bytes;
            for (; i < n; ++i, s += Px::Bytes, o += Px::Bytes) {
                const uint32_t v = Px::Load(s);
                if (v != key)
                    Px::Store(o, v);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = Px::Read(src, x + i);
                if (v != key)
                    Px::Write(out, x2 + i, v);
            }
        }
    }

    static void CopyPixel(uint8_t* dst, const uint8_t* src) { std::memcpy(dst, src, Px::Bytes); }

    static void MaskedCopyPixel(uint8_t* dst, const uint8_t* src, const uint8_t* mask)
    {
        if (*mask != 0)
            std::memcpy(dst, src, Px::Bytes);
    }

    // Each channel in its own width: (alpha x s + (255 - alpha) x d) / 255, truncating.
    static void BlendPixel(uint8_t* dst, const uint8_t* src, int32_t alpha)
    {
        const uint32_t s = Px::Load(src);
        const uint32_t d = Px::Load(dst);
        uint32_t out = d & Px::Keep;
        if (alpha >= 0 && alpha <= 255) {
            // The three channels side by side in 16-bit lanes of one word: two multiplies
            // for all. A lane's sum is at most 255 x 255, so no lane carries into the next,
            // and (x + 1 + (x >> 8)) >> 8 is x / 255 exactly for every x below 65535.
            const uint64_t a = static_cast<uint32_t>(alpha);
            const uint64_t v = a * Lanes(s) + (255 - a) * Lanes(d);
            const uint64_t q = (v + kLaneOnes + (v >> 8 & kLaneLow8)) >> 8;
            out |= FromLane<0>(q) | FromLane<1>(q) | FromLane<2>(q);
        } else {
            for (int c = 0; c < 3; ++c) {
                const int32_t v = (alpha * Px::Channel(s, c) + (255 - alpha) * Px::Channel(d, c)) / 255;
                out += static_cast<uint32_t>(v) << Px::Shift[c];
            }
        }
        Px::Store(dst, out);
    }

    // The mapped colour blended into each pixel of the rectangle with the depth's blend.
    static void FillAreaAlpha(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                              int32_t alpha)
    {
        uint8_t v[4];
        Px::Store(v, self.MapColor(colour));
        for (int32_t i = 0; i < h; ++i) {
            uint8_t* p = self.RowAt(y + i) + x * Px::Bytes;
            for (int32_t j = 0; j < w; ++j, p += Px::Bytes)
                self.BlendPixel(p, v, alpha);
        }
    }

private:
    static constexpr uint64_t kLaneOnes = 0x0000000100010001ull;
    static constexpr uint64_t kLaneLow8 = 0x000000FF00FF00FFull;

    // Channel c moved from its place in the pixel to the low bits of lane c (bit 16 c).
    template <int C>
    static uint64_t ToLane(uint32_t v)
    {
        constexpr int move = 16 * C - Px::Shift[C];
        const uint64_t field = v & Px::Mask[C] << Px::Shift[C];
        if constexpr (move >= 0)
            return field << move;
        else
            return field >> -move;
    }

    static uint64_t Lanes(uint32_t v) { return ToLane<0>(v) | ToLane<1>(v) | ToLane<2>(v); }

    // The low bits of lane c, as wide as channel c, moved back to its place in the pixel.
    template <int C>
    static uint32_t FromLane(uint64_t q)
    {
        constexpr int move = 16 * C - Px::Shift[C];
        const uint64_t field = q & uint64_t{Px::Mask[C]} << 16 * C;
        if constexpr (move >= 0)
            return static_cast<uint32_t>(field >> move);
        else
            return static_cast<uint32_t>(field << -move);
    }
};

} // namespace KZ::Graphic
