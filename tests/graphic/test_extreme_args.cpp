// Extreme arguments to every public drawing call of descriptors and pages (INT_MIN,
// INT_MAX, 0, -1, sizes near 65,535 and 2^31, views at page edges), checked against plain
// per-pixel models inside memory framed by sentinels: the right clipped result, no byte
// outside the target touched, no wrapped sum, and no walk over points that cannot show.

#include "graphic/AreaCopy.h"
#include "graphic/GFXPage.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/AreaModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::FramedDescriptor;
using KZ::Graphic::Test::kAllDepths;
using KZ::Graphic::Test::kByteDepths;
using KZ::Graphic::Test::MemoryPage;
namespace M = KZ::Graphic::Model;

namespace {

// Coordinates at both int32 ends, one step inside them, at -1 and 0, at column 6 inside the
// 29-wide target and near the 16-bit limits, so that a coordinate plus a size or radius can leave
// the int32 range: INT_MAX - 1 plus a size of 9 already wraps in 32 bits.
const int32_t kCoords[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 6, 65535, INT_MAX - 1, INT_MAX};
// Sizes from negative and zero, which must cover nothing, through one pixel up to INT_MAX; paired
// with kCoords they give ends such as INT_MAX + INT_MAX - 1 that only 64-bit arithmetic holds.
const int32_t kSizes[] = {INT_MIN, -1, 0, 1, 9, 65535, 65536, INT_MAX - 1, INT_MAX};

// Which pixels of the descriptor an operation must leave with the drawn value.
using Shape = std::function<bool(int64_t x, int64_t y)>;

// A 29 x 13 descriptor of the depth with the clip (3, 2)-(25, 10), in sentinel-framed memory.
struct Target
{
    // The descriptor under test together with the framed memory it draws into; several Expect
    // calls on one Target build on each other, since each snapshots what the previous op left.
    FramedDescriptor f;
    // The clip leaves a border of descriptor pixels outside it, so a call that keeps to the
    // descriptor's size but ignores the clip still fails.
    explicit Target(int depth) : f(PixelFormatFromDepth(depth), 29, 13) { f.cd.SetClipRect(3, 2, 25, 10); }

    // After op, exactly the clip pixels inside shape hold the colour's native value.
    void Expect(const Shape& shape, uint32_t colour, const std::function<void(ContextDescriptor&)>& op,
                const std::string& what)
    {
        // Snapshot of the current pixel values, which the expectation starts from, so pixels the
        // op must not touch keep whatever earlier ops left.
        const std::vector<uint32_t> before = KZ::Graphic::Test::Natives(f.cd);
        std::vector<uint32_t> expected = before;
        // The clip is read back from the descriptor through the model rather than restated, so the
        // inside test matches what SetClipRect stored.
        const M::Clip clip = KZ::Graphic::Test::ClipModel(f.cd);
        // The descriptor's own mapping gives the stored value, so the expectation follows each
        // depth's format without a per-depth table.
        const uint32_t native = f.cd.MapColor(colour);
        // Every pixel of the descriptor is visited; the shape takes 64-bit points, so shapes can
        // compare against ends beyond int32 without wrapping.
        for (int32_t y = 0; y < f.cd.GetHeight(); ++y)
            for (int32_t x = 0; x < f.cd.GetWidth(); ++x)
                if (clip.Inside(x, y) && shape(x, y))
                    expected[static_cast<size_t>(y * f.cd.GetWidth() + x)] = native;
        // Built before op runs; comparing the whole image means a wrong pixel, a missed pixel and
        // a byte written into the frame all fail the same way.
        const std::vector<uint8_t> memory = f.WithPixels(expected);
        op(f.cd);
        // A fatal assertion only leaves this helper, so each caller wraps Expect in
        // ASSERT_NO_FATAL_FAILURE to stop at the first mismatch.
        ASSERT_TRUE(f.Memory() == memory) << what << " at depth " << f.cd.GetDepth();
    }
};

#if defined(__SIZEOF_INT128__)
// The midpoint ellipse walk exactly as the formulas give it, 128-bit, for radii whose walk
// is short enough to run (a few million steps); only points inside clip are kept. The i686
// compiler has no 128-bit integer, so there the model and its cases are left out.
std::vector<std::pair<int64_t, int64_t>> WalkModel(int64_t cx, int64_t cy, int64_t rx, int64_t ry, const M::Clip& clip,
                                                   bool fill)
{
    // Visible points in walk order; a fill may add a point more than once, which ShapeOf tolerates
    // since it only asks whether a point is present.
    std::vector<std::pair<int64_t, int64_t>> out;
    // Adds row y from x1 to x2 cut to the clip in 64 bits; rows outside the clip and spans cut to
    // nothing add no points.
    auto span = [&](int64_t x1, int64_t x2, int64_t y) {
        if (y < clip.top || y > clip.bottom)
            return;
        for (int64_t x = std::max(x1, clip.left); x <= std::min(x2, clip.right); ++x)
            out.push_back({x, y});
    };
    auto point = [&](int64_t x, int64_t y) {
        if (clip.Inside(x, y))
            out.push_back({x, y});
    };
    // Radii are widened before any product: at rx = ry = 1,700,000 the start value 2ab² is about
    // 9.8e18, above the int64 maximum of about 9.22e18.
    const __int128 a = rx, b = ry;
    // xl and xr start at the two ends of the middle row and move inward, yd and yu start on that
    // row and move apart; 64-bit because cx ± rx may leave int32.
    int64_t xl = cx - rx, xr = cx + rx, yd = cy, yu = cy;
    // stepX shrinks by 2b² for each inward x step and stepY grows by 2a² for each outward y step;
    // err is moved by the new step value each time.
    __int128 err = a * b * b, stepX = 2 * a * b * b, stepY = 0;
    // The middle row is drawn before the loop because every pass of the loop moves first and draws
    // afterwards.
    if (fill)
        span(xl, xr, cy);
    else {
        point(xr, cy);
        point(xl, cy);
    }
    // count holds the x steps still to take, so the walk ends after rx of them with xl and xr both
    // at cx. For rx = 3, ry = 2 it visits (cx±3, cy), (cx±2, cy±1), (cx±1, cy±2), (cx, cy±2) while
    // err runs 12, -6, 10, -26, -18.
    for (int64_t count = rx; count > 0;) {
        // While err is positive y steps outward first; both branches can run in one pass, which
        // gives a diagonal step.
        if (err > 0) {
            ++yd;
            --yu;
            stepY += 2 * a * a;
            err -= stepY;
        }
        // With ry = 0, b is 0 and err stays 0, so each pass takes only this x step and the points
        // stay on the middle row, closing in from both ends.
        if (err <= 0) {
            --count;
            ++xl;
            --xr;
            stepX -= 2 * b * b;
            err += stepX;
        }
        // A fill spans the current ends on both rows; an outline puts the four mirrored points,
        // which fall together when yd equals yu.
        if (fill) {
            span(xl, xr, yd);
            span(xl, xr, yu);
        } else {
            for (int64_t x : {xl, xr})
                for (int64_t y : {yd, yu})
                    point(x, y);
        }
    }
    return out;
}
#endif

// The points are copied into the returned function, so it stays valid after the caller's vector is
// gone; each query is a linear search over them.
Shape ShapeOf(const std::vector<std::pair<int64_t, int64_t>>& points)
{
    return [points](int64_t x, int64_t y) {
        return std::find(points.begin(), points.end(), std::make_pair(x, y)) != points.end();
    };
}

} // namespace

