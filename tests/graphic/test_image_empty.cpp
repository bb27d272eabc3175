// Images of width or height 0 are empty: they keep their size and depth but hold no
// pixels, no drawing or reading call touches a page for them (sentinel-bordered pages of
// every depth, every flag word), each returns as for an empty image, the exchange gives
// nothing, and the loaders read such files as empty images that save back unchanged
// (TGA: test_image_tga.cpp).

#include "graphic/Image.h"
#include "graphic/ImageData.h"
#include "graphic/PixelFormat.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MemoryPage;
namespace Model = KZ::Graphic::Model;

namespace {

using F = PutImageFlags;

struct Size
{
    // Width and height of an image with no area.
    uint16_t w, h;
};
// Zero width, zero height, and both.
const Size kSizes[] = {{0, 6}, {6, 0}, {0, 0}};
const uint8_t kDepths[] = {1, 4, 8, 15, 16, 24, 32};

// An empty image with its run list built (a list of empty rows where it has rows).
Image EmptyImage(Size size, uint8_t depth)
{
    // The list is built even with no area, so drawing with Compressed or Auto flags still has a
    // list to look at where the image has rows.
    Image image(size.w, size.h, depth, 0, 0);
    (void)image.Compress(true);
    return image;
}

// The size and depth survive even though there is no pixel block. SetPixel at (0, 0) below must
// simply return without writing.
TEST(EmptyImage, KeepsItsSizeAndDepthButHasNoPixels)
{
    for (const Size& s : kSizes)
        for (uint8_t depth : kDepths) {
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " at " << int(depth));
            Image image(s.w, s.h, depth, 7, 3);
            EXPECT_EQ(image.GetData(), nullptr);
            EXPECT_EQ(image.GetWidth(), s.w);
            EXPECT_EQ(image.GetHeight(), s.h);
            EXPECT_EQ(image.GetDepth(), depth);
            EXPECT_EQ(image.GetDataSize(), 0u);
            EXPECT_EQ(image.GetPixel(0, 0), 0u);
            image.SetPixel(0, 0, 1); // nothing to write
        }
}

// Every page depth is drawn with an image of the same depth and with an 8-bit one, under nine flag
// words and three positions including negative ones. Each PutImage must fail and leave the noisy
// page byte for byte as it was.
TEST(EmptyImage, NoPutImageFlagTouchesThePage)
{
    const F flagWords[] = {F::None,
                           F::ColorKey,
                           F::ColorKey | F::MirrorX | F::MirrorY,
                           F::ColorKey | F::MaskShade,
                           F::ColorKey | F::HalfTransparent,
                           F::AlphaMask,
                           F::Compressed,
                           F::Alpha,
                           F::Auto};
    const int32_t positions[][2] = {{2, 3}, {-3, -2}, {0, 0}};
    for (uint8_t pageDepth : kDepths)
        for (uint8_t depth : {pageDepth, uint8_t(8)})
            for (const Size& s : kSizes)
                for (F flags : flagWords)
                    for (const auto& at : positions) {
                        SCOPED_TRACE(testing::Message()
                                     << s.w << " x " << s.h << " at " << int(depth) << " on " << int(pageDepth)
                                     << ", flags " << uint32_t(flags) << ", " << at[0] << "," << at[1]);
                        MemoryPage page(16, 12, pageDepth);
                        // The page is filled with noise first, so any stray write shows in the
                        // comparison with Memory.
                        const std::vector<uint8_t> before = page.Noisy(5);
                        Image image = EmptyImage(s, depth);
                        // The mask is empty too, so flags that use a mask find no pixels there
                        // either.
                        Image mask = EmptyImage(s, 8);
                        EXPECT_FALSE(image.PutImage(&page, at[0], at[1], flags, &mask));
                        ASSERT_EQ(before, page.Memory());
                    }
}

