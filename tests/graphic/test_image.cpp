// Image itself: row sizes, creation limits, copies, pixels, colour keys, sub-images.

#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using KZ::Graphic::Image;
using KZ::Graphic::Palette;

namespace {

// Each case is a width, a depth and the expected row size in bytes. Rows hold width times depth
// bits, rounded up to whole bytes, with no padding. For example, 9 pixels at 1 bit are 9 bits, so
// 2 bytes, and 3 pixels at 4 bits are 12 bits, so also 2 bytes. Depth 15 takes 2 bytes per pixel
// like 16, so width 3 gives 6 at both.
TEST(ImageCreate, RowSizeFollowsTheDepthWithoutPadding)
{
    struct Case
    {
        uint8_t depth;
        uint16_t width;
        uint32_t pitch;
    };
    const Case cases[] = {{1, 9, 2},  {1, 8, 1},  {2, 5, 2},  {4, 3, 2},  {8, 7, 7},
                          {15, 3, 6}, {16, 3, 6}, {24, 3, 9}, {32, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        Image image(c.width, 5, c.depth, 0, 0);
        EXPECT_EQ(image.GetPitch(), c.pitch);
        // The data size is the row size times the height of 5, so 9 x 5 = 45 bytes at 24 bits.
        EXPECT_EQ(image.GetDataSize(), c.pitch * 5);
        ASSERT_NE(image.GetData(), nullptr);
        // New pixel memory must be zero-filled over every byte, not only over the first row.
        for (uint32_t i = 0; i < image.GetDataSize(); ++i)
            ASSERT_EQ(image.GetData()[i], 0);
    }
}

// Depths 0, 3, 12 and 200 are not among the accepted depths. The size cases fail on the byte cap,
// including the one whose 32-bit product wraps to 0.
TEST(ImageCreate, RefusesOtherDepthsAndSizesAboveTheCap)
{
    struct Case
    {
        uint16_t width, height;
        uint8_t depth;
    };
    // 32768 x 32768 x 4 bytes is 4 GiB, 0 in 32 bits; 8192 x 8193 x 4 is just above 256 MiB.
    const Case cases[] = {{4, 4, 0},          {4, 4, 3},         {4, 4, 12},      {4, 4, 200},
                          {32768, 32768, 32}, {65535, 65535, 8}, {8192, 8193, 32}};
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        // A fresh 3 x 3 image with pixels is built each round, so a fully emptied state can only
        // come from the failed Create and not from an earlier one.
        Image image(3, 3, 8, 9, 1);
        // The capture is cleared before each attempt so that the count of exactly one line refers
        // to this Create alone.
        capture.Clear();
        EXPECT_FALSE(image.Create(c.width, c.height, c.depth, 7, 5));
        EXPECT_EQ(image.GetData(), nullptr);
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetDepth(), 0);
        EXPECT_EQ(image.GetPitch(), 0u);
        EXPECT_EQ(image.GetDataSize(), 0u);
        EXPECT_EQ(capture.CountStartingWith("Fehler: Image.Create Could'nt create Image"), 1u);
    }
}

// Reset drops the pixels, the run list, the size, the depth and the extra value, but the colour
// key 0xF81F survives.
TEST(ImageCreate, ResetKeepsOnlyTheColourKey)
{
    Image image(4, 2, 16, 77, 0xF81F);
    ASSERT_EQ(image.Compress(true), 6u);
    image.Reset();
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetCompressList(), nullptr);
    EXPECT_EQ(image.GetCompressListSize(), 0u);
    EXPECT_EQ(image.GetWidth() | image.GetHeight() | image.GetDepth(), 0);
    EXPECT_EQ(image.GetExtra(), 0u);
    EXPECT_EQ(image.GetColorKey(), 0xF81Fu);
    // GetFaktor gives whole bytes per pixel, so 24 bits give 3; the pixel tests use it as the byte
    // stride.
    EXPECT_EQ(Image::GetFaktor(24), 3u);
}

// Copies are made three ways: by copy constructor, by pointer constructor, and by assignment over
// a 1 x 1 32-bit image. Each copy must end with its own pixel and list blocks holding equal bytes,
// and the same fields.
TEST(ImageCopy, CopiesPixelsFieldsAndTheListIntoANewBlock)
{
    Image source(3, 2, 8, 42, 9);
    source.SetPixel(1, 0, 9);
    source.SetPixel(2, 1, 200);
    ASSERT_GT(source.Compress(true), 0u);

    Image byReference(source);
    Image byPointer(&source);
    Image assigned(1, 1, 32, 0, 0);
    assigned = source;
    for (const Image* copy : {&byReference, &byPointer, &assigned}) {
        EXPECT_EQ(copy->GetWidth(), 3);
        EXPECT_EQ(copy->GetHeight(), 2);
        EXPECT_EQ(copy->GetDepth(), 8);
        EXPECT_EQ(copy->GetExtra(), 42u);
        EXPECT_EQ(copy->GetColorKey(), 9u);
        EXPECT_NE(copy->GetData(), source.GetData());
        EXPECT_EQ(std::memcmp(copy->GetData(), source.GetData(), source.GetDataSize()), 0);
        ASSERT_NE(copy->GetCompressList(), nullptr);
        EXPECT_NE(copy->GetCompressList(), source.GetCompressList());
        ASSERT_EQ(copy->GetCompressListSize(), source.GetCompressListSize());
        EXPECT_EQ(
            std::memcmp(copy->GetCompressListBytes(), source.GetCompressListBytes(), source.GetCompressListSize()), 0);
    }

    // The block addresses are kept so the test can check that self-assignment below keeps both of
    // them rather than freeing and reallocating.
    HGLOBAL list = source.GetCompressList();
    uint8_t* pixels = source.GetData();
    Image& self = source;
    source = self;
    EXPECT_EQ(source.GetCompressList(), list);
    EXPECT_EQ(source.GetData(), pixels);
}

