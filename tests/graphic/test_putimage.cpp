// Image::PutImage onto pages over test memory, compared with a per-pixel model written
// from the drawing rules: clip, origin, keys, mirrors, half transparency, mask shading,
// run lists, alpha maps and alpha masks, byte rows below 8 bits, depth matching and the
// failures with their log lines.

#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpriteFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MakeSprite;
using KZ::Graphic::Test::MemoryPage;
namespace Model = KZ::Graphic::Model;

namespace {

using F = PutImageFlags;
// Bit gives the raw value of one flag so the models can test it against the plain uint32_t flag
// words the tests build.
constexpr uint32_t Bit(F f)
{
    return static_cast<uint32_t>(f);
}
// Flags turns a raw word back into the enum so that combined words can be passed to PutImage.
F Flags(uint32_t bits)
{
    return static_cast<F>(bits);
}

// LowBits keeps only the bits a pixel of that depth holds: one byte at 8, two bytes at 16 and
// below, three at 24, and all 32 bits otherwise. For example, LowBits(16, 0xF81F0F) is 0x1F0F.
uint32_t LowBits(int depth, uint32_t v)
{
    return depth == 8 ? v & 0xFF : depth <= 16 ? v & 0xFFFF : depth == 24 ? v & 0xFFFFFF : v;
}

// What PutImage must leave in memory for the modes without run lists; the image is
// already at the page's depth.
void ModelPut(const MemoryPage& page, std::vector<uint8_t>& memory, const Image& image, int32_t x, int32_t y,
              uint32_t flags, const Image* mask)
{
    const int depth = page.GetDepth();
    // Only 15 and 16 bits shade or half-blend in this model. At other depths the keyed source
    // pixel is copied unchanged.
    const bool wide = depth == 15 || depth == 16;
    // m clears the lowest bit of every channel, along with the unused top bit at 15 bits. Halving
    // (s & m) then moves no bit into the channel below. In the sum of two masked pixels, a
    // channel's carry lands in the cleared bit above it, and the shift by one brings it back. Each
    // channel ends up as the average of its own two values.
    const uint32_t m = depth == 15 ? 0x7BDE : 0xF79E;
    // The origin moves the image but not the clip rectangle, so the clip is walked in raw page
    // coordinates.
    x += page.GetOriginX();
    y += page.GetOriginY();
    // The clip bounds are inclusive. Every clip pixel is mapped back into the image, and pixels
    // that fall outside the image are skipped.
    for (int32_t py = page.GetClipTop(); py <= page.GetClipBottom(); ++py)
        for (int32_t px = page.GetClipLeft(); px <= page.GetClipRight(); ++px) {
            const int32_t ix = px - x, iy = py - y;
            if (ix < 0 || iy < 0 || ix >= image.GetWidth() || iy >= image.GetHeight())
                continue;
            // The old page pixel is read before anything is written, because half transparency
            // averages with it.
            const uint32_t d = Model::ReadPixel(page.Row(memory, py), depth, px);
            // Without the key flag the model copies the unmirrored pixel. The mirror bits only act
            // inside the keyed branch.
            uint32_t v = image.GetPixel(ix, iy);
            if (flags & Bit(F::ColorKey)) {
                // Mirroring reads the opposite column. With width 30, ix 0 reads sx 29, and ix 29
                // reads sx 0.
                const int32_t sx = flags & Bit(F::MirrorX) ? image.GetWidth() - 1 - ix : ix;
                const int32_t sy = flags & Bit(F::MirrorY) ? image.GetHeight() - 1 - iy : iy;
                const uint32_t s = image.GetPixel(sx, sy);
                // The key is cut to the depth first, so a 16-bit page compares against 0x1F0F
                // rather than 0xF81F0F.
                if (s == LowBits(depth, image.GetColorKey()))
                    continue;
                v = s;
                // Shading wins over half transparency when both are set. A mask pixel equal to the
                // mask's key keeps the source; any other halves it. White 0xFFFF on 16 bits
                // becomes (0xFFFF & 0xF79E) >> 1 = 0x7BCF.
                if (wide && (flags & Bit(F::MaskShade)))
                    v = mask->GetPixel(sx, sy) == (mask->GetColorKey() & 0xFFFF) ? s : (s & m) >> 1;
                else if (wide && (flags & Bit(F::HalfTransparent)))
                    v = ((s & m) + (d & m)) >> 1;
            }
            // The result is written in the page's own pixel format, at page coordinates.
            page.ModelPut(memory, px, py, v);
        }
}

// The blends as the formulas give them, packed form for 15 and 16 bits.
uint32_t Split15(uint32_t v)
{
    // Split15 spaces the 5-5-5 channels ten bits apart: red at bits 20-24, green at 10-14, blue at
    // 0-4. The weighted sum 31 * a + 31 * (32 - a) = 992 then fits in each field without touching
    // the next.
    return (((v & 0x7C00) | ((v >> 5) & 0x1F)) << 10) | (v & 0x1F);
}
uint32_t Join15(uint32_t t)
{
    // Join15 divides each field by 32 by taking its top five bits. Red comes from bits 25-29,
    // green from 15-19 and blue from 5-9, and each is shifted back to its 5-5-5 place.
    return ((t & 0x3E000000) >> 15) | ((t & 0xF8000) >> 10) | ((t & 0x3E0) >> 5);
}
uint32_t Split16(uint32_t v)
{
    // Split16 does the same for 5-6-5. Red goes to bits 21-25, green to 10-15 and blue to 0-4.
    // Green's sum of up to 63 * 32 still ends below red at bit 21.
    return (((v & 0xF800) | ((v >> 5) & 0x3F)) << 10) | (v & 0x1F);
}
uint32_t Join16(uint32_t t)
{
    return ((t & 0x7C000000) >> 15) | ((t & 0x1F8000) >> 10) | ((t & 0x3E0) >> 5);
}

// a is a weight out of 32. Alpha 128 on 16 bits gives a = 16, and white over black gives red 31 *
// 16 >> 5 = 15, green 63 * 16 >> 5 = 31 and blue 15, which is 0x7BEF.
uint32_t ModelBlend(int depth, uint32_t source, uint32_t old, uint32_t a)
{
    if (depth == 15)
        return Join15(Split15(source) * a + Split15(old) * (32 - a));
    if (depth == 16)
        return Join16(Split16(source) * a + Split16(old) * (32 - a));
    // At 24 and 32 bits each of the three low bytes is blended on its own. A 32-bit page keeps its
    // old top byte. Alpha 255 gives a = 31, and 31 * 0xFF >> 5 = 0xF7.
    uint32_t out = depth == 32 ? old & 0xFF000000 : 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((a * (source >> shift & 0xFF) + (32 - a) * (old >> shift & 0xFF)) >> 5) << shift;
    return out;
}

// The visible pixels of an image at (x, y) on the page's clip rectangle, for the run modes.
template <class Visit>
void ForVisible(const MemoryPage& page, const Image& image, int32_t x, int32_t y, Visit visit)
{
    // This is the same clip walk as ModelPut, but without the origin and without any key. The
    // visitor gets both page and image coordinates.
    for (int32_t py = page.GetClipTop(); py <= page.GetClipBottom(); ++py)
        for (int32_t px = page.GetClipLeft(); px <= page.GetClipRight(); ++px) {
            const int32_t ix = px - x, iy = py - y;
            if (ix >= 0 && iy >= 0 && ix < image.GetWidth() && iy < image.GetHeight())
                visit(px, py, ix, iy);
        }
}

// Place is a draw position plus whether the narrower clip applies. The positions are the same for
// every suite.
struct Place
{
    int32_t x, y;
    bool clip; // a clip rectangle inside the page
};
// Inside, beyond the left and top, beyond the right and bottom, mostly outside.
const Place kPlaces[] = {{3, 2, false},  {-10, -4, false}, {25, 15, false},
                         {-10, 3, true}, {28, 16, true},   {-27, 5, false}};

// The page is shared across loop iterations, so the clip is set anew for each place. Without this,
// an earlier place's rectangle would persist. The clipped rectangle is columns 2-33 and rows 1-20.
void SetPlace(MemoryPage& page, const Place& place)
{
    if (place.clip)
        page.SetClip(2, 1, 33, 20);
    else
        page.SetClip(-1, -1, -1, -1);
}

// expected after colourAt (ix, iy) is blended at alpha >> 3 (of 32) onto every visible pixel
// of the alpha image at the place whose alpha is at least minAlpha.
template <class Colour>
void ModelAlphaBlend(MemoryPage& page, int depth, std::vector<uint8_t>& expected, const Image& alphas,
                     const Place& place, uint32_t minAlpha, Colour colourAt)
{
    ForVisible(page, alphas, place.x, place.y, [&](int32_t px, int32_t py, int32_t ix, int32_t iy) {
        // The alpha is read from the 8-bit alpha image, and a >> 3 turns 0-255 into the 0-31
        // weight of ModelBlend.
        const uint32_t a = alphas.GetPixel(ix, iy);
        // The old pixel comes from expected, which still equals the page before the call.
        const uint32_t old = Model::ReadPixel(page.Row(expected, py), depth, px);
        // With minAlpha 8, alphas 0-7, whose weight would be 0, leave the page alone. With
        // minAlpha 1, only the key 0 is skipped.
        if (a >= minAlpha)
            page.ModelPut(expected, px, py, ModelBlend(depth, colourAt(ix, iy), old, a >> 3));
    });
}

// This fixture is parameterised on the page depth; the sprites are made at that depth too.
class PutImageModes : public testing::TestWithParam<uint8_t>
{
};

TEST_P(PutImageModes, KeysMirrorsAndBlendsMatchTheModel)
{
    const uint8_t depth = GetParam();
    std::vector<uint32_t> words = {0,        0x1, 0x1 | 0x2, 0x1 | 0x4, 0x1 | 0x2 | 0x4, 0x1 | 0x200, 0x1 | 0x200 | 0x2,
                                   0x2 | 0x4};
    // Word 0x41 at 24 and 32 bits only logs and draws nothing (see the failure test), so the words
    // with 0x40 are modelled only at the other depths.
    if (depth != 24 && depth != 32)
        words.insert(words.end(), {0x1 | 0x40, 0x1 | 0x40 | 0x4, 0x1 | 0x40 | 0x200});
    // The key depends on depth: 0x7C1F at 15 bits, 0x0F at 8, 0x1F0F at 16, and 0xF81F0F at 24 and
    // 32.
    const uint32_t key = LowBits(depth, depth == 15 ? 0x7C1F : 0xF81F0F);
    MemoryPage page(40, 24, depth);
    // The seed is bumped for every sprite, mask and noise fill, so each combination gets fresh but
    // repeatable data.
    uint32_t seed = 1;
    for (uint32_t word : words)
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(testing::Message() << "flags " << std::hex << word << std::dec << " at " << place.x << ","
                                            << place.y << (place.clip ? " clipped" : ""));
            Image sprite = MakeSprite(30, 12, depth, key, ++seed);
            // The mask is keyed with key ^ 1, so its key never equals the sprite's key.
            Image mask = MakeSprite(30, 12, depth, key ^ 1, ++seed);
            SetPlace(page, place);
            // The comparison relies on the page memory and the returned copy starting out equal.
            // The model then writes only into the copy.
            std::vector<uint8_t> expected = page.Noisy(++seed);
            ModelPut(page, expected, sprite, place.x, place.y, word, &mask);
            EXPECT_TRUE(sprite.PutImage(&page, place.x, place.y, Flags(word), &mask));
            // ASSERT stops at the first mismatching combination instead of flooding the output
            // with the cases that follow.
            ASSERT_EQ(expected, page.Memory());
        }
}

