/*
 * Checks ImageData: how CreateData sizes rows, pitch and palette for each pixel format, how owned
 * memory differs from attached memory, deep copies, pixel addressing and reads, the process exit
 * on impossible sizes, and conversions through ConvertTo, ConvertInto and ConvertSelfTo. Pixels
 * are written with StorePixel and compared as hex text. LogCapture holds the log lines, so each
 * test can require the exact messages that a failure or a palette lookup produces. In these tests
 * a conversion takes the target format, a key flag as its third argument, the key and a rectangle,
 * and a zero rectangle converts the whole image.
 */
#include "graphic/ImageData.h"
#include "tests/support/GraphicTestUtil.h"
#include "tests/support/LogCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace KZ::Graphic;

namespace {

// Two uppercase hex digits per byte in memory order, as the expected strings show; count must not
// pass the data size.
std::string Bytes(const ImageData& image, int64_t count)
{
    return HexText(image.GetData(), size_t(count));
}

TEST(ImageDataTest, NewObjectIsEmpty)
{
    ImageData image;
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetWidth() | image.GetHeight() | image.GetPitch() | image.GetFormat(), 0);
    EXPECT_EQ(image.GetColorKey(), 0u);
    EXPECT_EQ(image.HasColorKey(), 0);
    EXPECT_EQ(image.GetOwnsData(), 0);
    EXPECT_FALSE(image.HasPalette());
    EXPECT_EQ(image.GetPalette().GetData(), nullptr);
    EXPECT_EQ(image.GetDataSize(), 0);
    EXPECT_EQ(image.GetPixel(0, 0), 0u); // no memory to read
}

// Row bytes are width x bits rounded up to whole bytes: Indexed4 at width 5 is 20 bits, or 3
// bytes, and Indexed1 at width 9 is 2. A pitch of 0 becomes the row bytes, while a larger pitch is
// kept, as RGB888 keeps 12 over 9. Indexed formats get 2^bits black entries.
TEST(ImageDataTest, CreateDataSizesRowsAndPalettesByFormat)
{
    struct Case
    {
        int32_t format, width, pitch;
        int32_t rowBytes, wantPitch, bits;
        uint32_t paletteCount;
    };
    const Case cases[] = {
        {Indexed8, 5, 0, 5, 5, 8, 256}, {Indexed4, 5, 0, 3, 3, 4, 16}, {Indexed1, 9, 0, 2, 2, 1, 2},
        {Indexed2, 7, 0, 0, 0, 2, 4},   {RGB565, 3, 0, 6, 6, 16, 0},   {RGB888, 3, 12, 9, 12, 24, 0},
        {ARGB8888, 2, 0, 8, 8, 32, 0},  {RGB555, 4, 0, 8, 8, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ImageData image;
        // Key, flag and palette are set first: CreateData must keep the key and flag but replace
        // the 7-entry palette.
        image.SetColorKey(0x123456);
        image.SetHasColorKey(1);
        image.SetPalette(Palette(7));
        EXPECT_TRUE(image.CreateData(c.width, 3, c.format, c.pitch));
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_EQ(image.GetRowBytes(), c.rowBytes);
        EXPECT_EQ(image.GetPitch(), c.wantPitch);
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits);
        EXPECT_EQ(image.GetPackedSize(), int64_t(c.rowBytes) * 3);
        EXPECT_EQ(image.GetDataSize(), int64_t(c.wantPitch) * 3);
        EXPECT_EQ(image.GetOwnsData(), 1);
        EXPECT_EQ(image.GetPalette().GetCount(), c.paletteCount);
        if (c.paletteCount > 0) {
            EXPECT_TRUE(image.GetPalette() == Palette(c.paletteCount)); // black entries
        }
        EXPECT_EQ(image.GetColorKey(), 0x123456u); // the key is left alone
        EXPECT_EQ(image.HasColorKey(), 1);
        if (c.wantPitch == 0) {
            EXPECT_EQ(image.GetData(), nullptr); // nothing to allocate, and no failure
        } else {
            ASSERT_NE(image.GetData(), nullptr);
            // Fresh memory is zeroed, giving two '0' digits per byte.
            EXPECT_EQ(Bytes(image, image.GetDataSize()), std::string(size_t(image.GetDataSize()) * 2, '0'));
        }
    }
}

