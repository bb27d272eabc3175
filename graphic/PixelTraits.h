#pragma once
// Pixel traits: how each depth keeps a pixel in memory and how its channels are laid out.
// The per-depth routines (PixelRoutines.h) are written once over these types.

#include "graphic/ColorWords.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/Palette.h"

#include <cstdint>
#include <type_traits>

namespace KZ::Graphic {

// Pixels of N whole bytes, little-endian at any alignment; row addressing is row + x * N.
template <int N>
struct WordStore
{
    static constexpr int Bytes = N;

    static uint32_t Load(const uint8_t* p)
    {
        if constexpr (N == 1)
            return p[0];
        else if constexpr (N == 3)
            return p[0] | p[1] << 8 | p[2] << 16;
        else if constexpr (N == 2)
            return Load16(p);
        else
            return Load32(p);
    }

    static void Store(uint8_t* p, uint32_t v)
    {
        if constexpr (N == 1)
            p[0] = static_cast<uint8_t>(v);
        else if constexpr (N == 3) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
        } else if constexpr (N == 2)
            Store16(p, v);
        else
            Store32(p, v);
    }

    static uint32_t Read(const uint8_t* row, int x) { return Load(row + x * N); }
    static void Write(uint8_t* row, int x, uint32_t v) { Store(row + x * N, v); }
};

// Pixels of 1 or 4 bits, the leftmost pixel in the most significant bits of its byte.
template <int Bits>
struct PackedStore
{
    static_assert(Bits == 1 || Bits == 4);
    static constexpr int Bytes = 0; // as ImageData counts the small depths
    static constexpr int PerByte = 8 / Bits;
    static constexpr uint32_t Mask = (1u << Bits) - 1;

    // A 1-bit pixel is set by any non-zero value, a 4-bit one keeps the low nibble.
    static uint32_t Normalize(uint32_t v) { return Bits == 1 ? (v != 0 ? 1u : 0u) : v & Mask; }
    // The byte that holds PerByte pixels of the (normalised) value.
    static uint8_t Replicate(uint32_t v) { return static_cast<uint8_t>(Bits == 1 ? v * 0xFF : v * 0x11); }

    static int Shift(int x) { return (PerByte - 1 - x % PerByte) * Bits; }
    static uint32_t Read(const uint8_t* row, int x) { return row[x / PerByte] >> Shift(x) & Mask; }
    static void Write(uint8_t* row, int x, uint32_t v)
    {
        uint8_t& b = row[x / PerByte];
        const int s = Shift(x);
        b = static_cast<uint8_t>((b & ~(Mask << s)) | Normalize(v) << s);
    }
};

using Word8 = WordStore<1>;
using Word16 = WordStore<2>;
using Word24 = WordStore<3>;
using Word32 = WordStore<4>;
using Bits1 = PackedStore<1>;
using Bits4 = PackedStore<4>;

// Palette indices: colours come from the descriptor's palette.
template <class S, int D>
struct IndexedPixel : S
{
    using Storage = S;
    static constexpr int Depth = D;
    static constexpr bool Indexed = true;
};

// Direct colour: three channels (red, green, blue) at Shift[c] with Width[c] bits.
// Keep holds the destination bits a blend leaves as they were.
template <class S, int D, int RS, int RW, int GS, int GW, int BS, int BW, uint32_t K>
struct DirectPixel : S
{
    using Storage = S;
    static constexpr int Depth = D;
    static constexpr bool Indexed = false;
    static constexpr int Shift[3] = {RS, GS, BS};
    static constexpr uint32_t Mask[3] = {(1u << RW) - 1, (1u << GW) - 1, (1u << BW) - 1};
    static constexpr uint32_t Keep = K;

    static int Channel(uint32_t v, int c) { return static_cast<int>(v >> Shift[c] & Mask[c]); }
};

using Px1 = IndexedPixel<Bits1, 1>;
using Px4 = IndexedPixel<Bits4, 4>;
using Px8 = IndexedPixel<Word8, 8>;
using Px555 = DirectPixel<Word16, 15, 10, 5, 5, 5, 0, 5, 0>; // bit 15 written 0
using Px565 = DirectPixel<Word16, 16, 11, 5, 5, 6, 0, 5, 0>;
using Px888 = DirectPixel<Word24, 24, 16, 8, 8, 8, 0, 8, 0>;
using Px8888 = DirectPixel<Word32, 32, 16, 8, 8, 8, 0, 8, 0xFF000000u>; // top byte kept

