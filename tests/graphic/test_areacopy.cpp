// The plain, keyed and additive area copies: random rectangles against the model at every
// depth, format matching with its log lines, the alpha branch, goldens, and ToImage.

#include "graphic/AreaCopy.h"
#include "graphic/Image.h"
#include "tests/support/AreaModel.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using namespace KZ::Graphic::Test;
namespace M = KZ::Graphic::Model;

namespace {

// Formats a pointer as bare lowercase hex through PRIxPTR, with no "0x" prefix. The expected log
// lines below embed the source descriptor's address in this form.
std::string Address(const void* p)
{
    // Sixteen hex digits of a 64-bit pointer plus the terminator fit easily in 32 chars.
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

} // namespace

// For each depth in kAllDepths, CheckRandomCopies runs with the unmirrored model: 150 random
// requests for the opaque copy and 50 for the plain one.
TEST(CopyArea, OpaqueAndPlainCopiesFollowTheModelAtEveryDepth)
{
    // Source and destination share one depth here, so format matching never converts and only the
    // clipped pixel movement is compared.
    for (int depth : kAllDepths) {
        CheckRandomCopies(depth, M::Mirror::None, 150, &ContextDescriptor::CopyAreaOpaque);
        CheckRandomCopies(depth, M::Mirror::None, 50, &ContextDescriptor::CopyArea);
    }
}

TEST(CopyArea, KeyedCopySkipsTheMappedKeyAtEveryDepth)
{
    // Native values from a small set so the key turns up often; depth 1 has no keyed row copy.
    struct Case
    {
        int depth;
        uint32_t key;    // colour word
        uint32_t native; // its mapped value
        // The bits the random native values may use. The low two bits give only four values, so
        // the key's native value is common. At 32 bits bit 31 is allowed too, so words that differ
        // from the key only in the top byte also come up.
        uint32_t mask;
    };
    // Each key is a colour word paired with its native value at that depth. For example, blue 0x08
    // at 5 bits is 8 >> 3 = 1. Depth 1 is absent because its table has no keyed row copy.
    const Case cases[] = {
        {4, 0x000000, 0, 0x3},  {8, 0x000000, 0, 0x3},  {15, 0x000008, 1, 0x3},
        {16, 0x000008, 1, 0x3}, {24, 0x000001, 1, 0x3}, {32, 0x00000001, 1, 0x80000003},
    };
    // The model keeps the destination wherever the source equals the key's native value and takes
    // the source value everywhere else.
    for (const Case& c : cases)
        CheckRandomAreas(
            c.depth, M::Mirror::None, c.mask, 120,
            [&](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaKeyed(r.x, r.y, r.w, r.h, r.dx, r.dy, c.key, &d);
            },
            [&](uint32_t sv, uint32_t dv) { return sv == c.native ? dv : sv; });
}

TEST(CopyArea, KeyedCopyGoldens)
{
    // At 5-6-5 the key 0x00FF0000 maps to 0xF800, so pixels 0 and 2 are skipped and pixels 1 and 3
    // are copied.
    Strip src(RGB565, {0xF800, 0x001F, 0xF800, 0x07E0});
    Strip dst(RGB565, {0x1111, 0x2222, 0x3333, 0x4444});
    src.cd.CopyAreaKeyed(0, 0, 4, 1, 0, 0, 0x00FF0000, &dst.cd); // red is the key
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{0x1111u, 0x001Fu, 0x3333u, 0x07E0u}));

    // At 32 bits the whole word is the key: a top byte of its own keeps a pixel in.
    Strip src32(XRGB8888, {0x00FF00FF, 0x01FF00FF});
    // The key 0x00FF00FF matches the first word exactly, which therefore keeps the 7 beneath it.
    // The second word differs only in its top byte and is copied.
    Strip dst32(XRGB8888, {7, 7});
    src32.cd.CopyAreaKeyed(0, 0, 2, 1, 0, 0, 0x00FF00FF, &dst32.cd);
    EXPECT_EQ(dst32.Values(), (std::vector<uint32_t>{7u, 0x01FF00FFu}));
}

