// The run-list copies (encoding 2): per row a u16 count of run bytes, then the runs; a run
// byte holds the length in bits 5-0 (0: the source's width) and the type in bits 7-6
// (00 copy, 01 blend, 10 skip, 11 skip in the plain copy and drawn in the modulated one).

#include "core/Log.h"
#include "graphic/AreaCopy.h"
#include "graphic/ColorWords.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

namespace {

constexpr uint8_t kLengthMask = 0x3F;
constexpr int kTypeShift = 6;
constexpr uint8_t kCopy = 0;
constexpr uint8_t kBlend = 1;
constexpr uint8_t kSkip = 2;

// Where a clipped run-list copy works: the clipped source rectangle, the destination
// origin, and the columns and rows of the request cut away at the left and top.
struct RunArea
{
    AreaRect r;
    int64_t sx = 0;
    int64_t sy = 0;
};

// The bytes the list's GlobalAlloc block holds; 0 when the pointer is no such block.
size_t ListSize(const uint8_t* list)
{
    HGLOBAL block = GlobalHandle(list);
    return block != nullptr ? GlobalSize(block) : 0;
}

// Walks the records of the clipped rows and calls draw (row index, run type, first handled
// column counted from the clipped x, pixel count) for every handled piece of a run. A
// record that does not lie wholly inside the list ends the walk.
template <class Draw>
void WalkRuns(const uint8_t* list, size_t size, const RunArea& area, int32_t sourceWidth, Draw draw)
{
    size_t at = 0;
    auto nextRecord = [&](const uint8_t*& runs, size_t& count) {
        if (size - at < 2)
            return false;
        count = static_cast<size_t>(list[at] | list[at + 1] << 8);
        if (size - at - 2 < count)
            return false;
        runs = list + at + 2;
        at += 2 + count;
        return true;
    };
    const uint8_t* runs = nullptr;
    size_t count = 0;
    for (int64_t row = 0; row < area.sy; ++row)
        if (!nextRecord(runs, count))
            return;
    for (int32_t i = 0; i < area.r.h; ++i) {
        if (!nextRecord(runs, count))
            return;
        int64_t skip = area.sx;
        int32_t left = area.r.w;
        int32_t pos = 0;
        for (size_t k = 0; k < count && left > 0; ++k) {
            const uint8_t run = runs[k];
            int64_t len = (run & kLengthMask) != 0 ? run & kLengthMask : sourceWidth;
            if (skip > 0) {
                const int64_t passed = std::min(skip, len);
                skip -= passed;
                len -= passed;
            }
            const int32_t handled = static_cast<int32_t>(std::min<int64_t>(len, left));
            if (handled <= 0)
                continue;
            left -= handled;
            draw(i, static_cast<uint8_t>(run >> kTypeShift), pos, handled);
            pos += handled;
        }
    }
}

// The level an alpha source gives at a run-list column and row; 0 off the source. Only
// 8-bit values are levels: wider native values are held at 255 so no blend overflows.
int32_t AlphaAt(const ContextDescriptor& alphaSource, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column > INT32_MAX || row > INT32_MAX)
        return 0;
    const uint32_t v = alphaSource.GetDirectPixel(static_cast<int32_t>(column), static_cast<int32_t>(row));
    return static_cast<int32_t>(std::min<uint32_t>(v, 255));
}

// A run's bytes as memmove moves them. Runs are short (a run byte holds at most 63
// pixels), so 8-byte pieces inline beat the library call; going forwards is the same
// whenever the target does not start inside the bytes still to be read.
void CopyRun(uint8_t* t, const uint8_t* s, size_t bytes)
{
    const uintptr_t to = reinterpret_cast<uintptr_t>(t), from = reinterpret_cast<uintptr_t>(s);
    if (bytes > 256 || (to > from && to < from + bytes)) {
        std::memmove(t, s, bytes);
        return;
    }
    for (; bytes >= 8; bytes -= 8, t += 8, s += 8) {
        uint64_t piece;
        std::memcpy(&piece, s, 8);
        std::memcpy(t, &piece, 8);
    }
    for (; bytes > 0; --bytes)
        *t++ = *s++;
}

