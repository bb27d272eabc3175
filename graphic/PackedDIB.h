#pragma once
// Moves images between ImageData and packed DIBs (header, colour table, rows) held in
// Windows global memory.

#include "graphic/ImageData.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace KZ::Graphic {

// The depths a DIB section or packed DIB holds (15 as 5-5-5 in a 16-bit DIB).
bool IsDIBDepth(int32_t bits);

// The size functions take a header at any address and read no further than its own size
// field says (at most its first 40 bytes). Headers of 40 bytes or more (BITMAPINFOHEADER,
// V4, V5) count as information headers, 12 bytes as BITMAPCOREHEADER; any other size has
// no colour table.

// Entries announced: biClrUsed when set, else 2, 16 or 256 by the bit count, 0 for other
// counts. The value is the header's own; a reader must still check it against the depth.
uint32_t GetDIBColorCount(const void* header);
// Colour-table bytes: 4 per entry after an information header, 3 after a core header.
uint64_t GetDIBPaletteSize(const void* header);

// The image of the DIB; an empty ImageData for NULL or a DIB that cannot be read.
ImageData ImageDataFromHDIB(HGLOBAL dib);
// The same for size bytes of a packed DIB at any address (a BMP file's bytes from offset
// 14, for example); nothing outside those bytes is read.
ImageData ImageDataFromPackedDIB(const void* dib, size_t size);

// A new bottom-up BI_RGB DIB the caller frees with GlobalFree; NULL for depths it cannot
// hold (2 bits included), for an image without pixels (width or height 0), for sizes a
// DIB cannot describe and on allocation failure.
HGLOBAL CreateHDIBFromImage(const ImageData& image);

} // namespace KZ::Graphic
