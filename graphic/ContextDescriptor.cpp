// Construction, buffers, conversions and the routine table of a drawing context. The views
// of Images and pages are in ContextDescriptorViews.cpp.

#include "graphic/ContextDescriptor.h"

#include "core/Log.h"
#include "graphic/PixelTraits.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace KZ::Graphic {

// The member initialisers leave a default descriptor disabled, at depth 0, with no buffer.
ContextDescriptor::ContextDescriptor() = default;

ContextDescriptor::ContextDescriptor(const ImageData& source)
{
    // This runs ContextDescriptor::CreateData, which calls TakeNewBuffer to set the depth, enable
    // the descriptor, give it the full clip and fill the table before the pixels are copied.
    CreateData(source.GetWidth(), source.GetHeight(), source.GetFormat(), source.GetPitch());
    if (m_data != nullptr && source.GetData() != nullptr) {
        // One block; both sizes are pitch x height, the smaller bounds a caller's odd pitch.
        const int64_t bytes = std::min(GetDataSize(), source.GetDataSize());
        if (bytes > 0)
            std::memcpy(m_data, source.GetData(), static_cast<size_t>(bytes));
    }
    SetPalette(source.GetPalette());
}

ContextDescriptor::ContextDescriptor(const ContextDescriptor& source) : ImageData()
{
    CreateData(source.GetWidth(), source.GetHeight(), source.GetFormat(), source.GetPitch());
    // Rows are copied one at a time because RowAt uses each side's own pitch. A source view with a
    // wide pitch still copies only its m_rowBytes of real pixels per row.
    if (m_data != nullptr && source.GetData() != nullptr && m_rowBytes > 0) {
        for (int32_t i = 0; i < m_height; ++i)
            std::memcpy(RowAt(i), source.RowAt(i), static_cast<size_t>(m_rowBytes));
    }
    SetPalette(source.GetPalette());
}

ContextDescriptor& ContextDescriptor::operator=(const ContextDescriptor& source)
{
    // Only the ImageData part is assigned. The depth, clip and disabled flag stay this
    // descriptor's own, and the table is rebuilt for that depth.
    ImageData::operator=(source);
    SetupFunctions();
    return *this;
}

ContextDescriptor::~ContextDescriptor() = default;

void ContextDescriptor::SetFullClip()
{
    m_clipLeft = 0;
    m_clipTop = 0;
    m_clipRight = m_width - 1;
    m_clipBottom = m_height - 1;
    // A width or height of 0 makes the right or bottom edge -1, so the clip is empty and the
    // descriptor is disabled.
    DisableWhenClipEmpty();
}

void ContextDescriptor::DisableWhenClipEmpty()
{
    if (m_clipLeft > m_clipRight || m_clipTop > m_clipBottom)
        m_disabled = 1;
}

void ContextDescriptor::SetViewDepth(int32_t depth)
{
    m_depth = depth;
    m_format = PixelFormatFromDepth(depth);
    SetupFunctions();
}

void ContextDescriptor::TakeNewBuffer(int32_t pitch)
{
    // The order matters. The depth must come from the format before SetupFunctions picks a table,
    // and the caller's pitch is restored last because SetupFunctions overwrites m_pitch with the
    // tight size.
    m_depth = GetBitsPerPixel();
    m_disabled = 0;
    SetFullClip();
    SetupFunctions();
    if (pitch != 0)
        m_pitch = pitch; // rowBytes stays the tight size
}

bool ContextDescriptor::CreateData(int32_t width, int32_t height, int32_t format, int32_t pitch)
{
    ImageData::CreateData(width, height, format, pitch);
    TakeNewBuffer(pitch);
    return true;
}

void ContextDescriptor::AttachData(int32_t width, int32_t height, int32_t pitch, int32_t format, uint8_t* buffer)
{
    ImageData::AttachData(width, height, pitch, format, buffer);
    TakeNewBuffer(pitch);
}

bool ContextDescriptor::ConvertSelfTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x,
                                      int32_t y, int32_t w, int32_t h)
{
    if (!ImageData::ConvertSelfTo(format, pitch, keyFlag, keyRGB, x, y, w, h))
        return false;
    // The pitch the base conversion laid out is saved first, because SetupFunctions resets m_pitch
    // to the tight row size.
    const int32_t laidOut = m_pitch;
    m_depth = GetBitsPerPixel();
    SetupFunctions();
    m_pitch = laidOut;
    // A converted part is smaller than the old clip: keep the clip inside the new size.
    m_clipRight = std::min(m_clipRight, m_width - 1);
    m_clipBottom = std::min(m_clipBottom, m_height - 1);
    return true;
}