// Attaching takes the caller's pointer and pitch but not ownership, and leaves palette and key
// alone; a pitch of 0 becomes 4 x 3 = 12 for RGB888.
TEST(ImageDataTest, AttachedMemoryStaysTheCallers)
{
    uint8_t buffer[32];
    std::memset(buffer, 0x77, sizeof buffer);
    ImageData image;
    image.CreateData(2, 2, Indexed8, 0);
    image.GetPalette().SetColor(1, 9, 9, 9);
    image.SetColorKey(5);
    image.AttachData(3, 2, 16, RGB565, buffer);
    EXPECT_EQ(image.GetData(), buffer);
    EXPECT_EQ(image.GetOwnsData(), 0);
    EXPECT_EQ(image.GetPitch(), 16);
    EXPECT_EQ(image.GetRowBytes(), 6);
    EXPECT_EQ(image.GetPalette().Red(1), 9); // palette and key kept
    EXPECT_EQ(image.GetColorKey(), 5u);
    image.AttachData(4, 2, 0, RGB888, buffer);
    EXPECT_EQ(image.GetPitch(), 12);
    // Re-creating or destroying must not free the caller's (stack) memory.
    image.CreateData(1, 1, RGB565, 0);
    EXPECT_NE(image.GetData(), buffer);
    image.AttachData(4, 2, 0, RGB888, buffer);
    // The last byte is still 0x77, which shows no zero fill or write reached the caller's buffer.
    EXPECT_EQ(buffer[31], 0x77);
}

// The source rows are 10 bytes apart and the copy's are 4. Row 1 starts at rows[10], which holds
// 11, so the copy's fifth byte is 0B.
TEST(ImageDataTest, CopiesAreDeepWithTheTightPitch)
{
    uint8_t rows[2 * 10];
    for (int i = 0; i < 20; ++i)
        rows[i] = uint8_t(i + 1);
    ImageData source;
    source.AttachData(4, 2, 10, Indexed8, rows);
    source.SetPalette(Palette(3));
    source.GetPalette().SetColor(2, 1, 2, 3);
    source.SetColorKey(0xABCDEF);
    source.SetHasColorKey(1);

    ImageData copy(source);
    EXPECT_NE(copy.GetData(), rows);
    EXPECT_EQ(copy.GetOwnsData(), 1);
    EXPECT_EQ(copy.GetPitch(), 4);
    EXPECT_EQ(Bytes(copy, 8), "010203040B0C0D0E");
    EXPECT_TRUE(copy.GetPalette() == source.GetPalette());
    EXPECT_EQ(copy.GetColorKey(), 0xABCDEFu);
    EXPECT_EQ(copy.HasColorKey(), 1);

    ImageData assigned;
    assigned.CreateData(9, 9, ARGB8888, 0);
    assigned = source;
    EXPECT_EQ(assigned.GetFormat(), Indexed8);
    EXPECT_EQ(assigned.GetWidth(), 4);
    EXPECT_EQ(Bytes(assigned, 8), "010203040B0C0D0E");
    uint8_t* before = assigned.GetData();
    // Self-assignment must keep the same buffer and bytes.
    assigned = assigned;
    EXPECT_EQ(assigned.GetData(), before);
    EXPECT_EQ(Bytes(assigned, 8), "010203040B0C0D0E");
    rows[0] = 0x99;
    EXPECT_EQ(copy.GetData()[0], 0x01);

    ImageData empty;
    ImageData emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
}