TEST(ExtremeDescriptor, SinglePixelsAnywhereTouchOnlyTheirOwnPixel)
{
    for (int depth : kAllDepths)
        for (int32_t x : kCoords)
            for (int32_t y : {INT_MIN, -1, 0, 5, 12, 13, INT_MAX}) {
                const std::string at = std::to_string(x) + "," + std::to_string(y);
                // Captures x and y by value and compares in 64 bits, so no far-off point can match
                // a visible pixel by wrapping.
                const auto here = [=](int64_t px, int64_t py) { return px == x && py == y; };
                Target t(depth);
                ASSERT_NO_FATAL_FAILURE(t.Expect(
                    here, 0xFFFFFF, [&](ContextDescriptor& cd) { cd.PutPixel(x, y, 0xFFFFFF); }, "PutPixel " + at));
                // An alpha of INT_MAX must draw like full opacity, leaving exactly the plain
                // colour.
                ASSERT_NO_FATAL_FAILURE(t.Expect(
                    here, 0x00FF00, [&](ContextDescriptor& cd) { cd.PutPixelAlpha(x, y, 0x00FF00, INT_MAX); },
                    "PutPixelAlpha " + at));
                // An alpha of INT_MIN must change nothing; the colour 0 handed to Expect is
                // unused, since the shape selects no pixel.
                ASSERT_NO_FATAL_FAILURE(t.Expect(
                    [](int64_t, int64_t) { return false; }, 0,
                    [&](ContextDescriptor& cd) { cd.PutPixelAlpha(x, y, 0xFFFFFF, INT_MIN); }, "no alpha " + at));
                // A read outside the clip, including points outside the descriptor, is expected to
                // give 0.
                const M::Clip clip = KZ::Graphic::Test::ClipModel(t.f.cd);
                if (!clip.Inside(x, y)) {
                    EXPECT_EQ(t.f.cd.GetPixel(x, y), 0u) << at;
                }
                // The direct put is bounded by the size, not the clip.
                FramedDescriptor direct(PixelFormatFromDepth(depth), 29, 13);
                std::vector<uint32_t> expected = KZ::Graphic::Test::Natives(direct.cd);
                // Only a point within the 29 x 13 size takes the value; for every other point
                // memory must stay unchanged, frame included.
                if (x >= 0 && x < 29 && y >= 0 && y < 13)
                    expected[static_cast<size_t>(y * 29 + x)] = 1;
                const std::vector<uint8_t> memory = direct.WithPixels(expected);
                direct.cd.PutDirectPixel(x, y, 1);
                // Reading back gives 1 only where the put could land and 0 for every point outside
                // the size.
                EXPECT_EQ(direct.cd.GetDirectPixel(x, y), x >= 0 && x < 29 && y >= 0 && y < 13 ? 1u : 0u) << at;
                ASSERT_TRUE(direct.Memory() == memory) << "PutDirectPixel " << at << " at depth " << depth;
            }
}

