// The run-list copies (encoding 2), plain and modulated: the run bytes as goldens, and
// random lists, rectangles and clips against an expansion of the list into one run type
// per pixel, which is then clipped pixel by pixel.

#include "graphic/ColorWords.h"
#include "graphic/ContextDescriptor.h"
#include "graphic/RunListWalk.h"
#include "tests/support/AreaModel.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using namespace KZ::Graphic::Test;
namespace M = KZ::Graphic::Model;

namespace {

// A run list in a GlobalAlloc block, as the library keeps them.
struct GlobalList
{
    uint8_t* data = nullptr;
    explicit GlobalList(const std::vector<uint8_t>& bytes)
    {
        data = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, bytes.empty() ? 1 : bytes.size()));
        if (data != nullptr && !bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
    }
    ~GlobalList() { GlobalFree(data); }
    GlobalList(const GlobalList&) = delete;
    GlobalList& operator=(const GlobalList&) = delete;
};

// Row records from the run bytes of each row.
std::vector<uint8_t> Records(const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        out.push_back(static_cast<uint8_t>(row.size()));
        out.push_back(static_cast<uint8_t>(row.size() >> 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The run type of every pixel of a w x h run list (-1 where a row's runs end early).
std::vector<std::vector<int>> Expand(const std::vector<uint8_t>& list, int w, int h, int sourceWidth)
{
    std::vector<std::vector<int>> out;
    size_t at = 0;
    for (int r = 0; r < h; ++r) {
        std::vector<int> row(static_cast<size_t>(w), -1);
        const size_t n = list[at] | list[at + 1] << 8;
        at += 2;
        int col = 0;
        for (size_t k = 0; k < n; ++k) {
            const uint8_t b = list[at + k];
            const int len = (b & 0x3F) != 0 ? b & 0x3F : sourceWidth;
            for (int l = 0; l < len && col < w; ++l)
                row[static_cast<size_t>(col++)] = b >> 6;
        }
        at += n;
        out.push_back(row);
    }
    return out;
}

struct Request
{
    int32_t x, y, w, h, dx, dy;
};

enum class Copy
{
    Plain,
    Modulated,
};

// What the copy must leave in dst: the model of either copy over the expanded list.
std::vector<uint32_t> Expected(Copy copy, const ContextDescriptor& src, const ContextDescriptor& dst,
                               const std::vector<uint8_t>& list, const Request& q, const ContextDescriptor* alpha,
                               uint32_t modulation)
{
    const int depth = src.GetDepth();
    const auto types = Expand(list, q.w, q.h, src.GetWidth());
    const std::vector<uint32_t> s = Natives(src);
    std::vector<uint32_t> out = Natives(dst);
    for (const M::AreaPixel& p :
         M::AreaPixels(Test::ClipModel(src), Test::ClipModel(dst), q.x, q.y, q.w, q.h, q.dx, q.dy)) {
        const int c = static_cast<int>(p.sx - q.x);
        const int r = static_cast<int>(p.sy - q.y);
        const int type = types[static_cast<size_t>(r)][static_cast<size_t>(c)];
        const uint32_t sv = s[static_cast<size_t>(p.sy * src.GetWidth() + p.sx)];
        uint32_t& d = out[static_cast<size_t>(p.ty * dst.GetWidth() + p.tx)];
        const int a = alpha != nullptr ? static_cast<int>(alpha->GetDirectPixel(c, r)) : -1;
        if (copy == Copy::Plain) {
            if (depth < 8)
                continue; // runs move whole bytes: 0 a pixel at 1 and 4 bits
            if (type == 0 || (type == 1 && (a < 0 || depth == 8)))
                d = sv;
            else if (type == 1)
                d = M::Blend(depth, sv, d, a);
        } else if (type == 0 || type == 1 || type == 3) {
            const uint32_t colour = ModulateColor(modulation, M::ColorOf(depth, sv));
            const int level = a < 0 ? 255 : a;
            if (level >= 255)
                d = M::NativeOf(depth, colour);
            else if (level > 0)
                d = M::NativeOf(depth, M::AlphaOver(M::ColorOf(depth, d), colour, level));
        }
    }
    return out;
}

// Random runs of every type for h rows, some rows empty, some runs the source's width.
std::vector<uint8_t> RandomList(std::mt19937& rng, int h)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < h; ++r) {
        std::vector<uint8_t> row;
        const int runs = static_cast<int>(rng() % 7);
        for (int k = 0; k < runs; ++k)
            row.push_back(static_cast<uint8_t>(rng() % 4 << 6 | rng() % 20));
        if (rng() % 5 == 0)
            row.push_back(static_cast<uint8_t>(rng() % 4 << 6)); // the source's width
        rows.push_back(row);
    }
    return Records(rows);
}

void Draw(Copy copy, ContextDescriptor& src, ContextDescriptor& dst, uint8_t* list, const Request& q,
          ContextDescriptor* alpha, uint32_t modulation)
{
    if (copy == Copy::Plain)
        src.CopyAreaCompressed(q.x, q.y, q.w, q.h, q.dx, q.dy, &list, alpha, &dst);
    else
        src.CopyAreaCompressedModulated(q.x, q.y, q.w, q.h, q.dx, q.dy, &list, modulation, alpha, &dst);
}

} // namespace

TEST(RunList, TheRunBytesInBothCopies)
{
    // Row 0: copy 2, skip 5 (0x85), blend 3 (0x45). Row 1: no runs. Row 2: 0xC3, then 0x00
    // (the source's width, 10) of which 7 pixels are left.
    const std::vector<uint8_t> bytes = Records({{0x02, 0x85, 0x43}, {}, {0xC3, 0x00}});
    const std::vector<uint32_t> white(10, 0xFFFFFF);
    ContextDescriptor src;
    FillRows(src, RGB888, {white, white, white});
    ContextDescriptor half;
    FillRows(half, Indexed8,
             {std::vector<uint32_t>(10, 128), std::vector<uint32_t>(10, 128), std::vector<uint32_t>(10, 128)});
    struct Case
    {
        const char* name;
        Copy copy;
        bool alpha;
        uint32_t modulation;
        const char* rows[3]; // per pixel: . unchanged, W white, h blended half, m modulated
    };
    const Case cases[] = {
        {"plain", Copy::Plain, false, 0, {"WW.....WWW", "..........", "...WWWWWWW"}},
        {"plain, alpha", Copy::Plain, true, 0, {"WW.....hhh", "..........", "...WWWWWWW"}},
        {"modulated", Copy::Modulated, false, 0x00804020, {"mm.....mmm", "..........", "mmmmmmmmmm"}},
        {"modulated, alpha", Copy::Modulated, true, 0x00804020, {"hh.....hhh", "..........", "hhhhhhhhhh"}},
    };
    for (const Case& c : cases) {
        ContextDescriptor dst;
        FillRows(dst, RGB888,
                 {std::vector<uint32_t>(10, 0), std::vector<uint32_t>(10, 0), std::vector<uint32_t>(10, 0)});
        GlobalList list(bytes);
        Draw(c.copy, src, dst, list.data, {0, 0, 10, 3, 0, 0}, c.alpha ? &half : nullptr, c.modulation);
        const uint32_t halfValue = c.copy == Copy::Plain ? 0x808080u : 0x402010u; // 0x804020 over black at 128
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x) {
                const char k = c.rows[y][x];
                const uint32_t want = k == 'W' ? 0xFFFFFF : k == 'h' ? halfValue : k == 'm' ? 0x804020 : 0;
                EXPECT_EQ(dst.GetDirectPixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(RunList, LongRunsAndCutsAtTheLeftAndTopFollowTheExpansion)
{
    // A 100-pixel row as 63 + 37, and the source's width in one byte; the clips cut 3
    // columns at the left and 1 row at the top, so the alpha of the first drawn pixel is
    // read at column 3, row 1 of the alpha source.
    const std::vector<uint8_t> bytes = Records({{0x3F, 0x25}, {0x7F, 0x65}, {0x00}, {0x03, 0x85, 0x7F, 0x1F}, {0xC0}});
    for (Copy copy : {Copy::Plain, Copy::Modulated}) {
        ContextDescriptor src, dst, alpha;
        ASSERT_TRUE(src.CreateData(100, 5, XRGB8888, 0));
        ASSERT_TRUE(dst.CreateData(100, 5, XRGB8888, 0));
        ASSERT_TRUE(alpha.CreateData(100, 5, Indexed8, 0));
        FillNoise(src, 1, 0x00FFFFFF);
        FillNoise(dst, 2, 0x00FFFFFF);
        FillNoise(alpha, 3, 0xFF);
        src.SetClipRect(3, 1, 99, 4);
        dst.SetClipRect(0, 0, 90, 4);
        const Request q{0, 0, 100, 5, 2, 0};
        const uint32_t mod = 0x00C08040;
        const std::vector<uint32_t> want = Expected(copy, src, dst, bytes, q, &alpha, mod);
        GlobalList list(bytes);
        Draw(copy, src, dst, list.data, q, &alpha, mod);
        EXPECT_EQ(Natives(dst), want) << (copy == Copy::Plain ? "plain" : "modulated");
    }
}

TEST(RunList, RandomListsRectanglesAndClipsFollowTheExpansion)
{
    std::mt19937 rng(4105);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (Copy copy : {Copy::Plain, Copy::Modulated})
        for (int depth : {1, 4, 8, 15, 16, 24, 32}) {
            if (copy == Copy::Modulated && depth <= 8)
                continue; // indexed puts search a palette: not a per-pixel model
            for (int round = 0; round < 60; ++round) {
                FramedDescriptor src(PixelFormatFromDepth(depth), 37, 23);
                FramedDescriptor dst(PixelFormatFromDepth(depth), 29, 31);
                // Every other alpha source is narrower or shorter than the runs reach.
                ContextDescriptor alpha;
                const bool narrow = round % 4 == 3;
                ASSERT_TRUE(alpha.CreateData(narrow ? pick(1, 40) : 60, narrow ? pick(1, 30) : 40, Indexed8, 0));
                const uint32_t values = depth == 32 ? 0x00FFFFFF : NativeMask(depth);
                FillNoise(src.cd, static_cast<uint32_t>(rng()), values);
                FillNoise(dst.cd, static_cast<uint32_t>(rng()), values);
                FillNoise(alpha, static_cast<uint32_t>(rng()), 0xFF);
                src.cd.SetClipRect(pick(-3, 36), pick(-3, 22), pick(-3, 40), pick(-3, 26));
                dst.cd.SetClipRect(pick(-3, 28), pick(-3, 30), pick(-3, 32), pick(-3, 34));
                const Request q{pick(-10, 30), pick(-10, 20), pick(1, 45), pick(1, 35), pick(-10, 32), pick(-10, 34)};
                const std::vector<uint8_t> bytes = RandomList(rng, q.h);
                ContextDescriptor* a = round % 2 != 0 ? &alpha : nullptr;
                const uint32_t mod = static_cast<uint32_t>(rng()) & 0x00FFFFFF;
                const std::vector<uint32_t> want = Expected(copy, src.cd, dst.cd, bytes, q, a, mod);
                const std::vector<uint8_t> wantMemory = dst.WithPixels(want);
                const std::vector<uint8_t> sourceMemory = src.Memory();
                GlobalList list(bytes);
                Draw(copy, src.cd, dst.cd, list.data, q, a, mod);
                ASSERT_EQ(Natives(dst.cd), want) << "depth " << depth << " round " << round;
                ASSERT_TRUE(dst.Memory() == wantMemory) << "bytes outside the pixels, depth " << depth;
                ASSERT_TRUE(src.Memory() == sourceMemory);
            }
        }
}

TEST(RunList, ModulationMinusOneIsThePlainCopyByteForByte)
{
    std::mt19937 rng(17);
    for (int depth : {4, 8, 15, 24, 32})
        for (bool withAlpha : {false, true}) {
            const int32_t format = PixelFormatFromDepth(depth);
            FramedDescriptor src(format, 40, 20), plain(format, 40, 20), modulated(format, 40, 20);
            ContextDescriptor alpha;
            ASSERT_TRUE(alpha.CreateData(40, 20, Indexed8, 0));
            FillNoise(src.cd, 5, 0xFFFFFFFF);
            FillNoise(plain.cd, 6, 0xFFFFFFFF);
            FillNoise(modulated.cd, 6, 0xFFFFFFFF);
            FillNoise(alpha, 7, 0xFF);
            ContextDescriptor* a = withAlpha ? &alpha : nullptr;
            const std::vector<uint8_t> bytes = RandomList(rng, 18);
            GlobalList list(bytes);
            uint8_t* p = list.data;
            src.cd.CopyAreaCompressed(2, 1, 36, 18, 3, 2, &p, a, &plain.cd);
            src.cd.CopyAreaCompressedModulated(2, 1, 36, 18, 3, 2, &p, 0xFFFFFFFFu, a, &modulated.cd);
            ASSERT_TRUE(modulated.Memory() == plain.Memory()) << depth;
        }
}

TEST(RunList, RefusalsAndListsThatEndEarly)
{
    ContextDescriptor src, dst;
    FillRows(src, RGB888, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    FillRows(dst, RGB888, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // No list at all.
    src.CopyAreaCompressed(0, 0, 3, 3, 0, 0, nullptr, nullptr, &dst);
    uint8_t* none = nullptr;
    src.CopyAreaCompressed(0, 0, 3, 3, 0, 0, &none, nullptr, &dst);
    src.CopyAreaCompressedModulated(0, 0, 3, 3, 0, 0, &none, 0x808080, nullptr, &dst);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(9, 0));
    // Row 1 claims 9 run bytes but the block ends after 2: rows 1 and 2 draw nothing.
    std::vector<uint8_t> bytes = Records({{0x03}});
    bytes.insert(bytes.end(), {0x09, 0x00, 0x03, 0x03});
    for (Copy copy : {Copy::Plain, Copy::Modulated}) {
        FillRows(dst, RGB888, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        GlobalList list(bytes);
        Draw(copy, src, dst, list.data, {0, 0, 3, 3, 0, 0}, nullptr, 0x00FFFFFF);
        EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
    }
    // A header cut in half ends the walk too, also while rows are passed over at the top.
    const std::vector<uint8_t> cut = {0x01, 0x00, 0x03, 0x01};
    src.SetClipRect(0, 1, 2, 2);
    GlobalList list(cut);
    FillRows(dst, RGB888, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    Draw(Copy::Plain, src, dst, list.data, {0, 0, 3, 3, 0, 0}, nullptr, 0);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(9, 0));
}

TEST(RunList, EveryRecordMustLieInsideTheBlock)
{
    // Three rows of one 3-pixel copy run, 3 bytes a record. The block is shrunk in place, so
    // the records past its new size stay in memory: only the block's size may end the walk.
    const std::vector<uint8_t> bytes = Records({{0x03}, {0x03}, {0x03}});
    auto check = [&](uint8_t* list, size_t size) {
        for (Copy copy : {Copy::Plain, Copy::Modulated}) {
            ContextDescriptor src, dst;
            FillRows(src, RGB888, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
            FillRows(dst, RGB888, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
            Draw(copy, src, dst, list, {0, 0, 3, 3, 0, 0}, nullptr, 0x00FFFFFF);
            std::vector<uint32_t> want = Natives(src);
            std::fill(want.begin() + static_cast<std::ptrdiff_t>(size / 3 * 3), want.end(), 0u);
            EXPECT_EQ(Natives(dst), want) << "block of " << size << " bytes";
        }
    };
    for (size_t size = 1; size <= bytes.size(); ++size) {
        GlobalList list(bytes);
        ASSERT_EQ(GlobalReAlloc(list.data, size, 0), static_cast<HGLOBAL>(list.data)); // in place
        ASSERT_EQ(GlobalSize(list.data), size);
        check(list.data, size);
    }
    // A locked moveable block is bounded by its size as well.
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 7);
    ASSERT_NE(moveable, nullptr);
    auto* locked = static_cast<uint8_t*>(GlobalLock(moveable));
    std::memcpy(locked, bytes.data(), 7);
    check(locked, 7);
    GlobalUnlock(moveable);
    GlobalFree(moveable);
}

TEST(RunList, ThePlainCopyConvertsTheSourceOrLogsWhyNot)
{
    const std::vector<uint8_t> bytes = Records({{0x02}});
    ContextDescriptor src, dst;
    FillRows(src, RGB888, {{0x123456, 0xABCDEF}});
    FillRows(dst, XRGB8888, {{0, 0}});
    GlobalList list(bytes);
    uint8_t* p = list.data;
    src.CopyAreaCompressed(0, 0, 2, 1, 0, 0, &p, nullptr, &dst);
    EXPECT_EQ(src.GetFormat(), XRGB8888);
    EXPECT_EQ(dst.GetDirectPixel(0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(dst.GetDirectPixel(1, 0) & 0xFFFFFF, 0xABCDEFu);

    ContextDescriptor four;
    FillRows(four, Indexed4, {{5, 5}}); // nothing converts into 4 bits
    LogCapture log;
    src.CopyAreaCompressed(0, 0, 2, 1, 0, 0, &p, nullptr, &four);
    EXPECT_TRUE(log.Contains("ContextDescriptor::CopyAreaCompressed Conversion from 6 to 11 failed"));
    EXPECT_EQ(src.GetFormat(), XRGB8888);
    EXPECT_EQ(Natives(four), (std::vector<uint32_t>{5, 5}));
}

TEST(RunList, BlendRunsPastTheAlphaSourceLeaveTheDestination)
{
    // One blend run of 10 over an alpha source 4 wide: levels 0 beyond it, for both copies.
    ContextDescriptor src = FromRows(RGB888, {std::vector<uint32_t>(10, 0xFFFFFF)});
    ContextDescriptor levels = FromRows(Indexed8, {{128, 128, 128, 128}});
    GlobalList list(Records({{0x4A}}));
    for (Copy copy : {Copy::Plain, Copy::Modulated}) {
        ContextDescriptor dst = FromRows(RGB888, {std::vector<uint32_t>(10, 0x000000)});
        Draw(copy, src, dst, list.data, {0, 0, 10, 1, 0, 0}, &levels, 0x00FFFFFF);
        std::vector<uint32_t> want(10, 0);
        const uint32_t half = copy == Copy::Plain ? 0x808080u : M::AlphaOver(0x000000, 0xFFFFFF, 128);
        std::fill(want.begin(), want.begin() + 4, half);
        EXPECT_EQ(Natives(dst), want) << (copy == Copy::Plain ? "plain" : "modulated");
    }
}

TEST(RunList, AlphaSourcesPastEightBitsCountAsFullLevels)
{
    // A 32-bit alpha source holds values past 255: they blend as 255, never past it.
    ContextDescriptor src = FromRows(RGB888, {{0x102030, 0x102030}});
    ContextDescriptor wide = FromRows(XRGB8888, {{0x7FFFFFFF, 0x80}});
    GlobalList list(Records({{0x42}}));
    uint8_t* p = list.data;
    for (Copy copy : {Copy::Plain, Copy::Modulated}) {
        ContextDescriptor dst = FromRows(RGB888, {{0xFFFFFF, 0xFFFFFF}});
        Draw(copy, src, dst, p, {0, 0, 2, 1, 0, 0}, &wide, 0x00FFFFFF);
        const uint32_t half = copy == Copy::Plain ? 0x878F97u : M::AlphaOver(0xFFFFFF, 0x102030, 0x80);
        EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{0x102030, half}));
    }
}

TEST(RunList, RunBytesMoveAsMemmoveForEveryOverlap)
{
    // Source and destination may be one descriptor, so a run may overlap its own target.
    std::vector<uint8_t> base(600);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t bytes = 0; bytes <= 300; ++bytes)
        for (int shift = -40; shift <= 40; ++shift) {
            std::vector<uint8_t> got = base, want = base;
            const size_t from = 150, to = static_cast<size_t>(150 + shift);
            CopyRunBytes(got.data() + to, got.data() + from, bytes);
            std::memmove(want.data() + to, want.data() + from, bytes);
            ASSERT_TRUE(got == want) << bytes << " bytes moved by " << shift;
        }
}
