// The GDI page: a top-down DIB section in a memory DC, painted into a window.

#include "graphic/WinGPage.h"

#include "core/Log.h"
#include "graphic/PackedDIB.h"
#include "graphic/Palette.h"
#include "graphic/PixelFormat.h"
#include "graphic/PixelTraits.h"

#include <algorithm>

namespace KZ::Graphic {

WinGPage::WinGPage()
{
    m_logPalette.palVersion = 0x300;
    m_logPalette.palNumEntries = 256;
    for (PALETTEENTRY& e : m_logPalette.palPalEntry)
        e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};

    HDC screen = ::GetDC(nullptr);
    // Realizing an all-black palette once clears the system palette of a palette display.
    if (HPALETTE black = CreatePalette(reinterpret_cast<LOGPALETTE*>(&m_logPalette))) {
        HPALETTE previous = SelectPalette(screen, black, FALSE);
        RealizePalette(screen);
        SelectPalette(screen, previous, FALSE);
        DeleteObject(black);
    }
    // Wine reports -1 even on an 8-bit display, so this only runs on real palette displays.
    if (GetDeviceCaps(screen, NUMCOLORS) != -1) {
        GetSystemPaletteEntries(screen, 0, 10, m_logPalette.palPalEntry);
        GetSystemPaletteEntries(screen, 246, 10, m_logPalette.palPalEntry + 246);
    }
    ReleaseDC(nullptr, screen);
}

WinGPage::~WinGPage()
{
    Destroy();
}

bool WinGPage::Destroy()
{
    return ReleaseGdi();
}

void WinGPage::MakePaletteHandle()
{
    SetPaletteHandle(CreatePalette(reinterpret_cast<LOGPALETTE*>(&m_logPalette)));
}

bool WinGPage::Create(HWND window, int32_t width, int32_t height, int32_t depth)
{
    if (width == 0 && height == 0)
        width = height = 1;
    if (!IsDIBDepth(depth)) {
        LogMessage("WinGPage::Create Unsupported Bit Depth %d.", depth);
        return false;
    }
    SetGeometry(window, width, height, depth);

    // The colour table is present and zeroed: for indexed depths GDI reads it behind the
    // header, so a bare header would make it read past the structure.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height; // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(DepthBits(depth));
    info.header.biCompression = BI_RGB;

    SetDC(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(MemoryDC(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        LogMessage("Fehler: WinGPage.Create Couldn't create DIB section %d x %d x %d (%lu).", width, height, depth,
                   GetLastError());
        ReleaseGdi();
        return false;
    }
    SetBitmap(dib);
    SetData(static_cast<uint8_t*>(bits));
    SelectBitmap();

    if (IsIndexedDepth(depth)) {
        m_logPalette.palNumEntries = static_cast<WORD>(1u << depth);
        for (int i = 0; i < 256; ++i) {
            PALETTEENTRY& e = m_logPalette.palPalEntry[i];
            if (depth == 8 && (i < 10 || i >= 246))
                e.peFlags = 0; // the system colours keep theirs
            else if (i < (1 << depth))
                e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
        }
        SetSurfaceFlags(0);
        MakePaletteHandle();
    } else if (depth == 15 || depth == 16) {
        SetPaletteHandle(nullptr);
        SetSurfaceFlags(kSurface555); // BI_RGB 16 is 5-5-5: the page becomes depth 15
    } else {
        SetPaletteHandle(nullptr);
        SetSurfaceFlags(0);
    }
    FillRect(0, 0, width - 1, height - 1, 0, false);
    return true;
}

bool WinGPage::Paint(bool stretch, bool useGivenWindow, HWND window, HDC dc, bool haveDC)
{
    PAINTSTRUCT ps{};
    const bool began = !useGivenWindow && !haveDC;
    if (began)
        dc = BeginPaint(PageWindow(), &ps);
    // The DC gets its palette back before it is returned: SetPalette deletes the page's
    // palette, which must not stay selected in the caller's DC.
    HPALETTE previous = nullptr;
    if (GetPaletteHandle()) {
        previous = SelectPalette(dc, GetPaletteHandle(), FALSE);
        RealizePalette(dc);
    }
    HWND target = useGivenWindow ? window : PageWindow();
    RECT client{};
    GetClientRect(target, &client);
    const int scrollX = GetScrollPos(target, SB_HORZ);
    const int scrollY = GetScrollPos(target, SB_VERT);
    if (!stretch) {
        const int w = std::min<int>(GetWidth(), client.right - client.left + 1);
        const int h = std::min<int>(GetHeight(), client.bottom - client.top + 1);
        BitBlt(dc, scrollX, scrollY, w, h, MemoryDC(), scrollX, scrollY, SRCCOPY);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, MemoryDC(), 0,
                   0, GetWidth(), GetHeight(), SRCCOPY);
    }
    if (previous)
        SelectPalette(dc, previous, FALSE);
    if (began)
        EndPaint(PageWindow(), &ps);
    return true;
}

void WinGPage::SetPalette(Palette* palette)
{
    // Deeper pages and empty ones have no colour table.
    if (!palette || !IsIndexedDepth(GetDepth()))
        return;
    const uint32_t count = 1u << GetDepth();
    const uint8_t* rgb = palette->GetData();
    RGBQUAD table[256] = {};
    for (uint32_t i = 0; i < count; ++i) {
        BYTE r = 0, g = 0, b = 0;
        if (rgb && i < palette->GetCount()) {
            r = rgb[3 * i];
            g = rgb[3 * i + 1];
            b = rgb[3 * i + 2];
        }
        table[i] = RGBQUAD{b, g, r, 0};
        m_logPalette.palPalEntry[i] = PALETTEENTRY{r, g, b, PC_NOCOLLAPSE};
    }
    SetDIBColorTable(MemoryDC(), 0, count, table);
    MakePaletteHandle();
}

void WinGPage::GetPalette(Palette* palette)
{
    if (!palette || !IsIndexedDepth(GetDepth()) || !palette->GetData())
        return;
    const uint32_t count = std::min(1u << GetDepth(), palette->GetCount());
    uint8_t* rgb = palette->GetData();
    for (uint32_t i = 0; i < count; ++i) {
        rgb[3 * i] = m_logPalette.palPalEntry[i].peRed;
        rgb[3 * i + 1] = m_logPalette.palPalEntry[i].peGreen;
        rgb[3 * i + 2] = m_logPalette.palPalEntry[i].peBlue;
    }
}

} // namespace KZ::Graphic
