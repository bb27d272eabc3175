// WinGPage over real DIB sections: geometry, handles, palettes, and painting into a real
// window, read back from the screen with GetPixel.

#include "graphic/Palette.h"
#include "graphic/WinGPage.h"
#include "tests/graphic/ScreenColour.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using KZ::Graphic::kSurface555;
using KZ::Graphic::Palette;
using KZ::Graphic::WinGPage;
using KZ::Graphic::Test::ScreenColourOf;

namespace {

// The depths that the geometry and painting tests walk through. Depths 15 and 16 are both
// accepted, and the checks below expect them to give the same 16-bit section, reported as depth 15
// with the 555 surface flag.
const int32_t kDepths[] = {1, 4, 8, 15, 16, 24, 32};

bool IsIndexed(int32_t depth)
{
    // Depths of 8 bits or fewer carry a palette. This choice decides which palette checks run and
    // how Expected turns a pixel value into a colour.
    return depth <= 8;
}

// For every depth and the widths 1, 13 and 64 at height 7, the page's pitch, bits pointer and bit
// count must match what GDI reports for its bitmap, and its clip must end one short of the size,
// e.g. right 12 and bottom 6 for a width of 13.
TEST(WinGPageCreate, GeometryMatchesTheDibSection)
{
    for (int32_t depth : kDepths) {
        for (int32_t width : {1, 13, 64}) {
            SCOPED_TRACE(testing::Message() << width << " x " << depth);
            WinGPage page;
            ASSERT_TRUE(page.Create(nullptr, width, 7, depth));
            DIBSECTION ds = {};
            // GetObjectA returns the bytes it filled, so getting a full DIBSECTION back shows that
            // the bitmap is a DIB section.
            ASSERT_EQ(static_cast<int>(sizeof ds), GetObjectA(page.GetBitmap(), sizeof ds, &ds));
            EXPECT_EQ(ds.dsBm.bmWidthBytes, page.GetPitch());
            EXPECT_EQ(ds.dsBm.bmBits, page.GetData());
            EXPECT_EQ(depth == 15 ? 16 : depth, ds.dsBmih.biBitCount);
            EXPECT_EQ(width, page.GetWidth());
            EXPECT_EQ(7, page.GetHeight());
            EXPECT_EQ(width - 1, page.GetClipRight());
            EXPECT_EQ(6, page.GetClipBottom());
            EXPECT_EQ(depth == 16 ? 15 : depth, page.GetDepth());
            EXPECT_EQ(depth == 15 || depth == 16 ? kSurface555 : 0u, page.GetSurfaceFlags());
            EXPECT_EQ(OBJ_MEMDC, GetObjectType(page.GetDC()));
            EXPECT_EQ(ds.dsBm.bmBits, page.GetData());
            if (IsIndexed(depth)) {
                ASSERT_EQ(OBJ_PAL, GetObjectType(page.GetPaletteHandle()));
                WORD entries = 0;
                // For a palette, GetObjectA writes its entry count into a WORD, so depth 4 expects
                // 16 entries and depth 8 expects 256.
                GetObjectA(page.GetPaletteHandle(), sizeof entries, &entries);
                EXPECT_EQ(1 << depth, entries);
            } else {
                EXPECT_EQ(nullptr, page.GetPaletteHandle());
            }
            // Top-down rows: row 0 is the first row of the section's memory.
            page.PutPixel(0, 0, 1);
            EXPECT_NE(0, *page.GetData());
        }
    }
}

// A zero width and height become one pixel; at 32 bits that pixel is 4 bytes, which gives a pitch
// of 4.
TEST(WinGPageCreate, ZeroSizeIsOnePixel)
{
    WinGPage page;
    ASSERT_TRUE(page.Create(nullptr, 0, 0, 32));
    EXPECT_EQ(1, page.GetWidth());
    EXPECT_EQ(1, page.GetHeight());
    EXPECT_EQ(4, page.GetPitch());
}

// Each unsupported depth must make Create fail, leave the data, DC and width empty, and log its
// own exact line. The capture is cleared each round so that an earlier depth's line cannot satisfy
// the search.
TEST(WinGPageCreate, UnsupportedDepthFailsWithItsText)
{
    LogCapture capture;
    for (int32_t depth : {12, 0, 2, 64}) {
        SCOPED_TRACE(depth);
        capture.Clear();
        WinGPage page;
        EXPECT_FALSE(page.Create(nullptr, 8, 8, depth));
        EXPECT_EQ(nullptr, page.GetData());
        EXPECT_EQ(nullptr, page.GetDC());
        EXPECT_EQ(0, page.GetWidth());
        const std::vector<std::string> lines = capture.Lines();
        const std::string text = "WinGPage::Create Unsupported Bit Depth " + std::to_string(depth) + ".";
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), text));
    }
}

