#pragma once
// Pixel traits: how each depth keeps a pixel in memory and how its channels are laid out.
// The per-depth routines (PixelRoutines.h) are written once over these types.

#include "graphic/ImageDataAccess.h"

#include <cstdint>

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

// Calls fn with the store of the depth (15 and 16 share one); false for depths without one.
template <class Fn>
bool WithStore(int32_t depth, Fn&& fn)
{
    switch (depth) {
    case 1:
        fn(Bits1{});
        return true;
    case 4:
        fn(Bits4{});
        return true;
    case 8:
        fn(Word8{});
        return true;
    case 15:
    case 16:
        fn(Word16{});
        return true;
    case 24:
        fn(Word24{});
        return true;
    case 32:
        fn(Word32{});
        return true;
    default:
        return false;
    }
}

// The depths with pixels of their own: those of descriptors and pages.
inline bool HasStore(int32_t depth)
{
    return WithStore(depth, [](auto) {});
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

// Palette indices: colours come from the descriptor's palette.
template <class S, int D>
struct IndexedPixel : S
{
    static constexpr int Depth = D;
    static constexpr bool Indexed = true;
};

// Direct colour: three channels (red, green, blue) at Shift[c] with Width[c] bits.
// Keep holds the destination bits a blend leaves as they were.
template <class S, int D, int RS, int RW, int GS, int GW, int BS, int BW, uint32_t K>
struct DirectPixel : S
{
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

} // namespace KZ::Graphic
