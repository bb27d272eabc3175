#pragma once
// The plain run-list copy written once per depth, so that its blend runs blend inline:
// blend runs are a pixel or two each, and a call per run costs more than their pixels.

#include "graphic/PixelRoutines.h"
#include "graphic/RunListWalk.h"

namespace KZ::Graphic {

template <class Px>
struct RunListRoutines
{
    // Draws the clipped area of self through the list's size bytes onto dst (same format).
    // Depths without a blend (8 bits) copy their blend runs, as do all without an alpha source.
    static void CopyRuns(const ContextDescriptor& self, const uint8_t* list, size_t size, const RunArea& area,
                         const ContextDescriptor* alphaSource, ContextDescriptor& dst)
    {
        constexpr intptr_t b = Px::Bytes;
        const AreaRect r = area.r;
        const int64_t sx = area.sx;
        const int32_t sourceWidth = self.GetWidth();
        const bool blends = alphaSource != nullptr && !Px::Indexed;
        // Everything a run needs is a local by value: the pixel stores may alias any memory,
        // so fields read through references would be read again after each of them.
        const uint8_t* const sFirst = self.RowAt(r.y) + r.x * b;
        uint8_t* const tFirst = dst.RowAt(r.dy) + r.dx * b;
        const intptr_t sPitch = self.GetPitch(), tPitch = dst.GetPitch();
        const LevelRows levelRows(blends ? alphaSource : nullptr);
        WalkRunRows(list, size, area, [&](int32_t i, const uint8_t* runs, size_t count) {
            const uint8_t* const sRow = sFirst + i * sPitch;
            uint8_t* const tRow = tFirst + i * tPitch;
            const int64_t row = area.sy + i;
            const uint8_t* const levels = levelRows.Row(row);
            WalkRowRuns(runs, count, sx, r.w, sourceWidth, [=](uint8_t type, int32_t pos, int32_t n) {
                if (type != kRunCopy && type != kRunBlend)
                    return;
                const uint8_t* s = sRow + pos * b;
                uint8_t* t = tRow + pos * b;
                if (type == kRunCopy || !blends) {
                    CopyRunBytes(t, s, static_cast<size_t>(n * b));
                    return;
                }
                if constexpr (!Px::Indexed)
                    BlendRun(t, s, levels, alphaSource, sx + pos, row, levelRows.width, n);
            });
        });
    }

private:
    // The rows of an 8-bit alpha source, their levels from column 0 on; none for other
    // depths (RunAlphaAt then answers pixel by pixel).
    struct LevelRows
    {
        const uint8_t* data = nullptr;
        intptr_t pitch = 0;
        int64_t width = 0;
        int64_t height = 0;

        explicit LevelRows(const ContextDescriptor* alphaSource)
        {
            if (alphaSource == nullptr || alphaSource->GetDepth() != 8 || alphaSource->GetData() == nullptr)
                return;
            data = alphaSource->GetData();
            pitch = alphaSource->GetPitch();
            width = alphaSource->GetWidth();
            height = alphaSource->GetHeight();
        }

        const uint8_t* Row(int64_t row) const
        {
            return data != nullptr && row >= 0 && row < height ? data + row * pitch : nullptr;
        }
    };

    // n pixels from column (never negative) on: 8-bit levels straight from their row, alphaWidth
    // of them, where the source has them all (what RunAlphaAt gives, without a call), else
    // pixel by pixel.
    static void BlendRun(uint8_t* t, const uint8_t* s, const uint8_t* levels, const ContextDescriptor* alphaSource,
                         int64_t column, int64_t row, int64_t alphaWidth, int32_t n)
    {
        if (levels != nullptr && column + n <= alphaWidth) {
            levels += column;
            for (int32_t j = 0; j < n; ++j, s += Px::Bytes, t += Px::Bytes)
                PixelRoutines<Px>::BlendPixel(t, s, levels[j]);
            return;
        }
        BlendRunEdge(t, s, levels, alphaSource, column, row, alphaWidth, n);
    }

    // A run reaching past the alpha source's right edge (levels 0 there), or an alpha
    // source of another depth.
    [[gnu::noinline]] static void BlendRunEdge(uint8_t* t, const uint8_t* s, const uint8_t* levels,
                                               const ContextDescriptor* alphaSource, int64_t column, int64_t row,
                                               int64_t alphaWidth, int32_t n)
    {
        for (int32_t j = 0; j < n; ++j, s += Px::Bytes, t += Px::Bytes) {
            const int64_t x = column + j;
            const int32_t level = levels == nullptr ? RunAlphaAt(*alphaSource, x, row) : x < alphaWidth ? levels[x] : 0;
            PixelRoutines<Px>::BlendPixel(t, s, level);
        }
    }
};

} // namespace KZ::Graphic
