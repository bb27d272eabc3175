// DirectXPage on Wine's DirectDraw at the display's own size: create, draw, flip, read the
// screen back, palettes, failing modes and the display mode afterwards.

#include "graphic/DirectXPage.h"
#include "graphic/Palette.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using KZ::Graphic::DirectXPage;
using KZ::Graphic::Palette;

namespace {

struct Mode
{
    DWORD width, height, bits;
    bool operator==(const Mode& o) const { return width == o.width && height == o.height && bits == o.bits; }
};

Mode CurrentMode()
{
    DEVMODEA dm = {};
    dm.dmSize = sizeof dm;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm);
    return {dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel};
}

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Equal per channel within tol (5- and 6-bit channels widened to 8 bits).
bool Near(COLORREF a, COLORREF b, int tol)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// Wine presents a flip a little later (measured: the old colour right after Flip, the new
// one 200 ms on), so the screen is watched for up to two seconds.
testing::AssertionResult ScreenShows(int x, int y, COLORREF want, int tol)
{
    COLORREF got = 0;
    for (int i = 0; i < 100; ++i, Sleep(20))
        if (Near(want, got = ScreenPixel(x, y), tol))
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << x << "," << y << " shows " << std::hex << got << " not " << want;
}

class DirectXPageReal : public testing::Test
{
protected:
    void SetUp() override
    {
        m_before = CurrentMode();
        m_width = GetSystemMetrics(SM_CXSCREEN);
        m_height = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_TRUE(m_window.IsValid());
    }
    void TearDown() override { EXPECT_EQ(m_before, CurrentMode()) << "display mode left changed"; }

    // Draws a background and a square into the back buffer, then flips.
    static void DrawAndFlip(DirectXPage& page, uint32_t background, uint32_t square)
    {
        ASSERT_TRUE(page.GFXBegin());
        ASSERT_NE(nullptr, page.GetData());
        page.FillRect(0, 0, page.GetWidth() - 1, page.GetHeight() - 1, background);
        page.FillRect(40, 30, 79, 59, square);
        EXPECT_EQ(square, page.GetPixel(79, 59));
        EXPECT_TRUE(page.GFXEnd());
        EXPECT_EQ(nullptr, page.GetData());
        EXPECT_TRUE(page.GFXUpdate());
    }

    Mode m_before{};
    int32_t m_width = 0, m_height = 0;
    TestWindow m_window{64, 64};
};

TEST_F(DirectXPageReal, EveryDepthDrawsFlipsAndShowsOnTheScreen)
{
    struct Case
    {
        int32_t depth, reportedDepth;
        uint32_t flags;
        int tolerance;
    };
    const Case cases[] = {{32, 32, 0x80000000u, 0}, {16, 16, 0xA0000000u, 8}, {15, 15, 0xC0000000u, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        DirectXPage page;
        ASSERT_TRUE(page.Create(m_window.Handle(), m_width, m_height, c.depth));
        EXPECT_EQ(c.reportedDepth, page.GetDepth());
        EXPECT_EQ(c.flags, page.GetSurfaceFlags());
        EXPECT_EQ(static_cast<DWORD>(c.reportedDepth == 15 ? 16 : c.reportedDepth), CurrentMode().bits);
        const uint32_t red = page.MapColor(0xFF0000), blue = page.MapColor(0x0000FF);
        for (int buffer = 0; buffer < 2; ++buffer)
            DrawAndFlip(page, blue, red);
        EXPECT_TRUE(ScreenShows(5, 5, RGB(0, 0, 255), c.tolerance));
        EXPECT_TRUE(ScreenShows(79, 59, RGB(255, 0, 0), c.tolerance));
        EXPECT_TRUE(ScreenShows(80, 60, RGB(0, 0, 255), c.tolerance));
        EXPECT_TRUE(ScreenShows(m_width - 1, m_height - 1, RGB(0, 0, 255), c.tolerance)); // the whole surface
        EXPECT_TRUE(page.Destroy());
        EXPECT_EQ(m_before, CurrentMode());
    }
}

TEST_F(DirectXPageReal, EightBitsStartWithTheRampAndFollowSetPalette)
{
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), m_width, m_height, 8));
    EXPECT_EQ(8, page.GetDepth());
    EXPECT_EQ(0x80000000u, page.GetSurfaceFlags());
    Palette colours(256);
    page.GetPalette(&colours);
    EXPECT_EQ(255, colours.Red(255));
    EXPECT_EQ(0, colours.Green(255));
    EXPECT_EQ(255, colours.Blue(255));
    EXPECT_EQ(100, colours.Blue(100));

    for (int buffer = 0; buffer < 2; ++buffer)
        DrawAndFlip(page, 0, 255);
    EXPECT_TRUE(ScreenShows(50, 40, RGB(255, 0, 255), 0));
    EXPECT_TRUE(ScreenShows(5, 5, RGB(0, 0, 0), 0));

    colours.SetColor(255, 0, 255, 0);
    page.SetPalette(&colours);
    EXPECT_TRUE(page.GFXUpdate()); // shows the other buffer, drawn the same
    EXPECT_TRUE(ScreenShows(50, 40, RGB(0, 255, 0), 0));
    EXPECT_TRUE(page.Destroy());
}

