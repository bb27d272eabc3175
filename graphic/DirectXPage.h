#pragma once
// The DirectDraw drawing page: an exclusive full-screen mode of the page's size and depth,
// drawing into the back buffer of a flipping primary surface and showing it with Flip.
// Its pixels exist only while the back buffer is locked (GFXBegin .. GFXEnd), which the
// lock-required surface flag tells the image routines. All pages share one DirectDraw
// object; only one page at a time holds the display's surfaces.

#include "graphic/GFXPage.h"

#include <ddraw.h>

namespace KZ::Graphic {

// Where the page meets the platform: DirectDrawCreate and the box shown when it fails.
// Tests put fakes here; the defaults are the real calls.
struct DirectDrawSeam
{
    HRESULT (*create)(IDirectDraw** directDraw);
    void (*showError)(const char* text, const char* caption);
};

// The seam in use; assigning fields replaces them for every page constructed afterwards.
DirectDrawSeam& GetDirectDrawSeam();
DirectDrawSeam DefaultDirectDrawSeam();

// MB_OK box without owner that closes itself after timeoutMs, so that an unattended run
// never waits on it for ever.
void ShowTimedErrorBox(const char* text, const char* caption, UINT timeoutMs);

class DirectXPage : public GFXPage
{
public:
    // Creates the shared DirectDraw object when no construction has tried since the last
    // Destroy; a failure shows "Couldn´t create DirectDraw Object." in a box.
    DirectXPage();
    ~DirectXPage();

    // Depths 8, 15, 16, 24 and 32 at a size the display offers. Refused while another
    // page holds the display's surfaces. A 16-bit request on a 5-5-5 display gives 15.
    [[nodiscard]] bool Create(HWND window, int32_t width, int32_t height, int32_t depth);
    // Normal cooperative level and the display mode restored; the shared object released.
    bool Destroy();

    // Locks the whole back buffer: GetData and GetPitch are valid until GFXEnd.
    [[nodiscard]] bool GFXBegin();
    bool GFXEnd();
    // Nesting-aware pair for drawing code: a lock the caller already holds is kept.
    void AcquireLock();
    void ReleaseLock();
    // Pushes changed colours, then flips.
    [[nodiscard]] bool GFXUpdate();

    // The 256 colours of 8-bit modes; the screen follows at the next GFXUpdate.
    void SetPalette(Palette* palette) override;
    void GetPalette(Palette* palette) override;

    bool IsLocked() const { return m_locked != 0; }
    // 0 no lock taken by AcquireLock, 1 the page was locked already, 2 it locked the page.
    uint8_t GetPageLockState() const { return m_pageLockState; }

private:
    void ReleaseSurfaces();
    void EndExclusive(HWND window, bool restoreMode);
    // The 8-bit ramp (i, 0, i) as the front surface's palette and the page's colours.
    bool AttachRampPalette(IDirectDraw* directDraw);
    // Restores both surfaces after DDERR_SURFACELOST; false (logged for the back buffer
    // with the caller's text) when either cannot be restored.
    bool RestoreSurfaces(const char* backFailureText);
    // Calls the operation again while the surface is still drawing, and after each lost
    // surface that could be restored; its last result.
    template <typename Operation>
    HRESULT RetryLost(Operation operation, const char* backFailureText);

    uint8_t m_paletteChanged = 0;
    uint8_t m_locked = 0;
    uint8_t m_pageLockState = 0;
    uint8_t m_colours[256 * 3] = {};
    IDirectDrawSurface* m_front = nullptr;
    IDirectDrawSurface* m_back = nullptr;
    IDirectDrawPalette* m_ddPalette = nullptr;
};

} // namespace KZ::Graphic
