// The opaque row copy and the key modes of PutImage: one walk over the visible pixels per
// depth (mirrored or not), with the write rule (plain, MaskShade, HalfTransparent) as a
// parameter.
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"
#include "graphic/PixelTraits.h"

#include <cstring>

namespace KZ::Graphic {

using namespace PutDetail;

void Image::CopyRows(const PutArea& area) const
{
    // Below 8 bits whole bytes from the byte that holds the first pixel: ceil(w / 8) at 1
    // bit, w / 2 (truncated) at 4 bits, image rows GetPitch apart.
    const uint32_t bpp = BytesPerPixel(area.depth);
    const intptr_t stride = bpp ? intptr_t(bpp) * m_width : GetPitch();
    const size_t bytes = area.depth == 1   ? (size_t(area.w) + 7) / 8
                         : area.depth == 4 ? size_t(area.w) / 2
                                           : size_t(area.w) * bpp;
    const intptr_t column = area.depth == 1   ? area.offX / 8
                            : area.depth == 4 ? area.offX / 2
                                              : intptr_t(area.offX) * bpp;
    const uint8_t* source = m_pData + intptr_t(area.offY) * stride + column;
    for (int32_t row = 0; row < area.h; ++row)
        std::memcpy(area.page + row * area.pitch, source + row * stride, bytes);
}

namespace PutDetail {

namespace {

// The key as the pixel loads compare it: the low bytes of the pixel size.
template <class Px>
uint32_t KeyBits(uint32_t key)
{
    return Px::Bytes == 4 ? key : key & ((1u << (8 * Px::Bytes)) - 1);
}

// Calls write(source, page pixel, offset) for every visible pixel that is not the key;
// offset is the source's byte offset in the image, so that a mask of the same layout is
// read at the same place. MirrorX and MirrorY walk the image backwards.
template <class Px, class Write>
void KeyWalk(const Image& image, const PutArea& area, uint32_t flags, Write write)
{
    constexpr intptr_t bpp = Px::Bytes;
    const intptr_t stride = bpp * image.GetWidth();
    const bool mirrorX = Has(flags, PutImageFlags::MirrorX), mirrorY = Has(flags, PutImageFlags::MirrorY);
    const intptr_t column = mirrorX ? image.GetWidth() - 1 - area.offX : area.offX;
    const intptr_t line = mirrorY ? image.GetHeight() - 1 - area.offY : area.offY;
    const intptr_t columnStep = mirrorX ? -bpp : bpp, lineStep = mirrorY ? -stride : stride;
    const uint32_t key = KeyBits<Px>(image.GetColorKey());
    const uint8_t* data = image.GetData();
    for (int32_t row = 0; row < area.h; ++row) {
        uint8_t* target = area.page + row * area.pitch;
        intptr_t at = line * stride + column * bpp + row * lineStep;
        for (int32_t i = 0; i < area.w; ++i, target += bpp, at += columnStep) {
            const uint32_t source = Px::Load(data + at);
            if (source != key)
                Px::Store(target, write(source, target, at));
        }
    }
}

// Halving keeps each channel's top bits: 5-5-5 and (as this library always did) 0xF79E
// for 5-6-5, which also drops green's second bit.
template <class Px>
constexpr uint32_t kHalfMask = Px::Depth == 15 ? 0x7BDE : 0xF79E;

// MaskShade's mask, converted to the page depth; NULL (logged) when it cannot serve.
const uint8_t* ShadeMask(const Image& image, Image* mask, uint8_t depth)
{
    if (!mask) {
        LogMessage("Fehler: Image.PutImage No MaskImage found for Mask Operation.");
        return nullptr;
    }
    if (!MaskCovers(*mask, image)) {
        LogMessage("Fehler: Image.PutImage MaskImage is smaller than the image.");
        return nullptr;
    }
    if (mask->GetDepth() != depth)
        (void)mask->Convert(depth, nullptr);
    if (mask->GetDepth() != depth) {
        LogMessage("Fehler: Image.PutImage MaskImage depth does not match");
        return nullptr;
    }
    return mask->GetData();
}

template <class Px>
void KeyModes(const Image& image, const PutArea& area, uint32_t flags, Image* mask)
{
    const auto plain = [](uint32_t source, const uint8_t*, intptr_t) { return source; };
    if constexpr (Px::Depth == 15 || Px::Depth == 16) {
        constexpr uint32_t m = kHalfMask<Px>;
        if (Has(flags, PutImageFlags::MaskShade)) {
            const uint8_t* shade = ShadeMask(image, mask, Px::Depth);
            if (!shade)
                return;
            const uint32_t maskKey = mask->GetColorKey() & 0xFFFF;
            KeyWalk<Px>(image, area, flags, [shade, maskKey](uint32_t source, const uint8_t*, intptr_t at) {
                return Px::Load(shade + at) == maskKey ? source : (source & m) >> 1;
            });
            return;
        }
        if (Has(flags, PutImageFlags::HalfTransparent)) {
            KeyWalk<Px>(image, area, flags, [](uint32_t source, const uint8_t* target, intptr_t) {
                return ((source & m) + (Px::Load(target) & m)) >> 1;
            });
            return;
        }
    } else if constexpr (Px::Depth >= 24) {
        if (Has(flags, PutImageFlags::MaskShade)) {
            LogMessage("Status: Image.PutImage Baustelle.");
            return;
        }
    }
    KeyWalk<Px>(image, area, flags, plain);
}

} // namespace

void KeyModes8(const Image& i, const PutArea& a, uint32_t f, Image* m)
{
    KeyModes<Px8>(i, a, f, m);
}
void KeyModes15(const Image& i, const PutArea& a, uint32_t f, Image* m)
{
    KeyModes<Px555>(i, a, f, m);
}
void KeyModes16(const Image& i, const PutArea& a, uint32_t f, Image* m)
{
    KeyModes<Px565>(i, a, f, m);
}
void KeyModes24(const Image& i, const PutArea& a, uint32_t f, Image* m)
{
    KeyModes<Px888>(i, a, f, m);
}
void KeyModes32(const Image& i, const PutArea& a, uint32_t f, Image* m)
{
    KeyModes<Px8888>(i, a, f, m);
}

} // namespace PutDetail

} // namespace KZ::Graphic
