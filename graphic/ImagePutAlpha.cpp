// The two per-pixel blends behind the alpha run drawers, written once over the pixel
// traits: each channel becomes (a x new + (32 - a) x old) >> 5 with a = alpha >> 3, the
// bits a depth keeps (the 32-bit fourth byte) stay, bit 15 of a 5-5-5 pixel becomes 0.
#include "core/Log.h"
#include "graphic/Image.h"
#include "graphic/PixelTraits.h"

namespace KZ::Graphic {

namespace {

template <class Px>
uint32_t Blend32(uint32_t source, uint32_t old, uint32_t a)
{
    uint32_t out = old & Px::Keep;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t((a * Px::Channel(source, c) + (32 - a) * Px::Channel(old, c)) >> 5) << Px::Shift[c];
    return out;
}

// Only alpha above 7 changes a pixel: below that a is 0.
template <class Px>
void AlphaRun(uint8_t* page, const uint8_t* alpha, uint32_t pixels, uint32_t colour)
{
    for (uint32_t i = 0; i < pixels; ++i, page += Px::Bytes)
        if (alpha[i] > 7)
            Px::Store(page, Blend32<Px>(colour, Px::Load(page), alpha[i] >> 3));
}

template <class Px>
void MaskRun(uint8_t* page, const uint8_t* image, const uint8_t* alpha, uint32_t pixels)
{
    for (uint32_t i = 0; i < pixels; ++i, page += Px::Bytes, image += Px::Bytes)
        Px::Store(page, Blend32<Px>(Px::Load(image), Px::Load(page), alpha[i] >> 3));
}

} // namespace

void Image::PutAlphaSector(uint8_t* page, const uint8_t* alpha, uint32_t bytes, uint32_t colour, uint8_t depth)
{
    switch (depth) {
    case 15:
        AlphaRun<Px555>(page, alpha, bytes / 2, colour);
        break;
    case 16:
        AlphaRun<Px565>(page, alpha, bytes / 2, colour);
        break;
    case 24:
        AlphaRun<Px888>(page, alpha, bytes / 3, colour);
        break;
    case 32:
        AlphaRun<Px8888>(page, alpha, bytes / 4, colour);
        break;
    default:
        LogMessage("Fehler: Image.PutAlphaSector Unsupported Imageformat for Operation.");
        break;
    }
}

void Image::PutAlphaMaskSector(uint8_t* page, const uint8_t* image, const uint8_t* alpha, uint32_t bytes) const
{
    switch (m_depth) {
    case 15:
        MaskRun<Px555>(page, image, alpha, bytes / 2);
        break;
    case 16:
        MaskRun<Px565>(page, image, alpha, bytes / 2);
        break;
    default:
        LogMessage("Fehler: Image.PutAlphaMaskSector Unsupported Imageformat for Operation.");
        break;
    }
}

} // namespace KZ::Graphic