TEST(ExtremeDescriptor, FillRectAndRectCoverTheExactClippedRectangle)
{
    for (int depth : kAllDepths)
        for (int32_t x : kCoords)
            for (int32_t w : kSizes)
                for (int32_t y : {INT_MIN, -1, 4, INT_MAX})
                    for (int32_t h : {INT_MIN, 0, 3, 65536, INT_MAX}) {
                        Target t(depth);
                        // Ends in 64 bits: x = INT_MAX with w = INT_MAX gives x2 = 4,294,967,293,
                        // which an int32 sum would wrap to -3.
                        const int64_t x2 = static_cast<int64_t>(x) + w - 1, y2 = static_cast<int64_t>(y) + h - 1;
                        const auto inRect = [=](int64_t px, int64_t py) {
                            // A width or height of zero or below covers nothing, whatever the
                            // corner.
                            return w > 0 && h > 0 && px >= x && px <= x2 && py >= y && py <= y2;
                        };
                        const std::string what = "rect " + std::to_string(x) + "," + std::to_string(y) + " " +
                                                 std::to_string(w) + "x" + std::to_string(h);
                        ASSERT_NO_FATAL_FAILURE(t.Expect(
                            inRect, 0x123456, [&](ContextDescriptor& cd) { cd.FillRect(x, y, w, h, 0x123456); },
                            "FillRect " + what));
                        // The outline is the part of the filled rectangle on its first or last row
                        // or column; with y = 4 and h = 3, rows 4 and 6 are whole edges and row 5
                        // shows only at x and x2.
                        const auto onBorder = [=](int64_t px, int64_t py) {
                            return inRect(px, py) && (px == x || px == x2 || py == y || py == y2);
                        };
                        ASSERT_NO_FATAL_FAILURE(t.Expect(
                            onBorder, 0xFFFFFF, [&](ContextDescriptor& cd) { cd.Rect(x, y, w, h, 0xFFFFFF); },
                            "Rect " + what));
                    }
}

TEST(ExtremeDescriptor, SpansAndLinesFarOutsideDrawTheirVisiblePart)
{
    struct Case
    {
        int32_t x1, y1, x2, y2;
        Shape shape; // the pixels of the whole line that lie in the descriptor
    };
    // The ends are int32 but their differences reach 2^32 - 1; in the sixth case both differences
    // are 2^32 - 5, so the slope is exactly 1 and the line runs on x = y + 4.
    const Case cases[] = {
        {INT_MIN, 5, INT_MAX, 5, [](int64_t, int64_t y) { return y == 5; }},
        {INT_MAX, 7, INT_MIN, 7, [](int64_t, int64_t y) { return y == 7; }},
        {8, INT_MIN, 8, INT_MAX, [](int64_t x, int64_t) { return x == 8; }},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, [](int64_t x, int64_t y) { return x == y; }},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, [](int64_t x, int64_t y) { return x == y; }},
        {INT_MIN + 4, INT_MIN, INT_MAX, INT_MAX - 4, [](int64_t x, int64_t y) { return x == y + 4; }},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN, [](int64_t, int64_t) { return false; }}, // x + y = -1
        {-1, -1, -1, INT_MAX, [](int64_t, int64_t) { return false; }},
        {INT_MAX, 0, INT_MAX, INT_MAX, [](int64_t, int64_t) { return false; }},
    };
    for (int depth : kAllDepths)
        for (const Case& c : cases) {
            const std::string what = std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) +
                                     "," + std::to_string(c.y2);
            Target t(depth);
            ASSERT_NO_FATAL_FAILURE(t.Expect(
                c.shape, 0x00FF00, [&](ContextDescriptor& cd) { cd.Line(c.x1, c.y1, c.x2, c.y2, 0x00FF00); },
                "Line " + what));
            // HLine takes only one row, so it is checked only on the flat cases, against the same
            // shape as the line.
            if (c.y1 == c.y2) {
                ASSERT_NO_FATAL_FAILURE(t.Expect(
                    c.shape, 0x0000FF, [&](ContextDescriptor& cd) { cd.HLine(c.x1, c.x2, c.y1, 0x0000FF); },
                    "HLine " + what));
            }
            // The anti-aliased line of a 45-degree or flat line puts full weight on it.
            if (depth >= 15) {
                ASSERT_NO_FATAL_FAILURE(t.Expect(
                    c.shape, 0xFF0000, [&](ContextDescriptor& cd) { cd.LineAA(c.x1, c.y1, c.x2, c.y2, 0xFF0000); },
                    "LineAA " + what));
            }
        }
}

TEST(ExtremeDescriptor, LongLinesMatchTheBresenhamWalk)
{
    // Millions of steps, most of them outside: the walk must give the same visible points.
    const int32_t ends[][4] = {{-3000001, -1000000, 3000000, 1000007},
                               {20, 6, -2999999, 2000000},
                               {-5, 3000000, 17, -3000000},
                               {3000000, 1, 10, 5}};
    for (const auto& e : ends) {
        Target t(32);
        const M::Clip clip = KZ::Graphic::Test::ClipModel(t.f.cd);
        std::vector<std::pair<int64_t, int64_t>> points;
        // From the formulas: major axis every step, minor when the error term reaches 0.
        const int64_t dx = int64_t{e[2]} - e[0], dy = int64_t{e[3]} - e[1];
        // Doubled absolute differences keep the half in the starting error an integer.
        const int64_t ax = 2 * std::llabs(dx), ay = 2 * std::llabs(dy);
        const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        int64_t x = e[0], y = e[1];
        points.push_back({x, y});
        // A line at exactly 45 degrees, where ay equals ax, takes the y-major branch.
        if (ay < ax)
            for (int64_t d = ay - ax / 2; x != e[2];) {
                if (d >= 0) {
                    y += sy;
                    d -= ax;
                }
                x += sx;
                d += ay;
                points.push_back({x, y});
            }
        else
            for (int64_t d = ax - ay / 2; y != e[3];) {
                if (d >= 0) {
                    x += sx;
                    d -= ay;
                }
                y += sy;
                d += ax;
                points.push_back({x, y});
            }
        // Points outside the clip are dropped before the shape is built, so its search covers only
        // the visible points, not the millions walked.
        points.erase(
            std::remove_if(points.begin(), points.end(),
                           [&](const std::pair<int64_t, int64_t>& p) { return !clip.Inside(p.first, p.second); }),
            points.end());
        ASSERT_NO_FATAL_FAILURE(t.Expect(
            ShapeOf(points), 0xFFFFFF, [&](ContextDescriptor& cd) { cd.Line(e[0], e[1], e[2], e[3], 0xFFFFFF); },
            "long line from " + std::to_string(e[0])));
    }
}

