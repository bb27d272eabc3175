// The alpha area copies: constant alpha, keyed, through a mask (plain and modulated), the
// generic colour-word blend and the alpha-map fill, as goldens and against a model over
// random rectangles at every depth that has the routine.

#include "graphic/ColorWords.h"
#include "graphic/ContextDescriptor.h"
#include "tests/support/AreaModel.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KZ::Graphic;
using namespace KZ::Graphic::Test;
namespace M = KZ::Graphic::Model;

namespace {

// The mask copy at level a: channels widened to 8 bits, blended, narrowed by their top
// bits; 8 bits blend the raw values.
uint32_t MaskBlend(int depth, uint32_t s, uint32_t d, int a)
{
    if (depth == 8)
        return a == 255 ? s : static_cast<uint32_t>((static_cast<int>(s) * a + static_cast<int>(d) * (255 - a)) / 255);
    const M::Channels ch = M::ChannelsOf(depth);
    uint32_t out = depth == 32 ? d & 0xFF000000u : 0;
    for (int c = 0; c < 3; ++c) {
        const int max = (1 << ch.bits[c]) - 1;
        const int s8 = static_cast<int>(s >> ch.shift[c] & static_cast<uint32_t>(max)) * 255 / max;
        const int d8 = static_cast<int>(d >> ch.shift[c] & static_cast<uint32_t>(max)) * 255 / max;
        out |= static_cast<uint32_t>(((s8 * a + d8 * (255 - a)) / 255) >> (8 - ch.bits[c])) << ch.shift[c];
    }
    return out;
}

// A mask byte that depends on the source value, so that a per-pixel rule can know it.
uint8_t MaskFor(uint32_t sourceValue)
{
    const uint8_t levels[] = {0, 1, 2, 77, 128, 200, 254, 255};
    return levels[(sourceValue ^ sourceValue >> 9) % 8];
}

void BuildMask(const ContextDescriptor& src, ContextDescriptor& mask)
{
    ASSERT_TRUE(mask.CreateData(src.GetWidth(), src.GetHeight(), Indexed8, 0));
    for (int32_t y = 0; y < src.GetHeight(); ++y)
        for (int32_t x = 0; x < src.GetWidth(); ++x)
            mask.PutDirectPixel(x, y, MaskFor(src.GetDirectPixel(x, y)));
}

// CheckRandomAreas for a copy through the mask BuildMask makes of the source:
// draw(source, mask, destination, request).
template <class Draw, class Rule>
void CheckRandomMaskedAreas(int depth, int rounds, Draw draw, Rule rule)
{
    CheckRandomAreas(
        depth, M::Mirror::None, 0xFFFFFFFFu, rounds,
        [draw](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
            ContextDescriptor mask;
            BuildMask(s, mask);
            draw(s, mask, d, r);
        },
        rule);
}

// The mask copy's rule at level alpha: the mask byte scales the level; where that gives 0
// the destination pixel stays.
auto MaskRule(int depth, int alpha)
{
    return [depth, alpha](uint32_t sv, uint32_t dv) {
        const int a = MaskFor(sv) * alpha / 255;
        return a == 0 ? dv : MaskBlend(depth, sv, dv, a);
    };
}

// A descriptor whose disabled flag a test can set while it keeps its pixels.
struct Switchable : ContextDescriptor
{
    void Disable() { m_disabled = 1; }
};

} // namespace

TEST(CopyAreaAlpha, GoldensPerDepth)
{
    struct Case
    {
        int32_t format;
        uint32_t s, d;
        int32_t alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {RGB888, 0xFFFFFF, 0x000000, 128, 0x808080},         // 0xFF over 0 gives 0x80
        {RGB888, 0x000000, 0xFFFFFF, 128, 0x7F7F7F},         // 0 over 0xFF gives 0x7F
        {RGB565, 0xFFFF, 0x0000, 128, 0x7BEF},               // channels in their own widths
        {RGB555, 0xFFFF, 0x0000, 255, 0x7FFF},               // no shortcut: the blend clears bit 15
        {RGB555, 0x8000, 0x7C1F, 0, 0x7C1F},                 // alpha 0 is refused before the routine
        {XRGB8888, 0x11FFFFFF, 0xAA000000, 128, 0xAA808080}, // the destination's top byte stays
        {XRGB8888, 0x00123456, 0x00FEDCBA, 255, 0x00123456},
    };
    for (const Case& c : cases) {
        Strip src(c.format, {c.s});
        Strip dst(c.format, {c.d});
        src.cd.CopyAreaAlpha(0, 0, 1, 1, 0, 0, c.alpha, &dst.cd);
        EXPECT_EQ(dst.At(0), c.expected) << c.format << " " << std::hex << c.s << " over " << c.d;
    }
}

