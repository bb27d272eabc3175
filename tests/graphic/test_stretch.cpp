// The stretched copies against a model of the 16.16 walk with the step each case should
// get, the keyed stretch, and the alpha stretches on the 0..32 scale.

#include "graphic/ContextDescriptor.h"
#include "tests/support/DescriptorFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::FillNoise;
using KZ::Graphic::Test::FromValues;
using KZ::Graphic::Test::kByteDepths;
using KZ::Graphic::Test::kDirectDepths;
using KZ::Graphic::Test::MakeFilled;
using KZ::Graphic::Test::NativeMask;
using KZ::Graphic::Test::Natives;

namespace {

// dst as the walk should leave it: from (left, top) on, pixel (X, Y) takes source
// ((startX + k x stepX) >> 16, ...) where the sample lies inside the source.
std::vector<uint32_t> Expected(const ContextDescriptor& src, const ContextDescriptor& before, int32_t dx, int32_t dy,
                               int32_t dw, int32_t dh, int32_t stepX, int32_t stepY, int32_t clipLeft = 0)
{
    // Starts from the destination as it was, so pixels outside the region, past the source or left
    // of the clip keep their old values.
    std::vector<uint32_t> out = Natives(before);
    // A left clip moves only the first drawn column; k = X - dx still counts from dx, so with clip
    // 3 and step 98303 column 3 samples (3 x 98303) >> 16 = 4, not column 0.
    const int32_t left = dx < clipLeft ? clipLeft : dx;
    for (int32_t Y = dy; Y < dy + dh && Y < before.GetHeight(); ++Y)
        for (int32_t X = left; X < dx + dw && X < before.GetWidth(); ++X) {
            // Widened to 64 bits so an offset times a step of up to 131072 cannot overflow before
            // the shift; doubling at k = 3 gives (3 x 32768) >> 16 = 1.
            const int32_t ix = static_cast<int32_t>((int64_t{X - dx} * stepX) >> 16);
            const int32_t iy = static_cast<int32_t>((int64_t{Y - dy} * stepY) >> 16);
            // Only the upper bounds are checked because k and the step are never negative here; a
            // sample past the source leaves the pixel as it was.
            if (ix < src.GetWidth() && iy < src.GetHeight())
                out[static_cast<size_t>(Y * before.GetWidth() + X)] = src.GetDirectPixel(ix, iy);
        }
    return out;
}

struct StretchCase
{
    const char* name;
    int32_t sw, sh, dw, dh, stepX, stepY;
};

// Steps are source size / destination size in 16.16: 2 to 4 gives 32768, 4 to 2 gives 131072, and
// the 2 rows to 1 of the 300 to 200 case give 131072.
const StretchCase kCases[] = {
    {"one to one", 5, 3, 5, 3, 65536, 65536},
    {"doubling", 2, 2, 4, 4, 32768, 32768},
    {"halving", 4, 4, 2, 2, 131072, 131072},
    // 200 / 300 in single precision is a hair above 2/3, so the step falls just short of 1.5.
    {"300 to 200", 300, 2, 200, 1, 98303, 131072},
    {"region larger than the source", 3, 2, 6, 4, 32768, 32768},
};

} // namespace

TEST(CopyAreaStretched, FollowsTheWalkAtEveryDepth)
{
    for (int depth : kByteDepths)
        for (const StretchCase& c : kCases) {
            ContextDescriptor src = MakeFilled(depth, c.sw, c.sh);
            FillNoise(src, 7, NativeMask(depth));
            // The destination is one column wider than the region on each side, with the region
            // drawn at x = 1, and one row taller, so column 0, column dw + 1 and the last row must
            // keep the 0x5A fill.
            const ContextDescriptor before = MakeFilled(depth, c.dw + 2, c.dh + 1, 0x5A & NativeMask(depth));
            ContextDescriptor dst(before);
            src.CopyAreaStretched(0, 0, c.sw, c.sh, 1, 0, c.dw, c.dh, &dst);
            EXPECT_EQ(Natives(dst), Expected(src, before, 1, 0, c.dw, c.dh, c.stepX, c.stepY))
                << c.name << " at " << depth;
        }
}

TEST(CopyAreaStretched, HalvingTakesEveryOtherPixel)
{
    ContextDescriptor src = MakeFilled(32, 4, 4);
    FillNoise(src, 3, 0xFFFFFFFF);
    ContextDescriptor dst = MakeFilled(32, 2, 2);
    // Step 131072 takes columns 0 and 2 of rows 0 and 2.
    src.CopyAreaStretched(0, 0, 4, 4, 0, 0, 2, 2, &dst);
    EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{src.GetDirectPixel(0, 0), src.GetDirectPixel(2, 0),
                                                   src.GetDirectPixel(0, 2), src.GetDirectPixel(2, 2)}));
}

