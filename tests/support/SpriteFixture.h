#pragma once
// Test sprites for the image drawing suites: random pixels of a depth, about one in four
// of them the colour key.

#include "graphic/Image.h"
#include "tests/support/GraphicModel.h"

#include <cstdint>
#include <vector>

namespace KZ::Graphic::Test {

// 5-5-5 pixels keep bit 15 clear, as the format has it.
inline Image MakeSprite(uint16_t w, uint16_t h, uint8_t depth, uint32_t key, uint32_t seed)
{
    Image image(w, h, depth, 0, key);
    const std::vector<uint8_t> noise = Model::NoiseBytes(size_t(w) * h * 4, seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* n = &noise[(size_t(y) * w + x) * 4];
            uint32_t v = n[0] | n[1] << 8 | n[2] << 16 | uint32_t(n[3]) << 24;
            if (depth == 15)
                v &= 0x7FFF;
            image.SetPixel(x, y, n[3] % 4 == 0 ? key : v);
        }
    return image;
}

} // namespace KZ::Graphic::Test
