/*
 * Writes, sizes and checks encoding-1 run lists against an image's width and height.
 */
#include "graphic/RunList.h"

namespace KZ::Graphic::RunList1 {

uint32_t EmitRun(uint8_t* out, uint32_t length, bool key, uint32_t width)
{
    const uint8_t kind = key ? kKeyRun : 0;
    if (length == width) {
        if (out)
            *out = kind;
        return 1;
    }
    uint32_t count = 0;
    // Longer runs go out as 127-pixel pieces: length 300 in a 400-wide row gives 0x7F, 0x7F, then
    // 46, three bytes; testing 128 keeps a remaining 127 as one byte.
    while (length >= 128) {
        if (out)
            out[count] = static_cast<uint8_t>(kind | kLengthMask);
        ++count;
        length -= kLengthMask;
    }
    if (out)
        out[count] = static_cast<uint8_t>(kind | length);
    return count + 1;
}

uint64_t MaxSize(uint32_t width, uint32_t height)
{
    return static_cast<uint64_t>(height) * (kRowHeader + width);
}

bool IsValid(const uint8_t* list, uint32_t size, uint32_t width, uint32_t height)
{
    if (!list)
        return false;
    // pos is 64-bit, so the header and count sums cannot wrap before they are compared with size.
    uint64_t pos = 0;
    for (uint32_t row = 0; row < height; ++row) {
        if (pos + kRowHeader > size)
            return false;
        const uint32_t count = list[pos] | list[pos + 1] << 8;
        pos += kRowHeader;
        if (pos + count > size)
            return false;
        uint64_t pixels = 0;
        for (uint32_t i = 0; i < count; ++i)
            pixels += RunLength(list[pos + i], width);
        if (pixels > width)
            return false;
        pos += count;
    }
    // Bytes left after the last row record also make the list invalid.
    return pos == size;
}

} // namespace KZ::Graphic::RunList1
