#pragma once
// The colour a window shows for a direct-colour page pixel after GDI has painted it.

#include <windows.h>

#include <cstdint>

namespace KZ::Graphic::Test {

// 5-5-5 channels widen by repeating their top bits; deeper pixels show their low three bytes.
inline COLORREF ScreenColourOf(int32_t depth, uint32_t v)
{
    if (depth == 15) {
        auto expand = [](uint32_t c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
        return RGB(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

} // namespace KZ::Graphic::Test
