#pragma once
// The steps every area operation of a descriptor shares before its work: the area clip of
// the two rectangles and the format matching that converts the source in place.

#include "graphic/ContextDescriptor.h"

#include <cstdint>

namespace KZ::Graphic {

// A source rectangle (x, y, w, h) and where its top-left pixel lands (dx, dy).
struct AreaRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

// An inclusive clip rectangle.
struct ClipBox
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
};

ClipBox ClipOf(const ContextDescriptor& cd);

// How the source feeds the destination: plainly, columns reversed or rows reversed.
enum class AreaMirror
{
    None,    // (dx + j, dy + i) <- (x + j, y + i)
    Columns, // (dx + j, dy + i) <- (x + w - 1 - j, y + i)
    Rows,    // (dx + j, dy + i) <- (x + j, y + h - 1 - i)
};

// Cuts r to the pixels whose source lies inside the source clip and whose destination lies
// inside the destination clip; afterwards r maps as the mirror says, with w and h > 0.
// False when nothing is left. Exact for any 32-bit input (no sum can wrap).
[[nodiscard]] bool ClipArea(const ClipBox& source, const ClipBox& dest, AreaRect& r,
                            AreaMirror mirror = AreaMirror::None);
[[nodiscard]] bool ClipArea(const ContextDescriptor& source, const ContextDescriptor& dest, AreaRect& r,
                            AreaMirror mirror = AreaMirror::None);

// A rectangle of one descriptor: (x, y) its top-left pixel, w x h its size.
struct FillBox
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The part of the rectangle (x, y, w, h) inside the clip, with w and h > 0; false when
// nothing is left. 64-bit in, so that callers may pass sums of 32-bit values.
[[nodiscard]] bool ClipFill(const ClipBox& clip, int64_t x, int64_t y, int64_t w, int64_t h, FillBox& out);

// Alpha at a public entry: the blends hold only for 0..top (255, or 32 for the stretches).
inline int32_t ClampAlpha(int32_t alpha, int32_t top = 255)
{
    return alpha < 0 ? 0 : alpha > top ? top : alpha;
}

// What format matching does and reports.
enum class FormatMatch
{
    Skip,    // no matching at all
    Silent,  // convert when the formats differ, log nothing
    Opaque,  // as Silent; a failure logs "CopyArea: ConvertSelfTo failed" and "Format not matching"
    Logged,  // as Silent, with the three CopyArea lines around the conversion
    Storage, // as Logged, but only when the pixel storage differs (equal bytes per pixel copy raw)
};

// Converts source in place (whole image, pitch 0, no key) to dest's format when the two
// differ; the source stays converted. False when the conversion failed: draw nothing.
[[nodiscard]] bool MatchFormat(ContextDescriptor& source, const ContextDescriptor& dest, FormatMatch match);

// The prologue of an area copy: dst defaulted to the source, formats matched, a disabled
// source (or either side without pixel memory) refused, then the area clip. The
// destination to draw on, or NULL when nothing is to be drawn.
ContextDescriptor* PrepareArea(ContextDescriptor& source, ContextDescriptor* dst, FormatMatch match, AreaRect& r,
                               AreaMirror mirror = AreaMirror::None);

} // namespace KZ::Graphic