// A format mismatch makes the opaque copy convert the source in place to the destination's format,
// here 32 to 16 bits. Later reads of the source see the converted 5-6-5 words.
TEST(FormatMatching, OpaqueCopyConvertsTheSourceWhichStaysConverted)
{
    Strip src(XRGB8888, {0x00FF0000, 0x0000FF00, 0x000000FF});
    Strip dst(RGB565, {0, 0, 0});
    LogCapture log;
    src.cd.CopyAreaOpaque(0, 0, 3, 1, 0, 0, &dst.cd);
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{0xF800u, 0x07E0u, 0x001Fu}));
    EXPECT_EQ(src.cd.GetFormat(), RGB565);
    EXPECT_EQ(src.cd.GetDepth(), 16);
    EXPECT_EQ(src.At(0), 0xF800u);
    // A successful conversion on the opaque path writes no log line. The plain and additive copies
    // log theirs, as the test at 122 shows.
    EXPECT_TRUE(log.Lines().empty());
}

// 5-5-5 and 5-6-5 both use 2 bytes a pixel, so CopyArea moves the words unchanged and leaves the
// source as it was. The opaque copy still converts.
TEST(FormatMatching, EqualBytesPerPixelCopyRawInCopyAreaOnly)
{
    Strip src(RGB555, {0x7C00, 0x03E0});
    Strip dst(RGB565, {0, 0});
    LogCapture log;
    src.cd.CopyArea(0, 0, 2, 1, 0, 0, &dst.cd);
    // The 5-5-5 words, unconverted.
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{0x7C00u, 0x03E0u}));
    EXPECT_EQ(src.cd.GetFormat(), RGB555);
    EXPECT_TRUE(log.Lines().empty());

    // The opaque copy converts the 5-5-5 source to 5-6-5 first, so red 31 lands as 0xF800, and the
    // source keeps the new format.
    src.cd.CopyAreaOpaque(0, 0, 2, 1, 0, 0, &dst.cd);
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{0xF800u, 0x07E0u}));
    EXPECT_EQ(src.cd.GetFormat(), RGB565);
}

// The first copy targets 1 bit, which has no conversion, so nothing is drawn and the source stays
// 4-bit. The second converts the source to 8 bits and carries the indices 1, 0, 1 across.
TEST(FormatMatching, PackedDepthsOfEqualZeroBytesStillConvert)
{
    // 1- and 4-bit rows both count 0 bytes a pixel, but a raw copy would mix their layouts.
    Strip src(Indexed4, {1, 0, 1});
    Strip dst(Indexed8, {9, 9, 9});
    Strip dst1(Indexed1, {0, 0, 0});
    src.cd.CopyArea(0, 0, 3, 1, 0, 0, &dst1.cd); // no conversion into 1 bit exists
    // The destination's first pixel is still the 0 it started with.
    EXPECT_EQ(dst1.At(0), 0u);
    EXPECT_EQ(src.cd.GetFormat(), Indexed4);
    src.cd.CopyArea(0, 0, 3, 1, 0, 0, &dst.cd);
    EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{1u, 0u, 1u}));
    EXPECT_EQ(src.cd.GetFormat(), Indexed8);
}

// CopyArea logs the mismatch with both format numbers, then the conversion line with the source's
// address, the copied size and the new depth.
TEST(FormatMatching, LoggedConversionsWriteTheirThreeTexts)
{
    Strip src(XRGB8888, {0x00FFFFFF, 0, 0});
    Strip dst(RGB565, {0, 0, 0});
    LogCapture log;
    src.cd.CopyArea(0, 0, 3, 1, 0, 0, &dst.cd);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ContextDescriptor::CopyArea  Format not matching  (6 != 4)",
                                                     "CopyArea - " + Address(&src.cd) + " (3,1) Converted To 16!"}));
    // White 0x00FFFFFF packs to 0xFFFF at 5-6-5.
    EXPECT_EQ(dst.At(0), 0xFFFFu);

    // The log is cleared so the second check sees only the additive copy's lines. Those lines
    // still read "CopyArea".
    log.Clear();
    Strip add(RGB888, {0x102030});
    add.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &dst.cd);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ContextDescriptor::CopyArea  Format not matching  (5 != 4)",
                                                     "CopyArea - " + Address(&add.cd) + " (1,1) Converted To 16!"}));
}