TEST(CopyAreaStretched, ALeftClipSkipsTheColumnsItCuts)
{
    ContextDescriptor src = MakeFilled(16, 300, 1);
    FillNoise(src, 11, 0xFFFF);
    const ContextDescriptor before = MakeFilled(16, 210, 1, 0x1234);
    ContextDescriptor dst(before);
    dst.SetClipRect(3, 0, 209, 0);
    src.CopyAreaStretched(0, 0, 300, 1, 0, 0, 200, 1, &dst);
    // Expected gets clipLeft 3, so the first three columns keep 0x1234 while the rest follow the
    // 98303 step counted from column 0.
    EXPECT_EQ(Natives(dst), Expected(src, before, 0, 0, 200, 1, 98303, 65536, 3));
}

TEST(CopyAreaStretched, DegenerateSizes)
{
    ContextDescriptor src = MakeFilled(32, 3, 3);
    FillNoise(src, 5, 0xFFFFFFFF);
    const ContextDescriptor before = MakeFilled(32, 4, 4, 9);
    ContextDescriptor dst(before);
    // No columns or rows: nothing drawn, and no division by the empty size.
    src.CopyAreaStretched(0, 0, 3, 3, 0, 0, 0, 4, &dst);
    src.CopyAreaStretched(0, 0, 3, 3, 0, 0, 4, 0, &dst);
    src.CopyAreaStretched(0, 0, 3, 3, 0, 0, -2, 4, &dst);
    EXPECT_EQ(Natives(dst), Natives(before));
    // An empty source gives a step of 0: every pixel samples column 0.
    src.CopyAreaStretched(0, 0, 0, 3, 0, 0, 4, 3, &dst);
    EXPECT_EQ(Natives(dst), Expected(src, before, 0, 0, 4, 3, 0, 65536));
    // Extreme positions wrap instead of overflowing.
    src.CopyAreaStretched(0, 0, 1, 1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, &dst);
}

TEST(CopyAreaStretched, TheSourceOffsetShiftsEverySample)
{
    ContextDescriptor src = FromValues(8, 4, {10, 11, 12, 13});
    ContextDescriptor dst = MakeFilled(8, 4, 1);
    // Starting at source column 1, the four samples read columns 1 to 4; column 4 is past the
    // 4-wide source, so the last destination pixel stays 0.
    src.CopyAreaStretched(1, 0, 4, 1, 0, 0, 4, 1, &dst);
    EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{11, 12, 13, 0}));
}

TEST(CopyAreaStretched, ConvertsTheSourceToTheDestinationFormat)
{
    ContextDescriptor src = MakeFilled(24, 2, 1, 0xFF0000);
    ContextDescriptor dst = MakeFilled(16, 4, 1);
    // The source descriptor itself becomes 16-bit; red 0xFF0000 becomes the word 0xF800, and 2
    // columns over 4 repeat each pixel twice.
    src.CopyAreaStretched(0, 0, 2, 1, 0, 0, 4, 1, &dst);
    EXPECT_EQ(src.GetDepth(), 16);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(4, 0xF800));
}

TEST(CopyAreaStretchedKeyed, LeavesKeyPixels)
{
    for (int depth : kDirectDepths) // direct colour: white and green stay apart
    {
        ContextDescriptor src = MakeFilled(depth, 2, 1);
        src.PutPixel(0, 0, 0xFFFFFF);
        src.PutPixel(1, 0, 0x00FF00);
        const ContextDescriptor before = MakeFilled(depth, 4, 2, 3);
        ContextDescriptor dst(before);
        // 2 x 1 onto 4 x 2 gives each source pixel a 2 x 2 block; the green block is the key and
        // keeps the fill 3 in both rows.
        src.CopyAreaStretchedKeyed(0, 0, 2, 1, 0, 0, 4, 2, 0x00FF00, &dst);
        const uint32_t w = src.GetDirectPixel(0, 0);
        EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{w, w, 3, 3, w, w, 3, 3})) << depth;
    }
}

namespace {

ContextDescriptor Mask(int32_t w, int32_t h, uint32_t byte)
{
    return MakeFilled(8, w, h, byte);
}

} // namespace

TEST(StretchAlphaChannel, FifteenBitsBlendsEachChannelOnThirtyTwoLevels)
{
    ContextDescriptor src = MakeFilled(15, 1, 1, 0x7FFF);
    ContextDescriptor mask = Mask(1, 1, 255);
    struct
    {
        // At alpha 16 each 5-bit channel is (16 x 31 + 16 x 0) >> 5 = 15; 32 copies the source and
        // 0 leaves the destination.
        int32_t alpha;
        uint32_t under, want;
    } cases[] = {
        {32, 0x0000, 0x7FFF},
        {16, 0x0000, 15u << 10 | 15u << 5 | 15u}, // 31 over 0 rounds down
        {0, 0x1234, 0x1234},
    };
    for (const auto& c : cases) {
        ContextDescriptor dst = MakeFilled(15, 1, 1, c.under);
        src.StretchAlphaChannel(0, 0, 1, 1, 0, 0, 1, 1, c.alpha, &mask, &dst);
        EXPECT_EQ(dst.GetDirectPixel(0, 0), c.want) << c.alpha;
    }
}