TEST_F(DirectXPageReal, ModesTheDisplayLacksFailCleanly)
{
    LogCapture capture;
    DirectXPage page;
    EXPECT_FALSE(page.Create(m_window.Handle(), m_width, m_height, 24));
    EXPECT_EQ(m_before, CurrentMode());
    EXPECT_FALSE(page.Create(m_window.Handle(), 640, 480, 32));
    EXPECT_EQ(m_before, CurrentMode());
    EXPECT_FALSE(page.Create(m_window.Handle(), m_width, m_height, 12));
    EXPECT_TRUE(capture.Contains("Fehler: DirectXPage.Create Unsupported Bit Depth."));
    EXPECT_EQ(m_before, CurrentMode());
    EXPECT_FALSE(page.GFXBegin()); // nothing to lock
    // The failures left the display usable.
    ASSERT_TRUE(page.Create(m_window.Handle(), m_width, m_height, 32));
    EXPECT_TRUE(page.GFXBegin());
    EXPECT_TRUE(page.GFXEnd());
    EXPECT_TRUE(page.Destroy());
}

TEST_F(DirectXPageReal, ASecondPageIsRefusedAndLeavesTheFirstWorking)
{
    LogCapture capture;
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), m_width, m_height, 32));
    {
        DirectXPage second;
        EXPECT_FALSE(second.Create(m_window.Handle(), m_width, m_height, 32));
        EXPECT_TRUE(capture.Contains("Fehler: DirectXPage.Create Another page holds the display."));
    } // its destruction leaves the first page's surfaces alone
    ASSERT_TRUE(page.GFXBegin());
    EXPECT_GE(page.GetPitch(), m_width * 4);
    EXPECT_TRUE(page.GFXEnd());
    EXPECT_TRUE(page.GFXUpdate());
    EXPECT_TRUE(page.Destroy());
    DirectXPage third; // a new shared object after the first page's Destroy
    EXPECT_TRUE(third.Create(m_window.Handle(), m_width, m_height, 16));
    EXPECT_TRUE(third.Destroy());
}

// Wine loses the surfaces on deactivation but cannot restore the primary: the page must
// give up instead of retrying for ever.
TEST_F(DirectXPageReal, LostSurfacesThatCannotBeRestoredEndTheLock)
{
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), m_width, m_height, 32));
    SendMessageA(m_window.Handle(), WM_ACTIVATEAPP, FALSE, 0);
    m_window.Pump();
    if (page.GFXBegin()) {
        EXPECT_TRUE(page.GFXEnd());
    }
    (void)page.GFXUpdate();
    EXPECT_TRUE(page.Destroy());
}

} // namespace