TEST(FormatMatching, FailedConversionsDrawNothingAndLogAsEachCopySays)
{
    Strip dst(Indexed4, {5, 5}); // nothing converts into 4 bits
    struct Case
    {
        const char* name;
        void (*draw)(ContextDescriptor&, ContextDescriptor&);
        std::vector<std::string> lines;
    };
    // Expected log lines per copy. The opaque copy logs the failure first and then a mismatch text
    // without the class prefix. The plain and additive copies log the mismatch first. The keyed
    // and mirrored copies add no lines of their own.
    const Case cases[] = {
        {"opaque",
         [](ContextDescriptor& s, ContextDescriptor& d) { s.CopyAreaOpaque(0, 0, 2, 1, 0, 0, &d); },
         {"CopyArea: ConvertSelfTo failed", "Format not matching  (6 != 11)"}},
        {"plain",
         [](ContextDescriptor& s, ContextDescriptor& d) { s.CopyArea(0, 0, 2, 1, 0, 0, &d); },
         {"ContextDescriptor::CopyArea  Format not matching  (6 != 11)", "CopyArea: ConvertSelfTo failed"}},
        {"additive",
         [](ContextDescriptor& s, ContextDescriptor& d) { s.CopyAreaAdditive(0, 0, 2, 1, 0, 0, &d); },
         {"ContextDescriptor::CopyArea  Format not matching  (6 != 11)", "CopyArea: ConvertSelfTo failed"}},
        {"keyed", [](ContextDescriptor& s, ContextDescriptor& d) { s.CopyAreaKeyed(0, 0, 2, 1, 0, 0, 1, &d); }, {}},
        {"mirrored", [](ContextDescriptor& s, ContextDescriptor& d) { s.CopyAreaMirrored(0, 0, 2, 1, 0, 0, &d); }, {}},
    };
    // A fresh source and log for each case, so one case's conversion or lines cannot leak into the
    // next.
    for (const Case& c : cases) {
        Strip src(XRGB8888, {0x00FFFFFF, 0x00FFFFFF});
        LogCapture log;
        c.draw(src.cd, dst.cd);
        std::vector<std::string> lines;
        // rfind with position 0 is a prefix test: lines that begin with "ImageData::" come from
        // the conversion itself and are dropped.
        for (const std::string& line : log.Lines())
            if (line.rfind("ImageData::", 0) != 0) // the conversion's own line
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(src.cd.GetFormat(), XRGB8888) << c.name;
        // dst is shared by every case, so a write by any case would also show in the checks of
        // each later case.
        EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{5u, 5u})) << c.name;
    }
}

