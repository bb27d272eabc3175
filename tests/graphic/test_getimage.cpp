// Image::GetImage and GetNewImage over test memory: the page bounds (not the clip), the
// columns kept beside the page, the 15/16-bit relabelling and the failures.

#include "graphic/Image.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using KZ::Graphic::Image;
using KZ::Graphic::Test::MemoryPage;
namespace Model = KZ::Graphic::Model;

namespace {

// For each depth and each placement, the overlap of a 10x6 image with the 20x10 page is copied,
// and every image pixel is checked. A pixel comes either from the page memory or from the image's
// previous bytes, depending on whether it maps onto the page.
TEST(GetImage, CopiesThePartOnThePageAndKeepsTheRest)
{
    struct Case
    {
        int32_t x, y;
    };
    // Inside, beyond each edge, beyond two corners.
    const Case cases[] = {{2, 1}, {-5, 0}, {0, -3}, {14, 2}, {3, 7}, {-4, -2}, {15, 8}};
    for (uint8_t depth : {8, 15, 16, 24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(depth) << " bits at " << c.x << "," << c.y);
            MemoryPage page(20, 10, depth);
            page.Noisy(7);
            page.SetClip(5, 5, 6, 6); // ignored: the page bounds count
            page.SetOrigin(3, 3);     // ignored too
            Image image(10, 6, depth, 0, 0);
            // The seed differs from the page's, so bytes kept from before can be told apart from
            // bytes copied off the page.
            const std::vector<uint8_t> old = Model::NoiseBytes(image.GetDataSize(), 9);
            std::memcpy(image.GetData(), old.data(), old.size());
            // The model indexes the old bytes as rows of exactly 10 times the bytes per pixel, so
            // it expects no padding in image rows.
            const uint32_t bpp = Image::GetFaktor(depth);
            EXPECT_TRUE(image.GetImage(&page, c.x, c.y));
            std::vector<uint8_t> memory = page.Snapshot();
            for (int32_t iy = 0; iy < 6; ++iy)
                for (int32_t ix = 0; ix < 10; ++ix) {
                    const int32_t px = c.x + ix, py = c.y + iy;
                    // For example, at (14, 2) column ix 6 maps to px 20, which is off a 20-wide
                    // page, so image columns 6 to 9 must keep their old bytes.
                    const bool onPage = px >= 0 && py >= 0 && px < 20 && py < 10;
                    const uint32_t want = onPage ? Model::ReadPixel(page.Row(memory, py), depth, px)
                                                 : Model::ReadPixel(old.data() + iy * 10 * bpp, depth, ix);
                    ASSERT_EQ(want, image.GetPixel(uint32_t(ix), uint32_t(iy))) << ix << "," << iy;
                }
        }
}

// Row 0 holds 0x40 to 0x47. At x = -5, image columns 0 to 4 map to page columns -5 to -1, which
// are off the page, so they keep 0xEE. Columns 5 to 9 map to page columns 0 to 4 and get 0x40 to
// 0x44.
TEST(GetImage, NegativeXFillsFromColumnFive)
{
    MemoryPage page(8, 1, 8);
    for (int32_t x = 0; x < 8; ++x)
        page.PutPixel(x, 0, uint32_t(0x40 + x));
    Image image(10, 1, 8, 0, 0);
    std::memset(image.GetData(), 0xEE, 10);
    EXPECT_TRUE(image.GetImage(&page, -5, 0));
    for (uint32_t x = 0; x < 5; ++x)
        EXPECT_EQ(0xEEu, image.GetPixel(x, 0));
    for (uint32_t x = 5; x < 10; ++x)
        EXPECT_EQ(0x40u + x - 5, image.GetPixel(x, 0));
}

// The image takes the depth label of a 15- or 16-bit page. A 24-bit image against a 16-bit page
// fails and logs one line. A null page fails, and so does a placement that shares no pixel with
// the page.
TEST(GetImage, SixteenBitFormsAreRelabelledOtherDepthsFail)
{
    LogCapture capture;
    MemoryPage page15(4, 4, 15), page16(4, 4, 16);
    page16.PutPixel(0, 0, 0xF800);
    Image image(2, 2, 15, 0, 0);
    EXPECT_TRUE(image.GetImage(&page16, 0, 0));
    EXPECT_EQ(16, image.GetDepth());
    EXPECT_EQ(0xF800u, image.GetPixel(0, 0));
    // page15 was never drawn on, so after relabelling back to 15 bits the copied pixel is expected
    // to read 0.
    EXPECT_TRUE(image.GetImage(&page15, 0, 0));
    EXPECT_EQ(15, image.GetDepth());
    EXPECT_EQ(0u, image.GetPixel(0, 0));

    Image wide(2, 2, 24, 0, 0);
    EXPECT_FALSE(wide.GetImage(&page16, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"Image::GetImage Depth 24 is not equal to actual screen."}, capture.Lines());
    EXPECT_FALSE(image.GetImage(nullptr, 0, 0));
    // Nothing overlaps.
    for (int32_t x : {-2, 4})
        EXPECT_FALSE(image.GetImage(&page15, x, 0));
    EXPECT_FALSE(image.GetImage(&page15, 0, 4));
}

// GetNewImage resizes the image to the requested size at the page's depth and reads the page from
// the given corner. GetExtra reads 0 afterwards, even though the image was built with nonzero
// trailing arguments.
TEST(GetNewImage, TakesThePageDepthAndSize)
{
    MemoryPage page(6, 4, 32);
    page.PutPixel(2, 1, 0x00ABCDEF);
    Image image(1, 1, 8, 77, 5);
    EXPECT_TRUE(image.GetNewImage(&page, 2, 1, 3, 2));
    EXPECT_EQ(32, image.GetDepth());
    EXPECT_EQ(3, image.GetWidth());
    EXPECT_EQ(2, image.GetHeight());
    EXPECT_EQ(0u, image.GetExtra());
    // Page pixel (2, 1) is the top-left of the requested rectangle, so it lands at image (0, 0).
    EXPECT_EQ(0x00ABCDEFu, image.GetPixel(0, 0));
    // Beside the page: still a new, cleared image.
    EXPECT_TRUE(image.GetNewImage(&page, 10, 10, 2, 2));
    EXPECT_EQ(0u, image.GetPixel(0, 0));

    // The capture starts here, so only the null-page message is expected.
    LogCapture capture;
    EXPECT_FALSE(image.GetNewImage(nullptr, 0, 0, 2, 2));
    EXPECT_EQ(std::vector<std::string>{"Fehler: Image.GetNewImage No ActualPage."}, capture.Lines());
}

} // namespace
