// Constant-alpha and mask-alpha copies and the run-list copy at 16 and 32 bits.

#include "tools/graphicbench/GraphicBench.h"
#include "tools/graphicbench/Pixels.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GraphicBench {

namespace {

using namespace KZ::Graphic;

constexpr int32_t kAlpha = 128;

// The level as the library gets it: a value the compiler cannot fold into the loop.
int32_t RuntimeAlpha(int32_t alpha)
{
    // DoNotOptimize makes the compiler treat alpha as observed and possibly changed, so the loops
    // cannot specialise on the constant 128.
    benchmark::DoNotOptimize(alpha);
    return alpha;
}

// Red, green and blue of a depth: shift and bits.
struct Channel
{
    int shift, bits;
};
// In 565 the shift and width pairs are red at bit 11 with 5 bits, green at 5 with 6 bits and blue
// at 0 with 5 bits. Any depth other than 32 uses this table.
constexpr Channel k565[3] = {{11, 5}, {5, 6}, {0, 5}};
constexpr Channel k8888[3] = {{16, 8}, {8, 8}, {0, 8}};

template <int Depth>
constexpr const Channel* ChannelsOf()
{
    return Depth == 32 ? k8888 : k565;
}

// Each channel in its own width: (a s + (255 - a) d) / 255; a 32-bit top byte stays. Wide:
// each channel widened to 8 bits first and narrowed back after (the mask copy's blend).
template <int Depth, bool Wide = false>
uint32_t Blend(uint32_t s, uint32_t d, int32_t a)
{
    // At 32 bits the destination's top byte passes through unchanged. At 16 bits it starts empty.
    uint32_t out = Depth == 32 ? d & 0xFF000000u : 0;
    for (int c = 0; c < 3; ++c) {
        const Channel ch = ChannelsOf<Depth>()[c];
        const int32_t m = (1 << ch.bits) - 1;
        int32_t sc = static_cast<int32_t>(s >> ch.shift) & m, dc = static_cast<int32_t>(d >> ch.shift) & m;
        if (Wide) {
            // At 8-bit channels widening is a no-op, since m is 255 and the shift back is 0. A
            // 5-bit value of 31 widens to 255, and 16 widens to 16 * 255 / 31 = 131.
            sc = sc * 255 / m;
            dc = dc * 255 / m;
        }
        // Worked case for 565 red with a = 128, sc = 31, dc = 0. Narrow gives 128 * 31 / 255 = 15.
        // Wide gives 128 * 255 / 255 = 128, and 128 >> 3 = 16, so the two paths can differ by one
        // step.
        const int32_t v = (a * sc + (255 - a) * dc) / 255;
        out |= static_cast<uint32_t>(Wide ? v >> (8 - ch.bits) : v) << ch.shift;
    }
    return out;
}

template <int Depth>
void AlphaLoop(const ContextDescriptor& src, ContextDescriptor& dst, const Area& a, const Placement& p, int32_t alpha)
{
    using T = Word<Depth>;
    // Each pixel's new value blends the source over the destination's current value at the same
    // spot.
    ForEachPixel<T>(src, dst, a, p, [alpha](int32_t, int32_t, const uint8_t* in, uint8_t* out) {
        Put<T>(out, static_cast<T>(Blend<Depth>(Get<T>(in), Get<T>(out), alpha)));
    });
}

template <int Depth>
void MaskLoop(const ContextDescriptor& src, const ContextDescriptor& mask, ContextDescriptor& dst, const Area& a,
              const Placement& p, int32_t alpha)
{
    using T = Word<Depth>;
    const uint8_t* levels = mask.GetData();
    const intptr_t pitch = mask.GetPitch();
    ForEachPixel<T>(src, dst, a, p, [=](int32_t x, int32_t y, const uint8_t* in, uint8_t* out) {
        // The mask level is scaled by alpha, so with alpha 255 the level equals the mask byte.
        // Pixels whose level is 0 are left untouched.
        const int32_t level = levels[y * pitch + x] * alpha / 255;
        if (level != 0)
            Put<T>(out, static_cast<T>(Blend<Depth, true>(Get<T>(in), Get<T>(out), level)));
    });
}

// The run list (encoding 2) of the shape over w x h: copy inside, blend on the edge, skip
// outside; in a GlobalAlloc block as the library keeps them, never freed.
uint8_t* ShapeRunList(int32_t w, int32_t h)
{
    // Each row holds a little-endian u16 run count followed by one byte per run. The top two bits
    // give the type (0 inside, 1 edge, 2 outside) and the low six bits give a length of 1 to 63.
    // For a 100-pixel row that is all inside, the bytes are 02 00 3F 25.
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> runs;
        for (int32_t x = 0; x < w;) {
            const Shape s = ShapeAt(x, y);
            int32_t n = 1;
            while (x + n < w && n < 63 && ShapeAt(x + n, y) == s)
                ++n;
            const uint8_t type = s == Shape::Inside ? 0 : s == Shape::Edge ? 1 : 2;
            runs.push_back(static_cast<uint8_t>(type << 6 | n));
            x += n;
        }
        bytes.push_back(static_cast<uint8_t>(runs.size()));
        bytes.push_back(static_cast<uint8_t>(runs.size() >> 8));
        bytes.insert(bytes.end(), runs.begin(), runs.end());
    }
    // GMEM_FIXED returns the memory pointer directly, so the block can be filled and passed on
    // without locking. Failure aborts the benchmark.
    auto* list = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, bytes.size()));
    if (list == nullptr)
        std::abort();
    std::copy(bytes.begin(), bytes.end(), list);
    return list;
}