TEST_P(PutImageModes, RunListsDrawWhatTheKeyWould)
{
    const uint8_t depth = GetParam();
    MemoryPage page(40, 24, depth);
    uint32_t seed = 100;
    for (const Place& place : kPlaces)
        for (bool autoWord : {false, true}) {
            SCOPED_TRACE(testing::Message() << place.x << "," << place.y << (autoWord ? " Auto" : " Compressed"));
            // The sprite is keyed with 3 and compressed. Drawing from its run list, with either
            // word, must equal a plain keyed draw.
            Image sprite = MakeSprite(30, 12, depth, 3, ++seed);
            ASSERT_GT(sprite.Compress(true), 0u);
            SetPlace(page, place);
            std::vector<uint8_t> expected = page.Noisy(++seed);
            ModelPut(page, expected, sprite, place.x, place.y, Bit(F::ColorKey), nullptr);
            EXPECT_TRUE(sprite.PutImage(&page, place.x, place.y, autoWord ? F::Auto : F::Compressed));
            ASSERT_EQ(expected, page.Memory());
        }
    // Auto without a list draws opaque.
    Image plain = MakeSprite(30, 12, depth, 3, 7);
    // This resets the clip that the last place in the loop may have left behind.
    page.SetClip(-1, -1, -1, -1);
    std::vector<uint8_t> expected = page.Noisy(8);
    // Flags 0 makes the model copy every pixel, including those equal to the key 3.
    ModelPut(page, expected, plain, 4, 4, 0, nullptr);
    EXPECT_TRUE(plain.PutImage(&page, 4, 4, F::Auto));
    EXPECT_EQ(expected, page.Memory());
}

