/*
 * Holds an image as one zero-filled new[] block of rows packed by the depth table, with no
 * padding, plus an optional run list in a GMEM_FIXED global block. Create and CopyFrom both go
 * through Allocate, which calls Reset first, so any change of shape frees the old pixels and list,
 * and a refused shape leaves the image empty. Copying duplicates both the pixels and the run list.
 * Pixel and key access pick the pixel width of m_depth through WithWordStore and WithWordPixel.
 */
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ColorWords.h"
#include "graphic/Palette.h"
#include "graphic/PixelFormat.h"
#include "graphic/PixelTraits.h"

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

namespace {

uint64_t PitchFor(uint32_t width, uint32_t depth)
{
    return RowBytesOfBits<uint64_t>(width, static_cast<uint64_t>(DepthBits(static_cast<int32_t>(depth))));
}

bool IsImageDepth(uint32_t depth)
{
    // A depth counts as an image depth when a one-pixel row of it has a nonzero size by the depth
    // table.
    return PitchFor(1, depth) != 0;
}

} // namespace

Image::Image() = default;

Image::Image(const char* path)
{
    (void)Load(path);
}

Image::Image(IIOStream& stream)
{
    (void)LoadFromStream(stream);
}

Image::Image(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey)
{
    (void)Create(width, height, depth, extra, colorKey);
}

Image::Image(const Image& image)
{
    CopyFrom(image);
}

Image::Image(const Image* image)
{
    CopyFrom(*image);
}

Image& Image::operator=(const Image& image)
{
    if (this != &image)
        CopyFrom(image);
    return *this;
}

Image::~Image()
{
    Reset();
}

void Image::CopyFrom(const Image& image)
{
    const bool made = Allocate(image.m_width, image.m_height, image.m_depth, image.m_extra, image.m_colorKey);
    // Set again because a failed Allocate returns before storing the key and Reset leaves the old
    // one: the copy carries the source's key even when it gets no pixels.
    m_colorKey = image.m_colorKey;
    if (!image.m_pData) {
        LogMessage("Fehler: Image::Image( const Image& image ): image.GetData()==NULL!");
        return;
    }
    if (!made)
        return;
    // GetDataSize uses the new shape, which equals the source's, so exactly the source's bytes are
    // copied.
    std::memcpy(m_pData, image.m_pData, GetDataSize());
    if (!image.m_hCompressList || image.m_nCompressListSize == 0)
        return;
    HGLOBAL list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, image.m_nCompressListSize);
    if (!list)
        return;
    std::memcpy(list, image.m_hCompressList, image.m_nCompressListSize);
    m_hCompressList = list;
    m_nCompressListSize = image.m_nCompressListSize;
}

bool Image::Create(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey)
{
    if (Allocate(width, height, depth, extra, colorKey))
        return true;
    LogMessage("Fehler: Image.Create Could'nt create Image (%u x %u, %u Bit).", width, height, depth);
    return false;
}

bool Image::Allocate(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey)
{
    Reset();
    // Computed in 64 bits, so 65,535 x 65,535 at 32 bits does not wrap. Example: 8192 x 8192 at 4
    // bytes is exactly kMaxDataSize and is accepted; one column more is refused.
    const uint64_t size = PitchFor(width, depth) * height;
    if (!IsImageDepth(depth) || size > kMaxDataSize)
        return false;
    m_depth = depth;
    m_width = width;
    m_height = height;
    m_extra = extra;
    m_colorKey = colorKey;
    // A width or height of 0 makes an empty image: its size and depth stay, so it saves
    // and loads as it was, but it has no pixels, and every call that needs them sees
    // GetData() NULL as for any empty image.
    m_pData = size != 0 ? new uint8_t[size]() : nullptr;
    return true;
}

void Image::FreeCompressList(const char* failureText)
{
    if (m_hCompressList && GlobalFree(m_hCompressList) != nullptr)
        LogMessage("%s", failureText);
    m_hCompressList = nullptr;
    m_nCompressListSize = 0;
}

void Image::Reset()
{
    delete[] m_pData;
    m_pData = nullptr;
    FreeCompressList("Fehler: Image.Reset Could'nt free the List.");
    m_depth = 0;
    m_width = 0;
    m_height = 0;
    m_extra = 0;
}