bool ContextDescriptor::ConvertSelfToDepth(int32_t depth, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x,
                                           int32_t y, int32_t w, int32_t h)
{
    return ConvertSelfTo(PixelFormatFromDepth(depth), pitch, keyFlag, keyRGB, x, y, w, h);
}

ContextDescriptor* ContextDescriptor::ConvertTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB,
                                                int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // A width or height of 0 stands for the whole descriptor.
    if (w == 0)
        w = m_width;
    if (h == 0)
        h = m_height;
    auto result = std::make_unique<ContextDescriptor>();
    const NewConversion made = ConvertIntoNew(*result, format, pitch, keyFlag, keyRGB, x, y, w, h);
    // On either failure the unique_ptr frees the partly built descriptor. Only on Done does
    // release hand ownership to the caller.
    if (made == NewConversion::NotCreated) {
        LogMessage("ContextDescriptor::ConvertTo: CreateData failed");
        return nullptr;
    }
    if (made != NewConversion::Done) {
        LogMessage("ContextDescriptor::ConvertTo: ConvertInto failed");
        return nullptr;
    }
    return result.release();
}

ContextDescriptor* ContextDescriptor::ConvertToDepth(int32_t depth, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB,
                                                     int32_t x, int32_t y, int32_t w, int32_t h) const
{
    return ConvertTo(PixelFormatFromDepth(depth), pitch, keyFlag, keyRGB, x, y, w, h);
}

void ContextDescriptor::Clear()
{
    *this = ContextDescriptor();
}

bool ContextDescriptor::ReplaceColor(uint32_t from, uint32_t to)
{
    if (m_data == nullptr)
        return false;
    // ImageData cannot read pixels below 8 bits; those depths read through their palette.
    const bool packed = m_depth < 8;
    bool matched = false;
    for (int32_t x = 0; x < m_width; ++x) {
        for (int32_t y = 0; y < m_height; ++y) {
            uint32_t argb = 0;
            if (!packed)
                argb = GetPixelARGB(x, y);
            else if (m_routines.getPixelRGB != nullptr)
                argb = 0xFF000000u | m_routines.getPixelRGB(*this, x, y);
            else
                continue;
            // Readings below 8 bits get a top byte of 0xFF, so `from` matches those pixels only
            // when it carries 0xFF alpha. Depths below 8 bits whose table has no getPixelRGB are
            // skipped.
            if (argb == from) {
                PutPixel(x, y, to);
                matched = true;
            }
        }
    }
    return matched;
}

void ContextDescriptor::SetupFunctions()
{
    // The table is chosen first. The sizes after it depend only on the depth and the width.
    m_routines = RoutinesForDepth(m_depth);
    // Rows are tight here; a depth without pixels, or a negative width, keeps the old sizes.
    if (m_width < 0 || !HasStore(m_depth))
        return;
    // The row size is computed in 64 bits and then narrowed. Pitch and row bytes both become this
    // tight size, and callers such as TakeNewBuffer reapply their own pitch afterwards.
    const auto row = static_cast<int32_t>(RowBytesOfBits<int64_t>(m_width, DepthBits(m_depth)));
    m_pitch = row;
    m_rowBytes = row;
}

uint32_t ContextDescriptor::NearestPaletteIndex(uint32_t colour) const
{
    // With an empty palette every colour maps to index 0.
    if (m_palette.GetCount() == 0)
        return 0;
    // The alpha byte is cleared so that only red, green and blue take part in the nearest-colour
    // search.
    return static_cast<uint32_t>(m_palette.FindNearestColor(colour & 0x00FFFFFFu));
}

uint32_t ContextDescriptor::MapColor(uint32_t c) const
{
    uint32_t v = c; // depths without pixels pass the word on
    // Indexed depths search the palette. Direct depths pack the word through ColorToDirect for
    // that depth's pixel traits.
    WithPixel(m_depth, [&](auto px) {
        using Px = decltype(px);
        if constexpr (Px::Indexed)
            v = NearestPaletteIndex(c);
        else
            v = ColorToDirect<Px>(c);
    });
    return v;
}

} // namespace KZ::Graphic
