// Building the run list from the colour key, and depth conversion with its failures.

#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using KZ::Graphic::Image;
using KZ::Graphic::Palette;

namespace {

using Bytes = std::string;

// Returns the run-list bytes as a string so that lists can be compared and concatenated, or an
// empty string when there is no list.
Bytes ListOf(const Image& image)
{
    if (!image.GetCompressList())
        return {};
    return Bytes(reinterpret_cast<const char*>(image.GetCompressListBytes()), image.GetCompressListSize());
}

// Returns the pixel bytes as a string, used to prove that building a list or failing a conversion
// leaves the pixels alone.
Bytes PixelsOf(const Image& image)
{
    return Bytes(reinterpret_cast<const char*>(image.GetData()), image.GetDataSize());
}

// One row: runs of (length, key?) from the left.
struct Span
{
    // Number of pixels in the run, taken from the left of the row.
    uint32_t length;
    // True when the run's pixels equal the colour key.
    bool key;
};

struct RowCase
{
    const char* name;
    uint16_t width;
    std::vector<Span> runs;
    // Expected list bytes for a single row. The test image has two identical rows, so the whole
    // list is this string twice.
    Bytes list;
};

// The same row patterns are checked at every depth, so the list depends only on which pixels match
// the key and never on the depth.
TEST(ImageCompress, RowsOfTheRunListAtEveryDepth)
{
    const RowCase cases[] = {
        {"opaque row of 300", 300, {{300, false}}, Bytes("\x01\x00\x00", 3)},
        {"transparent row of 300", 300, {{300, true}}, Bytes("\x01\x00\x80", 3)},
        {"200 opaque, 100 key", 300, {{200, false}, {100, true}}, Bytes("\x03\x00\x7F\x49\xE4", 5)},
        {"key run of 254 in 400", 400, {{73, false}, {254, true}, {73, false}}, Bytes("\x04\x00\x49\xFF\xFF\x49", 6)},
        {"key run of 128 in 400", 400, {{128, true}, {272, false}}, Bytes("\x05\x00\xFF\x81\x7F\x7F\x12", 7)},
        {"opaque run of 128 in 400", 400, {{128, false}, {272, true}}, Bytes("\x05\x00\x7F\x01\xFF\xFF\x92", 7)},
        {"single pixels", 3, {{1, true}, {1, false}, {1, true}}, Bytes("\x03\x00\x81\x01\x81", 5)},
        {"one pixel", 1, {{1, true}}, Bytes("\x01\x00\x80", 3)},
        {"run of 127 and 1", 128, {{127, false}, {1, true}}, Bytes("\x02\x00\x7F\x81", 4)},
    };
    for (uint8_t depth : {8, 15, 16, 24, 32}) {
        for (const RowCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << int(depth));
            // The key is 5. Key pixels get 5 and all others get 6, values that fit every depth
            // tested.
            Image image(c.width, 2, depth, 0, 5);
            uint32_t x = 0;
            for (const Span& run : c.runs)
                for (uint32_t i = 0; i < run.length; ++i, ++x) {
                    image.SetPixel(x, 0, run.key ? 5 : 6);
                    image.SetPixel(x, 1, run.key ? 5 : 6);
                }
            const Bytes before = PixelsOf(image);
            // Compress(false) only measures: it returns the list size but builds no list.
            const uint32_t measured = image.Compress(false);
            EXPECT_EQ(image.GetCompressList(), nullptr);
            EXPECT_EQ(image.GetCompressListSize(), 0u);
            // Compress(true) must build a list of exactly the measured size.
            ASSERT_EQ(image.Compress(true), measured);
            EXPECT_EQ(image.GetCompressListSize(), measured);
            EXPECT_EQ(ListOf(image), c.list + c.list);
            EXPECT_EQ(PixelsOf(image), before);
        }
    }
}