TEST(CopyAreaAlpha, ConstantAndKeyedFollowTheModelOverRandomRectangles)
{
    for (int depth : kDirectDepths)
        for (int alpha : {1, 128, 255}) {
            CheckRandomAreas(
                depth, M::Mirror::None, 0xFFFFFFFFu, 40,
                [alpha](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                    s.CopyAreaAlpha(r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, &d);
                },
                [depth, alpha](uint32_t sv, uint32_t dv) { return M::Blend(depth, sv, dv, alpha); });
            // Values 0..3 make the key (native 1) common.
            const uint32_t key = M::ColorOf(depth, 1);
            CheckRandomAreas(
                depth, M::Mirror::None, 3, 40,
                [alpha, key](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                    s.CopyAreaAlphaKeyed(r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, key, &d);
                },
                [depth, alpha](uint32_t sv, uint32_t dv) {
                    if (sv == 1)
                        return dv;
                    return depth <= 16 && alpha == 255 ? sv : M::Blend(depth, sv, dv, alpha);
                });
        }
}

TEST(CopyAreaAlphaKeyed, KeyComparesTheWholeNativeValue)
{
    // At 32 bits a pixel with a top byte never equals a key given as 0x00RRGGBB.
    Strip src32(XRGB8888, {0x00102030, 0xFF102030});
    Strip dst32(XRGB8888, {0x77FFFFFF, 0x77FFFFFF});
    src32.cd.CopyAreaAlphaKeyed(0, 0, 2, 1, 0, 0, 128, 0x102030, &dst32.cd);
    EXPECT_EQ(dst32.At(0), 0x77FFFFFFu);
    // The same three bytes as at 24 bits, the destination's top byte kept.
    Strip src24(RGB888, {0x102030});
    Strip dst24(RGB888, {0xFFFFFF});
    src24.cd.CopyAreaAlphaKeyed(0, 0, 1, 1, 0, 0, 128, 0, &dst24.cd);
    EXPECT_EQ(dst32.At(1), 0x77000000u | dst24.At(0));
    EXPECT_EQ(dst24.At(0), 0x878F97u);
    // At 15 bits full alpha copies the word itself, bit 15 included.
    Strip src15(RGB555, {0x8001, 0x0002});
    Strip dst15(RGB555, {0x1234, 0x1234});
    src15.cd.CopyAreaAlphaKeyed(0, 0, 2, 1, 0, 0, 255, M::ColorOf(15, 2), &dst15.cd);
    EXPECT_EQ(dst15.Values(), (std::vector<uint32_t>{0x8001u, 0x1234u}));
    // Alpha 0 draws nothing; an 8-bit descriptor has no keyed routine.
    src24.cd.CopyAreaAlphaKeyed(0, 0, 1, 1, 0, 0, 0, 0xFFFFFF, &dst24.cd);
    EXPECT_EQ(dst24.At(0), 0x878F97u);
    Strip src8(Indexed8, {5});
    Strip dst8(Indexed8, {9});
    src8.cd.CopyAreaAlphaKeyed(0, 0, 1, 1, 0, 0, 255, 0x123456, &dst8.cd);
    EXPECT_EQ(dst8.At(0), 9u);
}