// Scaled drawing, colour replacement and reading back all fail without logging and without
// touching the page.
TEST(EmptyImage, ScaleReplaceAndGetLeaveThePage)
{
    const float table[] = {1.0f, 0.5f, 2.0f};
    for (uint8_t depth : {8, 15, 16, 24, 32})
        for (const Size& s : kSizes) {
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " at " << int(depth));
            MemoryPage page(16, 12, depth);
            const std::vector<uint8_t> before = page.Noisy(9);
            LogCapture capture;
            Image image(s.w, s.h, depth, 0, 0);
            EXPECT_FALSE(image.PutImageScale(&page, 4, 2, table, 0.5f, 2));
            EXPECT_FALSE(image.PutImageReplaceColor(&page, 4, 2, 1, 2));
            EXPECT_FALSE(image.GetImage(&page, 4, 2));
            EXPECT_EQ(image.GetData(), nullptr);
            EXPECT_TRUE(capture.Lines().empty());
            ASSERT_EQ(before, page.Memory());

            // A rectangle of no area gives a new, empty image of the page's depth.
            Image copy(2, 2, depth, 0, 0);
            // The 2 x 2 image's pixels are dropped. It takes the zero-area size and the page's
            // depth, and the call still counts as success.
            EXPECT_TRUE(copy.GetNewImage(&page, 4, 2, s.w, s.h));
            EXPECT_EQ(copy.GetData(), nullptr);
            EXPECT_EQ(copy.GetWidth(), s.w);
            EXPECT_EQ(copy.GetDepth(), depth);
            ASSERT_EQ(before, page.Memory());
        }
}

// An empty image gives no ImageData and logs exactly one line. Going the other way, a zero-area
// ImageData converts to an image that has its size but no pixels.
TEST(EmptyImage, ExchangeGivesNothing)
{
    LogCapture capture;
    for (uint8_t depth : kDepths)
        for (const Size& s : kSizes) {
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " at " << int(depth));
            capture.Clear();
            const Image image(s.w, s.h, depth, 0, 0);
            EXPECT_EQ(std::unique_ptr<ImageData>(image.ToImageData()), nullptr);
            EXPECT_EQ(std::vector<std::string>{"Fehler: Image.ToImageData Image has no pixels."}, capture.Lines());

            ImageData data;
            ASSERT_TRUE(data.CreateData(s.w, s.h, PixelFormatFromDepth(depth), 0));
            const Image back(data);
            EXPECT_EQ(back.GetData(), nullptr);
            EXPECT_EQ(back.GetWidth(), s.w);
            EXPECT_EQ(back.GetHeight(), s.h);
        }
    capture.Clear();
    EXPECT_EQ(Image().ToImageData(), nullptr);
    EXPECT_EQ(std::vector<std::string>{"Fehler: Image.ToImageData Image has no pixels."}, capture.Lines());
}

std::string Le16(uint32_t v)
{
    // Two bytes, low byte first.
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}

TEST(EmptyImage, LoadersReadZeroSizedFilesAsEmptyImages)
{
    ScratchDir dir;
    LogCapture capture;
    // Own file of type 5: 0 x 3 at 16 bits, key 0x1234, its list of three empty rows.
    const std::string own = std::string("\x05\x10\x01\x00\x00\x00", 6) + Le16(0) + Le16(3) + Le16(0x1234) + Le16(0) +
                            std::string("\x06\x00\x00\x00", 4) + std::string(6, '\0');
    // After loading, the image has no pixels but keeps a 6-byte list, one for each of its three
    // rows. Saving with true writes the very same bytes back.
    ASSERT_TRUE(WriteBytes(dir / "empty.img", own));
    Image image;
    ASSERT_TRUE(image.Load((dir / "empty.img").c_str()));
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetDepth(), 16);
    EXPECT_EQ(image.GetCompressListSize(), 6u);
    ASSERT_TRUE(image.Save((dir / "again.img").c_str(), true, nullptr));
    std::string saved;
    ASSERT_TRUE(ReadBytes(dir / "again.img", saved));
    EXPECT_EQ(saved, own);

    // The checks below show this file loads as width 4 with no pixels, asked for at 16 bits but
    // read at depth 15.
    ASSERT_TRUE(WriteBytes(dir / "empty.btn", Le16(4) + Le16(0) + "more"));
    ASSERT_TRUE(image.LoadBTN((dir / "empty.btn").c_str(), 16));
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetDepth(), 15);

    // Neither loader may log anything for these files.
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
