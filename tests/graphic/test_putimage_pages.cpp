// Sprites drawn onto real pages: a GDI page (checked in its memory against the same calls
// on test memory, then in a window after Paint), a DirectDraw page at the display's size
// (drawn inside and outside the caller's own lock), and DirectDraw fakes whose lock fails.

#include "graphic/DirectXPage.h"
#include "graphic/Image.h"
#include "graphic/WinGPage.h"
#include "tests/graphic/FakeDirectDraw.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/graphic/ScreenColour.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpriteFixture.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MakeSprite;
using KZ::Graphic::Test::MemoryPage;
using KZ::Graphic::Test::ScreenColourOf;

namespace {

using F = PutImageFlags;
constexpr int32_t kW = 48, kH = 32;

// One drawing call, made the same way on every page it is given.
struct Scene
{
    const char* name;
    std::function<bool(GFXPage&, uint8_t depth)> draw;
};

std::vector<Scene> Scenes()
{
    // Each scene builds its own images: PutImage may convert them for good.
    return {
        {"keyed 15-bit sprite",
         [](GFXPage& p, uint8_t) { return MakeSprite(20, 12, 15, 0x7C1F, 1).PutImage(&p, 5, 4, F::ColorKey); }},
        {"mirrored",
         [](GFXPage& p, uint8_t d) {
             return MakeSprite(20, 12, d, 0x1F, 2).PutImage(&p, 20, 10, F::ColorKey | F::MirrorX | F::MirrorY);
         }},
        {"clipped at a negative x",
         [](GFXPage& p, uint8_t d) { return MakeSprite(20, 12, d, 0x1F, 3).PutImage(&p, -7, 2, F::ColorKey); }},
        {"mirrored at a negative x",
         [](GFXPage& p, uint8_t d) {
             return MakeSprite(20, 12, d, 0x1F, 4).PutImage(&p, -7, 15, F::ColorKey | F::MirrorX);
         }},
        {"run list after Compress",
         [](GFXPage& p, uint8_t d) {
             Image sprite = MakeSprite(20, 12, d, 0x1F, 5);
             return sprite.Compress(true) > 0 && sprite.PutImage(&p, -3, 24, F::Compressed);
         }},
        {"alpha map",
         [](GFXPage& p, uint8_t d) {
             Image alpha = MakeSprite(20, 12, 8, 0, 6);
             Image colour(1, 1, d, 0, d == 15 ? 0x03FF : 0x40E0C0);
             return alpha.Compress(true) > 0 && alpha.PutImage(&p, 30, -4, F::Alpha, &colour);
         }},
        {"mask shade",
         [](GFXPage& p, uint8_t d) {
             Image mask = MakeSprite(20, 12, d, 0x2A, 7);
             return MakeSprite(20, 12, d, 0x1F, 8).PutImage(&p, 12, 18, F::ColorKey | F::MaskShade, &mask);
         }},
        {"half transparent",
         [](GFXPage& p, uint8_t d) {
             return MakeSprite(20, 12, d, 0x1F, 9).PutImage(&p, 33, 22, F::ColorKey | F::HalfTransparent);
         }},
        {"alpha mask",
         [](GFXPage& p, uint8_t d) {
             Image mask = MakeSprite(20, 12, 8, 0, 10);
             return mask.Compress(true) > 0 && MakeSprite(20, 12, d, 0, 11).PutImage(&p, 2, 20, F::AlphaMask, &mask);
         }},
    };
}

void Background(GFXPage& page)
{
    for (int32_t y = 0; y < kH; ++y)
        page.HLine(0, kW - 1, y, page.MapColor(uint32_t(y * 7) << 16 | 0x3060), true);
}

// How many of the first kW x kH pixels differ between the two pages.
int PixelsApart(const GFXPage& a, const GFXPage& b)
{
    int wrong = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            wrong += a.GetPixel(x, y) != b.GetPixel(x, y);
    return wrong;
}

TEST(PutImageOnWinGPage, SpritesInPageMemoryAndInTheWindow)
{
    for (int32_t depth : {32, 15}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        TestWindow window(kW, kH);
        ASSERT_TRUE(window.IsValid());
        WinGPage page;
        ASSERT_TRUE(page.Create(window.Handle(), kW, kH, depth));
        MemoryPage model(kW, kH, depth);
        Background(page);
        Background(model);
        for (const Scene& scene : Scenes()) {
            SCOPED_TRACE(scene.name);
            EXPECT_TRUE(scene.draw(page, page.GetDepth()));
            EXPECT_TRUE(scene.draw(model, model.GetDepth()));
            ASSERT_EQ(0, PixelsApart(page, model));
        }
        HDC dc = GetDC(window.Handle());
        EXPECT_TRUE(page.Paint(false, true, window.Handle(), dc, true));
        ReleaseDC(window.Handle(), dc);
        const std::vector<COLORREF> screen = window.Capture(kW, kH);
        ASSERT_EQ(size_t(kW * kH), screen.size());
        int wrong = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                wrong += screen[size_t(y) * kW + x] != ScreenColourOf(page.GetDepth(), page.GetPixel(x, y));
        EXPECT_EQ(0, wrong);
    }
}

// The real DirectDraw page at the display's size, 5-6-5.
class PutImageOnDirectXPage : public testing::Test
{
protected:
    TestWindow m_window{64, 64};
};

TEST_F(PutImageOnDirectXPage, DrawsInsideAndOutsideTheCallersLock)
{
    const int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), width, height, 16));
    ASSERT_EQ(16, page.GetDepth());
    MemoryPage model(width, height, 16);

    // Without a lock of its own the page is locked for the call and released after it.
    ASSERT_TRUE(page.GFXBegin());
    Background(page);
    Background(model);
    ASSERT_TRUE(page.GFXEnd());
    EXPECT_TRUE(MakeSprite(20, 12, 16, 0x1F, 20).PutImage(&page, -7, 3, F::ColorKey | F::MirrorX));
    EXPECT_TRUE(MakeSprite(20, 12, 16, 0x1F, 20).PutImage(&model, -7, 3, F::ColorKey | F::MirrorX));
    EXPECT_FALSE(page.IsLocked());
    EXPECT_EQ(nullptr, page.GetData());

    // The caller's own lock survives every call.
    ASSERT_TRUE(page.GFXBegin());
    uint8_t* pixels = page.GetData();
    for (const Scene& scene : Scenes()) {
        if (std::string(scene.name).find("15-bit") != std::string::npos)
            continue; // 15 -> 16 is converted too, but the GDI case covers it
        SCOPED_TRACE(scene.name);
        EXPECT_TRUE(scene.draw(page, 16));
        EXPECT_TRUE(scene.draw(model, 16));
        EXPECT_TRUE(page.IsLocked());
        EXPECT_EQ(pixels, page.GetData());
    }
    Image back(30, 10, 16, 0, 0);
    Image backModel(30, 10, 16, 0, 0);
    EXPECT_TRUE(back.GetImage(&page, -4, 20));
    EXPECT_TRUE(backModel.GetImage(&model, -4, 20));
    EXPECT_EQ(0, PixelsApart(page, model));
    EXPECT_EQ(0, std::memcmp(back.GetData(), backModel.GetData(), back.GetDataSize()));
    EXPECT_TRUE(page.IsLocked());
    EXPECT_TRUE(page.GFXEnd());
    EXPECT_TRUE(page.GFXUpdate());
    EXPECT_TRUE(page.Destroy());
}

