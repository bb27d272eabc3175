#pragma once
// The GDI drawing page: pixels in a top-down DIB section selected into a memory DC,
// painted into a window with BitBlt or StretchBlt. Indexed pages keep their colours in a
// LOGPALETTE of 256 entries, the source of the page's HPALETTE.

#include "graphic/GFXPage.h"

namespace KZ::Graphic {

class WinGPage : public GFXPage
{
public:
    // Clears the screen's system palette to black once.
    WinGPage();
    ~WinGPage();

    // Depths 1, 4, 8, 15, 16 (made 5-5-5, reported as 15), 24 and 32; a size of 0 x 0
    // becomes 1 x 1. Replaces a DIB section the page already holds; the new page is 0.
    [[nodiscard]] bool Create(HWND window, int32_t width, int32_t height, int32_t depth);
    bool Destroy();
    // useGivenWindow false: the page's window; neither it nor haveDC: BeginPaint on it.
    bool Paint(bool stretch, bool useGivenWindow, HWND window, HDC dc, bool haveDC);

    // Indexed pages only: the colour table of the DIB section and the LOGPALETTE.
    void SetPalette(Palette* palette) override;
    void GetPalette(Palette* palette) override;

private:
    struct
    {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY palPalEntry[256];
    } m_logPalette;

    void MakePaletteHandle();
};

} // namespace KZ::Graphic
