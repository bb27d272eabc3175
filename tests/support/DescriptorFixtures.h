#pragma once
// Descriptors for the graphics suites: of a depth and size filled with one value, noise or
// given rows, their pixels read back in row order, and descriptors over memory framed by
// sentinel bytes that show every byte written beside the pixels.

#include "graphic/ContextDescriptor.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/SentinelFrame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KZ::Graphic::Test {

// The depths a descriptor has; those of whole bytes a pixel; the direct-colour ones.
inline constexpr int kAllDepths[] = {1, 4, 8, 15, 16, 24, 32};
inline constexpr int kByteDepths[] = {8, 15, 16, 24, 32};
inline constexpr int kDirectDepths[] = {15, 16, 24, 32};

// The bits a native value of the depth holds.
inline uint32_t NativeMask(int depth)
{
    return depth == 32 ? 0xFFFFFFFFu : depth == 15 ? 0x7FFFu : (1u << depth) - 1;
}

// A descriptor of the depth with every pixel set to the native value fill.
inline ContextDescriptor MakeFilled(int depth, int32_t w, int32_t h, uint32_t fill = 0)
{
    ContextDescriptor cd;
    EXPECT_TRUE(cd.CreateData(w, h, PixelFormatFromDepth(depth), 0)) << depth << " bits, " << w << " x " << h;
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

// cd made anew in the format, holding the given rows of native values.
inline void FillRows(ContextDescriptor& cd, int32_t format, const std::vector<std::vector<uint32_t>>& rows)
{
    ASSERT_TRUE(cd.CreateData(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()), format, 0))
        << "format " << format;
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

// A descriptor of the depth holding the values row after row, w a row.
inline ContextDescriptor FromValues(int depth, size_t w, const std::vector<uint32_t>& values)
{
    std::vector<std::vector<uint32_t>> rows;
    for (size_t i = 0; i < values.size(); i += w)
        rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(i),
                          values.begin() + static_cast<std::ptrdiff_t>(i + w));
    return FromRows(PixelFormatFromDepth(depth), rows);
}

// A w x 1 descriptor of the format holding the given native values.
struct Strip
{
    ContextDescriptor cd;
    Strip(int32_t format, const std::vector<uint32_t>& values) { FillRows(cd, format, {values}); }
    uint32_t At(int32_t x) const { return cd.GetDirectPixel(x, 0); }
    std::vector<uint32_t> Values() const { return Natives(cd); }
};

// A descriptor over test memory in a sentinel frame, so that a byte written outside the
// pixels shows in Memory().
class FramedDescriptor
{
public:
    FramedDescriptor(int32_t format, int32_t w, int32_t h)
    {
        cd.AttachData(w, h, 0, format, nullptr);
        m_frame.Frame((cd.GetPitch() + 3) & ~3, h);
        cd.AttachData(w, h, m_frame.Stride(), format, m_frame.Row(m_frame.Memory(), 0));
        if (format == Indexed1 || format == Indexed2 || format == Indexed4 || format == Indexed8)
            cd.GetPalette().Create(1u << cd.GetDepth());
    }
    FramedDescriptor(const FramedDescriptor&) = delete;
    FramedDescriptor& operator=(const FramedDescriptor&) = delete;

    const std::vector<uint8_t>& Memory() const { return m_frame.Memory(); }
    // The memory as it must be when exactly the pixels changed, to the native values given.
    std::vector<uint8_t> WithPixels(const std::vector<uint32_t>& natives) const
    {
        std::vector<uint8_t> out = m_frame.Memory();
        for (int32_t y = 0; y < cd.GetHeight(); ++y)
            for (int32_t x = 0; x < cd.GetWidth(); ++x)
                Model::WritePixel(
                    m_frame.Row(out, y), cd.GetDepth(), x,
                    natives[static_cast<size_t>(y) * static_cast<size_t>(cd.GetWidth()) + static_cast<size_t>(x)]);
        return out;
    }

    ContextDescriptor cd;

private:
    SentinelFrame m_frame;
};

} // namespace KZ::Graphic::Test
