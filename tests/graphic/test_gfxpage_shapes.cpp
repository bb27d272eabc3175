// GFXPage lines, rectangles and ellipses, checked against their geometric definitions on
// test memory with sentinel borders.

#include "graphic/GFXPage.h"
#include "tests/graphic/MemoryPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

using KZ::Graphic::Test::MemoryPage;

namespace {

using Point = std::pair<int32_t, int32_t>;

// GetPixel adds the origin, so subtracting it here makes the set hold page coordinates of every
// nonzero pixel.
std::set<Point> Drawn(const MemoryPage& page)
{
    std::set<Point> points;
    for (int32_t y = 0; y < page.GetHeight(); ++y)
        for (int32_t x = 0; x < page.GetWidth(); ++x)
            if (page.GetPixel(x - page.GetOriginX(), y - page.GetOriginY()))
                points.insert({x, y});
    return points;
}

// The memory outside the clip rectangle (sentinels included) is as it was.
void ExpectOnlyClipChanged(const MemoryPage& page, const std::vector<uint8_t>& before)
{
    // The clip area is zeroed in both copies, so any difference left lies outside the clip.
    std::vector<uint8_t> masked = page.Snapshot();
    std::vector<uint8_t> model = before;
    for (int32_t y = page.GetClipTop(); y <= page.GetClipBottom(); ++y)
        for (int32_t x = page.GetClipLeft(); x <= page.GetClipRight(); ++x) {
            page.ModelPut(masked, x, y, 0);
            page.ModelPut(model, x, y, 0);
        }
    EXPECT_EQ(model, masked);
}

// A Bresenham line from a to b: one pixel per step of the major axis, each within half a
// pixel of the ideal line on the minor axis, both end points included.
void ExpectBresenham(const std::set<Point>& points, Point a, Point b)
{
    const int32_t dx = b.first - a.first, dy = b.second - a.second;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    // For example, from (20, 20) to (35, 25): dx is 15 and dy is 5, so there are 16 points. At x =
    // 26, t is 0.4 and the ideal y is 22, so the pixel must sit at y = 22.
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(static_cast<size_t>(steps + 1), points.size());
    EXPECT_TRUE(points.count(a));
    EXPECT_TRUE(points.count(b));
    std::set<int32_t> majors;
    for (const Point& p : points) {
        // A zero-length line has one point and takes t = 0, so nothing is divided by zero.
        const double t = steps ? (xMajor ? double(p.first - a.first) / dx : double(p.second - a.second) / dy) : 0;
        const double ideal = xMajor ? a.second + t * dy : a.first + t * dx;
        const int32_t minor = xMajor ? p.second : p.first;
        EXPECT_LE(std::fabs(minor - ideal), 0.5 + 1e-9) << p.first << "," << p.second;
        EXPECT_GE(t, -1e-9);
        EXPECT_LE(t, 1 + 1e-9);
        majors.insert(xMajor ? p.first : p.second);
    }
    // Distinct major coordinates, one per point, mean exactly one pixel per step of the major
    // axis.
    EXPECT_EQ(points.size(), majors.size());
}

// Lines run from the centre to ends on all four sides and to steep ends (20 + i/3, 20 + i), in
// both directions, which covers every octant.
TEST(GFXPageLine, UnclippedLinesInAllOctants)
{
    MemoryPage page(41, 41, 8);
    const Point centre{20, 20};
    for (int32_t i = -15; i <= 15; ++i) {
        const Point ends[] = {{20 + i, 5}, {20 + i, 35}, {5, 20 + i}, {35, 20 + i}, {20 + i / 3, 20 + i}};
        for (const Point& end : ends) {
            SCOPED_TRACE(testing::Message() << "to " << end.first << "," << end.second);
            for (bool reversed : {false, true}) {
                MemoryPage fresh(41, 41, 8);
                const Point a = reversed ? end : centre, b = reversed ? centre : end;
                fresh.LineUnclipped(a.first, a.second, b.first, b.second, 0x77);
                ExpectBresenham(Drawn(fresh), a, b);
                // Inside the clip the clipped line is the same line.
                MemoryPage clipped(41, 41, 8);
                clipped.Line(a.first, a.second, b.first, b.second, 0x77);
                EXPECT_EQ(fresh.Memory(), clipped.Memory());
            }
        }
    }
    // Equal ends draw a single pixel.
    page.LineUnclipped(7, 9, 7, 9, 1);
    EXPECT_EQ((std::set<Point>{{7, 9}}), Drawn(page));
}

TEST(GFXPageLine, EndsOutsideTheClip)
{
    // Points on a ring well outside the clip (6, 4) - (33, 25), joined in pairs.
    std::vector<Point> ring;
    // The ends lie on the lines y = -30 and y = 60 and on x = -40 and x = 80, all outside the
    // 40x30 page.
    for (int32_t i = -40; i <= 80; i += 9) {
        ring.push_back({i, -30});
        ring.push_back({i, 60});
        ring.push_back({-40, i - 10});
        ring.push_back({80, i - 10});
    }
    const int32_t left = 6, top = 4, right = 33, bottom = 25;
    for (const Point& a : ring)
        for (const Point& b : ring) {
            SCOPED_TRACE(testing::Message() << a.first << "," << a.second << " to " << b.first << "," << b.second);
            MemoryPage page(40, 30, 8);
            page.SetClip(left, top, right, bottom);
            const std::vector<uint8_t> before = page.Snapshot();
            page.Line(a.first, a.second, b.first, b.second, 0x3C);
            ExpectOnlyClipChanged(page, before);
            const std::set<Point> points = Drawn(page);
            // Both ends beyond the same clip edge means the line cannot cross the clip, so nothing
            // may be drawn.
            const bool sameSide = (a.first < left && b.first < left) || (a.first > right && b.first > right) ||
                                  (a.second < top && b.second < top) || (a.second > bottom && b.second > bottom);
            if (sameSide) {
                EXPECT_TRUE(points.empty());
                continue;
            }
            // Every pixel lies near the ideal line, without gaps: each cut truncates (a
            // second cut starts from the first one's point) and Bresenham adds half a pixel.
            const double dx = b.first - a.first, dy = b.second - a.second;
            const double length = std::max(std::fabs(dx), std::fabs(dy));
            std::set<int32_t> majors;
            for (const Point& p : points) {
                // The cross product divided by the larger axis delta is the pixel's offset along
                // the minor axis from the ideal line at its major coordinate.
                const double cross = std::fabs((p.first - a.first) * dy - (p.second - a.second) * dx);
                EXPECT_LE(cross / length, 2.0) << p.first << "," << p.second;
                majors.insert(std::fabs(dx) > std::fabs(dy) ? p.first : p.second);
            }
            if (!majors.empty()) {
                // The major coordinates must form an unbroken run, which means there are no gaps.
                EXPECT_EQ(static_cast<size_t>(*majors.rbegin() - *majors.begin() + 1), majors.size());
            }
            // A line through the middle of the clip must show.
            const double midCross = std::fabs((19.5 - a.first) * dy - (14.5 - a.second) * dx);
            if (midCross / std::hypot(dx, dy) < 3) {
                EXPECT_FALSE(points.empty());
            }
        }
}

// Rect(26, 16, 1, -3) with origin (-2, 1) gives page corners (24, 17) and (-1, -2), so only the
// right side at x = 24 falls inside the clip 2..25 by 3..15.
TEST(GFXPageRect, OutlineAndFillWithOriginAndClip)
{
    for (int32_t depth : {1, 4, 8, 15, 24, 32}) {
        SCOPED_TRACE(depth);
        MemoryPage page(30, 20, depth);
        page.SetClip(2, 3, 25, 15);
        page.SetOrigin(-2, 1);
        const std::vector<uint8_t> before = page.Snapshot();
        page.Rect(26, 16, 1, -3, 1);   // page rectangle (-1, -2) - (24, 17)
        page.FillRect(10, 6, 6, 4, 1); // page rectangle (4, 5) - (8, 7)
        std::vector<uint8_t> model = before;
        for (int32_t y = 3; y <= 15; ++y)
            for (int32_t x = 2; x <= 25; ++x)
                if (x == 24 || (x >= 4 && x <= 8 && y >= 5 && y <= 7)) // the other sides lie outside the clip
                    page.ModelPut(model, x, y, 1);
        EXPECT_EQ(model, page.Memory());
        // Without the origin, the rectangle (-50, -50) to (50, 50) is cut down to the clip alone.
        page.FillRect(-50, -50, 50, 50, 1, true); // noOrigin: the whole clip
        for (int32_t y = 3; y <= 15; ++y)
            for (int32_t x = 2; x <= 25; ++x)
                page.ModelPut(model, x, y, 1);
        EXPECT_EQ(model, page.Memory());
    }
}

// Within a pixel of the ellipse: among the point and its eight neighbours some lie inside
// and some outside.
bool NearEllipse(Point p, Point c, int32_t rx, int32_t ry)
{
    // f is the ellipse equation normalised to 1 on the curve. A zero radius collapses that axis,
    // so any offset from it counts as far outside.
    bool inside = false, outside = false;
    for (int32_t oy = -1; oy <= 1; ++oy)
        for (int32_t ox = -1; ox <= 1; ++ox) {
            const double dx = p.first + ox - c.first, dy = p.second + oy - c.second;
            const double f = (rx ? dx * dx / (double(rx) * rx) : (dx ? 1e9 : 0)) +
                             (ry ? dy * dy / (double(ry) * ry) : (dy ? 1e9 : 0));
            (f <= 1 ? inside : outside) = true;
        }
    return inside && outside;
}

// The outline must reach all four axis extremes and lie near the curve. It must be
// mirror-symmetric about both axes through the centre and connected through its eight neighbours.
void ExpectEllipseOutline(const std::set<Point>& points, Point c, int32_t rx, int32_t ry)
{
    EXPECT_TRUE(points.count({c.first + rx, c.second}));
    EXPECT_TRUE(points.count({c.first - rx, c.second}));
    EXPECT_TRUE(points.count({c.first, c.second + ry}));
    EXPECT_TRUE(points.count({c.first, c.second - ry}));
    for (const Point& p : points) {
        EXPECT_TRUE(NearEllipse(p, c, rx, ry)) << p.first << "," << p.second;
        const int32_t mx = 2 * c.first - p.first, my = 2 * c.second - p.second;
        EXPECT_TRUE(points.count({mx, p.second}) && points.count({p.first, my}))
            << "symmetry " << p.first << "," << p.second;
        // A single point, as for radii 0 by 0, counts as connected.
        bool neighbour = points.size() == 1;
        for (int32_t oy = -1; oy <= 1 && !neighbour; ++oy)
            for (int32_t ox = -1; ox <= 1 && !neighbour; ++ox)
                neighbour = (ox || oy) && points.count({p.first + ox, p.second + oy});
        EXPECT_TRUE(neighbour) << "gap at " << p.first << "," << p.second;
    }
}

TEST(GFXPageEllipse, OutlinesAndFills)
{
    struct Case
    {
        int32_t rx, ry;
    };
    // Zero radii give a dot or a flat line, which the checks must handle as well.
    const Case cases[] = {{3, 2}, {0, 0}, {1, 1}, {5, 5}, {10, 3}, {2, 9}, {15, 0}, {17, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
        const Point centre{20, 20};
        MemoryPage outline(41, 41, 8);
        outline.SetOrigin(3, -2);
        // The origin (3, -2) shifts the centre (17, 22) back to page (20, 20), so the outline
        // shares its centre with the other pages.
        outline.Ellipse(centre.first - 3, centre.second + 2, c.rx, c.ry, 9);
        const std::set<Point> points = Drawn(outline);
        ExpectEllipseOutline(points, centre, c.rx, c.ry);

        MemoryPage narrow(41, 41, 8);
        // Ellipse32 must draw exactly the same pixels as Ellipse.
        narrow.Ellipse32(centre.first, centre.second, c.rx, c.ry, 9);
        EXPECT_EQ(points, Drawn(narrow));

        // The fill covers each row of the outline from its leftmost to its rightmost point.
        MemoryPage fill(41, 41, 8);
        fill.FillEllipse(centre.first, centre.second, c.rx, c.ry, 9);
        // For each row, this holds the outline's leftmost and rightmost x.
        std::map<int32_t, std::pair<int32_t, int32_t>> rows;
        for (const Point& p : points) {
            auto it = rows.emplace(p.second, std::make_pair(p.first, p.first)).first;
            it->second.first = std::min(it->second.first, p.first);
            it->second.second = std::max(it->second.second, p.first);
        }
        std::set<Point> expected;
        for (const auto& [y, span] : rows)
            for (int32_t x = span.first; x <= span.second; ++x)
                expected.insert({x, y});
        EXPECT_EQ(expected, Drawn(fill));
    }
    MemoryPage dot(5, 5, 1);
    dot.Ellipse(2, 2, 0, 0, 1);
    EXPECT_EQ((std::set<Point>{{2, 2}}), Drawn(dot));
}

TEST(GFXPageEllipse, ClippedToTheClipRectangle)
{
    MemoryPage page(40, 30, 4);
    page.SetClip(5, 5, 30, 20);
    const std::vector<uint8_t> before = page.Snapshot();
    page.Ellipse(20, 15, 25, 14, 0xF);
    // Both shapes reach past the clip, and the fill centred at (3, 3) also reaches past the page's
    // top-left corner.
    page.FillEllipse(3, 3, 9, 7, 0xA);
    ExpectOnlyClipChanged(page, before);
    EXPECT_FALSE(Drawn(page).empty());
}

// rx x ry x ry passes 2^31 from a radius of about 1,290: the 64-bit forms stay on the curve.
TEST(GFXPageEllipse, LargeRadiiStayOnTheCurve)
{
    // Here rx times ry times ry is 1400 x 1300 x 1300 = 2,366,000,000, which is above 2^31 =
    // 2,147,483,648.
    const int32_t r = 1400;
    const Point centre{r + 1, r + 1};
    // One bit per pixel keeps the 2803 by 2803 page small.
    MemoryPage outline(2 * r + 3, 2 * r + 3, 1);
    outline.Ellipse(centre.first, centre.second, r, r - 100, 1);
    const std::set<Point> points = Drawn(outline);
    ExpectEllipseOutline(points, centre, r, r - 100);

    MemoryPage fill(2 * r + 3, 2 * r + 3, 1);
    fill.FillEllipse(centre.first, centre.second, r, r - 100, 1);
    // Every 37th row is checked. In each, the first set pixel must lie on the curve and the filled
    // run must be symmetric about the centre, so its last x equals 2 times 1401 minus the first.
    for (int32_t y = centre.second - (r - 100); y <= centre.second + (r - 100); y += 37) {
        int32_t x = 0;
        while (x < fill.GetWidth() && !fill.GetPixel(x, y))
            ++x;
        int32_t end = x;
        while (end < fill.GetWidth() && fill.GetPixel(end, y))
            ++end;
        EXPECT_TRUE(NearEllipse({x, y}, centre, r, r - 100)) << "row " << y;
        EXPECT_EQ(2 * centre.first - x, end - 1) << "row " << y;
    }
}

} // namespace
