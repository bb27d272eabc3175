#pragma once
// The flag word of Image::PutImage, and the clipped area that PutImage hands its drawers.

#include <cstdint>

namespace KZ::Graphic {

enum class PutImageFlags : uint32_t
{
    None = 0,
    ColorKey = 0x1,          // colour-key pixels are not drawn
    MirrorX = 0x2,           // with ColorKey: mirrored left to right
    MirrorY = 0x4,           // with ColorKey: mirrored top to bottom
    MaskShade = 0x40,        // with ColorKey, 15/16 bits: half brightness where the mask is not its key
    AlphaMask = 0x100,       // 15/16 bits: blended through the mask's alpha bytes, along its run list
    HalfTransparent = 0x200, // with ColorKey, 15/16 bits: 50 % of image and page
    Compressed = 0x400,      // through the image's own run list
    Alpha = 0x800,           // the image is an alpha map for the mask's key colour
    Auto = 0x1000,           // only as the whole word: Compressed when the image has a list
};

constexpr PutImageFlags operator|(PutImageFlags a, PutImageFlags b)
{
    return static_cast<PutImageFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// The visible part of an image on a page, already clipped and with the page's pixels
// reachable: page points at the page pixel (or byte, below 8 bits) of the first visible
// image pixel (offX, offY); w x h pixels are visible.
struct PutArea
{
    uint8_t* page = nullptr;
    intptr_t pitch = 0;
    int32_t offX = 0;
    int32_t offY = 0;
    int32_t w = 0;
    int32_t h = 0;
    uint8_t depth = 0; // the page's
};

} // namespace KZ::Graphic