TEST(ExtremeDescriptor, EllipsesOfAnyRadiusDrawTheirVisiblePart)
{
    // Radii of millions (the 64-bit error terms of the walk overflowed from about 1.66
    // million) against the walk itself; placed so that the curve crosses the clip.
#if defined(__SIZEOF_INT128__)
    struct WalkCase
    {
        int32_t cx, cy, rx, ry;
    };
    // Each curve is placed to reach the clip: the first has its right end at (14, 6), the second
    // its top at (14, 4), the fourth its bottom at row 6; the last two are a small ellipse and the
    // flat case ry = 0.
    const WalkCase walks[] = {{-1700000 + 14, 6, 1700000, 1700000},
                              {14, 1700000 + 4, 1700000, 1700000},
                              {1999990, 6, 2000000, 900000},
                              {10, -2100000 + 6, 300000, 2100000},
                              {14, 6, 3, 2},
                              {14, 6, 40, 0}};
    for (const WalkCase& c : walks) {
        Target t(24);
        const M::Clip clip = KZ::Graphic::Test::ClipModel(t.f.cd);
        const std::string what = std::to_string(c.cx) + "," + std::to_string(c.cy) + " r " + std::to_string(c.rx) +
                                 "," + std::to_string(c.ry);
        ASSERT_NO_FATAL_FAILURE(t.Expect(
            ShapeOf(WalkModel(c.cx, c.cy, c.rx, c.ry, clip, false)), 0xFFFFFF,
            [&](ContextDescriptor& cd) { cd.Ellipse(c.cx, c.cy, c.rx, c.ry, 0xFFFFFF); }, "Ellipse " + what));
        ASSERT_NO_FATAL_FAILURE(t.Expect(
            ShapeOf(WalkModel(c.cx, c.cy, c.rx, c.ry, clip, true)), 0x808080,
            [&](ContextDescriptor& cd) { cd.FillEllipse(c.cx, c.cy, c.rx, c.ry, 0x808080); }, "FillEllipse " + what));
        // Circle is given the negated radius and is held to the same outline as the positive one.
        if (c.rx == c.ry) {
            // A fresh target, because the outline and fill above have already drawn on t.
            Target circle(24);
            ASSERT_NO_FATAL_FAILURE(circle.Expect(
                ShapeOf(WalkModel(c.cx, c.cy, c.rx, c.ry, clip, false)), 0xFFFFFF,
                [&](ContextDescriptor& cd) { cd.Circle(c.cx, c.cy, -c.rx, 0xFFFFFF); }, "Circle " + what));
        }
    }
#endif
    // Radii near 2^31: within half a pixel of its end a circle that large is a straight
    // run for 46,000 rows, so the visible part is known without the walk.
    struct Case
    {
        int32_t cx, cy, r;
        Shape outline, fill;
    };
    // Worked ends: INT_MIN + 10 + INT_MAX = 9, the first circle's right column; the expectation
    // takes a radius of INT_MIN as 2^31, so the second reaches -INT_MAX + 10 + 2^31 = 11; INT_MAX
    // - (INT_MAX - 5) = 5 is the third's top row.
    const Case cases[] = {
        {INT_MIN + 10, 6, INT_MAX, [](int64_t x, int64_t) { return x == 10 - 1; },
         [](int64_t x, int64_t) { return x <= 10 - 1; }},
        {-INT_MAX + 10, 6, INT_MIN, [](int64_t x, int64_t) { return x == 10 + 1; },
         [](int64_t x, int64_t) { return x <= 10 + 1; }},
        {12, INT_MAX, INT_MAX - 5, [](int64_t, int64_t y) { return y == 5; },
         [](int64_t, int64_t y) { return y >= 5; }},
        {12, 6, INT_MAX, [](int64_t, int64_t) { return false; }, [](int64_t, int64_t) { return true; }},
        {INT_MAX, INT_MAX, INT_MAX, [](int64_t, int64_t) { return false; }, [](int64_t, int64_t) { return false; }},
        {INT_MIN, INT_MIN, INT_MIN, [](int64_t, int64_t) { return false; }, [](int64_t, int64_t) { return false; }},
    };
    // In the fourth case the clip lies deep inside the circle, so the outline misses it and the
    // fill covers all of it; in the last two the centres lie about 2^31·√2 away along the
    // diagonal, so even the nearest curve point is about 8.9e8 pixels off.
    for (int depth : kAllDepths)
        for (const Case& c : cases) {
            Target t(depth);
            const std::string what = std::to_string(c.cx) + "," + std::to_string(c.cy) + " r " + std::to_string(c.r);
            ASSERT_NO_FATAL_FAILURE(t.Expect(
                c.outline, 0xFFFFFF, [&](ContextDescriptor& cd) { cd.Circle(c.cx, c.cy, c.r, 0xFFFFFF); },
                "Circle " + what));
            ASSERT_NO_FATAL_FAILURE(t.Expect(
                c.fill, 0x000080, [&](ContextDescriptor& cd) { cd.FillCircle(c.cx, c.cy, c.r, 0x000080); },
                "FillCircle " + what));
        }
    // A flat ellipse of the widest radius is its row.
    Target flat(8);
    // With ry = 0 and a radius of INT_MIN, row 3 is expected across every clip column.
    ASSERT_NO_FATAL_FAILURE(flat.Expect([](int64_t, int64_t y) { return y == 3; }, 0xFFFFFF,
                                        [](ContextDescriptor& cd) { cd.Ellipse(0, 3, INT_MIN, 0, 0xFFFFFF); },
                                        "flat Ellipse"));
}

