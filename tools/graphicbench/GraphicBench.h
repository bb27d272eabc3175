#pragma once
// The graphics benchmark: every case times one library operation and, in the same run, a
// baseline doing the same work (memcpy of the same bytes, or a plain per-pixel loop
// written here). The script tools/bench-graphics pairs them and prints the ratios.

#include "graphic/ContextDescriptor.h"

#include <cstdint>
#include <functional>
#include <string>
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

// Pixel (x, y) of a descriptor, bytes per pixel known to the caller.
inline uint8_t* At(const ContextDescriptor& cd, int32_t x, int32_t y, int32_t bytes)
{
    return cd.RowAt(y) + static_cast<intptr_t>(x) * bytes;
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
