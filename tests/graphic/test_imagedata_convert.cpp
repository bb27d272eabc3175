/*
 * Checks how ImageData converts pixel rectangles between formats, byte for byte, against a table
 * of expected rows. Each golden names a source format, a target format and a key flag. Its source
 * comes from kSources through SourceOf and MakeSource. The first test converts with both
 * ConvertInto and ConvertTo. The other tests check which format pairs are accepted, the exact log
 * text of each refusal, bounds checks that leave memory untouched, and row stepping by pitch. A
 * LogCapture in each test records what ImageData logs, and the tests compare its lines.
 */
#include "graphic/ImageData.h"
#include "tests/support/GraphicTestUtil.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace KZ::Graphic;

namespace {

// Passed as the key to every golden conversion; its colour part equals palette entry 0 and the
// first pixel of each direct-colour source row.
constexpr uint32_t kKey = 0x00108040; // 5-5-5 0x0A08, 5-6-5 0x1408
// Fill byte laid over every target before converting; a byte that still holds it afterwards was
// never written, which is how a golden marks kept bytes.
constexpr uint8_t kSentinel = 0xCD;

// Four source pixels per format: the key (or its index) first, then colours that show
// the rounding and the alpha handling. The goldens below follow from these.
struct SourceRow
{
    int32_t format;
    std::vector<uint32_t> pixels;
};

const SourceRow kSources[] = {
    {Indexed8, {0, 1, 2, 3}},
    {ARGB1555, {0x8A08, 0x7FFF, 0xC631, 0x0A08}},
    {RGB555, {0x0A08, 0x8A08, 0x7FFF, 0x4631}},
    {RGB565, {0x1408, 0xFFFF, 0x8C51, 0x07E0}},
    {RGB888, {0x108040, 0xFF0000, 0x8C452B, 0x0A1B2C}},
    {XRGB8888, {0x77108040, 0x00FFFFFF, 0x128C452B, 0xFF000000}},
    {ARGB8888, {0x80108040, 0xFFFF0000, 0x408C452B, 0x00000000}},
    {Alpha8, {0x00, 0x80, 0xFF, 0x01}},
    {Indexed4, {0, 1, 2, 3}},
    {Indexed1, {0, 1, 1, 0}},
};

// Palette of the indexed sources: key colour, red, an odd brown, white (Indexed1: key, brown).
void SetSourcePalette(ImageData& image)
{
    Palette& p = image.GetPalette();
    // Sources without a palette return here with nothing set.
    if (!image.HasPalette())
        return;
    // One bit per pixel can only address indices 0 and 1, so Indexed1 gets just the key colour and
    // brown.
    if (image.GetFormat() == Indexed1) {
        p.SetColor(0, 0x10, 0x80, 0x40);
        p.SetColor(1, 0x8C, 0x45, 0x2B);
        return;
    }
    p.SetColor(0, 0x10, 0x80, 0x40);
    p.SetColor(1, 0xFF, 0x00, 0x00);
    p.SetColor(2, 0x8C, 0x45, 0x2B);
    p.SetColor(3, 0xFF, 0xFF, 0xFF);
}

// A 6 x 3 source full of filler with the four pixels at (1, 1); sub-byte sources, which
// are walked from their first pixel whatever the origin, carry them at (0, 0).
std::unique_ptr<ImageData> MakeSource(const SourceRow& row)
{
    auto image = std::make_unique<ImageData>();
    image->CreateData(6, 3, row.format, 0);
    // Filler 0x5A around the four pixels makes any read outside (1, 1) to (4, 1) change the
    // converted row.
    std::memset(image->GetData(), 0x5A, size_t(image->GetDataSize()));
    SetSourcePalette(*image);
    if (row.format == Indexed4) {
        // High nibble first: 0x01 and 0x23 hold indices 0, 1, 2, 3, as the Indexed4 to Indexed8
        // golden shows.
        image->GetData()[0] = 0x01;
        image->GetData()[1] = 0x23;
    } else if (row.format == Indexed1) {
        // Most significant bit first: 0x60 is 0110 0000, giving 0, 1, 1, 0 for the first four
        // pixels.
        image->GetData()[0] = 0x60;
    } else {
        // Pixels go to x 1 to 4 on row 1, the rectangle every golden conversion reads.
        for (int j = 0; j < 4; ++j)
            StorePixel(*image, 1 + j, 1, row.pixels[size_t(j)]);
    }
    return image;
}

// Linear lookup of a format's source row; returns nullptr for a format not in kSources, which the
// first test asserts against.
const SourceRow* SourceOf(int32_t format)
{
    for (const SourceRow& row : kSources)
        if (row.format == format)
            return &row;
    return nullptr;
}

// Multi-byte pixels in the bytes are little-endian, so RGB888 0x108040 reads 40 80 10. RGB555 to
// ARGB1555 shows the key at work: the key pixel becomes 08 8A without the flag and 08 0A with it,
// losing its top alpha bit.
struct Golden
{
    int32_t src, dst;
    // 0 or 1, handed unchanged to both ConvertInto and ConvertTo.
    uint8_t keyFlag;
    const char* bytes; // target row, "CD" where the target keeps what it held
};

// Same-format pairs without a key are plain row copies and are tested on their own.
const Golden kGoldens[] = {
    {Indexed8, RGB555, 0, "08 0A 00 7C 05 45 FF 7F"},
    {Indexed8, RGB555, 1, "08 0A 00 7C 05 45 FF 7F"},
    {Indexed8, ARGB1555, 0, "08 8A 00 FC 05 C5 FF FF"},
    {Indexed8, ARGB1555, 1, "08 0A 00 FC 05 C5 FF FF"},
    {Indexed8, RGB565, 0, "08 14 00 F8 25 8A FF FF"},
    {Indexed8, RGB565, 1, "08 14 00 F8 25 8A FF FF"},
    {Indexed8, RGB888, 0, "40 80 10 00 00 FF 2B 45 8C FF FF FF"},
    {Indexed8, RGB888, 1, "40 80 10 00 00 FF 2B 45 8C FF FF FF"},
    {Indexed8, XRGB8888, 0, "40 80 10 CD 00 00 FF CD 2B 45 8C CD FF FF FF CD"},
    {Indexed8, XRGB8888, 1, "40 80 10 CD 00 00 FF CD 2B 45 8C CD FF FF FF CD"},
    {Indexed8, ARGB8888, 0, "40 80 10 FF 00 00 FF FF 2B 45 8C FF FF FF FF FF"},
    {Indexed8, ARGB8888, 1, "40 80 10 FF 00 00 FF FF 2B 45 8C FF FF FF FF FF"},
    {ARGB1555, ARGB1555, 1, "00 00 FF FF 31 C6 00 00"},
    {ARGB1555, RGB555, 0, "00 00 FF 7F 31 C6 00 00"},
    {ARGB1555, RGB555, 1, "00 00 FF 7F 31 C6 00 00"},
    {ARGB1555, RGB565, 0, "00 00 00 00 71 8C 00 00"},
    {ARGB1555, RGB565, 1, "00 00 00 00 71 8C 00 00"},
    {RGB555, RGB565, 0, "28 14 28 14 FF FF 71 8C"},
    {RGB555, RGB565, 1, "28 14 28 14 FF FF 71 8C"},
    {RGB555, ARGB4444, 0, "84 F1 84 F1 FF FF 88 F8"},
    {RGB555, ARGB4444, 1, "84 F1 84 F1 FF FF 88 F8"},
    {RGB555, RGB888, 0, "41 83 10 41 83 10 FF FF FF 8B 8B 8B"},
    {RGB555, RGB888, 1, "41 83 10 41 83 10 FF FF FF 8B 8B 8B"},
    {RGB555, XRGB8888, 0, "41 83 10 CD 41 83 10 CD FF FF FF CD 8B 8B 8B CD"},
    {RGB555, XRGB8888, 1, "00 CD CD CD 41 83 10 FF FF FF FF FF 8B 8B 8B FF"},
    {RGB555, ARGB8888, 0, "41 83 10 FF 41 83 10 FF FF FF FF FF 8B 8B 8B FF"},
    {RGB555, ARGB8888, 1, "00 CD CD CD 41 83 10 FF FF FF FF FF 8B 8B 8B FF"},
    {RGB555, ARGB1555, 0, "08 8A 08 8A FF FF 31 C6"},
    {RGB555, ARGB1555, 1, "08 0A 08 8A FF FF 31 C6"},
    {RGB555, RGB555, 1, "00 00 00 00 FF 7F 31 46"},
    {RGB565, RGB555, 0, "08 0A FF 7F 31 46 E0 03"},
    {RGB565, RGB555, 1, "08 0A FF 7F 31 46 E0 03"},
    {RGB565, ARGB1555, 0, "08 8A FF FF 31 C6 E0 83"},
    {RGB565, ARGB1555, 1, "CD CD FF FF 31 C6 E0 83"},
    {RGB888, RGB565, 0, "08 14 00 F8 25 8A C5 08"},
    {RGB888, RGB565, 1, "08 14 00 F8 25 8A C5 08"},
    {RGB888, RGB555, 0, "08 0A 00 7C 05 45 65 04"},
    {RGB888, RGB555, 1, "08 0A 00 7C 05 45 65 04"},
    {RGB888, ARGB1555, 0, "08 0A 00 FC 05 C5 65 84"},
    {RGB888, ARGB1555, 1, "08 0A 00 FC 05 C5 65 84"},
    {RGB888, XRGB8888, 0, "40 80 10 FF 00 00 FF FF 2B 45 8C FF 2C 1B 0A FF"},
    {RGB888, XRGB8888, 1, "40 80 10 FF 00 00 FF FF 2B 45 8C FF 2C 1B 0A FF"},
    {RGB888, ARGB8888, 0, "40 80 10 CD 00 00 FF CD 2B 45 8C CD 2C 1B 0A CD"},
    {RGB888, ARGB8888, 1, "40 80 10 00 00 00 FF FF 2B 45 8C FF 2C 1B 0A FF"},
    {XRGB8888, ARGB8888, 0, "40 80 10 FF FF FF FF FF 2B 45 8C FF 00 00 00 FF"},
    {XRGB8888, ARGB8888, 1, "40 80 10 00 FF FF FF 00 2B 45 8C 12 00 00 00 FF"},
    {XRGB8888, RGB888, 0, "40 80 10 FF FF FF 2B 45 8C 00 00 00"},
    {XRGB8888, RGB888, 1, "40 80 10 FF FF FF 2B 45 8C 00 00 00"},
    {XRGB8888, ARGB1555, 0, "08 0A FF 7F 05 45 00 00"},
    {XRGB8888, ARGB1555, 1, "08 0A FF FF 05 C5 00 80"},
    {XRGB8888, RGB555, 0, "08 0A FF 7F 05 45 00 00"},
    {XRGB8888, RGB555, 1, "08 0A FF 7F 05 45 00 00"},
    {XRGB8888, RGB565, 0, "08 14 FF FF 25 8A 00 00"},
    {XRGB8888, RGB565, 1, "08 14 FF FF 25 8A 00 00"},
    {XRGB8888, Alpha8, 0, "FF FF FF FF"},
    {XRGB8888, Alpha8, 1, "00 FF FF FF"},
    {XRGB8888, ARGB4444, 0, "84 F1 FF FF 42 F8 00 F0"},
    {XRGB8888, ARGB4444, 1, "84 01 FF FF 42 F8 00 F0"},
    {ARGB8888, ARGB8888, 1, "40 80 10 00 00 00 FF FF 2B 45 8C 40 00 00 00 00"},
    {ARGB8888, ARGB1555, 0, "08 0A 00 7C 05 45 00 00"},
    {ARGB8888, ARGB1555, 1, "08 0A 00 FC 05 C5 00 80"},
    {ARGB8888, RGB555, 0, "08 0A 00 7C 05 45 00 00"},
    {ARGB8888, RGB555, 1, "08 0A 00 7C 05 45 00 00"},
    {ARGB8888, RGB565, 0, "08 14 00 F8 25 8A 00 00"},
    {ARGB8888, RGB565, 1, "08 14 00 F8 25 8A 00 00"},
    {ARGB8888, Alpha8, 0, "80 FF 40 00"},
    {ARGB8888, Alpha8, 1, "00 FF 40 00"},
    {ARGB8888, ARGB4444, 0, "84 81 00 FF 42 48 00 00"},
    {ARGB8888, ARGB4444, 1, "84 81 00 FF 42 48 00 00"},
    {ARGB8888, RGB888, 0, "40 80 10 00 00 FF 2B 45 8C 00 00 00"},
    {ARGB8888, RGB888, 1, "40 80 10 00 00 FF 2B 45 8C 00 00 00"},
    {Alpha8, ARGB8888, 0, "FF FF FF 00 FF FF FF 80 FF FF FF FF FF FF FF 01"},
    {Alpha8, ARGB8888, 1, "FF FF FF 00 FF FF FF 80 FF FF FF FF FF FF FF 01"},
    {Alpha8, Alpha8, 1, "00 80 FF 01"},
    {Alpha8, RGB555, 0, "00 00 FF 7F FF 7F FF 7F"},
    {Alpha8, RGB555, 1, "00 00 FF 7F FF 7F FF 7F"},
    {Alpha8, RGB565, 0, "00 00 1F F8 1F F8 1F F8"},
    {Alpha8, RGB565, 1, "00 00 1F F8 1F F8 1F F8"},
    {Indexed4, Indexed8, 0, "00 01 02 03"},
    {Indexed4, Indexed8, 1, "00 01 02 03"},
    {Indexed4, RGB555, 0, "08 0A 00 7C 05 45 FF 7F"},
    {Indexed4, RGB555, 1, "08 0A 00 7C 05 45 FF 7F"},
    {Indexed4, RGB565, 0, "08 14 00 F8 25 8A FF FF"},
    {Indexed4, RGB565, 1, "08 14 00 F8 25 8A FF FF"},
    {Indexed4, RGB888, 0, "40 80 10 00 00 FF 2B 45 8C FF FF FF"},
    {Indexed4, RGB888, 1, "40 80 10 00 00 FF 2B 45 8C FF FF FF"},
    {Indexed4, XRGB8888, 0, "40 80 10 FF 00 00 FF FF 2B 45 8C FF FF FF FF FF"},
    {Indexed4, XRGB8888, 1, "40 80 10 FF 00 00 FF FF 2B 45 8C FF FF FF FF FF"},
    {Indexed1, Indexed8, 0, "00 01 01 00"},
    {Indexed1, Indexed8, 1, "00 01 01 00"},
    {Indexed1, RGB555, 0, "08 0A 05 45 05 45 08 0A"},
    {Indexed1, RGB555, 1, "08 0A 05 45 05 45 08 0A"},
    {Indexed1, RGB565, 0, "08 14 25 8A 25 8A 08 14"},
    {Indexed1, RGB565, 1, "08 14 25 8A 25 8A 08 14"},
    {Indexed1, RGB888, 0, "40 80 10 2B 45 8C 2B 45 8C 40 80 10"},
    {Indexed1, RGB888, 1, "40 80 10 2B 45 8C 2B 45 8C 40 80 10"},
    {Indexed1, XRGB8888, 0, "40 80 10 FF 2B 45 8C FF 2B 45 8C FF 40 80 10 FF"},
    {Indexed1, XRGB8888, 1, "40 80 10 FF 2B 45 8C FF 2B 45 8C FF 40 80 10 FF"},
};

TEST(ImageDataConvertTest, EveryPairGivesItsGoldenRowAndTouchesNothingElse)
{
    LogCapture capture;
    for (const Golden& g : kGoldens) {
        // Formats print as their numbers, so a failure names its pair and key flag.
        SCOPED_TRACE(testing::Message() << g.src << " -> " << g.dst << " key " << int(g.keyFlag));
        const SourceRow* row = SourceOf(g.src);
        ASSERT_NE(row, nullptr);
        auto source = MakeSource(*row);
        const std::vector<uint8_t> expected = HexBytes(g.bytes);

        // Into a sentinel-filled target with a wider row and a pitch to spare.
        ImageData target;
        // A second row and a pitch three bytes past the 5-pixel row give room that a stray write
        // would hit; only the first four pixels of row 0 may change.
        target.CreateData(5, 2, g.dst, int32_t(PixelFormatRowBytes(g.dst, 5) + 3));
        std::memset(target.GetData(), kSentinel, size_t(target.GetDataSize()));
        // Source rectangle x 1, y 1, width 4, height 1 lands at the target's origin.
        ASSERT_TRUE(source->ConvertInto(&target, g.keyFlag, kKey, 1, 1, 4, 1));
        std::vector<uint8_t> all(target.GetData(), target.GetData() + target.GetDataSize());
        std::vector<uint8_t> want(all.size(), kSentinel);
        // Golden bytes at the start and sentinel everywhere else, the golden's own CD entries
        // included.
        std::copy(expected.begin(), expected.end(), want.begin());
        EXPECT_EQ(HexText(all), HexText(want));

        // Through ConvertTo the untouched bytes are the zeros of a new object. A key means
        // nothing to a format without alpha: ConvertTo copies such rows as they are.
        if (g.src == g.dst && !PixelFormatHasAlpha(g.src))
            continue;
        // Takes the target format first, then the same key flag, key and rectangle as ConvertInto.
        std::unique_ptr<ImageData> made(source->ConvertTo(g.dst, 0, g.keyFlag, kKey, 1, 1, 4, 1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetFormat(), g.dst);
        EXPECT_EQ(made->GetWidth(), 4);
        EXPECT_EQ(made->GetHeight(), 1);
        EXPECT_EQ(made->GetPitch(), PixelFormatRowBytes(g.dst, 6)); // the source's width
        // A new object starts zeroed, so CD entries become 00: RGB888 to ARGB8888 without the key
        // expects 40 80 10 00 here.
        std::vector<uint8_t> zeroed = expected;
        for (uint8_t& b : zeroed)
            if (b == kSentinel)
                b = 0;
        // Only the golden's length is compared; the rest of the 6-pixel-wide row is not checked.
        EXPECT_EQ(HexText(std::vector<uint8_t>(made->GetData(), made->GetData() + zeroed.size())), HexText(zeroed));
    }
    // No golden conversion may log anything.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{});
}

TEST(ImageDataConvertTest, ExactlyTheListedPairsConvertAndEveryOtherLogsItsText)
{
    // A pair with a golden under either flag counts as converting under both.
    std::set<std::pair<int32_t, int32_t>> listed;
    for (const Golden& g : kGoldens)
        listed.insert({g.src, g.dst});
    listed.insert({Alpha8, Alpha8});
    // The pairs that have no conversion although their neighbours do.
    for (auto missing : {std::pair{ARGB8888, XRGB8888}, std::pair{RGB565, RGB888}, std::pair{RGB565, XRGB8888},
                         std::pair{RGB565, ARGB8888}, std::pair{ARGB4444, RGB555}})
        ASSERT_EQ(listed.count(missing), 0u);

    LogCapture capture;
    // Every pair of the format numbers 0 to 13 under both flags, 14 x 14 x 2 = 392 calls.
    for (int32_t src = 0; src <= 13; ++src) {
        for (int32_t dst = 0; dst <= 13; ++dst) {
            for (uint8_t keyFlag : {uint8_t(0), uint8_t(1)}) {
                SCOPED_TRACE(testing::Message() << src << " -> " << dst << " key " << int(keyFlag));
                ImageData source, target;
                // Both sides are 2 x 2, so a zero rectangle, which means the whole source, always
                // fits and only a missing conversion can fail.
                source.CreateData(2, 2, src, 0);
                target.CreateData(2, 2, dst, 0);
                // Cleared per call so each comparison sees only that call's lines.
                capture.Clear();
                // A same-format copy needs no listing only without a key: RGB888 to RGB888 has no
                // golden, so it must fail with keyFlag 1.
                bool expected = (src == dst && keyFlag == 0) || listed.count({src, dst}) != 0;
                EXPECT_EQ(source.ConvertInto(&target, keyFlag, kKey, 0, 0, 0, 0), expected);
                std::vector<std::string> lines;
                // Each refusal logs exactly one line carrying both format numbers.
                if (!expected)
                    lines.push_back("ImageData::ConvertInto missing conversion code from " + std::to_string(src) +
                                    " to " + std::to_string(dst));
                EXPECT_EQ(capture.Lines(), lines);
            }
        }
    }
    capture.Clear();
    ImageData source;
    source.CreateData(2, 2, RGB565, 0);
    // A null target fails with its own text instead of the missing-conversion line.
    EXPECT_FALSE(source.ConvertInto(nullptr, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ImageData::ConvertInto no targetdata"});
}

TEST(ImageDataConvertTest, RectanglesOutsideEitherBufferFailBeforeTouchingMemory)
{
    struct Rect
    {
        const char* name;
        int32_t format, x, y, w, h;
    };
    // Source 6 x 3, target 4 x 2.
    const Rect cases[] = {
        {"left of the source", RGB888, -1, 0, 2, 1},
        {"above the source", RGB888, 0, -1, 2, 1},
        {"past the right edge", RGB888, 3, 0, 4, 1},
        {"past the bottom", RGB888, 0, 2, 2, 2},
        {"negative width", RGB888, 0, 0, -2, 1},
        {"wider than the target", RGB888, 0, 0, 5, 1},
        {"taller than the target", RGB888, 0, 0, 2, 3},
        {"whole source into the smaller target", RGB888, 0, 0, 0, 0},
        {"same-format copy past the edge", RGB565, 4, 0, 4, 1},
        {"sub-byte source wider than itself", Indexed4, 0, 0, 7, 1},
    };
    LogCapture capture;
    // For example, past the right edge is x 3 plus width 4 = 7 beyond a 6-pixel source, and a zero
    // size means the whole 6 x 3 source, larger than the 4 x 2 target.
    for (const Rect& c : cases) {
        SCOPED_TRACE(c.name);
        ImageData source;
        source.CreateData(6, 3, c.format, 0);
        ImageData target;
        // RGB888 goes to RGB565, a pair with goldens, and the other sources get a target their
        // copy or golden allows, so only the rectangle can cause the failure.
        int32_t dst = c.format == RGB888 ? RGB565 : c.format;
        if (c.format == Indexed4)
            dst = Indexed8;
        target.CreateData(4, 2, dst, 0);
        std::memset(target.GetData(), kSentinel, size_t(target.GetDataSize()));
        capture.Clear();
        EXPECT_FALSE(source.ConvertInto(&target, 0, 0, c.x, c.y, c.w, c.h));
        // Every target byte must still be sentinel, so the bounds check has to run before any
        // write.
        for (int64_t i = 0; i < target.GetDataSize(); ++i)
            ASSERT_EQ(target.GetData()[i], kSentinel) << i;
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        // rfind at position 0 matches only at the start, so this checks the prefix; the
        // coordinates that follow are not compared.
        EXPECT_EQ(lines[0].rfind("ImageData::ConvertInto rectangle (", 0), 0u) << lines[0];
    }
}

TEST(ImageDataConvertTest, RowsFollowBothPitchesAndSubByteSourcesStartAtTheirFirstPixel)
{
    // RGB888 2 x 2 from (1, 1) of a 4 x 3 source into RGB565 rows 12 bytes apart.
    ImageData source;
    // A pitch of 16 against 12 bytes of pixels per row, so stepping by the row size instead of the
    // pitch would read the wrong second row.
    source.CreateData(4, 3, RGB888, 16);
    StorePixel(source, 1, 1, 0xFF0000);
    StorePixel(source, 2, 1, 0x00FF00);
    StorePixel(source, 1, 2, 0x0000FF);
    StorePixel(source, 2, 2, 0xFFFFFF);
    auto into565 = [&source](int32_t pitch) {
        ImageData target;
        target.CreateData(2, 2, RGB565, pitch);
        std::memset(target.GetData(), kSentinel, size_t(target.GetDataSize()));
        EXPECT_TRUE(source.ConvertInto(&target, 0, 0, 1, 1, 2, 2));
        return HexText(target.GetData(), size_t(target.GetDataSize()));
    };
    // With pitch 12, red 0xF800 and green 0x07E0 go at byte 0 and blue and white at byte 12, with
    // sentinel in between; with pitch 9 the buffer is 18 bytes and its last 6 stay sentinel.
    EXPECT_EQ(into565(12), "00F8E007CDCDCDCDCDCDCDCD1F00FFFFCDCDCDCDCDCDCDCD");
    // 16- and 32-bit targets take their rows in whole pixels: a pitch of 9 puts row 1 at 8.
    EXPECT_EQ(into565(9), "00F8E007CDCDCDCD1F00FFFFCDCDCDCDCDCD");

    // An Indexed4 source converts from row 0, pixel 0 even when asked for (3, 1).
    ImageData nibbles;
    // With pitch 0 each row here is 3 bytes of six nibbles, so row 1 begins at 0x9A.
    nibbles.CreateData(6, 2, Indexed4, 0);
    const uint8_t packed[] = {0x12, 0x34, 0x56, 0x9A, 0xBC, 0xDE};
    std::memcpy(nibbles.GetData(), packed, sizeof packed);
    // Asks for 3 x 2 at (3, 1); the result has that size, but its pixels come from (0, 0).
    std::unique_ptr<ImageData> indices(nibbles.ConvertTo(Indexed8, 0, 0, 0, 3, 1, 3, 2));
    ASSERT_NE(indices, nullptr);
    // The pitch follows the source's 6 pixels as Indexed8 bytes, not the rectangle's 3.
    EXPECT_EQ(indices->GetPitch(), 6);
    // Row 0 holds nibbles 1, 2, 3 of 0x12 0x34 and then three zeros; row 1 at byte 6 holds 9, A, B
    // from 0x9A 0xBC.
    EXPECT_EQ(HexText(std::vector<uint8_t>(indices->GetData(), indices->GetData() + 12)), "010203000000090A0B000000");
}

} // namespace
