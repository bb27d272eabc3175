#pragma once
// Library-internal helpers of the pixel code: little-endian loads and stores at any
// alignment, and the allocator-failure exit.

#include <cstdint>
#include <cstring>

namespace KZ::Graphic {

inline uint32_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store16(uint8_t* p, uint32_t v)
{
    uint16_t word = static_cast<uint16_t>(v);
    std::memcpy(p, &word, sizeof word);
}

inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// Memory that cannot be had (or a size past the address space) ends the process, as
// everywhere in the system; callers are never handed a short buffer.
[[noreturn]] void OutOfMemory();

// Zero-filled block of bytes; 0 bytes gives NULL. Released with std::free.
uint8_t* AllocateZeroed(uint64_t bytes);

} // namespace KZ::Graphic
