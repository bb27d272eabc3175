/*
 * Checks the pixel-format helpers against a fixed table of sizes, alpha flags, row lengths and
 * palette sizes. It then checks the depth-to-format map, and that map's agreement with the
 * per-depth pixel traits that WithPixel dispatches to. The third test walks depths from -1 to 40,
 * so mapped and unmapped depths are both compared on every query.
 */
#include "graphic/PixelFormat.h"
#include "graphic/PixelTraits.h"

#include <gtest/gtest.h>

using namespace KZ::Graphic;

namespace {

// One expected answer per format code; the codes 10, 14 and -1 name no format and must give zeros
// on every query.
struct FormatRow
{
    int32_t format;
    int32_t bits, depth, bytes;
    bool alpha;
    int64_t rowBytes5, rowBytes9; // tight rows of width 5 and 9
    uint32_t palette;             // entries an indexed format indexes into
};

TEST(PixelFormatTest, TableOfSizesAndAlpha)
{
    // Packed formats round a partial byte up: Indexed4 at width 5 is 20 bits, so 3 bytes, and at
    // width 9 is 36 bits, so 5; formats below a byte report 0 bytes per pixel.
    const FormatRow rows[] = {
        {PixelFormatNone, 0, 0, 0, false, 0, 0, 0},
        {Indexed8, 8, 8, 1, false, 5, 9, 256},
        {ARGB1555, 16, 16, 2, true, 10, 18, 0},
        {RGB555, 16, 15, 2, false, 10, 18, 0},
        {RGB565, 16, 16, 2, false, 10, 18, 0},
        {RGB888, 24, 24, 3, false, 15, 27, 0},
        {XRGB8888, 32, 32, 4, false, 20, 36, 0},
        {ARGB8888, 32, 32, 4, true, 20, 36, 0},
        {Alpha8, 8, 8, 1, true, 5, 9, 0},
        {ARGB4444, 16, 16, 2, true, 10, 18, 0},
        {10, 0, 0, 0, false, 0, 0, 0},
        {Indexed4, 4, 4, 0, false, 3, 5, 16},
        {Indexed1, 1, 1, 0, false, 1, 2, 2},
        {Indexed2, 2, 2, 0, false, 0, 0, 4},
        {14, 0, 0, 0, false, 0, 0, 0},
        {-1, 0, 0, 0, false, 0, 0, 0},
    };
    for (const FormatRow& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(PixelFormatBits(r.format), r.bits);
        EXPECT_EQ(PixelFormatDepth(r.format), r.depth);
        EXPECT_EQ(PixelFormatBytesPerPixel(r.format), r.bytes);
        EXPECT_EQ(PixelFormatHasAlpha(r.format), r.alpha);
        EXPECT_EQ(PixelFormatRowBytes(r.format, 5), r.rowBytes5);
        EXPECT_EQ(PixelFormatRowBytes(r.format, 9), r.rowBytes9);
        // Zero and negative widths give no row at all, for every format in the table.
        EXPECT_EQ(PixelFormatRowBytes(r.format, 0), 0);
        EXPECT_EQ(PixelFormatRowBytes(r.format, -3), 0);
        EXPECT_EQ(PixelFormatPaletteSize(r.format), r.palette);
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

// The traits' depth map and the format map tell the same story for every depth.
TEST(PixelFormatTest, PixelTraitsAgreeWithTheDepthMap)
{
    for (int32_t depth = -1; depth <= 40; ++depth) {
        SCOPED_TRACE(depth);
        // PixelFormatFromDepth(2) gives Indexed2, but WithPixel has no 2-bit pixel type, so depth
        // 2 is compared as if unmapped.
        const int32_t format = depth == 2 ? PixelFormatNone : PixelFormatFromDepth(depth); // no 2-bit pixels
        int32_t seen = 0, bytes = -1;
        const bool has = WithPixel(depth, [&](auto px) {
            using Px = decltype(px);
            seen = Px::Depth;
            bytes = Px::Bytes;
            EXPECT_EQ(Px::Indexed, PixelFormatIsIndexed(format));
        });
        EXPECT_EQ(has, format != PixelFormatNone);
        EXPECT_EQ(HasStore(depth), has);
        EXPECT_EQ(IsIndexedDepth(depth), has && PixelFormatIsIndexed(format));
        // Word stores are expected only for mapped depths of at least 8 bits, which leaves out 1
        // and 4.
        EXPECT_EQ(HasWordStore(depth), has && DepthBits(depth) >= 8);
        if (has) {
            EXPECT_EQ(seen, depth);
            EXPECT_EQ(bytes, PixelFormatBytesPerPixel(format));
        }
    }
}

} // namespace