// Per row the records, per run its type: copy and blend pixel by pixel, skip the rest.
template <int Depth>
void RunLoop(const ContextDescriptor& src, const ContextDescriptor& alpha, const uint8_t* list, ContextDescriptor& dst,
             const Area& a, const Placement& p)
{
    using T = Word<Depth>;
    for (int32_t y = 0; y < a.h; ++y) {
        // The list pointer moves past this row's records before they are used, so the next
        // iteration starts at the next row's count.
        const size_t count = static_cast<size_t>(list[0] | list[1] << 8);
        const uint8_t* runs = list + 2;
        list += 2 + count;
        const uint8_t* in = src.RowAt(y);
        const uint8_t* levels = alpha.RowAt(y);
        uint8_t* out = At(dst, p.dx, p.dy + y, sizeof(T));
        int32_t x = 0;
        for (size_t k = 0; k < count && x < a.w; ++k) {
            // A length of 0 would mean the rest of the row. ShapeRunList never writes one.
            const int32_t length = (runs[k] & 0x3F) != 0 ? runs[k] & 0x3F : a.w;
            const int32_t end = std::min(x + length, a.w);
            const int type = runs[k] >> 6;
            // Type 0 copies the source and type 1 blends it using the mask byte at x. Type 2 never
            // enters the loop and is skipped by the jump to end.
            for (; type < 2 && x < end; ++x) {
                const T s = Get<T>(in + x * sizeof(T));
                uint8_t* o = out + x * sizeof(T);
                Put<T>(o, type == 0 ? s : static_cast<T>(Blend<Depth>(s, Get<T>(o), levels[x])));
            }
            x = end;
        }
    }
}

void AddCases(std::vector<Case>& cases)
{
    ForEachArea([&cases](int depth, const Area& a, const Placement& p, ContextDescriptor& frame) {
        ContextDescriptor& src = Source(depth, a.w, a.h);
        ContextDescriptor& mask = ShapeMask(a.w, a.h);
        ContextDescriptor* dst = &frame;
        // Computed in 64 bits so that a large w times h cannot overflow int32_t.
        const int64_t pixels = int64_t{a.w} * a.h;
        cases.push_back(
            {CaseName("alpha", depth, a.name), kLoopGoal, "reference", pixels, dst, true,
             [&src, a, p](ContextDescriptor& d) { src.CopyAreaAlpha(0, 0, a.w, a.h, p.dx, p.dy, kAlpha, &d); },
             [&src, a, p, depth](ContextDescriptor& d) {
                 const int32_t alpha = RuntimeAlpha(kAlpha);
                 WithDepth(depth, [&](auto bits) { AlphaLoop<bits()>(src, d, a, p, alpha); });
             }});
        cases.push_back({CaseName("alphamask", depth, a.name), kLoopGoal, "reference", pixels, dst, true,
                         [&src, &mask, a, p](ContextDescriptor& d) {
                             src.CopyAreaAlphaMask(0, 0, a.w, a.h, p.dx, p.dy, 255, &mask, &d);
                         },
                         [&src, &mask, a, p, depth](ContextDescriptor& d) {
                             const int32_t alpha = RuntimeAlpha(255);
                             WithDepth(depth, [&](auto bits) { MaskLoop<bits()>(src, mask, d, a, p, alpha); });
                         }});
        // One list is built per area and shared by both run-list cases.
        uint8_t* list = ShapeRunList(a.w, a.h);
        cases.push_back({CaseName("runlist", depth, a.name), kLoopGoal, "reference", pixels, dst, true,
                         [&src, &mask, list, a, p](ContextDescriptor& d) mutable {
                             src.CopyAreaCompressed(0, 0, a.w, a.h, p.dx, p.dy, &list, &mask, &d);
                         },
                         [&src, &mask, list, a, p, depth](ContextDescriptor& d) {
                             // The hand loop receives the same list and mask as the library call,
                             // so both walk identical runs.
                             WithDepth(depth, [&](auto bits) { RunLoop<bits()>(src, mask, list, d, a, p); });
                         }});
    });
}

const CaseFile registered(AddCases);

} // namespace

} // namespace GraphicBench