TEST(CopyAreaAlpha, AlphaZeroNeitherDrawsNorConverts)
{
    Strip src(RGB888, {0xFFFFFF});
    Strip dst(RGB565, {0x1234});
    src.cd.CopyAreaAlpha(0, 0, 1, 1, 0, 0, 0, &dst.cd);
    EXPECT_EQ(src.cd.GetFormat(), RGB888);
    EXPECT_EQ(dst.At(0), 0x1234u);
    // Any other alpha converts the source, which stays converted.
    src.cd.CopyAreaAlpha(0, 0, 1, 1, 0, 0, 255, &dst.cd);
    EXPECT_EQ(src.cd.GetFormat(), RGB565);
    EXPECT_EQ(dst.At(0), 0xFFFFu);
}

TEST(CopyAreaAlphaGeneric, IndexedBlendsPaletteColoursAndStoresTheNearestIndex)
{
    Strip src(Indexed8, {1, 1});
    Strip dst(Indexed8, {2, 2});
    for (ContextDescriptor* cd : {&src.cd, &dst.cd}) {
        cd->GetPalette().SetColor(1, 0xFF, 0xFF, 0xFF);
        cd->GetPalette().SetColor(2, 0x00, 0x00, 0x00);
        cd->GetPalette().SetColor(3, 0x80, 0x80, 0x80);
        cd->GetPalette().SetColor(4, 0x30, 0x30, 0x30);
    }
    src.cd.CopyAreaAlpha(0, 0, 1, 1, 0, 0, 128, &dst.cd);
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{3u, 2u}));
    // Alpha 255 is the opaque copy of the indices.
    src.cd.SetClipRect(1, 0, 1, 0);
    src.cd.CopyAreaAlpha(0, 0, 2, 1, 0, 0, 255, &dst.cd);
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{3u, 1u}));
}

TEST(CopyAreaAlphaMask, GoldensPerDepth)
{
    struct Case
    {
        int32_t format;
        uint32_t s, d;
        uint32_t mask;
        int32_t alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {RGB565, 0xFFFF, 0x0000, 255, 128, 0x8410}, // widened to 8 bits before the blend
        {RGB565, 0xFFFF, 0x0000, 1, 128, 0x0000},   // 1 x 128 / 255 = 0 leaves the pixel
        {RGB565, 0x001F, 0x07E0, 255, 100, 0x04CC}, // green 255 x 155 / 255 >> 2, blue 100 >> 3
        {RGB555, 0x7FFF, 0x0000, 255, 128, 0x4210}, // 128 >> 3 in each channel
        {RGB555, 0x7FFF, 0x8000, 255, 255, 0x7FFF}, // the source exactly, bit 15 0
        {RGB888, 0xFFFFFF, 0x000000, 255, 128, 0x808080},
        {RGB888, 0x000000, 0xFFFFFF, 255, 128, 0x7F7F7F},
        {RGB888, 0xFFFFFF, 0x000000, 200, 200, 0x9C9C9C},         // a = 200 x 200 / 255 = 156
        {XRGB8888, 0x00ABCDEF, 0x55000000, 255, 255, 0x55ABCDEF}, // the destination's top byte stays
        {XRGB8888, 0xFFFFFFFF, 0x11000000, 128, 255, 0x11808080},
        {Indexed8, 200, 100, 128, 255, 150}, // index numbers, without the palette
        {Indexed8, 200, 100, 255, 255, 200},
    };
    for (const Case& c : cases) {
        Strip src(c.format, {c.s});
        Strip dst(c.format, {c.d});
        Strip mask(Indexed8, {c.mask});
        src.cd.CopyAreaAlphaMask(0, 0, 1, 1, 0, 0, c.alpha, &mask.cd, &dst.cd);
        EXPECT_EQ(dst.At(0), c.expected) << c.format << " " << std::hex << c.s << " over " << c.d << " mask " << c.mask;
    }
}

TEST(CopyAreaAlphaMask, FollowsTheModelOverRandomRectangles)
{
    for (int depth : kByteDepths)
        for (int alpha : {77, 255})
            CheckRandomMaskedAreas(
                depth, 40,
                [alpha](ContextDescriptor& s, ContextDescriptor& mask, ContextDescriptor& d, const AreaRequest& r) {
                    s.CopyAreaAlphaMask(r.x, r.y, r.w, r.h, r.dx, r.dy, alpha, &mask, &d);
                },
                MaskRule(depth, alpha));
}

