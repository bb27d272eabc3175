// Mutated packed DIBs against ImageDataFromHDIB, each in a global block of exactly its
// size followed by poison bytes and a protected page (GuardedGlobalBlock). The reader
// runs twice with different poison: a different result means it read past its block.
// Whatever loads is turned back into a DIB, read again, and drawn as an image.

#include "graphic/Image.h"
#include "graphic/ImageData.h"
#include "graphic/PackedDIB.h"
#include "tests/graphic/MutationKnownFaults.h"
#include "tests/support/GuardedMemory.h"
#include "tests/support/ImageExercise.h"
#include "tests/support/MutationRunner.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KZ::Graphic;

namespace {

constexpr double kSeconds = 12.0;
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

std::vector<MutationSeed> Seeds()
{
    std::vector<MutationSeed> seeds;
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
        seeds.push_back({"dib-format" + std::to_string(format), BlockBytes(dib), kHeaderWalk, {}});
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
    GuardedGlobalBlock block(bytes.data(), bytes.size());
    if (!block.IsValid())
        return "setup: " + block.Error();
    // The size functions trust a whole header to be there.
    if (bytes.size() >= sizeof(BITMAPINFOHEADER)) {
        const void* header = GlobalLock(block.Handle());
        const bool tableFits = GetDIBPaletteSize(header) <= 4 * uint32_t(GetDIBColorCount(header));
        GlobalUnlock(block.Handle());
        if (!tableFits)
            return "the colour table is larger than its entries";
    }
    block.SetPoison(0x00);
    const ImageData first = ImageDataFromHDIB(block.Handle());
    block.SetPoison(0xFF);
    const ImageData second = ImageDataFromHDIB(block.Handle());
    if (std::string diff = Compare(first, second); !diff.empty())
        return "the result depends on the bytes after the block (" + diff + "): read past its end";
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

TEST(MutatedPackedDIBs, FromAGlobalBlock)
{
    RunMutationReader({"dib", Seeds(), std::string(KZ_MUTATION_FIXTURES) + "dib/", Check}, MutationKnownFaults(),
                      kSeconds, kMaxRandom);
}

} // namespace
