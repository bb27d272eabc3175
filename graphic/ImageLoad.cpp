// The own image file: type, depth, a u32, then width, height, key and the pixels, then
// for types 5 and 7 the run list. Header values come from outside: sizes, depths and the
// run list are checked before they are used.
#include "graphic/Image.h"

#include "core/IOStream.h"
#include "core/Log.h"
#include "graphic/ImageFileIO.h"
#include "graphic/RunList.h"

namespace KZ::Graphic {

template <class Source>
bool Image::ReadBody(Source& source, uint8_t depth)
{
    uint8_t header[8] = {};
    source.Read(header, sizeof(header));
    if (!Allocate(LoadLE16(header), LoadLE16(header + 2), depth, 0, LoadLE32(header + 4)))
        return false;
    // A file that ends early leaves the rest of the pixels zero.
    source.Read(m_pData, GetDataSize());
    return true;
}

template <class Source>
bool Image::ReadImageFile(Source& source)
{
    uint8_t header[6] = {};
    source.Read(header, sizeof(header));
    const uint8_t type = header[0];
    if (!ReadBody(source, header[1]))
        return false;
    if (type != 5 && type != 7)
        return true;
    uint8_t sizeField[4] = {};
    source.Read(sizeField, sizeof(sizeField));
    const uint32_t size = LoadLE32(sizeField);
    if (size == 0)
        return true; // an image saved without a list
    // A list that this image cannot have, or that is longer than what the source still
    // holds, is dropped before a block of its size exists.
    HGLOBAL list = nullptr;
    if (size <= RunList1::MaxSize(m_width, m_height) && size <= source.Remaining()) {
        list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
        if (!list)
            return true;
        source.Read(list, size);
    }
    AdoptCompressList(list, size);
    return true;
}

void Image::AdoptCompressList(HGLOBAL list, uint32_t size)
{
    if (list && RunList1::IsValid(static_cast<const uint8_t*>(list), size, m_width, m_height)) {
        m_hCompressList = list;
        m_nCompressListSize = size;
        return;
    }
    if (list)
        GlobalFree(list);
    LogMessage("Fehler: Image.Load CompressList does not fit the Image (%lu Bytes), dropped.",
               static_cast<unsigned long>(size));
}

bool Image::Load(const char* path)
{
    ScopedFile file(OpenImageForReading(path, FILE_FLAG_SEQUENTIAL_SCAN));
    HandleSource source{file.Get()};
    if (!file.IsValid() || !ReadImageFile(source)) {
        LogMessage("Fehler: Image.Load Could'nt load %s.", path);
        return false;
    }
    return true;
}

bool Image::LoadFromHandle(HANDLE file)
{
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HandleSource source{file};
    if (ReadImageFile(source))
        return true;
    LogMessage("Fehler: Image.LoadFromHandle Could'nt load Image.");
    return false;
}

bool Image::LoadFromStream(IIOStream& stream)
{
    if (!stream.IsGood())
        return false;
    StreamSource source{stream};
    const bool loaded = ReadImageFile(source);
    stream.Close();
    if (!loaded)
        LogMessage("Fehler: Image.LoadFromStream Could'nt load Image.");
    return loaded;
}

bool Image::LoadAt(HANDLE file, uint8_t depth)
{
    HandleSource source{file};
    if (file != INVALID_HANDLE_VALUE && ReadBody(source, depth))
        return true;
    LogMessage("Fehler: Image.LoadAt Could'nt load Image.");
    return false;
}

} // namespace KZ::Graphic
