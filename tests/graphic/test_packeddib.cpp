#include "graphic/PackedDIB.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GraphicTestUtil.h"
#include "tests/support/LogCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace KZ::Graphic;

namespace {

uint32_t PaletteRGB(const Palette& p, uint32_t i)
{
    return uint32_t(p.Red(i)) << 16 | uint32_t(p.Green(i)) << 8 | p.Blue(i);
}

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
    if (PixelFormatIsIndexed(image.GetFormat()))
        return PaletteRGB(image.GetPalette(), IndexAt(image, x, y));
    return image.GetPixelARGB(x, y) & 0xFFFFFF;
}

// Fills an image with a pattern that differs in every row and column.
void FillPattern(ImageData& image)
{
    const int32_t f = image.GetFormat();
    const uint32_t colours888[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    const uint32_t colours555[] = {0x0000, 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x03FF, 0x7C1F, 0x7FFF};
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
                StorePixel(image, x, y, colours888[k] | (f == XRGB8888 ? uint32_t(k) << 24 : 0));
            }
        }
}

HGLOBAL CopyToGlobal(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = GlobalLock(h);
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

TEST(PackedDIBTest, SizeFunctionsFollowHeaderKindAndBitCount)
{
    struct Case
    {
        DWORD size;
        WORD bits;
        DWORD clrUsed;
        uint16_t count, bytes;
    };
    const Case cases[] = {
        {40, 1, 0, 2, 8},  {40, 4, 0, 16, 64}, {40, 8, 0, 256, 1024}, {40, 8, 16, 16, 64},
        {40, 24, 0, 0, 0}, {40, 16, 0, 0, 0},  {40, 32, 3, 3, 12},    {108, 8, 0, 256, 768},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = {};
        h.biSize = c.size;
        h.biBitCount = c.bits;
        h.biClrUsed = c.clrUsed;
        EXPECT_EQ(GetDIBColorCount(&h), c.count) << c.size << "/" << c.bits;
        EXPECT_EQ(GetDIBPaletteSize(&h), c.bytes) << c.size << "/" << c.bits;
    }
    for (WORD bits : {1, 4, 8, 24}) {
        BITMAPCOREHEADER core = {sizeof(BITMAPCOREHEADER), 3, 3, 1, bits};
        const uint16_t want = bits == 24 ? 0 : uint16_t(1u << bits);
        EXPECT_EQ(GetDIBColorCount(&core), want);
        EXPECT_EQ(GetDIBPaletteSize(&core), uint16_t(want * 3));
    }
}

// DIBs made here, drawn by GDI, must show the image's pixels the right way up.
TEST(PackedDIBTest, CreatedDIBsDrawCorrectlyThroughStretchDIBits)
{
    for (int32_t format : {Indexed1, Indexed4, Indexed8, RGB555, RGB888, XRGB8888}) {
        ImageData image;
        image.CreateData(11, 5, format, 0);
        FillPattern(image);
        HGLOBAL dib = CreateHDIBFromImage(image);
        ASSERT_NE(dib, nullptr) << format;
        auto* block = static_cast<uint8_t*>(GlobalLock(dib));
        const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
        EXPECT_EQ(info->bmiHeader.biHeight, 5);
        EXPECT_EQ(info->bmiHeader.biCompression, DWORD(BI_RGB));
        const int64_t stride = ((info->bmiHeader.biBitCount * 11 + 31) / 32) * 4;
        EXPECT_EQ(info->bmiHeader.biSizeImage, DWORD(stride * 5));
        const uint8_t* bits = block + 40 + GetDIBPaletteSize(block);
        EXPECT_EQ(GlobalSize(dib), SIZE_T(bits - block + stride * 5));
        DibCanvas canvas(11, 5);
        ASSERT_NE(canvas.pixels, nullptr);
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 11, 5, 0, 0, 11, 5, bits, info, DIB_RGB_COLORS, SRCCOPY), 5);
        GdiFlush();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(canvas.At(x, y), ExpectedRGB(image, x, y)) << format << " at " << x << "," << y;
        // Padding after each row's pixels is cleared, not left over from the heap.
        const int64_t used = (int64_t(info->bmiHeader.biBitCount) * 11 + 7) / 8;
        for (int r = 0; r < 5; ++r)
            for (int64_t b = used; b < stride; ++b)
                EXPECT_EQ(bits[r * stride + b], 0) << format << " row " << r;
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
}

TEST(PackedDIBTest, SixteenBitImagesBecomeBIRGBWordsAndTwoBitGivesNothing)
{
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

    LogCapture capture;
    ImageData twoBit;
    twoBit.CreateData(4, 2, Indexed2, 0);
    EXPECT_EQ(CreateHDIBFromImage(twoBit), nullptr);
    EXPECT_TRUE(capture.Contains("CreateHDIBFromImage unsupported depth 2"));
    EXPECT_EQ(CreateHDIBFromImage(ImageData()), nullptr);
}