TEST(ExtremeDescriptor, RowCopiesCutTheirRunsIn64Bits)
{
    for (int depth : kAllDepths)
        for (int32_t x2 : kCoords)
            for (int32_t n : kSizes)
                for (int32_t x : {INT_MIN, 0, 10, INT_MAX}) {
                    FramedDescriptor src(PixelFormatFromDepth(depth), 29, 13);
                    // The destination differs in size and clip from the source, so each side's
                    // bounds are checked on their own.
                    FramedDescriptor dst(PixelFormatFromDepth(depth), 31, 15);
                    // Seeded noise in the source, so the expected image records which source pixel
                    // each destination pixel takes.
                    KZ::Graphic::Test::FillNoise(src.cd, 7, KZ::Graphic::Test::NativeMask(depth));
                    src.cd.SetClipRect(2, 1, 26, 12);
                    dst.cd.SetClipRect(4, 3, 27, 14);
                    std::vector<uint32_t> expected = KZ::Graphic::Test::Natives(dst.cd);
                    const std::vector<uint32_t> source = KZ::Graphic::Test::Natives(src.cd);
                    // Destination pixel tx of row 12 takes source pixel x + (tx - x2) of row 7
                    // when that lies in the run and inside the source's clip.
                    const M::Clip sc = KZ::Graphic::Test::ClipModel(src.cd);
                    const M::Clip dc = KZ::Graphic::Test::ClipModel(dst.cd);
                    for (int64_t tx = 0; tx < 31; ++tx) {
                        // j is the place of tx within the run and sx its source column, both
                        // 64-bit: x = INT_MAX, x2 = 0, tx = 5 gives sx = 2,147,483,652 rather than
                        // a wrapped negative column.
                        const int64_t j = tx - x2, sx = x + j;
                        // The source vector is indexed only after sc.Inside accepts sx, so the
                        // index stays within the 29 x 13 pixels.
                        if (j >= 0 && j < n && dc.Inside(tx, 12) && sc.Inside(sx, 7))
                            expected[static_cast<size_t>(12 * 31 + tx)] = source[static_cast<size_t>(7 * 29 + sx)];
                    }
                    const std::vector<uint8_t> memory = dst.WithPixels(expected);
                    // Copies n pixels of source row 7 from column x to destination row 12 from
                    // column x2, as the model above reads the arguments.
                    src.cd.CopyRow(x, 7, n, x2, 12, &dst.cd);
                    ASSERT_TRUE(dst.Memory() == memory)
                        << "CopyRow(" << x << ", 7, " << n << ", " << x2 << ", 12) at depth " << depth;
                }
}

TEST(ExtremeDescriptor, AlphaFillsCutTheirRectanglesIn64Bits)
{
    for (int depth : {15, 16})
        for (int32_t x : kCoords)
            for (int32_t w : kSizes)
                for (int32_t alpha : {INT_MIN, -1, 0, 128, 255, 256, INT_MAX}) {
                    Target t(depth);
                    // Noise so that each blend starts from its own background pixel value.
                    KZ::Graphic::Test::FillNoise(t.f.cd, 3, KZ::Graphic::Test::NativeMask(depth));
                    const std::vector<uint32_t> before = KZ::Graphic::Test::Natives(t.f.cd);
                    std::vector<uint32_t> expected = before;
                    const M::Clip clip = KZ::Graphic::Test::ClipModel(t.f.cd);
                    // The model holds alpha to 0..255 before blending.
                    const int clamped = std::clamp(alpha, 0, 255);
                    const uint32_t native = t.f.cd.MapColor(0xFF8040);
                    // Rows 1 to 9 are the 9-row rectangle starting at row 1; its right column is
                    // formed in 64 bits, and a width of zero or below covers nothing.
                    for (int32_t py = 0; py < 13; ++py)
                        for (int32_t px = 0; px < 29; ++px)
                            if (clip.Inside(px, py) && w > 0 && px >= x && px <= int64_t{x} + w - 1 && py >= 1 &&
                                py <= 1 + 8) {
                                uint32_t& d = expected[static_cast<size_t>(py * 29 + px)];
                                // Each covered pixel is blended in place from its own noisy value.
                                d = M::Blend(depth, native, d, clamped);
                            }
                    const std::vector<uint8_t> memory = t.f.WithPixels(expected);
                    t.f.cd.FillAreaAlpha(x, 1, w, 9, 0xFF8040, alpha);
                    ASSERT_TRUE(t.f.Memory() == memory)
                        << "FillAreaAlpha(" << x << ", 1, " << w << ", 9, alpha " << alpha << ") at depth " << depth;
                }
}