// With a pitch of 16, row 2 starts at 32 and pixel (4, 2) at 32 + 4 x 3 = 44; any row or column
// outside the image gives the first byte. Packed formats address the byte holding the pixel:
// Indexed4 (3, 1) is row 1 at 3 plus byte 1, and Indexed1 at width 17 has 3-byte rows, with pixel
// 9 in byte 1.
TEST(ImageDataTest, PixelAddressingFallsBackToTheFirstByte)
{
    ImageData image;
    image.CreateData(5, 3, RGB888, 16);
    uint8_t* d = image.GetData();
    EXPECT_EQ(image.GetRow(2), d + 32);
    EXPECT_EQ(image.GetRow(3), d);
    EXPECT_EQ(image.GetRow(-1), d);
    EXPECT_EQ(image.GetPixelPtr(4, 2), d + 32 + 12);
    EXPECT_EQ(image.GetPixelPtr(5, 0), d);
    EXPECT_EQ(image.GetPixelPtr(0, -1), d);

    ImageData nibbles;
    nibbles.CreateData(5, 2, Indexed4, 0);
    EXPECT_EQ(nibbles.GetPixelPtr(3, 1), nibbles.GetData() + 3 + 1);
    ImageData bits;
    bits.CreateData(17, 2, Indexed1, 0);
    EXPECT_EQ(bits.GetPixelPtr(9, 1), bits.GetData() + 3 + 1);
}

