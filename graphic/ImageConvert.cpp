// Depth conversion in place. Every pair goes through one loop: load the source pixel,
// map its value, store it at the target depth; the pair's value mapping is the only part
// that differs. The colour key is mapped with the same function as the pixels.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ColorWords.h"
#include "graphic/PairTable.h"
#include "graphic/Palette.h"
#include "graphic/PixelTraits.h"

#include <utility>

namespace KZ::Graphic {

namespace {

// Palette colours as 0x00RRGGBB; indices the palette lacks stay black.
struct ColorTable
{
    uint32_t rgb[256] = {};
};

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// Source values as 0x00RRGGBB, each by the source depth's rule.
template <int From>
uint32_t ToRGB(uint32_t v, const ColorTable& table)
{
    if constexpr (From == 8)
        return table.rgb[v & 0xFF];
    else if constexpr (From == 15)
        return RGB555ToRGB(v & 0x7FFF);
    else if constexpr (From == 16)
        return Pack((v >> 11 & 0x1F) << 3, (v & 0x7E0) >> 3, (v & 0x1F) << 3);
    else
        return v & 0xFFFFFF;
}

template <int To>
uint32_t FromRGB(uint32_t rgb)
{
    if constexpr (To == 15)
        return PackRGB555(rgb);
    else if constexpr (To == 16)
        return PackRGB565(rgb);
    else
        return rgb; // 24 and 32: bytes blue, green, red (and 0)
}

template <int From, int To>
uint32_t MapValue(uint32_t v, const ColorTable& table)
{
    if constexpr (From == 15 && To == 16) // green widened as (g x 63 + 15) / 31
        return Repack555To565(v);
    else
        return FromRGB<To>(ToRGB<From>(v, table));
}

template <int From, int To>
void MapPixels(const uint8_t* src, uint8_t* dst, size_t count, const ColorTable& table)
{
    for (size_t i = 0; i < count; ++i)
        PxOf<To>::Store(dst + i * PxOf<To>::Bytes,
                        MapValue<From, To>(PxOf<From>::Load(src + i * PxOf<From>::Bytes), table));
}

struct Conversion
{
    uint8_t from;
    uint8_t to;
    void (*pixels)(const uint8_t*, uint8_t*, size_t, const ColorTable&);
    uint32_t (*key)(uint32_t, const ColorTable&);
};

template <int From, int To>
constexpr Conversion Pair()
{
    return {From, To, &MapPixels<From, To>, &MapValue<From, To>};
}

// The supported pairs; every other pair fails.
constexpr Conversion kConversions[] = {
    Pair<8, 15>(),  Pair<8, 16>(),  Pair<8, 24>(),  Pair<8, 32>(),  Pair<15, 16>(),
    Pair<15, 24>(), Pair<15, 32>(), Pair<16, 15>(), Pair<16, 24>(), Pair<24, 15>(),
    Pair<24, 16>(), Pair<24, 32>(), Pair<32, 15>(), Pair<32, 16>(), Pair<32, 24>(),
};

bool IsConvertibleSource(uint8_t depth)
{
    return HasWordStore(depth);
}

// The one failure line of a pair that cannot be converted.
void LogFailure(uint8_t from, uint8_t to, const Palette* palette)
{
    if (from == 8 && !palette)
        LogMessage("Fehler: Image.Convert No Palette (%d to %d).", from, to);
    else if (!IsConvertibleSource(from) || (from == 15 && to != 8))
        LogMessage("Fehler: Image.Convert Unsupported Format %lu.", static_cast<unsigned long>(from));
    else
        LogMessage("Fehler: Image.Convert Baustelle (%d to %d).", from, to);
}

ColorTable ReadPalette(const Palette* palette)
{
    ColorTable table;
    if (!palette)
        return table;
    const uint32_t count = palette->GetCount() < 256 ? palette->GetCount() : 256;
    for (uint32_t i = 0; i < count; ++i)
        table.rgb[i] = Pack(palette->Red(i), palette->Green(i), palette->Blue(i));
    return table;
}

} // namespace

bool Image::Convert(uint8_t depth, const Palette* palette)
{
    if (depth == m_depth)
        return false;
    const Conversion* conversion = FindPair(kConversions, m_depth, depth);
    if (!conversion || (m_depth == 8 && !palette)) {
        LogFailure(m_depth, depth, palette);
        return false;
    }
    const ColorTable table = ReadPalette(palette);

    // The list counts pixels, so it stays valid across the change; keep it out of the way
    // of the new pixels.
    HGLOBAL list = m_hCompressList;
    const uint32_t listSize = m_nCompressListSize;
    m_hCompressList = nullptr;
    m_nCompressListSize = 0;

    Image converted;
    const bool built =
        converted.Create(m_width, m_height, depth, m_depth == 8 ? 0 : m_extra, conversion->key(m_colorKey, table));
    if (built) {
        // 24 and 32 bits swap bytes only; the key stays as it was.
        if ((m_depth == 24 || m_depth == 32) && (depth == 24 || depth == 32))
            converted.m_colorKey = m_colorKey;
        conversion->pixels(m_pData, converted.m_pData, size_t(m_width) * m_height, table);
        std::swap(m_pData, converted.m_pData);
        m_depth = converted.m_depth;
        m_extra = converted.m_extra;
        m_colorKey = converted.m_colorKey;
    }
    m_hCompressList = list;
    m_nCompressListSize = listSize;
    return built;
}

} // namespace KZ::Graphic
