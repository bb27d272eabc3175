// TGA reading: files written by ImageMagick (tools/make-tga-fixtures) at 8, 24 and 32
// bits, bottom-up and top-down, with and without an image ID, and hand-made hostile ones.

#include "graphic/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

using KZ::Graphic::Image;

namespace {

// A build-time directory prefix; file names are appended to it directly.
const std::string kFixtures = KZ_TGA_FIXTURES;

// The same formulas as tools/make-tga-fixtures.
uint32_t Red(int x)
{
    return 40 * x + 17;
}
uint32_t Green(int y)
{
    return 60 * y + 3;
}
uint32_t Blue(int x, int y)
{
    return (37 * x + 91 * y) & 0xFF;
}
uint32_t Alpha(int x, int y)
{
    return 255 - 30 * x - 50 * y;
}
// The four colours the indexed fixture cycles through, chosen by (x + 2y) % 4.
const uint32_t kMapped[4] = {0xC80A1E, 0x0596FA, 0x5A5A5A, 0xFFFF00};

// Both row orders and both ID variants must load as the same 5 x 3 top-down image with key 0. From
// the top byte down a pixel reads alpha, red, green, blue, with alpha present only at 32 bits.
TEST(ImageTGA, ReadsFilesWrittenByImageMagick)
{
    struct Case
    {
        const char* file;
        uint8_t depth;
    };
    const Case cases[] = {{"rgb24_bottomup.tga", 24},
                          {"rgb24_topdown_id.tga", 24},
                          {"rgba32_bottomup_id.tga", 32},
                          {"rgba32_topdown.tga", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image image;
        ASSERT_TRUE(image.LoadTGA((kFixtures + c.file).c_str()));
        ASSERT_EQ(image.GetDepth(), c.depth);
        ASSERT_EQ(image.GetWidth(), 5);
        ASSERT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.GetColorKey(), 0u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                uint32_t expected = Red(x) << 16 | Green(y) << 8 | Blue(x, y);
                if (c.depth == 32)
                    expected |= Alpha(x, y) << 24;
                EXPECT_EQ(image.GetPixel(x, y), expected) << x << "," << y;
            }
    }
}

// The loaded image keeps the indices, so the test finds the colour map in the raw bytes itself.
// The map sits after the 18-byte header and the ID whose length is byte 0, and the entry count is
// in bytes 5 and 6, low byte first.
TEST(ImageTGA, SkipsTheColourMapOfAnIndexedFile)
{
    const std::string path = kFixtures + "mapped8_bottomup.tga";
    std::string bytes;
    ASSERT_TRUE(ReadBytes(path, bytes));
    ASSERT_GE(bytes.size(), 18u);
    ASSERT_EQ(bytes[1], 1);  // colour map present
    ASSERT_EQ(bytes[7], 24); // entries of three bytes
    const size_t map = 18 + uint8_t(bytes[0]);
    const int entries = uint8_t(bytes[5]) | uint8_t(bytes[6]) << 8;

    Image image;
    ASSERT_TRUE(image.LoadTGA(path.c_str()));
    ASSERT_EQ(image.GetDepth(), 8);
    ASSERT_EQ(image.GetWidth(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t index = image.GetPixel(x, y);
            ASSERT_LT(int(index), entries);
            const size_t e = map + 3 * index; // blue, green, red
            const uint32_t colour = uint8_t(bytes[e + 2]) << 16 | uint8_t(bytes[e + 1]) << 8 | uint8_t(bytes[e]);
            EXPECT_EQ(colour, kMapped[(x + 2 * y) % 4]) << x << "," << y;
        }
}

// An 18-byte header with only the type, width, height, depth and descriptor set; the ID length and
// colour map fields stay zero.
std::string Header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor)
{
    std::string h(18, '\0');
    h[2] = char(type);
    h[12] = char(width & 0xFF);
    h[13] = char(width >> 8);
    h[14] = char(height & 0xFF);
    h[15] = char(height >> 8);
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
}

// Descriptor 0 means bottom row first, and each 16-bit word is stored low byte first, so bytes 34
// 12 read as 0x1234 in row 1. For both 15 and 16 the depth must come back unchanged.
TEST(ImageTGA, SixteenBitsStayDepth16AndFifteenStay15)
{
    ScratchDir dir;
    for (uint8_t depth : {15, 16}) {
        SCOPED_TRACE(int(depth));
        // Bottom row first: 0x1234 0x5678 is the bottom row.
        ASSERT_TRUE(
            WriteBytes(dir / "w.tga", Header(2, 2, 2, depth, 0) + std::string("\x34\x12\x78\x56\xBC\x9A\xF0\xDE", 8)));
        Image image;
        ASSERT_TRUE(image.LoadTGA((dir / "w.tga").c_str()));
        EXPECT_EQ(image.GetDepth(), depth);
        EXPECT_EQ(image.GetPixel(0, 1), 0x1234u);
        EXPECT_EQ(image.GetPixel(1, 1), 0x5678u);
        EXPECT_EQ(image.GetPixel(0, 0), 0x9ABCu);
        EXPECT_EQ(image.GetPixel(1, 0), 0xDEF0u);
    }
}

TEST(ImageTGA, RefusesTypesOtherThanUncompressedAndOtherDepths)
{
    ScratchDir dir;
    struct Case
    {
        const char* name;
        std::string path;
    };
    ASSERT_TRUE(WriteBytes(dir / "d200.tga", Header(2, 2, 2, 200, 0) + std::string(64, 'x')));
    ASSERT_TRUE(WriteBytes(dir / "d1.tga", Header(3, 8, 1, 1, 0) + "x"));
    // 32768 x 32768 x 4 bytes is 2^32, which is 0 in 32-bit arithmetic.
    ASSERT_TRUE(WriteBytes(dir / "wrap.tga", Header(2, 32768, 32768, 32, 0)));
    ASSERT_TRUE(WriteBytes(dir / "rle10.tga", Header(10, 1, 1, 24, 0) + std::string("\x80\x01\x02\x03", 4)));
    ASSERT_TRUE(WriteBytes(dir / "rle9.tga", Header(9, 1, 1, 8, 0) + std::string("\x80\x01", 2)));
    ASSERT_TRUE(WriteBytes(dir / "rle11.tga", Header(11, 1, 1, 8, 0) + std::string("\x80\x01", 2)));
    // ImageMagick files whose type byte names no uncompressed image.
    std::string rgb;
    ASSERT_TRUE(ReadBytes(kFixtures + "rgb24_bottomup.tga", rgb));
    ASSERT_EQ(rgb[2], 2);
    for (uint8_t type : {0, 32, 33})
        ASSERT_TRUE(WriteBytes(dir / ("t" + std::to_string(type) + ".tga"), rgb.replace(2, 1, 1, char(type))));
    const Case cases[] = {
        {"ImageMagick RLE", kFixtures + "rgb24_rle.tga"},
        {"type 0", dir / "t0.tga"},
        {"type 32", dir / "t32.tga"},
        {"type 33", dir / "t33.tga"},
        {"type 10", dir / "rle10.tga"},
        {"type 9", dir / "rle9.tga"},
        {"type 11", dir / "rle11.tga"},
        {"depth 200", dir / "d200.tga"},
        {"depth 1", dir / "d1.tga"},
        {"wrapping size", dir / "wrap.tga"},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        // The image is 2 x 2 before each load, so null data after a refused file shows the old
        // pixels were dropped; a missing file instead leaves the image as it was.
        Image image(2, 2, 8, 0, 3);
        EXPECT_FALSE(image.LoadTGA(c.path.c_str()));
        EXPECT_EQ(image.GetData(), nullptr);
        const auto lines = capture.Lines();
        // Exactly one log line per refused file, naming the path.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Fehler: Image.LoadTGA Could'nt load " + c.path + ".");
    }
    capture.Clear();
    Image image(2, 2, 8, 0, 3);
    EXPECT_FALSE(image.LoadTGA((dir / "none.tga").c_str()));
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadTGA Could'nt load " + (dir / "none.tga") + "."));
    EXPECT_EQ(image.GetWidth(), 2); // nothing was read: the image stays
}

// Zeroing bytes 12 and 13 sets the width to 0. The load succeeds with no pixel memory, takes
// height and depth from the header, and logs nothing.
TEST(ImageTGA, AZeroWidthFileIsAnEmptyImage)
{
    ScratchDir dir;
    std::string bytes;
    ASSERT_TRUE(ReadBytes(kFixtures + "rgb24_bottomup.tga", bytes));
    bytes.replace(12, 2, 2, '\0');
    ASSERT_TRUE(WriteBytes(dir / "empty.tga", bytes));
    LogCapture capture;
    Image image(2, 2, 8, 0, 3);
    ASSERT_TRUE(image.LoadTGA((dir / "empty.tga").c_str()));
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetDepth(), 24);
    EXPECT_TRUE(capture.Lines().empty());
}

// Descriptor 0x20 means top row first, and byte 0 set to 3 makes 'abc' an ID to skip. Each pixel
// is stored blue, green, red, so 01 02 03 reads as 0x030201. The 8 bytes fill row 0 and the first
// two bytes of row 1, and the rest stays zero.
TEST(ImageTGA, ShortFilesLeaveZeros)
{
    ScratchDir dir;
    // Top-down, an ID of 3 bytes, then only the first row and a half.
    ASSERT_TRUE(WriteBytes(dir / "short.tga", Header(2, 2, 2, 24, 0x20).replace(0, 1, 1, '\x03') + "abc" +
                                                  std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)));
    Image image;
    ASSERT_TRUE(image.LoadTGA((dir / "short.tga").c_str()));
    EXPECT_EQ(image.GetPixel(0, 0), 0x030201u);
    EXPECT_EQ(image.GetPixel(1, 0), 0x060504u);
    EXPECT_EQ(image.GetPixel(0, 1), 0x000807u);
    EXPECT_EQ(image.GetPixel(1, 1), 0u);
}

} // namespace
