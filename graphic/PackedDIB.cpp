#include "graphic/PackedDIB.h"

#include "core/Log.h"
#include "graphic/ColorWords.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/PixelFormat.h"
#include "graphic/PixelTraits.h"

#include <cstddef>
#include <cstring>

namespace KZ::Graphic {

namespace {

constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kCoreHeaderSize = sizeof(BITMAPCOREHEADER);
// From this size on (BITMAPV2INFOHEADER and later) the bit-field masks are header fields.
constexpr uint32_t kMasksInHeaderSize = kInfoHeaderSize + 3 * sizeof(DWORD);

// The fields of either header kind, read at any alignment, with the colour table the
// header announces counted in full width: the one place that knows header sizes and
// table entries, for the size functions and both directions alike.
struct DIBHeader
{
    uint32_t size = 0;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorCount = 0;
    uint64_t tableBytes = 0;
};

uint32_t ColorsForBitCount(uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 ? 1u << bitCount : 0;
}

// available is how many bytes may be read at p; the header must lie inside them.
bool ReadHeader(const uint8_t* p, uint64_t available, DIBHeader& out)
{
    if (available < sizeof(DWORD))
        return false;
    out.size = Load32(p);
    if (out.size > available)
        return false;
    uint32_t clrUsed = 0, entryBytes = 0;
    if (out.size == kCoreHeaderSize) {
        out.width = int32_t(Load16(p + offsetof(BITMAPCOREHEADER, bcWidth)));
        out.height = int32_t(Load16(p + offsetof(BITMAPCOREHEADER, bcHeight)));
        out.bitCount = uint16_t(Load16(p + offsetof(BITMAPCOREHEADER, bcBitCount)));
        entryBytes = sizeof(RGBTRIPLE);
    } else if (out.size >= kInfoHeaderSize) {
        out.width = int32_t(Load32(p + offsetof(BITMAPINFOHEADER, biWidth)));
        out.height = int32_t(Load32(p + offsetof(BITMAPINFOHEADER, biHeight)));
        out.bitCount = uint16_t(Load16(p + offsetof(BITMAPINFOHEADER, biBitCount)));
        out.compression = Load32(p + offsetof(BITMAPINFOHEADER, biCompression));
        clrUsed = Load32(p + offsetof(BITMAPINFOHEADER, biClrUsed));
        entryBytes = sizeof(RGBQUAD);
    } else {
        return false;
    }
    out.colorCount = clrUsed != 0 ? clrUsed : ColorsForBitCount(out.bitCount);
    out.tableBytes = uint64_t(out.colorCount) * entryBytes;
    return true;
}

// For the size functions, whose callers vouch for a whole header.
DIBHeader ReadTrustedHeader(const void* header)
{
    DIBHeader h;
    if (!ReadHeader(static_cast<const uint8_t*>(header), UINT64_MAX, h))
        h = DIBHeader();
    return h;
}

// Rows of a DIB are padded to whole 32-bit words. Below 2^34 for any 32-bit width at up
// to 32 bits, so stride times a 31-bit height fits 64 unsigned bits.
uint64_t DIBStride(uint32_t bitCount, uint32_t width)
{
    return WordAlignedRowBytes(RowBytesOfBits<uint64_t>(width, bitCount));
}

// The bit counts a DIB can have map as depths do, but for 16: those DIBs hold 5-5-5 words.
int32_t FormatForBitCount(int32_t bitCount)
{
    if (bitCount == 16)
        return RGB555;
    return bitCount != 15 && HasStore(bitCount) ? PixelFormatFromDepth(bitCount) : PixelFormatNone;
}

// Where the table, masks and rows lie, every one of them inside the block.
struct DIBLayout
{
    int32_t width = 0, height = 0, format = PixelFormatNone;
    bool topDown = false;
    uint64_t stride = 0;
    uint32_t masks[3] = {0, 0, 0};
    const uint8_t* table = nullptr;
    uint32_t tableCount = 0;
    const uint8_t* bits = nullptr;
};

// False when the header is not one we read or the block is too small for what it announces;
// nothing past the header is read before the whole layout is known to fit.
bool ReadLayout(const uint8_t* block, uint64_t blockSize, const DIBHeader& h, DIBLayout& out)
{
    if (h.size < kInfoHeaderSize || (h.compression != BI_RGB && h.compression != BI_BITFIELDS) || h.width <= 0 ||
        h.height == 0 || h.height == INT32_MIN)
        return false;
    out.format = FormatForBitCount(h.bitCount);
    if (out.format == PixelFormatNone)
        return false;
    // A table longer than the depth can index contradicts the bit count, and where the
    // rows start depends on which of the two is wrong: such a DIB is refused, not guessed.
    if (h.bitCount < 32 && h.colorCount > (1u << h.bitCount))
        return false;
    // ImageData rows are counted in 32 bits.
    if (PixelFormatRowBytes(out.format, h.width) > INT32_MAX)
        return false;
    out.width = h.width;
    out.topDown = h.height < 0;
    out.height = out.topDown ? -h.height : h.height;
    out.stride = DIBStride(h.bitCount, uint32_t(out.width));
    uint64_t offset = uint64_t(h.size) + h.tableBytes;
    uint64_t masksAt = kInfoHeaderSize;
    if (h.compression == BI_BITFIELDS && h.size < kMasksInHeaderSize) {
        masksAt = offset;
        offset += sizeof(out.masks);
    }
    if (offset > blockSize || uint64_t(out.height) > (blockSize - offset) / out.stride)
        return false;
    if (h.compression == BI_BITFIELDS)
        for (int i = 0; i < 3; ++i)
            out.masks[i] = Load32(block + masksAt + 4 * i);
    out.table = block + h.size;
    out.tableCount = h.colorCount;
    out.bits = block + offset;
    return true;
}

void CopyRows(const DIBLayout& dib, ImageData& image)
{
    const int32_t rowBytes = image.GetRowBytes();
    const bool from565 = image.GetFormat() == RGB555 && dib.masks[0] == 0xF800;
    for (int32_t r = 0; r < dib.height; ++r) {
        const uint8_t* src = dib.bits + uint64_t(r) * dib.stride;
        uint8_t* dst = image.GetRow(dib.topDown ? r : dib.height - 1 - r);
        if (!from565) {
            std::memcpy(dst, src, size_t(rowBytes));
            continue;
        }
        for (int32_t x = 0; x < dib.width; ++x) {
            const uint32_t p = Load16(src + 2 * x);
            Store16(dst + 2 * x, Repack565To555(p));
        }
    }
}

void CopyColourTable(const DIBLayout& dib, ImageData& image)
{
    Palette& palette = image.GetPalette();
    const uint32_t count = dib.tableCount < palette.GetCount() ? dib.tableCount : palette.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = dib.table + sizeof(RGBQUAD) * i;
        palette.SetColor(i, q[2], q[1], q[0]);
    }
}

} // namespace

