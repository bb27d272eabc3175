#pragma once
// The drawing context of the graphics library: an ImageData that knows its depth, carries
// an inclusive clip rectangle and a table of per-depth routines, and either owns its pixels
// or views those of an Image, a rectangle of an Image, a page or a caller's buffer.
// Public operations clip once and then call the routine the table holds for the depth.
// Colours at the public operations are colour words (0x00RRGGBB, 0xAARRGGBB where alpha
// is carried); MapColor turns one into the native value of the depth.

#include "graphic/ImageData.h"
#include "graphic/RoutineTable.h"

#include <cstdint>

namespace KZ::Graphic {

class GFXPage;
class Image;

class ContextDescriptor : public ImageData
{
public:
    // ---- State, buffers, conversions and the table (ContextDescriptor.cpp); the views of
    // Images and pages (ContextDescriptorViews.cpp) ----
    // Empty and disabled, with an empty table.
    ContextDescriptor();
    // Deep copies (owning, enabled); the colour key is not copied.
    explicit ContextDescriptor(const ImageData& source);
    ContextDescriptor(const ContextDescriptor& source);
    // Views (not owning).
    ContextDescriptor(GFXPage* page, const Palette* palette);
    ContextDescriptor(Image* image, const Palette* palette);
    // The rectangle (w = 0, h = 0: the Image's size) of an Image, which must lie inside it.
    // Below 8 bits x is not applied: the view starts at the first pixel of row y.
    ContextDescriptor(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, const Palette* palette);
    ContextDescriptor& operator=(const ContextDescriptor& source);
    ~ContextDescriptor() override;

    // Virtual slots after ImageData's.
    bool ConvertSelfTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y, int32_t w,
                       int32_t h) override;
    void AttachData(int32_t width, int32_t height, int32_t pitch, int32_t format, uint8_t* buffer) override;
    bool CreateData(int32_t width, int32_t height, int32_t format, int32_t pitch) override;
    // False for NULL, which changes nothing.
    virtual bool AttachImage(Image* image, const Palette* palette);
    // The page shifted by its origin; a view wholly off the page or its clip is disabled.
    virtual bool AttachPage(GFXPage* page, const Palette* palette);

