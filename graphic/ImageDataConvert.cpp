// The conversion matrix of ImageData::ConvertInto: one small pixel rule per (source,
// target) pair, one row walker instantiated per pair, and the table that pairs them.

#include "graphic/ColorWords.h"
#include "graphic/ImageData.h"
#include "graphic/ImageDataAccess.h"
#include "graphic/PairTable.h"

#include "core/Log.h"

#include <cstring>

namespace KZ::Graphic {

namespace {

// Per-call state that ConvertInto fills once and every pixel rule reads. The key is held as given
// and also packed to 5-5-5 and 5-6-5, so 16-bit rules compare whole words instead of unpacking
// each pixel.
struct ConvertContext
{
    bool keyed = false;
    uint32_t keyRGB = 0;
    uint32_t key555 = 0;
    uint32_t key565 = 0;
    uint32_t colours[256] = {}; // working palette of indexed sources, as 0x00RRGGBB
};

// Both rectangles are known to lie inside their buffers when a walker runs.
struct RowJob
{
    const uint8_t* src;
    // Pitches are 64-bit so that row offsets such as (srcY + i) * srcPitch cannot overflow 32 bits
    // on large buffers.
    int64_t srcPitch;
    int32_t srcX, srcY;
    uint8_t* dst;
    int64_t dstPitch;
    // Bytes per target pixel. The walker advances by this much per pixel, so a target below one
    // byte per pixel cannot be walked, and the table has none.
    int32_t dstBytes;
    int32_t w, h;
};

// Bytes blue, green, red of a colour word; the fourth byte is not touched.
void StoreBGR(uint8_t* p, uint32_t c)
{
    p[0] = c & 0xFF;
    p[1] = (c >> 8) & 0xFF;
    p[2] = (c >> 16) & 0xFF;
}

uint32_t To444(uint32_t c)
{
    // Keeps the top four bits of each 8-bit channel. For example, 0x00FF8040 gives red F, green 8
    // and blue 4, so 0x0F84.
    return ((c >> 20) & 0xF) << 8 | ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF);
}

bool IsKey24(uint32_t p, const ConvertContext& c)
{
    // Only the low 24 bits are compared, so an ARGB8888 pixel matches the key whatever its alpha
    // byte holds.
    return (p & 0xFFFFFF) == c.keyRGB;
}

// Source pixel x of a row: an index, a 16- or 32-bit word, or 24 bits as 0x00RRGGBB.
template <int32_t Src>
uint32_t LoadSource(const uint8_t* row, int32_t x)
{
    // Indexed4 keeps the even pixel in the high nibble, and Indexed1 keeps the leftmost pixel in
    // the top bit. For example, x = 3 of an Indexed1 row is bit 7 - 3 = 4 of byte 0.
    if constexpr (Src == Indexed8 || Src == Alpha8)
        return row[x];
    else if constexpr (Src == ARGB1555 || Src == RGB555 || Src == RGB565)
        return Load16(row + 2 * int64_t(x));
    else if constexpr (Src == RGB888) {
        const uint8_t* p = row + 3 * int64_t(x);
        // Memory holds blue, green, red, so the bytes 0x40 0x80 0xFF load as 0x00FF8040.
        return p[0] | p[1] << 8 | p[2] << 16;
    } else if constexpr (Src == XRGB8888 || Src == ARGB8888)
        return Load32(row + 4 * int64_t(x));
    else if constexpr (Src == Indexed4)
        return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
    else
        return (row[x / 8] >> (7 - x % 8)) & 1;
}

using PutFn = void (*)(uint32_t p, uint8_t* dst, const ConvertContext& c);

// One walker per (source format, rule) pair. The format fixes at compile time how a source pixel
// is read, and the rule fixes how it is written.
template <int32_t Src, PutFn Put>
void Walk(const RowJob& job, const ConvertContext& c)
{
    for (int32_t i = 0; i < job.h; ++i) {
        // The source is read from row srcY and column srcX, while the target rectangle always
        // starts at the target's first row and byte.
        const uint8_t* row = job.src + int64_t(job.srcY + i) * job.srcPitch;
        // 16- and 32-bit targets are addressed in whole pixels.
        int64_t offset = i * job.dstPitch;
        if (job.dstBytes == 2 || job.dstBytes == 4)
            offset -= offset % job.dstBytes;
        uint8_t* out = job.dst + offset;
        for (int32_t j = 0; j < job.w; ++j, out += job.dstBytes)
            Put(LoadSource<Src>(row, job.srcX + j), out, c);
    }
}

// Rules by pair. Names read "source rule": the source is where the value came from.

// Indexed sources (the value is an index into the working palette).
void IndexTo555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // An index is at most 255, so it always lies inside colours. Entries past the source format's
    // palette size read as black.
    Store16(d, PackRGB555(c.colours[p]));
}
void IndexTo565(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    Store16(d, PackRGB565(c.colours[p]));
}
void IndexToBGR(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    StoreBGR(d, c.colours[p]);
}
void IndexToOpaque32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // All four bytes are written, with alpha 0xFF. IndexToBGR, used for Indexed8 to XRGB8888,
    // leaves the fourth byte as the target held it.
    Store32(d, c.colours[p] | 0xFF000000u);
}
void IndexToIndex(uint32_t p, uint8_t* d, const ConvertContext&)
{
    // Sub-byte indices widen to one byte unchanged. The target palette is not touched, so the
    // indices keep their colours only if that palette already matches the source's.
    d[0] = static_cast<uint8_t>(p);
}
void IndexTo1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    uint32_t v = PackRGB555(c.colours[p]);
    // With a key, a colour whose 5-5-5 form equals key555 gets no top bit. Every other pixel gets
    // 0x8000.
    Store16(d, c.keyed && v == c.key555 ? v : v | 0x8000);
}

