/*
 * Implements the reference rules. ChannelsOf gives the channel layout that ColorOf, NativeOf and
 * Blend share, ReadPixel and WritePixel pack pixels into rows, and NoiseBytes fills test memory.
 */
#include "tests/support/GraphicModel.h"

#include <cmath>

namespace KZ::Graphic::Model {

// 15 bits is 5-5-5 and 16 bits is 5-6-5 below bit 16; every other depth falls to 8-8-8 at shifts
// 16, 8 and 0.
Channels ChannelsOf(int depth)
{
    switch (depth) {
    case 15:
        return {{10, 5, 0}, {5, 5, 5}};
    case 16:
        return {{11, 5, 0}, {5, 6, 5}};
    default:
        return {{16, 8, 0}, {8, 8, 8}};
    }
}

namespace {

int BytesOf(int depth)
{
    return depth == 15 ? 2 : depth / 8;
}

} // namespace

uint32_t ReadPixel(const uint8_t* row, int depth, int x)
{
    // Sub-byte depths put the leftmost pixel in the high bits: at 1 bit, x = 10 is bit 5 of byte
    // 1.
    if (depth == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    if (depth == 4)
        return x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
    uint32_t v = 0;
    // Wider pixels are little-endian: at 24 bits, x = 2 runs from row[6] low to row[8] high.
    for (int i = 0; i < BytesOf(depth); ++i)
        v |= static_cast<uint32_t>(row[x * BytesOf(depth) + i]) << (8 * i);
    return v;
}

void WritePixel(uint8_t* row, int depth, int x, uint32_t value)
{
    if (depth == 1) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        row[x / 8] = static_cast<uint8_t>(value ? row[x / 8] | bit : row[x / 8] & ~bit);
        return;
    }
    if (depth == 4) {
        uint8_t& b = row[x / 2];
        b = static_cast<uint8_t>(x % 2 ? (b & 0xF0) | (value & 0xF) : (b & 0x0F) | (value & 0xF) << 4);
        return;
    }
    for (int i = 0; i < BytesOf(depth); ++i)
        row[x * BytesOf(depth) + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ColorOf(int depth, uint32_t v)
{
    if (depth == 24 || depth == 32)
        return depth == 24 ? v & 0xFFFFFF : v;
    const Channels c = ChannelsOf(depth);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t max = (1u << c.bits[i]) - 1;
        // Each channel scales to 0..255 with truncation: a 5-bit 16 becomes 16 × 255 / 31 = 131.
        out |= ((v >> c.shift[i] & max) * 255 / max) << (16 - 8 * i);
    }
    return out;
}

uint32_t NativeOf(int depth, uint32_t colour)
{
    if (depth == 24)
        return colour & 0xFFFFFF;
    if (depth == 32)
        return colour;
    const Channels c = ChannelsOf(depth);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= (colour >> (16 - 8 * i) & 0xFF) >> (8 - c.bits[i]) << c.shift[i];
    return out;
}

uint32_t Blend(int depth, uint32_t s, uint32_t d, int alpha)
{
    const Channels c = ChannelsOf(depth);
    uint32_t out = depth == 32 ? d & 0xFF000000u : 0;
    for (int i = 0; i < 3; ++i) {
        const int max = (1 << c.bits[i]) - 1;
        const int sc = static_cast<int>(s >> c.shift[i]) & max;
        const int dc = static_cast<int>(d >> c.shift[i]) & max;
        // At alpha 128, a 5-bit source of 31 over 0 gives 3968 / 255 = 15.
        out |= static_cast<uint32_t>((alpha * sc + (255 - alpha) * dc) / 255) << c.shift[i];
    }
    return out;
}

uint32_t AlphaOver(uint32_t old, uint32_t colour, int alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int o = static_cast<int>(old >> shift & 0xFF);
        const int n = static_cast<int>(colour >> shift & 0xFF);
        // floor, not truncation, rounds negative steps down: old 1, new 0 and alpha 128 give 1 +
        // floor(-0.5) = 0.
        out |= static_cast<uint32_t>(o + static_cast<int>(std::floor((n - o) * alpha / 256.0))) << shift;
    }
    return out;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    // The same count and seed always yield the same bytes; each byte is bits 16 to 23 of the state
    // after one more multiply-add step.
    uint32_t s = seed * 2654435761u + 1;
    for (auto& b : out) {
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    return out;
}

} // namespace KZ::Graphic::Model
