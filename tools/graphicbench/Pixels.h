#pragma once
// Plain typed pixel loads and stores for the reference loops (any alignment, no aliasing).

#include <cstdint>
#include <cstring>

namespace GraphicBench {

template <class T>
inline T Get(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
inline void Put(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// The pixel word of a depth: 16 bits for 15 and 16, 32 bits for 32.
template <int Depth>
using Word = std::conditional_t<Depth == 32, uint32_t, uint16_t>;

} // namespace GraphicBench