// 5-5-5 words (ARGB1555, RGB555).
void Zero555Key(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // For RGB555 to RGB555 this runs only with a key, because without one PlanConversion picks a
    // row copy. The comparison ignores the top bit, and a match becomes 0.
    Store16(d, (p & 0x7FFF) == c.key555 ? 0 : p);
}
void A1555To1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // Runs only with a key, since the same-format pair without one is a row copy. A pixel whose
    // colour bits match key555 becomes 0, and every other pixel gets its top bit set.
    Store16(d, (p & 0x7FFF) == c.key555 ? 0 : p | 0x8000);
}
void A1555To565(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // A pixel is cleared when its top bit is 0 or its colour bits match key555. For example,
    // 0x7FFF with bit 15 clear becomes 0.
    bool clear = !(p & 0x8000) || (p & 0x7FFF) == c.key555;
    Store16(d, clear ? 0 : Repack555To565(p));
}
void R555To565(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store16(d, Repack555To565(p));
}
void R555To4444(uint32_t p, uint8_t* d, const ConvertContext&)
{
    // Takes the top four of each five bits and sets the alpha nibble to F. Red bits 11-14 move to
    // 8-11, green 6-9 to 4-7 and blue 1-4 to 0-3, so 0x7FFF gives 0xFFFF.
    Store16(d, 0xF000 | (p & 0x7800) >> 3 | (p & 0x3C0) >> 2 | (p & 0x1E) >> 1);
}
void R555ToBGR(uint32_t p, uint8_t* d, const ConvertContext&)
{
    StoreBGR(d, RGB555ToRGB(p));
}
// With a key a key pixel gets only its first byte written, 0.
bool R555KeyPixel(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // Without a key this returns false, so the caller writes its own unkeyed form. With a key the
    // whole word is compared, bit 15 included.
    if (!c.keyed)
        return false;
    if (p == c.key555)
        d[0] = 0;
    else
        Store32(d, RGB555ToRGB(p) | 0xFF000000u);
    return true;
}
void R555To32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // Without a key only three bytes are written, so the target's fourth byte keeps what it held.
    if (!R555KeyPixel(p, d, c))
        StoreBGR(d, RGB555ToRGB(p));
}
void R555ToA32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    if (!R555KeyPixel(p, d, c))
        Store32(d, RGB555ToRGB(p) | 0xFF000000u);
}
void R555To1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // The key test ignores the source's top bit. A matching pixel keeps its word unchanged, and
    // the others get 0x8000.
    Store16(d, c.keyed && (p & 0x7FFF) == c.key555 ? p : p | 0x8000);
}

// 5-6-5 words.
void R565To555(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store16(d, Repack565To555(p));
}
void R565To1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // A key pixel returns without writing, so the target's two bytes stay as they were.
    if (c.keyed && p == c.key565)
        return;
    Store16(d, Repack565To555(p) | 0x8000);
}