// Colour words (0x00RRGGBB) and the native values of a direct-colour depth: 5-5-5 and 5-6-5
// pack and widen, 24 bits keep the low three bytes, 32 bits the word as it is.
template <class Px>
uint32_t DirectToColor(uint32_t v)
{
    static_assert(!Px::Indexed);
    if constexpr (Px::Depth == 15)
        return RGB555ToRGB(v);
    else if constexpr (Px::Depth == 16)
        return RGB565ToRGB(v);
    else
        return v; // 24 bits as stored, 32 bits top byte included
}

template <class Px>
uint32_t ColorToDirect(uint32_t colour)
{
    static_assert(!Px::Indexed);
    if constexpr (Px::Depth == 15)
        return PackRGB555(colour);
    else if constexpr (Px::Depth == 16)
        return PackRGB565(colour);
    else if constexpr (Px::Depth == 24)
        return colour & 0xFFFFFFu;
    else
        return colour; // 32 bits keep the top byte
}

// The colour word of a native value of any depth; indices through the palette.
template <class Px>
uint32_t NativeToColor(uint32_t v, const Palette& palette)
{
    if constexpr (Px::Indexed)
        return palette.ColorWord(v);
    else
        return DirectToColor<Px>(v);
}

// The one map from a depth to its pixel type: the list below. PxOf<depth> where the depth
// is known at compile time; WithPixel(depth, fn) at run time calls fn with the Px of the
// depth (false, fn not called, for depths without pixels of their own).
template <class... P>
struct PixelList
{
};
using PixelTypes = PixelList<Px1, Px4, Px8, Px555, Px565, Px888, Px8888>;

template <int D, class List>
struct PickDepth;
template <int D>
struct PickDepth<D, PixelList<>>
{
    using Type = void;
};
template <int D, class P, class... Rest>
struct PickDepth<D, PixelList<P, Rest...>>
{
    using Type = std::conditional_t<P::Depth == D, P, typename PickDepth<D, PixelList<Rest...>>::Type>;
};
template <int Depth>
using PxOf = typename PickDepth<Depth, PixelTypes>::Type;

template <class Fn, class... P>
bool WithPixelAmong(int32_t depth, Fn& fn, PixelList<P...>)
{
    return ((depth == P::Depth && ((void)fn(P{}), true)) || ...);
}

template <class Fn>
bool WithPixel(int32_t depth, Fn&& fn)
{
    return WithPixelAmong(depth, fn, PixelTypes{});
}

// The same with the depth's store only (15 and 16 share one).
template <class Fn>
bool WithStore(int32_t depth, Fn&& fn)
{
    return WithPixel(depth, [&](auto px) { fn(typename decltype(px)::Storage{}); });
}

// The depths with pixels of their own: those of descriptors and pages.
inline bool HasStore(int32_t depth)
{
    return WithPixel(depth, [](auto) {});
}

// Calls fn with the pixel type of a depth of 16-bit colour words (15 and 16); false for
// all others.
template <class Fn>
bool WithWordPixel(int32_t depth, Fn&& fn)
{
    bool word = false;
    WithPixel(depth, [&](auto px) {
        using Px = decltype(px);
        if constexpr (!Px::Indexed && Px::Bytes == 2) {
            fn(px);
            word = true;
        }
    });
    return word;
}

// The same for the depths whose pixels are whole bytes; false for all others.
template <class Fn>
bool WithWordStore(int32_t depth, Fn&& fn)
{
    bool whole = false;
    WithStore(depth, [&](auto store) {
        if constexpr (decltype(store)::Bytes > 0) {
            fn(store);
            whole = true;
        }
    });
    return whole;
}

inline bool HasWordStore(int32_t depth)
{
    return WithWordStore(depth, [](auto) {});
}

// The depths of palette indices among them (1, 4 and 8).
inline bool IsIndexedDepth(int32_t depth)
{
    bool indexed = false;
    WithPixel(depth, [&](auto px) { indexed = decltype(px)::Indexed; });
    return indexed;
}

} // namespace KZ::Graphic
