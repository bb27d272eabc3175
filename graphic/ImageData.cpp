/*
 * Manages pixel buffers described by a format, width, height, packed row size and pitch, either
 * owned (calloc, released with free) or attached from the caller. Allocation never reports
 * failure: a size that cannot be had ends the process, so CreateData always returns true. GetPixel
 * reads whole-byte formats and GetPixelARGB widens what it reads to ARGB. ConvertTo and
 * ConvertSelfTo fill in defaults, then ConvertIntoNew checks the request, creates the result,
 * converts the rectangle and gives Indexed8 results a full palette; ConvertSelfTo then takes over
 * that result's memory.
 */
#include "graphic/ImageData.h"

#include "graphic/ColorWords.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/PixelTraits.h"

#include "core/Log.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace KZ::Graphic {

void OutOfMemory()
{
    // std::abort follows so that control never comes back to the caller even if the termination
    // call returns.
    TerminateProcess(GetCurrentProcess(), ERROR_NOT_ENOUGH_MEMORY);
    std::abort();
}

uint8_t* AllocateZeroed(uint64_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // A request larger than size_t can hold is treated like a failed allocation.
    if (bytes > SIZE_MAX)
        OutOfMemory();
    void* block = std::calloc(static_cast<size_t>(bytes), 1);
    if (block == nullptr)
        OutOfMemory();
    return static_cast<uint8_t*>(block);
}

namespace {

// Row sizes are stored in 32 bits; a row that does not fit is as good as unallocatable.
int32_t RowBytes32(int32_t format, int32_t width)
{
    int64_t bytes = PixelFormatRowBytes(format, width);
    if (bytes > INT32_MAX)
        OutOfMemory();
    return static_cast<int32_t>(bytes);
}

int64_t AreaBytes(int32_t pitch, int32_t height)
{
    // A non-positive pitch or height gives 0 bytes, which AllocateZeroed turns into a null buffer
    // rather than an allocation.
    return pitch > 0 && height > 0 ? int64_t(pitch) * height : 0;
}

uint32_t Widen(uint32_t v, uint32_t max)
{
    // Scales a channel of max steps to 0..255, rounding down: a 4-bit 8 gives 8 x 255 / 15 = 136,
    // and 15 gives 255.
    return v * 255 / max;
}

// Formats whose pixels GetPixel and GetPixelARGB read: Indexed8 up to ARGB4444.
bool IsReadable(int32_t format)
{
    return format >= Indexed8 && format <= ARGB4444;
}

// Every index of an Indexed8 result can be looked up: the source's colours, then black.
Palette FullPaletteFrom(const Palette& source)
{
    Palette full(256u);
    // At most 256 entries of three bytes each are copied from the source.
    const uint32_t count = std::min(source.GetCount(), full.GetCount());
    if (count > 0)
        std::memcpy(full.GetData(), source.GetData(), size_t(count) * 3);
    return full;
}

} // namespace

uint8_t* ImageData::AllocatePixels(int64_t bytes)
{
    return AllocateZeroed(bytes > 0 ? uint64_t(bytes) : 0);
}

void ImageData::FreePixels(uint8_t* data)
{
    std::free(data);
}

ImageData::ImageData() = default;

ImageData::ImageData(const ImageData& other)
{
    ImageData::CreateData(other.m_width, other.m_height, other.m_format, 0);
    CopyContentFrom(other);
}

ImageData& ImageData::operator=(const ImageData& other)
{
    if (&other == this)
        return *this;
    CreateData(other.m_width, other.m_height, other.m_format, 0);
    CopyContentFrom(other);
    return *this;
}

ImageData::~ImageData()
{
    FreeOwnedData();
}

void ImageData::FreeOwnedData()
{
    if (m_ownsData)
        FreePixels(m_data);
    m_data = nullptr;
    m_ownsData = 0;
}

