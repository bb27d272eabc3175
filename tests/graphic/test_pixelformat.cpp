#include "graphic/PixelFormat.h"

#include <gtest/gtest.h>

using namespace KZ::Graphic;

namespace {

struct FormatRow
{
    int32_t format;
    int32_t bits, depth, bytes;
    bool alpha;
    int64_t rowBytes5, rowBytes9; // tight rows of width 5 and 9
};

TEST(PixelFormatTest, TableOfSizesAndAlpha)
{
    const FormatRow rows[] = {
        {PixelFormatNone, 0, 0, 0, false, 0, 0},
        {Indexed8, 8, 8, 1, false, 5, 9},
        {ARGB1555, 16, 16, 2, true, 10, 18},
        {RGB555, 16, 15, 2, false, 10, 18},
        {RGB565, 16, 16, 2, false, 10, 18},
        {RGB888, 24, 24, 3, false, 15, 27},
        {XRGB8888, 32, 32, 4, false, 20, 36},
        {ARGB8888, 32, 32, 4, true, 20, 36},
        {Alpha8, 8, 8, 1, true, 5, 9},
        {ARGB4444, 16, 16, 2, true, 10, 18},
        {10, 0, 0, 0, false, 0, 0},
        {Indexed4, 4, 4, 0, false, 3, 5},
        {Indexed1, 1, 1, 0, false, 1, 2},
        {Indexed2, 2, 2, 0, false, 0, 0},
        {14, 0, 0, 0, false, 0, 0},
        {-1, 0, 0, 0, false, 0, 0},
    };
    for (const FormatRow& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(PixelFormatBits(r.format), r.bits);
        EXPECT_EQ(PixelFormatDepth(r.format), r.depth);
        EXPECT_EQ(PixelFormatBytesPerPixel(r.format), r.bytes);
        EXPECT_EQ(PixelFormatHasAlpha(r.format), r.alpha);
        EXPECT_EQ(PixelFormatRowBytes(r.format, 5), r.rowBytes5);
        EXPECT_EQ(PixelFormatRowBytes(r.format, 9), r.rowBytes9);
        EXPECT_EQ(PixelFormatRowBytes(r.format, 0), 0);
        EXPECT_EQ(PixelFormatRowBytes(r.format, -3), 0);
    }
    // Wide rows do not wrap.
    EXPECT_EQ(PixelFormatRowBytes(ARGB8888, 0x7FFFFFFF), int64_t(0x7FFFFFFF) * 4);
}

TEST(PixelFormatTest, DepthsMapToFormats)
{
    const std::pair<int32_t, int32_t> depths[] = {
        {1, Indexed1},        {2, Indexed2},        {4, Indexed4},         {8, Indexed8},
        {15, RGB555},         {16, RGB565},         {24, RGB888},          {32, XRGB8888},
        {0, PixelFormatNone}, {3, PixelFormatNone}, {12, PixelFormatNone}, {-16, PixelFormatNone},
    };
    for (auto [depth, format] : depths)
        EXPECT_EQ(PixelFormatFromDepth(depth), format) << depth;
}

} // namespace
