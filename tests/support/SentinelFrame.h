#pragma once
// Test memory for rows of pixels framed by sentinel bytes: kPad bytes left and right of
// every row and kPadRows rows above and below, so that a byte written beside the pixels
// (row padding, the unused bits of a last 1- or 4-bit byte included) shows.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KZ::Graphic::Test {

class SentinelFrame
{
public:
    static constexpr int32_t kPad = 8;
    static constexpr int32_t kPadRows = 2;
    static constexpr uint8_t kSentinel = 0xA5;

    // rows rows of rowBytes bytes, every byte (the pixels' too) a sentinel.
    void Frame(int32_t rowBytes, int32_t rows)
    {
        m_stride = rowBytes + 2 * kPad;
        m_memory.assign(static_cast<size_t>(m_stride) * static_cast<size_t>(rows + 2 * kPadRows), kSentinel);
    }

    int32_t Stride() const { return m_stride; }
    std::vector<uint8_t>& Memory() { return m_memory; }
    const std::vector<uint8_t>& Memory() const { return m_memory; }

    // Row y of memory, which is this frame's memory or a copy of it.
    uint8_t* Row(std::vector<uint8_t>& memory, int32_t y) const { return memory.data() + Offset(y); }
    const uint8_t* Row(const std::vector<uint8_t>& memory, int32_t y) const { return memory.data() + Offset(y); }

private:
    size_t Offset(int32_t y) const
    {
        return static_cast<size_t>(m_stride) * static_cast<size_t>(y + kPadRows) + static_cast<size_t>(kPad);
    }

    int32_t m_stride = 0;
    std::vector<uint8_t> m_memory;
};

} // namespace KZ::Graphic::Test