// All four pixels are 0 and the key is 1, so the first list describes one run of pixels that
// differ from the key. Setting pixel 0 to the key splits the row, and the new 4-byte list must
// replace the old one.
TEST(ImageCompress, ReplacesTheOldList)
{
    Image image(4, 1, 8, 0, 1);
    ASSERT_EQ(image.Compress(true), 3u);
    image.SetPixel(0, 0, 1);
    ASSERT_EQ(image.Compress(true), 4u);
    EXPECT_EQ(ListOf(image), Bytes("\x02\x00\x81\x03", 4));
    Image empty;
    // An image without pixels gives size 0 and no list.
    EXPECT_EQ(empty.Compress(true), 0u);
    EXPECT_EQ(empty.GetCompressList(), nullptr);
}

Palette TestPalette()
{
    // Entry 3 is (255, 128, 8) and entry 4 is (0, 0, 255); the other entries are left unset.
    Palette palette(16);
    palette.SetColor(3, 255, 128, 8);
    palette.SetColor(4, 0, 0, 255);
    return palette;
}

// One pixel and the key per supported pair.
struct ConvertCase
{
    // Source and target depth.
    uint8_t from, to;
    // One pixel value and the colour key in the source depth.
    uint32_t pixel, key;
    // Expected pixel and key after conversion.
    uint32_t pixelOut, keyOut;
};

// Conversion narrows or widens each channel. At 8 to 16, entry 3 (255, 128, 8) becomes 31, 32 and
// 1, so 31 << 11 | 32 << 5 | 1 = 0xFC01. At 16 to 24, 0xFFFF gives 31 << 3 = 0xF8 and 63 << 2 =
// 0xFC. At 15 to 32, 16 of 31 widens to 16 x 255 / 31 = 0x83.
TEST(ImageConvert, EverySupportedPair)
{
    const Palette palette = TestPalette();
    const ConvertCase cases[] = {
        {8, 15, 3, 4, 0x7E01, 0x001F},
        {8, 16, 3, 4, 0xFC01, 0x001F},
        {8, 24, 3, 4, 0xFF8008, 0x0000FF},
        {8, 32, 3, 0x104, 0xFF8008, 0x0000FF}, // the key index is the low byte
        {15, 16, 0x03E0, 0x7FFF, 0x07E0, 0xFFFF},
        {15, 16, 0x4210, 0x0421, 0x8430, 0x0841}, // green 16 of 31 becomes 33 of 63
        {15, 24, 0x7C1F, 0x7C1F, 0xFF00FF, 0xFF00FF},
        {15, 32, 0x4210, 0x03E0, 0x838383, 0x00FF00},
        {16, 15, 0xFFFF, 0xF81F, 0x7FFF, 0x7C1F},
        {16, 15, 0x07E0, 0x0020, 0x03E0, 0x0000},
        {16, 24, 0xFFFF, 0xF81F, 0xF8FCF8, 0xF800F8},
        {24, 15, 0xFF8008, 0x0000FF, 0x7E01, 0x001F},
        {24, 16, 0xFF8008, 0x0000FF, 0xFC01, 0x001F},
        {24, 32, 0x123456, 0xAB123456, 0x123456, 0xAB123456},
        {32, 15, 0xAAFF8008, 0x0000FF, 0x7E01, 0x001F},
        {32, 16, 0xAAFF8008, 0xFF0000FF, 0xFC01, 0x001F},
        {32, 24, 0xAA123456, 0xAB000001, 0x123456, 0xAB000001},
    };
    LogCapture capture;
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " to " << int(c.to));
        // Extra is 77 and the key is also written at (0, 0), so the list holds a key run before
        // conversion.
        Image image(3, 2, c.from, 77, c.key);
        image.SetPixel(1, 1, c.pixel);
        image.SetPixel(0, 0, c.key);
        ASSERT_GT(image.Compress(true), 0u);
        const HGLOBAL list = image.GetCompressList();
        const Bytes listBytes = ListOf(image);

        ASSERT_TRUE(image.Convert(c.to, &palette));
        EXPECT_EQ(image.GetDepth(), c.to);
        EXPECT_EQ(image.GetWidth(), 3);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(image.GetPixel(1, 1), c.pixelOut);
        EXPECT_EQ(image.GetColorKey(), c.keyOut);
        // Converting from 8 bits resets extra to 0, and every other source depth keeps 77.
        EXPECT_EQ(image.GetExtra(), c.from == 8 ? 0u : 77u);
        // The run list is kept as the same block with the same bytes; Convert does not rebuild it.
        EXPECT_EQ(image.GetCompressList(), list);
        EXPECT_EQ(ListOf(image), listBytes);
        // Pixel (1, 1) is number 4 in a 3-wide image, so at 4 bytes it starts at 16 and its fourth
        // byte is at 19, which must be written as 0.
        if (c.to == 32) {
            EXPECT_EQ(image.GetData()[4 * 4 + 3], 0); // the fourth byte of pixel (1, 1)
        }
    }
    // No successful conversion may log anything.
    EXPECT_TRUE(capture.Lines().empty());
}