// A snapshot of a page's three GDI objects, so they can still be checked after the page has
// released them.
struct Handles
{
    HDC dc;
    HBITMAP bitmap;
    HPALETTE palette;
};

Handles HandlesOf(const WinGPage& page)
{
    // GetDC is not callable on a const page, so the cast lets a const page be read.
    return {const_cast<WinGPage&>(page).GetDC(), page.GetBitmap(), page.GetPaletteHandle()};
}

// GetObjectType gives 0 for a handle that names no object. A direct page's null palette handle
// also gives 0.
void ExpectGone(const Handles& h)
{
    EXPECT_EQ(0u, GetObjectType(h.dc));
    EXPECT_EQ(0u, GetObjectType(h.bitmap));
    EXPECT_EQ(0u, GetObjectType(h.palette));
}

// A second Create on a live page is expected to delete the previous handles, and Destroy to delete
// the current ones and clear the data and bitmap. The destructor must do the same when the page
// leaves scope.
TEST(WinGPageLifecycle, DestroyRecreateAndDestructorReleaseTheGdiHandles)
{
    WinGPage page;
    page.SetOrigin(3, 4);
    ASSERT_TRUE(page.Create(nullptr, 16, 16, 8));
    const Handles first = HandlesOf(page);
    EXPECT_EQ(OBJ_BITMAP, GetObjectType(first.bitmap));
    ASSERT_TRUE(page.Create(nullptr, 16, 16, 8)); // replaces them
    const Handles second = HandlesOf(page);
    ExpectGone(first);
    ASSERT_TRUE(page.Create(nullptr, 16, 16, 32)); // a direct page keeps no palette
    ExpectGone(second);
    const Handles third = HandlesOf(page);
    EXPECT_TRUE(page.Destroy());
    ExpectGone(third);
    EXPECT_EQ(nullptr, page.GetData());
    EXPECT_EQ(nullptr, page.GetBitmap());
    EXPECT_EQ(3, page.GetOriginX()); // the origin survives release
    EXPECT_EQ(4, page.GetOriginY());
    page.PutPixel(0, 0, 1); // a released page draws nothing
    page.FillRect(0, 0, 15, 15, 1);

    // These handles are taken inside the block and checked only after the closing brace has run
    // the destructor.
    Handles inScope{};
    {
        WinGPage scoped;
        ASSERT_TRUE(scoped.Create(nullptr, 4, 4, 4));
        inScope = HandlesOf(scoped);
    }
    ExpectGone(inScope);
}