TEST(ImageCopy, AnEmptySourceIsReported)
{
    LogCapture capture;
    // The image is built with pixels and then Reset, so its key 4 stays while its data becomes
    // null.
    Image empty(1, 1, 8, 0, 4);
    empty.Reset();
    Image copy(empty);
    EXPECT_EQ(copy.GetData(), nullptr);
    // Even with no pixels to copy, the copy takes over the source's colour key.
    EXPECT_EQ(copy.GetColorKey(), 4u);
    EXPECT_TRUE(capture.Contains("Fehler: Image::Image( const Image& image ): image.GetData()==NULL!"));
}

// stored is what GetPixel gives back after SetPixel. Depth 8 keeps the low byte (0x1234 gives
// 0x34), 15 and 16 keep the low 16 bits, 24 drops the top byte, and 32 keeps all four. bytes is
// the expected little-endian layout in memory.
TEST(ImagePixels, ValuesAndBytesPerDepth)
{
    struct Case
    {
        uint8_t depth;
        uint32_t value, stored;
        uint8_t bytes[4];
    };
    const Case cases[] = {
        {8, 0x1234, 0x34, {0x34}},
        {15, 0xABCD7C1F, 0x7C1F, {0x1F, 0x7C}},
        {16, 0x1F800, 0xF800, {0x00, 0xF8}},
        {24, 0xAA112233, 0x112233, {0x33, 0x22, 0x11}},
        {32, 0xAA112233, 0xAA112233, {0x33, 0x22, 0x11, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        Image image(3, 2, c.depth, 0, 0);
        image.SetPixel(2, 1, c.value);
        EXPECT_EQ(image.GetPixel(2, 1), c.stored);
        const uint32_t bpp = Image::GetFaktor(c.depth);
        // Pixel (2, 1) in a 3-wide image is pixel number 1 x 3 + 2 = 5, so at 32 bits its bytes
        // start at offset 20.
        EXPECT_EQ(std::memcmp(image.GetData() + (1 * 3 + 2) * bpp, c.bytes, bpp), 0);
        // Outside: nothing read, nothing written.
        image.SetPixel(3, 0, c.value);
        image.SetPixel(0, 2, c.value);
        // x = 3 equals the width and y = 2 equals the height, so both writes above lay just
        // outside and must have changed nothing.
        EXPECT_EQ(image.GetPixel(3, 0), 0u);
        EXPECT_EQ(image.GetPixel(0, 2), 0u);
        // Pixel (2, 1) is the last one in the image, so every byte before its offset must still be
        // zero after the two outside writes.
        for (uint32_t i = 0; i < image.GetDataSize(); ++i)
            if (i < (1 * 3 + 2) * bpp) {
                ASSERT_EQ(image.GetData()[i], 0) << i;
            }
    }
}

// At 4 bits there is no per-pixel access. GetPixel returns 0 and SetPixel leaves the 0xAB byte
// alone, and both log the GetPixel message, hence the count of 2.
TEST(ImagePixels, PackedDepthsHaveNoPixelAccess)
{
    LogCapture capture;
    Image image(8, 1, 4, 0, 0);
    image.GetData()[0] = 0xAB;
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    image.SetPixel(1, 0, 5);
    EXPECT_EQ(image.GetData()[0], 0xAB);
    EXPECT_EQ(capture.CountStartingWith("Fehler: Image.GetPixel Unsupported Format 4."), 2u);
    EXPECT_EQ(Image::GetFaktor(4), 0u);
    EXPECT_TRUE(capture.Contains("Fehler: Image.GetFaktor Unsupported Format 4."));
}

// SetColorKey takes an RGB value and stores it in the depth's native form, and GetColorKeyRGB
// widens it back. At 15 bits, 0x0C0C0C has 12 >> 3 = 1 per channel, giving 0x0421, and back 1 x
// 255 / 31 = 8 per channel, giving 0x080808. At 8 and 4 bits the key is an index: with the palette
// it reads entry 5, (10, 20, 30), as 0x0A141E, and without a palette the index itself is returned.
TEST(ImageColorKey, NativeFormAndBackToRGB)
{
    Palette palette(8);
    ASSERT_TRUE(palette.SetColor(5, 10, 20, 30));
    struct Case
    {
        uint8_t depth;
        uint32_t rgb, native, back;
        const Palette* palette;
    };
    const Case cases[] = {
        {15, 0xFF00FF, 0x7C1F, 0xFF00FF, nullptr},
        {16, 0xFF00FF, 0xF81F, 0xFF00FF, nullptr},
        {16, 0x808080, 0x8410, 0x838183, nullptr}, // widened back: 16 x 255 / 31, 32 x 255 / 63
        {15, 0x0C0C0C, 0x0421, 0x080808, nullptr},
        {24, 0xFF123456, 0xFF123456, 0xFF123456, nullptr},
        {32, 0x00ABCDEF, 0x00ABCDEF, 0x00ABCDEF, nullptr},
        {8, 5, 5, 5, nullptr},
        {8, 5, 5, 0x0A141E, &palette},
        {4, 5, 5, 0x0A141E, &palette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        Image image(2, 2, c.depth, 0, 0);
        image.SetColorKey(c.rgb);
        EXPECT_EQ(image.GetColorKey(), c.native);
        EXPECT_EQ(image.GetColorKeyRGB(c.palette), c.back);
    }
    Image empty(1, 1, 8, 0, 0x1234);
    empty.Reset();
    empty.SetColorKey(0xFFFFFF);
    EXPECT_EQ(empty.GetColorKey(), 0x1234u); // no depth: the key stays
}

// Source pixels are 100 + 10y + x at 16 bits. A sub-image keeps the requested size and the depth,
// but starts with key 0, extra 0 and no run list. Only the part inside the source is copied: for
// example, the 5 x 5 from (1, 1) takes 3 x 2 source pixels and leaves the rest 0.
TEST(ImageSubImage, CutsAtTheEdgesAndStartsZeroed)
{
    Image image(4, 3, 16, 5, 7);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image.SetPixel(x, y, 100 + 10 * y + x);
    ASSERT_GT(image.Compress(true), 0u);

    struct Case
    {
        uint16_t x, y, w, h;
    };
    // The last case has height 0, so the pixel loop has nothing to compare but a sub-image must
    // still come back.
    const Case cases[] = {{1, 1, 2, 2}, {1, 1, 5, 5}, {0, 0, 4, 3}, {3, 2, 1, 1}, {2, 0, 2, 1}, {0, 2, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        std::unique_ptr<Image> sub(image.GetSubImage(c.x, c.y, c.w, c.h));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetWidth(), c.w);
        EXPECT_EQ(sub->GetHeight(), c.h);
        EXPECT_EQ(sub->GetDepth(), 16);
        EXPECT_EQ(sub->GetColorKey(), 0u);
        EXPECT_EQ(sub->GetExtra(), 0u);
        EXPECT_EQ(sub->GetCompressList(), nullptr);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const bool inside = c.x + x < 4 && c.y + y < 3;
                EXPECT_EQ(sub->GetPixel(x, y), inside ? image.GetPixel(c.x + x, c.y + y) : 0u) << x << "," << y;
            }
    }
    // A start at x equal to the width or y equal to the height gives null, and so does a default
    // image with no pixels.
    EXPECT_EQ(image.GetSubImage(4, 0, 1, 1), nullptr);
    EXPECT_EQ(image.GetSubImage(0, 3, 1, 1), nullptr);
    EXPECT_EQ(Image().GetSubImage(0, 0, 1, 1), nullptr);
    // x + w - 1 beyond 65,535 is still cut, not wrapped.
    Image wide(65535, 1, 8, 0, 0);
    wide.SetPixel(65534, 0, 3);
    // The tail is 65535 wide. Its pixel 0 is the source's last pixel, and every pixel past it lies
    // outside the source and stays 0.
    std::unique_ptr<Image> tail(wide.GetSubImage(65534, 0, 65535, 1));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->GetPixel(0, 0), 3u);
    EXPECT_EQ(tail->GetPixel(1, 0), 0u);
    // A sub-image above the cap is refused.
    Image big(2, 2, 32, 0, 0);
    // 65535 x 65535 at 4 bytes per pixel is far beyond the cap, so GetSubImage gives null instead
    // of a partly made image.
    EXPECT_EQ(big.GetSubImage(0, 0, 65535, 65535), nullptr);
}

// At 4 bits the sub-image comes back zero-filled even though every source byte is 0xFF.
TEST(ImageSubImage, PackedDepthsCopyNothing)
{
    Image image(8, 2, 4, 0, 0);
    std::memset(image.GetData(), 0xFF, image.GetDataSize());
    std::unique_ptr<Image> sub(image.GetSubImage(0, 0, 8, 2));
    ASSERT_NE(sub, nullptr);
    for (uint32_t i = 0; i < sub->GetDataSize(); ++i)
        EXPECT_EQ(sub->GetData()[i], 0);
}

} // namespace
