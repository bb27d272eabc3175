// Uncompressed Truevision TGA: the 18-byte header, the image ID, an optional colour map
// (skipped), then the rows, bottom row first unless the descriptor says top-left origin.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ImageFileIO.h"

namespace KZ::Graphic {

namespace {

constexpr uint8_t kTopLeftOrigin = 0x20;

struct TgaHeader
{
    uint8_t bytes[18] = {};

    uint8_t IdLength() const { return bytes[0]; }
    uint8_t ColorMapType() const { return bytes[1]; }
    uint8_t ImageType() const { return bytes[2]; }
    uint16_t ColorMapLength() const { return LoadLE16(bytes + 5); }
    uint8_t ColorMapEntryBits() const { return bytes[7] == 15 ? 16 : bytes[7]; }
    uint16_t Width() const { return LoadLE16(bytes + 12); }
    uint16_t Height() const { return LoadLE16(bytes + 14); }
    uint8_t Depth() const { return bytes[16]; }
    bool TopDown() const { return (bytes[17] & kTopLeftOrigin) != 0; }
    // Only types 1 (colour-mapped), 2 (true colour) and 3 (grey) hold plain rows: 0 holds
    // no image, 9 to 11 and 32, 33 are compressed.
    bool IsUncompressed() const { return ImageType() >= 1 && ImageType() <= 3; }
    bool HasImageDepth() const
    {
        const uint8_t d = Depth();
        return d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
    }
};

bool Skip(HANDLE file, uint32_t bytes)
{
    return SetFilePointer(file, static_cast<LONG>(bytes), nullptr, FILE_CURRENT) != INVALID_SET_FILE_POINTER;
}

} // namespace

bool Image::LoadTGA(const char* path)
{
    ScopedFile file(OpenImageForReading(path, FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN));
    TgaHeader header;
    if (file.IsValid())
        ReadFromFile(file.Get(), header.bytes, sizeof(header.bytes));
    if (!file.IsValid() || !header.IsUncompressed() || !header.HasImageDepth() ||
        !Allocate(header.Width(), header.Height(), header.Depth(), 0, 0)) {
        if (file.IsValid())
            Reset();
        LogMessage("Fehler: Image.LoadTGA Could'nt load %s.", path);
        return false;
    }
    uint32_t skip = header.IdLength();
    if (header.ColorMapType() != 0)
        skip += static_cast<uint32_t>(header.ColorMapLength()) * header.ColorMapEntryBits() / 8;
    if (!Skip(file.Get(), skip))
        return true; // a file that ends early leaves the pixels zero
    const uint32_t rowBytes = m_width * GetFaktor(m_depth);
    for (uint32_t i = 0; i < m_height; ++i) {
        const uint32_t row = header.TopDown() ? i : m_height - 1 - i;
        ReadFromFile(file.Get(), m_pData + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
    return true;
}

} // namespace KZ::Graphic
