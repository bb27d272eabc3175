#pragma once
// The graphics benchmark: every case times one library operation and, in the same run, a
// baseline doing the same work (memcpy of the same bytes, or a plain per-pixel loop
// written here). The script tools/bench-graphics pairs them and prints the ratios.

#include "graphic/ContextDescriptor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace GraphicBench {

using KZ::Graphic::ContextDescriptor;

// Where a case draws: a whole frame onto another frame, or a sprite onto a 640x480 frame.
struct Area
{
    const char* name;
    int32_t w, h;
    bool sprite;
};
extern const Area kAreas[3];
constexpr int32_t kFrameW = 640, kFrameH = 480;
constexpr int32_t kSpriteX = 300, kSpriteY = 200; // where sprites land
// Drawn sprites, the tiles of a frame and the run lists all share one round shape.
constexpr int32_t kTile = 32;
enum class Shape
{
    Outside,
    Edge,
    Inside,
};
Shape ShapeAt(int32_t x, int32_t y);

// The colour key of the keyed cases, and its native value at a depth.
constexpr uint32_t kKey = 0x00FF00FF;
uint32_t NativeKey(int depth);

// Shared surfaces, made once. Sources hold noise; keyed ones hold the key outside the shape.
ContextDescriptor& Source(int depth, int32_t w, int32_t h, bool keyed = false);
ContextDescriptor& SourceOfFormat(int32_t format, int32_t w, int32_t h);
// A surface of the format to draw on (noise as well, so blends have work to do).
ContextDescriptor& Target(int32_t format, int32_t w, int32_t h);
ContextDescriptor& TargetOfDepth(int depth, int32_t w, int32_t h);
// 8 bits: 255 inside the shape, 128 on its edge, 0 outside.
ContextDescriptor& ShapeMask(int32_t w, int32_t h);

// The depths the copies are timed at.
constexpr int kDepths[] = {16, 32};

// Calls f with std::integral_constant<int, depth> for 16 or 32: one reference loop per depth.
template <class F>
void WithDepth(int depth, F&& f)
{
    if (depth == 32)
        f(std::integral_constant<int, 32>{});
    else
        f(std::integral_constant<int, 16>{});
}

// Where an area's copy lands: a frame of its own size at 0, 0, or the sprite spot.
struct Placement
{
    int32_t dx, dy, frameW, frameH;
};
Placement PlacementOf(const Area& a);

// "operation/depth/area".
std::string CaseName(const char* op, int depth, const std::string& area);

// Pixel (x, y) of a descriptor, bytes per pixel known to the caller.
inline uint8_t* At(const ContextDescriptor& cd, int32_t x, int32_t y, int32_t bytes)
{
    return cd.RowAt(y) + static_cast<intptr_t>(x) * bytes;
}

// Calls f(depth, area, placement, frame) for every depth and area; frame is where it lands.
template <class F>
void ForEachArea(F&& f)
{
    for (int depth : kDepths)
        for (const Area& a : kAreas) {
            const Placement p = PlacementOf(a);
            f(depth, a, p, TargetOfDepth(depth, p.frameW, p.frameH));
        }
}

// Calls pixel(x, y, source pixel, destination pixel) over the area, pixels of T bytes.
template <class T, class Pixel>
void ForEachPixel(const ContextDescriptor& src, ContextDescriptor& dst, const Area& a, const Placement& p,
                  Pixel&& pixel)
{
    for (int32_t y = 0; y < a.h; ++y) {
        const uint8_t* in = src.RowAt(y);
        uint8_t* out = At(dst, p.dx, p.dy + y, sizeof(T));
        for (int32_t x = 0; x < a.w; ++x)
            pixel(x, y, in + x * sizeof(T), out + x * sizeof(T));
    }
}

struct Case
{
    std::string name;       // operation/depth/area
    double goal = 0;        // largest library / baseline ratio; 0: none
    const char* baseline;   // "memcpy" or "reference"
    int64_t pixels = 0;     // pixels one call handles
    ContextDescriptor* dst; // both draw here
    bool same = true;       // the baseline leaves dst exactly as the library does
    std::function<void(ContextDescriptor& dst)> library;
    std::function<void(ContextDescriptor& dst)> reference;
};

// Each case file registers its cases with a static CaseFile.
using AddCasesFn = void (*)(std::vector<Case>& cases);
struct CaseFile
{
    explicit CaseFile(AddCasesFn add);
};
const std::vector<AddCasesFn>& CaseFiles();

// The goals.
constexpr double kCopyGoal = 1.25;  // opaque and flipped copies against memcpy
constexpr double kLoopGoal = 1.0;   // keyed, alpha, stretch and run-list copies
constexpr double kRotateGoal = 2.0; // rotate against its reference

} // namespace GraphicBench
