#pragma once
// Moves images between ImageData and packed DIBs (header, colour table, rows) held in
// Windows global memory.

#include "graphic/ImageData.h"

#include <windows.h>

#include <cstdint>

namespace KZ::Graphic {

// Colour-table entries after a BITMAPINFOHEADER (biClrUsed when set) or a
// BITMAPCOREHEADER: 2, 16 or 256 by the bit count, 0 for other counts.
// The depths a DIB section or packed DIB holds (15 as 5-5-5 in a 16-bit DIB).
bool IsDIBDepth(int32_t bits);

uint16_t GetDIBColorCount(const void* header);
// Colour-table bytes: 4 per entry after a 40-byte header, 3 after any other.
uint16_t GetDIBPaletteSize(const void* header);
// The image of the DIB; an empty ImageData for NULL or a DIB that cannot be read.
ImageData ImageDataFromHDIB(HGLOBAL dib);
// A new bottom-up BI_RGB DIB the caller frees with GlobalFree; NULL for depths it
// cannot hold (2 bits included) and on allocation failure.
HGLOBAL CreateHDIBFromImage(const ImageData& image);

} // namespace KZ::Graphic
