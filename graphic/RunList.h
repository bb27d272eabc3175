#pragma once
// Run list encoding 1 (an Image's CompressList): per row from the top a u16 count of run
// bytes, then the runs left to right. A run byte: bit 7 set = colour-key pixels, bits 6-0
// the length 1-127; length 0 means the whole row (0x00 opaque, 0x80 transparent).

#include <cstdint>

namespace KZ::Graphic::RunList1 {

constexpr uint8_t kKeyRun = 0x80;
constexpr uint8_t kLengthMask = 0x7F;
constexpr uint32_t kRowHeader = 2;

// Pixels of one run byte in a row of the given width.
inline uint32_t RunLength(uint8_t run, uint32_t width)
{
    const uint32_t length = run & kLengthMask;
    return length == 0 ? width : length;
}

// Writes the bytes of a run of length pixels into out (NULL: only counts them); the
// number of bytes. A run over the whole row is one byte, longer ones come in pieces of 127.
uint32_t EmitRun(uint8_t* out, uint32_t length, bool key, uint32_t width);

// The largest list a width x height image can have (every run one pixel).
uint64_t MaxSize(uint32_t width, uint32_t height);

// True when the list holds exactly height row records, each inside the list, whose
// runs together stay within the width.
bool IsValid(const uint8_t* list, uint32_t size, uint32_t width, uint32_t height);

} // namespace KZ::Graphic::RunList1
