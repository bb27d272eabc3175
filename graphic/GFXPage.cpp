// Page construction, geometry, clip rectangle, GDI handles and colour values.

#include "graphic/GFXPage.h"

#include "core/Log.h"
#include "graphic/ColorWords.h"
#include "graphic/PixelFormat.h"
#include "graphic/PixelTraits.h"

#include <algorithm>
#include <utility>

namespace KZ::Graphic {

GFXPage::GFXPage() = default;

GFXPage::~GFXPage()
{
    (void)ReleaseGdi();
}

HDC GFXPage::GetDC()
{
    return m_dc;
}

void GFXPage::NoOp() {}

HWND GFXPage::GetWindow()
{
    return m_window;
}

void GFXPage::SetPalette(Palette*) {}

void GFXPage::GetPalette(Palette*) {}

bool GFXPage::SetGeometry(HWND window, int32_t width, int32_t height, int32_t depth)
{
    // In 64 bits: 4 x a 32-bit width does not fit 32. Depths without pixels of their own
    // and negative widths have no row.
    const bool hasRow = width >= 0 && HasStore(depth);
    const int64_t row = hasRow ? RowBytesOfBits<int64_t>(width, DepthBits(depth)) : -1;
    const int64_t pitch = WordAlignedRowBytes(row);
    if (pitch > INT32_MAX) {
        LogMessage("GFXPage::SetGeometry unsupported size %d x %d at %d bits", width, height, depth);
        return false;
    }
    m_window = window;
    m_width = width;
    m_height = height;
    m_depth = static_cast<uint8_t>(depth);
    if (row >= 0)
        m_pitch = static_cast<int32_t>(pitch);
    SetClip(-1, -1, -1, -1);
    return true;
}

void GFXPage::SelectBitmap()
{
    m_replacedBitmap = static_cast<HBITMAP>(SelectObject(m_dc, m_bitmap));
}

bool GFXPage::ReleaseGdi()
{
    if (m_bitmap) {
        if (m_dc && m_replacedBitmap)
            SelectObject(m_dc, m_replacedBitmap);
        DeleteObject(m_bitmap);
    }
    if (m_dc)
        DeleteDC(m_dc);
    if (m_palette)
        DeleteObject(m_palette);
    m_data = nullptr;
    m_depth = 0;
    m_surfaceFlags = 0;
    m_width = m_height = m_pitch = 0;
    m_clipLeft = m_clipTop = m_clipRight = m_clipBottom = 0;
    m_window = nullptr;
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_replacedBitmap = nullptr;
    m_palette = nullptr;
    return true;
}

void GFXPage::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left == -1 && top == -1 && right == -1 && bottom == -1) {
        m_clipLeft = 0;
        m_clipTop = 0;
        m_clipRight = m_width - 1;
        m_clipBottom = m_height - 1;
        return;
    }
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    m_clipLeft = std::max(0, std::min(left, m_width - 1));
    m_clipTop = std::max(0, std::min(top, m_height - 1));
    m_clipRight = std::max(0, std::min(right, m_width - 1));
    m_clipBottom = std::max(0, std::min(bottom, m_height - 1));
}

void GFXPage::SetOrigin(int32_t x, int32_t y)
{
    m_originX = x;
    m_originY = y;
}

void GFXPage::SetSurfaceFlags(uint32_t flags)
{
    m_surfaceFlags = flags;
    if (flags == kSurface555)
        m_depth = 15;
}

void GFXPage::SetPitch(int32_t pitch)
{
    m_pitch = pitch;
}

void GFXPage::SetDC(HDC dc)
{
    if (m_dc)
        DeleteDC(m_dc);
    m_dc = dc;
    m_replacedBitmap = nullptr; // belonged to the DC just deleted
}

void GFXPage::SetPaletteHandle(HPALETTE palette)
{
    if (m_palette)
        DeleteObject(m_palette);
    m_palette = palette;
}

void GFXPage::SetBitmap(HBITMAP bitmap)
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = bitmap;
}

namespace {

// Calls fn with the pixel type of a direct-colour page and returns its value; pages of
// palette indices (and depths without pixels) have no colour rule and give 0.
template <class Fn>
uint32_t DirectValue(int32_t depth, Fn&& fn)
{
    uint32_t v = 0;
    WithPixel(depth, [&](auto px) {
        if constexpr (!decltype(px)::Indexed)
            v = fn(px);
    });
    return v;
}

} // namespace

// The top byte of 32-bit pixels (the bits outside the channels) carries alpha.
uint32_t GFXPage::MakeColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const
{
    return DirectValue(m_depth, [&](auto px) {
        using Px = decltype(px);
        const uint32_t channels[3] = {red, green, blue};
        uint32_t v = static_cast<uint32_t>(alpha) << 24 & Px::Keep;
        for (int c = 0; c < 3; ++c)
            v += (channels[c] & Px::Mask[c]) << Px::Shift[c];
        return v;
    });
}

uint32_t GFXPage::MakeColor8(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const
{
    const uint32_t rgb = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
    return DirectValue(m_depth, [&](auto px) {
        using Px = decltype(px);
        return ColorToDirect<Px>(rgb) | (static_cast<uint32_t>(alpha) << 24 & Px::Keep);
    });
}

// Whole-byte channels pass as they are (a 24-bit page keeps the top byte of the word too).
uint32_t GFXPage::MapColor(uint32_t colour) const
{
    return DirectValue(m_depth, [&](auto px) {
        using Px = decltype(px);
        return Px::Bytes == 2 ? ColorToDirect<Px>(colour) : colour;
    });
}

uint32_t GFXPage::MapColorBGR(uint32_t colour) const
{
    const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    return MapColor(rgb);
}

} // namespace KZ::Graphic
