#pragma once
// A plain per-pixel model of the area clip: a pixel of the requested rectangle is copied
// exactly when its source lies inside the source's clip and its destination inside the
// destination's clip, whatever the sizes (slow and obvious).

#include "graphic/ContextDescriptor.h"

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

// The bits a native value of the depth holds.
inline uint32_t NativeMask(int depth)
{
    return depth == 32 ? 0xFFFFFFFFu : depth == 15 ? 0x7FFFu : (1u << depth) - 1;
}

// Every pixel set to a noise value; mask narrows the values (a small set makes keys match).
inline void FillNoise(ContextDescriptor& cd, uint32_t seed, uint32_t mask)
{
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < cd.GetHeight(); ++y)
        for (int32_t x = 0; x < cd.GetWidth(); ++x)
            cd.PutDirectPixel(x, y, static_cast<uint32_t>(rng()) & mask);
}

inline std::vector<uint32_t> Natives(const ContextDescriptor& cd)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < cd.GetHeight(); ++y)
        for (int32_t x = 0; x < cd.GetWidth(); ++x)
            out.push_back(cd.GetDirectPixel(x, y));
    return out;
}

inline Model::Clip ClipModel(const ContextDescriptor& cd)
{
    return {cd.GetClipLeft(), cd.GetClipTop(), cd.GetClipRight(), cd.GetClipBottom()};
}

struct AreaRequest
{
    int32_t x, y, w, h, dx, dy;
};

// Random clips, rectangles and positions on two descriptors of one depth: op draws the
// request from the source onto the destination, and afterwards the destination must hold
// rule (source value, old destination value) exactly where the model copies, and its old
// values everywhere else; the source stays as it was.
template <class Op, class Rule>
void CheckRandomAreas(int depth, Model::Mirror mirror, uint32_t valueMask, int rounds, Op op, Rule rule)
{
    std::mt19937 rng(static_cast<uint32_t>(depth * 7919 + static_cast<int>(mirror)));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int32_t format = PixelFormatFromDepth(depth);
    for (int n = 0; n < rounds; ++n) {
        ContextDescriptor src;
        ContextDescriptor dst;
        ASSERT_TRUE(src.CreateData(37, 23, format, 0));
        ASSERT_TRUE(dst.CreateData(29, 31, format, 0));
        FillNoise(src, static_cast<uint32_t>(rng()), valueMask & NativeMask(depth));
        FillNoise(dst, static_cast<uint32_t>(rng()), valueMask & NativeMask(depth));
        src.SetClipRect(pick(-3, 36), pick(-3, 22), pick(-3, 40), pick(-3, 26));
        dst.SetClipRect(pick(-3, 28), pick(-3, 30), pick(-3, 32), pick(-3, 34));
        const AreaRequest r{pick(-10, 40), pick(-10, 26), pick(-2, 45), pick(-2, 35), pick(-10, 32), pick(-10, 34)};
        const std::vector<uint32_t> before = Natives(src);
        std::vector<uint32_t> expected = Natives(dst);
        for (const Model::AreaPixel& p :
             Model::AreaPixels(ClipModel(src), ClipModel(dst), r.x, r.y, r.w, r.h, r.dx, r.dy, mirror)) {
            uint32_t& d = expected[static_cast<size_t>(p.ty * dst.GetWidth() + p.tx)];
            d = rule(before[static_cast<size_t>(p.sy * src.GetWidth() + p.sx)], d);
        }
        op(src, dst, r);
        ASSERT_EQ(Natives(dst), expected) << "depth " << depth << " round " << n << ": " << r.x << "," << r.y << " "
                                          << r.w << "x" << r.h << " to " << r.dx << "," << r.dy;
        ASSERT_EQ(Natives(src), before);
    }
}

} // namespace KZ::Graphic::Test
