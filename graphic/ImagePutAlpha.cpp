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
    bool done = false;
    WithPixel(depth, [&](auto px) {
        using Px = decltype(px);
        if constexpr (!Px::Indexed) {
            AlphaRun<Px>(page, alpha, bytes / Px::Bytes, colour);
            done = true;
        }
    });
    if (!done)
        LogMessage("Fehler: Image.PutAlphaSector Unsupported Imageformat for Operation.");
}

void Image::PutAlphaMaskSector(uint8_t* page, const uint8_t* image, const uint8_t* alpha, uint32_t bytes) const
{
    // The masked blend exists for 16-bit words only.
    if (!WithWordPixel(m_depth, [&](auto px) { MaskRun<decltype(px)>(page, image, alpha, bytes / 2); }))
        LogMessage("Fehler: Image.PutAlphaMaskSector Unsupported Imageformat for Operation.");
}

} // namespace KZ::Graphic
