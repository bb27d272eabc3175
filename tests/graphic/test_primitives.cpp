// The clipped public operations of a descriptor: lines in every octant and through the clip,
// ellipses, the anti-aliased line's weights, the alpha put, spans, row copies, alpha fills.

#include "graphic/ContextDescriptor.h"
#include "graphic/Palette.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MemoryPage;

namespace {

using Points = std::set<std::pair<int, int>>;

// A 32-bit descriptor of its own, all 0.
struct Canvas
{
    ContextDescriptor cd;
    Canvas(int32_t w, int32_t h) { cd.CreateData(w, h, XRGB8888, 0); }

    // Collects every non-zero pixel, so on the all-0 canvas it returns exactly the pixels a call
    // drew.
    Points Drawn() const
    {
        Points p;
        for (int32_t y = 0; y < cd.GetHeight(); ++y)
            for (int32_t x = 0; x < cd.GetWidth(); ++x)
                if (cd.GetDirectPixel(x, y) != 0)
                    p.insert({x, y});
        return p;
    }
};

Points Shifted(const Points& points, int dx, int dy)
{
    Points out;
    for (const auto& p : points)
        out.insert({p.first + dx, p.second + dy});
    return out;
}

} // namespace

TEST(Line, EveryOctantIsAConnectedRunAlongTheIdealLine)
{
    // Eight octants, both diagonals, both axes, a single point and two nearly flat lines, each
    // drawn from the canvas centre (20, 20).
    const int ends[][2] = {{9, 3}, {3, 9},  {-3, 9}, {-9, 3}, {-9, -3}, {-3, -9}, {3, -9}, {9, -3},
                           {9, 9}, {-9, 9}, {9, 0},  {0, -9}, {0, 0},   {7, 1},   {-1, -7}};
    for (const auto& e : ends) {
        Canvas c(41, 41);
        const int x1 = 20, y1 = 20, x2 = 20 + e[0], y2 = 20 + e[1];
        c.cd.Line(x1, y1, x2, y2, 0xFFFFFF);
        const Points drawn = c.Drawn();
        const int major = std::max(std::abs(e[0]), std::abs(e[1]));
        // One pixel per step of the major axis, with no gaps and no doubled columns: from (20,20)
        // to (29,23) that is 10 pixels.
        ASSERT_EQ(drawn.size(), static_cast<size_t>(major + 1)) << e[0] << "," << e[1];
        EXPECT_TRUE(drawn.count({x1, y1}) && drawn.count({x2, y2})) << e[0] << "," << e[1];
        for (const auto& p : drawn) {
            // Distance along the minor axis from the ideal line is at most half a pixel.
            const double t = major == 0 ? 0
                                        : (std::abs(e[0]) >= std::abs(e[1]) ? (p.first - x1) / double(e[0])
                                                                            : (p.second - y1) / double(e[1]));
            EXPECT_GE(t, 0.0);
            EXPECT_LE(t, 1.0);
            // t comes from the major coordinate, so only the minor axis can differ from the ideal
            // point. For end (9,3), the pixel at x = 23 has t = 1/3 and ideal y = 21, which it
            // must hit.
            const double ix = x1 + t * e[0], iy = y1 + t * e[1];
            EXPECT_LE(std::abs(p.first - ix) + std::abs(p.second - iy), 0.5 + 1e-9)
                << "end " << e[0] << "," << e[1] << " point " << p.first << "," << p.second;
        }
    }
}

TEST(Line, BothEndsOutsideTheClipDrawTheInsidePartOfTheSameLine)
{
    const int lines[][4] = {{-15, -4, 30, 25}, {30, -6, -8, 22}, {-20, 10, 40, 12}, {5, -30, 9, 40}, {-9, -9, -1, 30}};
    for (const auto& l : lines) {
        Canvas full(80, 80);
        // The reference is drawn whole on an 80x80 canvas shifted by 30, where every end fits,
        // then cut to the 20x20 window. The clipped draw must match it pixel for pixel, so
        // clipping must not restart or shift the stepping.
        full.cd.Line(l[0] + 30, l[1] + 30, l[2] + 30, l[3] + 30, 0xFFFFFF);
        Points expected;
        for (const auto& p : Shifted(full.Drawn(), -30, -30))
            if (p.first >= 0 && p.first < 20 && p.second >= 0 && p.second < 20)
                expected.insert(p);
        Canvas small(20, 20);
        small.cd.Line(l[0], l[1], l[2], l[3], 0xFFFFFF);
        EXPECT_EQ(small.Drawn(), expected) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
    }
}

