// Writes the own image file. Every write is checked: a full disk is a failure.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ImageFileIO.h"
#include "graphic/Palette.h"

namespace KZ::Graphic {

namespace {

// The type byte stored first in the file header: a run list selects 5 or 7, a palette selects 6 or
// 7, and neither gives 1.
uint8_t FileType(bool withRunList, const Palette* palette)
{
    if (withRunList)
        return palette ? 7 : 5;
    return palette ? 6 : 1;
}

bool WritePalette(HANDLE file, const Palette& palette)
{
    // The block is always 769 bytes: a leading zero byte, then 256 red, green, blue triples. For a
    // palette with fewer entries, each missing index reads as 0 through the getters, which log a
    // line for every one.
    uint8_t block[1 + 256 * 3] = {};
    for (uint32_t i = 0; i < 256; ++i) {
        block[1 + 3 * i] = palette.Red(i);
        block[2 + 3 * i] = palette.Green(i);
        block[3 + 3 * i] = palette.Blue(i);
    }
    return WriteToFile(file, block, sizeof(block));
}

} // namespace

bool Image::WriteBody(HANDLE file) const
{
    // Width and height go out as 16-bit little-endian values and the colour key as 32 bits. The
    // pixel bytes follow, and there are none when the image has no data.
    uint8_t header[8];
    StoreLE16(header, m_width);
    StoreLE16(header + 2, m_height);
    StoreLE32(header + 4, m_colorKey);
    return WriteToFile(file, header, sizeof(header)) && WriteToFile(file, m_pData, m_pData ? GetDataSize() : 0);
}

bool Image::Save(const char* path, bool withRunList, const Palette* palette) const
{
    ScopedFile file(CreateImageForWriting(path));
    bool written = file.IsValid();
    if (written) {
        // The header is the type byte, the depth byte, then a 32-bit little-endian 1.
        uint8_t header[6] = {FileType(withRunList, palette), m_depth};
        StoreLE32(header + 2, 1);
        written = WriteToFile(file.Get(), header, sizeof(header)) && WriteBody(file.Get());
    }
    if (written && withRunList) {
        // The size field is written whenever withRunList is set; it is 0 when there is no list, so
        // the run list is just an empty section.
        const uint32_t size = m_hCompressList ? m_nCompressListSize : 0;
        uint8_t sizeField[4];
        StoreLE32(sizeField, size);
        written =
            WriteToFile(file.Get(), sizeField, sizeof(sizeField)) && WriteToFile(file.Get(), m_hCompressList, size);
    }
    if (written && palette)
        written = WritePalette(file.Get(), *palette);
    if (!written)
        LogMessage("Fehler: Image.Save Could'nt save %s.", path);
    return written;
}

// Writes only the body at the handle's current position, with no file header, run list or palette,
// and leaves the handle open.
bool Image::SaveAt(HANDLE file) const
{
    if (file != INVALID_HANDLE_VALUE && WriteBody(file))
        return true;
    LogMessage("Fehler: Image.SaveAt Could'nt save Image.");
    return false;
}

} // namespace KZ::Graphic
