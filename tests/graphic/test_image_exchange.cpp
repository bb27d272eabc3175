// Exchange between Image and ImageData: depths, formats and row-by-row copies that never
// leave either buffer.

#include "graphic/Image.h"
#include "graphic/ImageData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace KZ::Graphic;

namespace {

// ARGB1555 and RGB565 both become depth 16, XRGB8888 and ARGB8888 both become 32, and Alpha8 and
// Indexed8 both become 8. Pixels are copied byte for byte, but the ImageData's colour key is not
// taken: the image key stays 0.
TEST(ImageFromImageData, DepthByFormat)
{
    struct Case
    {
        int32_t format;
        uint8_t depth;
    };
    const Case cases[] = {{Indexed8, 8},  {ARGB1555, 16}, {RGB555, 15}, {RGB565, 16},  {RGB888, 24},
                          {XRGB8888, 32}, {ARGB8888, 32}, {Alpha8, 8},  {Indexed4, 4}, {Indexed1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ImageData data;
        data.CreateData(5, 3, c.format, 0);
        for (int64_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = uint8_t(i * 7 + 1);
        data.SetColorKey(0x123456);
        Image image(data);
        EXPECT_EQ(image.GetDepth(), c.depth);
        EXPECT_EQ(image.GetWidth(), 5);
        EXPECT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.GetColorKey(), 0u);
        ASSERT_EQ(int64_t(image.GetDataSize()), data.GetDataSize());
        EXPECT_EQ(std::memcmp(image.GetData(), data.GetData(), image.GetDataSize()), 0);
    }
}

// ARGB4444 has no depth and is refused with a log line. A width of 70000 cannot fit the image's
// 16-bit width, so that image stays empty with width 0.
TEST(ImageFromImageData, RefusedFormatsAndSizesLeaveTheImageEmpty)
{
    LogCapture capture;
    ImageData argb4444;
    argb4444.CreateData(2, 2, ARGB4444, 0);
    Image refused(argb4444);
    EXPECT_EQ(refused.GetData(), nullptr);
    EXPECT_TRUE(capture.Contains("Cannot create image from ImageData Format 9"));

    std::vector<uint8_t> row(70000);
    ImageData wide;
    wide.AttachData(70000, 1, 0, Indexed8, row.data());
    Image tooWide(wide);
    EXPECT_EQ(tooWide.GetData(), nullptr);
    EXPECT_EQ(tooWide.GetWidth(), 0);
}

TEST(ImageFromImageData, PaddedAndNarrowRowsAreCopiedRowByRow)
{
    // Rows 10 bytes apart for 6 bytes of pixels: the padding is not taken.
    ImageData padded;
    // RGB565 at width 3 needs 6 bytes per row, while the rows here start 10 bytes apart. So the
    // second image row copies bytes 11 to 16, not 7 to 12.
    padded.CreateData(3, 2, RGB565, 10);
    for (int i = 0; i < 20; ++i)
        padded.GetData()[i] = uint8_t(i + 1);
    Image image(padded);
    ASSERT_EQ(image.GetDataSize(), 12u);
    const uint8_t expected[12] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(std::memcmp(image.GetData(), expected, 12), 0);

    // Attached rows narrower than the image's: only what each row holds is read.
    std::vector<uint8_t> narrow = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageData attached;
    // The attached rows are only 4 bytes wide against the 6 the image needs, so each row copies 4
    // bytes and its last 2 stay zero.
    attached.AttachData(3, 2, 4, RGB565, narrow.data());
    Image fromNarrow(attached);
    const uint8_t got[12] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
    ASSERT_EQ(fromNarrow.GetDataSize(), 12u);
    EXPECT_EQ(std::memcmp(fromNarrow.GetData(), got, 12), 0);
}

// Each depth maps to a format, and the bytes are copied unchanged. Depth 2 maps to Indexed2 but
// gets no pixel data.
TEST(ImageToImageData, FormatByDepthAndTheSamePixels)
{
    struct Case
    {
        uint8_t depth;
        int32_t format;
    };
    const Case cases[] = {{1, Indexed1}, {4, Indexed4}, {8, Indexed8},  {15, RGB555},
                          {16, RGB565},  {24, RGB888},  {32, XRGB8888}, {2, Indexed2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        Image image(7, 3, c.depth, 0, 5);
        for (uint32_t i = 0; i < image.GetDataSize(); ++i)
            image.GetData()[i] = uint8_t(i * 11 + 3);
        std::unique_ptr<ImageData> data(image.ToImageData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetFormat(), c.format);
        EXPECT_EQ(data->GetWidth(), 7);
        EXPECT_EQ(data->GetHeight(), 3);
        // The image's key 5 is not carried over, so the ImageData reports no colour key.
        EXPECT_EQ(data->HasColorKey(), 0);
        if (c.depth == 2) {
            EXPECT_EQ(data->GetDataSize(), 0); // no row rule: nothing to fill
            continue;
        }
        ASSERT_EQ(data->GetDataSize(), int64_t(image.GetDataSize()));
        EXPECT_EQ(std::memcmp(data->GetData(), image.GetData(), image.GetDataSize()), 0);
    }
    // A default image without pixels gives no ImageData.
    EXPECT_EQ(Image().ToImageData(), nullptr);
}

} // namespace
