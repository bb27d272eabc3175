// The clip rectangle setter and the area clip, against the per-pixel model over many
// random rectangles and clips, mirrored or not, and at the ends of the 32-bit range.

#include "graphic/AreaCopy.h"
#include "tests/support/AreaModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using namespace KZ::Graphic;
namespace M = KZ::Graphic::Model;

namespace {

// The pixels the clip keeps, expanded from its result the way the copies walk it.
std::vector<M::AreaPixel> Expand(const AreaRect& r, AreaMirror mirror)
{
    std::vector<M::AreaPixel> out;
    for (int64_t i = 0; i < r.h; ++i)
        for (int64_t j = 0; j < r.w; ++j) {
            const int64_t sx = mirror == AreaMirror::Columns ? r.x + r.w - 1 - j : r.x + j;
            const int64_t sy = mirror == AreaMirror::Rows ? r.y + r.h - 1 - i : r.y + i;
            out.push_back({sx, sy, r.dx + j, r.dy + i});
        }
    return out;
}

M::Clip ModelClip(const ClipBox& b)
{
    return {b.left, b.top, b.right, b.bottom};
}

M::Mirror ModelMirror(AreaMirror m)
{
    return m == AreaMirror::Columns ? M::Mirror::Columns : m == AreaMirror::Rows ? M::Mirror::Rows : M::Mirror::None;
}

} // namespace

TEST(SetClipRect, OutOfRangeEdgesFallBackToTheDescriptor)
{
    struct Case
    {
        int32_t x1, y1, x2, y2;
        ClipBox expected;
    };
    const Case cases[] = {
        {-5, 0, 1000, 20, {0, 0, 99, 20}},  {10, 10, 5, 5, {0, 0, 5, 5}},       {0, 0, -1, -1, {0, 0, 99, 49}},
        {20, 30, 40, 45, {20, 30, 40, 45}}, {99, 49, 99, 49, {99, 49, 99, 49}}, {100, 50, 120, 60, {0, 0, 99, 49}},
        {5, -1, 98, 50, {5, 0, 98, 49}},
    };
    for (const Case& c : cases) {
        ContextDescriptor cd;
        ASSERT_TRUE(cd.CreateData(100, 50, XRGB8888, 0));
        cd.SetClipRect(c.x1, c.y1, c.x2, c.y2);
        const ClipBox got = ClipOf(cd);
        EXPECT_EQ(got.left, c.expected.left) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(got.top, c.expected.top) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(got.right, c.expected.right) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST(AreaClip, KeepsExactlyThePixelsInsideBothClipsForRandomRectangles)
{
    std::mt19937 rng(17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const AreaMirror mirrors[] = {AreaMirror::None, AreaMirror::Columns, AreaMirror::Rows};
    for (int n = 0; n < 6000; ++n) {
        const int sl = pick(0, 20), st = pick(0, 20), dl = pick(0, 20), dt = pick(0, 20);
        // Empty clips (right < left) come up now and then as well.
        const ClipBox s{sl, st, sl + pick(-1, 25), st + pick(-1, 25)};
        const ClipBox d{dl, dt, dl + pick(-1, 25), dt + pick(-1, 25)};
        const AreaRect request{pick(-15, 50), pick(-15, 50), pick(-3, 40), pick(-3, 40), pick(-15, 50), pick(-15, 50)};
        for (AreaMirror mirror : mirrors) {
            AreaRect r = request;
            const bool drawn = ClipArea(s, d, r, mirror);
            const auto expected = M::AreaPixels(ModelClip(s), ModelClip(d), request.x, request.y, request.w, request.h,
                                                request.dx, request.dy, ModelMirror(mirror));
            ASSERT_EQ(drawn, !expected.empty()) << "case " << n;
            if (drawn) {
                ASSERT_GT(r.w, 0);
                ASSERT_GT(r.h, 0);
                ASSERT_EQ(Expand(r, mirror), expected) << "case " << n << " mirror " << int(mirror);
            }
        }
    }
}

TEST(AreaClip, CutsAtTheLeftMoveTheOtherSide)
{
    const ClipBox s{5, 0, 40, 40};
    const ClipBox d{10, 0, 40, 40};
    // Source 3 columns left of its clip: 3 columns lost, landing 3 further right.
    AreaRect r{2, 0, 10, 4, 20, 0};
    ASSERT_TRUE(ClipArea(s, d, r));
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.w, 7);
    EXPECT_EQ(r.dx, 23);
    // Destination 4 columns left of its clip: the first source column moves right by 4.
    r = {10, 0, 10, 4, 6, 0};
    ASSERT_TRUE(ClipArea(s, d, r));
    EXPECT_EQ(r.x, 14);
    EXPECT_EQ(r.w, 6);
    EXPECT_EQ(r.dx, 10);
}

TEST(AreaClip, ExtremeCoordinatesNeitherWrapNorOverflow)
{
    const ClipBox s{0, 0, 99, 99};
    const ClipBox d{0, 0, 49, 49};
    struct Case
    {
        AreaRect in;
        bool drawn;
        AreaRect out;
    };
    const Case cases[] = {
        // x + w would wrap to a small number: the rectangle lies wholly right of the clip.
        {{INT_MAX, 0, INT_MAX, 1, 0, 0}, false, {}},
        {{0, 0, INT_MAX, INT_MAX, 0, 0}, true, {0, 0, 50, 50, 0, 0}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN + 5, INT_MIN + 5}, false, {}},
        {{INT_MIN + 1, 0, INT_MAX, 1, INT_MIN, 0}, false, {}},
        // The cut of the source moves a destination far left back into its clip.
        {{50 - INT_MAX, 0, INT_MAX, 1, 60 - INT_MAX, 0}, true, {0, 0, 40, 1, 10, 0}},
        {{0, 0, 10, 10, INT_MAX, INT_MAX}, false, {}},
        {{0, 0, INT_MIN, 10, 0, 0}, false, {}},
    };
    const AreaMirror mirrors[] = {AreaMirror::None, AreaMirror::Columns, AreaMirror::Rows};
    for (const Case& c : cases)
        for (AreaMirror mirror : mirrors) {
            AreaRect r = c.in;
            const bool drawn = ClipArea(s, d, r, mirror);
            // Mirrored, the same request pairs other pixels: only the plain case has a result here.
            if (mirror == AreaMirror::None) {
                ASSERT_EQ(drawn, c.drawn) << c.in.x << " " << c.in.w << " " << c.in.dx;
            }
            if (drawn && mirror == AreaMirror::None) {
                EXPECT_EQ(r.x, c.out.x);
                EXPECT_EQ(r.y, c.out.y);
                EXPECT_EQ(r.w, c.out.w);
                EXPECT_EQ(r.h, c.out.h);
                EXPECT_EQ(r.dx, c.out.dx);
                EXPECT_EQ(r.dy, c.out.dy);
            }
            if (drawn) {
                // Whatever the mirror, the result lies inside both clips.
                EXPECT_GE(r.x, s.left);
                EXPECT_LE(static_cast<int64_t>(r.x) + r.w - 1, s.right);
                EXPECT_GE(r.dx, d.left);
                EXPECT_LE(static_cast<int64_t>(r.dx) + r.w - 1, d.right);
                EXPECT_LE(static_cast<int64_t>(r.dy) + r.h - 1, d.bottom);
            }
        }
}
