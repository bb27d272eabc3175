// The plain and keyed area copies and the copy of a whole descriptor into an Image.

#include "core/Log.h"
#include "graphic/AreaCopy.h"
#include "graphic/Image.h"

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

namespace {

// Row by row through the source's row routine; the rectangle is clipped already.
void CopyRows(ContextDescriptor& source, ContextDescriptor& dest, const AreaRect& r)
{
    const RoutineTable::RowCopyFn rowCopy = source.GetRoutines().rowCopy;
    // The routine writes the source's layout, so the destination must share it.
    if (rowCopy == nullptr || dest.GetRoutines().rowCopy != rowCopy)
        return;
    for (int32_t i = 0; i < r.h; ++i)
        rowCopy(source, r.x, r.y + i, r.w, r.dx, r.dy + i, dest);
}

} // namespace

void ContextDescriptor::CopyAreaOpaque(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                       ContextDescriptor* dst)
{
    AreaRect r{x, y, w, h, dx, dy};
    if (ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Opaque, r))
        CopyRows(*this, *d, r);
}

void ContextDescriptor::CopyArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                 ContextDescriptor* dst)
{
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Storage, r);
    if (d == nullptr)
        return;
    if (!PixelFormatHasAlpha(m_format) || m_format == d->m_format) {
        CopyRows(*this, *d, r);
        return;
    }
    // A source with its own alpha blends by it. GetPixelARGB reads every alpha format
    // right (GetPixel would take a 1555 or 4444 word for 5-6-5 and carry no alpha).
    for (int32_t i = 0; i < r.h; ++i)
        for (int32_t j = 0; j < r.w; ++j) {
            const uint32_t c = GetPixelARGB(r.x + j, r.y + i);
            d->PutPixelAlpha(r.dx + j, r.dy + i, c, static_cast<int32_t>(c >> 24));
        }
}

void ContextDescriptor::CopyAreaKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint32_t key,
                                      ContextDescriptor* dst)
{
    AreaRect r{x, y, w, h, dx, dy};
    ContextDescriptor* d = PrepareArea(*this, dst, FormatMatch::Silent, r);
    if (d == nullptr)
        return;
    // CopyRowKeyed's checks once for the area (PrepareArea saw pixels on both sides).
    const RoutineTable::KeyedRowCopyFn keyedRowCopy = m_routines.keyedRowCopy;
    if (keyedRowCopy == nullptr || d->m_routines.keyedRowCopy != keyedRowCopy)
        return;
    const uint32_t native = MapColor(key);
    for (int32_t i = 0; i < r.h; ++i)
        keyedRowCopy(*this, r.x, r.y + i, r.w, r.dx, r.dy + i, native, *d);
}

Image* ContextDescriptor::ToImage() const
{
    if (m_data == nullptr)
        return nullptr;
    // The Image keeps its size in 16 bits: a larger one would be cut while the copy is not.
    if (m_width <= 0 || m_height <= 0 || m_width > 0xFFFF || m_height > 0xFFFF) {
        LogMessage("Fehler: ContextDescriptor.ToImage size %d x %d out of range", m_width, m_height);
        return nullptr;
    }
    auto* image =
        new Image(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height), static_cast<uint8_t>(m_depth), 0, 0);
    if (image->GetData() == nullptr) {
        delete image;
        return nullptr;
    }
    const size_t stride = image->GetPitch();
    const size_t bytes = std::min(static_cast<size_t>(std::max(GetRowBytes(), 0)), stride);
    for (int32_t i = 0; i < m_height; ++i)
        std::memcpy(image->GetData() + static_cast<size_t>(i) * stride, RowAt(i), bytes);
    return image;
}

} // namespace KZ::Graphic
