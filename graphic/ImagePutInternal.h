#pragma once
// Shared by Image's page operations (ImagePut*.cpp, ImageGet.cpp): flag tests, the page
// lock, the clip against an inclusive rectangle and the per-depth key modes.

#include "graphic/GFXPage.h"
#include "graphic/Image.h"
#include "graphic/PixelFormat.h"

#include <cstdint>

namespace KZ::Graphic::PutDetail {

constexpr bool Has(uint32_t flags, PutImageFlags bit)
{
    return (flags & static_cast<uint32_t>(bit)) != 0;
}
constexpr uint32_t Bits(PutImageFlags flags)
{
    return static_cast<uint32_t>(flags);
}

// Whole bytes per pixel of a depth, 0 below 8 bits (and for depths no image has).
inline uint32_t BytesPerPixel(uint32_t depth)
{
    return static_cast<uint32_t>(PixelFormatBytesPerPixel(PixelFormatFromDepth(static_cast<int32_t>(depth))));
}

// Holds the lock of a lock-required page for its lifetime; a lock the caller already
// holds stays. Other pages are left alone.
class PageLock
{
public:
    explicit PageLock(GFXPage& page);
    ~PageLock();
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;
    // False when the lock failed or the page has no pixel memory at all.
    bool HasPixels() const { return m_page.GetData() != nullptr; }

private:
    GFXPage& m_page;
    bool m_locked = false;
};

// The visible part of a w x h image placed at (x, y), against the inclusive rectangle
// left..right x top..bottom: its page position and the offsets inside the image.
struct Visible
{
    int32_t x = 0, y = 0, offX = 0, offY = 0, w = 0, h = 0;
};
bool ClipInclusive(int64_t x, int64_t y, int32_t w, int32_t h, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   Visible& out);
// The area for the drawers: the page pointer at the visible part's first pixel.
PutArea MakeArea(const GFXPage& page, const Visible& visible);

// True when mask has at least the image's size and one byte per image pixel.
bool MaskCovers(const Image& mask, const Image& image);

// Key modes (ColorKey, mirrors, MaskShade, HalfTransparent) at the page depth of the name.
void KeyModes8(const Image& image, const PutArea& area, uint32_t flags, Image* mask);
void KeyModes15(const Image& image, const PutArea& area, uint32_t flags, Image* mask);
void KeyModes16(const Image& image, const PutArea& area, uint32_t flags, Image* mask);
void KeyModes24(const Image& image, const PutArea& area, uint32_t flags, Image* mask);
void KeyModes32(const Image& image, const PutArea& area, uint32_t flags, Image* mask);

} // namespace KZ::Graphic::PutDetail
