// The clip rectangle setter, the area clip and format matching shared by the area copies.

#include "core/Log.h"
#include "graphic/AreaCopy.h"

#include <cinttypes>

namespace KZ::Graphic {

namespace {

// The clip works in 64 bits: x + w of two 32-bit values must not wrap round into a
// rectangle that looks inside.
struct Box64
{
    int64_t left, top, right, bottom;
};

struct Rect64
{
    int64_t x, y, w, h, dx, dy;
};

// Cuts the run [pos, pos + len) to [lo, hi]; the partner (the run's position on the other
// side of the copy) moves with a cut-off start. False when nothing is left.
bool ClipRun(int64_t lo, int64_t hi, int64_t& pos, int64_t& len, int64_t& partner)
{
    if (pos > hi || pos + len <= lo)
        return false;
    if (pos < lo) {
        const int64_t cut = lo - pos;
        partner += cut;
        len -= cut;
        pos = lo;
    }
    if (pos + len - 1 > hi)
        len = hi - pos + 1;
    return len > 0; // a clip of no pixels (hi below lo) leaves nothing
}

// The source clip first, then the destination's.
bool Clip(const Box64& s, const Box64& d, Rect64& r)
{
    if (r.w <= 0 || r.h <= 0)
        return false;
    return ClipRun(s.left, s.right, r.x, r.w, r.dx) && ClipRun(s.top, s.bottom, r.y, r.h, r.dy) &&
           ClipRun(d.left, d.right, r.dx, r.w, r.x) && ClipRun(d.top, d.bottom, r.dy, r.h, r.y);
}

// Pixel storage that a raw row copy can move unchanged.
bool SameStorage(const ContextDescriptor& a, const ContextDescriptor& b)
{
    if (a.GetBytesPerPixel() != b.GetBytesPerPixel())
        return false;
    // Below 8 bits both count 0 bytes a pixel, yet 1-, 2- and 4-bit rows differ.
    return a.GetBytesPerPixel() != 0 || a.GetDepth() == b.GetDepth();
}

} // namespace

void ContextDescriptor::SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_clipLeft = (x1 < 0 || x1 >= m_width || x2 < x1) ? 0 : x1;
    m_clipTop = (y1 < 0 || y1 >= m_height || y2 < y1) ? 0 : y1;
    m_clipRight = (x2 < 0 || x2 >= m_width) ? m_width - 1 : x2;
    m_clipBottom = (y2 < 0 || y2 >= m_height) ? m_height - 1 : y2;
}

ClipBox ClipOf(const ContextDescriptor& cd)
{
    return {cd.GetClipLeft(), cd.GetClipTop(), cd.GetClipRight(), cd.GetClipBottom()};
}

bool ClipArea(const ClipBox& source, const ClipBox& dest, AreaRect& r, AreaMirror mirror)
{
    Box64 s{source.left, source.top, source.right, source.bottom};
    const Box64 d{dest.left, dest.top, dest.right, dest.bottom};
    Rect64 c{r.x, r.y, r.w, r.h, r.dx, r.dy};
    // A mirrored copy clips in the mirrored source: column (or row) u = -(source column)
    // runs the same way as the destination, so the plain clip applies unchanged.
    if (mirror == AreaMirror::Columns) {
        s = {-s.right, s.top, -s.left, s.bottom};
        c.x = -(c.x + c.w - 1);
    } else if (mirror == AreaMirror::Rows) {
        s = {s.left, -s.bottom, s.right, -s.top};
        c.y = -(c.y + c.h - 1);
    }
    if (!Clip(s, d, c))
        return false;
    if (mirror == AreaMirror::Columns)
        c.x = -(c.x + c.w - 1);
    else if (mirror == AreaMirror::Rows)
        c.y = -(c.y + c.h - 1);
    // Everything now lies inside the two clip rectangles, which are 32-bit values.
    r = {static_cast<int32_t>(c.x), static_cast<int32_t>(c.y),  static_cast<int32_t>(c.w),
         static_cast<int32_t>(c.h), static_cast<int32_t>(c.dx), static_cast<int32_t>(c.dy)};
    return true;
}

bool ClipFill(const ClipBox& clip, int64_t x, int64_t y, int64_t w, int64_t h, FillBox& out)
{
    int64_t unused = 0;
    if (w <= 0 || h <= 0 || !ClipRun(clip.left, clip.right, x, w, unused) ||
        !ClipRun(clip.top, clip.bottom, y, h, unused))
        return false;
    out = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return true;
}

bool ClipArea(const ContextDescriptor& source, const ContextDescriptor& dest, AreaRect& r, AreaMirror mirror)
{
    return ClipArea(ClipOf(source), ClipOf(dest), r, mirror);
}

bool MatchFormat(ContextDescriptor& source, const ContextDescriptor& dest, FormatMatch match)
{
    const int32_t from = source.GetFormat();
    const int32_t to = dest.GetFormat();
    if (match == FormatMatch::Skip || from == to)
        return true;
    if (match == FormatMatch::Storage && SameStorage(source, dest))
        return true;
    const bool logged = match == FormatMatch::Logged || match == FormatMatch::Storage;
    if (logged)
        LogMessage("ContextDescriptor::CopyArea  Format not matching  (%d != %d)", from, to);
    if (!source.ConvertSelfTo(to, 0, 0, 0, 0, 0, 0, 0)) {
        if (match != FormatMatch::Silent)
            LogMessage("CopyArea: ConvertSelfTo failed");
        if (match == FormatMatch::Opaque)
            LogMessage("Format not matching  (%d != %d)", from, to);
        return false;
    }
    if (logged)
        LogMessage("CopyArea - %" PRIxPTR " (%d,%d) Converted To %d!", reinterpret_cast<uintptr_t>(&source),
                   source.GetWidth(), source.GetHeight(), source.GetDepth());
    return true;
}

ContextDescriptor* PrepareArea(ContextDescriptor& source, ContextDescriptor* dst, FormatMatch match, AreaRect& r,
                               AreaMirror mirror)
{
    ContextDescriptor& d = dst != nullptr ? *dst : source;
    if (!MatchFormat(source, d, match))
        return nullptr;
    if (source.IsDisabled() != 0 || source.GetData() == nullptr || d.GetData() == nullptr)
        return nullptr;
    if (!ClipArea(source, d, r, mirror))
        return nullptr;
    return &d;
}

} // namespace KZ::Graphic