// For each indexed depth, SetPalette must write the colours both into the section's colour table
// and into a new logical palette, deleting the old one. GetPalette must read them back.
TEST(WinGPagePalette, SetAndGetThroughColourTableAndLogicalPalette)
{
    for (int32_t depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        WinGPage page;
        ASSERT_TRUE(page.Create(nullptr, 8, 8, depth));
        Palette fresh(256);
        // Entry 0 is preset to 9 so the check below shows that GetPalette overwrote it.
        fresh.SetColor(0, 9, 9, 9);
        page.GetPalette(&fresh);
        EXPECT_EQ(0, fresh.Red(0)); // Wine has no palette display: no system colours

        Palette colours(3); // shorter than the table: the rest is black
        colours.SetColor(0, 10, 20, 30);
        colours.SetColor(1, 200, 100, 50);
        colours.SetColor(2, 255, 0, 128);
        // The old handle is kept so the test can check that SetPalette deleted it.
        const HPALETTE old = page.GetPaletteHandle();
        page.SetPalette(&colours);
        EXPECT_EQ(0u, GetObjectType(old));
        // The table size for the depth: 2, 16 or 256 entries.
        const uint32_t n = 1u << depth;
        RGBQUAD table[256] = {};
        ASSERT_EQ(n, GetDIBColorTable(page.GetDC(), 0, n, table));
        PALETTEENTRY entries[256] = {};
        ASSERT_EQ(n, GetPaletteEntries(page.GetPaletteHandle(), 0, n, entries));
        for (uint32_t i = 0; i < n; ++i) {
            // Indexes past the three given colours are expected to be black in both tables.
            const BYTE r = i < 3 ? colours.Red(i) : 0, g = i < 3 ? colours.Green(i) : 0,
                       b = i < 3 ? colours.Blue(i) : 0;
            EXPECT_EQ(r, table[i].rgbRed) << i;
            EXPECT_EQ(g, table[i].rgbGreen) << i;
            EXPECT_EQ(b, table[i].rgbBlue) << i;
            EXPECT_EQ(r, entries[i].peRed) << i;
            EXPECT_EQ(b, entries[i].peBlue) << i;
            EXPECT_EQ(PC_NOCOLLAPSE, entries[i].peFlags) << i;
        }
        Palette back(2); // only as far as it has entries
        page.GetPalette(&back);
        EXPECT_EQ(200, back.Red(1));
        EXPECT_EQ(50, back.Blue(1));
        Palette full(256);
        page.GetPalette(&full);
        // A 1-bit table has only two entries, so index 2 and the last entry are checked only for
        // depths 4 and 8. At depth 4 the last index is 15, which is expected to be black.
        if (n > 3) {
            EXPECT_EQ(128, full.Blue(2));
            EXPECT_EQ(0, full.Red(n - 1));
        }
    }
}

// On a 24-bit page, SetPalette must make no palette handle, and GetPalette must leave the given
// palette as it was, so Red(0) stays 1.
TEST(WinGPagePalette, DirectPagesIgnoreIt)
{
    WinGPage page;
    ASSERT_TRUE(page.Create(nullptr, 8, 8, 24));
    Palette colours(256);
    colours.SetColor(0, 1, 2, 3);
    page.SetPalette(&colours);
    EXPECT_EQ(nullptr, page.GetPaletteHandle());
    page.GetPalette(&colours);
    EXPECT_EQ(1, colours.Red(0));
}

// --- painting into a real window ---------------------------------------------------------

constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

// Gives a value for each pixel that fits the depth's bits, so that neighbouring pixels mostly
// differ. For example, at depth 8 the pixel (2,1) gets 2*7 + 1*13 = 27, and at depth 4 the pixel
// (1,1) gets 1 + 3 = 4.
uint32_t PatternValue(int32_t depth, int32_t x, int32_t y)
{
    // A hash of x and y, used only by the direct depths. It is masked to 15 or 24 bits below.
    const uint32_t h = static_cast<uint32_t>(x * 2654435761u) ^ static_cast<uint32_t>(y * 40503u + x * 97u);
    switch (depth) {
    case 1:
        return (x ^ y ^ (x >> 2)) & 1;
    case 4:
        return (x + 3 * y) & 15;
    case 8:
        return (x * 7 + y * 13) & 255;
    case 15:
    case 16:
        return h & 0x7FFF;
    default:
        return h & 0xFFFFFF;
    }
}

Palette TestPalette()
{
    // Multiplying and wrapping to 8 bits gives each index its own colour. For example, entry 1 is
    // (37, 96, 70).
    Palette p(256);
    for (uint32_t i = 0; i < 256; ++i)
        p.SetColor(i, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91 + 5),
                   static_cast<uint8_t>(i * 53 + 17));
    return p;
}

// The screen colour of a page pixel, from the page memory.
COLORREF Expected(WinGPage& page, const Palette& palette, int32_t x, int32_t y)
{
    // The value is read back from page memory rather than from PatternValue, so the expectation
    // follows what PutPixel actually stored.
    const uint32_t v = page.GetPixel(x, y);
    if (IsIndexed(page.GetDepth()))
        return RGB(palette.Red(v), palette.Green(v), palette.Blue(v));
    return ScreenColourOf(page.GetDepth(), v);
}

// The three ways of getting the page onto the screen: Paint with the caller's DC, Paint from the
// window's paint handler, and a stretched Paint into a window twice the page's size.
enum class PaintMode
{
    GivenDC,
    WmPaint,
    Stretched,
};

