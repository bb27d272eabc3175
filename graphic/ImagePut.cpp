// Image::PutImage: depth matching, the Auto word, the clip, the lock and the choice of the
// drawer by page depth and flags.
#include "core/Log.h"
#include "graphic/ImagePutInternal.h"
#include "graphic/Palette.h"

namespace KZ::Graphic {

using namespace PutDetail;

namespace {

using Drawer = void (*)(const Image& image, const PutArea& area, uint32_t flags, Image* mask);

// One test of the dispatch: the first step whose flag is set draws; flag 0 always does.
struct Step
{
    PutImageFlags flag;
    Drawer draw;
};

struct DepthSteps
{
    uint8_t depth;
    Step steps[5];
};

void Rows(const Image& image, const PutArea& area, uint32_t, Image*)
{
    image.CopyRows(area);
}
void Runs(const Image& image, const PutArea& area, uint32_t, Image*)
{
    image.PutCompressed(area);
}
void AlphaRuns(const Image& image, const PutArea& area, uint32_t, Image* mask)
{
    image.PutCompressedAlpha(area, mask);
}
void MaskRuns(const Image& image, const PutArea& area, uint32_t, Image* mask)
{
    image.PutCompressedAlphaMask(area, mask);
}
// These placeholders only log and draw nothing, yet PutImage still returns true.
void Runs1(const Image&, const PutArea&, uint32_t, Image*)
{
    LogMessage("1-bit-Compressed not supported yet");
}
void Keyed1(const Image&, const PutArea&, uint32_t, Image*)
{
    LogMessage("1-bit transparent not supported yet");
}
void Runs4(const Image&, const PutArea&, uint32_t, Image*)
{
    LogMessage("4-bit-Compressed not supported yet");
}
void Keyed4(const Image&, const PutArea&, uint32_t, Image*)
{
    LogMessage("4-bit transparent not supported yet");
}

using F = PutImageFlags;
// Per page depth, in the order the flags are tested.
const DepthSteps kDispatch[] = {
    {1, {{F::Compressed, Runs1}, {F::ColorKey, Keyed1}, {F::None, Rows}}},
    {4, {{F::Compressed, Runs4}, {F::ColorKey, Keyed4}, {F::None, Rows}}},
    {8, {{F::Compressed, Runs}, {F::ColorKey, KeyModes8}, {F::None, Rows}}},
    {15,
     {{F::Compressed, Runs},
      {F::Alpha, AlphaRuns},
      {F::AlphaMask, MaskRuns},
      {F::ColorKey, KeyModes15},
      {F::None, Rows}}},
    {16,
     {{F::Compressed, Runs},
      {F::Alpha, AlphaRuns},
      {F::AlphaMask, MaskRuns},
      {F::ColorKey, KeyModes16},
      {F::None, Rows}}},
    {24, {{F::Compressed, Runs}, {F::ColorKey, KeyModes24}, {F::Alpha, AlphaRuns}, {F::None, Rows}}},
    {32, {{F::Compressed, Runs}, {F::ColorKey, KeyModes32}, {F::Alpha, AlphaRuns}, {F::None, Rows}}},
};

// Picks the first row whose depth equals the page depth, then its first step whose flag is set, so
// the order of the steps decides. At 15 bits, Compressed together with Alpha draws Runs and not
// AlphaRuns; at 24 bits, ColorKey wins over Alpha. A page depth with no row, such as 2, only logs
// the image's depth.
void Dispatch(const Image& image, const PutArea& area, uint32_t flags, Image* mask)
{
    for (const DepthSteps& entry : kDispatch) {
        if (entry.depth != area.depth)
            continue;
        for (const Step& step : entry.steps)
            if (step.flag == F::None || Has(flags, step.flag)) {
                step.draw(image, area, flags, mask);
                return;
            }
    }
    LogMessage("Fehler: Image.PutImage Unsupported Format %lu.", static_cast<unsigned long>(image.GetDepth()));
}

} // namespace

bool Image::PutImage(GFXPage* page, int32_t x, int32_t y, PutImageFlags flagWord, Image* mask)
{
    if (!m_pData)
        return false;
    if (!page) {
        LogMessage("Image.PutImage: pPage = NULL");
        return false;
    }
    // The page origin is added in 64 bits, so a position near the int limit cannot wrap into view.
    const int64_t px = int64_t(x) + page->GetOriginX(), py = int64_t(y) + page->GetOriginY();
    uint32_t flags = Bits(flagWord);

    const uint8_t pageDepth = page->GetDepth();
    // An 8-bit image put with exactly the Alpha flag keeps its depth, because its bytes are alpha
    // values and not colours. Any other flag bit alongside Alpha ends this exception.
    const bool alphaMap = flags == Bits(F::Alpha) && m_depth == 8;
    if (m_depth != pageDepth && !alphaMap) {
        // Convert starts from the grey palette, or from the page's palette on an 8-bit page. Its
        // result is ignored, because the depth test below decides.
        Palette colours(*GetGreyPalette(256));
        if (pageDepth == 8)
            page->GetPalette(&colours);
        (void)Convert(pageDepth, &colours); // logs its own failure
        if (m_depth != pageDepth) {
            LogMessage("Image.PutImage: Depth %u is not equal to actual screen %d.", unsigned(m_depth), int(pageDepth));
            return false;
        }
    }
    // Auto must be the whole word: with a run list it becomes Compressed, otherwise 0, which the
    // None step turns into Rows.
    if (flags == Bits(F::Auto))
        flags = m_hCompressList ? Bits(F::Compressed) : 0;

    Visible visible;
    // An image entirely outside the clip rectangle draws nothing and still counts as success.
    if (!ClipInclusive(px, py, m_width, m_height, page->GetClipLeft(), page->GetClipTop(), page->GetClipRight(),
                       page->GetClipBottom(), visible))
        return true;
    // The lock lives to the end of the function, so it covers Dispatch.
    PageLock lock(*page);
    if (!lock.HasPixels()) {
        LogMessage("Fehler: Image.PutImage No page memory (lock failed).");
        return false;
    }
    // The area is built with the page depth, so every drawer addresses the page by that depth and
    // not by the image's.
    Dispatch(*this, MakeArea(*page, visible), flags, mask);
    return true;
}

} // namespace KZ::Graphic
