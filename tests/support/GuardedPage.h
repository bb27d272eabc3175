#pragma once
// A drawing page whose pixel memory lies between PAGE_NOACCESS pages: aligned to the
// trailing guard (writes past the last row fault) or to the leading one (writes before
// the first row fault). The slack on the other side and the row padding hold a sentinel
// that Damage() checks.

#include "graphic/GFXPage.h"
#include "graphic/PixelFormat.h"
#include "tests/support/GuardedMemory.h"

#include <cstring>
#include <string>

namespace KZ::Graphic::Test {

class GuardedPage : public GFXPage
{
public:
    static constexpr uint8_t kSentinel = 0xA5;

    GuardedPage(int32_t width, int32_t height, int32_t depth, GuardedBytes::Align align)
        : m_memory(PitchOf(width, depth) * size_t(height), align)
    {
        SetGeometry(nullptr, width, height, depth);
        if (depth == 15)
            SetSurfaceFlags(kSurface555);
        m_rowBytes = RowBytesOfBits<size_t>(size_t(width), size_t(DepthBits(depth)));
        SetData(m_memory.Data());
        Clear();
    }

    // Without its guards the page has no memory: nothing may draw onto it.
    bool IsValid() const { return m_memory.IsValid(); }
    const std::string& Error() const { return m_memory.Error(); }

    // Pixel bytes of fill, sentinels everywhere else, the whole page as clip, origin 0.
    void Clear(uint8_t fill = 0)
    {
        if (!IsValid())
            return;
        std::memset(m_memory.SlackBegin(), kSentinel, m_memory.SlackBefore() + m_memory.Size() + m_memory.SlackAfter());
        for (int32_t y = 0; y < GetHeight(); ++y)
            std::memset(GetData() + size_t(y) * size_t(GetPitch()), fill, m_rowBytes);
        SetClip(-1, -1, -1, -1);
        SetOrigin(0, 0);
    }

    bool PixelsAre(uint8_t fill) const
    {
        for (int32_t y = 0; y < GetHeight(); ++y) {
            const uint8_t* row = GetData() + size_t(y) * size_t(GetPitch());
            for (size_t i = 0; i < m_rowBytes; ++i)
                if (row[i] != fill)
                    return false;
        }
        return true;
    }

    // Where memory outside the pixels changed, or empty.
    std::string Damage() const
    {
        const uint8_t* slack = m_memory.SlackBegin();
        if (const size_t at = FirstChanged(slack, m_memory.SlackBefore()); at != npos)
            return "byte " + std::to_string(m_memory.SlackBefore() - at) + " before the page changed";
        const uint8_t* after = m_memory.Data() + m_memory.Size();
        if (const size_t at = FirstChanged(after, m_memory.SlackAfter()); at != npos)
            return "byte " + std::to_string(at) + " after the page changed";
        for (int32_t y = 0; y < GetHeight(); ++y) {
            const uint8_t* row = GetData() + size_t(y) * size_t(GetPitch());
            if (const size_t at = FirstChanged(row + m_rowBytes, size_t(GetPitch()) - m_rowBytes); at != npos)
                return "padding byte " + std::to_string(at) + " of row " + std::to_string(y) + " changed";
        }
        return {};
    }

private:
    static constexpr size_t npos = ~size_t(0);

    static size_t PitchOf(int32_t width, int32_t depth)
    {
        return WordAlignedRowBytes(RowBytesOfBits<size_t>(size_t(width), size_t(DepthBits(depth))));
    }
    static size_t FirstChanged(const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (bytes[i] != kSentinel)
                return i;
        return npos;
    }

    GuardedBytes m_memory;
    size_t m_rowBytes = 0;
};

} // namespace KZ::Graphic::Test
