#pragma once
// The 0..32 blend of two pixels of one depth: each channel becomes (u x s + (32 - u) x d) >> 5
// for u in 0..32, the bits the depth keeps (the 32-bit top byte) stay and bit 15 of a 5-5-5
// word becomes 0. 5-5-5 words blend all three channels at once in the spread form.

#include "graphic/ColorWords.h"
#include "graphic/PixelTraits.h"

#include <cstdint>

namespace KZ::Graphic {

template <class Px>
inline uint32_t BlendThirtyTwo(uint32_t s, uint32_t d, uint32_t u)
{
    if constexpr (Px::Depth == 15) {
        const uint32_t r = Spread555(s) * u + Spread555(d) * (32 - u);
        return ((r & 0x3E000000) >> 15) + ((r & 0xF8000) >> 10) + ((r & 0x3E0) >> 5);
    } else {
        uint32_t out = d & Px::Keep;
        for (int c = 0; c < 3; ++c)
            out |= ((u * Px::Channel(s, c) + (32 - u) * Px::Channel(d, c)) >> 5 & Px::Mask[c]) << Px::Shift[c];
        return out;
    }
}

} // namespace KZ::Graphic
