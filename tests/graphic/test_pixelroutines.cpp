// The per-depth routines of the table against the per-pixel model, on page memory with
// sentinel borders: spans and row copies at 1 and 4 bits for every start, end, parity and
// length, keyed copies, blends (goldens and all alphas), single-pixel copies, put and read.

#include "graphic/ContextDescriptor.h"
#include "graphic/Palette.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MemoryPage;

namespace {

// count entries, all black but index, which holds colour.
Palette OneColourPalette(uint32_t count, uint32_t index, uint32_t colour)
{
    Palette p(count);
    EXPECT_TRUE(p.SetColor(index, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
    return p;
}

} // namespace

TEST(PackedSpans, EveryStartAndEndSetsExactlyTheSpan)
{
    // At 1 bit eight pixels share a byte and at 4 bits two, so a 24-pixel row lets spans start and
    // end at every position inside a byte.
    for (int depth : {1, 4}) {
        // The index is the palette's only non-black entry, so mapping 0x123456 must land on it:
        // entry 1 of 2, or entry 11 of 16.
        const uint32_t index = depth == 1 ? 1 : 11;
        MemoryPage page(24, 3, depth);
        const Palette palette = OneColourPalette(depth == 1 ? 2 : 16, index, 0x123456);
        ContextDescriptor cd(&page, &palette);
        const std::vector<uint8_t> noisy = Model::NoisyMemory(page, 7);
        for (int32_t x1 = 0; x1 < 24; ++x1) {
            for (int32_t x2 = x1; x2 < 24; ++x2) {
                page.Restore(noisy);
                // Alternate the order of the ends: the span is the same.
                if ((x1 + x2) % 2)
                    cd.HLine(x1, x2, 1, 0x123456);
                else
                    cd.HLine(x2, x1, 1, 0x123456);
                // The model writes the span pixel by pixel on a copy of the noise; comparing the
                // whole memory also checks rows 0 and 2 and the sentinel borders.
                std::vector<uint8_t> expected = noisy;
                for (int32_t x = x1; x <= x2; ++x)
                    Model::WritePixel(page.Row(expected, 1), depth, x, index);
                ASSERT_EQ(page.Memory(), expected) << "depth " << depth << " span " << x1 << ".." << x2;
            }
        }
        // Black maps to index 0, which clears the span.
        page.Restore(noisy);
        cd.HLine(2, 21, 0, 0);
        std::vector<uint8_t> cleared = page.Snapshot();
        for (int32_t x = 2; x <= 21; ++x)
            ASSERT_EQ(Model::ReadPixel(page.Row(cleared, 0), depth, x), 0u) << "depth " << depth;
    }
}

// x=3 shares its byte with x=2 and x=20 shares its byte with x=21, so both ends are half bytes
// around whole middle bytes. 0x25 masked to a nibble is 5, and pixels outside the span keep the
// fresh page's 0.
TEST(PackedSpans, FourBitMiddleBytesTakeTheIndexMaskedToANibble)
{
    // A 256-entry palette whose nearest entry is 0x25: every pixel of the span gets 5.
    MemoryPage page(24, 1, 4);
    const Palette palette = OneColourPalette(256, 0x25, 0xFFFFFF);
    ContextDescriptor cd(&page, &palette);
    ASSERT_EQ(cd.MapColor(0xFFFFFF), 0x25u);
    cd.HLine(3, 20, 0, 0xFFFFFF);
    std::vector<uint8_t> memory = page.Snapshot();
    for (int32_t x = 0; x < 24; ++x)
        EXPECT_EQ(Model::ReadPixel(page.Row(memory, 0), 4, x), x >= 3 && x <= 20 ? 5u : 0u) << x;
}

TEST(PackedRowCopy, AllParitiesAndLengthsMatchTheModel)
{
    for (int depth : {1, 4}) {
        MemoryPage srcPage(40, 2, depth);
        MemoryPage dstPage(40, 3, depth);
        srcPage.Noisy(11);
        ContextDescriptor src(&srcPage, nullptr);
        ContextDescriptor dst(&dstPage, nullptr);
        const std::vector<uint8_t> srcMemory = srcPage.Snapshot();
        const std::vector<uint8_t> noisy = Model::NoisyMemory(dstPage, 23);
        ASSERT_NE(src.GetRoutines().rowCopy, nullptr);
        // Offsets 0 to 9 cover every bit position within a byte at 1 bit (0 to 7, then 8 and 9
        // into the next byte) and both nibble positions at 4 bits. Lengths 0 to 30 include empty,
        // sub-byte and multi-byte runs.
        for (int32_t x = 0; x < 10; ++x) {
            for (int32_t x2 = 0; x2 < 10; ++x2) {
                for (int32_t n = 0; n <= 30; ++n) {
                    dstPage.Restore(noisy);
                    // The source descriptor's routine writes into dst, copying source row 1 to
                    // destination row 2. Destination rows 0 and 1 and everything outside the run
                    // must keep their noise.
                    src.GetRoutines().rowCopy(src, x, 1, n, x2, 2, dst);
                    std::vector<uint8_t> expected = noisy;
                    std::vector<uint8_t> from = srcMemory;
                    for (int32_t i = 0; i < n; ++i)
                        Model::WritePixel(dstPage.Row(expected, 2), depth, x2 + i,
                                          Model::ReadPixel(srcPage.Row(from, 1), depth, x + i));
                    ASSERT_EQ(dstPage.Memory(), expected)
                        << "depth " << depth << " x " << x << " x2 " << x2 << " n " << n;
                }
            }
        }
    }
}

TEST(KeyedRowCopy, KeyPixelsKeepTheDestinationAtEveryDepth)
{
    for (int depth : {4, 8, 15, 16, 24, 32}) {
        MemoryPage srcPage(16, 1, depth);
        MemoryPage dstPage(16, 1, depth);
        srcPage.Noisy(31);
        std::vector<uint8_t> srcMemory = srcPage.Snapshot();
        // The key is whatever the noise put at pixel 0, stamped again at x = 0, 3, 6, 9, 12 and
        // 15. Copying 13 pixels from x=1 covers 1..13, so it meets the key at 3, 6, 9 and 12.
        const uint32_t key = Model::ReadPixel(srcPage.Row(srcMemory, 0), depth, 0);
        for (int32_t x = 0; x < 16; x += 3)
            Model::WritePixel(srcPage.Row(srcMemory, 0), depth, x, key);
        srcPage.Restore(srcMemory);
        const std::vector<uint8_t> noisy = Model::NoisyMemory(dstPage, 37);
        dstPage.Restore(noisy);
        ContextDescriptor src(&srcPage, nullptr);
        ContextDescriptor dst(&dstPage, nullptr);
        ASSERT_NE(src.GetRoutines().keyedRowCopy, nullptr) << depth;
        // Arguments as the model below reads them: source x 1, row 0, 13 pixels, destination x 2,
        // row 0, the key, then the destination descriptor.
        src.CopyRowKeyed(1, 0, 13, 2, 0, key, &dst);
        std::vector<uint8_t> expected = noisy;
        for (int32_t i = 0; i < 13; ++i) {
            const uint32_t v = Model::ReadPixel(srcPage.Row(srcMemory, 0), depth, 1 + i);
            // Any source pixel equal to the key is skipped, including ones the noise happens to
            // match, so the destination keeps its noise there.
            if (v != key)
                Model::WritePixel(dstPage.Row(expected, 0), depth, 2 + i, v);
        }
        EXPECT_EQ(dstPage.Memory(), expected) << "depth " << depth;
    }
}

namespace {

// One native pixel blended through a descriptor of the depth.
uint32_t BlendThrough(int depth, uint32_t s, uint32_t d, int alpha)
{
    // The 1x1 descriptor only selects the depth's blend routine; the blend itself works on the two
    // local byte buffers.
    ContextDescriptor cd;
    cd.CreateData(1, 1, PixelFormatFromDepth(depth), 0);
    uint8_t src[4] = {};
    uint8_t dst[8];
    // dst holds 8 bytes of 0xA5, so any byte written past the pixel shows; src stays zero beyond
    // the pixel.
    std::memset(dst, 0xA5, sizeof dst);
    Model::WritePixel(src, depth, 0, s);
    Model::WritePixel(dst, depth, 0, d);
    cd.BlendPixel(dst, src, alpha);
    const int bytes = depth == 15 ? 2 : depth / 8;
    for (int i = bytes; i < 8; ++i)
        EXPECT_EQ(dst[i], 0xA5) << "blend wrote past its pixel at depth " << depth;
    return Model::ReadPixel(dst, depth, 0);
}

struct BlendGolden
{
    int depth;
    uint32_t s, d;
    int alpha;
    uint32_t expected;
};

} // namespace

TEST(BlendPixel, Goldens)
{
    // Worked case: 16-bit white over black at alpha 128 halves each channel (red 31 to 15, green
    // 63 to 31, blue 31 to 15), giving 15<<11 | 31<<5 | 15 = 0x7BEF. Alpha 255 gives the source's
    // channels and alpha 0 the destination's.
    const BlendGolden cases[] = {
        {16, 0xFFFF, 0x0000, 128, 0x7BEF},
        {15, 0x7C00, 0x001F, 128, 0x3C0F},
        {15, 0xFFFF, 0x1234, 255, 0x7FFF}, // the source, bit 15 cleared
        {15, 0x1234, 0x8421, 0, 0x0421},   // the destination, bit 15 cleared
        {16, 0xF81F, 0x07E0, 255, 0xF81F},
        {16, 0xF81F, 0x07E0, 0, 0x07E0},
        {24, 0x00FF00, 0xFF00FF, 128, 0x7F807F},
        {24, 0x123456, 0xABCDEF, 255, 0x123456},
        {24, 0x123456, 0xABCDEF, 0, 0xABCDEF},
        {32, 0x11FFFFFF, 0xEE000000, 128, 0xEE808080}, // the destination's top byte stays
        {32, 0x11123456, 0x22ABCDEF, 255, 0x22123456},
        {32, 0x11123456, 0x22ABCDEF, 0, 0x22ABCDEF},
    };
    for (const BlendGolden& c : cases)
        EXPECT_EQ(BlendThrough(c.depth, c.s, c.d, c.alpha), c.expected)
            << "depth " << c.depth << " alpha " << c.alpha << std::hex << " s " << c.s << " d " << c.d;
}

TEST(BlendPixel, EveryAlphaMatchesTheModel)
{
    const auto noise = Model::NoiseBytes(64, 5);
    for (int depth : {15, 16, 24, 32}) {
        for (int alpha = 0; alpha <= 255; ++alpha) {
            for (size_t k = 0; k + 8 <= noise.size(); k += 8) {
                uint32_t s, d;
                std::memcpy(&s, &noise[k], 4);
                std::memcpy(&d, &noise[k + 4], 4);
                // Values are cut to the bits the depth stores, which also clears bit 15 at 15
                // bits; at 32 bits the whole word stays, top byte included.
                if (depth < 24) {
                    s &= depth == 15 ? 0x7FFF : 0xFFFF;
                    d &= depth == 15 ? 0x7FFF : 0xFFFF;
                } else if (depth == 24) {
                    s &= 0xFFFFFF;
                    d &= 0xFFFFFF;
                }
                ASSERT_EQ(BlendThrough(depth, s, d, alpha), Model::Blend(depth, s, d, alpha))
                    << "depth " << depth << " alpha " << alpha;
            }
        }
    }
}

// Every pair of channel values at every alpha, each channel of a pixel holding a different
// value, so that a sum spilling from one channel into the next shows.
TEST(BlendPixel, EveryChannelPairAtEveryAlphaMatchesTheModel)
{
    struct Layout
    {
        int depth;
        int shift[3];
        uint32_t mask[3];
    };
    const Layout layouts[] = {
        {15, {10, 5, 0}, {31, 31, 31}},
        {16, {11, 5, 0}, {31, 63, 31}},
        {24, {16, 8, 0}, {255, 255, 255}},
        {32, {16, 8, 0}, {255, 255, 255}},
    };
    for (const Layout& l : layouts) {
        ContextDescriptor cd;
        cd.CreateData(1, 1, PixelFormatFromDepth(l.depth), 0);
        // At 32 bits a fixed top byte rides along, so a blend that disturbs it fails against the
        // model.
        const uint32_t top = l.depth == 32 ? 0x5A000000u : 0;
        auto pixel = [&](uint32_t v) {
            uint32_t p = top;
            for (int c = 0; c < 3; ++c)
                p |= ((v + 85 * c) & l.mask[c]) << l.shift[c];
            return p;
        };
        // 8-bit channels need all 256 values; at 15 and 16 bits, 64 values cover every 6-bit green
        // value, and the 5-bit channels wrap through theirs twice.
        const uint32_t values = l.mask[0] == 255 || l.mask[1] == 255 ? 256 : 64;
        for (int alpha = 0; alpha <= 255; ++alpha)
            for (uint32_t sv = 0; sv < values; ++sv)
                for (uint32_t dv = 0; dv < values; ++dv) {
                    const uint32_t s = pixel(sv), d = pixel(dv);
                    uint8_t src[4] = {}, dst[4] = {};
                    Model::WritePixel(src, l.depth, 0, s);
                    Model::WritePixel(dst, l.depth, 0, d);
                    cd.BlendPixel(dst, src, alpha);
                    const uint32_t got = Model::ReadPixel(dst, l.depth, 0), want = Model::Blend(l.depth, s, d, alpha);
                    if (got != want) {
                        ADD_FAILURE() << "depth " << l.depth << " alpha " << alpha << std::hex << " s " << s << " d "
                                      << d << " gives " << got << " instead of " << want;
                        // One failure ends the test; a broken blend would otherwise report up to
                        // 256 x 256 x 256 failures per layout.
                        return;
                    }
                }
    }
}

TEST(SinglePixelCopies, CopyExactlyOnePixelAndMaskedOnlyWhereTheMaskIsSet)
{
    const int depths[] = {8, 15, 16, 24, 32};
    for (int depth : depths) {
        ContextDescriptor cd;
        cd.CreateData(1, 1, PixelFormatFromDepth(depth), 0);
        const int bytes = depth == 15 ? 2 : depth / 8;
        const uint8_t src[4] = {0x11, 0x22, 0x33, 0x44};
        uint8_t dst[6];

        std::memset(dst, 0xA5, sizeof dst);
        // CopyPixel must copy exactly the pixel's bytes, 1 at 8 bits up to 4 at 32, and leave the
        // 0xA5 bytes after them alone.
        cd.CopyPixel(dst, src);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dst[i], i < bytes ? src[i] : 0xA5) << "copy, depth " << depth << " byte " << i;

        const uint8_t off = 0;
        const uint8_t on = 7;
        std::memset(dst, 0xA5, sizeof dst);
        // A mask byte of 0 leaves dst untouched, while a mask byte of 7 counts as set and copies
        // the pixel.
        cd.MaskedCopyPixel(dst, src, &off);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dst[i], 0xA5) << "masked off, depth " << depth;
        cd.MaskedCopyPixel(dst, src, &on);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dst[i], i < bytes ? src[i] : 0xA5) << "masked on, depth " << depth << " byte " << i;
    }
    // No single-pixel routines below 8 bits.
    for (int depth : {1, 4}) {
        ContextDescriptor cd;
        cd.CreateData(8, 1, PixelFormatFromDepth(depth), 0);
        const uint8_t src[4] = {0x11, 0x22, 0x33, 0x44};
        uint8_t dst[4] = {0xA5, 0xA5, 0xA5, 0xA5};
        const uint8_t on = 1;
        // Copy, blend and masked copy are each called at these depths; none may write, so the
        // first byte keeps 0xA5.
        cd.CopyPixel(dst, src);
        cd.BlendPixel(dst, src, 128);
        cd.MaskedCopyPixel(dst, src, &on);
        EXPECT_EQ(dst[0], 0xA5);
    }
}

