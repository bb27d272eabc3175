#pragma once
// A page over test memory with sentinel bytes around every row and above and below the
// page, and a plain per-pixel model of the same memory to compare it with.

#include "graphic/GFXPage.h"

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

    // The model: one pixel written by the layout rules, nothing clipped.
    void ModelPut(std::vector<uint8_t>& memory, int32_t x, int32_t y, uint32_t value) const
    {
        uint8_t* row = Row(memory, y);
        switch (GetDepth()) {
        case 1:
            if (value)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            else
                row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            break;
        case 4:
            if (x % 2)
                row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (value & 0xF));
            else
                row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | ((value & 0xF) << 4));
            break;
        default:
            for (int32_t i = 0; i < BytesPerPixel(GetDepth()); ++i)
                row[x * BytesPerPixel(GetDepth()) + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
    }

private:
    std::vector<uint8_t> m_memory;
    int32_t m_rowBytes = 0;
    int32_t m_stride = 0;
};

} // namespace KZ::Graphic::Test