TEST(PackedDIBTest, RoundTripKeepsPixelsAndPaletteAndReadsViewsByPitch)
{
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
            EXPECT_EQ(HexText(back.GetData(), size_t(back.GetPackedSize())),
                      HexText(image.GetData(), size_t(image.GetPackedSize())))
                << format;
            for (uint32_t i = 0; i < image.GetPalette().GetCount(); ++i)
                ASSERT_EQ(PaletteRGB(back.GetPalette(), i), PaletteRGB(image.GetPalette(), i)) << format;
        }
    }
}

// Pixels drawn by GDI, read back with GetDIBits in several layouts.
TEST(PackedDIBTest, DIBsFromGetDIBitsConvertToTheSamePixels)
{
    const int w = 7, h = 3;
    DibCanvas canvas(w, h);
    ASSERT_NE(canvas.pixels, nullptr);
    const uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas.pixels[y * w + x] = colours[(x + 3 * y) % 8];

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
    HDC dc565 = CreateCompatibleDC(nullptr);
    HGDIOBJ old565 = SelectObject(dc565, section565);
    ASSERT_TRUE(BitBlt(dc565, 0, 0, w, h, canvas.dc, 0, 0, SRCCOPY));
    GdiFlush();
    SelectObject(dc565, old565);
    DeleteDC(dc565);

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
        HBITMAP source = c.compression == BI_BITFIELDS ? section565 : canvas.bitmap;
        ASSERT_EQ(GetDIBits(canvas.dc, source, 0, h, rows, reinterpret_cast<BITMAPINFO*>(&packed), DIB_RGB_COLORS), h)
            << c.bits;
        if (c.compression == BI_BITFIELDS) { // the masks GDI actually used
            ASSERT_EQ(packed.masks[0], 0xF800u);
            ASSERT_EQ(packed.masks[1], 0x07E0u);
        }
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
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD table[16];
        uint8_t rows[2][4];
    } packed = {};
    packed.header = {sizeof(BITMAPINFOHEADER), 5, -2, 1, 8, BI_RGB, 0, 0, 0, 16, 0};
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
    EXPECT_EQ(eight.GetPalette().GetCount(), 256u);
    EXPECT_EQ(PaletteRGB(eight.GetPalette(), 15), 0x102030u);
    EXPECT_EQ(PaletteRGB(eight.GetPalette(), 200), 0u);
    EXPECT_EQ(eight.GetPixel(0, 0), 15u);
    EXPECT_EQ(eight.GetPixel(4, 1), 15u);
    EXPECT_EQ(eight.GetPixel(4, 0), 0u);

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

TEST(PackedDIBTest, MalformedHeadersGiveEmptyImages)
{
    struct Case
    {
        const char* what;
        DWORD size;
        LONG width, height;
        WORD bits;
        DWORD compression;
        int64_t blockDelta; // bytes added to the block the header needs
        const char* line;
    };
    const Case cases[] = {
        {"core header size", 12, 4, 4, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"short header size", 39, 4, 4, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"run-length", 40, 4, 4, 8, BI_RLE8, 0, "HDIB unsupported 8"},
        {"png", 40, 4, 4, 24, BI_PNG, 0, "HDIB unsupported 24"},
        {"zero width", 40, 0, 4, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"negative width", 40, -4, 4, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"zero height", 40, 4, 0, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"lowest height", 40, 4, INT32_MIN, 24, BI_RGB, 0, "HDIB unsupported 24"},
        {"two bits", 40, 4, 4, 2, BI_RGB, 0, "HDIB unsupported 2"},
        {"no bits", 40, 4, 4, 0, BI_RGB, 0, "HDIB unsupported 0"},
        {"block one byte short", 40, 4, 4, 24, BI_RGB, -1, "HDIB unsupported 24"},
        {"masks past the block", 40, 4, 4, 32, BI_BITFIELDS, -1, "HDIB unsupported 32"},
        {"size wraps in 32 bits", 40, 0x10000, 0x10001, 32, BI_RGB, 0, "HDIB unsupported 32"},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(64 + 4 * 4 * 4 + 12, 0);
        BITMAPINFOHEADER h = {c.size, c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        std::memcpy(bytes.data(), &h, sizeof(h));
        int64_t need = 40 + (c.compression == BI_BITFIELDS ? 12 : 0) + ((int64_t(c.bits) * 4 + 31) / 32) * 4 * 4;
        if (c.width == 0x10000)
            need = bytes.size(); // far smaller than the header claims
        HGLOBAL dib = CopyToGlobal(bytes.data(), size_t(need + c.blockDelta));
        capture.Clear();
        ImageData image = ImageDataFromHDIB(dib);
        EXPECT_EQ(image.GetWidth() | image.GetHeight() | image.GetFormat(), 0) << c.what;
        EXPECT_EQ(image.GetData(), nullptr) << c.what;
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line}) << c.what;
        GlobalFree(dib);
    }
    ImageData none = ImageDataFromHDIB(nullptr);
    EXPECT_EQ(none.GetFormat(), 0);

    // The block's exact size is enough.
    std::vector<uint8_t> bytes(40 + 16 * 4, 0);
    BITMAPINFOHEADER h = {40, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data(), &h, sizeof(h));
    HGLOBAL dib = CopyToGlobal(bytes.data(), bytes.size());
    EXPECT_EQ(ImageDataFromHDIB(dib).GetFormat(), XRGB8888);
    GlobalFree(dib);
}

} // namespace
