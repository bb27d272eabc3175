// Opaque, flipped and keyed copies, stretch and rotate at 16 and 32 bits.

#include "tools/graphicbench/GraphicBench.h"
#include "tools/graphicbench/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace GraphicBench {

namespace {

using namespace KZ::Graphic;

// memcpy of the bytes the copy moves: one block for a whole frame (both are tight), a
// row at a time for a sprite, whose rows lie apart in the frame.
void CopyBytes(const ContextDescriptor& src, ContextDescriptor& dst, const Area& a, const Placement& p, int32_t bytes)
{
    const size_t row = static_cast<size_t>(a.w) * static_cast<size_t>(bytes);
    if (!a.sprite) {
        std::memcpy(dst.GetData(), src.GetData(), row * static_cast<size_t>(a.h));
        return;
    }
    // Each sprite row goes to its row at the sprite spot in the frame, so only the sprite's bytes
    // are written.
    for (int32_t y = 0; y < a.h; ++y)
        std::memcpy(At(dst, p.dx, p.dy + y, bytes), src.RowAt(y), row);
}

// key is the depth's native value from NativeKey, while the library is given kKey and maps it
// itself; pixels equal to it leave dst untouched.
template <int Depth>
void KeyedLoop(const ContextDescriptor& src, ContextDescriptor& dst, const Area& a, const Placement& p, uint32_t key)
{
    using T = Word<Depth>;
    ForEachPixel<T>(src, dst, a, p, [key](int32_t, int32_t, const uint8_t* in, uint8_t* out) {
        const T v = Get<T>(in);
        if (v != key)
            Put<T>(out, v);
    });
}

void AddCopies(std::vector<Case>& cases)
{
    ForEachArea([&cases](int depth, const Area& a, const Placement& p, ContextDescriptor& frame) {
        ContextDescriptor& src = Source(depth, a.w, a.h);
        ContextDescriptor* dst = &frame;
        const int32_t bytes = src.GetBytesPerPixel();
        auto memcpyOf = [&src, a, p, bytes](ContextDescriptor& d) { CopyBytes(src, d, a, p, bytes); };
        const int64_t pixels = int64_t{a.w} * a.h;
        // memcpy moves the same bytes as an opaque copy, so that pair is compared; the flipped
        // pair is timed against the same memcpy but left uncompared.
        cases.push_back({CaseName("opaque", depth, a.name), kCopyGoal, "memcpy", pixels, dst, true,
                         [&src, a, p](ContextDescriptor& d) { src.CopyAreaOpaque(0, 0, a.w, a.h, p.dx, p.dy, &d); },
                         memcpyOf});
        cases.push_back({CaseName("flipped", depth, a.name), kCopyGoal, "memcpy", pixels, dst, false,
                         [&src, a, p](ContextDescriptor& d) { src.CopyAreaFlipped(0, 0, a.w, a.h, p.dx, p.dy, &d); },
                         memcpyOf});

        // This source holds kKey's native value outside the tile shape, so the keyed copy skips
        // the tile corners.
        ContextDescriptor& keyed = Source(depth, a.w, a.h, true);
        const uint32_t key = NativeKey(depth);
        cases.push_back(
            {CaseName("keyed", depth, a.name), kLoopGoal, "reference", pixels, dst, true,
             [&keyed, a, p](ContextDescriptor& d) { keyed.CopyAreaKeyed(0, 0, a.w, a.h, p.dx, p.dy, kKey, &d); },
             [&keyed, a, p, key, depth](ContextDescriptor& d) {
                 // bits() gives the depth as a constant, choosing the 16- or 32-bit loop.
                 WithDepth(depth, [&](auto bits) { KeyedLoop<bits()>(keyed, d, a, p, key); });
             }});
    });
}

// The 16.16 step of a stretch as the library takes it (the scale in single precision).
int32_t StretchStep(int32_t destSize, int32_t sourceSize)
{
    // The ratio is rounded to float before the division and the result truncated: 1024 from 640
    // gives 40959, 640 from 1024 gives 104857, and 48 from 32 gives 43690.
    const float f = static_cast<float>(static_cast<double>(destSize) / sourceSize);
    return static_cast<int32_t>(65536.0 / f);
}

struct Stretch
{
    const char* name;
    int32_t sw, sh, dw, dh; // the source's size and the destination rectangle's
    bool sprite;            // onto the sprite spot of a 640x480 frame
};

const Stretch kStretches[] = {
    {"640x480>1024x768", 640, 480, 1024, 768, false},
    {"1024x768>640x480", 1024, 768, 640, 480, false},
    {"32x32>48x48", 32, 32, 48, 48, true},
};

template <int Depth>
void StretchLoop(const ContextDescriptor& src, ContextDescriptor& dst, const Stretch& s, int32_t dx, int32_t dy)
{
    using T = Word<Depth>;
    const int32_t stepX = StretchStep(s.dw, s.sw), stepY = StretchStep(s.dh, s.sh);
    for (int32_t y = 0; y < s.dh; ++y) {
        // The source row is the integer part of the 16.16 product, taken in 64 bits so it cannot
        // wrap; rows only grow with y, so the first row past the source ends the loop.
        const int32_t iy = static_cast<int32_t>((int64_t{y} * stepY) >> 16);
        if (iy >= s.sh)
            break;
        const uint8_t* in = src.RowAt(iy);
        uint8_t* out = At(dst, dx, dy + y, sizeof(T));
        for (int32_t x = 0; x < s.dw; ++x) {
            const int32_t ix = static_cast<int32_t>((int64_t{x} * stepX) >> 16);
            // A column past the source is skipped, leaving that destination pixel as it was.
            if (ix < s.sw)
                Put<T>(out + x * sizeof(T), Get<T>(in + ix * sizeof(T)));
        }
    }
}

void AddStretches(std::vector<Case>& cases)
{
    for (int depth : kDepths)
        for (const Stretch& s : kStretches) {
            ContextDescriptor& src = Source(depth, s.sw, s.sh);
            // The 48x48 stretch lands at the sprite spot of a 640x480 frame, while a whole-frame
            // stretch gets a target of the destination size at 0, 0.
            const int32_t dx = s.sprite ? kSpriteX : 0, dy = s.sprite ? kSpriteY : 0;
            ContextDescriptor* dst =
                s.sprite ? &TargetOfDepth(depth, kFrameW, kFrameH) : &TargetOfDepth(depth, s.dw, s.dh);
            cases.push_back({CaseName("stretch", depth, s.name), kLoopGoal, "reference", int64_t{s.dw} * s.dh, dst,
                             true,
                             [&src, s, dx, dy](ContextDescriptor& d) {
                                 src.CopyAreaStretched(0, 0, s.sw, s.sh, dx, dy, s.dw, s.dh, &d);
                             },
                             [&src, s, dx, dy, depth](ContextDescriptor& d) {
                                 WithDepth(depth, [&](auto bits) { StretchLoop<bits()>(src, d, s, dx, dy); });
                             }});
        }
}

// Degrees, shared by the library call and the reference loop.
constexpr float kAngle = 30.0f;

// The source turned by the angle about (cx, cy): each destination pixel of the turned
// source's bounding box, cut to the destination, walks back to its source pixel in 16.16.
template <int Depth>
void RotateLoop(const ContextDescriptor& src, ContextDescriptor& dst, int32_t cx, int32_t cy)
{
    using T = Word<Depth>;
    // The negative angle maps each destination pixel back onto the source, undoing the turn.
    const double r = -kAngle * 3.14159265358979 / 180.0;
    const double sn = std::sin(r), cs = std::cos(r);
    const int32_t w = src.GetWidth(), h = src.GetHeight();
    // Half the turned box, taken from the integer halves of the source: a 32x32 sprite gives
    // ceil(16 * 0.866 + 16 * 0.5) = 22 both ways.
    const int32_t hx = static_cast<int32_t>(std::ceil(std::fabs(w / 2 * cs) + std::fabs(h / 2 * sn)));
    const int32_t hy = static_cast<int32_t>(std::ceil(std::fabs(w / 2 * sn) + std::fabs(h / 2 * cs)));
    // The box is clipped to the destination so every written row and column lies inside it.
    const int32_t left = std::max(cx - hx, 0), right = std::min(cx + hx, dst.GetWidth() - 1);
    const int32_t top = std::max(cy - hy, 0), bottom = std::min(cy + hy, dst.GetHeight() - 1);
    // With sn = -0.5 and cs near 0.866, stepXX and stepYY are 56755, stepXY is 32768 and stepYX is
    // -32768.
    const int32_t stepXX = static_cast<int32_t>(cs * 65536), stepXY = static_cast<int32_t>(-sn * 65536);
    const int32_t stepYX = static_cast<int32_t>(sn * 65536), stepYY = static_cast<int32_t>(cs * 65536);
    for (int32_t y = top; y <= bottom; ++y) {
        // w << 15 is half the width in 16.16, so the source centre meets (cx, cy); the start is
        // then offset by the pixel's distance from that centre.
        int32_t sx = (w << 15) + stepXX * (left - cx) + stepYX * (y - cy);
        int32_t sy = (h << 15) + stepXY * (left - cx) + stepYY * (y - cy);
        uint8_t* out = dst.RowAt(y);
        for (int32_t x = left; x <= right; ++x, sx += stepXX, sy += stepXY) {
            const int32_t ix = sx >> 16, iy = sy >> 16;
            // Destination pixels that map outside the source stay as they were.
            if (ix >= 0 && ix < w && iy >= 0 && iy < h)
                Put<T>(out + x * sizeof(T), Get<T>(At(src, ix, iy, sizeof(T))));
        }
    }
}

void AddRotations(std::vector<Case>& cases)
{
    ForEachArea([&cases](int depth, const Area& a, const Placement& p, ContextDescriptor& frame) {
        ContextDescriptor& src = Source(depth, a.w, a.h);
        ContextDescriptor* dst = &frame;
        // The turn is about the centre of where the area lands: (316, 216) for the sprite, the
        // middle of the frame otherwise.
        const int32_t cx = p.dx + a.w / 2, cy = p.dy + a.h / 2;
        // The pixels the source covers once turned (the box holds more).
        cases.push_back({CaseName("rotate", depth, a.name), kRotateGoal, "reference", int64_t{a.w} * a.h, dst, false,
                         [&src, cx, cy](ContextDescriptor& d) { src.RotateScale(cx, cy, kAngle, 1.0f, 1.0f, &d); },
                         [&src, cx, cy, depth](ContextDescriptor& d) {
                             WithDepth(depth, [&](auto bits) { RotateLoop<bits()>(src, d, cx, cy); });
                         }});
    });
}

void AddCases(std::vector<Case>& cases)
{
    // Cases are listed with copies first, then stretches, then rotations.
    AddCopies(cases);
    AddStretches(cases);
    AddRotations(cases);
}

const CaseFile registered(AddCases);

} // namespace

} // namespace GraphicBench