// Colour words (RGB888 loaded as 0x00RRGGBB, XRGB8888, ARGB8888).
void RgbTo565(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store16(d, PackRGB565(p));
}
void RgbTo555(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store16(d, PackRGB555(p));
}
void RgbToBGR(uint32_t p, uint8_t* d, const ConvertContext&)
{
    StoreBGR(d, p);
}
void R888To1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    uint32_t v = PackRGB555(p);
    // A colour whose 5-5-5 form equals key555 gets no top bit, and every other colour gets 0x8000.
    Store16(d, v == c.key555 ? v : v | 0x8000);
}
void R888ToX32(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store32(d, p | 0xFF000000u);
}
void R888ToA32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // With a key, the key colour is stored with alpha 0, because the loaded word's top byte is 0,
    // and the rest are opaque. Without a key only the three colour bytes are written.
    if (c.keyed)
        Store32(d, p == c.keyRGB ? p : p | 0xFF000000u);
    else
        StoreBGR(d, p);
}
void X32ToA32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    if (c.keyed)
        Store32(d, IsKey24(p, c) ? p & 0xFFFFFF : p);
    else
        Store32(d, p | 0xFF000000u);
}
void Rgb32To1555(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    uint32_t v = PackRGB555(p);
    Store16(d, c.keyed && !IsKey24(p, c) ? v | 0x8000 : v);
}
void X32ToAlpha(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // Only coverage survives: 0 for the key colour and 255 for everything else. Without a key
    // every byte is 255.
    d[0] = c.keyed && IsKey24(p, c) ? 0 : 255;
}
void X32To4444(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    uint32_t n = To444(p);
    // The key colour gets alpha nibble 0, and every other pixel gets F.
    Store16(d, c.keyed && IsKey24(p, c) ? n : n | 0xF000);
}
void A32ToA32(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // Runs only with a key, because without one the same-format pair is a row copy. The key
    // colour's alpha byte is cleared, and every other pixel is copied as it is.
    Store32(d, IsKey24(p, c) ? p & 0xFFFFFF : p);
}
void A32ToAlpha(uint32_t p, uint8_t* d, const ConvertContext& c)
{
    // The source's own alpha byte is kept unless the pixel is the key colour, which gets 0.
    d[0] = static_cast<uint8_t>(c.keyed && IsKey24(p, c) ? 0 : p >> 24);
}
void A32To4444(uint32_t p, uint8_t* d, const ConvertContext&)
{
    // The top nibble of alpha goes into bits 12-15, so 0x80FF8040 gives 0x8F84.
    Store16(d, (p >> 28) << 12 | To444(p));
}

// Alpha bytes.
void AlphaToA32(uint32_t p, uint8_t* d, const ConvertContext&)
{
    // The byte becomes alpha over all colour bits set, so 0x80 gives 0x80FFFFFF.
    Store32(d, p << 24 | 0xFFFFFF);
}
void AlphaTo555(uint32_t p, uint8_t* d, const ConvertContext&)
{
    // Any nonzero alpha gives every 5-5-5 colour bit set, and 0 gives 0.
    Store16(d, p != 0 ? 0x7FFF : 0);
}
void AlphaTo565(uint32_t p, uint8_t* d, const ConvertContext&)
{
    Store16(d, p != 0 ? 0xF81F : 0);
}

using WalkFn = void (*)(const RowJob&, const ConvertContext&);

// One row of the table: the source format, the target format and the walker for that pair.
struct Conversion
{
    int32_t from;
    int32_t to;
    WalkFn walk;
};

// Instantiates Walk for the source format and rule at compile time, so each table entry holds a
// plain function pointer.
template <int32_t Src, int32_t Dst, PutFn Put>
constexpr Conversion Pair()
{
    return {Src, Dst, &Walk<Src, Put>};
}