TEST(WinGPagePaint, EveryDepthShowsThePageMemory)
{
    const Palette palette = TestPalette();
    for (int32_t depth : kDepths)
        for (PaintMode mode : {PaintMode::GivenDC, PaintMode::WmPaint, PaintMode::Stretched}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " mode " << static_cast<int>(mode));
            // In Stretched mode the window is 48 x 32, and each page pixel covers a 2 x 2 block.
            // That is why check divides screen coordinates by scale.
            const int scale = mode == PaintMode::Stretched ? 2 : 1;
            WinGPage page;
            TestWindow window(kWidth * scale, kHeight * scale);
            ASSERT_TRUE(window.IsValid());
            ASSERT_TRUE(page.Create(window.Handle(), kWidth, kHeight, depth));
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    page.PutPixel(x, y, PatternValue(depth, x, y));
            // The palette is set after the pixels are written. The indexes in memory stay as they
            // are, and only the colours they show change.
            if (IsIndexed(depth))
                page.SetPalette(const_cast<Palette*>(&palette));
            // Any pixel that Paint leaves untouched keeps this known colour rather than whatever
            // the window held before.
            window.Fill(RGB(1, 2, 3));

            if (mode == PaintMode::WmPaint) {
                // Here Paint gets no window and no DC, and runs inside the window's paint handler
                // during Redraw. A nonzero PaintCount shows the handler ran.
                window.SetPaintHandler([&page](HWND) { page.Paint(false, false, nullptr, nullptr, false); });
                window.Redraw();
                EXPECT_GT(window.PaintCount(), 0);
            } else {
                HDC dc = GetDC(window.Handle());
                // The first argument asks for the stretch, and the window's own DC is passed in.
                EXPECT_TRUE(page.Paint(mode == PaintMode::Stretched, true, window.Handle(), dc, true));
                ReleaseDC(window.Handle(), dc);
            }

            // Every pixel through one copy of the window, and the corners, the edges' middles
            // and a diagonal through GetPixel itself.
            const int32_t w = kWidth * scale, h = kHeight * scale;
            const std::vector<COLORREF> screen = window.Capture(w, h);
            ASSERT_EQ(static_cast<size_t>(w * h), screen.size());
            int wrong = 0;
            std::string first;
            // Every mismatch is counted, but only the first is described, so a failure reports one
            // readable position.
            auto check = [&](int32_t sx, int32_t sy, COLORREF got, const char* how) {
                const COLORREF want = Expected(page, palette, sx / scale, sy / scale);
                if (want != got && wrong++ == 0)
                    first = std::string(how) + " " + std::to_string(sx) + "," + std::to_string(sy) + " want " +
                            std::to_string(want) + " got " + std::to_string(got);
            };
            for (int32_t sy = 0; sy < h; ++sy)
                for (int32_t sx = 0; sx < w; ++sx)
                    check(sx, sy, screen[static_cast<size_t>(sy) * w + sx], "copy");
            std::vector<POINT> probes = {{0, 0},     {w - 1, 0}, {0, h - 1},     {w - 1, h - 1},
                                         {w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}};
            for (int32_t i = 0; i < h; ++i)
                probes.push_back({i * w / h, i});
            for (const POINT& p : probes)
                check(p.x, p.y, window.PixelAt(p.x, p.y), "GetPixel");
            EXPECT_EQ(0, wrong) << first;
        }
}

// The caller's DC gets its own palette back: the page's one is deleted by the next
// SetPalette and must not stay selected there.
TEST(WinGPagePaint, TheCallersDCKeepsItsPalette)
{
    // For each indexed depth, a plain Paint and then a stretched Paint with the caller's DC must
    // both leave that DC's selected palette as it was.
    Palette palette = TestPalette();
    for (int32_t depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        WinGPage page;
        TestWindow window(kWidth, kHeight);
        ASSERT_TRUE(page.Create(window.Handle(), kWidth, kHeight, depth));
        HDC dc = GetDC(window.Handle());
        // This is the palette the DC holds before any Paint, and it is compared after each Paint.
        const HGDIOBJ before = GetCurrentObject(dc, OBJ_PAL);
        ASSERT_NE(nullptr, before);
        for (bool stretch : {false, true}) {
            EXPECT_TRUE(page.Paint(stretch, true, window.Handle(), dc, true));
            EXPECT_EQ(before, GetCurrentObject(dc, OBJ_PAL));
            page.SetPalette(&palette); // replaces the palette Paint selected
        }
        ReleaseDC(window.Handle(), dc);
    }
}

} // namespace