TEST(CopyArea, SourcesWithAlphaBlendByIt)
{
    // alpha 0 leaves the destination, 255 replaces it, 128 blends as PutPixelAlpha rounds.
    Strip src(ARGB8888, {0x00FFFFFF, 0xFF102030, 0x80FFFFFF, 0x80000000});
    // Each source pixel is paired with a destination chosen to show one case: alpha 0, alpha 255,
    // and 128 in both directions.
    Strip dst(XRGB8888, {0x00405060, 0x00405060, 0x00000000, 0x00FFFFFF});
    src.cd.CopyArea(0, 0, 4, 1, 0, 0, &dst.cd);
    EXPECT_EQ(dst.At(0), 0x00405060u);
    EXPECT_EQ(dst.At(1), 0xFF102030u); // a full alpha puts the word as it is
    // White at alpha 128 over black must equal the model's AlphaOver result.
    EXPECT_EQ(dst.At(2), M::AlphaOver(0x000000, 0xFFFFFF, 128));
    EXPECT_EQ(dst.At(2), 0x007F7F7Fu);
    // Black at 128 over white also gives 0x7F per channel. The stored top byte is 0 in both
    // blends, not the source's 0x80.
    EXPECT_EQ(dst.At(3), 0x007F7F7Fu);

    // 1555 carries its alpha in bit 15: set replaces (colour read as 5-5-5), clear keeps.
    Strip src1555(ARGB1555, {0xFC00, 0x7C00});
    Strip dst565(RGB565, {0x07E0, 0x07E0});
    src1555.cd.CopyArea(0, 0, 2, 1, 0, 0, &dst565.cd);
    // 0xFC00 has bit 15 set, and its 5-5-5 red 31 is stored as 5-6-5 0xF800. 0x7C00 has bit 15
    // clear and leaves the green beneath.
    EXPECT_EQ(dst565.Values(), (std::vector<uint32_t>{0xF800u, 0x07E0u}));

    // 4444 widens its 4-bit alpha: 15 puts, 0 keeps, 8 (136) lays red 255 over black as 135,
    // stored as 135 >> 3.
    Strip src4444(ARGB4444, {0xF00F, 0x0FFF, 0x8F00});
    Strip under565(RGB565, {0x07E0, 0x07E0, 0x0000});
    src4444.cd.CopyArea(0, 0, 3, 1, 0, 0, &under565.cd);
    // 0xF00F puts blue 15 as 0x001F. 0x0FFF, with alpha 0, keeps the green. 0x8000 is 16 << 11,
    // since 135 >> 3 = 16.
    EXPECT_EQ(under565.Values(), (std::vector<uint32_t>{0x001Fu, 0x07E0u, 0x8000u}));

    // Alpha8 reads as its palette colour at full alpha: the nearest index is put.
    Strip src8(Alpha8, {5});
    Strip dst8(Indexed8, {0});
    // The source palette is created with 256 entries before entry 5 is set. The destination only
    // gains a matching colour at index 7, so the nearest lookup must pick 7.
    src8.cd.GetPalette().Create(256);
    src8.cd.GetPalette().SetColor(5, 10, 20, 30);
    dst8.cd.GetPalette().SetColor(7, 10, 20, 30);
    src8.cd.CopyArea(0, 0, 1, 1, 0, 0, &dst8.cd);
    EXPECT_EQ(dst8.At(0), 7u);
}

TEST(CopyAreaAdditive, SaturatingSumGoldensPerDepth)
{
    // 0x00F08040 onto 0x00208080 is 0x00FFFFC0 wherever the channels are 8 bits wide.
    for (int32_t format : {RGB888, XRGB8888}) {
        Strip src(format, {0x00F08040});
        Strip dst(format, {0x00208080});
        src.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &dst.cd);
        // Per channel: 0xF0 + 0x20 and 0x80 + 0x80 both pass 255 and saturate, while 0x40 + 0x80 =
        // 0xC0 fits.
        EXPECT_EQ(dst.At(0), 0x00FFFFC0u) << format;
    }
    // 32 bits add the top bytes too, saturating as well.
    Strip top(XRGB8888, {0xC0000001});
    Strip under(XRGB8888, {0x70000001});
    top.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &under.cd);
    // 0xC0 + 0x70 = 0x130 saturates to 0xFF, and the low bytes give 1 + 1 = 2, so no carry crosses
    // bytes.
    EXPECT_EQ(under.At(0), 0xFF000002u);
    // 16-bit pixels add their widened colours and store the sum's 5-5-5 or 5-6-5 form.
    Strip s555(RGB555, {M::NativeOf(15, 0x00F08040)});
    Strip d555(RGB555, {M::NativeOf(15, 0x00208080)});
    s555.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &d555.cd);
    // The sum's 5-5-5 fields are 31, 31 and 0xC4 >> 3 = 24, which gives 0x7C00 | 0x03E0 | 0x18 =
    // 0x7FF8.
    EXPECT_EQ(d555.At(0), 0x7FF8u); // 0xF6 + 0x20, 0x83 + 0x83, 0x41 + 0x83 = FF, FF, C4
    Strip s565(RGB565, {0x0821});
    Strip d565(RGB565, {0xF7DE});
    s565.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &d565.cd);
    EXPECT_EQ(d565.At(0), 0xFFFFu);
    // 8 bits add palette colours and store the nearest index.
    Strip s8(Indexed8, {1});
    Strip d8(Indexed8, {2});
    // Both palettes get the same entries because the source is read through its own palette and
    // the sum is matched in the destination's. Entry 3 holds the exact saturated sum, so index 3
    // is expected.
    for (ContextDescriptor* cd : {&s8.cd, &d8.cd}) {
        cd->GetPalette().SetColor(1, 0xF0, 0x80, 0x40);
        cd->GetPalette().SetColor(2, 0x20, 0x80, 0x80);
        cd->GetPalette().SetColor(3, 0xFF, 0xFF, 0xC0);
    }
    s8.cd.CopyAreaAdditive(0, 0, 1, 1, 0, 0, &d8.cd);
    EXPECT_EQ(d8.At(0), 3u);
}

