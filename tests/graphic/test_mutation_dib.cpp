// Mutated packed DIBs against ImageDataFromPackedDIB, each at the end of guarded bytes
// (GuardedDIB): a read past its last byte faults at once. It is read a second time behind
// a BMP file header; a different result means the reader looked in front of its bytes.
// Whatever loads is turned into a DIB in a global block, read again through
// ImageDataFromHDIB, and drawn as an image.

#include "graphic/Image.h"
#include "graphic/ImageData.h"
#include "graphic/PackedDIB.h"
#include "tests/graphic/GuardedDIB.h"
#include "tests/support/ImageExercise.h"
#include "tests/support/MutationRunner.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace KZ::Graphic;

namespace {

constexpr double kSeconds = 20.0;
constexpr size_t kMaxRandom = 4000;
constexpr size_t kHeaderWalk = 40 + 16; // the information header and what follows it

ScratchDir& Scratch()
{
    static ScratchDir dir;
    return dir;
}

std::string BlockBytes(HGLOBAL dib)
{
    std::string bytes;
    if (const void* p = GlobalLock(dib)) {
        bytes.assign(static_cast<const char*>(p), GlobalSize(dib));
        GlobalUnlock(dib);
    }
    return bytes;
}

// A packed DIB as GDI writes it: GetDIBits fills the header and the colour table (or the
// masks) for the header kind asked for; the rows follow.
std::string GdiDib(DWORD headerSize, WORD bitCount, DWORD compression, DWORD colours)
{
    constexpr LONG kWidth = 7, kHeight = 5;
    std::vector<uint8_t> info(headerSize + 256 * sizeof(RGBQUAD), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = headerSize;
    h->biWidth = kWidth;
    h->biHeight = kHeight;
    h->biPlanes = 1;
    h->biBitCount = bitCount;
    h->biCompression = compression;
    h->biClrUsed = colours;
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + headerSize);
    for (DWORD i = 0; i < colours; ++i)
        table[i] = {BYTE(i * 9), BYTE(255 - i), BYTE(i * 3), 0};
    if (compression == BI_BITFIELDS) {
        const DWORD masks[] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(headerSize == sizeof(BITMAPINFOHEADER) ? info.data() + headerSize : info.data() + 40, masks,
                    sizeof masks);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP section =
        CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    std::string result;
    if (section != nullptr && bits != nullptr) {
        const size_t stride = ((bitCount * kWidth + 31) / 32) * 4;
        for (size_t i = 0; i < stride * kHeight; ++i)
            static_cast<uint8_t*>(bits)[i] = uint8_t(i * 13 + 1);
        std::vector<uint8_t> rows(stride * kHeight);
        if (GetDIBits(dc, section, 0, kHeight, rows.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                      DIB_RGB_COLORS) == kHeight) {
            // The table GDI announces, not the one asked for: Wine clears biClrUsed and writes
            // the whole table, 256 entries at 8 bits (measured).
            const DWORD written = h->biClrUsed != 0 ? h->biClrUsed : bitCount <= 8 ? 1u << bitCount : 0;
            const size_t extra = compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
            result.assign(reinterpret_cast<const char*>(info.data()), headerSize + extra + written * sizeof(RGBQUAD));
            result.append(reinterpret_cast<const char*>(rows.data()), rows.size());
        }
    }
    if (section != nullptr)
        DeleteObject(section);
    DeleteDC(dc);
    EXPECT_FALSE(result.empty()) << "GDI made no DIB of " << bitCount << " bits with a " << headerSize
                                 << "-byte header";
    return result;
}

std::vector<MutationSeed> Seeds()
{
    std::vector<MutationSeed> seeds = {
        {"gdi-v5-8bit", GdiDib(sizeof(BITMAPV5HEADER), 8, BI_RGB, 16), kHeaderWalk, {}},
        {"gdi-v4-4bit", GdiDib(sizeof(BITMAPV4HEADER), 4, BI_RGB, 16), 0, {}, false},
        {"gdi-565-bitfields", GdiDib(sizeof(BITMAPINFOHEADER), 16, BI_BITFIELDS, 0), kHeaderWalk, {}},
    };
    for (int32_t format : {Indexed1, Indexed4, Indexed8, RGB555, RGB565, RGB888, XRGB8888}) {
        ImageData image;
        image.CreateData(7, 5, format, 0);
        for (int64_t i = 0; i < image.GetDataSize(); ++i)
            image.GetData()[i] = uint8_t(i * 29 + format);
        Palette& palette = image.GetPalette();
        for (uint32_t i = 0; i < palette.GetCount(); ++i)
            palette.SetColor(i, uint8_t(i * 5), uint8_t(200 - i), uint8_t(i ^ 0x5A));
        HGLOBAL dib = CreateHDIBFromImage(image);
        EXPECT_NE(dib, nullptr) << format;
        if (dib == nullptr)
            continue;
        // Every depth gets random cases; the header walk is done on a few.
        const bool walk = format == Indexed4 || format == Indexed8 || format == RGB888;
        seeds.push_back({"dib-format" + std::to_string(format), BlockBytes(dib), kHeaderWalk, {}, walk});
        GlobalFree(dib);
    }
    return seeds;
}

std::string Compare(const ImageData& a, const ImageData& b)
{
    if (a.GetFormat() != b.GetFormat() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return "format or size differ";
    if (a.GetPalette() != b.GetPalette())
        return "palettes differ";
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetRow(y), b.GetRow(y), size_t(a.GetRowBytes())) != 0)
            return "row " + std::to_string(y) + " differs";
    return {};
}

std::string Check(const std::string& bytes)
{
    const GuardedDIB dib(bytes.data(), bytes.size());
    if (std::string error = dib.Error(); !error.empty())
        return "setup: " + error;
    // The size functions trust a whole header to be there.
    if (bytes.size() >= sizeof(BITMAPINFOHEADER) &&
        GetDIBPaletteSize(dib.Data()) > 4 * uint64_t(GetDIBColorCount(dib.Data())))
        return "the colour table is larger than its entries";
    const ImageData first = dib.Read();
    const ImageData behind = dib.ReadInFile();
    if (std::string diff = Compare(first, behind); !diff.empty())
        return "behind a file header the result differs (" + diff + "): read in front of its bytes";
    if (first.GetData() == nullptr)
        return {};
    HGLOBAL again = CreateHDIBFromImage(first);
    if (again == nullptr)
        return "an image read from a DIB does not make a DIB";
    const ImageData back = ImageDataFromHDIB(again);
    GlobalFree(again);
    if (std::string diff = Compare(first, back); !diff.empty())
        return "made into a DIB and read again: " + diff;
    Image image(first);
    return image.GetData() ? ExerciseImage(image, Scratch() / "saved.img") : std::string();
}

TEST(MutatedPackedDIBs, FromGuardedBytes)
{
    const std::vector<MutationSeed> seeds = Seeds();
    // A seed that does not load would leave its cases nothing to read past.
    for (const MutationSeed& seed : seeds)
        EXPECT_NE(ImageDataFromPackedDIB(seed.bytes.data(), seed.bytes.size()).GetData(), nullptr)
            << seed.name << " does not load";
    RunMutationReader({"dib", seeds, std::string(KZ_MUTATION_FIXTURES) + "dib/", Check}, kSeconds, kMaxRandom);
}

} // namespace
