#pragma once
// The base of the drawing pages: pixel pointer, geometry, inclusive clip rectangle, drawing
// origin, surface flags and the GDI handles, with pixel, span, line, rectangle and ellipse
// drawing in the page's native pixel values. Every drawing call does nothing on a page
// without pixel memory (empty, released, or a lock-only page that is not locked).

#include "graphic/LineWalk.h"

#include <windows.h>

#include <cstdint>

namespace KZ::Graphic {

class Palette;

// Bits of the surface-flags word.
constexpr uint32_t kSurfaceLockRequired = 0x80000000u; // pixels reachable only while locked
constexpr uint32_t kSurface555 = 0x40000000u;          // 16-bit pixels are 5-5-5
constexpr uint32_t kSurface565 = 0x20000000u;          // 16-bit pixels are 5-6-5

class GFXPage
{
public:
    GFXPage(); // every field 0 or NULL
    // No virtual destructor: a page is destroyed through its own class.
    ~GFXPage();
    GFXPage(const GFXPage&) = delete;
    GFXPage& operator=(const GFXPage&) = delete;

    // Virtual slots, in this order, in every page class.
    virtual HDC GetDC();
    virtual void NoOp();
    virtual HWND GetWindow();
    virtual void SetPalette(Palette* palette); // nothing here
    virtual void GetPalette(Palette* palette); // nothing here

    // Stores the geometry, computes the pitch (an unlisted depth keeps the old one) and
    // sets the clip rectangle to the whole page.
    bool SetGeometry(HWND window, int32_t width, int32_t height, int32_t depth);
    // Deletes the DIB section, DC and palette and zeroes everything but the origin.
    bool ReleaseGdi();
    // (-1, -1, -1, -1): the whole page; otherwise ordered and clamped into the page.
    void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetOrigin(int32_t x, int32_t y);
    void SetSurfaceFlags(uint32_t flags); // exactly kSurface555 also makes the depth 15
    void SetPitch(int32_t pitch);
    // Each deletes the handle held so far, then keeps the new one.
    void SetDC(HDC dc);
    void SetPaletteHandle(HPALETTE palette);
    void SetBitmap(HBITMAP bitmap);

    uint8_t* GetData() const { return m_data; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint8_t GetDepth() const { return m_depth; }
    int32_t GetPitch() const { return m_pitch; }
    uint32_t GetSurfaceFlags() const { return m_surfaceFlags; }
    int32_t GetClipLeft() const { return m_clipLeft; }
    int32_t GetClipTop() const { return m_clipTop; }
    int32_t GetClipRight() const { return m_clipRight; }
    int32_t GetClipBottom() const { return m_clipBottom; }
    HPALETTE GetPaletteHandle() const { return m_palette; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }

    // Native values from channels in the page's own widths, from 8-bit channels, from
    // 0x00RRGGBB and from 0x00BBGGRR; depths without a rule give 0.
    uint32_t MakeColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const;
    uint32_t MakeColor8(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const;
    uint32_t MapColor(uint32_t colour) const;
    uint32_t MapColorBGR(uint32_t colour) const;

    // noOrigin false: the origin is added to the coordinates first.
    void PutPixel(int32_t x, int32_t y, uint32_t value, bool noOrigin = false);
    uint32_t GetPixel(int32_t x, int32_t y) const; // adds the origin; 0 outside the page
    void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t value, bool noOrigin = false);
    int ClipCode(int32_t x, int32_t y) const; // 1 below, 2 above, + 8 right, + 4 left
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin = false);
    // Bresenham without end-point clipping; each pixel is still clipped.
    void LineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin = false);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, bool noOrigin = false);
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value); // adds the origin
    // Outlines and fill; all add the origin. Exact for any radius, and Ellipse32 draws the
    // same points as Ellipse (its sums no longer wrap in 32 bits). A negative rx ends the
    // walk at its start: the two points cx +- rx (the fill: the span between them).
    void Ellipse32(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value);
    void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value);
    void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value);
    // Shading of 15- and 16-bit pixels (count clamped to 64); other depths do nothing.
    void HalvePixel(int32_t x, int32_t y);
    void DarkenPixel(int32_t x, int32_t y, int32_t count);
    void BrightenPixel(int32_t x, int32_t y, int32_t count);

protected:
    void SetData(uint8_t* data) { m_data = data; }
    void SetDepth(uint8_t depth) { m_depth = depth; }
    // A coordinate with the origin added unless noOrigin, in 64 bits: it cannot wrap.
    static int64_t Shift(int32_t v, int32_t origin, bool noOrigin)
    {
        return noOrigin ? v : static_cast<int64_t>(v) + origin;
    }
    uint8_t* RowAt(int32_t y) const { return m_data + static_cast<intptr_t>(y) * m_pitch; }
    HDC MemoryDC() const { return m_dc; }
    HWND PageWindow() const { return m_window; }
    void SetWindow(HWND window) { m_window = window; }
    // Selects the DIB section into the memory DC, keeping the bitmap it replaced.
    void SelectBitmap();

private:
    // The clip rectangle cut to the page: every pixel drawn lies inside it.
    WalkBox VisibleBox() const;
    // The drawing steps on page coordinates (origin already added), clipped in 64 bits.
    void PutAt(int64_t x, int64_t y, uint32_t value);
    void SpanAt(int64_t x1, int64_t x2, int64_t y, uint32_t value);
    void SegmentAt(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t value);
    void EllipseAt(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value, bool fill);
    void ShadePixel(int32_t x, int32_t y, int32_t count, bool brighten);

    uint8_t* m_data = nullptr;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    uint8_t m_depth = 0;
    uint32_t m_surfaceFlags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_clipLeft = 0;
    int32_t m_clipTop = 0;
    int32_t m_clipRight = 0;
    int32_t m_clipBottom = 0;
    HDC m_dc = nullptr;
    HWND m_window = nullptr;
    HPALETTE m_palette = nullptr;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_replacedBitmap = nullptr;
};

} // namespace KZ::Graphic
