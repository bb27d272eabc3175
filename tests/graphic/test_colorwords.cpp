/*
 * Table-driven checks of the colour word helpers. The 16-bit cases cover widening 5-5-5 and 5-6-5
 * words to 0x00RRGGBB, spreading their fields, packing 0x00RRGGBB words back and repacking between
 * the two layouts. The 32-bit cases cover blending, modulation, per-byte saturating addition,
 * splitting, scaling and percentage mixing. Golden values pin down where results truncate and
 * which bits are dropped.
 */
#include "graphic/ColorWords.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace KZ::Graphic;

namespace {

// One row of the word table: a helper taking and returning a 32-bit word, its input and the
// expected output.
struct WordCase
{
    const char* name;
    uint32_t (*fn)(uint32_t);
    uint32_t in, out;
};

TEST(ColorWordsTest, WideningSpreadingAndPackingOf16BitWords)
{
    // Widened channels scale as value x 255 / max and truncate. For example, 565 green 1 gives 255
    // / 63 = 4.
    const WordCase cases[] = {
        {"555 white", RGB555ToRGB, 0x7FFF, 0x00FFFFFF},
        {"555 low bits", RGB555ToRGB, 0x0421, 0x00080808},
        {"555 bit 15 ignored", RGB555ToRGB, 0x8000, 0x00000000},
        {"555 red 17", RGB555ToRGB, 0x4400, 0x008B0000}, // 17 x 255 / 31 = 139.8 truncates
        {"565 green", RGB565ToRGB, 0x07E0, 0x0000FF00},
        {"565 green 1", RGB565ToRGB, 0x0020, 0x00000400}, // 255 / 63 = 4.04
        {"565 white", RGB565ToRGB, 0xFFFF, 0x00FFFFFF},
        // The sums of the shifted fields; nested shifts would give something else entirely.
        {"spread 555 all", Spread555, 0x7FFF, 0x01F07C1F},
        {"spread 555 red", Spread555, 0x7C00, 0x01F00000},
        {"spread 555 green", Spread555, 0x03E0, 0x00007C00},
        {"spread 555 bit 15 dropped", Spread555, 0x8001, 0x00000001},
        {"spread 565 all", Spread565, 0xFFFF, 0x01F07C1F},
        {"spread 565 green low bit lost", Spread565, 0x0020, 0x00000000},
        {"spread 565 green", Spread565, 0x07C0, 0x00007C00},
        {"pack 555 top bits of each channel", PackRGB555, 0x00F80808, 0x7C21},
        {"pack 555 low bits and top byte lost", PackRGB555, 0xFF070707, 0x0000},
        {"pack 565 green keeps six bits", PackRGB565, 0x0000FC00, 0x07E0},
        {"pack 565 green 1", PackRGB565, 0x00000400, 0x0020},
        {"pack 565 white", PackRGB565, 0x00FFFFFF, 0xFFFF},
        {"555 to 565 white", Repack555To565, 0x7FFF, 0xFFFF},
        {"555 to 565 bit 15 dropped", Repack555To565, 0x8000, 0x0000},
        {"555 to 565 green 1 widens to 2", Repack555To565, 0x0020, 0x0040},
        {"565 to 555 white", Repack565To555, 0xFFFF, 0x7FFF},
        {"565 to 555 green low bit lost", Repack565To555, 0x0020, 0x0000},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.name;
}

TEST(ColorWordsTest, BlendPutsTheFirstColourOverTheSecond)
{
    // The weight goes to the first colour: red 255 x 128 / 255 = 0x80, and blue 255 x 127 / 255 =
    // 0x7F.
    EXPECT_EQ(BlendColors(0x00FF0000, 0x000000FF, 128), 0x0080007Fu);
    EXPECT_EQ(BlendColors(0xFF000000, 0x00000000, 128), 0x80000000u); // top byte blended too
    EXPECT_EQ(BlendColors(0x00123456, 0x00123456, 77), 0x00123456u);
    EXPECT_EQ(BlendColors(0x00FF0000, 0x000000FF, 0), 0x000000FFu);
    EXPECT_EQ(BlendColors(0x00FF0000, 0x000000FF, 255), 0x00FF0000u);
    // 255 x 1 / 255 = 1 in each channel.
    EXPECT_EQ(BlendColors(0x00FFFFFF, 0x00000000, 1), 0x00010101u);
    EXPECT_EQ(BlendColors(0x00000000, 0x00FFFFFF, 254), 0x00010101u); // 255 x 1 / 255
}

TEST(ColorWordsTest, ModulateMultipliesBytesAndMinusOneMeansNone)
{
    EXPECT_EQ(ModulateColor(0x00FF8000, 0xFFFFFFFF), 0x00FF8000u);
    // White as the colour returns the modulator unchanged. The all-ones modulator only means
    // "none" in the first argument's place.
    EXPECT_EQ(ModulateColor(0xFFFFFFFF, 0x00102030), 0x00102030u);
    // Each byte is multiplied out of 255: 0xFF gives 0x80, 0x80 gives 0x40 and 0x40 gives 0x20.
    EXPECT_EQ(ModulateColor(0x00FF8040, 0x00808080), 0x00804020u);
    EXPECT_EQ(ModulateColor(0x80FF8040, 0x80808080), 0x40804020u); // 128 x 128 / 255 = 64
    EXPECT_EQ(ModulateColor(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(ColorWordsTest, AddSaturatesEachByteOnItsOwn)
{
    // No carry from a saturated byte into its neighbour, the top byte included.
    EXPECT_EQ(AddColorsSaturated(0x10208080, 0x10F08040), 0x20FFFFC0u);
    // Blue 0xFF + 0x01 stays 0xFF, and green remains 0, so nothing carries into it.
    EXPECT_EQ(AddColorsSaturated(0xFF0000FF, 0x01000001), 0xFF0000FFu);
    EXPECT_EQ(AddColorsSaturated(0x01020304, 0), 0x01020304u);
}

TEST(ColorWordsTest, SplitScaleAndMix)
{
    int r = -1, g = -1, b = -1;
    // The top byte 0x12 is ignored, and r, g, b receive bytes 2, 1 and 0.
    SplitRGB(0x12345678, r, g, b);
    EXPECT_EQ(r, 0x34);
    EXPECT_EQ(g, 0x56);
    EXPECT_EQ(b, 0x78);

    // Scaling is by a percentage: 200 x 1.5 = 300 caps at 255, 100 becomes 0x96 and 50 becomes
    // 0x4B.
    EXPECT_EQ(ScaleColor(0x12C86432, 150), 0x12FF964Bu); // red capped, top byte kept
    EXPECT_EQ(ScaleColor(0xAB808080, 0), 0xAB000000u);
    EXPECT_EQ(ScaleColor(0x00030303, 33), 0x00000000u); // 99 / 100 truncates
    EXPECT_EQ(ScaleColor(0x00FFFFFF, 100), 0x00FFFFFFu);

    // The percentage is the second colour's share: 255 x 50 / 100 = 127 in both red and blue.
    EXPECT_EQ(MixColors(0x00FF0000, 0x000000FF, 50), 0x007F007Fu);
    EXPECT_EQ(MixColors(0xFF000000, 0x00000000, 25), 0xBF000000u); // 75 x 255 / 100 = 191
    EXPECT_EQ(MixColors(0x11223344, 0x55667788, 0), 0x11223344u);
    EXPECT_EQ(MixColors(0x11223344, 0x55667788, 100), 0x55667788u);
}

} // namespace
