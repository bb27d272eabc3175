/*
 * Tests the packed-DIB functions against GDI and against their own round trips. The colour-count
 * and palette-size helpers are checked over header kinds, bit counts and an unaligned offset.
 * Blocks from CreateHDIBFromImage are drawn through StretchDIBits, and DIBs that GDI writes
 * through GetDIBits are read back pixel for pixel. Headers and images that must be refused are
 * checked for an empty result and exactly one log line. ReadEveryWay feeds the same bytes through
 * a global block, through guarded bytes and behind a file header, so that any read past the
 * block's end faults.
 */
#include "graphic/PackedDIB.h"
#include "tests/graphic/GuardedDIB.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GraphicTestUtil.h"
#include "tests/support/GuardedMemory.h"
#include "tests/support/LogCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace KZ::Graphic;

namespace {

// Packs palette entry i as 0xRRGGBB, the layout every colour comparison in these tests uses.
uint32_t PaletteRGB(const Palette& p, uint32_t i)
{
    return uint32_t(p.Red(i)) << 16 | uint32_t(p.Green(i)) << 8 | p.Blue(i);
}

// Reads the raw index of pixel (x, y). At 1 bit the leftmost pixel is the high bit of its byte,
// and at 4 bits it is the high nibble; for example x = 10 at 1 bit is byte 1, bit 7 - 2 = 5. Any
// other format is read as one byte a pixel, so only Indexed8 is meant there.
uint32_t IndexAt(const ImageData& image, int x, int y)
{
    const uint8_t* row = image.GetRow(y);
    switch (image.GetFormat()) {
    case Indexed1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case Indexed4:
        return (row[x / 2] >> (x & 1 ? 0 : 4)) & 0xF;
    default:
        return row[x];
    }
}

// The pixel as 0xRRGGBB; channels of test images are 0 or full, so widening cannot differ.
uint32_t ExpectedRGB(const ImageData& image, int x, int y)
{
    // A drawn indexed DIB shows the colour-table entry, so the expectation goes through the
    // image's own palette rather than the index.
    if (PixelFormatIsIndexed(image.GetFormat()))
        return PaletteRGB(image.GetPalette(), IndexAt(image, x, y));
    return image.GetPixelARGB(x, y) & 0xFFFFFF;
}

// Fills an image with a pattern that differs in every row and column.
void FillPattern(ImageData& image)
{
    // k walks the eight colours as (x * 3 + y * 5) % 8, so neighbours differ by 3 along a row and
    // by 5 down a column; for example (1, 1) gives 8 % 8 = 0.
    const int32_t f = image.GetFormat();
    const uint32_t colours888[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    const uint32_t colours555[] = {0x0000, 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x03FF, 0x7C1F, 0x7FFF};
    // The palette is filled first so that every index drawn has its own colour to compare against.
    if (PixelFormatIsIndexed(f)) {
        Palette& p = image.GetPalette();
        for (uint32_t i = 0; i < p.GetCount(); ++i)
            p.SetColor(i, uint8_t(i * 37 + 5), uint8_t(255 - i * 11), uint8_t(i * 3));
    }
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int k = (x * 3 + y * 5) % 8;
            uint8_t* row = image.GetRow(y);
            switch (f) {
            case Indexed1:
                // The 1-bit and 4-bit writes OR into the row, so each pixel's bits must start
                // clear.
                row[x / 8] |= uint8_t(((x + y) & 1) << (7 - x % 8));
                break;
            case Indexed4:
                row[x / 2] |= uint8_t(((x + 2 * y) & 0xF) << (x & 1 ? 0 : 4));
                break;
            case Indexed8:
                row[x] = uint8_t(x * 7 + y * 13);
                break;
            case RGB555:
                StorePixel(image, x, y, colours555[k]);
                break;
            default:
                // At XRGB8888 the top byte carries k; every comparison masks it off with 0xFFFFFF,
                // so it must not reach the drawn colour.
                StorePixel(image, x, y, colours888[k] | (f == XRGB8888 ? uint32_t(k) << 24 : 0));
            }
        }
}

// NULL when the block cannot be had, for the caller's assertion to say so.
HGLOBAL CopyToGlobal(const void* data, size_t size)
{
    // A movable block has to be locked to get its address, and it is unlocked again before being
    // returned, so the reader takes it unlocked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = h != nullptr ? GlobalLock(h) : nullptr;
    if (p == nullptr) {
        // A block that was allocated but could not be locked is freed, so returning NULL leaks
        // nothing.
        if (h != nullptr)
            GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

TEST(PackedDIBTest, SizeFunctionsFollowHeaderKindAndBitCountAtAnyAlignment)
{
    // One header to write into zeroed bytes: its size, bit count and biClrUsed, with the colour
    // count and table byte size both functions must return.
    struct Case
    {
        DWORD size;
        WORD bits;
        DWORD clrUsed;
        uint32_t count;
        uint64_t bytes;
    };
    // The rule traced: a nonzero biClrUsed is taken as it stands, otherwise 2^bits up to 8 bits
    // and 0 above, at 4 bytes an entry. For example {40, 32, 3} gives 3 entries and 12 bytes.
    // 0xFFFFFFFF entries give 0x3FFFFFFFC bytes, which is why the size is 64-bit.
    const Case cases[] = {
        {40, 1, 0, 2, 8},
        {40, 4, 0, 16, 64},
        {40, 8, 0, 256, 1024},
        {40, 8, 16, 16, 64},
        {40, 24, 0, 0, 0},
        {40, 16, 0, 0, 0},
        {40, 32, 3, 3, 12},
        // V4 and V5 headers carry RGBQUAD entries and biClrUsed like the 40-byte one.
        {108, 8, 0, 256, 1024},
        {124, 4, 0, 16, 64},
        {124, 8, 12, 12, 48},
        // Counts are the header's own, in full width, whatever the depth can index.
        {40, 4, 0x8000, 0x8000, 0x20000},
        {40, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0x3FFFFFFFCull},
        {20, 8, 0, 0, 0}, // no header kind of that size
    };
    // Offset 14 is where the header of a BMP file's DIB lies.
    std::vector<uint8_t> bytes(14 + sizeof(BITMAPV5HEADER));
    // At offset 14 the header lies two bytes off a 4-byte boundary, so the functions must read
    // their fields without relying on alignment.
    for (size_t at : {size_t(0), size_t(14)}) {
        for (const Case& c : cases) {
            BITMAPINFOHEADER h = {};
            h.biSize = c.size;
            h.biBitCount = c.bits;
            h.biClrUsed = c.clrUsed;
            std::memcpy(bytes.data() + at, &h, sizeof(h));
            EXPECT_EQ(GetDIBColorCount(bytes.data() + at), c.count) << c.size << "/" << c.bits << " at " << at;
            EXPECT_EQ(GetDIBPaletteSize(bytes.data() + at), c.bytes) << c.size << "/" << c.bits << " at " << at;
        }
        // With a 12-byte core header the count is 2^bits up to 8 bits and 0 at 24, but each entry
        // is 3 bytes; for example 8 bits gives 256 entries and 768 bytes.
        for (WORD bits : {1, 4, 8, 24}) {
            BITMAPCOREHEADER core = {sizeof(BITMAPCOREHEADER), 3, 3, 1, bits};
            std::memcpy(bytes.data() + at, &core, sizeof(core));
            const uint32_t want = bits == 24 ? 0 : 1u << bits;
            EXPECT_EQ(GetDIBColorCount(bytes.data() + at), want);
            EXPECT_EQ(GetDIBPaletteSize(bytes.data() + at), uint64_t(want) * 3);
        }
    }
}

// DIBs made here, drawn by GDI, must show the image's pixels the right way up.
TEST(PackedDIBTest, CreatedDIBsDrawCorrectlyThroughStretchDIBits)
{
    // Each format is made into a DIB and drawn onto an 11 x 5 canvas. Width 11 leaves padding at
    // every depth but 32 bits; for example 24 bits uses 33 of 36 bytes a row.
    for (int32_t format : {Indexed1, Indexed4, Indexed8, RGB555, RGB888, XRGB8888}) {
        ImageData image;
        image.CreateData(11, 5, format, 0);
        FillPattern(image);
        HGLOBAL dib = CreateHDIBFromImage(image);
        ASSERT_NE(dib, nullptr) << format;
        auto* block = static_cast<uint8_t*>(GlobalLock(dib));
        const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
        // The positive height means bottom-up rows. biSizeImage must be the stride times the rows;
        // at 24 bits that is (264 + 31) / 32 * 4 = 36 bytes, so 180.
        EXPECT_EQ(info->bmiHeader.biHeight, 5);
        EXPECT_EQ(info->bmiHeader.biCompression, DWORD(BI_RGB));
        const int64_t stride = ((info->bmiHeader.biBitCount * 11 + 31) / 32) * 4;
        EXPECT_EQ(info->bmiHeader.biSizeImage, DWORD(stride * 5));
        // With BI_RGB no masks follow the 40-byte header, so the pixels start right after the
        // colour table and the block ends right after the last row.
        const uint8_t* bits = block + 40 + GetDIBPaletteSize(block);
        EXPECT_EQ(GlobalSize(dib), SIZE_T(bits - block + stride * 5));
        DibCanvas canvas(11, 5);
        ASSERT_NE(canvas.pixels, nullptr);
        // StretchDIBits returns the number of scan lines it drew, so 5 means it took both the
        // header and the bits.
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 11, 5, 0, 0, 11, 5, bits, info, DIB_RGB_COLORS, SRCCOPY), 5);
        // GdiFlush makes GDI finish drawing before the canvas's pixels are read directly.
        GdiFlush();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(canvas.At(x, y), ExpectedRGB(image, x, y)) << format << " at " << x << "," << y;
        // Padding after each row's pixels is cleared, not left over from the heap.
        const int64_t used = (int64_t(info->bmiHeader.biBitCount) * 11 + 7) / 8;
        // The bytes from used to the stride are padding; for example at 4 bits, used is (44 + 7) /
        // 8 = 6 and the stride is 8, so bytes 6 and 7 of each row must be zero.
        for (int r = 0; r < 5; ++r)
            for (int64_t b = used; b < stride; ++b)
                EXPECT_EQ(bits[r * stride + b], 0) << format << " row " << r;
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
}

TEST(PackedDIBTest, SixteenBitImagesBecomeBIRGBWordsAndTwoBitGivesNothing)
{
    // 0xF81F sets full red and blue in 5-6-5, and 0x07E0 sets full green, so every channel bit of
    // the word is exercised once.
    ImageData rgb565;
    rgb565.CreateData(2, 1, RGB565, 0);
    StorePixel(rgb565, 0, 0, 0xF81F);
    StorePixel(rgb565, 1, 0, 0x07E0);
    HGLOBAL dib = CreateHDIBFromImage(rgb565);
    ASSERT_NE(dib, nullptr);
    ImageData back = ImageDataFromHDIB(dib);
    GlobalFree(dib);
    EXPECT_EQ(back.GetFormat(), RGB555); // read back as 5-5-5, the words unchanged
    EXPECT_EQ(back.GetPixel(0, 0), 0xF81Fu);
    EXPECT_EQ(back.GetPixel(1, 0), 0x07E0u);

    // From here the log is captured. A 2-bit image has no DIB depth, so it must give NULL with
    // exactly that line, and an image without data must give NULL too.
    LogCapture capture;
    ImageData twoBit;
    twoBit.CreateData(4, 2, Indexed2, 0);
    EXPECT_EQ(CreateHDIBFromImage(twoBit), nullptr);
    EXPECT_TRUE(capture.Contains("CreateHDIBFromImage unsupported depth 2"));
    EXPECT_EQ(CreateHDIBFromImage(ImageData()), nullptr);
}

TEST(PackedDIBTest, RoundTripKeepsPixelsAndPaletteAndReadsViewsByPitch)
{
    // Width 13 leaves DIB row padding at every depth but 32 bits; for example 8 bits uses 13 of a
    // 16-byte stride.
    for (int32_t format : {Indexed1, Indexed4, Indexed8, RGB555, RGB888, XRGB8888}) {
        ImageData image;
        image.CreateData(13, 4, format, 0);
        FillPattern(image);
        // The same pixels as a view with padded rows.
        const int32_t pitch = image.GetRowBytes() + 5;
        std::vector<uint8_t> padded(size_t(pitch) * 4, 0xEE);
        for (int y = 0; y < 4; ++y)
            std::memcpy(&padded[size_t(y) * pitch], image.GetRow(y), size_t(image.GetRowBytes()));
        ImageData view;
        // The palette is set separately because the attached buffer holds only pixels.
        view.SetPalette(image.GetPalette());
        view.AttachData(13, 4, pitch, format, padded.data());
        for (const ImageData* source : {&image, &view}) {
            HGLOBAL dib = CreateHDIBFromImage(*source);
            ASSERT_NE(dib, nullptr);
            ImageData back = ImageDataFromHDIB(dib);
            GlobalFree(dib);
            ASSERT_EQ(back.GetFormat(), format);
            ASSERT_EQ(back.GetWidth(), 13);
            ASSERT_EQ(back.GetHeight(), 4);
            // The owned image and the padded view must both come back as the owned image's exact
            // packed bytes.
            EXPECT_EQ(HexText(back.GetData(), size_t(back.GetPackedSize())),
                      HexText(image.GetData(), size_t(image.GetPackedSize())))
                << format;
            for (uint32_t i = 0; i < image.GetPalette().GetCount(); ++i)
                ASSERT_EQ(PaletteRGB(back.GetPalette(), i), PaletteRGB(image.GetPalette(), i)) << format;
        }
    }
}

// The eight corner colours of the RGB cube, each row shifted by three columns.
void PaintEightColours(DibCanvas& canvas)
{
    // Each row starts three colours later than the row above, so vertically adjacent pixels always
    // differ and a read that flips the rows shows.
    const uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            canvas.pixels[y * canvas.width + x] = colours[(x + 3 * y) % 8];
}

// Pixels drawn by GDI, read back with GetDIBits in several layouts.
TEST(PackedDIBTest, DIBsFromGetDIBitsConvertToTheSamePixels)
{
    // Width 7 gives padded rows at 16 and 24 bits (14 of 16 and 21 of 24 bytes); at 32 bits the
    // 28-byte rows fill their stride.
    const int w = 7, h = 3;
    DibCanvas canvas(w, h);
    ASSERT_NE(canvas.pixels, nullptr);
    PaintEightColours(canvas);

    // GDI hands out 5-6-5 masks for a bitmap that is itself 5-6-5.
    struct
    {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info565 = {{sizeof(BITMAPINFOHEADER), w, h, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
    void* bits565 = nullptr;
    HBITMAP section565 =
        CreateDIBSection(canvas.dc, reinterpret_cast<BITMAPINFO*>(&info565), DIB_RGB_COLORS, &bits565, nullptr, 0);
    ASSERT_NE(section565, nullptr);
    // The canvas is blitted into the 5-6-5 section, so GetDIBits later reads words the section
    // holds itself. Every channel is 0 or full, so the quantised colours still compare equal.
    HDC dc565 = CreateCompatibleDC(nullptr);
    HGDIOBJ old565 = SelectObject(dc565, section565);
    ASSERT_TRUE(BitBlt(dc565, 0, 0, w, h, canvas.dc, 0, 0, SRCCOPY));
    GdiFlush();
    SelectObject(dc565, old565);
    DeleteDC(dc565);

    // The bit count and compression asked of GetDIBits, the sign of biHeight (-1 for top-down
    // rows), and the format the DIB must read as. Every 16-bit case, with or without masks, must
    // read as RGB555.
    struct Case
    {
        WORD bits;
        DWORD compression;
        int sign;
        int32_t format;
    };
    const Case cases[] = {
        {24, BI_RGB, 1, RGB888},    {24, BI_RGB, -1, RGB888},      {32, BI_RGB, 1, XRGB8888},
        {32, BI_RGB, -1, XRGB8888}, {16, BI_BITFIELDS, 1, RGB555}, {16, BI_BITFIELDS, -1, RGB555},
        {16, BI_RGB, 1, RGB555},
    };
    for (const Case& c : cases) {
        // Rows start at masks when no masks are written, so one struct serves both layouts. The
        // 96-byte array plus the 12 mask bytes covers the largest case, 28 bytes times 3 rows at
        // 32 bits.
        struct
        {
            BITMAPINFOHEADER header;
            DWORD masks[3];
            uint8_t rows[4 * 8 * 3];
        } packed = {};
        packed.header.biSize = sizeof(BITMAPINFOHEADER);
        packed.header.biWidth = w;
        packed.header.biHeight = c.sign * h;
        packed.header.biPlanes = 1;
        packed.header.biBitCount = c.bits;
        packed.header.biCompression = c.compression;
        if (c.compression == BI_BITFIELDS) {
            packed.masks[0] = 0xF800;
            packed.masks[1] = 0x07E0;
            packed.masks[2] = 0x001F;
        }
        uint8_t* rows = reinterpret_cast<uint8_t*>(packed.masks);
        if (c.compression == BI_BITFIELDS)
            rows += sizeof(packed.masks);
        // The bitfields cases read the 5-6-5 section, and the others read the canvas's own bitmap,
        // leaving the conversion to GetDIBits.
        HBITMAP source = c.compression == BI_BITFIELDS ? section565 : canvas.bitmap;
        ASSERT_EQ(GetDIBits(canvas.dc, source, 0, h, rows, reinterpret_cast<BITMAPINFO*>(&packed), DIB_RGB_COLORS), h)
            << c.bits;
        if (c.compression == BI_BITFIELDS) { // the masks GDI actually used
            ASSERT_EQ(packed.masks[0], 0xF800u);
            ASSERT_EQ(packed.masks[1], 0x07E0u);
        }
        // The block is the header, the masks if written, then the stride times the rows; at 24
        // bits that is 40 + 24 * 3 = 112 bytes.
        const size_t size =
            size_t(rows - reinterpret_cast<uint8_t*>(&packed)) + size_t(((c.bits * w + 31) / 32) * 4 * h);
        HGLOBAL dib = CopyToGlobal(&packed, size);
        ImageData image = ImageDataFromHDIB(dib);
        GlobalFree(dib);
        ASSERT_EQ(image.GetFormat(), c.format) << c.bits;
        ASSERT_EQ(image.GetWidth(), w);
        ASSERT_EQ(image.GetHeight(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.GetPixelARGB(x, y) & 0xFFFFFF, canvas.At(x, y))
                    << c.bits << "/" << c.compression << "/" << c.sign << " at " << x << "," << y;
    }
    DeleteObject(section565);
}

TEST(PackedDIBTest, TopDownIndexedDIBsAndShortColourTables)
{
    // A top-down 8-bit DIB of width 5 whose biClrUsed names 16 entries, of which only entry 15 is
    // set.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD table[16];
        uint8_t rows[2][4];
    } packed = {};
    packed.header = {sizeof(BITMAPINFOHEADER), 5, -2, 1, 8, BI_RGB, 0, 0, 0, 16, 0};
    // RGBQUAD holds blue, green, red in that order, so this entry reads back as 0x102030.
    packed.table[15] = {0x30, 0x20, 0x10, 0};
    // An 8-bit DIB of width 5 has rows of 8 bytes.
    std::vector<uint8_t> bytes8(sizeof(packed.header) + sizeof(packed.table) + 16, 0);
    std::memcpy(bytes8.data(), &packed, sizeof(packed.header) + sizeof(packed.table));
    uint8_t* rows8 = bytes8.data() + sizeof(packed.header) + sizeof(packed.table);
    rows8[0] = 15;     // row 0 stored first: top-down
    rows8[8 + 4] = 15; // last pixel of row 1
    HGLOBAL dib8 = CopyToGlobal(bytes8.data(), bytes8.size());
    ImageData eight = ImageDataFromHDIB(dib8);
    GlobalFree(dib8);
    ASSERT_EQ(eight.GetFormat(), Indexed8);
    ASSERT_EQ(eight.GetHeight(), 2);
    // The 16-entry table is widened to 256 entries, and the entries not given come back black, as
    // entry 200 shows.
    EXPECT_EQ(eight.GetPalette().GetCount(), 256u);
    EXPECT_EQ(PaletteRGB(eight.GetPalette(), 15), 0x102030u);
    EXPECT_EQ(PaletteRGB(eight.GetPalette(), 200), 0u);
    EXPECT_EQ(eight.GetPixel(0, 0), 15u);
    EXPECT_EQ(eight.GetPixel(4, 1), 15u);
    EXPECT_EQ(eight.GetPixel(4, 0), 0u);

    // The same struct is reused at 4 bits, where biClrUsed 0 means 16 entries, exactly the table's
    // size. A row of width 5 takes 3 bytes, stored in 4. In the hex, row 0 is 12 00 30, so pixels
    // 0, 1 and 4 are 1, 2 and 3, and row 1 is F0 00 00.
    packed.header.biBitCount = 4;
    packed.header.biClrUsed = 0;
    packed.rows[0][0] = 0x12;
    packed.rows[0][2] = 0x30; // pixel 4 of the top row
    packed.rows[1][0] = 0xF0;
    HGLOBAL dib4 = CopyToGlobal(&packed, sizeof(packed));
    ImageData four = ImageDataFromHDIB(dib4);
    GlobalFree(dib4);
    ASSERT_EQ(four.GetFormat(), Indexed4);
    EXPECT_EQ(four.GetRowBytes(), 3);
    EXPECT_EQ(HexText(four.GetData(), 6), "120030F00000");
}

// Empty as the refusal cases expect it: no size, format 0 and no data.
bool IsEmpty(const ImageData& image)
{
    return image.GetWidth() == 0 && image.GetHeight() == 0 && image.GetFormat() == 0 && image.GetData() == nullptr;
}

// Every way in: a global block of exactly the bytes, which ImageDataFromHDIB reads to its
// GlobalSize and no further, and guarded bytes: alone, ending where a read of one byte past
// them faults, and unaligned behind a file header.
template <typename Check>
void ReadEveryWay(const std::vector<uint8_t>& bytes, Check check)
{
    // An ASSERT failing here returns only from ReadEveryWay, so the caller's loop goes on to its
    // next case.
    HGLOBAL dib = CopyToGlobal(bytes.data(), bytes.size());
    ASSERT_NE(dib, nullptr) << "GlobalAlloc of " << bytes.size() << " bytes";
    check(ImageDataFromHDIB(dib), "global block");
    GlobalFree(dib);
    // GuardedDIB puts the bytes right before an inaccessible page. Read takes them as they are,
    // and ReadInFile takes them behind a BMP file header.
    const GuardedDIB guarded(bytes.data(), bytes.size());
    ASSERT_EQ(guarded.Error(), "");
    check(guarded.Read(), "guarded bytes");
    check(guarded.ReadInFile(), "behind a file header");
}

TEST(PackedDIBTest, HeadersThatAnnounceMoreThanTheBlockHoldsGiveEmptyImages)
{
    // A header written at the start of a zeroed block of the given size (cut short when the block
    // is smaller than the header), and the one line its refusal must log.
    struct Case
    {
        const char* what;
        BITMAPINFOHEADER header;
        size_t block; // bytes of the block, header included
        const char* line;
    };
    // Rows: 4-bit width 7 and 32-bit width 4 take 4 and 16 bytes, 8-bit width 8 takes 8.
    const Case cases[] = {
        {"a count cut to 16 bits counts no table",
         {40, 7, 5, 1, 4, BI_RGB, 0, 0, 0, 0x8000, 0},
         60,
         "HDIB unsupported 4"},
        {"0x4000 entries count 0 bytes in 16 bits",
         {40, 8, 2, 1, 8, BI_RGB, 0, 0, 0, 0x4000, 0},
         56,
         "HDIB unsupported 8"},
        {"V5 table counted at 3 bytes an entry",
         {124, 8, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0},
         124 + 768 + 16,
         "HDIB unsupported 8"},
        {"V4 table counted at 3 bytes an entry",
         {108, 8, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0},
         108 + 768 + 16,
         "HDIB unsupported 8"},
        {"table one byte short", {40, 8, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, 40 + 1024 + 16 - 1, "HDIB unsupported 8"},
        // Refused although every byte is there: the depth cannot index the last entries.
        {"257 entries at 8 bits", {40, 8, 2, 1, 8, BI_RGB, 0, 0, 0, 257, 0}, 40 + 257 * 4 + 16, "HDIB unsupported 8"},
        {"3 entries at 1 bit", {40, 8, 2, 1, 1, BI_RGB, 0, 0, 0, 3, 0}, 40 + 3 * 4 + 8, "HDIB unsupported 1"},
        {"rows beyond 2^64 bytes",
         {40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
         64,
         "HDIB unsupported 32"},
        {"top-down rows beyond 2^64 bytes",
         {40, 0x7FFFFFFF, -0x7FFFFFFF, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
         64,
         "HDIB unsupported 32"},
        {"size wraps in 32 bits", {40, 0x10000, 0x10001, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 200, "HDIB unsupported 32"},
        {"rows one byte short", {40, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 40 + 64 - 1, "HDIB unsupported 32"},
        {"masks past the block",
         {40, 4, 4, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0},
         40 + 12 + 64 - 1,
         "HDIB unsupported 32"},
        {"header past the block", {124, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 100, "HDIB unsupported 0"},
        {"not even a size", {40, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 3, "HDIB unsupported 0"},
        {"unknown header size", {39, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 40 + 64, "HDIB unsupported 0"},
        {"run-length", {40, 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0}, 40 + 1024 + 16, "HDIB unsupported 8"},
        {"png", {40, 4, 4, 1, 24, BI_PNG, 0, 0, 0, 0, 0}, 40 + 48, "HDIB unsupported 24"},
        {"zero width", {40, 0, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 40 + 48, "HDIB unsupported 24"},
        {"negative width", {40, -4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 40 + 48, "HDIB unsupported 24"},
        {"zero height", {40, 4, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 40 + 48, "HDIB unsupported 24"},
        {"lowest height", {40, 4, INT32_MIN, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, 40 + 48, "HDIB unsupported 24"},
        {"two bits", {40, 4, 4, 1, 2, BI_RGB, 0, 0, 0, 0, 0}, 40 + 16 + 16, "HDIB unsupported 2"},
        {"no bits", {40, 4, 4, 1, 0, BI_RGB, 0, 0, 0, 0, 0}, 40 + 16, "HDIB unsupported 0"},
    };
    // Worked sizes: "table one byte short" is 40 + 1024 + 2 rows of 8 bytes, less one. The V4 and
    // V5 blocks hold only 768 table bytes, so 256 four-byte entries would run past the end. In
    // "size wraps", 0x40000 bytes a row times 0x10001 rows is 0x400040000, which in 32 bits is
    // 0x40000.
    LogCapture capture;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.block, 0);
        // min keeps the copy inside blocks shorter than a header, such as the 3-byte one.
        std::memcpy(bytes.data(), &c.header, std::min(c.block, sizeof(c.header)));
        // Every way must give an empty image and exactly one line. The capture is cleared after
        // each, so each way is judged alone.
        ReadEveryWay(bytes, [&](const ImageData& image, const char* how) {
            EXPECT_TRUE(IsEmpty(image)) << c.what << ", " << how;
            EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line}) << c.what << ", " << how;
            capture.Clear();
        });
    }

    // By its size every row is in the block, but an ImageData row cannot hold 2 GiB: the
    // header is refused before anything behind it is read. Only the header is there, ending
    // at a guard, so a reader that went on would fault instead of passing.
    const BITMAPINFOHEADER wide = {40, 0x20000000, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // 0x20000000 pixels at 4 bytes make a single row of exactly 2^31 bytes, which the size passed
    // below claims is present.
    GuardedBytes header(&wide, sizeof(wide));
    ASSERT_TRUE(header.IsValid()) << header.Error();
    EXPECT_TRUE(IsEmpty(ImageDataFromPackedDIB(header.Data(), sizeof(wide) + (size_t(1) << 31))));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"HDIB unsupported 32"});
    capture.Clear();

    // Core DIBs are not read.
    struct
    {
        BITMAPCOREHEADER header;
        uint8_t rows[4 * 12];
    } core = {{sizeof(BITMAPCOREHEADER), 4, 4, 1, 24}, {}};
    // A 4 x 4 24-bit core DIB with every row byte present is still refused, and its bit count is
    // logged.
    std::vector<uint8_t> coreBytes(sizeof(core));
    std::memcpy(coreBytes.data(), &core, sizeof(core));
    ReadEveryWay(coreBytes, [&](const ImageData& image, const char* how) {
        EXPECT_TRUE(IsEmpty(image)) << how;
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"HDIB unsupported 24"}) << how;
        capture.Clear();
    });
    // A null handle and a null pointer both give empty images; no log line is checked for either.
    EXPECT_TRUE(IsEmpty(ImageDataFromHDIB(nullptr)));
    EXPECT_TRUE(IsEmpty(ImageDataFromPackedDIB(nullptr, 100)));
}

// The header kinds GDI writes: BITMAPINFOHEADER, V4 and V5, with the 5-6-5 masks where
// the compression asks for them (inside V4 and V5 headers, after a 40-byte one), and room
// after the header for a colour table.
std::vector<uint8_t> InfoBytes(DWORD headerSize, int w, int h, WORD bits, DWORD compression)
{
    // Zeroed room for the header, a full 256-entry table and three masks, so GetDIBits can write
    // whatever table it announces.
    std::vector<uint8_t> info(headerSize + 256 * sizeof(RGBQUAD) + 3 * sizeof(DWORD), 0);
    // The header is built as a V5 header, whose first 40 bytes are a BITMAPINFOHEADER and whose
    // masks sit where V4 keeps them. Only headerSize bytes are copied, so a 40-byte header loses
    // the masks, which are then put after it.
    BITMAPV5HEADER v5 = {};
    v5.bV5Size = headerSize;
    v5.bV5Width = w;
    v5.bV5Height = h;
    v5.bV5Planes = 1;
    v5.bV5BitCount = bits;
    v5.bV5Compression = compression;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    if (compression == BI_BITFIELDS)
        std::memcpy(&v5.bV5RedMask, masks, sizeof(masks));
    std::memcpy(info.data(), &v5, std::min<size_t>(headerSize, sizeof(v5)));
    if (compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER))
        std::memcpy(info.data() + headerSize, masks, sizeof(masks));
    return info;
}

// Index of pixel (x, y) counted from the top of the indexed test bitmaps.
uint32_t SourceIndex(int x, int y, WORD bits)
{
    // For example (2, 1) at 4 bits gives (6 + 5 + 1) % 16 = 12.
    return uint32_t(x * 3 + y * 5 + 1) % (1u << bits);
}

uint32_t SourceColour(uint32_t i)
{
    // The same formula FillPattern uses for palettes, each channel reduced mod 256; for example i
    // = 1 gives 0x2AF403.
    return (i * 37 + 5) % 256 << 16 | (255 - i * 11) % 256 << 8 | (i * 3) % 256;
}

// A DIB section made through a header of headerSize bytes: indexed ones filled with
// SourceIndex, 16-bit 5-6-5 ones with the canvas's pixels.
HBITMAP SourceSection(const DibCanvas& canvas, DWORD headerSize, WORD bits)
{
    const int w = canvas.width, h = canvas.height;
    std::vector<uint8_t> info = InfoBytes(headerSize, w, h, bits, bits == 16 ? BI_BITFIELDS : BI_RGB);
    // The table holds every entry the depth can index, each stored blue, green, red; at 16 bits
    // the loop does not run.
    for (uint32_t i = 0; bits <= 8 && i < (1u << bits); ++i) {
        const uint32_t c = SourceColour(i);
        const RGBQUAD q = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
        std::memcpy(info.data() + headerSize + sizeof(q) * i, &q, sizeof(q));
    }
    void* bits0 = nullptr;
    HBITMAP section =
        CreateDIBSection(canvas.dc, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits0, nullptr, 0);
    if (section == nullptr)
        return nullptr;
    // The 16-bit section is filled by blitting the canvas into it, and GDI converts to 5-6-5. The
    // section is deselected and its DC deleted before it is returned.
    if (bits == 16) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        BitBlt(dc, 0, 0, w, h, canvas.dc, 0, 0, SRCCOPY);
        GdiFlush();
        SelectObject(dc, old);
        DeleteDC(dc);
        return section;
    }
    auto* rows = static_cast<uint8_t*>(bits0);
    const int stride = (bits * w + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) {
        // With a positive height the section stores rows bottom-up, so image row y is stored row h
        // - 1 - y.
        uint8_t* row = rows + (h - 1 - y) * stride; // bottom-up
        for (int x = 0; x < w; ++x) {
            const uint32_t v = SourceIndex(x, y, bits);
            if (bits == 8)
                row[x] = uint8_t(v);
            else
                row[x / 2] |= uint8_t(v << (x & 1 ? 0 : 4));
        }
    }
    GdiFlush();
    return section;
}

// The packed DIB of a bitmap as GetDIBits writes it: header, colour table or masks, rows.
std::vector<uint8_t> PackedFromGDI(HDC dc, HBITMAP bitmap, DWORD headerSize, int w, int h, WORD bits, DWORD compression)
{
    std::vector<uint8_t> packed = InfoBytes(headerSize, w, h, bits, compression);
    // The row buffer is the stride at the requested depth times the height.
    std::vector<uint8_t> rows(size_t((bits * w + 31) / 32 * 4 * h));
    if (GetDIBits(dc, bitmap, 0, h, rows.data(), reinterpret_cast<BITMAPINFO*>(packed.data()), DIB_RGB_COLORS) != h)
        return {};
    // The kept table is the one GetDIBits announces afterwards: biClrUsed when nonzero, otherwise
    // 2^bits entries. Masks are appended only after a 40-byte header, because V4 and V5 carry them
    // inside.
    DWORD clrUsed;
    std::memcpy(&clrUsed, packed.data() + offsetof(BITMAPINFOHEADER, biClrUsed), sizeof(clrUsed));
    size_t after = 0;
    if (bits <= 8)
        after = (clrUsed != 0 ? clrUsed : 1u << bits) * sizeof(RGBQUAD);
    else if (compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER))
        after = 3 * sizeof(DWORD);
    // The spare room is trimmed, leaving the header plus table or masks, with the rows right
    // behind.
    packed.resize(headerSize + after);
    packed.insert(packed.end(), rows.begin(), rows.end());
    return packed;
}

TEST(PackedDIBTest, DIBsThatGDIWritesWithEveryHeaderKindReadBackPixelForPixel)
{
    const int w = 7, h = 3;
    DibCanvas canvas(w, h);
    ASSERT_NE(canvas.pixels, nullptr);
    PaintEightColours(canvas);
    for (DWORD headerSize : {sizeof(BITMAPINFOHEADER), sizeof(BITMAPV4HEADER), sizeof(BITMAPV5HEADER)}) {
        for (WORD bits : {4, 8, 16}) {
            const bool indexed = bits <= 8;
            HBITMAP section = SourceSection(canvas, headerSize, bits);
            ASSERT_NE(section, nullptr) << headerSize << "/" << bits;
            const std::vector<uint8_t> packed =
                PackedFromGDI(canvas.dc, section, headerSize, w, h, bits, indexed ? BI_RGB : BI_BITFIELDS);
            DeleteObject(section);
            ASSERT_FALSE(packed.empty()) << headerSize << "/" << bits;
            // Offset 40 is the red mask for all three kinds: right after a 40-byte header, and
            // inside V4 and V5 headers.
            if (!indexed) { // the masks GDI actually used
                DWORD red;
                std::memcpy(&red, packed.data() + sizeof(BITMAPINFOHEADER), sizeof(red));
                ASSERT_EQ(red, 0xF800u) << headerSize;
            }
            auto check = [&](const ImageData& image, const char* how) {
                // 16-bit sections must read as RGB555, yet their pixels must still equal the
                // canvas's colours.
                ASSERT_EQ(image.GetFormat(), bits == 4   ? Indexed4
                                             : bits == 8 ? Indexed8
                                                         : RGB555)
                    << headerSize << "/" << bits << ", " << how;
                ASSERT_EQ(image.GetWidth(), w);
                ASSERT_EQ(image.GetHeight(), h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(indexed ? IndexAt(image, x, y) : image.GetPixelARGB(x, y) & 0xFFFFFF,
                                  indexed ? SourceIndex(x, y, bits) : canvas.At(x, y))
                            << headerSize << "/" << bits << ", " << how << " at " << x << "," << y;
                // The palette must match the source table entry for entry, for all 2^bits entries.
                for (uint32_t i = 0; indexed && i < (1u << bits); ++i)
                    ASSERT_EQ(PaletteRGB(image.GetPalette(), i), SourceColour(i)) << headerSize << "/" << bits;
            };
            ReadEveryWay(packed, check);
        }
    }
}

TEST(PackedDIBTest, ImagesWithoutPixelsOrTooLargeForADIBGiveNoBlock)
{
    std::vector<uint8_t> buffer(64, 0x11);
    enum Memory
    {
        Created,
        Attached,
        NoMemory
    };
    struct Case
    {
        const char* what;
        int32_t format, w, h;
        Memory memory;
        const char* line;
    };
    // Worked sizes: 0x1FFFFFFF pixels at 4 bytes is 0x7FFFFFFC bytes a row, times 0x7FFFFFFF rows,
    // near 2^62. At 24 bits, 0x20000000 pixels make 0x60000000-byte rows, and three rows are
    // 0x120000000 bytes, more than a 32-bit biSizeImage holds.
    const Case cases[] = {
        {"no columns", Indexed8, 0, 3, Created, "CreateHDIBFromImage empty image 0 x 3"},
        {"no rows", RGB888, 5, 0, Created, "CreateHDIBFromImage empty image 5 x 0"},
        {"no columns at 1 bit", Indexed1, 0, 2, Created, "CreateHDIBFromImage empty image 0 x 2"},
        {"attached, no columns", XRGB8888, 0, 2, Attached, "CreateHDIBFromImage empty image 0 x 2"},
        {"a view of no memory", XRGB8888, 2, 2, NoMemory, "CreateHDIBFromImage empty image 2 x 2"},
        // The widest rows an ImageData can have at 32 bits, as many as it can have.
        {"rows beyond 2^62 bytes", XRGB8888, 0x1FFFFFFF, 0x7FFFFFFF, Attached,
         "CreateHDIBFromImage too large 536870911 x 2147483647"},
        {"biSizeImage beyond 32 bits", RGB888, 0x20000000, 3, Attached, "CreateHDIBFromImage too large 536870912 x 3"},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        ImageData image;
        if (c.memory == Created)
            image.CreateData(c.w, c.h, c.format, 0);
        else
            image.AttachData(c.w, c.h, 0, c.format, c.memory == Attached ? buffer.data() : nullptr);
        // Clearing after the image is built leaves only the lines CreateHDIBFromImage writes to be
        // judged.
        capture.Clear();
        EXPECT_EQ(CreateHDIBFromImage(image), nullptr) << c.what;
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line}) << c.what;
    }
}

} // namespace