TEST(ExtremeDescriptor, AlphaOutsideItsRangeIsHeldToTheEnds)
{
    // An alpha beyond 255 blends as 255, one below 0 as 0, whatever the copy.
    for (int depth : {8, 15, 16, 24, 32})
        for (int32_t alpha : {INT_MIN, -1, 256, INT_MAX}) {
            const int32_t held = alpha < 0 ? 0 : 255;
            // Each run repeats the same six calls on fresh descriptors with the same seeds, so the
            // two runs differ only through the alpha passed.
            auto run = [&](int32_t a) {
                FramedDescriptor src(PixelFormatFromDepth(depth), 9, 7);
                FramedDescriptor dst(PixelFormatFromDepth(depth), 9, 7);
                // An 8-bit indexed mask with noise over all 256 values, shared by the masked
                // calls.
                FramedDescriptor mask(Indexed8, 9, 7);
                KZ::Graphic::Test::FillNoise(src.cd, 11, KZ::Graphic::Test::NativeMask(depth));
                KZ::Graphic::Test::FillNoise(dst.cd, 12, KZ::Graphic::Test::NativeMask(depth));
                KZ::Graphic::Test::FillNoise(mask.cd, 13, 0xFF);
                src.cd.CopyAreaAlpha(0, 0, 9, 3, 0, 0, a, &dst.cd);
                src.cd.CopyAreaAlphaKeyed(0, 3, 9, 2, 0, 3, a, 0x123456, &dst.cd);
                src.cd.CopyAreaAlphaMask(0, 5, 9, 2, 0, 5, a, &mask.cd, &dst.cd);
                src.cd.CopyAreaAlphaMaskModulated(0, 5, 9, 2, 0, 5, a, 0x808080, &mask.cd, &dst.cd);
                src.cd.RotateScaleAlpha(4, 3, 30.0f, 1.0f, 1.0f, a, &dst.cd);
                src.cd.RotateScaleAlphaMask(4, 3, 60.0f, 1.0f, 1.0f, a, &mask.cd, &dst.cd);
                return dst.Memory();
            };
            EXPECT_TRUE(run(alpha) == run(held)) << "alpha " << alpha << " at depth " << depth;
        }
    for (int depth : {15, 24, 32})
        for (int32_t alpha : {INT_MIN, 33, INT_MAX}) {
            auto run = [&](int32_t a) {
                FramedDescriptor src(PixelFormatFromDepth(depth), 9, 7);
                FramedDescriptor dst(PixelFormatFromDepth(depth), 13, 11);
                FramedDescriptor mask(Indexed8, 9, 7);
                KZ::Graphic::Test::FillNoise(src.cd, 21, KZ::Graphic::Test::NativeMask(depth));
                KZ::Graphic::Test::FillNoise(mask.cd, 22, 0xFF);
                src.cd.StretchAlphaChannel(0, 0, 9, 7, -2, -1, 15, 12, a, &mask.cd, &dst.cd);
                return dst.Memory();
            };
            // Positive values past the range are expected to give what 32 gives, so this call's
            // alpha ends at 32, and negatives give what 0 gives.
            EXPECT_TRUE(run(alpha) == run(alpha < 0 ? 0 : 32)) << "stretch alpha " << alpha << " at depth " << depth;
        }
}

TEST(ExtremeDescriptor, AreaCopiesTakeAnyRectangle)
{
    using Copy = void (ContextDescriptor::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, ContextDescriptor*);
    const Copy copies[] = {&ContextDescriptor::CopyAreaOpaque, &ContextDescriptor::CopyArea,
                           &ContextDescriptor::CopyAreaMirrored, &ContextDescriptor::CopyAreaFlipped,
                           &ContextDescriptor::CopyAreaAdditive};
    // The requests mix sums past INT_MAX, negative sizes, a start of -INT_MAX + 3 with width
    // INT_MAX that ends at column 2, and a 65536 x 65535 area shifted almost wholly off the left
    // and top.
    const AreaRect requests[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                                 {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0},
                                 {0, 0, INT_MAX, INT_MAX, INT_MIN + 5, 0},
                                 {-INT_MAX + 3, 0, INT_MAX, 5, -INT_MAX + 9, 2},
                                 {2, 1, INT_MIN, INT_MIN, 3, 3},
                                 {0, 0, 65536, 65535, -65530, -65531}};
    for (int depth : {8, 16, 32})
        for (const AreaRect& r : requests)
            for (Copy copy : copies) {
                FramedDescriptor src(PixelFormatFromDepth(depth), 17, 9);
                FramedDescriptor dst(PixelFormatFromDepth(depth), 15, 11);
                KZ::Graphic::Test::FillNoise(src.cd, 5, KZ::Graphic::Test::NativeMask(depth));
                dst.cd.SetClipRect(1, 1, 13, 9);
                (src.cd.*copy)(r.x, r.y, r.w, r.h, r.dx, r.dy, &dst.cd);
                // Only pixels inside the destination's clip may change (which ones each copy
                // writes is modelled in its own suite, the clip of any rectangle in test_clip).
                std::vector<uint32_t> untouched = KZ::Graphic::Test::Natives(dst.cd);
                // A freshly made descriptor of the same format stands for dst's values before the
                // copy, since dst itself was never filled.
                const FramedDescriptor fresh(PixelFormatFromDepth(depth), 15, 11);
                const std::vector<uint32_t> old = KZ::Graphic::Test::Natives(fresh.cd);
                // Outside the clip, taken as 1..13 by 1..9 with both ends inclusive, untouched
                // takes the fresh values; inside it keeps what the copy wrote, so only writes
                // outside the clip or into the frame fail.
                for (int32_t y = 0; y < 11; ++y)
                    for (int32_t x = 0; x < 15; ++x)
                        if (!(x >= 1 && x <= 13 && y >= 1 && y <= 9))
                            untouched[static_cast<size_t>(y * 15 + x)] = old[static_cast<size_t>(y * 15 + x)];
                EXPECT_TRUE(dst.WithPixels(untouched) == dst.Memory()) << "depth " << depth << " request " << r.x;
            }
}

