// Descriptors that view the pixels of an Image, a rectangle of an Image or a drawing page.
// A view never points outside the memory it views: whole-view walks (ReplaceColor,
// GetSubImage, format matching) read every pixel of width x height.

#include "graphic/ContextDescriptor.h"

#include "core/Log.h"
#include "graphic/GFXPage.h"
#include "graphic/Image.h"

#include <algorithm>

namespace KZ::Graphic {

// Memory of someone else, enabled, with the palette when the depth is indexed.
void ContextDescriptor::BeginView(uint8_t* data, int32_t width, int32_t height, int32_t depth, const Palette* palette)
{
    FreeOwnedData();
    m_disabled = 0;
    m_data = data;
    m_width = width;
    m_height = height;
    m_palette.Destroy();
    if (depth <= 8 && palette != nullptr)
        m_palette = *palette;
    SetViewDepth(depth);
}

// An Image with a run list marks its key transparent: the view takes the raw key.
void ContextDescriptor::TakeImageKey(const Image& image)
{
    if (image.GetCompressList() != nullptr) {
        m_colourKey = image.GetColorKeyRGB(nullptr);
        m_hasColourKey = 1;
    }
}

ContextDescriptor::ContextDescriptor(GFXPage* page, const Palette* palette)
{
    m_disabled = 0;
    AttachPage(page, palette);
}

ContextDescriptor::ContextDescriptor(Image* image, const Palette* palette)
{
    m_disabled = 0;
    AttachImage(image, palette);
}

ContextDescriptor::ContextDescriptor(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, const Palette* palette)
{
    m_disabled = 0;
    if (image == nullptr)
        return;
    const int32_t imageWidth = image->GetWidth();
    const int32_t imageHeight = image->GetHeight();
    if (w == 0)
        w = imageWidth;
    if (h == 0)
        h = imageHeight;
    m_depth = image->GetDepth();
    m_format = PixelFormatFromDepth(m_depth);
    const int32_t bytesPerPixel = GetBytesPerPixel();
    // The rectangle is cut to the Image; one outside it gives an empty, disabled view.
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight || w <= 0 || h <= 0) {
        w = 0;
        h = 0;
        m_disabled = 1;
    } else {
        // Below 8 bits no horizontal offset applies, so the view starts at column 0.
        const int32_t left = bytesPerPixel > 0 ? x : 0;
        w = std::min(w, imageWidth - left);
        h = std::min(h, imageHeight - y);
    }
    m_width = w;
    m_height = h;
    SetupFunctions();
    m_pitch = static_cast<int32_t>(image->GetPitch());
    if (image->GetData() != nullptr && w > 0)
        m_data = image->GetData() + static_cast<intptr_t>(x) * bytesPerPixel + static_cast<intptr_t>(y) * m_pitch;
    else
        m_data = image->GetData();
    SetFullClip();
    if (m_depth <= 8 && palette != nullptr)
        m_palette = *palette;
    TakeImageKey(*image);
}

bool ContextDescriptor::AttachImage(Image* image, const Palette* palette)
{
    if (image == nullptr)
        return false;
    BeginView(image->GetData(), image->GetWidth(), image->GetHeight(), image->GetDepth(), palette);
    // Equal to the tight row for the listed depths; also right for the others (depth 2).
    m_pitch = static_cast<int32_t>(image->GetPitch());
    SetFullClip();
    TakeImageKey(*image);
    return true;
}

bool ContextDescriptor::AttachPage(GFXPage* page, const Palette* palette)
{
    if (page == nullptr)
        return false;
    const int32_t pageWidth = page->GetWidth();
    const int32_t pageHeight = page->GetHeight();
    BeginView(page->GetData(), pageWidth, pageHeight, page->GetDepth(), palette);
    m_pitch = page->GetPitch();
    m_clipLeft = page->GetClipLeft();
    m_clipTop = page->GetClipTop();
    m_clipRight = page->GetClipRight();
    m_clipBottom = page->GetClipBottom();

    const int32_t ox = page->GetOriginX();
    const int32_t oy = page->GetOriginY();
    if (ox == 0 && oy == 0) {
        DisableWhenClipEmpty();
        return true;
    }
    if (ox < 0 || oy < 0 || ox >= pageWidth || oy >= pageHeight) {
        // Pixels left of or above the page do not exist, and an origin at or past the far
        // edge leaves nothing: the view is empty and disabled, its data the page's.
        m_width = 0;
        m_height = 0;
        SetFullClip();
        m_disabled = 1;
        if (ox < 0 || oy < 0) {
            LogMessage("Fehler: ContextDescriptor.AttachPage negative origin (%d,%d) refused", ox, oy);
            return false;
        }
        return true;
    }
    if (oy + m_height < m_clipTop || ox + m_width < m_clipLeft) {
        m_disabled = 1;
        return true;
    }
    const int32_t bytesPerPixel = GetBytesPerPixel(); // 0 below 8 bits: no horizontal shift
    if (m_data != nullptr)
        m_data += static_cast<intptr_t>(oy) * m_pitch + static_cast<intptr_t>(ox) * bytesPerPixel;
    m_clipLeft = std::max(0, m_clipLeft - ox);
    m_clipTop = std::max(0, m_clipTop - oy);
    m_clipRight -= ox;
    m_clipBottom -= oy;
    m_height = pageHeight - oy;
    m_width = pageWidth - ox;
    // A page clip reaching past the page would leave clip edges outside the view.
    m_clipRight = std::min(m_clipRight, m_width - 1);
    m_clipBottom = std::min(m_clipBottom, m_height - 1);
    // A page clip left of or above the origin leaves the view no column or no row.
    DisableWhenClipEmpty();
    return true;
}

} // namespace KZ::Graphic
