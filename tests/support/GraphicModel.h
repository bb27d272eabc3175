#pragma once
// A plain per-pixel model of the graphics library's pixel rules, written from the formulas
// (slow and obvious), for comparing the fast routines with.

#include <cstdint>
#include <cstring>
#include <vector>

namespace KZ::Graphic::Model {

// The native pixel x of a row at a depth (1, 4, 8, 15, 16, 24, 32), by the layout rules.
uint32_t ReadPixel(const uint8_t* row, int depth, int x);
void WritePixel(uint8_t* row, int depth, int x, uint32_t value);

// Where red, green and blue sit in a native 15-, 16-, 24- or 32-bit value, and how wide.
struct Channels
{
    int shift[3];
    int bits[3];
};
Channels ChannelsOf(int depth);

// Colour word of a native 15-, 16-, 24- or 32-bit value, and the native value of a colour.
uint32_t ColorOf(int depth, uint32_t native);
uint32_t NativeOf(int depth, uint32_t colour);

// The blend of two native pixels, each channel in its own width:
// (alpha x s + (255 - alpha) x d) / 255; bit 15 of a 15-bit result 0, the 32-bit top byte d's.
uint32_t Blend(int depth, uint32_t s, uint32_t d, int alpha);

// The clipped alpha put on colour words: old + floor((new - old) x alpha / 256) per channel.
uint32_t AlphaOver(uint32_t old, uint32_t colour, int alpha);

// Deterministic bytes for filling test memory.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed);

// A copy of a test page's memory (tests/graphic/MemoryPage.h) with every pixel row filled
// with noise; the sentinels around the rows stay.
template <class Page>
std::vector<uint8_t> NoisyMemory(const Page& page, uint32_t seed)
{
    std::vector<uint8_t> memory = page.Snapshot();
    const auto rowBytes = static_cast<size_t>(Page::RowBytesOf(page.GetWidth(), page.GetDepth()));
    for (int32_t y = 0; y < page.GetHeight(); ++y) {
        const std::vector<uint8_t> noise = NoiseBytes(rowBytes, seed + static_cast<uint32_t>(y));
        std::memcpy(page.Row(memory, y), noise.data(), rowBytes);
    }
    return memory;
}

} // namespace KZ::Graphic::Model