// GetPixel returns the stored value as is, and GetPixelARGB widens each channel. For ARGB1555
// 0xC631, bit 15 gives alpha FF and the five-bit 17 comes out as 0x8B, which is 17 x 255 / 31
// rounded down. ARGB4444 repeats each nibble, so 0x8421 gives 88 44 22 11.
TEST(ImageDataTest, PixelValuesRawAndAsARGB)
{
    struct Case
    {
        int32_t format;
        uint32_t stored, raw, argb;
    };
    const Case cases[] = {
        {ARGB1555, 0x7FFF, 0x7FFF, 0x00FFFFFF},         {ARGB1555, 0xC631, 0xC631, 0xFF8B8B8B},
        {RGB555, 0x7FFF, 0x7FFF, 0xFFFFFFFF},           {RGB555, 0x8421, 0x8421, 0xFF080808}, // bit 15 ignored
        {RGB565, 0xF800, 0xF800, 0xFFFF0000},           {RGB565, 0x07E0, 0x07E0, 0xFF00FF00},
        {ARGB4444, 0x8421, 0x8421, 0x88442211},         {RGB888, 0x123456, 0x123456, 0xFF123456},
        {XRGB8888, 0x00123456, 0x00123456, 0xFF123456}, {ARGB8888, 0x12345678, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.stored);
        ImageData image;
        image.CreateData(3, 2, c.format, 0);
        StorePixel(image, 2, 1, c.stored);
        EXPECT_EQ(image.GetPixel(2, 1), c.raw);
        EXPECT_EQ(image.GetPixelARGB(2, 1), c.argb);
        EXPECT_EQ(image.GetPixel(0, 0), 0u);
    }

    // Indexed8 and Alpha8 go through the palette.
    LogCapture capture;
    for (int32_t format : {Indexed8, Alpha8}) {
        ImageData image;
        image.CreateData(2, 1, format, 0);
        image.SetPalette(Palette(4));
        image.GetPalette().SetColor(3, 0x10, 0x20, 0x30);
        image.GetData()[1] = 3;
        EXPECT_EQ(image.GetPixel(1, 0), 3u);
        EXPECT_EQ(image.GetPixelARGB(1, 0), 0xFF102030u);
        image.GetData()[1] = 4; // beyond the palette: black, with the palette's own lines
        EXPECT_EQ(image.GetPixelARGB(1, 0), 0xFF000000u);
    }
    EXPECT_EQ(capture.Lines().size(), 6u);

    capture.Clear();
    // Formats that GetPixel cannot read give 0 from both calls and one line each. Both lines name
    // GetPixel and the format number: 11, 12, 13 and 0 here.
    for (int32_t format : {Indexed4, Indexed1, Indexed2, PixelFormatNone}) {
        ImageData image;
        image.CreateData(8, 1, format, 0);
        EXPECT_EQ(image.GetPixel(0, 0), 0u);
        EXPECT_EQ(image.GetPixelARGB(0, 0), 0u);
    }
    const std::vector<std::string> expected = {
        "ImageData::GetPixel unsupported format 11", "ImageData::GetPixel unsupported format 11",
        "ImageData::GetPixel unsupported format 12", "ImageData::GetPixel unsupported format 12",
        "ImageData::GetPixel unsupported format 13", "ImageData::GetPixel unsupported format 13",
        "ImageData::GetPixel unsupported format 0",  "ImageData::GetPixel unsupported format 0",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

// A size past the address space counts as the allocator failing: the process ends, it is
// never handed a short buffer.
TEST(ImageDataDeathTest, OversizedBuffersEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 0x7FFFFFF0 squared is about 4.6 x 10^18 bytes; CreateData must end the process with
    // ERROR_NOT_ENOUGH_MEMORY rather than return.
    EXPECT_EXIT(
        {
            ImageData image;
            image.CreateData(0x7FFFFFF0, 0x7FFFFFF0, Indexed8, 0);
        },
        testing::ExitedWithCode(ERROR_NOT_ENOUGH_MEMORY), "");
    // 0x7FFFFFFF x 4 is 8,589,934,588 bytes.
    EXPECT_EXIT(
        {
            ImageData image;
            image.CreateData(0x7FFFFFFF, 1, ARGB8888, 0); // the row itself does not fit 32 bits
        },
        testing::ExitedWithCode(ERROR_NOT_ENOUGH_MEMORY), "");
}

// 256 x 128 is 0x8000 pixels, so each 15-bit value sits once at (v % 256, v / 256): 0x1234 is at
// (0x34, 0x12).
std::unique_ptr<ImageData> All555Words()
{
    auto image = std::make_unique<ImageData>();
    image->CreateData(256, 128, RGB555, 0);
    for (uint32_t v = 0; v < 0x8000; ++v)
        StorePixel(*image, int32_t(v % 256), int32_t(v / 256), v);
    return image;
}

// Every value stays below 0x8000, so bit 15 is 0 throughout and each word must come back unchanged
// through either wider format.
TEST(ImageDataTest, Every555WordSurvivesTheRoundTripsThrough888And565)
{
    auto words = All555Words();
    for (int32_t middle : {RGB888, RGB565}) {
        SCOPED_TRACE(middle);
        // A third argument of 0 means no key, and a zero rectangle converts the whole image, as
        // the equal data sizes below confirm.
        std::unique_ptr<ImageData> wide(words->ConvertTo(middle, 0, 0, 0, 0, 0, 0, 0));
        ASSERT_NE(wide, nullptr);
        std::unique_ptr<ImageData> back(wide->ConvertTo(RGB555, 0, 0, 0, 0, 0, 0, 0));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetDataSize(), words->GetDataSize());
        for (uint32_t v = 0; v < 0x8000; ++v)
            ASSERT_EQ(back->GetPixel(int32_t(v % 256), int32_t(v / 256)), v) << std::hex << v;
    }
}

TEST(ImageDataTest, ConvertToCopiesSameFormatsAndReportsFailures)
{
    ImageData source;
    source.CreateData(3, 2, ARGB8888, 0);
    StorePixel(source, 1, 1, 0x80108040);
    StorePixel(source, 2, 1, 0x7F000001);

    // Same format without a key: the rectangle unchanged, alpha format or not.
    std::unique_ptr<ImageData> copy(source.ConvertTo(ARGB8888, 0, 0, 0x108040, 1, 1, 2, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPitch(), 12);
    // The two source pixels 0x80108040 and 0x7F000001, each low byte first.
    EXPECT_EQ(Bytes(*copy, 8), "408010800100007F");
    // With a key the alpha format goes through its keyed row.
    std::unique_ptr<ImageData> keyed(source.ConvertTo(ARGB8888, 0, 1, 0x108040, 1, 1, 2, 1));
    ASSERT_NE(keyed, nullptr);
    // Pixel 0x80108040 has the key colour 0x108040, so its alpha byte turns 00; 0x7F000001 does
    // not match and stays.
    EXPECT_EQ(Bytes(*keyed, 8), "408010000100007F");

    // A key means nothing to a format without alpha: a plain copy, not a missing pair.
    ImageData rgb;
    rgb.CreateData(2, 1, RGB565, 0);
    StorePixel(rgb, 0, 0, 0x1408);
    std::unique_ptr<ImageData> plain(rgb.ConvertTo(RGB565, 0, 1, 0x108040, 0, 0, 0, 0));
    ASSERT_NE(plain, nullptr);
    // 0x1408 low byte first, then the untouched second pixel.
    EXPECT_EQ(Bytes(*plain, 4), "08140000");

    // Each failed call leaves two lines: the detail, then ConvertTo's own. The log names formats
    // by number: ARGB4444 as 9, RGB555 as 3, ARGB8888 as 7 and RGB565 as 4.
    LogCapture capture;
    ImageData argb4444;
    argb4444.CreateData(2, 1, ARGB4444, 0);
    EXPECT_EQ(argb4444.ConvertTo(RGB555, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(source.ConvertTo(RGB565, 0, 0, 0, 2, 0, 2, 1), nullptr); // past the right edge
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ImageData::ConvertInto missing conversion code from 9 to 3");
    EXPECT_EQ(lines[1], "ImageData::ConvertTo Unsupported Conversion 9 to 3.");
    EXPECT_EQ(lines[3], "ImageData::ConvertTo Unsupported Conversion 7 to 4.");
}

// Rectangles that reach past the source, even by the whole int range, fail before a
// result is made; ConvertSelfTo leaves the object as it was.
TEST(ImageDataTest, ConvertToAndSelfToRefuseRectanglesBeforeMakingTheResult)
{
    struct Case
    {
        const char* name;
        int32_t format, x, y, w, h;
    };
    const Case cases[] = {
        {"widest row", ARGB8888, 0, 0, INT32_MAX, 1},
        {"widest row, same format", RGB888, 0, 0, INT32_MAX, 1},
        {"tallest column", RGB565, 0, 0, 1, INT32_MAX},
        {"widest and tallest", XRGB8888, 0, 0, INT32_MAX, INT32_MAX},
        {"start at the largest x", ARGB8888, INT32_MAX, 0, 1, 1},
        {"start at the smallest y", RGB565, 0, INT32_MIN, 1, 1},
        {"negative width", ARGB8888, 0, 0, -1, 1},
        {"smallest height", RGB565, 0, 0, 1, INT32_MIN},
    };
    ImageData source;
    source.CreateData(6, 3, RGB888, 0);
    StorePixel(source, 0, 0, 0x123456);
    uint8_t* const pixels = source.GetData();
    LogCapture capture;
    // Every case must log the rectangle line and then the unsupported line, and make nothing. The
    // failed ConvertSelfTo must not even take its key 0x10, which the log prints as (1,10).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rectangle = "ImageData::ConvertInto rectangle (" + std::to_string(c.x) + "," +
                                      std::to_string(c.y) + "," + std::to_string(c.w) + "," + std::to_string(c.h) +
                                      ") outside source 6x3";
        capture.Clear();
        EXPECT_EQ(source.ConvertTo(c.format, 0, 0, 0, c.x, c.y, c.w, c.h), nullptr);
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{rectangle, "ImageData::ConvertTo Unsupported Conversion 5 to " +
                                                           std::to_string(c.format) + "."}));
        if (c.format == RGB888)
            continue; // ConvertSelfTo to its own format has nothing to do
        capture.Clear();
        EXPECT_FALSE(source.ConvertSelfTo(c.format, 0, 1, 0x10, c.x, c.y, c.w, c.h));
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{rectangle, "ImageData::ConvertSelfTo Unsupported Conversion 5 to " +
                                                           std::to_string(c.format) + " (1,10)."}));
        EXPECT_EQ(source.GetData(), pixels);
        EXPECT_EQ(source.GetFormat(), RGB888);
        EXPECT_EQ(source.GetWidth(), 6);
        EXPECT_EQ(source.GetHeight(), 3);
        EXPECT_EQ(source.GetPitch(), 18);
        EXPECT_EQ(source.GetColorKey(), 0u);
        EXPECT_EQ(source.GetPixel(0, 0), 0x123456u);
    }
}

