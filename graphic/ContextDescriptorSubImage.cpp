// A rectangle of a descriptor copied into a new Image.

#include "graphic/ContextDescriptor.h"

#include "core/Log.h"
#include "graphic/Image.h"

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

Image* ContextDescriptor::GetSubImage(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (m_data == nullptr)
        return nullptr;
    // The Image keeps its size in 16 bits: a larger one would be cut while the copy is not.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) {
        LogMessage("Fehler: ContextDescriptor.GetSubImage size %d x %d out of range", w, h);
        return nullptr;
    }
    auto* image = new Image(static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint8_t>(m_depth), 0, 0);
    if (image->GetData() == nullptr) {
        delete image;
        return nullptr;
    }
    const int32_t bytesPerPixel = GetBytesPerPixel(); // 0 below 8 bits: nothing is copied
    const int64_t left = std::max(x, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w - 1, m_width - 1);
    const int64_t top = std::max(y, 0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h - 1, m_height - 1);
    const int64_t count = right - left + 1;
    if (bytesPerPixel == 0 || count <= 0)
        return image;
    const int64_t shift = left - x; // pixels of the rectangle left of the descriptor
    for (int64_t r = top; r <= bottom; ++r) {
        uint8_t* out = image->GetData() + ((r - y) * w + shift) * bytesPerPixel;
        std::memcpy(out, RowAt(static_cast<int32_t>(r)) + left * bytesPerPixel,
                    static_cast<size_t>(count * bytesPerPixel));
    }
    return image;
}

} // namespace KZ::Graphic