TEST(ExtremeViews, AViewWhoseClipComesOutEmptyDrawsNothing)
{
    // A 1 x 50 view at the page's right edge whose page clip ends left of it (clip right
    // -5 below clip left 0): before, the span routines ran with their ends crossed.
    for (int depth : kByteDepths) {
        MemoryPage page(100, 50, depth);
        page.Noisy(1); // so that a write of 0 shows too
        page.SetClip(5, 5, 94, 44);
        page.SetOrigin(99, 0);
        ContextDescriptor view(&page, nullptr);
        // The view must report itself disabled as soon as it is made over this page.
        EXPECT_EQ(view.IsDisabled(), 1) << depth;
        const std::vector<uint8_t> before = page.Memory();
        // Each call below would reach the view's column 0 if it drew at all; afterwards page
        // memory must equal the snapshot byte for byte.
        view.FillRect(-100000, -100000, 300000, 300000, 0xFFFFFF);
        view.HLine(INT_MIN, INT_MAX, 10, 0xFFFFFF);
        view.Line(0, 0, 0, 49, 0xFFFFFF);
        view.FillCircle(0, 20, 1000, 0xFFFFFF);
        view.PutPixel(0, 10, 0xFFFFFF);
        view.CopyRow(0, 10, 1, 0, 11, nullptr);
        EXPECT_TRUE(page.Memory() == before) << "depth " << depth;
    }
    // Width or height 0 is the same empty clip.
    for (const auto& size : {std::make_pair(0, 5), std::make_pair(5, 0), std::make_pair(0, 0)}) {
        // A zero width or height must still be accepted by CreateData, but leave the descriptor
        // disabled.
        ContextDescriptor cd;
        ASSERT_TRUE(cd.CreateData(size.first, size.second, XRGB8888, 0));
        EXPECT_EQ(cd.IsDisabled(), 1) << size.first << "x" << size.second;
    }
}

TEST(ExtremeViews, ViewsAtPageEdgesDrawOnlyTheirVisiblePart)
{
    struct Case
    {
        int32_t ox, oy;
        int32_t left, top, right, bottom; // the page pixels that must change; right < left: none
    };
    // With the page clip 5..94 by 5..44, a view at (90, 0) may change columns 90..94 on rows 5..44
    // and one at (94, 44) only that pixel; at (95, 0), (0, 45), (99, 49) and (100, 0) it starts
    // beyond the clip and changes nothing.
    const Case cases[] = {
        {90, 0, 90, 5, 94, 44}, {94, 44, 94, 44, 94, 44}, {95, 0, 0, 0, -1, -1}, {0, 45, 0, 0, -1, -1},
        {99, 49, 0, 0, -1, -1}, {100, 0, 0, 0, -1, -1},   {3, 3, 5, 5, 94, 44},
    };
    for (int depth : kByteDepths)
        for (const Case& c : cases) {
            MemoryPage page(100, 50, depth);
            page.Noisy(2);
            page.SetClip(5, 5, 94, 44);
            page.SetOrigin(c.ox, c.oy);
            ContextDescriptor view(&page, nullptr);
            // The snapshot includes the noise, and only the listed rectangle is set to white in
            // it.
            std::vector<uint8_t> expected = page.Snapshot();
            for (int32_t y = c.top; y <= c.bottom; ++y)
                for (int32_t x = c.left; x <= c.right; ++x)
                    page.ModelPut(expected, x, y, page.MapColor(0xFFFFFF));
            // The first fill ends at INT_MIN + INT_MAX - 1 = -2 on both axes, left of and above
            // the view, so it must draw nothing; the second runs from -1 to INT_MAX - 2 and covers
            // the whole view.
            view.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF);
            view.FillRect(-1, -1, INT_MAX, INT_MAX, 0xFFFFFF);
            EXPECT_TRUE(page.Memory() == expected) << "origin " << c.ox << "," << c.oy << " depth " << depth;
        }
}