TEST(Ellipse, PointSetsSmallRadiiAndNegativeRadii)
{
    Canvas c(21, 21);
    c.cd.Ellipse(10, 10, 3, 2, 0xFFFFFF);
    // Relative to the centre: three pixels each on rows -2 and 2 (x from -1 to 1), x = ±2 on rows
    // ±1, and x = ±3 on row 0.
    const Points expected3x2 = {{-3, 0}, {-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {0, -2},
                                {0, 2},  {1, -2},  {1, 2},  {2, -1},  {2, 1},  {3, 0}};
    EXPECT_EQ(Shifted(c.Drawn(), -10, -10), expected3x2);

    Canvas zero(21, 21);
    zero.cd.Ellipse(10, 10, 0, 0, 0xFFFFFF);
    EXPECT_EQ(zero.Drawn(), (Points{{10, 10}}));

    Canvas positive(21, 21), negative(21, 21);
    positive.cd.Circle(10, 10, 6, 0xFFFFFF);
    // A negative radius draws the same circle as its magnitude; the emptiness check keeps both
    // from passing by drawing nothing.
    negative.cd.Circle(10, 10, -6, 0xFFFFFF);
    EXPECT_EQ(positive.Drawn(), negative.Drawn());
    EXPECT_FALSE(positive.Drawn().empty());

    // The fill covers the outline and everything between its left and right points.
    Canvas filled(21, 21);
    filled.cd.FillEllipse(10, 10, 3, 2, 0xFFFFFF);
    Points expectedFill;
    // Row by row, the fill runs from the outline's leftmost to its rightmost point: x -3 to 3 on
    // row 0, -1 to 1 on row 2.
    for (int y = -2; y <= 2; ++y) {
        int lo = 99, hi = -99;
        for (const auto& p : expected3x2)
            if (p.second == y)
                lo = std::min(lo, p.first), hi = std::max(hi, p.first);
        for (int x = lo; x <= hi; ++x)
            expectedFill.insert({x, y});
    }
    EXPECT_EQ(Shifted(filled.Drawn(), -10, -10), expectedFill);
}

TEST(Ellipse, LargeRadiiStayOnTheCurve)
{
    // rx x ry x ry passes 32 bits here: a wrapped error term would scatter the points.
    ContextDescriptor cd;
    cd.CreateData(1800, 1800, Indexed8, 0);
    Palette palette(256);
    palette.SetColor(1, 255, 255, 255);
    cd.SetPalette(palette);
    const int rx = 1700, ry = 1500;
    // Centred at the origin, only the quadrant where x and y are both non-negative lies on the
    // canvas.
    cd.Ellipse(0, 0, rx, ry, 0xFFFFFF);
    int count = 0;
    for (int32_t y = 0; y < 1800; ++y) {
        for (int32_t x = 0; x < 1800; ++x) {
            if (cd.GetDirectPixel(x, y) == 0)
                continue;
            ++count;
            const double e = double(x) * x / (double(rx) * rx) + double(y) * y / (double(ry) * ry);
            ASSERT_NEAR(e, 1.0, 0.003) << x << "," << y;
        }
    }
    // The quadrant runs from (1700, 0) to (0, 1500), so a connected arc needs more than 1700
    // pixels; fewer means the curve broke off.
    EXPECT_GT(count, 1700);
}

namespace {

// The alpha of a white pixel put over black: v = floor(255 a / 256), so a = v + 1 for v > 0.
int AlphaOfWhiteOverBlack(uint32_t pixel)
{
    // For alpha 128, v is floor(255 x 128 / 256) = 127 and the function returns 128; the first
    // check requires the same grey in all three channels.
    const uint32_t v = pixel & 0xFF;
    EXPECT_EQ(pixel, v * 0x010101u) << std::hex << pixel;
    return v == 0 ? 0 : static_cast<int>(v) + 1;
}

} // namespace

TEST(LineAA, ColumnsCarryTwoAdjacentPixelsWhoseWeightsSumTo255)
{
    const int ends[][4] = {{0, 0, 10, 3}, {10, 3, 0, 0}, {2, 1, 13, 9}, {3, 0, 0, 11}, {12, 2, 1, 7}};
    for (const auto& e : ends) {
        Canvas c(16, 16);
        c.cd.LineAA(e[0], e[1], e[2], e[3], 0xFFFFFF);
        EXPECT_EQ(c.cd.GetDirectPixel(e[0], e[1]), 0xFFFFFFu);
        EXPECT_EQ(c.cd.GetDirectPixel(e[2], e[3]), 0xFFFFFFu);
        // The major axis decides which coordinate is stepped; columns strictly between the ends
        // carry the weights, and the ends themselves are full white.
        const bool xMajor = std::abs(e[2] - e[0]) > std::abs(e[3] - e[1]);
        const int from = std::min(xMajor ? e[0] : e[1], xMajor ? e[2] : e[3]);
        const int to = std::max(xMajor ? e[0] : e[1], xMajor ? e[2] : e[3]);
        for (int m = from + 1; m < to; ++m) {
            std::vector<std::pair<int, int>> hits; // (minor coordinate, alpha)
            for (int n = 0; n < 16; ++n) {
                const uint32_t p = xMajor ? c.cd.GetDirectPixel(m, n) : c.cd.GetDirectPixel(n, m);
                if (p != 0)
                    hits.push_back({n, AlphaOfWhiteOverBlack(p)});
            }
            // Each column must have one or two lit pixels along the minor axis. When there are
            // two, they are neighbours listed by increasing n, and their alphas add to 255.
            ASSERT_GE(hits.size(), 1u) << "column " << m;
            ASSERT_LE(hits.size(), 2u) << "column " << m;
            if (hits.size() == 2) {
                EXPECT_EQ(hits[1].first, hits[0].first + 1) << "column " << m;
                EXPECT_EQ(hits[0].second + hits[1].second, 255) << "column " << m;
            } else {
                // The other weight was 0 or 1, which leaves black.
                EXPECT_GE(hits[0].second, 254) << "column " << m;
            }
        }
    }
}

TEST(PutPixelAlpha, GoldensAndRefusals)
{
    struct Case
    {
        uint32_t old, colour;
        int alpha;
        uint32_t expected;
    };
    // Worked case: red 0xFF at alpha 200 over black gives floor(255 x 200 / 256) = 199 = 0xC7.
    // Alpha 0 or below keeps the old pixel, and 255 or above (here 300) stores the colour.
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 128, 0x7F7F7F}, {0xFFFFFF, 0x000000, 128, 0x7F7F7F}, {0x000000, 0xFF0000, 200, 0xC70000},
        {0x102030, 0x405060, 0, 0x102030},   {0x102030, 0x405060, -5, 0x102030},  {0x102030, 0x405060, 300, 0x405060},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4);
        canvas.cd.PutDirectPixel(1, 1, c.old);
        canvas.cd.PutPixelAlpha(1, 1, c.colour, c.alpha);
        EXPECT_EQ(canvas.cd.GetDirectPixel(1, 1), c.expected) << "alpha " << c.alpha;
        if (c.alpha > 0 && c.alpha < 255) {
            EXPECT_EQ(Model::AlphaOver(c.old, c.colour, c.alpha), c.expected);
        }
    }
    // 32 bits: blended pixels get top byte 0; alpha 255 puts the word as it is.
    Canvas top(4, 4);
    top.cd.PutDirectPixel(0, 0, 0xFF000000);
    top.cd.PutPixelAlpha(0, 0, 0xAA808080, 254);
    EXPECT_EQ(top.cd.GetDirectPixel(0, 0) >> 24, 0u);
    top.cd.PutPixelAlpha(0, 0, 0xAA808080, 255);
    EXPECT_EQ(top.cd.GetDirectPixel(0, 0), 0xAA808080u);

    // Outside the clip nothing changes.
    MemoryPage page(8, 8, 32);
    // The clip covers x and y from 2 to 5; (1, 3) lies left of it and (6, 3) right, one at a
    // blending alpha and one at the plain-store alpha.
    page.SetClip(2, 2, 5, 5);
    ContextDescriptor view(&page, nullptr);
    const auto before = page.Snapshot();
    view.PutPixelAlpha(1, 3, 0xFFFFFF, 128);
    view.PutPixelAlpha(6, 3, 0xFFFFFF, 255);
    EXPECT_EQ(page.Memory(), before);

    // 16 bits blend the colours read back and store the mapped result.
    ContextDescriptor deep;
    deep.CreateData(2, 1, RGB565, 0);
    // PutPixel maps white to 0xFFFF at RGB565. The alpha put reads that back as a colour, blends
    // it with black at 128, and maps the result back to 16 bits.
    deep.PutPixel(0, 0, 0xFFFFFF);
    deep.PutPixelAlpha(0, 0, 0x000000, 128);
    EXPECT_EQ(deep.GetDirectPixel(0, 0), Model::NativeOf(16, Model::AlphaOver(Model::ColorOf(16, 0xFFFF), 0, 128)));
}