// These are all the depths at which PutImage draws sprites.
INSTANTIATE_TEST_SUITE_P(Depths, PutImageModes, testing::Values<uint8_t>(8, 15, 16, 24, 32));

class PutImageAlphaMaps : public testing::TestWithParam<uint8_t>
{
};

TEST_P(PutImageAlphaMaps, BlendTheMaskKeyColour)
{
    const uint8_t depth = GetParam();
    MemoryPage page(40, 24, depth);
    // The colour is 0x5A6B at 15 bits and otherwise 0x8C3F21 cut to the depth, which is 0x3F21 at
    // 16 bits.
    const uint32_t colour = LowBits(depth, depth == 15 ? 0x5A6B : 0x8C3F21);
    // The blended colour is taken from this one-pixel image's key, given as the constructor's last
    // argument, not from its pixel.
    Image colourSource(1, 1, depth, 0, colour);
    uint32_t seed = 200;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
        // The alpha image is always 8 bits deep, whatever the page depth.
        Image alpha = MakeSprite(30, 12, 8, 0, ++seed); // alpha 0 is the key: transparent runs
        ASSERT_GT(alpha.Compress(true), 0u);
        SetPlace(page, place);
        std::vector<uint8_t> expected = page.Noisy(++seed);
        // Every visible pixel gets the same colour. Only the alpha varies.
        ModelAlphaBlend(page, depth, expected, alpha, place, 8, [&](int32_t, int32_t) { return colour; });
        EXPECT_TRUE(alpha.PutImage(&page, place.x, place.y, F::Alpha, &colourSource));
        ASSERT_EQ(expected, page.Memory());
        EXPECT_EQ(8, alpha.GetDepth()); // an alpha map is not converted
    }
}

// An 8-bit page is not part of the alpha map suite.
INSTANTIATE_TEST_SUITE_P(Depths, PutImageAlphaMaps, testing::Values<uint8_t>(15, 16, 24, 32));

class PutImageAlphaMasks : public testing::TestWithParam<uint8_t>
{
};

