#pragma once
// A page over test memory with sentinel bytes around every row and above and below the
// page, and a plain per-pixel model of the same memory to compare it with.

#include "graphic/GFXPage.h"
#include "tests/support/GraphicModel.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace KZ::Graphic::Test {

class MemoryPage : public GFXPage
{
public:
    static constexpr int kPadBytes = 8; // left and right of every row
    static constexpr int kPadRows = 2;  // above and below the page
    static constexpr uint8_t kSentinel = 0xA5;

    MemoryPage(int32_t width, int32_t height, int32_t depth)
    {
        SetGeometry(nullptr, width, height, depth);
        m_rowBytes = RowBytesOf(width, depth);
        m_stride = GetPitch() + 2 * kPadBytes;
        m_memory.assign(static_cast<size_t>(m_stride) * (height + 2 * kPadRows), kSentinel);
        for (int32_t y = 0; y < height; ++y)
            std::memset(Row(m_memory, y), 0, m_rowBytes);
        SetPitch(m_stride);
        SetData(Row(m_memory, 0));
        if (depth == 15)
            SetSurfaceFlags(kSurface555);
    }

    static int32_t RowBytesOf(int32_t width, int32_t depth)
    {
        return depth == 1 ? (width + 7) / 8 : depth == 4 ? (width + 1) / 2 : width * BytesPerPixel(depth);
    }
    static int32_t BytesPerPixel(int32_t depth) { return depth == 15 ? 2 : depth / 8; }

    uint8_t* Row(std::vector<uint8_t>& memory, int32_t y) const
    {
        return memory.data() + static_cast<size_t>(m_stride) * (y + kPadRows) + kPadBytes;
    }
    const std::vector<uint8_t>& Memory() const { return m_memory; }
    // A copy of the memory as it is now, for a model to draw into.
    std::vector<uint8_t> Snapshot() const { return m_memory; }
    // Copies in place: the page keeps pointing into the same memory.
    void Restore(const std::vector<uint8_t>& memory) { std::memcpy(m_memory.data(), memory.data(), m_memory.size()); }
    // Every pixel row filled with the noise of seed, the sentinels kept; the memory as it is then.
    std::vector<uint8_t> Noisy(uint32_t seed)
    {
        std::vector<uint8_t> memory = Model::NoisyMemory(*this, seed);
        Restore(memory);
        return memory;
    }

    // The model: one pixel written by the layout rules, nothing clipped.
    void ModelPut(std::vector<uint8_t>& memory, int32_t x, int32_t y, uint32_t value) const
    {
        Model::WritePixel(Row(memory, y), GetDepth(), x, value);
    }
    // The same in the page's own memory, past every drawing routine.
    void ModelPut(int32_t x, int32_t y, uint32_t value) { ModelPut(m_memory, x, y, value); }

private:
    std::vector<uint8_t> m_memory;
    int32_t m_rowBytes = 0;
    int32_t m_stride = 0;
};

} // namespace KZ::Graphic::Test