void ImageData::CopyContentFrom(const ImageData& other)
{
    m_palette = other.m_palette;
    m_hasColourKey = other.m_hasColourKey;
    m_colourKey = other.m_colourKey;
    if (other.m_data == nullptr || m_data == nullptr)
        return;
    // Each row copies m_rowBytes while stepping each side by its own pitch, so bytes past the
    // packed row are left alone and the two pitches may differ.
    for (int32_t i = 0; i < m_height; ++i)
        std::memcpy(m_data + int64_t(i) * m_pitch, other.m_data + int64_t(i) * other.m_pitch, size_t(m_rowBytes));
}

void ImageData::SetShape(int32_t width, int32_t height, int32_t pitch, int32_t format)
{
    FreeOwnedData();
    m_format = format;
    m_width = width;
    m_height = height;
    m_rowBytes = RowBytes32(format, width);
    // A pitch of 0 means packed rows: the pitch is the row size.
    m_pitch = pitch != 0 ? pitch : m_rowBytes;
}

bool ImageData::CreateData(int32_t width, int32_t height, int32_t format, int32_t pitch)
{
    SetShape(width, height, pitch, format);
    m_ownsData = 1;
    m_data = AllocatePixels(AreaBytes(m_pitch, m_height));
    m_palette.Create(PixelFormatPaletteSize(format)); // 0 entries: an empty palette
    return true;
}

void ImageData::AttachData(int32_t width, int32_t height, int32_t pitch, int32_t format, uint8_t* buffer)
{
    SetShape(width, height, pitch, format);
    // SetShape has cleared m_ownsData, so the buffer stays the caller's and is never freed here.
    m_data = buffer;
}

int32_t ImageData::GetRowBytes() const
{
    return RowBytes32(m_format, m_width);
}

int32_t ImageData::GetBitsPerPixel() const
{
    return PixelFormatDepth(m_format);
}

int32_t ImageData::GetBytesPerPixel() const
{
    return PixelFormatBytesPerPixel(m_format);
}

int64_t ImageData::GetPackedSize() const
{
    return PixelFormatRowBytes(m_format, m_width) * (m_height > 0 ? m_height : 0);
}

int64_t ImageData::GetDataSize() const
{
    return int64_t(m_pitch) * m_height;
}

uint8_t* ImageData::GetRow(int32_t y) const
{
    // A row outside the image gives the first row's address rather than null.
    if (y < 0 || y >= m_height)
        return m_data;
    return m_data + int64_t(y) * m_pitch;
}

uint8_t* ImageData::GetPixelPtr(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return m_data;
    int32_t bytes = GetBytesPerPixel();
    // Formats without whole bytes per pixel address the column by bits: x times the format's bits,
    // divided by 8.
    int64_t column = bytes > 0 ? int64_t(x) * bytes : int64_t(x) * PixelFormatBits(m_format) / 8;
    return m_data + int64_t(y) * m_pitch + column;
}

uint32_t ImageData::GetPixel(int32_t x, int32_t y) const
{
    if (!IsReadable(m_format)) {
        LogMessage("ImageData::GetPixel unsupported format %d", int(m_format));
        return 0;
    }
    const uint8_t* p = GetPixelPtr(x, y);
    // A null buffer, as CreateData gives for zero area, reads as 0.
    if (p == nullptr) // no memory at all: nothing to read
        return 0;
    // Readable formats have whole-byte pixels: the store of as many bits.
    uint32_t v = 0;
    WithWordStore(GetBytesPerPixel() * 8, [&](auto store) { v = decltype(store)::Load(p); });
    return v;
}

uint32_t ImageData::GetPixelARGB(int32_t x, int32_t y) const
{
    if (!IsReadable(m_format)) {
        LogMessage("ImageData::GetPixel unsupported format %d", int(m_format));
        return 0;
    }
    uint32_t p = GetPixel(x, y);
    switch (m_format) {
    case Indexed8:
    case Alpha8:
        // Indexed8 and Alpha8 both look up the palette and are made fully opaque.
        return 0xFF000000u | m_palette.ColorWord(p);
    case ARGB1555:
        // The top bit of ARGB1555 becomes alpha 0 or 255.
        return ((p >> 15) * 255) << 24 | RGB555ToRGB(p);
    case RGB555:
        return 0xFF000000u | RGB555ToRGB(p);
    case RGB565:
        return 0xFF000000u | RGB565ToRGB(p);
    case RGB888:
    case XRGB8888:
        return p | 0xFF000000u;
    case ARGB8888:
        return p;
    default: // ARGB4444
        return Widen((p >> 12) & 0xF, 15) << 24 | Widen((p >> 8) & 0xF, 15) << 16 | Widen((p >> 4) & 0xF, 15) << 8 |
               Widen(p & 0xF, 15);
    }
}

