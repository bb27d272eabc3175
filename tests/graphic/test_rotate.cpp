// The rotate-and-scale blits: exact placement at 0 and +-90 degrees, other angles against
// the continuous mapping within a pixel, and the per-pixel work of each operation.

#include "graphic/ContextDescriptor.h"
#include "tests/support/DescriptorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::FromValues;
using KZ::Graphic::Test::MakeFilled;
using KZ::Graphic::Test::Natives;

namespace {

// Each 32-bit source pixel names its own position (never 0).
uint32_t Tag(int32_t x, int32_t y)
{
    // x sits in the low byte and y in the next, under a set top byte, so no tag is 0 and a drawn
    // pixel differs from the zero fill; Tag(3, 1) is 0x01000103.
    return 0x01000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

// Every pixel holds its own tag, so any destination pixel shows which source pixel the blit read.
ContextDescriptor Tagged(int32_t w, int32_t h)
{
    ContextDescriptor cd = MakeFilled(32, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            cd.PutDirectPixel(x, y, Tag(x, y));
    return cd;
}

// Where destination (X, Y) samples the source, in exact arithmetic.
void Sample(double cosT, double sinT, double xs, double ys, int32_t w, int32_t h, double dX, double dY, double& fx,
            double& fy)
{
    // Turns the destination offset from the centre back by the angle, divides by the scale and
    // adds the source centre; at 0 degrees, scale 1, a 4 x 2 source and offset (-2, -1) give (0,
    // 0), the top-left pixel.
    fx = w / 2.0 + (cosT * dX - sinT * dY) / xs;
    fy = h / 2.0 + (sinT * dX + cosT * dY) / ys;
}

} // namespace

// With cos and sin given exactly, the floor of the exact sample must match every destination
// pixel, and a pixel whose sample leaves the source must keep the zero fill.
TEST(RotateScale, RightAnglesAndScalesPlaceEveryPixelExactly)
{
    struct
    {
        float angle;
        double cosT, sinT;
        float xs, ys;
    } cases[] = {
        {0, 1, 0, 1, 1}, {90, 0, 1, 1, 1}, {-90, 0, -1, 1, 1}, {0, 1, 0, 2, 1}, {180, -1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        ContextDescriptor src = Tagged(4, 2);
        ContextDescriptor dst = MakeFilled(32, 24, 24);
        src.RotateScale(10, 10, c.angle, c.xs, c.ys, &dst);
        for (int32_t Y = 0; Y < 24; ++Y)
            for (int32_t X = 0; X < 24; ++X) {
                double fx, fy;
                Sample(c.cosT, c.sinT, c.xs, c.ys, 4, 2, X - 10, Y - 10, fx, fy);
                // Floor, not truncation: a sample at -0.5 must count as column -1, outside the
                // source, where a plain cast would give column 0.
                const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
                const bool inside = ix >= 0 && ix < 4 && iy >= 0 && iy < 2;
                // At 180 degrees the box is the 0-degree one: the far edge falls outside it.
                const bool inBox = c.angle != 180 || (X >= 8 && Y >= 9);
                EXPECT_EQ(dst.GetDirectPixel(X, Y), inside && inBox ? Tag(ix, iy) : 0u)
                    << c.angle << " " << c.xs << " at " << X << "," << Y;
            }
    }
}

TEST(RotateScale, AtZeroTheSourceCentreLandsOnTheCentre)
{
    ContextDescriptor src = Tagged(4, 2);
    ContextDescriptor dst = MakeFilled(32, 16, 16);
    src.RotateScale(10, 10, 0, 1, 1, &dst);
    // The 4 x 2 source centred on (10, 10) starts at (10 - 2, 10 - 1) = (8, 9) and ends at (11,
    // 10); (12, 9) and (8, 11) lie just past it.
    EXPECT_EQ(dst.GetDirectPixel(8, 9), Tag(0, 0));
    EXPECT_EQ(dst.GetDirectPixel(11, 10), Tag(3, 1));
    EXPECT_EQ(dst.GetDirectPixel(12, 9), 0u);
    EXPECT_EQ(dst.GetDirectPixel(8, 11), 0u);
}

// A 1 x 1 source samples at 0.5 + (X - 2), which floors to 0 only at X = 2, so only pixel 2 x 5 +
// 2 = 12 of the 5 x 5 destination changes.
TEST(RotateScale, OneByOneDrawsOnlyTheCentreOfItsBox)
{
    ContextDescriptor src = MakeFilled(32, 1, 1, 0x00ABCDEF);
    ContextDescriptor dst = MakeFilled(32, 5, 5);
    src.RotateScale(2, 2, 0, 1, 1, &dst);
    std::vector<uint32_t> want(25, 0);
    want[12] = 0x00ABCDEF;
    EXPECT_EQ(Natives(dst), want);
}

TEST(RotateScale, OtherAnglesSampleWithinAPixel)
{
    for (float angle : {30.0f, 45.0f, -60.0f, 135.0f, 200.0f}) {
        ContextDescriptor src = Tagged(12, 8);
        ContextDescriptor dst = MakeFilled(32, 40, 40);
        // Only 45 degrees also stretches x by 1.5, so the division by the scale is checked away
        // from the right angles.
        const float xs = angle == 45.0f ? 1.5f : 1.0f;
        src.RotateScale(20, 20, angle, xs, 1.0f, &dst);
        const double t = angle * 3.14159265358979 / 180;
        for (int32_t Y = 0; Y < 40; ++Y)
            for (int32_t X = 0; X < 40; ++X) {
                double fx, fy;
                Sample(std::cos(t), std::sin(t), xs, 1.0, 12, 8, X - 20, Y - 20, fx, fy);
                const uint32_t v = dst.GetDirectPixel(X, Y);
                if (v != 0) {
                    // The tag's low byte is the source column and the next byte the row; the 0.5
                    // moves to that pixel's centre, and 1.01 leaves room for rounding on top of
                    // one pixel.
                    EXPECT_NEAR((v & 0xFF) + 0.5, fx, 1.01) << angle << " at " << X << "," << Y;
                    EXPECT_NEAR((v >> 8 & 0xFF) + 0.5, fy, 1.01) << angle << " at " << X << "," << Y;
                } else // well inside the source: must be drawn
                    EXPECT_FALSE(fx > 1 && fx < 11 && fy > 1 && fy < 7) << angle << " at " << X << "," << Y;
            }
    }
}

TEST(RotateScale, SmallDepthsDrawNothing)
{
    ContextDescriptor src = MakeFilled(4, 4, 4, 5);
    ContextDescriptor dst = MakeFilled(4, 8, 8);
    src.RotateScale(4, 4, 0, 1, 1, &dst);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(64, 0));
}

// A two-pixel source drawn unrotated and unscaled around (1, 1) lands on (0, 1) and (1, 1)
// of the destination; every other pixel keeps the fill, and the source keeps its depth.
TEST(RotateScaleOperations, PixelWorkOfATwoPixelSource)
{
    using Draw = std::function<void(ContextDescriptor&, ContextDescriptor&)>;
    ContextDescriptor mask = MakeFilled(8, 2, 1, 255);
    ContextDescriptor tiny = MakeFilled(8, 1, 1, 255);
    struct Case
    {
        const char* name;
        int depth, dstDepth;
        uint32_t left, right, fill;
        Draw draw;
        uint32_t wantLeft, wantRight;
    };
    // Keyed: 0x00FF00 as a 16-bit 5-6-5 word is 0x07E0, so the right pixel is the key and keeps
    // the fill 7. Additive: bytes add and clip at 0xFF, so 0x80 + 0x80 gives 0xFF and 0x80 + 0x40
    // gives 0xC0, while the right pixel equals the key.
    const Case cases[] = {
        {"keyed skips the key", 16, 16, 0xF800, 0x07E0, 7,
         [](ContextDescriptor& s, ContextDescriptor& d) { s.RotateScaleKeyed(1, 1, 0, 1, 1, 0x00FF00, &d); }, 0xF800,
         7},
        {"full alpha puts", 24, 24, 0x123456, 0xABCDEF, 0,
         [&](ContextDescriptor& s, ContextDescriptor& d) { s.RotateScaleAlphaMask(1, 1, 0, 1, 1, 255, &mask, &d); },
         0x123456, 0xABCDEF},
        // A smaller mask reads as 0 beyond its pixels: nothing there, and no overrun.
        {"smaller mask", 24, 24, 0x123456, 0xABCDEF, 0,
         [&](ContextDescriptor& s, ContextDescriptor& d) {
             s.RotateScaleAlphaMaskModulated(1, 1, 0, 1, 1, 255, 0xFFFFFFFF, &tiny, &d);
         },
         0x123456, 0},
        // Alpha 0 comes before format matching: the source stays 24-bit.
        {"zero alpha", 24, 16, 0x123456, 0xABCDEF, 0,
         [&](ContextDescriptor& s, ContextDescriptor& d) { s.RotateScaleAlphaMask(1, 1, 0, 1, 1, 0, &mask, &d); }, 0,
         0},
        {"additive saturates every byte and skips the key", 32, 32, 0x10208080, 0x00000001, 0x10F08040,
         [](ContextDescriptor& s, ContextDescriptor& d) { s.RotateScaleAdditiveKeyed(1, 1, 0, 1, 1, 0x000001, &d); },
         0x20FFFFC0, 0x10F08040},
        // Modulated by 50% grey, the source adds half of itself.
        {"additive modulated", 32, 32, 0x10208080, 0x00000001, 0,
         [](ContextDescriptor& s, ContextDescriptor& d) {
             // 0xFF808080 halves the low three bytes of 0x10208080 to 0x104040 and leaves the top
             // byte 0x10, giving 0x10104040 over the zero fill.
             s.RotateScaleAdditiveKeyedModulated(1, 1, 0, 1, 1, 0x000001, 0xFF808080, &d);
         },
         0x10104040, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextDescriptor src = FromValues(c.depth, 2, {c.left, c.right});
        ContextDescriptor dst = MakeFilled(c.dstDepth, 4, 3, c.fill);
        c.draw(src, dst);
        std::vector<uint32_t> want(12, c.fill);
        // The two source pixels land on row 1, columns 0 and 1 of the 4-wide destination: indices
        // 1 x 4 + 0 = 4 and 5.
        want[4] = c.wantLeft;
        want[5] = c.wantRight;
        EXPECT_EQ(Natives(dst), want);
        EXPECT_EQ(src.GetDepth(), c.depth);
    }
}