uint32_t Image::GetPitch() const
{
    return static_cast<uint32_t>(PitchFor(m_width, m_depth));
}

uint32_t Image::GetDataSize() const
{
    return GetPitch() * m_height;
}

uint32_t Image::GetFaktor(uint8_t depth)
{
    uint32_t bytes = 0;
    if (!WithWordStore(depth, [&](auto store) { bytes = decltype(store)::Bytes; }))
        LogMessage("Fehler: Image.GetFaktor Unsupported Format %u.", depth);
    return bytes;
}

uint32_t Image::GetPixel(uint32_t x, uint32_t y) const
{
    if (x >= m_width || y >= m_height)
        return 0;
    uint32_t value = 0;
    // The index is a size_t, so its product with the pixel bytes cannot wrap at 32 bits.
    const size_t index = x + static_cast<size_t>(y) * m_width;
    if (!WithWordStore(m_depth, [&](auto store) { value = store.Load(m_pData + index * store.Bytes); }))
        LogMessage("Fehler: Image.GetPixel Unsupported Format %lu.", static_cast<unsigned long>(m_depth));
    return value;
}

void Image::SetPixel(uint32_t x, uint32_t y, uint32_t value)
{
    if (x >= m_width || y >= m_height)
        return;
    const size_t index = x + static_cast<size_t>(y) * m_width;
    if (!WithWordStore(m_depth, [&](auto store) { store.Store(m_pData + index * store.Bytes, value); }))
        LogMessage("Fehler: Image.GetPixel Unsupported Format %lu.", static_cast<unsigned long>(m_depth));
}

namespace {

// Images also hold 2-bit palette indices, which no page or descriptor draws.
bool IsImageDepth(int32_t depth)
{
    return depth == 2 || HasStore(depth);
}

} // namespace

// Keys of 15- and 16-bit images are native words, all others the colour word.
void Image::SetColorKey(uint32_t rgb)
{
    if (!IsImageDepth(m_depth))
        return;
    // Stored first: the lambda below runs only for depths with a word pixel type, and for all
    // other depths this value stays.
    m_colorKey = rgb;
    WithWordPixel(m_depth, [&](auto px) { m_colorKey = ColorToDirect<decltype(px)>(rgb); });
}

uint32_t Image::GetColorKeyRGB(const Palette* palette) const
{
    // Depths up to 8 store a palette index; without a palette the index itself is returned.
    if (IsImageDepth(m_depth) && m_depth <= 8) // palette indices
        return palette ? palette->ColorWord(m_colorKey) : m_colorKey;
    uint32_t rgb = m_colorKey;
    WithWordPixel(m_depth, [&](auto px) { rgb = DirectToColor<decltype(px)>(m_colorKey); });
    return rgb;
}

Image* Image::GetSubImage(uint16_t x, uint16_t y, uint16_t width, uint16_t height) const
{
    if (!m_pData || x >= m_width || y >= m_height)
        return nullptr;
    Image* sub = new Image();
    // The sub-image gets key 0, extra 0 and no run list.
    if (!sub->Create(width, height, m_depth, 0, 0)) {
        delete sub;
        return nullptr;
    }
    if (!sub->m_pData)
        return sub; // a rectangle of no area: an empty image
    const uint32_t bytes = GetFaktor(m_depth);
    // Columns stop at the right edge: x = 90, width = 20 on a 100-wide image copies 10 columns,
    // and lastRow likewise stops at the bottom; the uncovered part of the sub-image keeps its zero
    // fill, since it is created at the requested size.
    const int columns = (int(x) + int(width) - 1 >= int(m_width)) ? int(m_width) - x : int(width);
    const int lastRow = std::min(int(y) + int(height) - 1, int(m_height) - 1);
    for (int row = y; row <= lastRow; ++row)
        std::memcpy(sub->m_pData + size_t(row - y) * width * bytes, m_pData + (size_t(row) * m_width + x) * bytes,
                    size_t(columns) * bytes);
    return sub;
}

} // namespace KZ::Graphic