TEST(CopyAreaAdditive, KeyedAndModulatedFollowTheModel)
{
    for (int32_t format : {RGB888, XRGB8888}) {
        const int depth = format == RGB888 ? 24 : 32;
        // Saturating add over all four bytes, the top one included, as the 32-bit additive golden
        // shows.
        auto sum = [](uint32_t a, uint32_t b) {
            uint32_t out = 0;
            for (int s = 0; s < 32; s += 8)
                out |= std::min(255u, (a >> s & 0xFF) + (b >> s & 0xFF)) << s;
            return out;
        };
        // Only the low three bytes are scaled, so the top byte of a modulated source counts as 0.
        // For example, 0xC0 * 0x80 / 255 = 96 = 0x60.
        auto scaled = [](uint32_t c) { // by 128 / 255 per channel, truncating
            uint32_t out = 0;
            for (int s = 0; s < 24; s += 8)
                out |= ((c >> s & 0xFF) * 0x80 / 255) << s;
            return out;
        };
        // With values limited to the bits of 0x00C000C3, the key 0x00C000C1 is one of the
        // reachable words, so keyed pixels appear often.
        CheckRandomAreas(
            depth, M::Mirror::None, 0x00C000C3, 60,
            [&](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaAdditiveKeyed(r.x, r.y, r.w, r.h, r.dx, r.dy, 0x00C000C1, &d);
            },
            [&](uint32_t sv, uint32_t dv) { return sv == 0x00C000C1 ? dv : sum(sv, dv); });
        CheckRandomAreas(
            depth, M::Mirror::None, 0x00C000C3, 60,
            [&](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaAdditiveKeyedModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, 0x00C000C1, &d, 0x00808080);
            },
            [&](uint32_t sv, uint32_t dv) { return sv == 0x00C000C1 ? dv : sum(scaled(sv), dv); });
    }

    // Modulation -1 is the keyed copy byte for byte, at every depth the sum can store.
    for (int depth : {8, 15, 16, 24, 32}) {
        // a and b start as identical noise. The request starts at x = -2 and reaches past the 11 x
        // 7 image, so clipping is covered as well. Modulation 0xFFFFFFFF must then leave exactly
        // the keyed result.
        ContextDescriptor src = MakeFilled(depth, 11, 7);
        ContextDescriptor a = MakeFilled(depth, 11, 7);
        ContextDescriptor b;
        // Source values are held to the depth's native bits that the key pattern also allows, so
        // the key turns up at every depth.
        FillNoise(src, 3, NativeMask(depth) & 0x00C000C3);
        FillNoise(a, 4, NativeMask(depth));
        b = a;
        src.CopyAreaAdditiveKeyed(-2, 1, 12, 9, 1, -1, 0x00C000C1, &a);
        src.CopyAreaAdditiveKeyedModulated(-2, 1, 12, 9, 1, -1, 0x00C000C1, &b, 0xFFFFFFFFu);
        EXPECT_EQ(Natives(a), Natives(b)) << depth;
    }
}

