#include "graphic/PackedDIB.h"

#include "core/Log.h"
#include "graphic/PixelFormat.h"

#include <cstring>

namespace KZ::Graphic {

namespace {

constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Rows of a DIB are padded to whole 32-bit words.
int64_t DIBStride(int64_t bitCount, int64_t width)
{
    return ((bitCount * width + 31) >> 5) << 2;
}

// The bit counts a DIB can have map as depths do, but for 16: those DIBs hold 5-5-5 words.
int32_t FormatForBitCount(int32_t bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        return PixelFormatFromDepth(bitCount);
    case 16:
        return RGB555;
    default:
        return PixelFormatNone;
    }
}

// Where the rows start and how far they reach, or false when the header is not one we
// read or the block is too small for what it announces.
struct DIBLayout
{
    int32_t width = 0, height = 0, format = PixelFormatNone;
    bool topDown = false;
    int64_t stride = 0;
    uint32_t masks[3] = {0, 0, 0};
    const uint8_t* table = nullptr;
    uint32_t tableCount = 0;
    const uint8_t* bits = nullptr;
};

bool ReadLayout(const uint8_t* block, SIZE_T blockSize, DIBLayout& out)
{
    if (blockSize < kInfoHeaderSize)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof(h));
    if (h.biSize < kInfoHeaderSize || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    out.format = FormatForBitCount(h.biBitCount);
    if (out.format == PixelFormatNone)
        return false;
    out.width = h.biWidth;
    out.topDown = h.biHeight < 0;
    out.height = out.topDown ? -h.biHeight : h.biHeight;
    out.stride = DIBStride(h.biBitCount, out.width);
    int64_t offset = int64_t(h.biSize) + GetDIBPaletteSize(block);
    const int64_t masksAt = offset;
    if (h.biCompression == BI_BITFIELDS)
        offset += sizeof(out.masks);
    const int64_t needed = offset + out.stride * out.height;
    if (needed > int64_t(blockSize))
        return false;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(out.masks, block + masksAt, sizeof(out.masks));
    out.table = block + h.biSize;
    out.tableCount = GetDIBColorCount(block);
    out.bits = block + offset;
    return true;
}

void CopyRows(const DIBLayout& dib, ImageData& image)
{
    const int32_t rowBytes = image.GetRowBytes();
    const bool from565 = image.GetFormat() == RGB555 && dib.masks[0] == 0xF800;
    for (int32_t r = 0; r < dib.height; ++r) {
        const uint8_t* src = dib.bits + r * dib.stride;
        uint8_t* dst = image.GetRow(dib.topDown ? r : dib.height - 1 - r);
        if (!from565) {
            std::memcpy(dst, src, size_t(rowBytes));
            continue;
        }
        for (int32_t x = 0; x < dib.width; ++x) {
            uint16_t p;
            std::memcpy(&p, src + 2 * x, 2);
            p = uint16_t((p & 0xF800) >> 1 | (p & 0x7C0) >> 1 | (p & 0x1F));
            std::memcpy(dst + 2 * x, &p, 2);
        }
    }
}

void CopyColourTable(const DIBLayout& dib, ImageData& image)
{
    Palette& palette = image.GetPalette();
    uint32_t count = dib.tableCount < palette.GetCount() ? dib.tableCount : palette.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = dib.table + 4 * i;
        palette.SetColor(i, q[2], q[1], q[0]);
    }
}

} // namespace

uint16_t GetDIBColorCount(const void* header)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    WORD bitCount;
    if (info->biSize == kInfoHeaderSize) {
        if (info->biClrUsed != 0)
            return uint16_t(info->biClrUsed);
        bitCount = info->biBitCount;
    } else if (info->biSize >= kInfoHeaderSize) {
        bitCount = info->biBitCount;
    } else {
        bitCount = static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
    }
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

uint16_t GetDIBPaletteSize(const void* header)
{
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    return uint16_t(GetDIBColorCount(header) * (info->biSize == kInfoHeaderSize ? 4 : 3));
}

ImageData ImageDataFromHDIB(HGLOBAL dib)
{
    ImageData result;
    if (dib == nullptr)
        return result;
    const SIZE_T blockSize = GlobalSize(dib);
    const auto* block = static_cast<const uint8_t*>(GlobalLock(dib));
    if (block == nullptr) {
        LogMessage("HDIB unsupported %d", 0);
        return result;
    }
    DIBLayout layout;
    if (ReadLayout(block, blockSize, layout)) {
        result.CreateData(layout.width, layout.height, layout.format, 0);
        CopyColourTable(layout, result);
        CopyRows(layout, result);
    } else {
        const WORD bitCount =
            blockSize >= kInfoHeaderSize ? reinterpret_cast<const BITMAPINFOHEADER*>(block)->biBitCount : 0;
        LogMessage("HDIB unsupported %d", int(bitCount));
    }
    GlobalUnlock(dib);
    return result;
}

bool IsDIBDepth(int32_t bits)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

HGLOBAL CreateHDIBFromImage(const ImageData& image)
{
    const int32_t bits = image.GetBitsPerPixel();
    if (!IsDIBDepth(bits)) {
        if (bits == 2) // no DIB bit count holds 2-bit pixels
            LogMessage("CreateHDIBFromImage unsupported depth %d", int(bits));
        return nullptr;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = kInfoHeaderSize;
    header.biWidth = image.GetWidth();
    header.biHeight = image.GetHeight();
    header.biPlanes = 1;
    header.biBitCount = WORD(bits == 15 ? 16 : bits);
    header.biCompression = BI_RGB;
    const int64_t stride = DIBStride(header.biBitCount, image.GetWidth());
    const int64_t imageBytes = stride * image.GetHeight();
    const uint16_t tableBytes = GetDIBPaletteSize(&header);
    const int64_t total = int64_t(kInfoHeaderSize) + tableBytes + imageBytes;
    if (image.GetWidth() < 0 || image.GetHeight() < 0 || imageBytes > int64_t(UINT32_MAX) ||
        (imageBytes != 0 && image.GetData() == nullptr) || uint64_t(total) > uint64_t(SIZE_MAX))
        return nullptr;
    header.biSizeImage = DWORD(imageBytes);

    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + tableBytes);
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
    if (tableBytes != 0 && palette.GetCount() != 0) {
        for (uint32_t i = 0; i < uint32_t(tableBytes / 4); ++i) {
            uint8_t* q = block + kInfoHeaderSize + 4 * i;
            q[0] = palette.Blue(i);
            q[1] = palette.Green(i);
            q[2] = palette.Red(i);
        }
    }
    // Each image row by its pitch, so views with padded rows come out straight.
    const size_t rowBytes = size_t(image.GetRowBytes());
    for (int32_t r = 0; r < image.GetHeight(); ++r)
        std::memcpy(bitsAt + (image.GetHeight() - 1 - r) * stride, image.GetRow(r), rowBytes);
    GlobalUnlock(dib);
    return dib;
}

} // namespace KZ::Graphic