TEST(PutAndRead, EveryDepthWritesAndReadsByTheLayoutRules)
{
    Palette palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette.SetColor(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7));
    for (int depth : {1, 4, 8, 15, 16, 24, 32}) {
        MemoryPage page(13, 3, depth);
        ContextDescriptor cd(&page, &palette);
        const auto noise = Model::NoiseBytes(13 * 3 * 4, static_cast<uint32_t>(depth));
        std::vector<uint8_t> expected = page.Snapshot();
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                uint32_t v;
                std::memcpy(&v, &noise[(y * 13 + x) * 4], 4);
                // Values are masked to what a pixel holds: 1 bit gives 1, 4 gives 0xF and 8 gives
                // 0xFF. Depth 15 keeps 16 bits, so bit 15 is written too; 24 keeps 0xFFFFFF and 32
                // the whole word.
                v &= depth >= 24 ? (depth == 24 ? 0xFFFFFFu : 0xFFFFFFFFu) : (1u << (depth == 15 ? 16 : depth)) - 1;
                cd.GetRoutines().putPixel(cd, x, y, v);
                Model::WritePixel(page.Row(expected, y), depth, x, v);
            }
        }
        ASSERT_EQ(page.Memory(), expected) << "depth " << depth;
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                const uint32_t native = Model::ReadPixel(page.Row(expected, y), depth, x);
                // GetPixel answers a 0xRRGGBB colour: through the palette up to 8 bits, otherwise
                // from the native value with bit 15 dropped at 15 bits. GetDirectPixel answers the
                // native value as stored, bit 15 included.
                const uint32_t colour = depth <= 8 ? static_cast<uint32_t>(palette.Red(native)) << 16 |
                                                         palette.Green(native) << 8 | palette.Blue(native)
                                                   : Model::ColorOf(depth, depth == 15 ? native & 0x7FFF : native);
                ASSERT_EQ(cd.GetPixel(x, y), colour) << "depth " << depth << " at " << x << "," << y;
                ASSERT_EQ(cd.GetDirectPixel(x, y), native) << "depth " << depth;
            }
        }
    }
}