TEST(StretchAlphaChannel, WideDepthsBlendTheFirstThreeBytes)
{
    for (int depth : {24, 32}) {
        ContextDescriptor src = MakeFilled(depth, 2, 1, 0xAAFF8040 & NativeMask(depth));
        ContextDescriptor mask = Mask(2, 1, 255);
        mask.PutDirectPixel(1, 0, 128); // 128 x 32 / 255 = 16
        ContextDescriptor dst = MakeFilled(depth, 2, 1, 0x11000020 & NativeMask(depth));
        src.StretchAlphaChannel(0, 0, 2, 1, 0, 0, 2, 1, 32, &mask, &dst);
        // The fourth byte is not blended: the 32-bit destination keeps its 0x11, and at 24 bits
        // there is no such byte.
        const uint32_t top = depth == 32 ? 0x11000000 : 0;
        EXPECT_EQ(dst.GetDirectPixel(0, 0), top | 0xFF8040) << depth;
        // Per channel: (16 x 0xFF + 16 x 0x00) >> 5 = 0x7F, 0x80 over 0x00 gives 0x40, and 0x40
        // over 0x20 gives (1024 + 512) >> 5 = 0x30.
        EXPECT_EQ(dst.GetDirectPixel(1, 0), top | 0x7F4030) << depth; // (16 s + 16 d) >> 5
    }
}

TEST(StretchAlphaChannel, RefusesMissingOrUnfitMasksAndSixteenBits)
{
    ContextDescriptor src = MakeFilled(24, 2, 2, 0xFFFFFF);
    ContextDescriptor small = Mask(1, 2, 255);
    ContextDescriptor wide = MakeFilled(16, 2, 2, 0xFFFF);
    ContextDescriptor dst = MakeFilled(24, 2, 2);
    // Each refusal leaves dst all 0: no mask, a mask one column narrower than the 2-wide region,
    // and a 16-bit mask.
    src.StretchAlphaChannel(0, 0, 2, 2, 0, 0, 2, 2, 32, nullptr, &dst);
    src.StretchAlphaChannel(0, 0, 2, 2, 0, 0, 2, 2, 32, &small, &dst);
    src.StretchAlphaChannel(0, 0, 2, 2, 0, 0, 2, 2, 32, &wide, &dst);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(4, 0));
    EXPECT_EQ(src.GetDepth(), 24); // the mask tests come before any conversion

    ContextDescriptor s16 = MakeFilled(16, 2, 2, 0xFFFF);
    ContextDescriptor d16 = MakeFilled(16, 2, 2);
    ContextDescriptor mask = Mask(2, 2, 255);
    // A 16-bit source onto a 16-bit destination, with a fitting mask, still draws nothing.
    s16.StretchAlphaChannel(0, 0, 2, 2, 0, 0, 2, 2, 32, &mask, &d16);
    EXPECT_EQ(Natives(d16), std::vector<uint32_t>(4, 0));
}

TEST(StretchAlphaChannel, BlendsByTheDepthTheSourceWasConvertedTo)
{
    // A 24-bit source onto 15 bits blends 15-bit words, not 3-byte pixels over 2-byte ones.
    ContextDescriptor src = MakeFilled(24, 3, 1, 0xFFFFFF);
    ContextDescriptor mask = Mask(3, 1, 255);
    ContextDescriptor dst = MakeFilled(15, 4, 1, 0);
    // Alpha 16 over black turns each 31 channel into 15; only the 3 pixels of the region change,
    // so the fourth stays 0.
    src.StretchAlphaChannel(0, 0, 3, 1, 0, 0, 3, 1, 16, &mask, &dst);
    EXPECT_EQ(src.GetDepth(), 15);
    const uint32_t half = 15u << 10 | 15u << 5 | 15u;
    EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{half, half, half, 0}));
    // Onto 16 bits there is no such routine: nothing is drawn.
    ContextDescriptor src2 = MakeFilled(24, 3, 1, 0xFFFFFF);
    ContextDescriptor d16 = MakeFilled(16, 3, 1, 0);
    src2.StretchAlphaChannel(0, 0, 3, 1, 0, 0, 3, 1, 32, &mask, &d16);
    EXPECT_EQ(Natives(d16), std::vector<uint32_t>(3, 0));
}