TEST(CopyAreaAlphaMaskModulated, PutsTheModulatedColourWhereTheMaskIsSet)
{
    const uint32_t mod = 0x80FF8040;
    for (int depth : kDirectDepths) {
        // Modulation -1 is the mask copy itself.
        CheckRandomMaskedAreas(
            depth, 30,
            [](ContextDescriptor& s, ContextDescriptor& mask, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaAlphaMaskModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, 200, 0xFFFFFFFFu, &mask, &d);
            },
            MaskRule(depth, 200));
        CheckRandomMaskedAreas(
            depth, 30,
            [mod](ContextDescriptor& s, ContextDescriptor& mask, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaAlphaMaskModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, 200, mod, &mask, &d);
            },
            [depth, mod](uint32_t sv, uint32_t dv) {
                const uint32_t m = MaskFor(sv);
                if (m == 0)
                    return dv;
                const uint32_t c = ModulateColor(M::ColorOf(depth, sv), mod);
                const uint32_t top = (c >> 24) * (m * 200 / 255) / 255;
                return M::NativeOf(depth, (c & 0xFFFFFFu) | top << 24);
            });
    }
    // The golden: the level scales only the top byte, which 32 bits store.
    Strip src(XRGB8888, {0xFF204060});
    Strip dst(XRGB8888, {0x00FFFFFF});
    Strip mask(Indexed8, {128});
    src.cd.CopyAreaAlphaMaskModulated(0, 0, 1, 1, 0, 0, 255, 0xFFFFFF80, &mask.cd, &dst.cd);
    EXPECT_EQ(dst.At(0), 0x80204030u); // blue 0x60 x 0x80 / 255; top 0xFF x 128 / 255
}

TEST(FillAlphaMap, LaysTheColourOverTheDestinationByTheMapBytes)
{
    struct Case
    {
        int32_t format;
        uint32_t before;
        uint32_t colour;
        uint32_t expected[3]; // map bytes 0, 128, 255
    };
    const Case cases[] = {
        {RGB888, 0x000000, 0xFFFFFF, {0x000000, 0x808080, 0xFFFFFF}},
        {XRGB8888, 0x66FFFFFF, 0x00000000, {0x66FFFFFF, 0x667F7F7F, 0x66000000}},
        {RGB565, 0x0000, 0xFFFFFF, {0x0000, 0x7BEF, 0xFFFF}},
        {RGB555, 0x8000, 0xFFFFFF, {0x0000, 0x3DEF, 0x7FFF}},
    };
    for (const Case& c : cases) {
        Strip map(Indexed8, {0, 128, 255});
        Strip dst(c.format, {c.before, c.before, c.before});
        map.cd.FillAlphaMap(0, 0, 3, 1, 0, 0, c.colour, &dst.cd);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dst.At(i), c.expected[i]) << c.format << " byte " << i;
    }
    // Refused: no destination, a map that is not 8 bits, a destination below 15 bits.
    Strip map(Indexed8, {255});
    map.cd.FillAlphaMap(0, 0, 1, 1, 0, 0, 0xFFFFFF, nullptr);
    EXPECT_EQ(map.At(0), 255u);
    Strip notMap(RGB565, {0xFFFF});
    Strip d16(RGB565, {0});
    notMap.cd.FillAlphaMap(0, 0, 1, 1, 0, 0, 0xFFFFFF, &d16.cd);
    EXPECT_EQ(d16.At(0), 0u);
    Strip d8(Indexed8, {3});
    map.cd.FillAlphaMap(0, 0, 1, 1, 0, 0, 0xFFFFFF, &d8.cd);
    EXPECT_EQ(d8.At(0), 3u);
    // The area clip, the map being the source.
    Strip row(RGB888, {0, 0, 0});
    Strip ones(Indexed8, {255, 255, 255});
    ones.cd.SetClipRect(1, 0, 2, 0);
    ones.cd.FillAlphaMap(0, 0, 3, 1, 0, 0, 0xABCDEF, &row.cd);
    EXPECT_EQ(row.Values(), (std::vector<uint32_t>{0u, 0xABCDEFu, 0xABCDEFu}));
}