    bool ConvertSelfToDepth(int32_t depth, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                            int32_t w, int32_t h);
    // A new owning descriptor, the caller's; NULL with a log line on failure.
    ContextDescriptor* ConvertTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                                 int32_t w, int32_t h) const;
    ContextDescriptor* ConvertToDepth(int32_t depth, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x,
                                      int32_t y, int32_t w, int32_t h) const;
    // Back to the state of a default descriptor's copy: no pixels, enabled, shared entries only.
    void Clear();
    // Every pixel whose 0xAARRGGBB reading equals from is put as to; true when any matched.
    bool ReplaceColor(uint32_t from, uint32_t to);
    // A new Image of w x h at the depth (the caller's) holding the part of the rectangle
    // inside the descriptor (ContextDescriptorSubImage.cpp). NULL without memory, or for sizes outside 1..65,535 (logged).
    Image* GetSubImage(int32_t x, int32_t y, int32_t w, int32_t h) const;

    // Fills the table for the depth and sets the tight pitch (called by every set-up path).
    void SetupFunctions();
    uint32_t MapColor(uint32_t colour) const; // colour word to the native value
    uint32_t NearestPaletteIndex(uint32_t colour) const;

    int32_t GetDepth() const { return m_depth; }
    uint8_t IsDisabled() const { return m_disabled; }
    int32_t GetClipLeft() const { return m_clipLeft; }
    int32_t GetClipTop() const { return m_clipTop; }
    int32_t GetClipRight() const { return m_clipRight; }
    int32_t GetClipBottom() const { return m_clipBottom; }
    const RoutineTable& GetRoutines() const { return m_routines; }
    // Row y without any test, for the routines whose callers have clipped.
    uint8_t* RowAt(int32_t y) const { return m_data + static_cast<intptr_t>(y) * m_pitch; }

    // The operations, by family; each family is built in the file named at its head. The
    // clipped operations do nothing when the descriptor is disabled or has no pixel memory,
    // and every operation does nothing (or gives 0) when the routine it needs is NULL for
    // the depth. Area copies: source = this descriptor, dst NULL = this one; formats are
    // matched by converting the source in place; rectangles are cut by both area clips.

    // ---- Pixels (PrimitivesPixel.cpp) ----
    void PutPixel(int32_t x, int32_t y, uint32_t colour);
    void PutPixelNoClip(int32_t x, int32_t y, uint32_t colour); // coordinates inside the memory
    uint32_t GetPixel(int32_t x, int32_t y) const;              // 0 outside the clip
    // Native values, bounded by width and height only (not the clip, not the disabled flag).
    void PutDirectPixel(int32_t x, int32_t y, uint32_t value);
    uint32_t GetDirectPixel(int32_t x, int32_t y) const;
    // Single pixels through the table, unclipped, on pixel pointers of this depth.
    void CopyPixel(uint8_t* dst, const uint8_t* src) const;
    void BlendPixel(uint8_t* dst, const uint8_t* src, int32_t alpha) const;
    void MaskedCopyPixel(uint8_t* dst, const uint8_t* src, const uint8_t* mask) const;
    // The colour over the pixel read back, alpha 0..255 (255: a plain put).
    void PutPixelAlpha(int32_t x, int32_t y, uint32_t colour, int32_t alpha);
    // Passes its arguments to the table's stretch routine (alpha on the 0..32 scale;
    // the routines are in DescriptorStretchAlpha.cpp).
    void StretchAlphaChannel(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                             int32_t dh, int32_t alpha, ContextDescriptor* mask, ContextDescriptor* dst);

    // ---- Spans and rows (PrimitivesRow.cpp) ----
    void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour);
    // n pixels of row y to row y2 of dst (NULL: this descriptor), cut to both clips.
    void CopyRow(int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2, ContextDescriptor* dst);
    // Unclipped: the caller keeps both runs inside the memory.
    void CopyRowKeyed(int32_t x, int32_t y, int32_t n, int32_t x2, int32_t y2, uint32_t key, ContextDescriptor* dst);
    void FillAreaAlpha(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t alpha);

    // ---- Lines (PrimitivesLine.cpp) and shapes (PrimitivesShape.cpp) ----
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void LineAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
    void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
    void Circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour);
    void FillCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour);

    // ---- The area clip (DescriptorClip.cpp) ----
    void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // ---- Area copies (DescriptorAreaCopy.cpp, DescriptorMirror.cpp, DescriptorAdditive.cpp) ----
    void CopyAreaOpaque(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, ContextDescriptor* dst);
    void CopyArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, ContextDescriptor* dst);
    void CopyAreaKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint32_t key,
                       ContextDescriptor* dst);
    Image* ToImage() const; // the caller's
    void CopyAreaMirrored(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, ContextDescriptor* dst);
    void CopyAreaFlipped(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, ContextDescriptor* dst);
    void CopyAreaAdditive(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, ContextDescriptor* dst);
    void CopyAreaAdditiveKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint32_t key,
                               ContextDescriptor* dst);
    void CopyAreaAdditiveKeyedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                        uint32_t key, ContextDescriptor* dst, uint32_t modulation);

    // ---- Transforms: stretches (DescriptorStretch.cpp) and rotations (DescriptorRotate.cpp) ----
    void CopyAreaStretched(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh, ContextDescriptor* dst);
    void CopyAreaStretchedKeyed(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                                int32_t dh, uint32_t key, ContextDescriptor* dst);
    void RotateScale(int32_t cx, int32_t cy, float angle, float xscale, float yscale, ContextDescriptor* dst);
    void RotateScaleKeyed(int32_t cx, int32_t cy, float angle, float xscale, float yscale, uint32_t key,
                          ContextDescriptor* dst);
    void RotateScaleAlpha(int32_t cx, int32_t cy, float angle, float xscale, float yscale, int32_t alpha,
                          ContextDescriptor* dst);
    void RotateScaleAlphaMask(int32_t cx, int32_t cy, float angle, float xscale, float yscale, int32_t alpha,
                              ContextDescriptor* mask, ContextDescriptor* dst);
    void RotateScaleAlphaMaskModulated(int32_t cx, int32_t cy, float angle, float xscale, float yscale, int32_t alpha,
                                       uint32_t modulation, ContextDescriptor* mask, ContextDescriptor* dst);
    void RotateScaleAdditiveKeyed(int32_t cx, int32_t cy, float angle, float xscale, float yscale, uint32_t key,
                                  ContextDescriptor* dst);
    void RotateScaleAdditiveKeyedModulated(int32_t cx, int32_t cy, float angle, float xscale, float yscale,
                                           uint32_t key, uint32_t modulation, ContextDescriptor* dst);

    // ---- Alpha copies (DescriptorAlpha.cpp; per-depth routines in DescriptorAlphaRoutines.h) ----
    void CopyAreaAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                       ContextDescriptor* dst);
    void CopyAreaAlphaKeyed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                            uint32_t key, ContextDescriptor* dst);
    void CopyAreaAlphaMask(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                           ContextDescriptor* mask, ContextDescriptor* dst);
    void CopyAreaAlphaMaskModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                                    uint32_t modulation, ContextDescriptor* mask, ContextDescriptor* dst);
    void CopyAreaMaskedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t alpha,
                                 uint32_t modulation, ContextDescriptor* mask, ContextDescriptor* dst);
    // Called on the 8-bit alpha map.
    void FillAlphaMap(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint32_t colour,
                      ContextDescriptor* dst);
    // The CopyAreaAlphaFn every table starts with (depths 1, 4, 8 and any other).
    static void CopyAreaAlphaGeneric(ContextDescriptor& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                                     int32_t dy, int32_t alpha, ContextDescriptor* dst);

    // ---- Modulated and run-list copies (DescriptorModulate.cpp, DescriptorRunList.cpp) ----
    void CopyAreaModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint32_t modulation,
                           ContextDescriptor* dst);
    // runList points to the run-list pointer (RunList encoding 2); NULL inside: nothing.
    void CopyAreaCompressed(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, uint8_t** runList,
                            ContextDescriptor* alphaSource, ContextDescriptor* dst);
    void CopyAreaCompressedModulated(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                                     uint8_t** runList, uint32_t modulation, ContextDescriptor* alphaSource,
                                     ContextDescriptor* dst);

protected:
    bool HasPixels() const { return m_data != nullptr; }
    bool CanDraw() const { return m_disabled == 0 && m_data != nullptr; }
    bool InsideClip(int32_t x, int32_t y) const
    {
        return x >= m_clipLeft && x <= m_clipRight && y >= m_clipTop && y <= m_clipBottom;
    }
    void SetFullClip(); // a descriptor of width or height 0 is disabled
    // A clip of no column or no row draws nothing: the descriptor is disabled, so that no
    // routine is reached with its ends crossed.
    void DisableWhenClipEmpty();
    void SetViewDepth(int32_t depth);  // depth, format from it, then SetupFunctions
    void TakeNewBuffer(int32_t pitch); // after ImageData made or attached a buffer
    void TakeImageKey(const Image& image);
    void BeginView(uint8_t* data, int32_t width, int32_t height, int32_t depth, const Palette* palette);

    uint8_t m_disabled = 1;
    int32_t m_depth = 0;
    int32_t m_clipLeft = 0;
    int32_t m_clipTop = 0;
    int32_t m_clipRight = 0;
    int32_t m_clipBottom = 0;
    RoutineTable m_routines;
};

} // namespace KZ::Graphic
