// The rotate-and-scale blits: exact placement at 0 and +-90 degrees, other angles against
// the continuous mapping within a pixel, and the per-pixel work of each operation.

#include "graphic/ContextDescriptor.h"
#include "tests/support/AreaModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::Natives;

namespace {

ContextDescriptor Make(int depth, int32_t w, int32_t h, uint32_t fill = 0)
{
    ContextDescriptor cd;
    cd.CreateData(w, h, PixelFormatFromDepth(depth), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            cd.PutDirectPixel(x, y, fill);
    return cd;
}

// Each 32-bit source pixel names its own position (never 0).
uint32_t Tag(int32_t x, int32_t y) { return 0x01000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x); }

ContextDescriptor Tagged(int32_t w, int32_t h)
{
    ContextDescriptor cd = Make(32, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            cd.PutDirectPixel(x, y, Tag(x, y));
    return cd;
}

// Where destination (X, Y) samples the source, in exact arithmetic.
void Sample(double cosT, double sinT, double xs, double ys, int32_t w, int32_t h, double dX, double dY, double& fx,
            double& fy)
{
    fx = w / 2.0 + (cosT * dX - sinT * dY) / xs;
    fy = h / 2.0 + (sinT * dX + cosT * dY) / ys;
}

} // namespace

TEST(RotateScale, RightAnglesAndScalesPlaceEveryPixelExactly)
{
    struct { float angle; double cosT, sinT; float xs, ys; } cases[] = {
        {0, 1, 0, 1, 1}, {90, 0, 1, 1, 1}, {-90, 0, -1, 1, 1}, {0, 1, 0, 2, 1}, {180, -1, 0, 1, 1},
    };
    for (const auto& c : cases)
    {
        ContextDescriptor src = Tagged(4, 2);
        ContextDescriptor dst = Make(32, 24, 24);
        src.RotateScale(10, 10, c.angle, c.xs, c.ys, &dst);
        for (int32_t Y = 0; Y < 24; ++Y)
            for (int32_t X = 0; X < 24; ++X)
            {
                double fx, fy;
                Sample(c.cosT, c.sinT, c.xs, c.ys, 4, 2, X - 10, Y - 10, fx, fy);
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
    ContextDescriptor dst = Make(32, 16, 16);
    src.RotateScale(10, 10, 0, 1, 1, &dst);
    EXPECT_EQ(dst.GetDirectPixel(8, 9), Tag(0, 0));
    EXPECT_EQ(dst.GetDirectPixel(11, 10), Tag(3, 1));
    EXPECT_EQ(dst.GetDirectPixel(12, 9), 0u);
    EXPECT_EQ(dst.GetDirectPixel(8, 11), 0u);
}

TEST(RotateScale, OneByOneDrawsOnlyTheCentreOfItsBox)
{
    ContextDescriptor src = Make(32, 1, 1, 0x00ABCDEF);
    ContextDescriptor dst = Make(32, 5, 5);
    src.RotateScale(2, 2, 0, 1, 1, &dst);
    std::vector<uint32_t> want(25, 0);
    want[12] = 0x00ABCDEF;
    EXPECT_EQ(Natives(dst), want);
}

TEST(RotateScale, OtherAnglesSampleWithinAPixel)
{
    for (float angle : {30.0f, 45.0f, -60.0f, 135.0f, 200.0f})
    {
        ContextDescriptor src = Tagged(12, 8);
        ContextDescriptor dst = Make(32, 40, 40);
        const float xs = angle == 45.0f ? 1.5f : 1.0f;
        src.RotateScale(20, 20, angle, xs, 1.0f, &dst);
        const double t = angle * 3.14159265358979 / 180;
        for (int32_t Y = 0; Y < 40; ++Y)
            for (int32_t X = 0; X < 40; ++X)
            {
                double fx, fy;
                Sample(std::cos(t), std::sin(t), xs, 1.0, 12, 8, X - 20, Y - 20, fx, fy);
                const uint32_t v = dst.GetDirectPixel(X, Y);
                if (v != 0)
                {
                    EXPECT_NEAR((v & 0xFF) + 0.5, fx, 1.01) << angle << " at " << X << "," << Y;
                    EXPECT_NEAR((v >> 8 & 0xFF) + 0.5, fy, 1.01) << angle << " at " << X << "," << Y;
                }
                else // well inside the source: must be drawn
                    EXPECT_FALSE(fx > 1 && fx < 11 && fy > 1 && fy < 7) << angle << " at " << X << "," << Y;
            }
    }
}

TEST(RotateScale, SmallDepthsDrawNothing)
{
    ContextDescriptor src = Make(4, 4, 4, 5);
    ContextDescriptor dst = Make(4, 8, 8);
    src.RotateScale(4, 4, 0, 1, 1, &dst);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(64, 0));
}

TEST(RotateScaleKeyed, SkipsKeyPixels)
{
    ContextDescriptor src = Make(16, 2, 1);
    src.PutPixel(0, 0, 0xFF0000);
    src.PutPixel(1, 0, 0x00FF00);
    ContextDescriptor dst = Make(16, 4, 3, 7);
    src.RotateScaleKeyed(1, 1, 0, 1, 1, 0x00FF00, &dst);
    std::vector<uint32_t> want(12, 7);
    want[4] = 0xF800;
    EXPECT_EQ(Natives(dst), want);
}

TEST(RotateScaleAlphaMask, FullAlphaPutsAndZeroAlphaDoesNothing)
{
    ContextDescriptor src = Make(24, 2, 1);
    src.PutDirectPixel(0, 0, 0x123456);
    src.PutDirectPixel(1, 0, 0xABCDEF);
    ContextDescriptor mask = Make(8, 2, 1, 255);
    ContextDescriptor dst = Make(24, 4, 3);
    src.RotateScaleAlphaMask(1, 1, 0, 1, 1, 255, &mask, &dst);
    EXPECT_EQ(dst.GetDirectPixel(0, 1), 0x123456u);
    EXPECT_EQ(dst.GetDirectPixel(1, 1), 0xABCDEFu);
    // A smaller mask reads as 0 beyond its pixels: nothing there, and no overrun.
    ContextDescriptor tiny = Make(8, 1, 1, 255);
    ContextDescriptor d2 = Make(24, 4, 3);
    src.RotateScaleAlphaMaskModulated(1, 1, 0, 1, 1, 255, 0xFFFFFFFF, &tiny, &d2);
    EXPECT_EQ(d2.GetDirectPixel(0, 1), 0x123456u);
    EXPECT_EQ(d2.GetDirectPixel(1, 1), 0u);
    // Alpha 0 comes before format matching: the source stays 24-bit.
    ContextDescriptor d16 = Make(16, 4, 3);
    src.RotateScaleAlphaMask(1, 1, 0, 1, 1, 0, &mask, &d16);
    EXPECT_EQ(src.GetDepth(), 24);
    EXPECT_EQ(Natives(d16), std::vector<uint32_t>(12, 0));
}

TEST(RotateScaleAdditiveKeyed, SaturatesEveryByteAndSkipsTheKey)
{
    ContextDescriptor src = Make(32, 2, 1);
    src.PutDirectPixel(0, 0, 0x10208080);
    src.PutDirectPixel(1, 0, 0x00000001);
    ContextDescriptor dst = Make(32, 4, 3, 0x10F08040);
    src.RotateScaleAdditiveKeyed(1, 1, 0, 1, 1, 0x000001, &dst);
    EXPECT_EQ(dst.GetDirectPixel(0, 1), 0x20FFFFC0u);
    EXPECT_EQ(dst.GetDirectPixel(1, 1), 0x10F08040u);
    // Modulated by 50% grey, the source adds half of itself.
    ContextDescriptor d2 = Make(32, 4, 3, 0);
    src.RotateScaleAdditiveKeyedModulated(1, 1, 0, 1, 1, 0x000001, 0xFF808080, &d2);
    EXPECT_EQ(d2.GetDirectPixel(0, 1), 0x10104040u);
}