TEST(AlphaOperations, CheckTheirArgumentsInTheirOwnOrder)
{
    // Every case draws nothing; what tells the order apart is whether the source was
    // converted first (format matching comes before some refusals and after others).
    enum Op
    {
        Alpha,
        Keyed,
        Mask,
        MaskModulated
    };
    enum Refusal
    {
        AlphaZero,
        Disabled,
        WrongSizeMask,
        DeepMask,
        NoMask,
        MaskWithoutPixels
    };
    struct Case
    {
        Op op;
        Refusal refusal;
        bool converts;
    };
    const Case cases[] = {
        {Alpha, AlphaZero, false},
        {Alpha, Disabled, true},
        {Keyed, AlphaZero, true},
        {Keyed, Disabled, true},
        {Mask, AlphaZero, false},
        {Mask, WrongSizeMask, false},
        {Mask, DeepMask, false},
        {Mask, NoMask, false},
        {Mask, Disabled, true},
        {MaskModulated, AlphaZero, false},
        {MaskModulated, WrongSizeMask, false},
        {MaskModulated, NoMask, false},
        {MaskModulated, Disabled, true},
        {Mask, MaskWithoutPixels, false},
    };
    for (const Case& c : cases) {
        Switchable src;
        ASSERT_NO_FATAL_FAILURE(FillRows(src, RGB888, {{0xFFFFFF, 0x808080}}));
        Strip dst(RGB565, {0x1234, 0x1234});
        Strip fits(Indexed8, {255, 255});
        Strip wide(Indexed8, {255, 255, 255});
        Strip deep(RGB565, {0xFFFF, 0xFFFF});
        ContextDescriptor empty;
        empty.AttachData(2, 1, 0, Indexed8, nullptr);
        ContextDescriptor* mask = c.refusal == WrongSizeMask       ? &wide.cd
                                  : c.refusal == DeepMask          ? &deep.cd
                                  : c.refusal == NoMask            ? nullptr
                                  : c.refusal == MaskWithoutPixels ? &empty
                                                                   : &fits.cd;
        const int32_t alpha = c.refusal == AlphaZero ? 0 : 200;
        if (c.refusal == Disabled)
            src.Disable();
        switch (c.op) {
        case Alpha:
            src.CopyAreaAlpha(0, 0, 2, 1, 0, 0, alpha, &dst.cd);
            break;
        case Keyed:
            src.CopyAreaAlphaKeyed(0, 0, 2, 1, 0, 0, alpha, 0x123456, &dst.cd);
            break;
        case Mask:
            src.CopyAreaAlphaMask(0, 0, 2, 1, 0, 0, alpha, mask, &dst.cd);
            break;
        case MaskModulated:
            src.CopyAreaAlphaMaskModulated(0, 0, 2, 1, 0, 0, alpha, 0x00808080, mask, &dst.cd);
            break;
        }
        EXPECT_EQ(src.GetFormat(), c.converts ? RGB565 : RGB888) << "op " << c.op << " refusal " << c.refusal;
        EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{0x1234u, 0x1234u})) << "op " << c.op << " refusal " << c.refusal;
    }
}

TEST(FillAlphaMap, NeverConvertsAndRefusesADisabledMap)
{
    Switchable map;
    ASSERT_NO_FATAL_FAILURE(FillRows(map, Indexed8, {{255, 255}}));
    Strip dst(RGB565, {0x1234, 0x1234});
    map.FillAlphaMap(0, 0, 2, 1, 0, 0, 0xFFFFFF, &dst.cd);
    EXPECT_EQ(map.GetFormat(), Indexed8);
    EXPECT_EQ(dst.At(0), 0xFFFFu);
    map.Disable();
    map.FillAlphaMap(0, 0, 2, 1, 0, 0, 0x000000, &dst.cd);
    EXPECT_EQ(dst.At(1), 0xFFFFu);
}
