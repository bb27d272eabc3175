// The benchmark's shared surfaces, its shape and the list of case files.

#include "tools/graphicbench/GraphicBench.h"

#include <map>
#include <memory>
#include <tuple>

namespace GraphicBench {

using namespace KZ::Graphic;

const Area kAreas[3] = {
    {"640x480", 640, 480, false},
    {"1024x768", 1024, 768, false},
    {"32x32", 32, 32, true},
};

Placement PlacementOf(const Area& a)
{
    // Whole frames land at 0, 0 in a frame of their own size, and the sprite lands at the sprite
    // spot of a 640x480 frame.
    return a.sprite ? Placement{kSpriteX, kSpriteY, kFrameW, kFrameH} : Placement{0, 0, a.w, a.h};
}

std::string CaseName(const char* op, int depth, const std::string& area)
{
    return std::string(op) + "/" + std::to_string(depth) + "/" + area;
}

Shape ShapeAt(int32_t x, int32_t y)
{
    // A disc of radius 15 in each tile, its outermost pixel ring the edge.
    const int32_t u = 2 * (x % kTile) - (kTile - 1), v = 2 * (y % kTile) - (kTile - 1);
    // u and v are twice the offset from the tile's centre at 15.5, so they stay integral: column 0
    // gives -31 and column 31 gives 31. A corner has r2 = 1922 and is outside; radius 14 up to 15
    // is the edge.
    const int32_t r2 = u * u + v * v; // (2 r)^2
    if (r2 >= 30 * 30)
        return Shape::Outside;
    return r2 >= 28 * 28 ? Shape::Edge : Shape::Inside;
}

uint32_t NativeKey(int depth)
{
    // The key's native value comes from mapping kKey on a 1x1 surface of that depth.
    ContextDescriptor probe;
    probe.CreateData(1, 1, PixelFormatFromDepth(depth), 0);
    return probe.MapColor(kKey);
}

namespace {

enum class Kind
{
    Noise,
    Keyed,
    Target,
    Mask,
};

uint32_t FormatMask(int32_t format)
{
    switch (PixelFormatBits(format)) {
    case 8:
        return 0xFF;
    case 16:
        // RGB555 noise keeps its top bit clear.
        return format == RGB555 ? 0x7FFF : 0xFFFF;
    case 24:
        return 0xFFFFFF;
    default:
        return 0xFFFFFFFF;
    }
}

ContextDescriptor& Surface(Kind kind, int32_t format, int32_t w, int32_t h)
{
    // Surfaces are cached by kind, format and size and live until exit. Callers may keep
    // references, and cases asking for the same target draw on one shared surface.
    static std::map<std::tuple<Kind, int32_t, int32_t, int32_t>, std::unique_ptr<ContextDescriptor>> made;
    std::unique_ptr<ContextDescriptor>& cd = made[{kind, format, w, h}];
    if (cd)
        return *cd;
    cd = std::make_unique<ContextDescriptor>();
    cd->CreateData(w, h, format, 0);
    const uint32_t key = kind == Kind::Keyed ? NativeKey(PixelFormatDepth(format)) : 0;
    // The seed depends on kind and format only, so each surface's noise is the same from run to
    // run.
    uint32_t seed = 0x12345678u + static_cast<uint32_t>(kind) * 0x9E3779B9u + static_cast<uint32_t>(format);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t v = (seed ^ seed >> 15) & FormatMask(format);
            const Shape s = ShapeAt(x, y);
            // Masks replace the noise with the shape. Keyed noise that happens to equal the key
            // gets its low bit flipped, so only pixels outside the shape hold it.
            if (kind == Kind::Mask)
                v = s == Shape::Inside ? 255 : s == Shape::Edge ? 128 : 0;
            else if (kind == Kind::Keyed && s == Shape::Outside)
                v = key;
            else if (kind == Kind::Keyed && v == key)
                v ^= 1;
            cd->PutDirectPixel(x, y, v);
        }
    return *cd;
}

} // namespace

ContextDescriptor& Source(int depth, int32_t w, int32_t h, bool keyed)
{
    return Surface(keyed ? Kind::Keyed : Kind::Noise, PixelFormatFromDepth(depth), w, h);
}

ContextDescriptor& SourceOfFormat(int32_t format, int32_t w, int32_t h)
{
    return Surface(Kind::Noise, format, w, h);
}

ContextDescriptor& Target(int32_t format, int32_t w, int32_t h)
{
    return Surface(Kind::Target, format, w, h);
}

ContextDescriptor& TargetOfDepth(int depth, int32_t w, int32_t h)
{
    return Target(PixelFormatFromDepth(depth), w, h);
}

ContextDescriptor& ShapeMask(int32_t w, int32_t h)
{
    return Surface(Kind::Mask, Indexed8, w, h);
}

namespace {

std::vector<AddCasesFn>& Files()
{
    // A function-local static exists before any CaseFile constructor in another file pushes onto
    // it.
    static std::vector<AddCasesFn> files;
    return files;
}

} // namespace

CaseFile::CaseFile(AddCasesFn add)
{
    Files().push_back(add);
}

const std::vector<AddCasesFn>& CaseFiles()
{
    return Files();
}

} // namespace GraphicBench