TEST(ExtremePage, EveryDrawingCallStaysInItsClipAndDrawsTheVisiblePart)
{
    struct Case
    {
        const char* what;
        std::function<void(GFXPage&, uint32_t)> draw;
        Shape shape; // page pixels (inside the clip) that take the value
    };
    // Origin (3, 2) on a 30 x 20 page with the clip (2, 1)-(26, 17).
    const Case cases[] = {
        {"PutPixel", [](GFXPage& p, uint32_t v) { p.PutPixel(INT_MAX, INT_MAX, v); },
         [](int64_t, int64_t) { return false; }},
        {"PutPixel min", [](GFXPage& p, uint32_t v) { p.PutPixel(INT_MIN, -2, v); },
         [](int64_t, int64_t) { return false; }},
        {"HLine", [](GFXPage& p, uint32_t v) { p.HLine(INT_MIN, INT_MAX, 4, v); },
         [](int64_t, int64_t y) { return y == 6; }},
        {"HLine past", [](GFXPage& p, uint32_t v) { p.HLine(INT_MAX, INT_MAX - 1, 4, v); },
         [](int64_t, int64_t) { return false; }},
        {"Line flat", [](GFXPage& p, uint32_t v) { p.Line(INT_MIN, 3, INT_MAX, 3, v); },
         [](int64_t, int64_t y) { return y == 5; }},
        // Cut at the left edge to (2, 6), then from there at the right edge to (26, 6).
        {"Line long", [](GFXPage& p, uint32_t v) { p.Line(INT_MIN, 0, INT_MAX, 10, v); },
         [](int64_t, int64_t y) { return y == 6; }},
        {"Line diagonal", [](GFXPage& p, uint32_t v) { p.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, v, true); },
         [](int64_t x, int64_t y) { return x == y; }},
        {"LineUnclipped", [](GFXPage& p, uint32_t v) { p.LineUnclipped(INT_MAX, INT_MAX, INT_MIN, INT_MIN, v, true); },
         [](int64_t x, int64_t y) { return x == y; }},
        {"FillRect", [](GFXPage& p, uint32_t v) { p.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, v); },
         [](int64_t, int64_t) { return true; }},
        {"Rect", [](GFXPage& p, uint32_t v) { p.Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, v); },
         [](int64_t, int64_t) { return false; }},
        {"Rect column", [](GFXPage& p, uint32_t v) { p.Rect(7, INT_MIN, INT_MAX, INT_MAX, v); },
         [](int64_t x, int64_t) { return x == 10; }},
        {"Ellipse flat", [](GFXPage& p, uint32_t v) { p.Ellipse(0, 5, INT_MAX, 0, v); },
         [](int64_t, int64_t y) { return y == 7; }},
        {"FillEllipse", [](GFXPage& p, uint32_t v) { p.FillEllipse(10, 5, INT_MAX, INT_MAX, v); },
         [](int64_t, int64_t) { return true; }},
        {"Ellipse32", [](GFXPage& p, uint32_t v) { p.Ellipse32(10, 5, 65536, 1, v); },
         [](int64_t, int64_t y) { return y == 6 || y == 8; }},
        {"Ellipse huge", [](GFXPage& p, uint32_t v) { p.Ellipse(INT_MAX, INT_MIN, INT_MAX, INT_MAX, v); },
         [](int64_t, int64_t) { return false; }},
    };
    // Shapes are in page coordinates while the calls are in the view's: HLine on row 4 shows on
    // page row 6, the flat line on row 3 on row 5, and Ellipse32 centred on row 5 with ry = 1 on
    // rows 6 and 8.
    for (int depth : kByteDepths)
        for (const Case& c : cases) {
            MemoryPage page(30, 20, depth);
            page.Noisy(3);
            page.SetClip(2, 1, 26, 17);
            page.SetOrigin(3, 2);
            // The drawn value is already mapped, and the same value goes into the model.
            const uint32_t value = page.MapColor(0xFFFFFF);
            std::vector<uint8_t> expected = page.Snapshot();
            // Only clip pixels are asked of the shape; the clip border and the frame must stay as
            // snapshotted.
            for (int32_t y = 1; y <= 17; ++y)
                for (int32_t x = 2; x <= 26; ++x)
                    if (c.shape(x, y))
                        page.ModelPut(expected, x, y, value);
            c.draw(page, value);
            EXPECT_TRUE(page.Memory() == expected) << c.what << " at depth " << depth;
        }
}

TEST(ExtremePage, GeometryWhoseRowsCannotBeHeldIsRefused)
{
    struct Case
    {
        int32_t width, depth;
        bool accepted;
        int32_t pitch;
    };
    // Accepted pitches are each row's bytes rounded up to a multiple of 4: 536,870,911 × 4 =
    // 2,147,483,644; INT_MAX bits at depth 1 need 268,435,456 bytes; 715,827,881 × 3 =
    // 2,147,483,643 rounds to 2,147,483,644. Each refused row would need more than INT_MAX:
    // 715,827,882 × 3 = 2,147,483,646 rounds to 2^31.
    const Case cases[] = {{INT_MAX, 32, false, 0},           {INT_MAX, 8, false, 0},
                          {536870911, 32, true, 2147483644}, {INT_MAX, 1, true, 268435456},
                          {INT_MAX, 4, true, 1073741824},    {715827881, 24, true, 2147483644},
                          {715827882, 24, false, 0}};
    for (const Case& c : cases) {
        // The page starts at 4 x 4, depth 8, so a refusal shows as its width still being 4.
        MemoryPage page(4, 4, 8);
        EXPECT_EQ(page.SetGeometry(nullptr, c.width, 1, c.depth), c.accepted) << c.width << " at " << c.depth;
        if (c.accepted)
            EXPECT_EQ(page.GetPitch(), c.pitch) << c.width << " at " << c.depth;
        else
            EXPECT_EQ(page.GetWidth(), 4) << "a refused geometry leaves the page as it was";
    }
}