TEST(AreaCopies, DisabledSourceOrDestinationWithoutPixelsDrawsNothing)
{
    using Draw = void (*)(ContextDescriptor&, ContextDescriptor*);
    // One entry per area copy. The keyed and modulated ones take key 1 and modulation 0.
    const Draw draws[] = {
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaOpaque(0, 0, 2, 1, 0, 0, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyArea(0, 0, 2, 1, 0, 0, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaKeyed(0, 0, 2, 1, 0, 0, 1, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaAdditive(0, 0, 2, 1, 0, 0, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaAdditiveKeyed(0, 0, 2, 1, 0, 0, 1, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaAdditiveKeyedModulated(0, 0, 2, 1, 0, 0, 1, d, 0); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaMirrored(0, 0, 2, 1, 0, 0, d); },
        [](ContextDescriptor& s, ContextDescriptor* d) { s.CopyAreaFlipped(0, 0, 2, 1, 0, 0, d); },
    };
    for (Draw draw : draws) {
        ContextDescriptor disabled; // default: disabled, no pixels
        Strip dst(XRGB8888, {5, 5});
        draw(disabled, &dst.cd);
        EXPECT_EQ(dst.Values(), (std::vector<uint32_t>{5u, 5u}));
        // An enabled source onto a destination without memory must not write through NULL.
        Strip src(XRGB8888, {7, 7});
        ContextDescriptor empty;
        // A pitch of 0 with null memory gives a descriptor that has a size but no pixels. The test
        // passes if the draw returns without writing.
        empty.AttachData(2, 1, 0, XRGB8888, nullptr);
        draw(src.cd, &empty);
    }
}

// Builds a 1-bit 9 x 3 descriptor with column 0 set on every row and column 8 set only on the odd
// row.
TEST(ToImage, CopiesEveryRowAtTheDescriptorsDepth)
{
    ContextDescriptor one;
    one.CreateData(9, 3, Indexed1, 0);
    for (int32_t y = 0; y < 3; ++y) {
        one.PutDirectPixel(0, y, 1);
        one.PutDirectPixel(8, y, y & 1);
    }
    Image* image = one.ToImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 9);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetDepth(), 1);
    // Each 9-pixel row takes 2 bytes with the leftmost pixel in the high bit. Row 1 therefore ends
    // 0x80 because y & 1 set its column 8.
    const std::vector<uint8_t> bytes(image->GetData(), image->GetData() + 6);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x80, 0x00, 0x80, 0x80, 0x80, 0x00}));
    EXPECT_EQ(image->GetColorKey(), 0u);
    // ToImage returns a new Image the caller must delete.
    delete image;

    // A view with a wide pitch gives tight Image rows.
    std::vector<uint8_t> memory(3 * 40, 0xEE);
    ContextDescriptor view;
    view.AttachData(5, 3, 40, RGB565, memory.data());
    view.PutDirectPixel(4, 2, 0x1234);
    image = view.ToImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDepth(), 16);
    // Untouched pixels read back as 0xEEEE, and the pixel written through the view lands at the
    // same coordinates in the Image.
    EXPECT_EQ(image->GetPixel(0, 0), 0xEEEEu);
    EXPECT_EQ(image->GetPixel(4, 2), 0x1234u);
    delete image;
}

TEST(ToImage, RefusesSizesAnImageCannotHold)
{
    ContextDescriptor none;
    // A default descriptor has no pixels, so no Image is made.
    EXPECT_EQ(none.ToImage(), nullptr);

    std::vector<uint8_t> memory(70000, 0);
    ContextDescriptor wide;
    // A single row 70000 pixels wide is refused with a logged message that names the size.
    wide.AttachData(70000, 1, 0, Indexed8, memory.data());
    LogCapture log;
    EXPECT_EQ(wide.ToImage(), nullptr);
    EXPECT_TRUE(log.Contains("Fehler: ContextDescriptor.ToImage size 70000 x 1 out of range"));
}