uint32_t GetDIBColorCount(const void* header)
{
    return ReadTrustedHeader(header).colorCount;
}

uint64_t GetDIBPaletteSize(const void* header)
{
    return ReadTrustedHeader(header).tableBytes;
}

ImageData ImageDataFromPackedDIB(const void* dib, size_t size)
{
    ImageData result;
    const auto* block = static_cast<const uint8_t*>(dib);
    DIBHeader header;
    DIBLayout layout;
    if (block == nullptr || !ReadHeader(block, size, header) || !ReadLayout(block, size, header, layout)) {
        LogMessage("HDIB unsupported %d", int(header.bitCount));
        return result;
    }
    result.CreateData(layout.width, layout.height, layout.format, 0);
    CopyColourTable(layout, result);
    CopyRows(layout, result);
    return result;
}

ImageData ImageDataFromHDIB(HGLOBAL dib)
{
    if (dib == nullptr)
        return ImageData();
    const SIZE_T blockSize = GlobalSize(dib);
    const void* block = GlobalLock(dib);
    ImageData result = ImageDataFromPackedDIB(block, block != nullptr ? blockSize : 0);
    if (block != nullptr)
        GlobalUnlock(dib);
    return result;
}

// The depths of pages and descriptors.
bool IsDIBDepth(int32_t bits)
{
    return HasStore(bits);
}

HGLOBAL CreateHDIBFromImage(const ImageData& image)
{
    const int32_t bits = image.GetBitsPerPixel();
    if (!IsDIBDepth(bits)) {
        if (bits == 2) // no DIB bit count holds 2-bit pixels
            LogMessage("CreateHDIBFromImage unsupported depth %d", int(bits));
        return nullptr;
    }
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (width <= 0 || height <= 0 || image.GetData() == nullptr) {
        LogMessage("CreateHDIBFromImage empty image %d x %d", int(width), int(height));
        return nullptr;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = kInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = WORD(DepthBits(bits));
    header.biCompression = BI_RGB;
    const uint64_t stride = DIBStride(header.biBitCount, uint32_t(width));
    const uint64_t imageBytes = stride * uint64_t(height);
    const uint64_t tableBytes = GetDIBPaletteSize(&header);
    const uint64_t total = kInfoHeaderSize + tableBytes + imageBytes;
    if (imageBytes > UINT32_MAX || total > SIZE_MAX) {
        LogMessage("CreateHDIBFromImage too large %d x %d", int(width), int(height));
        return nullptr;
    }
    header.biSizeImage = DWORD(imageBytes);

    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(kInfoHeaderSize + tableBytes));
    if (first == nullptr)
        return nullptr;
    HGLOBAL dib = GlobalReAlloc(first, SIZE_T(total), 0);
    if (dib == nullptr) {
        GlobalFree(first);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(GlobalLock(dib));
    if (block == nullptr) {
        GlobalFree(dib);
        return nullptr;
    }
    std::memcpy(block, &header, sizeof(header));
    uint8_t* bitsAt = block + kInfoHeaderSize + tableBytes;
    // The grown part carries the row padding: it must not leak old heap contents.
    std::memset(bitsAt, 0, size_t(imageBytes));
    const Palette& palette = image.GetPalette();
    if (palette.GetCount() != 0) {
        for (uint32_t i = 0; i < uint32_t(tableBytes / sizeof(RGBQUAD)); ++i) {
            uint8_t* q = block + kInfoHeaderSize + sizeof(RGBQUAD) * i;
            q[0] = palette.Blue(i);
            q[1] = palette.Green(i);
            q[2] = palette.Red(i);
        }
    }
    // Each image row by its pitch, so views with padded rows come out straight.
    const size_t rowBytes = size_t(image.GetRowBytes());
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(bitsAt + uint64_t(height - 1 - r) * stride, image.GetRow(r), rowBytes);
    GlobalUnlock(dib);
    return dib;
}

} // namespace KZ::Graphic
