#pragma once
// A plain per-pixel model of the area clip: a pixel of the requested rectangle is copied
// exactly when its source lies inside the source's clip and its destination inside the
// destination's clip, whatever the sizes (slow and obvious).

#include "graphic/ContextDescriptor.h"
#include "tests/support/DescriptorFixtures.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace KZ::Graphic::Model {

struct Clip
{
    int64_t left, top, right, bottom;
    bool Inside(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

enum class Mirror
{
    None,
    Columns,
    Rows
};

struct AreaPixel
{
    int64_t sx, sy, tx, ty; // source pixel and the destination pixel it feeds
    bool operator==(const AreaPixel& o) const { return sx == o.sx && sy == o.sy && tx == o.tx && ty == o.ty; }
    bool operator<(const AreaPixel& o) const
    {
        return ty != o.ty ? ty < o.ty : tx != o.tx ? tx < o.tx : sy != o.sy ? sy < o.sy : sx < o.sx;
    }
};

// Every pixel of the requested rectangle that the area clip keeps, destination rows and
// columns ascending. A mirror reverses the source columns or rows within the request.
inline std::vector<AreaPixel> AreaPixels(const Clip& s, const Clip& d, int64_t x, int64_t y, int64_t w, int64_t h,
                                         int64_t dx, int64_t dy, Mirror mirror = Mirror::None)
{
    std::vector<AreaPixel> out;
    for (int64_t i = 0; i < h; ++i)
        for (int64_t j = 0; j < w; ++j) {
            const int64_t sx = mirror == Mirror::Columns ? x + w - 1 - j : x + j;
            const int64_t sy = mirror == Mirror::Rows ? y + h - 1 - i : y + i;
            if (s.Inside(sx, sy) && d.Inside(dx + j, dy + i))
                out.push_back({sx, sy, dx + j, dy + i});
        }
    return out;
}

} // namespace KZ::Graphic::Model

namespace KZ::Graphic::Test {

inline Model::Clip ClipModel(const ContextDescriptor& cd)
{
    return {cd.GetClipLeft(), cd.GetClipTop(), cd.GetClipRight(), cd.GetClipBottom()};
}

struct AreaRequest
{
    int32_t x, y, w, h, dx, dy;
};

// Random clips, rectangles and positions on two framed descriptors of one depth: op draws
// the request from the source onto the destination, and afterwards the destination must
// hold rule (source value, old destination value) exactly where the model copies, its old
// values everywhere else and its sentinels; the source stays as it was.
template <class Op, class Rule>
void CheckRandomAreas(int depth, Model::Mirror mirror, uint32_t valueMask, int rounds, Op op, Rule rule)
{
    std::mt19937 rng(static_cast<uint32_t>(depth * 7919 + static_cast<int>(mirror)));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int32_t format = PixelFormatFromDepth(depth);
    for (int n = 0; n < rounds; ++n) {
        FramedDescriptor src(format, 37, 23);
        FramedDescriptor dst(format, 29, 31);
        FillNoise(src.cd, static_cast<uint32_t>(rng()), valueMask & NativeMask(depth));
        FillNoise(dst.cd, static_cast<uint32_t>(rng()), valueMask & NativeMask(depth));
        src.cd.SetClipRect(pick(-3, 36), pick(-3, 22), pick(-3, 40), pick(-3, 26));
        dst.cd.SetClipRect(pick(-3, 28), pick(-3, 30), pick(-3, 32), pick(-3, 34));
        const AreaRequest r{pick(-10, 40), pick(-10, 26), pick(-2, 45), pick(-2, 35), pick(-10, 32), pick(-10, 34)};
        const std::vector<uint8_t> sourceMemory = src.Memory();
        const std::vector<uint32_t> before = Natives(src.cd);
        std::vector<uint32_t> expected = Natives(dst.cd);
        for (const Model::AreaPixel& p :
             Model::AreaPixels(ClipModel(src.cd), ClipModel(dst.cd), r.x, r.y, r.w, r.h, r.dx, r.dy, mirror)) {
            uint32_t& d = expected[static_cast<size_t>(p.ty * dst.cd.GetWidth() + p.tx)];
            d = rule(before[static_cast<size_t>(p.sy * src.cd.GetWidth() + p.sx)], d);
        }
        const std::vector<uint8_t> expectedMemory = dst.WithPixels(expected);
        op(src.cd, dst.cd, r);
        ASSERT_EQ(Natives(dst.cd), expected) << "depth " << depth << " round " << n << ": " << r.x << "," << r.y << " "
                                             << r.w << "x" << r.h << " to " << r.dx << "," << r.dy;
        ASSERT_TRUE(dst.Memory() == expectedMemory)
            << "bytes outside the pixels changed, depth " << depth << " round " << n;
        ASSERT_TRUE(src.Memory() == sourceMemory) << "source changed, depth " << depth << " round " << n;
    }
}

// CheckRandomAreas for the copies of the common signature that put the source value as it is.
using AreaCopyFn = void (ContextDescriptor::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                               ContextDescriptor*);
inline void CheckRandomCopies(int depth, Model::Mirror mirror, int rounds, AreaCopyFn copy)
{
    CheckRandomAreas(
        depth, mirror, 0xFFFFFFFFu, rounds,
        [copy](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
            (s.*copy)(r.x, r.y, r.w, r.h, r.dx, r.dy, &d);
        },
        [](uint32_t sv, uint32_t) { return sv; });
}

} // namespace KZ::Graphic::Test
