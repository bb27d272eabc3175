// BTN: u16 width, u16 height, then the pixels in the depth the caller names.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ImageFileIO.h"

namespace KZ::Graphic {

bool Image::ReadBTN(HANDLE file, uint8_t depth)
{
    uint8_t header[4] = {};
    ReadFromFile(file, header, sizeof(header));
    // Stored buttons are 5-5-5 whatever the caller calls 16 bits.
    if (!Allocate(LoadLE16(header), LoadLE16(header + 2), depth == 16 ? 15 : depth, 0, 0))
        return false;
    ReadFromFile(file, m_pData, GetDataSize());
    return true;
}

bool Image::LoadBTN(const char* path, uint8_t depth)
{
    ScopedFile file(OpenImageForReading(path, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file.IsValid() || !ReadBTN(file.Get(), depth)) {
        LogMessage("Fehler: Image.LoadBTN Could'nt load %s.", path);
        return false;
    }
    return true;
}

bool Image::LoadBTNAt(HANDLE file, uint8_t depth)
{
    if (file == INVALID_HANDLE_VALUE) {
        LogMessage("Fehler: Image.LoadBTNAt No Filehandle.");
        return false;
    }
    if (ReadBTN(file, depth))
        return true;
    LogMessage("Fehler: Image.LoadBTNAt Could'nt load Image.");
    return false;
}

} // namespace KZ::Graphic