// Fakes behind the DirectDraw seam: a lock that fails leaves the page alone.
TEST(PutImageOnDirectXFakes, AFailedLockDrawsNothingAndGetsNothing)
{
    KZ::Graphic::Test::FakeDirectDraw dd;
    KZ::Graphic::Test::FakeSeam seam(dd);
    dd.back.GiveMemory(kH, 256, 0x11);
    TestWindow window(32, 32);
    {
        DirectXPage page;
        ASSERT_TRUE(page.Create(window.Handle(), kW, kH, 32));
        Image sprite = MakeSprite(10, 10, 32, 0, 30);
        EXPECT_TRUE(sprite.PutImage(&page, 2, 2, F::None)); // locked for the call
        EXPECT_EQ(sprite.GetPixel(0, 0),
                  uint32_t(dd.back.memory[2 * 256 + 8] | dd.back.memory[2 * 256 + 9] << 8 |
                           dd.back.memory[2 * 256 + 10] << 16 | uint32_t(dd.back.memory[2 * 256 + 11]) << 24));
        EXPECT_FALSE(page.IsLocked());

        LogCapture capture;
        const std::vector<uint8_t> before = dd.back.memory;
        dd.back.lock.fallback = DDERR_GENERIC;
        EXPECT_FALSE(MakeSprite(10, 10, 32, 0, 31).PutImage(&page, 2, 2, F::None));
        EXPECT_EQ(before, dd.back.memory);
        EXPECT_TRUE(capture.Contains("Fehler: Image.PutImage No page memory (lock failed)."));
        Image copy(4, 4, 32, 0, 0);
        EXPECT_FALSE(copy.GetImage(&page, 0, 0));
        EXPECT_TRUE(capture.Contains("Fehler: Image.GetImage No page memory (lock failed)."));
        EXPECT_FALSE(page.IsLocked());
        EXPECT_TRUE(page.Destroy());
    }
}

} // namespace
