// GFXPage geometry, clip, colour values, pixels, spans and shading on test memory with
// sentinel borders.

#include "graphic/GFXPage.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using KZ::Graphic::GFXPage;
using KZ::Graphic::kSurface555;
using KZ::Graphic::Test::MemoryPage;

namespace {

// Fills the page's pixels with a fixed pseudo-random pattern, so that spans which clear
// or leave bits are told apart.
void Scribble(MemoryPage& page, uint32_t seed)
{
    // Only the bytes that a row's pixels occupy are overwritten. Other bytes in the snapshot, such
    // as padding and sentinels, are written back unchanged by Restore.
    std::vector<uint8_t> memory = page.Snapshot();
    // A fixed seed gives the same pattern on every run, so failures are reproducible.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < page.GetHeight(); ++y)
        for (int32_t i = 0; i < MemoryPage::RowBytesOf(page.GetWidth(), page.GetDepth()); ++i)
            page.Row(memory, y)[i] = static_cast<uint8_t>(random());
    page.Restore(memory);
}

// The pitch is the row's byte count rounded up to a multiple of 4. For example, 10 pixels at 24
// bits is 30 bytes, giving 32; 33 pixels at 1 bit is 5 bytes, giving 8; 13 pixels at 15 bits is 26
// bytes, giving 28. Each SetGeometry also resets the clip to the whole page.
TEST(GFXPageGeometry, PitchIsTheRowSizeRoundedToWords)
{
    struct Case
    {
        int32_t width, depth, pitch;
    };
    const Case cases[] = {{10, 24, 32}, {3, 1, 4},    {5, 4, 4},    {33, 1, 8},  {9, 4, 8},
                          {7, 8, 8},    {13, 15, 28}, {13, 16, 28}, {3, 32, 12}, {1, 24, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
        GFXPage page;
        EXPECT_TRUE(page.SetGeometry(nullptr, c.width, 6, c.depth));
        EXPECT_EQ(c.pitch, page.GetPitch());
        EXPECT_EQ(c.depth, page.GetDepth());
        EXPECT_EQ(0, page.GetClipLeft());
        EXPECT_EQ(0, page.GetClipTop());
        EXPECT_EQ(c.width - 1, page.GetClipRight());
        EXPECT_EQ(5, page.GetClipBottom());
    }
    GFXPage page;
    page.SetGeometry(nullptr, 10, 2, 32);
    page.SetGeometry(nullptr, 10, 2, 12); // unlisted depth: the pitch stays
    // 40 is the pitch from the earlier 32-bit call: 10 pixels at 4 bytes.
    EXPECT_EQ(40, page.GetPitch());
}

// SetClip puts reversed corners in order and clamps each coordinate into 0..29 and 0..19. For
// example, (50, 40, 10, 5) becomes 10..50 by 5..40, then is clamped to 10..29 by 5..19. All four
// at -1 gives the whole page, while other negative values clamp to 0, so (-1, -1, -1, 0) is the
// single pixel at 0,0.
TEST(GFXPageGeometry, ClipIsOrderedAndClampedIntoThePage)
{
    struct Case
    {
        int32_t l, t, r, b;
        int32_t el, et, er, eb;
    };
    const Case cases[] = {
        {50, 40, 10, 5, 10, 5, 29, 19},   {-1, -1, -1, -1, 0, 0, 29, 19}, {-5, -7, 3, 4, 0, 0, 3, 4},
        {3, 4, 100, 200, 3, 4, 29, 19},   {-9, -9, -2, -3, 0, 0, 0, 0},   {-1, -1, -1, 0, 0, 0, 0, 0},
        {29, 19, 29, 19, 29, 19, 29, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
        GFXPage page;
        page.SetGeometry(nullptr, 30, 20, 8);
        // A different clip is set first, so each case shows that the call replaces it fully.
        page.SetClip(1, 1, 2, 2);
        page.SetClip(c.l, c.t, c.r, c.b);
        EXPECT_EQ(c.el, page.GetClipLeft());
        EXPECT_EQ(c.et, page.GetClipTop());
        EXPECT_EQ(c.er, page.GetClipRight());
        EXPECT_EQ(c.eb, page.GetClipBottom());
    }
}

// After ReleaseGdi the data, depth, flags, size, pitch, clip and window all read as empty, but the
// origin set beforehand survives.
TEST(GFXPageGeometry, ReleaseKeepsOnlyTheOrigin)
{
    MemoryPage page(16, 4, 16);
    page.SetOrigin(7, -3);
    page.SetSurfaceFlags(0xA0000000u);
    EXPECT_TRUE(page.ReleaseGdi());
    EXPECT_EQ(nullptr, page.GetData());
    EXPECT_EQ(0, page.GetDepth());
    EXPECT_EQ(0u, page.GetSurfaceFlags());
    EXPECT_EQ(0, page.GetWidth());
    EXPECT_EQ(0, page.GetHeight());
    EXPECT_EQ(0, page.GetPitch());
    EXPECT_EQ(0, page.GetClipRight());
    EXPECT_EQ(0, page.GetClipBottom());
    EXPECT_EQ(nullptr, page.GetWindow());
    EXPECT_EQ(7, page.GetOriginX());
    EXPECT_EQ(-3, page.GetOriginY());
}

// Only the exact kSurface555 value turns a 16-bit page into 15 bits; the other flag values tried
// leave it at 16.
TEST(GFXPageGeometry, ExactlyTheFiveFiveFiveFlagMakesTheDepth15)
{
    GFXPage page;
    page.SetGeometry(nullptr, 4, 4, 16);
    page.SetSurfaceFlags(0xA0000000u);
    EXPECT_EQ(16, page.GetDepth());
    page.SetSurfaceFlags(0xC0000000u);
    EXPECT_EQ(16, page.GetDepth());
    page.SetSurfaceFlags(kSurface555);
    EXPECT_EQ(15, page.GetDepth());
    EXPECT_EQ(kSurface555, page.GetSurfaceFlags());
}

// At 24 and 32 bits the components are placed as bytes, and at 32 bits MakeColor's fourth argument
// goes in the top byte. Depths below 15 give 0 for all four calls.
TEST(GFXPageColour, ValuesPerDepth)
{
    struct Case
    {
        int32_t depth;
        uint32_t make, make8, map, mapBGR;
    };
    // MakeColor (0x3F, 0x2A, 0x15, 0x80); MakeColor8 (255, 255, 255, 0);
    // MapColor (0x123456); MapColorBGR (0x0000FF, pure red).
    const Case cases[] = {
        {15, 0x7D55, 0x7FFF, 0x08CA, 0x7C00},
        {16, 0xFD55, 0xFFFF, 0x11AA, 0xF800},
        {24, 0x3F2A15, 0xFFFFFF, 0x123456, 0xFF0000},
        {32, 0x803F2A15, 0x00FFFFFF, 0x123456, 0xFF0000},
        {8, 0, 0, 0, 0},
        {4, 0, 0, 0, 0},
        {1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        GFXPage page;
        page.SetGeometry(nullptr, 1, 1, c.depth);
        EXPECT_EQ(c.make, page.MakeColor(0x3F, 0x2A, 0x15, 0x80));
        EXPECT_EQ(c.make8, page.MakeColor8(255, 255, 255, 0));
        EXPECT_EQ(c.map, page.MapColor(0x123456));
        EXPECT_EQ(c.mapBGR, page.MapColorBGR(0x0000FF));
    }
    GFXPage page;
    page.SetGeometry(nullptr, 1, 1, 16);
    // MapColorBGR reads the bytes in reverse order, so 0x563412 maps like 0x123456.
    EXPECT_EQ(page.MapColor(0x123456), page.MapColorBGR(0x563412));
    // 8>>3 = 1, 8>>2 = 2 and 32>>3 = 4 give (1<<11) | (2<<5) | 4 = 0x844.
    EXPECT_EQ(0x844u, page.MakeColor8(8, 8, 32, 0));
}

// The stored value is cut to the pixel's size: any nonzero value stores 1 at 1 bit, 0x1C keeps the
// low nibble 0xC at 4 bits, and 15 and 16 bits keep the low 16 bits. Writes go only inside the
// clip.
TEST(GFXPagePixel, PutAndGetEveryDepthInsideTheClipOnly)
{
    struct Case
    {
        int32_t depth;
        uint32_t value, stored;
    };
    const Case cases[] = {{1, 1, 1},
                          {1, 6, 1},
                          {4, 0xB, 0xB},
                          {4, 0x1C, 0xC},
                          {8, 0x1A7, 0xA7},
                          {15, 0x12345, 0x2345},
                          {16, 0xFEDCB, 0xEDCB},
                          {24, 0x7A123456, 0x123456},
                          {32, 0x89ABCDEF, 0x89ABCDEF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.value);
        MemoryPage page(13, 5, c.depth);
        page.SetClip(1, 1, 11, 3);
        std::vector<uint8_t> model = page.Snapshot();
        for (int32_t y = -1; y <= 5; ++y)
            for (int32_t x = -1; x <= 13; ++x) {
                // Every third diagonal is sampled, so the writes fall inside the clip, on its
                // border, outside it and off the page.
                if ((x + y) % 3)
                    continue;
                page.PutPixel(x, y, c.value);
                // The model changes only inside the clip, so the comparison catches any write
                // outside the clip or into the sentinel bytes.
                if (x >= 1 && x <= 11 && y >= 1 && y <= 3)
                    page.ModelPut(model, x, y, c.value);
            }
        EXPECT_EQ(model, page.Memory());
        EXPECT_EQ(c.stored, page.GetPixel(3, 3));
        // 4 + 3 = 7 is not a multiple of 3, so (4, 3) was skipped and must still read 0.
        EXPECT_EQ(0u, page.GetPixel(4, 3));
        // Reads follow the page bounds, not the clip.
        page.SetClip(-1, -1, -1, -1);
        page.PutPixel(0, 0, c.value);
        EXPECT_EQ(c.stored, page.GetPixel(0, 0));
    }
}

// PutPixel(1, 1, 7) lands on page (3, 4) through the origin. With noOrigin set, 9 lands on page
// (1, 1), which GetPixel reaches as (-1, -2) once the origin is added.
TEST(GFXPagePixel, OriginIsAddedUnlessNoOrigin)
{
    MemoryPage page(8, 8, 8);
    page.SetOrigin(2, 3);
    page.PutPixel(1, 1, 7);
    page.PutPixel(1, 1, 9, true);
    EXPECT_EQ(7u, page.GetPixel(1, 1)); // GetPixel always adds the origin
    EXPECT_EQ(9u, page.GetPixel(-1, -2));
    page.SetOrigin(0, 0);
    EXPECT_EQ(7u, page.GetPixel(3, 4));
}

// The page is filled first, so the zeros come from the bounds check and not from empty memory. The
// empty capture shows that out-of-page reads log nothing.
TEST(GFXPagePixel, ReadsOutsideThePageGiveZeroSilently)
{
    LogCapture capture;
    MemoryPage page(6, 3, 32);
    page.FillRect(0, 0, 5, 2, 0xFFFFFFFF);
    EXPECT_EQ(0u, page.GetPixel(6, 0));
    EXPECT_EQ(0u, page.GetPixel(0, 3));
    EXPECT_EQ(0u, page.GetPixel(-1, 0));
    EXPECT_EQ(0u, page.GetPixel(0, -1));
    EXPECT_EQ(0xFFFFFFFFu, page.GetPixel(5, 2));
    EXPECT_TRUE(capture.Lines().empty());
}

// At depth 12, PutPixel, HLine and GetPixel each log their own message and leave the memory
// untouched.
TEST(GFXPagePixel, UnsupportedDepthLogsAndDrawsNothing)
{
    LogCapture capture;
    MemoryPage page(4, 2, 12);
    const std::vector<uint8_t> before = page.Snapshot();
    page.PutPixel(1, 1, 5);
    page.HLine(0, 3, 1, 5);
    EXPECT_EQ(0u, page.GetPixel(1, 1));
    EXPECT_EQ(before, page.Memory());
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "GFXPage::PutPixel unsupported depth 12"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "GFXPage::HLine unsupported depth 12"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "GFXPage::GetPixel unsupported depth 12"));
}

// A page with geometry but no data must ignore every drawing and shading call without logging
// anything.
TEST(GFXPagePixel, PageWithoutDataDrawsNothing)
{
    LogCapture capture;
    GFXPage page; // geometry but no pixel memory, as a lock-only page between locks
    page.SetGeometry(nullptr, 64, 64, 32);
    page.PutPixel(1, 1, 5);
    page.HLine(0, 63, 1, 5);
    page.Line(0, 0, 63, 63, 5);
    page.LineUnclipped(0, 0, 63, 63, 5);
    page.FillRect(0, 0, 63, 63, 5);
    page.Rect(0, 0, 63, 63, 5);
    page.Ellipse(30, 30, 20, 10, 5);
    page.Ellipse32(30, 30, 20, 10, 5);
    page.FillEllipse(30, 30, 20, 10, 5);
    EXPECT_EQ(0u, page.GetPixel(1, 1));
    page.SetGeometry(nullptr, 64, 64, 15);
    page.HalvePixel(1, 1);
    page.DarkenPixel(1, 1, 3);
    page.BrightenPixel(1, 1, 3);
    EXPECT_TRUE(capture.Lines().empty());
}

// Every start and end in a range around a clip that cuts the row, on a scribbled row, for
// the depths whose spans mix single pixels with whole-byte fills.
TEST(GFXPageHLine, EverySpanMatchesTheModel)
{
    struct Case
    {
        int32_t depth;
        std::vector<uint32_t> values;
    };
    // At 1 bit, 2 is nonzero and must store 1, and 0 clears. At 4 bits, 0x1C checks that only the
    // low nibble is written.
    const Case cases[] = {{1, {1, 0, 2}}, {4, {0x7, 0x0, 0x1C}}, {8, {0xC3}},       {15, {0x7ABC}},
                          {16, {0xBEEF}}, {24, {0x123456}},      {32, {0xDEADBEEF}}};
    for (const Case& c : cases) {
        // Below 8 bits, 40 pixels make each row span several bytes, so spans can start and end in
        // the middle of a byte.
        const int32_t width = c.depth < 8 ? 40 : 20;
        MemoryPage page(width, 3, c.depth);
        Scribble(page, 7);
        page.SetClip(3, 0, width - 4, 2);
        const std::vector<uint8_t> background = page.Snapshot();
        for (uint32_t value : c.values)
            for (int32_t x1 = -2; x1 < width + 2; ++x1)
                for (int32_t x2 = -2; x2 < width + 2; ++x2) {
                    page.Restore(background);
                    page.HLine(x1, x2, 1, value);
                    std::vector<uint8_t> model = background;
                    // The model orders the ends and clamps them to the clip columns 3..width-4.
                    // For example, from 10 to 1 fills columns 3 to 10.
                    for (int32_t x = std::max(std::min(x1, x2), 3); x <= std::min(std::max(x1, x2), width - 4); ++x)
                        page.ModelPut(model, x, 1, c.depth == 1 ? (value != 0) : value);
                    ASSERT_EQ(model, page.Memory())
                        << "depth " << c.depth << " value " << value << " from " << x1 << " to " << x2;
                }
        page.Restore(background);
        // Rows -1 and 3 lie outside the clip rows 0 to 2, so neither call may change anything.
        page.HLine(5, 9, -1, 1);
        page.HLine(5, 9, 3, 1);
        EXPECT_EQ(background, page.Memory()) << "rows outside the clip, depth " << c.depth;
    }
}

// With origin (100, 1), HLine(5, 5, 0) lands on page (105, 1), and HLine(3, 4, -1) covers page row
// 0 at columns 103 and 104. Zero at (5, 0) and (105, 0) shows the origin was neither skipped nor
// applied twice.
TEST(GFXPageHLine, OriginIsAppliedOnce)
{
    MemoryPage page(128, 2, 4);
    page.SetOrigin(100, 1);
    page.HLine(5, 5, 0, 0x9);
    page.HLine(3, 4, -1, 0xA);
    page.SetOrigin(0, 0);
    EXPECT_EQ(0x9u, page.GetPixel(105, 1));
    EXPECT_EQ(0xAu, page.GetPixel(103, 0));
    EXPECT_EQ(0xAu, page.GetPixel(104, 0));
    EXPECT_EQ(0u, page.GetPixel(5, 0));
    EXPECT_EQ(0u, page.GetPixel(105, 0));
}

// Halving halves each channel: 0x7FFF at 15 bits goes 31 to 15 per channel, giving 0x3DEF. Darken
// and brighten move each channel by count and clamp at 0 or at the channel's maximum. For example,
// 0x0C43 is (3, 2, 3), and darkening by 2 gives (1, 0, 1) = 0x0401. Brightening 0 by 40 at 16 bits
// gives red 31, green 40 and blue 31 = 0xFD1F. At 8 and 32 bits the pixel is left as it was.
TEST(GFXPageShade, HalveDarkenBrightenGoldens)
{
    struct Case
    {
        int32_t depth;
        uint32_t pixel;
        int op; // 0 halve, 1 darken, 2 brighten
        int32_t count;
        uint32_t expected;
    };
    const Case cases[] = {
        {15, 0x7FFF, 0, 0, 0x3DEF},   {15, 0x7C00, 0, 0, 0x3C00},     {16, 0xFFFF, 0, 0, 0x7BEF},
        {16, 0xF800, 0, 0, 0x7800},   {16, 0x07E0, 0, 0, 0x03E0},     {15, 0x7FFF, 1, 1, 0x7BDE},
        {15, 0x7FFF, 1, 100, 0x0000}, {15, 0x0C43, 1, 2, 0x0401},     {16, 0x0000, 2, 100, 0xFFFF},
        {16, 0x0000, 2, 40, 0xFD1F},  {15, 0x7C1F, 2, 3, 0x7C7F},     {16, 0x1234, 1, 0, 0x1234},
        {8, 0x80, 0, 0, 0x80},        {32, 0xFFFFFF, 1, 5, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << std::hex << c.pixel << " op " << c.op);
        MemoryPage page(4, 4, c.depth);
        // The origin puts logical (1, 1) on page (2, 3).
        page.SetOrigin(1, 2);
        page.PutPixel(1, 1, c.pixel);
        const std::vector<uint8_t> before = page.Snapshot();
        if (c.op == 0)
            page.HalvePixel(1, 1);
        else if (c.op == 1)
            page.DarkenPixel(1, 1, c.count);
        else
            page.BrightenPixel(1, 1, c.count);
        EXPECT_EQ(c.expected, page.GetPixel(1, 1));
        page.SetOrigin(0, 0);
        EXPECT_EQ(c.expected, page.GetPixel(2, 3)); // the origin went in once
        // Comparing the whole memory shows that only that one pixel changed.
        std::vector<uint8_t> model = before;
        page.ModelPut(model, 2, 3, c.expected);
        EXPECT_EQ(model, page.Memory());
    }
}

} // namespace