// Sources of an Indexed8 result with palettes of 2, 16 and 5 colours of Colour (i).
uint32_t Colour(uint32_t i)
{
    // Colour(1) is 02 02 FE, the entry IndexedSource writes at index 1.
    return (i + 1) << 16 | (2 * i) << 8 | (255 - i);
}

std::unique_ptr<ImageData> IndexedSource(int32_t format, uint32_t colours)
{
    auto image = std::make_unique<ImageData>();
    image->CreateData(4, 2, format, 0);
    image->SetPalette(Palette(colours));
    for (uint32_t i = 0; i < colours; ++i)
        image->GetPalette().SetColor(i, uint8_t(i + 1), uint8_t(2 * i), uint8_t(255 - i));
    // Fills with 200 for Indexed8, beyond a 5-colour palette, and with 0xFF for packed formats.
    // Each packed index is then the highest: 1 for Indexed1 and 15 for Indexed4.
    std::memset(image->GetData(), format == Indexed8 ? 200 : 0xFF, size_t(image->GetDataSize()));
    return image;
}

const struct IndexedCase
{
    int32_t format;
    uint32_t colours;
    uint8_t lastIndex; // what the pixels of IndexedSource hold
} kIndexedCases[] = {{Indexed1, 2, 1}, {Indexed4, 16, 15}, {Indexed8, 5, 200}};