void ImageData::ApplyDefaults(int32_t format, int32_t& pitch, int32_t& w, int32_t& h) const
{
    // Zero pitch, width or height select defaults: the packed row size of the target format at
    // this image's width, and this image's width and height.
    if (pitch == 0)
        pitch = RowBytes32(format, m_width);
    if (w == 0)
        w = m_width;
    if (h == 0)
        h = m_height;
}

ImageData* ImageData::ConvertTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                                int32_t w, int32_t h) const
{
    ApplyDefaults(format, pitch, w, h);
    // The same format without a key that means anything is a plain copy of the rows.
    const bool plainCopy = format == m_format && (keyFlag == 0 || !PixelFormatHasAlpha(format));
    const uint8_t key = plainCopy ? 0 : keyFlag;
    auto result = std::make_unique<ImageData>();
    // Any outcome other than Done logs the same line and returns NULL; the unique_ptr frees a
    // partly made result.
    if (ConvertIntoNew(*result, format, pitch, key, keyRGB, x, y, w, h) != NewConversion::Done) {
        LogMessage("ImageData::ConvertTo Unsupported Conversion %d to %d.", int(m_format), int(format));
        return nullptr;
    }
    return result.release();
}

ImageData::NewConversion ImageData::ConvertIntoNew(ImageData& result, int32_t format, int32_t pitch, uint8_t keyFlag,
                                                   uint32_t keyRGB, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // Checked before the result is made: a rectangle past the source could ask for more
    // memory than there is.
    if (!CanConvert(format, keyFlag, x, y, w, h))
        return NewConversion::Refused;
    if (!result.CreateData(w, h, format, pitch))
        return NewConversion::NotCreated;
    if (!ConvertInto(&result, keyFlag, keyRGB, x, y, w, h))
        return NewConversion::NotConverted;
    // Replaces the palette CreateData made for the format with the source's colours.
    if (format == Indexed8)
        result.m_palette = FullPaletteFrom(m_palette);
    return NewConversion::Done;
}

bool ImageData::ConvertSelfTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                              int32_t w, int32_t h)
{
    // Nothing to do in this case: the image is left as it is, including its key, and true is
    // returned.
    if (format == m_format && (keyFlag == 0 || !PixelFormatHasAlpha(format)))
        return true;
    ApplyDefaults(format, pitch, w, h);
    ImageData converted;
    if (ConvertIntoNew(converted, format, pitch, keyFlag, keyRGB, x, y, w, h) != NewConversion::Done) {
        LogMessage("ImageData::ConvertSelfTo Unsupported Conversion %d to %d (%d,%x).", int(m_format), int(format),
                   int(keyFlag), unsigned(keyRGB));
        return false;
    }
    // The converted memory is taken over rather than copied: the same bytes either way.
    FreeOwnedData();
    m_format = format;
    // Width and height become w and h, so a rectangle smaller than the image shrinks the image to
    // that rectangle.
    m_width = w;
    m_height = h;
    m_rowBytes = converted.m_rowBytes;
    m_pitch = converted.m_pitch;
    m_data = converted.m_data;
    m_ownsData = 1;
    // Clearing the temporary's pointer and ownership keeps its destructor from freeing the memory
    // just taken over.
    converted.m_data = nullptr;
    converted.m_ownsData = 0;
    m_colourKey = keyRGB;
    if (format == Indexed8)
        m_palette = converted.m_palette;
    return true;
}

} // namespace KZ::Graphic