// The row of an 8-bit alpha source at a run-list row, its levels from column 0 on; NULL
// for other depths and off the source (AlphaAt then answers pixel by pixel).
const uint8_t* LevelRow(const ContextDescriptor& alphaSource, int64_t row)
{
    if (alphaSource.GetDepth() != 8 || alphaSource.GetData() == nullptr || row < 0 || row >= alphaSource.GetHeight())
        return nullptr;
    return alphaSource.RowAt(static_cast<int32_t>(row));
}

// The common clipping of the run-list copies; false when nothing is left to draw.
bool ClipRuns(ContextDescriptor& source, ContextDescriptor& dest, int32_t x, int32_t y, int32_t w, int32_t h,
              int32_t dx, int32_t dy, RunArea& area)
{
    area.r = {x, y, w, h, dx, dy};
    if (PrepareArea(source, &dest, FormatMatch::Skip, area.r) == nullptr)
        return false;
    area.sx = static_cast<int64_t>(area.r.x) - x;
    area.sy = static_cast<int64_t>(area.r.y) - y;
    return true;
}

} // namespace

void ContextDescriptor::CopyAreaCompressed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                           uint8_t** runList, ContextDescriptor* alphaSource, ContextDescriptor* dst)
{
    if (runList == nullptr || *runList == nullptr)
        return;
    ContextDescriptor* d = dst != nullptr ? dst : this;
    const int32_t from = m_format;
    if (!MatchFormat(*this, *d, FormatMatch::Silent)) {
        LogMessage("ContextDescriptor::CopyAreaCompressed Conversion from %d to %d failed", from, d->GetFormat());
        return;
    }
    RunArea area;
    if (!ClipRuns(*this, *d, x, y, w, h, dx, dy, area))
        return;
    const AreaRect& r = area.r;
    // Depths without a blend (8 bits) copy their blend runs. Runs move as blocks of whole
    // bytes, so at 1 and 4 bits (0 bytes a pixel) nothing moves, as in the flipped copy.
    const RoutineTable::BlendPixelFn blend = m_routines.blendPixel;
    const bool blends = alphaSource != nullptr && blend != nullptr;
    const intptr_t b = GetBytesPerPixel();
    WalkRuns(*runList, ListSize(*runList), area, m_width, [&](int32_t i, uint8_t type, int32_t pos, int32_t n) {
        if (type != kCopy && type != kBlend)
            return;
        const uint8_t* s = RowAt(r.y + i) + (r.x + pos) * b;
        uint8_t* t = d->RowAt(r.dy + i) + (r.dx + pos) * b;
        if (type == kCopy || !blends) {
            CopyRun(t, s, static_cast<size_t>(n * b));
            return;
        }
        const int64_t column = area.sx + pos, row = area.sy + i;
        if (const uint8_t* levels = LevelRow(*alphaSource, row)) {
            // 8-bit levels straight from their row: what AlphaAt gives, without a call per pixel.
            const int64_t inside = std::clamp<int64_t>(alphaSource->GetWidth() - column, 0, n);
            for (int32_t j = 0; j < n; ++j, s += b, t += b)
                blend(t, s, j < inside ? levels[column + j] : 0);
            return;
        }
        for (int32_t j = 0; j < n; ++j, s += b, t += b)
            blend(t, s, AlphaAt(*alphaSource, column + j, row));
    });
}

void ContextDescriptor::CopyAreaCompressedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                                    uint8_t** runList, uint32_t modulation,
                                                    ContextDescriptor* alphaSource, ContextDescriptor* dst)
{
    if (modulation == 0xFFFFFFFFu) {
        CopyAreaCompressed(x, y, w, h, dx, dy, runList, alphaSource, dst);
        return;
    }
    if (runList == nullptr || *runList == nullptr || m_disabled != 0)
        return;
    ContextDescriptor* d = dst != nullptr ? dst : this;
    RunArea area;
    if (!ClipRuns(*this, *d, x, y, w, h, dx, dy, area))
        return;
    const AreaRect& r = area.r;
    WalkRuns(*runList, ListSize(*runList), area, m_width, [&](int32_t i, uint8_t type, int32_t pos, int32_t n) {
        if (type == kSkip)
            return;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t alpha = alphaSource != nullptr ? AlphaAt(*alphaSource, area.sx + pos + j, area.sy + i) : 255;
            const uint32_t colour = ModulateColor(modulation, GetPixel(r.x + pos + j, r.y + i));
            d->PutPixelAlpha(r.dx + pos + j, r.dy + i, colour, alpha);
        }
    });
}

} // namespace KZ::Graphic