// The result must be Indexed8 with 256 entries, the source colours first and black after. Looking
// up 200 then stays inside the table and logs nothing, unlike the 4-entry palette above.
TEST(ImageDataTest, IndexedResultsHoldTheSourceColoursInAFullPalette)
{
    LogCapture capture;
    for (const IndexedCase& c : kIndexedCases) {
        SCOPED_TRACE(c.format);
        auto check = [&c, &capture](ImageData& result) {
            ASSERT_EQ(result.GetFormat(), Indexed8);
            ASSERT_EQ(result.GetPalette().GetCount(), 256u);
            const Palette& p = result.GetPalette();
            for (uint32_t i = 0; i < 256; ++i)
                ASSERT_EQ(uint32_t(p.Red(i) << 16 | p.Green(i) << 8 | p.Blue(i)), i < c.colours ? Colour(i) : 0) << i;
            // Every index of the result looks its colour up without running off the table.
            capture.Clear();
            EXPECT_EQ(result.GetPixel(3, 1), c.lastIndex);
            EXPECT_EQ(result.GetPixelARGB(3, 1), 0xFF000000u | (c.lastIndex < c.colours ? Colour(c.lastIndex) : 0));
            EXPECT_EQ(capture.Lines(), std::vector<std::string>{});
        };
        auto source = IndexedSource(c.format, c.colours);
        std::unique_ptr<ImageData> made(source->ConvertTo(Indexed8, 0, 0, 0, 0, 0, 0, 0));
        ASSERT_NE(made, nullptr);
        check(*made);
        EXPECT_EQ(source->GetPalette().GetCount(), c.colours);
        if (c.format == Indexed8)
            continue; // ConvertSelfTo to its own format has nothing to do
        ASSERT_TRUE(source->ConvertSelfTo(Indexed8, 0, 0, 0, 0, 0, 0, 0));
        check(*source);
    }
}