TEST(HLine, OrderAndClip)
{
    MemoryPage page(20, 4, 16);
    // The clip spans x 3 to 15 on rows 1 and 2; 0xFFFFFF at 16 bits is 0xFFFF.
    page.SetClip(3, 1, 15, 2);
    ContextDescriptor cd(&page, nullptr);
    std::vector<uint8_t> expected = page.Snapshot();
    cd.HLine(18, -4, 1, 0xFFFFFF); // cut at both clip edges
    for (int x = 3; x <= 15; ++x)
        Model::WritePixel(page.Row(expected, 1), 16, x, 0xFFFF);
    cd.HLine(0, 19, 0, 0xFFFFFF);  // row above the clip
    cd.HLine(-9, 2, 2, 0xFFFFFF);  // wholly left of it
    cd.HLine(16, 30, 2, 0xFFFFFF); // wholly right of it
    // Only x 3 to 15 of row 1 may change; the other three spans lie above or beside the clip.
    EXPECT_EQ(page.Memory(), expected);
}

TEST(Rectangles, OutlineFillAndEmptySizes)
{
    Canvas outline(12, 12);
    // Rect takes a corner, a width and a height: (2, 3, 5, 4) outlines x 2 to 6 and y 3 to 6.
    outline.cd.Rect(2, 3, 5, 4, 0xFFFFFF);
    Points expected;
    for (int x = 2; x <= 6; ++x)
        expected.insert({x, 3}), expected.insert({x, 6});
    for (int y = 3; y <= 6; ++y)
        expected.insert({2, y}), expected.insert({6, y});
    EXPECT_EQ(outline.Drawn(), expected);

    Canvas fill(12, 12);
    fill.cd.FillRect(-2, 10, 5, 4, 0xFFFFFF); // cut at the left and bottom edges
    // FillRect(-2, 10, 5, 4) covers x -2 to 2 and y 10 to 13; the 12 by 12 canvas cuts it to x 0
    // to 2 and y 10 to 11.
    EXPECT_EQ(fill.Drawn(), (Points{{0, 10}, {1, 10}, {2, 10}, {0, 11}, {1, 11}, {2, 11}}));

    Canvas empty(12, 12);
    empty.cd.FillRect(4, 4, 0, 3, 0xFFFFFF);
    empty.cd.Rect(4, 4, 0, 3, 0xFFFFFF);
    empty.cd.FillRect(4, 4, 3, 0, 0xFFFFFF);
    EXPECT_TRUE(empty.Drawn().empty());
}