// Each failing conversion logs exactly one line and leaves the depth, key, extra, pixels and list
// unchanged. From 8 bits, a missing palette is reported before the target is looked at, so 8 to 4
// without a palette gives the palette message.
TEST(ImageConvert, FailuresLogOnceAndChangeNothing)
{
    const Palette palette = TestPalette();
    struct Case
    {
        uint8_t from, to;
        bool withPalette;
        const char* text;
    };
    const Case cases[] = {
        {8, 16, false, "Fehler: Image.Convert No Palette (8 to 16)."},
        {8, 4, false, "Fehler: Image.Convert No Palette (8 to 4)."},
        {8, 4, true, "Fehler: Image.Convert Baustelle (8 to 4)."},
        {16, 32, true, "Fehler: Image.Convert Baustelle (16 to 32)."},
        {16, 8, true, "Fehler: Image.Convert Baustelle (16 to 8)."},
        {24, 8, true, "Fehler: Image.Convert Baustelle (24 to 8)."},
        {32, 1, true, "Fehler: Image.Convert Baustelle (32 to 1)."},
        {15, 8, true, "Fehler: Image.Convert Baustelle (15 to 8)."},
        {15, 4, true, "Fehler: Image.Convert Unsupported Format 15."},
        {4, 8, true, "Fehler: Image.Convert Unsupported Format 4."},
        {1, 32, true, "Fehler: Image.Convert Unsupported Format 1."},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Image image(5, 2, c.from, 9, 3);
        for (uint32_t i = 0; i < image.GetDataSize(); ++i)
            image.GetData()[i] = uint8_t(i * 31 + 1);
        // A run list is built only for depths of 8 and up, so that at those depths the list is
        // also shown to survive.
        if (c.from >= 8) {
            ASSERT_GT(image.Compress(true), 0u);
        }
        const Bytes pixels = PixelsOf(image);
        const HGLOBAL list = image.GetCompressList();
        const Bytes listBytes = ListOf(image);
        capture.Clear();

        EXPECT_FALSE(image.Convert(c.to, c.withPalette ? &palette : nullptr));
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.text);
        EXPECT_EQ(image.GetDepth(), c.from);
        EXPECT_EQ(image.GetColorKey(), 3u);
        EXPECT_EQ(image.GetExtra(), 9u);
        EXPECT_EQ(PixelsOf(image), pixels);
        EXPECT_EQ(image.GetCompressList(), list);
        EXPECT_EQ(ListOf(image), listBytes);
    }

    // Converting to the same depth also fails, but it logs nothing.
    capture.Clear();
    Image same(2, 2, 16, 0, 0);
    EXPECT_FALSE(same.Convert(16, nullptr));
    EXPECT_EQ(same.GetDepth(), 16);
    EXPECT_TRUE(capture.Lines().empty());
}

// The palette has only 2 entries. Index 1 is white and reads as 0xFFFFFF, and index 200 lies
// beyond the table and converts to 0.
TEST(ImageConvert, PaletteIndicesBeyondTheTableReadBlack)
{
    Palette small(2);
    small.SetColor(1, 255, 255, 255);
    Image image(3, 1, 8, 0, 0);
    image.SetPixel(0, 0, 1);
    image.SetPixel(1, 0, 200);
    ASSERT_TRUE(image.Convert(24, &small));
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(1, 0), 0u);
}

} // namespace
