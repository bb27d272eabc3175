#pragma once
// A page over test memory in a sentinel frame (the padding of each row holds sentinels
// too), and a plain per-pixel model of the same memory to compare it with.

#include "graphic/GFXPage.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/SentinelFrame.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace KZ::Graphic::Test {

class MemoryPage : public GFXPage
{
public:
    MemoryPage(int32_t width, int32_t height, int32_t depth)
    {
        SetGeometry(nullptr, width, height, depth);
        m_frame.Frame(GetPitch(), height);
        for (int32_t y = 0; y < height; ++y)
            std::memset(Row(m_frame.Memory(), y), 0, static_cast<size_t>(RowBytesOf(width, depth)));
        SetPitch(m_frame.Stride());
        SetData(Row(m_frame.Memory(), 0));
        if (depth == 15)
            SetSurfaceFlags(kSurface555);
    }

    static int32_t RowBytesOf(int32_t width, int32_t depth)
    {
        return depth == 1 ? (width + 7) / 8 : depth == 4 ? (width + 1) / 2 : width * BytesPerPixel(depth);
    }
    static int32_t BytesPerPixel(int32_t depth) { return depth == 15 ? 2 : depth / 8; }

    uint8_t* Row(std::vector<uint8_t>& memory, int32_t y) const { return m_frame.Row(memory, y); }
    const std::vector<uint8_t>& Memory() const { return m_frame.Memory(); }
    // A copy of the memory as it is now, for a model to draw into.
    std::vector<uint8_t> Snapshot() const { return m_frame.Memory(); }
    // Copies in place: the page keeps pointing into the same memory.
    void Restore(const std::vector<uint8_t>& memory)
    {
        std::memcpy(m_frame.Memory().data(), memory.data(), m_frame.Memory().size());
    }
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
    void ModelPut(int32_t x, int32_t y, uint32_t value) { ModelPut(m_frame.Memory(), x, y, value); }

private:
    SentinelFrame m_frame;
};

} // namespace KZ::Graphic::Test