// Every pair the library converts; any other pair fails. Alpha8 to Alpha8 is a row copy.
constexpr Conversion kConversions[] = {
    Pair<Indexed8, RGB555, IndexTo555>(),
    Pair<Indexed8, ARGB1555, IndexTo1555>(),
    Pair<Indexed8, RGB565, IndexTo565>(),
    Pair<Indexed8, RGB888, IndexToBGR>(),
    Pair<Indexed8, XRGB8888, IndexToBGR>(),
    Pair<Indexed8, ARGB8888, IndexToOpaque32>(),

    Pair<ARGB1555, ARGB1555, A1555To1555>(),
    Pair<ARGB1555, RGB555, Zero555Key>(),
    Pair<ARGB1555, RGB565, A1555To565>(),

    Pair<RGB555, RGB565, R555To565>(),
    Pair<RGB555, ARGB4444, R555To4444>(),
    Pair<RGB555, RGB888, R555ToBGR>(),
    Pair<RGB555, XRGB8888, R555To32>(),
    Pair<RGB555, ARGB8888, R555ToA32>(),
    Pair<RGB555, ARGB1555, R555To1555>(),
    Pair<RGB555, RGB555, Zero555Key>(),

    Pair<RGB565, RGB555, R565To555>(),
    Pair<RGB565, ARGB1555, R565To1555>(),

    Pair<RGB888, RGB565, RgbTo565>(),
    Pair<RGB888, RGB555, RgbTo555>(),
    Pair<RGB888, ARGB1555, R888To1555>(),
    Pair<RGB888, XRGB8888, R888ToX32>(),
    Pair<RGB888, ARGB8888, R888ToA32>(),

    Pair<XRGB8888, ARGB8888, X32ToA32>(),
    Pair<XRGB8888, RGB888, RgbToBGR>(),
    Pair<XRGB8888, ARGB1555, Rgb32To1555>(),
    Pair<XRGB8888, RGB555, RgbTo555>(),
    Pair<XRGB8888, RGB565, RgbTo565>(),
    Pair<XRGB8888, Alpha8, X32ToAlpha>(),
    Pair<XRGB8888, ARGB4444, X32To4444>(),

    Pair<ARGB8888, ARGB8888, A32ToA32>(),
    Pair<ARGB8888, ARGB1555, Rgb32To1555>(),
    Pair<ARGB8888, RGB555, RgbTo555>(),
    Pair<ARGB8888, RGB565, RgbTo565>(),
    Pair<ARGB8888, Alpha8, A32ToAlpha>(),
    Pair<ARGB8888, ARGB4444, A32To4444>(),
    Pair<ARGB8888, RGB888, RgbToBGR>(),

    Pair<Alpha8, ARGB8888, AlphaToA32>(),
    Pair<Alpha8, RGB555, AlphaTo555>(),
    Pair<Alpha8, RGB565, AlphaTo565>(),

    Pair<Indexed4, Indexed8, IndexToIndex>(),
    Pair<Indexed4, RGB555, IndexTo555>(),
    Pair<Indexed4, RGB565, IndexTo565>(),
    Pair<Indexed4, RGB888, IndexToBGR>(),
    Pair<Indexed4, XRGB8888, IndexToOpaque32>(),

    Pair<Indexed1, Indexed8, IndexToIndex>(),
    Pair<Indexed1, RGB555, IndexTo555>(),
    Pair<Indexed1, RGB565, IndexTo565>(),
    Pair<Indexed1, RGB888, IndexToBGR>(),
    Pair<Indexed1, XRGB8888, IndexToOpaque32>(),
};

// Tests in 64 bits so x + w cannot overflow. For example, x = 10 and w = 20 fit a width of 30 but
// not 29. The pitch must also hold a full tight row of the buffer's width.
bool RowsFit(int32_t format, int32_t width, int32_t height, int32_t pitch, const uint8_t* data, int64_t x, int64_t y,
             int64_t w, int64_t h)
{
    // A row of no bytes touches no memory, so it needs none.
    const bool touches = PixelFormatRowBytes(format, w) > 0;
    return (data != nullptr || !touches) && x >= 0 && y >= 0 && x + w <= width && y + h <= height &&
           pitch >= PixelFormatRowBytes(format, width);
}

// How a conversion reads its source: a plain row copy or a walk of the pair's rule, from
// the source position (sx, sy).
struct Plan
{
    bool rowCopy = false;
    const Conversion* conversion = nullptr;
    int32_t sx = 0, sy = 0;
};

