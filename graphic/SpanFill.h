#pragma once
// Fills a span of pixel memory with one repeated 16-, 24- or 32-bit pixel value. The
// destination need not be aligned. Spans of 1, 4 and 8 bits go through FillBytes.
// FillRun is the span of every depth, for descriptors and pages alike.

#include "core/ModuleUtil.h"
#include "graphic/PixelTraits.h"

#include <cstddef>
#include <cstdint>

namespace KZ::Graphic {

// byteCount / 2 little-endian 16-bit stores of the low half of value.
void FillPixels16(void* dest, size_t byteCount, uint32_t value);
// Pixels of the bytes blue, green, red (bits 7-0, 15-8, 23-16 of value); only whole
// pixels are written, so nothing lands past byteCount even when it is not a multiple of 3.
void FillPixels24(void* dest, size_t byteCount, uint32_t value);
// byteCount / 4 little-endian 32-bit stores of value.
void FillPixels32(void* dest, size_t byteCount, uint32_t value);

// Pixels x1..x2 (x1 <= x2, both inside the row) of store S set to the native value v; the
// small depths write their partial bytes pixel by pixel and the whole bytes between in one fill.
template <class S>
void FillRun(uint8_t* row, int32_t x1, int32_t x2, uint32_t v)
{
    if constexpr (S::Bytes == 1)
        FillBytes(row + x1, static_cast<size_t>(x2 - x1 + 1), static_cast<int>(v));
    else if constexpr (S::Bytes == 2)
        FillPixels16(row + 2 * x1, static_cast<size_t>(x2 - x1 + 1) * 2, v);
    else if constexpr (S::Bytes == 3)
        FillPixels24(row + 3 * x1, static_cast<size_t>(x2 - x1 + 1) * 3, v);
    else if constexpr (S::Bytes == 4)
        FillPixels32(row + 4 * x1, static_cast<size_t>(x2 - x1 + 1) * 4, v);
    else {
        const uint32_t n = S::Normalize(v);
        int32_t x = x1;
        for (; x <= x2 && x % S::PerByte != 0; ++x)
            S::Write(row, x, n);
        const int32_t whole = (x2 + 1 - x) / S::PerByte;
        if (whole > 0) {
            FillBytes(row + x / S::PerByte, static_cast<size_t>(whole), S::Replicate(n));
            x += whole * S::PerByte;
        }
        for (; x <= x2; ++x)
            S::Write(row, x, n);
    }
}

} // namespace KZ::Graphic
