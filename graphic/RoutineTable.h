#pragma once
// The per-depth routines of a drawing context. A descriptor fills its table once per
// (re)configuration, so drawing dispatches with one indirect call and no depth switch.
// A NULL entry means the depth has no such routine: the operation that needs it does nothing.

#include <cstddef>
#include <cstdint>

namespace KZ::Graphic {

class ContextDescriptor;
struct RunArea;

struct RoutineTable
{
    // Routines that address pixels receive the descriptor they work on as self; the
    // single-pixel routines work on raw pixel pointers of the depth alone.
    using PutPixelFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, uint32_t value);
    using HLineFn = void (*)(ContextDescriptor& self, int32_t x1, int32_t x2, int32_t y, uint32_t colour);
    using GetPixelRGBFn = uint32_t (*)(const ContextDescriptor& self, int32_t x, int32_t y);
    using CopyPixelFn = void (*)(uint8_t* dst, const uint8_t* src);
    using BlendPixelFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t alpha);
    using MaskedCopyPixelFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask);
    using CopyAreaAlphaFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                                     int32_t dy, int32_t alpha, ContextDescriptor* dst);
    using CopyAreaAlphaMaskFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h,
                                         int32_t dx, int32_t dy, int32_t alpha, ContextDescriptor* mask,
                                         ContextDescriptor* dst);
    // Alpha on the 0..32 scale.
    using StretchAlphaChannelFn = void (*)(ContextDescriptor& self, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                           int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t alpha,
                                           ContextDescriptor* mask, ContextDescriptor* dst);
    using CopyAreaAlphaKeyedFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h,
                                          int32_t dx, int32_t dy, int32_t alpha, uint32_t key, ContextDescriptor* dst);
    using FillAreaAlphaFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h,
                                     uint32_t colour, int32_t alpha);
    using RowCopyFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2,
                               ContextDescriptor& dst);
    using CopyRunsFn = void (*)(const ContextDescriptor& self, const uint8_t* list, size_t size, const RunArea& area,
                                const ContextDescriptor* alphaSource, ContextDescriptor& dst);
    using KeyedRowCopyFn = void (*)(ContextDescriptor& self, int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2,
                                    uint32_t key, ContextDescriptor& dst);

    PutPixelFn putPixel = nullptr;       // native value, no checks
    HLineFn hLine = nullptr;             // x1 <= x2 inside the clip; maps the colour
    GetPixelRGBFn getPixelRGB = nullptr; // colour word, no checks
    CopyPixelFn copyPixel = nullptr;
    BlendPixelFn blendPixel = nullptr;               // alpha 0..255, channels in their own widths
    MaskedCopyPixelFn maskedCopyPixel = nullptr;     // copies where the mask byte is not 0
    CopyAreaAlphaFn copyAreaAlpha = nullptr;         // constant alpha
    CopyAreaAlphaMaskFn copyAreaAlphaMask = nullptr; // through an 8-bit mask, clipped rectangle
    StretchAlphaChannelFn stretchAlphaChannel = nullptr;
    CopyAreaAlphaKeyedFn copyAreaAlphaKeyed = nullptr; // clipped rectangle, skips the key
    FillAreaAlphaFn fillAreaAlpha = nullptr;           // clipped rectangle
    RowCopyFn rowCopy = nullptr;                       // n pixels, no checks
    KeyedRowCopyFn keyedRowCopy = nullptr;             // native key, no checks
    CopyRunsFn copyRuns = nullptr;                     // plain run-list copy, clipped, same format
};

// The table of a depth (1, 4, 8, 15, 16, 24, 32); every other depth gets the entries that
// all tables share. The one place that says which routine serves which depth.
RoutineTable RoutinesForDepth(int32_t depth);

} // namespace KZ::Graphic