// Everything that can be told before the target is touched (or even made): the pair, and
// the rectangle (w, h resolved) inside the source. Logs ConvertInto's line when it fails.
bool PlanConversion(const ImageData& source, int32_t dstFormat, uint8_t keyFlag, int32_t x, int32_t y, int32_t w,
                    int32_t h, Plan& plan)
{
    const int32_t srcFormat = source.GetFormat();
    // The same format without a key is a byte copy. Alpha8 to Alpha8 is a byte copy even with a
    // key, so a key has no effect on that pair.
    plan.rowCopy = (dstFormat == srcFormat && keyFlag == 0) || (srcFormat == Alpha8 && dstFormat == Alpha8);
    // The table is searched only when no row copy applies, so it needs no Alpha8 to Alpha8 entry.
    plan.conversion = plan.rowCopy ? nullptr : FindPair(kConversions, srcFormat, dstFormat);
    if (!plan.rowCopy && plan.conversion == nullptr) {
        LogMessage("ImageData::ConvertInto missing conversion code from %d to %d", int(srcFormat), int(dstFormat));
        return false;
    }
    // Sub-byte sources are walked from their first pixel whatever the origin.
    const bool fromOrigin = !plan.rowCopy && (srcFormat == Indexed4 || srcFormat == Indexed1);
    plan.sx = fromOrigin ? 0 : x;
    plan.sy = fromOrigin ? 0 : y;
    // An empty rectangle skips the fit test, so a source without memory converts zero pixels
    // without failing. Negative sizes always fail.
    const bool empty = w == 0 || h == 0;
    if (w < 0 || h < 0 ||
        (!empty && !RowsFit(srcFormat, source.GetWidth(), source.GetHeight(), source.GetPitch(), source.GetData(),
                            plan.sx, plan.sy, w, h))) {
        LogMessage("ImageData::ConvertInto rectangle (%d,%d,%d,%d) outside source %dx%d", int(x), int(y), int(w),
                   int(h), int(source.GetWidth()), int(source.GetHeight()));
        return false;
    }
    return true;
}

} // namespace

bool ImageData::CanConvert(int32_t format, uint8_t keyFlag, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // The plan is discarded; only the verdict and PlanConversion's log line matter here.
    Plan plan;
    return PlanConversion(*this, format, keyFlag, x, y, w, h, plan);
}

bool ImageData::ConvertInto(ImageData* target, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y, int32_t w,
                            int32_t h) const
{
    if (target == nullptr) {
        LogMessage("ImageData::ConvertInto no targetdata");
        return false;
    }
    // A width or height of 0 is resolved before planning, so the fit test sees the real size.
    if (w == 0)
        w = m_width;
    if (h == 0)
        h = m_height;

    const int32_t dstFormat = target->m_format;
    Plan plan;
    if (!PlanConversion(*this, dstFormat, keyFlag, x, y, w, h, plan))
        return false;
    // With nothing to move, this succeeds without touching the target, which may even lack memory.
    if (w == 0 || h == 0)
        return true;
    // The target rectangle is always at the target's origin. For example, w = 10 and h = 5 need a
    // target of at least 10 x 5 whatever x and y are.
    if (!RowsFit(dstFormat, target->m_width, target->m_height, target->m_pitch, target->m_data, 0, 0, w, h)) {
        LogMessage("ImageData::ConvertInto rectangle (%d,%d,%d,%d) outside target %dx%d", int(x), int(y), int(w),
                   int(h), int(target->m_width), int(target->m_height));
        return false;
    }

    if (plan.rowCopy) {
        // Row size of w pixels in the source format. For sub-byte formats, GetPixelPtr returns the
        // byte that holds pixel x, and whole bytes are copied from there.
        const size_t bytes = static_cast<size_t>(PixelFormatRowBytes(m_format, w));
        for (int32_t i = 0; i < h && bytes > 0; ++i)
            std::memmove(target->m_data + int64_t(i) * target->m_pitch, GetPixelPtr(x, y + i), bytes);
        return true;
    }

    ConvertContext context;
    context.keyed = keyFlag != 0;
    context.keyRGB = keyRGB;
    context.key555 = PackRGB555(keyRGB);
    context.key565 = PackRGB565(keyRGB);
    // Entries the source format indexes into; the rest of the working palette stays black.
    for (uint32_t i = 0; i < PixelFormatPaletteSize(m_format); ++i)
        context.colours[i] = m_palette.ColorWord(i);

    const int32_t dstBytes = PixelFormatBytesPerPixel(dstFormat);
    const RowJob job{m_data, m_pitch, plan.sx, plan.sy, target->m_data, target->m_pitch, dstBytes, w, h};
    // The rectangles and the pair were checked above, so the walker itself does no bounds checks.
    plan.conversion->walk(job, context);
    return true;
}

} // namespace KZ::Graphic
