// The two per-pixel blends behind the alpha run drawers, written once over the pixel
// traits: the 0..32 blend of the new pixel over the old one with a = alpha >> 3.
#include "core/Log.h"
#include "graphic/BlendThirtyTwo.h"
#include "graphic/Image.h"

namespace KZ::Graphic {

namespace {

// Only alpha above 7 changes a pixel: below that a is 0.
template <class Px>
void AlphaRun(uint8_t* page, const uint8_t* alpha, uint32_t pixels, uint32_t colour)
{
    for (uint32_t i = 0; i < pixels; ++i, page += Px::Bytes)
        if (alpha[i] > 7)
            Px::Store(page, BlendThirtyTwo<Px>(colour, Px::Load(page), alpha[i] >> 3));
}

template <class Px>
void MaskRun(uint8_t* page, const uint8_t* image, const uint8_t* alpha, uint32_t pixels)
{
    for (uint32_t i = 0; i < pixels; ++i, page += Px::Bytes, image += Px::Bytes)
        Px::Store(page, BlendThirtyTwo<Px>(Px::Load(image), Px::Load(page), alpha[i] >> 3));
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