// Here the blended colour is the sprite's own pixel, and the 8-bit compressed mask supplies the
// alpha and the run list.
TEST_P(PutImageAlphaMasks, BlendTheImageAlongTheMaskList)
{
    const uint8_t depth = GetParam();
    MemoryPage page(40, 24, depth);
    uint32_t seed = 300;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
        Image sprite = MakeSprite(30, 12, depth, 0, ++seed);
        Image mask = MakeSprite(30, 12, 8, 0, ++seed);
        ASSERT_GT(mask.Compress(true), 0u);
        SetPlace(page, place);
        std::vector<uint8_t> expected = page.Noisy(++seed);
        // Every opaque pixel, whatever its alpha.
        ModelAlphaBlend(page, depth, expected, mask, place, 1,
                        [&](int32_t ix, int32_t iy) { return sprite.GetPixel(ix, iy); });
        EXPECT_TRUE(sprite.PutImage(&page, place.x, place.y, F::AlphaMask, &mask));
        ASSERT_EQ(expected, page.Memory());
    }
}

// Alpha masks are run only at 15 and 16 bits.
INSTANTIATE_TEST_SUITE_P(Depths, PutImageAlphaMasks, testing::Values<uint8_t>(15, 16));

// The worked values: each one pixel drawn on a one-pixel page.
TEST(PutImageValues, HalfTransparencyShadingAndAlpha)
{
    // Each case gives one starting page pixel, one source pixel, a raw flag word, the mask pixel,
    // the alpha and the wanted result.
    struct Case
    {
        const char* name;
        uint8_t depth;
        uint32_t page, source, flags, maskPixel, alpha, want;
    };
    // The first case works out as 0x7FFF & 0x7BDE = 0x7BDE, and 0x7BDE >> 1 = 0x3DEF. The
    // blue-only alpha mask case works out as 31 * 31 >> 5 = 30 = 0x1E.
    const Case cases[] = {
        {"half 15: black over white", 15, 0x7FFF, 0x0000, 0x201, 0, 0, 0x3DEF},
        {"half 16: black over white", 16, 0xFFFF, 0x0000, 0x201, 0, 0, 0x7BCF},
        {"shade 16: white, mask not its key", 16, 0x1234, 0xFFFF, 0x41, 5, 0, 0xF79E >> 1},
        {"shade 16: mask key keeps the pixel", 16, 0x1234, 0xFFFF, 0x41, 9, 0, 0xFFFF},
        {"shade 15: white", 15, 0, 0x7FFF, 0x41, 5, 0, 0x7BDE >> 1},
        {"alpha 7 leaves the page", 24, 0x102030, 0, 0x800, 0, 7, 0x102030},
        {"alpha 255 on 24 bits", 24, 0x000000, 0, 0x800, 0, 255, 0xF7F7F7},
        {"alpha 255 on 32 bits keeps the fourth byte", 32, 0xAB000000, 0, 0x800, 0, 255, 0xABF7F7F7},
        {"alpha 128 on 16 bits", 16, 0x0000, 0, 0x800, 0, 128, 0x7BEF},
        // The mask's blend splits 5-6-5 like the alpha blend: blue does not reach green.
        {"alpha mask 16: blue only", 16, 0x0000, 0x001F, 0x100, 0, 255, 0x001E},
        {"alpha mask 16: green only", 16, 0x0000, 0x07E0, 0x100, 0, 255, 0x07A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPage page(1, 1, c.depth);
        // ModelPut on the page itself sets the starting pixel before the draw.
        page.ModelPut(0, 0, c.page);
        // The key 0xEEE matches none of the sources in the table, so keyed words always draw the
        // pixel.
        Image sprite(1, 1, c.depth, 0, 0xEEE);
        sprite.SetPixel(0, 0, c.source);
        // The mask's key is 9, so maskPixel 9 keeps the source and 5 shades it. For 0x100 the mask
        // is an 8-bit alpha image instead.
        Image mask(1, 1, c.flags == 0x100 ? 8 : c.depth, 0, 9);
        mask.SetPixel(0, 0, c.flags == 0x100 ? c.alpha : c.maskPixel);
        // For 0x800 the drawn image is an alpha map. Its colour comes from the key of the second
        // image, 0xFFFFFF cut to the page depth.
        if (c.flags == 0x800) {
            // The alpha map is the drawn image; the colour is the mask's key.
            Image alpha(1, 1, 8, 0, 0);
            alpha.SetPixel(0, 0, c.alpha);
            ASSERT_GT(alpha.Compress(true), 0u);
            Image colour(1, 1, c.depth, 0, 0xFFFFFF);
            EXPECT_TRUE(alpha.PutImage(&page, 0, 0, Flags(c.flags), &colour));
        } else {
            if (c.flags == 0x100) {
                // An alpha mask is only drawn through its run list, so the mask must be compressed
                // first.
                ASSERT_GT(mask.Compress(true), 0u);
            }
            EXPECT_TRUE(sprite.PutImage(&page, 0, 0, Flags(c.flags), &mask));
        }
        // GetPixel reads the page back in the page's own format.
        EXPECT_EQ(c.want, page.GetPixel(0, 0));
    }
}

TEST(PutImageValues, ARunCutBySkipAndWidth)
{
    // Five key pixels, then three opaque ones: the list row 0x85 0x03.
    Image sprite(8, 1, 8, 0, 0xEE);
    // Pixels 0-4 hold the key 0xEE, and pixels 5-7 hold 0x15, 0x16 and 0x17.
    for (uint32_t x = 0; x < 8; ++x)
        sprite.SetPixel(x, 0, x < 5 ? 0xEE : 0x10 + x);
    // Compress returns the size of the list. Bytes 2 and 3 are the row checked below.
    ASSERT_EQ(4u, sprite.Compress(true));
    EXPECT_EQ(0x85, sprite.GetCompressListBytes()[2]);
    EXPECT_EQ(0x03, sprite.GetCompressListBytes()[3]);
    MemoryPage page(4, 1, 8); // offX 2 and w 4
    // At x = -2, page columns 0-3 show image columns 2-5. Columns 2-4 are key and leave 0, and
    // column 5 puts 0x15 at page column 3.
    EXPECT_TRUE(sprite.PutImage(&page, -2, 0, F::Compressed));
    EXPECT_EQ(
        (std::vector<uint32_t>{0, 0, 0, 0x15}),
        (std::vector<uint32_t>{page.GetPixel(0, 0), page.GetPixel(1, 0), page.GetPixel(2, 0), page.GetPixel(3, 0)}));
}

TEST(PutImageValues, NegativeXWithMirrorTakesTheColumnsFromTheRight)
{
    // Each pixel holds its own column. The key 0xFF never occurs, so a keyed draw is opaque.
    Image sprite(30, 1, 8, 0, 0xFF);
    for (uint32_t x = 0; x < 30; ++x)
        sprite.SetPixel(x, 0, x);
    MemoryPage page(40, 1, 8);
    // At -10, page column x shows image column x + 10. Page column 20 lies beyond the 30 columns
    // and stays 0.
    EXPECT_TRUE(sprite.PutImage(&page, -10, 0, F::None));
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(uint32_t(x + 10), page.GetPixel(x, 0));
    EXPECT_EQ(0u, page.GetPixel(20, 0));
    // Mirrored, page column x reads image column 29 - (x + 10) = 19 - x.
    EXPECT_TRUE(sprite.PutImage(&page, -10, 0, F::ColorKey | F::MirrorX));
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(uint32_t(19 - x), page.GetPixel(x, 0));
}

TEST(PutImageValues, TheOriginMovesTheImage)
{
    Image sprite = MakeSprite(6, 4, 16, 0x1234, 5);
    MemoryPage page(20, 10, 16);
    // Both the model and GetPixel add this origin, so page (2, 1) lands at memory (7, 4).
    page.SetOrigin(5, 3);
    // Snapshot leaves the page as created, so keyed pixels keep the fresh page's content.
    std::vector<uint8_t> expected = page.Snapshot();
    ModelPut(page, expected, sprite, 2, 1, 0x1, nullptr);
    EXPECT_TRUE(sprite.PutImage(&page, 2, 1, F::ColorKey));
    EXPECT_EQ(expected, page.Memory());
    // A keyed top-left pixel leaves the fresh page's 0 at that spot.
    EXPECT_EQ(sprite.GetPixel(0, 0) == 0x1234 ? 0u : sprite.GetPixel(0, 0),
              page.GetPixel(2, 1)); // GetPixel adds the origin too
}

// Below 8 bits whole bytes are copied from the bytes that hold the first pixels.
TEST(PutImageValues, OneAndFourBitPagesCopyByteRows)
{
    // Each case copies `bytes` per row from image byte imageByte into page byte pageByte. At 1
    // bit, x = 8 starts at page byte 1, and x = 3 rounds down to byte 0.
    struct Case
    {
        uint8_t depth;
        int32_t x;
        int32_t bytes; // per row
        int32_t pageByte, imageByte;
    };
    const Case cases[] = {
        {1, 8, 2, 1, 0}, {1, 3, 2, 0, 0}, {1, -5, 2, 0, 0}, // 11 visible of 16: ceil = 2 bytes from image byte 0
        {4, 4, 8, 2, 0}, {4, 3, 8, 1, 0}, {4, -3, 6, 0, 1}, // 13 visible: 6 bytes from image byte 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.depth) << " bits at " << c.x);
        Image sprite(16, 3, c.depth, 0, 0);
        // Neighbouring bytes always differ by 0x11 modulo 256, so a copy that is off by one byte
        // shows up.
        for (uint32_t i = 0; i < sprite.GetDataSize(); ++i)
            sprite.GetData()[i] = uint8_t(0x11 * (i + 1));
        MemoryPage page(40, 4, c.depth);
        std::vector<uint8_t> expected = page.Snapshot();
        // Only rows 0-2 change, because the image is three rows high.
        for (int32_t row = 0; row < 3; ++row)
            std::memcpy(page.Row(expected, row) + c.pageByte, sprite.GetData() + row * sprite.GetPitch() + c.imageByte,
                        size_t(c.bytes));
        EXPECT_TRUE(sprite.PutImage(&page, c.x, 0, F::None));
        EXPECT_EQ(expected, page.Memory());
    }
}

TEST(PutImageDepths, ImagesAreConvertedToThePageForGood)
{
    // 8 bits on 16 through the grey palette.
    Image grey(4, 1, 8, 0, 0);
    for (uint32_t i = 0; i < 4; ++i)
        grey.SetPixel(i, 0, i * 60 + 7);
    MemoryPage page16(4, 1, 16);
    EXPECT_TRUE(grey.PutImage(&page16, 0, 0, F::None));
    // The conversion replaces the image's own pixels, so its depth stays 16 after the call.
    EXPECT_EQ(16, grey.GetDepth());
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t g = i * 60 + 7;
        EXPECT_EQ(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3), page16.GetPixel(int32_t(i), 0));
    }
    // 8 bits on 8 stay indices.
    Image indices(2, 1, 8, 0, 0);
    indices.SetPixel(0, 0, 200);
    MemoryPage page8(2, 1, 8);
    EXPECT_TRUE(indices.PutImage(&page8, 0, 0, F::None));
    EXPECT_EQ(8, indices.GetDepth());
    EXPECT_EQ(200u, page8.GetPixel(0, 0));

    // A 15-bit sprite keyed magenta on 32 bits: the key follows and still works.
    Image sprite(3, 1, 15, 0, 0x7C1F);
    sprite.SetPixel(0, 0, 0x7C1F);
    sprite.SetPixel(1, 0, 0x03E0);
    sprite.SetPixel(2, 0, 0x7C1F);
    MemoryPage page32(3, 1, 32);
    // This pixel is keyed, so it must keep this value.
    page32.ModelPut(0, 0, 0x123456);
    EXPECT_TRUE(sprite.PutImage(&page32, 0, 0, F::ColorKey));
    EXPECT_EQ(32, sprite.GetDepth());
    // The key is converted along with the pixels, so keyed pixels still match it at 32 bits.
    EXPECT_EQ(0xFF00FFu, sprite.GetColorKey());
    EXPECT_EQ(0x123456u, page32.GetPixel(0, 0));
    EXPECT_EQ(0x00FF00u, page32.GetPixel(1, 0));
    // The third pixel is keyed too, so the fresh page's 0 remains.
    EXPECT_EQ(0u, page32.GetPixel(2, 0));
}

