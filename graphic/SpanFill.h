#pragma once
// Fills a span of pixel memory with one repeated 16-, 24- or 32-bit pixel value. The
// destination need not be aligned. Spans of 1, 4 and 8 bits go through FillBytes.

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

} // namespace KZ::Graphic
