#pragma once
// A plain per-pixel model of the area clip: a pixel of the requested rectangle is copied
// exactly when its source lies inside the source's clip and its destination inside the
// destination's clip, whatever the sizes (slow and obvious).

#include "graphic/ContextDescriptor.h"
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

// The bits a native value of the depth holds.
inline uint32_t NativeMask(int depth)
{
    return depth == 32 ? 0xFFFFFFFFu : depth == 15 ? 0x7FFFu : (1u << depth) - 1;
}

// A descriptor of the depth with every pixel set to the native value fill.
inline ContextDescriptor MakeFilled(int depth, int32_t w, int32_t h, uint32_t fill = 0)
{
    ContextDescriptor cd;
    cd.CreateData(w, h, PixelFormatFromDepth(depth), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            cd.PutDirectPixel(x, y, fill);
    return cd;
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

// cd made anew in the format, holding the given rows of native values.
inline void FillRows(ContextDescriptor& cd, int32_t format, const std::vector<std::vector<uint32_t>>& rows)
{
    cd.CreateData(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()), format, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            cd.PutDirectPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
}

inline ContextDescriptor FromRows(int32_t format, const std::vector<std::vector<uint32_t>>& rows)
{
    ContextDescriptor cd;
    FillRows(cd, format, rows);
    return cd;
}

// A w x 1 descriptor of the format holding the given native values.
struct Strip
{
    ContextDescriptor cd;
    Strip(int32_t format, const std::vector<uint32_t>& values) { FillRows(cd, format, {values}); }
    uint32_t At(int32_t x) const { return cd.GetDirectPixel(x, 0); }
    std::vector<uint32_t> Values() const { return Natives(cd); }
};

// A descriptor over test memory framed by sentinel bytes: kPad bytes left and right of
// every row and kPadRows rows above and below, so that a byte written outside the pixels
// (padding, the unused bits of a last 1- or 4-bit byte included) shows in Memory().
class FramedDescriptor
{
public:
    static constexpr int32_t kPad = 8;
    static constexpr int32_t kPadRows = 2;
    static constexpr uint8_t kSentinel = 0xA5;

    FramedDescriptor(int32_t format, int32_t w, int32_t h)
    {
        cd.AttachData(w, h, 0, format, nullptr);
        m_stride = ((cd.GetPitch() + 3) & ~3) + 2 * kPad;
        m_memory.assign(static_cast<size_t>(m_stride) * static_cast<size_t>(h + 2 * kPadRows), kSentinel);
        cd.AttachData(w, h, m_stride, format, Row(m_memory, 0));
        if (format == Indexed1 || format == Indexed2 || format == Indexed4 || format == Indexed8)
            cd.GetPalette().Create(1u << cd.GetDepth());
    }
    FramedDescriptor(const FramedDescriptor&) = delete;
    FramedDescriptor& operator=(const FramedDescriptor&) = delete;

    const std::vector<uint8_t>& Memory() const { return m_memory; }
    // The memory as it must be when exactly the pixels changed, to the native values given.
    std::vector<uint8_t> WithPixels(const std::vector<uint32_t>& natives) const
    {
        std::vector<uint8_t> out = m_memory;
        for (int32_t y = 0; y < cd.GetHeight(); ++y)
            for (int32_t x = 0; x < cd.GetWidth(); ++x)
                Model::WritePixel(
                    Row(out, y), cd.GetDepth(), x,
                    natives[static_cast<size_t>(y) * static_cast<size_t>(cd.GetWidth()) + static_cast<size_t>(x)]);
        return out;
    }

    ContextDescriptor cd;

private:
    uint8_t* Row(std::vector<uint8_t>& memory, int32_t y) const
    {
        return memory.data() + static_cast<size_t>(m_stride) * static_cast<size_t>(y + kPadRows) + kPad;
    }
    const uint8_t* Row(const std::vector<uint8_t>& memory, int32_t y) const
    {
        return memory.data() + static_cast<size_t>(m_stride) * static_cast<size_t>(y + kPadRows) + kPad;
    }

    int32_t m_stride = 0;
    std::vector<uint8_t> m_memory;
};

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