TEST(CopyRow, RunsAreCutAtAllFourClipEdges)
{
    struct Case
    {
        int x, n, x2;
        int srcLeft, dstLeft;
        int firstDst, count; // the destination pixels written, x from firstDst
    };
    // Worked case: with the source clip starting at 10, copying 10 pixels from x 5 to x2 5 drops
    // source pixels 5 to 9 and their destinations, leaving 5 pixels from 10. A start of -8 drops 8
    // pixels, so source 0 and 1 land at 8 and 9.
    const Case cases[] = {
        {95, 20, 0, 0, 0, 0, 5},   // source right edge
        {0, 20, 90, 0, 0, 90, 10}, // destination right edge
        {5, 10, 5, 10, 0, 10, 5},  // source left edge: the destination moves with it
        {5, 10, 5, 0, 12, 12, 3},  // destination left edge
        {-8, 10, 0, 0, 0, 8, 2},   // negative start
        {40, 10, 40, 60, 0, 0, 0}, // wholly left of the source clip
    };
    for (const Case& c : cases) {
        MemoryPage srcPage(100, 1, 8), dstPage(100, 1, 8);
        srcPage.SetClip(c.srcLeft, 0, 99, 0);
        dstPage.SetClip(c.dstLeft, 0, 99, 0);
        std::vector<uint8_t> srcMemory = srcPage.Snapshot();
        for (int x = 0; x < 100; ++x)
            srcPage.Row(srcMemory, 0)[x] = static_cast<uint8_t>(x + 1);
        srcPage.Restore(srcMemory);
        ContextDescriptor src(&srcPage, nullptr), dst(&dstPage, nullptr);
        std::vector<uint8_t> expected = dstPage.Snapshot();
        src.CopyRow(c.x, 0, c.n, c.x2, 0, &dst);
        for (int i = 0; i < c.count; ++i)
            dstPage.Row(expected, 0)[c.firstDst + i] = static_cast<uint8_t>(c.firstDst + i - c.x2 + c.x + 1);
        EXPECT_EQ(dstPage.Memory(), expected) << "x " << c.x << " n " << c.n << " x2 " << c.x2;
    }
    // A destination of another layout is refused rather than overrun.
    MemoryPage wide(16, 1, 32), narrow(16, 1, 8);
    ContextDescriptor from(&wide, nullptr), to(&narrow, nullptr);
    const auto before = narrow.Snapshot();
    // The 32-bit row is filled first, so a copy that went ahead would change the 8-bit page.
    from.HLine(0, 15, 0, 0xFFFFFF);
    from.CopyRow(0, 0, 16, 0, 0, &to);
    EXPECT_EQ(narrow.Memory(), before);
}

TEST(FillAreaAlpha, BlendsTheClippedRectangleAtFifteenAndSixteenBits)
{
    for (int depth : {15, 16}) {
        MemoryPage page(10, 6, depth);
        page.SetClip(1, 1, 8, 4);
        std::vector<uint8_t> memory = Model::NoisyMemory(page, 3);
        page.Restore(memory);
        ContextDescriptor cd(&page, nullptr);
        // The rectangle from x -3 with width 7 and y 0 with height 9 spans x -3 to 3 and y 0 to 8;
        // the clip cuts it to x 1 to 3 and y 1 to 4.
        cd.FillAreaAlpha(-3, 0, 7, 9, 0x80FF40, 100);
        std::vector<uint8_t> expected = memory;
        // Each clipped pixel blends the colour's native value over the noise at alpha 100, using
        // the same model as the BlendPixel tests.
        const uint32_t v = Model::NativeOf(depth, 0x80FF40);
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 3; ++x)
                Model::WritePixel(page.Row(expected, y), depth, x,
                                  Model::Blend(depth, v, Model::ReadPixel(page.Row(memory, y), depth, x), 100));
        EXPECT_EQ(page.Memory(), expected) << "depth " << depth;
    }
}