// ConvertInto copies the indices but must leave the target's 3-entry palette as it was set.
TEST(ImageDataTest, ConvertIntoLeavesTheTargetPaletteAsItWas)
{
    for (const IndexedCase& c : kIndexedCases) {
        SCOPED_TRACE(c.format);
        auto source = IndexedSource(c.format, c.colours);
        ImageData target;
        target.CreateData(4, 2, Indexed8, 0);
        target.SetPalette(Palette(3));
        target.GetPalette().SetColor(1, 0xAA, 0xBB, 0xCC);
        const Palette before = target.GetPalette();
        ASSERT_TRUE(source->ConvertInto(&target, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(target.GetPixel(3, 1), c.lastIndex);
        EXPECT_TRUE(target.GetPalette() == before);
    }
}

TEST(ImageDataTest, ConvertSelfToReplacesTheBufferOrLeavesEverythingAsItWas)
{
    uint8_t pixels[] = {0x40, 0x80, 0x10, 0x00, 0x00, 0xFF, 0x2B, 0x45, 0x8C, 0x11, 0x22, 0x33};
    ImageData image;
    image.AttachData(2, 2, 6, RGB888, pixels);

    // Same format, a key, no alpha: nothing to do.
    EXPECT_TRUE(image.ConvertSelfTo(RGB888, 0, 1, 0x108040, 0, 0, 0, 0));
    EXPECT_EQ(image.GetData(), pixels);

    LogCapture capture;
    // There is no code from RGB888 to ARGB4444; the failure must leave pointer, format, size and
    // ownership as they were.
    EXPECT_FALSE(image.ConvertSelfTo(ARGB4444, 0, 1, 0x108040, 0, 0, 0, 0));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ImageData::ConvertInto missing conversion code from 5 to 9",
                                   "ImageData::ConvertSelfTo Unsupported Conversion 5 to 9 (1,108040).",
                               }));
    EXPECT_EQ(image.GetData(), pixels);
    EXPECT_EQ(image.GetFormat(), RGB888);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetOwnsData(), 0);

    // The first row into owned ARGB8888 memory; the key is recorded, its flag is not set.
    ASSERT_TRUE(image.ConvertSelfTo(ARGB8888, 0, 1, 0x108040, 0, 0, 2, 1));
    EXPECT_NE(image.GetData(), pixels);
    EXPECT_EQ(image.GetOwnsData(), 1);
    EXPECT_EQ(image.GetFormat(), ARGB8888);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(image.GetPitch(), 8);
    EXPECT_EQ(image.GetColorKey(), 0x108040u);
    EXPECT_EQ(image.HasColorKey(), 0);
    // Pixel 0, bytes 40 80 10, is the key 0x108040, so its alpha is 00; pixel 1, bytes 00 00 FF,
    // gets alpha FF.
    EXPECT_EQ(Bytes(image, 8), "408010000000FFFF");
    EXPECT_EQ(pixels[0], 0x40); // the caller's memory is untouched

    ASSERT_TRUE(image.ConvertSelfTo(RGB565, 0, 0, 0, 0, 0, 0, 0));
    // With no key and alpha dropped, 0x108040 packs to 2 << 11 | 32 << 5 | 8 = 0x1408, and
    // 0xFF0000 packs to 0xF800.
    EXPECT_EQ(Bytes(image, 4), "081400F8");

    // Indexed4 to Indexed8 keeps the colours of the indices.
    ImageData nibbles;
    nibbles.CreateData(3, 1, Indexed4, 0);
    nibbles.GetPalette().SetColor(2, 1, 2, 3);
    nibbles.GetData()[0] = 0x02;
    nibbles.GetData()[1] = 0x20;
    ASSERT_TRUE(nibbles.ConvertSelfTo(Indexed8, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(nibbles.GetFormat(), Indexed8);
    // The high nibble is the first pixel, so 0x02 and 0x20 give indices 0, 2 and 2, and index 2
    // keeps its colour 0x010203.
    EXPECT_EQ(Bytes(nibbles, 3), "000202");
    EXPECT_EQ(nibbles.GetPixelARGB(2, 0), 0xFF010203u);
}

} // namespace