// Depth pairs with no conversion make PutImage return false. The page, the image's depth and the
// image's bytes are all left as they were.
TEST(PutImageDepths, PairsThatCannotBeConvertedFailWithBothLines)
{
    LogCapture capture;
    struct Case
    {
        uint8_t image, page;
        const char* convertLine;
        const char* putLine;
    };
    const Case cases[] = {
        {16, 32, "Fehler: Image.Convert Baustelle (16 to 32).",
         "Image.PutImage: Depth 16 is not equal to actual screen 32."},
        {16, 8, "Fehler: Image.Convert Baustelle (16 to 8).",
         "Image.PutImage: Depth 16 is not equal to actual screen 8."},
        {8, 4, "Fehler: Image.Convert Baustelle (8 to 4).", "Image.PutImage: Depth 8 is not equal to actual screen 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.image) << " on " << int(c.page));
        capture.Clear();
        Image sprite = MakeSprite(5, 5, c.image, 1, 3);
        // A full copy is kept so the bytes can be compared after the failed call.
        const Image before(sprite);
        MemoryPage page(8, 8, c.page);
        const std::vector<uint8_t> untouched = page.Snapshot();
        EXPECT_FALSE(sprite.PutImage(&page, 0, 0, F::None));
        EXPECT_EQ(untouched, page.Memory());
        EXPECT_EQ(c.image, sprite.GetDepth());
        EXPECT_EQ(0, std::memcmp(before.GetData(), sprite.GetData(), before.GetDataSize()));
        // Both lines appear, the conversion's line first, then PutImage's.
        EXPECT_EQ((std::vector<std::string>{c.convertLine, c.putLine}), capture.Lines());
    }
}

// In these cases PutImage logs one line, returns true and draws nothing.
TEST(PutImageFailures, LogLinesAndResults)
{
    LogCapture capture;
    struct Case
    {
        const char* name;
        uint8_t imageDepth, pageDepth;
        uint32_t flags;
        int mask; // 0 none, 1 same size, 2 smaller, 3 same size with a list, 4 smaller with a list
        bool compress;
        const char* line;
    };
    const Case cases[] = {
        {"runs without a list", 16, 16, 0x400, 0, false, "Fehler: Image.PutCompressed No CompressList found."},
        {"alpha without a list", 8, 16, 0x800, 0, false, "Fehler: Image.PutCompressedAlpha No CompressList found."},
        {"alpha mask without a mask", 16, 16, 0x100, 0, false,
         "Fehler: Image.PutCompressedAlphaMask No MaskImage found."},
        {"alpha mask without its list", 16, 16, 0x100, 1, false,
         "Fehler: Image.PutCompressedAlphaMask No CompressList found."},
        {"alpha mask smaller than the image", 16, 16, 0x100, 4, false,
         "Fehler: Image.PutCompressedAlphaMask MaskImage is smaller than the image."},
        {"shade without a mask", 15, 15, 0x41, 0, false,
         "Fehler: Image.PutImage No MaskImage found for Mask Operation."},
        {"shade mask smaller than the image", 16, 16, 0x41, 2, false,
         "Fehler: Image.PutImage MaskImage is smaller than the image."},
        {"shade on 24 bits", 24, 24, 0x41, 1, false, "Status: Image.PutImage Baustelle."},
        {"shade on 32 bits", 32, 32, 0x41, 1, false, "Status: Image.PutImage Baustelle."},
        {"1-bit runs", 1, 1, 0x400, 0, false, "1-bit-Compressed not supported yet"},
        {"1-bit key", 1, 1, 0x1, 0, false, "1-bit transparent not supported yet"},
        {"4-bit runs", 4, 4, 0x400, 0, false, "4-bit-Compressed not supported yet"},
        {"4-bit key", 4, 4, 0x1, 0, false, "4-bit transparent not supported yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        Image sprite(6, 4, c.imageDepth, 0, 0);
        std::memset(sprite.GetData(), 0x5A, sprite.GetDataSize());
        // Masks 2 and 4 are three columns wide against the sprite's six.
        const uint16_t side = c.mask == 2 || c.mask == 4 ? 3 : 6;
        // A mask that needs a run list is 8 bits deep; other masks take the page depth.
        Image mask(side, 4, c.mask == 3 || c.mask == 4 ? 8 : c.pageDepth, 0, 0);
        if (c.mask >= 3) {
            ASSERT_GT(mask.Compress(true), 0u);
        }
        MemoryPage page(8, 8, c.pageDepth);
        const std::vector<uint8_t> untouched = page.Snapshot();
        // The mask is passed only when the case asks for one; mask 0 passes null.
        EXPECT_TRUE(sprite.PutImage(&page, 1, 1, Flags(c.flags), c.mask ? &mask : nullptr));
        EXPECT_EQ(untouched, page.Memory());
        EXPECT_EQ(std::vector<std::string>{c.line}, capture.Lines());
    }
    capture.Clear();
    Image sprite(2, 2, 16, 0, 0);
    // A null page returns false with its own line.
    EXPECT_FALSE(sprite.PutImage(nullptr, 0, 0, F::None));
    EXPECT_EQ(std::vector<std::string>{"Image.PutImage: pPage = NULL"}, capture.Lines());
    Image empty;
    MemoryPage page(4, 4, 16);
    // An empty image fails. Its log is cleared below without being checked.
    EXPECT_FALSE(empty.PutImage(&page, 0, 0, F::None));
    // Nothing visible: true, nothing drawn, nothing logged.
    capture.Clear();
    const std::vector<uint8_t> untouched = page.Snapshot();
    // The 2 × 2 sprite at x = -2 ends left of the 4-wide page, at x = 4 it starts right of it, and
    // at y = 4 it starts below it.
    for (int32_t x : {-2, 4})
        EXPECT_TRUE(sprite.PutImage(&page, x, 0, F::None));
    EXPECT_TRUE(sprite.PutImage(&page, 0, 4, F::None));
    EXPECT_EQ(untouched, page.Memory());
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(PutImageReplaceColor, SwapsOneIndexOutsideTheKey)
{
    // The key is 9. Index 3 appears three times, once in row 1 and twice in row 0.
    Image sprite(4, 2, 8, 0, 9);
    const uint8_t pixels[] = {9, 3, 4, 3, 3, 9, 5, 6};
    std::memcpy(sprite.GetData(), pixels, sizeof pixels);
    MemoryPage page(6, 3, 8);
    page.SetOrigin(100, 100); // not used
    // The clip is columns 0-3 and rows 0-2.
    page.SetClip(0, 0, 3, 2);
    std::vector<uint8_t> expected = page.Snapshot();
    // Image columns 1-3 land in page columns 0-2; the key 9 and page column 3 stay.
    page.ModelPut(expected, 0, 1, 7);
    page.ModelPut(expected, 1, 1, 4);
    page.ModelPut(expected, 2, 1, 7);
    page.ModelPut(expected, 1, 2, 5);
    page.ModelPut(expected, 2, 2, 6);
    // This replaces index 3 with 7 wherever the image is drawn.
    EXPECT_TRUE(sprite.PutImageReplaceColor(&page, -1, 1, 3, 7));
    EXPECT_EQ(expected, page.Memory());

    LogCapture capture;
    EXPECT_FALSE(sprite.PutImageReplaceColor(nullptr, 0, 0, 1, 2));
    EXPECT_TRUE(capture.Contains("Image.PutImageReplaceColor: pPage = NULL"));
    MemoryPage page16(4, 4, 16);
    // Depths that differ make the call fail rather than convert.
    EXPECT_FALSE(sprite.PutImageReplaceColor(&page16, 0, 0, 1, 2)); // another depth
    // Unlike PutImage, nothing visible here returns false.
    EXPECT_FALSE(sprite.PutImageReplaceColor(&page, 4, 0, 1, 2));   // nothing visible
    Image wide(2, 2, 16, 0, 0);
    wide.SetPixel(0, 0, 0x1111);
    // A 16-bit image on a 16-bit page returns true but leaves the page at 0.
    EXPECT_TRUE(wide.PutImageReplaceColor(&page16, 0, 0, 1, 2)); // drawn only at 8 bits
    EXPECT_EQ(0u, page16.GetPixel(0, 0));
}

// The scaled rows as the rules put them, pixel by pixel.
void ModelScale(const MemoryPage& page, std::vector<uint8_t>& memory, const Image& image, int32_t x, int32_t y,
                const float* table, float offset, uint32_t n)
{
    // Rows are clipped only by the page's height and width. Neither the clip rectangle nor the
    // origin is used.
    for (int32_t i = 0; i < image.GetHeight(); ++i) {
        if (y + i < 0 || y + i >= page.GetHeight())
            continue;
        // Row positions spread linearly from offset to offset + n - 1 and wrap at n. The table
        // needs n + 1 entries, since table[k + 1] is read.
        float pos = float(n - 1) * float(i) / float(image.GetHeight() - 1) + offset;
        if (pos >= float(n))
            pos -= float(n);
        const int k = int(pos);
        // The width factor is interpolated between two table entries. With table {1, 0.5, 0.25, 2,
        // 1}, n = 4 and 9 rows, row 4 gets pos 1.5 and scale 0.375. That gives len 6 and left 5
        // for a 16-wide image.
        const float scale = table[k] + (table[k + 1] - table[k]) * (pos - float(k));
        const int len = int(float(image.GetWidth()) * scale);
        // Rows wider than the image are skipped. Offset 3.25 gives row 0 a scale of 1.75 and len
        // 28, which is skipped.
        if (len > image.GetWidth())
            continue;
        const int left = (image.GetWidth() - len) / 2;
        const float step = float(image.GetWidth()) / float(len);
        float sum = 0;
        // j runs up to len inclusive, so len + 1 pixels are drawn. The last source column is
        // clamped to width - 1.
        for (int j = 0; j <= len; ++j, sum += step)
            if (x + left + j >= 0 && x + left + j < page.GetWidth())
                page.ModelPut(memory, x + left + j, y + i,
                              image.GetPixel(uint32_t(std::min(int(sum), image.GetWidth() - 1)), uint32_t(i)));
    }
}

TEST(PutImageScale, RowsFollowTheWidthTable)
{
    const float table[] = {1.0f, 0.5f, 0.25f, 2.0f, 1.0f};
    struct Case
    {
        int32_t x, y;
        float offset;
    };
    // Offset 3.9 makes the later rows wrap past n.
    const Case cases[] = {{2, 1, 0.0f}, {-3, -2, 1.5f}, {10, 6, 3.25f}, {0, 0, 3.9f}};
    for (uint8_t depth : {15, 16})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(depth) << " at " << c.x << "," << c.y << " offset " << c.offset);
            Image sprite = MakeSprite(16, 9, depth, 0, 40);
            MemoryPage page(24, 12, depth);
            std::vector<uint8_t> expected = page.Noisy(41);
            ModelScale(page, expected, sprite, c.x, c.y, table, c.offset, 4);
            EXPECT_TRUE(sprite.PutImageScale(&page, c.x, c.y, table, c.offset, 4));
            ASSERT_EQ(expected, page.Memory());
        }
}

TEST(PutImageScale, DepthsAndFailures)
{
    LogCapture capture;
    const float table[] = {1.0f, 1.0f};
    MemoryPage page16(4, 4, 16);
    Image sprite(2, 2, 16, 0, 0);
    EXPECT_FALSE(sprite.PutImageScale(nullptr, 0, 0, table, 0, 1));
    EXPECT_TRUE(capture.Contains("Image.PutImageScale pPage = NULL."));
    MemoryPage page15(4, 4, 15);
    // A 16-bit image on a 15-bit page fails with "Wrong Depth".
    EXPECT_FALSE(sprite.PutImageScale(&page15, 0, 0, table, 0, 1));
    EXPECT_TRUE(capture.Contains("Image.PutImageScale Wrong Depth."));
    for (uint8_t depth : {8, 24, 32}) {
        capture.Clear();
        Image other(2, 2, depth, 0, 0);
        MemoryPage page(4, 4, depth);
        // At 8, 24 and 32 bits the call returns true and only logs a status line.
        EXPECT_TRUE(other.PutImageScale(&page, 0, 0, table, 0, 1));
        EXPECT_EQ(std::vector<std::string>{"Status: Image.PutImageScale " + std::to_string(depth) +
                                           " Bit gibt's noch nicht."},
                  capture.Lines());
    }
    // An offset outside 0 .. n would read beyond the table: refused.
    EXPECT_FALSE(sprite.PutImageScale(&page16, 0, 0, table, 1.0f, 1));
    EXPECT_FALSE(sprite.PutImageScale(&page16, 0, 0, table, -0.5f, 1));
    // A single row takes the offset's width.
    Image row(4, 1, 16, 0, 0);
    for (uint32_t x = 0; x < 4; ++x)
        row.SetPixel(x, 0, 0x100 + x);
    MemoryPage wide(8, 1, 16);
    // With the table all 1.0, len is 4, left is 0 and the step is 1. Five pixels go to x = 1..5,
    // and the last one repeats column 3.
    EXPECT_TRUE(row.PutImageScale(&wide, 1, 0, table, 0, 1));
    for (int32_t x = 1; x <= 5; ++x)
        EXPECT_EQ(0x100u + uint32_t(std::min(x - 1, 3)), wide.GetPixel(x, 0));
}

} // namespace
