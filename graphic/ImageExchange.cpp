// Exchange with ImageData. Rows are copied one by one, never more than the smaller of the
// two row sizes, so padded or attached ImageData rows cannot overrun either side.
#include "graphic/Image.h"

#include "core/Log.h"
#include "graphic/ImageData.h"
#include "graphic/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace KZ::Graphic {

namespace {

// Every format but 4-4-4-4 has a depth an image can hold.
bool HasImageDepth(int32_t format)
{
    return format != ARGB4444 && PixelFormatFromDepth(PixelFormatDepth(format)) != PixelFormatNone;
}

void CopyRows(uint8_t* dst, int64_t dstPitch, const uint8_t* src, int64_t srcPitch, int64_t rows)
{
    if (!dst || !src || dstPitch <= 0 || srcPitch <= 0)
        return;
    const size_t bytes = static_cast<size_t>(std::min(dstPitch, srcPitch));
    for (int64_t y = 0; y < rows; ++y)
        std::memcpy(dst + y * dstPitch, src + y * srcPitch, bytes);
}

} // namespace

Image::Image(const ImageData& data)
{
    const int32_t format = data.GetFormat();
    if (!HasImageDepth(format)) {
        LogMessage("Cannot create image from ImageData Format %d", format);
        return;
    }
    const int32_t width = data.GetWidth();
    const int32_t height = data.GetHeight();
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
        LogMessage("Fehler: Image.Image ImageData too large (%d x %d).", width, height);
        return;
    }
    if (!Create(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                static_cast<uint8_t>(data.GetBitsPerPixel()), 0, 0))
        return;
    Graphic::CopyRows(m_pData, GetPitch(), data.GetData(), data.GetPitch(), height);
}

ImageData* Image::ToImageData() const
{
    // Every depth an image with pixels can have names a format.
    const int32_t format = PixelFormatFromDepth(m_depth);
    if (!m_pData || format == PixelFormatNone) {
        LogMessage("Fehler: Image.ToImageData Image has no pixels.");
        return nullptr;
    }
    ImageData* data = new ImageData();
    data->CreateData(m_width, m_height, format, 0);
    Graphic::CopyRows(data->GetData(), data->GetPitch(), m_pData, GetPitch(), m_height);
    return data;
}

} // namespace KZ::Graphic
