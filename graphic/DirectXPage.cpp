// The DirectDraw page: exclusive full screen, a flipping primary surface with one back
// buffer, and a 256-colour DirectDraw palette in 8-bit modes.

#include "graphic/DirectXPage.h"

#include "core/Log.h"
#include "graphic/Palette.h"
#include "graphic/PixelTraits.h"

#include <cstring>

namespace KZ::Graphic {

namespace {

// Texts in the ANSI code page (0xB4 is the acute accent).
constexpr const char* kCreateFailedText = "Couldn\xB4t create DirectDraw Object.";
constexpr const char* kCreateFailedCaption = "Fehler/Error";
constexpr const char* kBeginRestoreText = "Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen.";
constexpr const char* kUpdateRestoreText = "Fehler: DirectXPage.GFXUpdate Couldn\xB4t restore back Screen.";
constexpr UINT kErrorBoxTimeoutMs = 30000;

// Shared by every page (one thread uses the library).
struct SharedDirectDraw
{
    IDirectDraw* directDraw = nullptr;
    uint8_t created = 0;           // a construction has tried DirectDrawCreate
    DirectXPage* holder = nullptr; // the page whose surfaces exist
};

SharedDirectDraw& Shared()
{
    static SharedDirectDraw shared;
    return shared;
}

HRESULT CreateRealDirectDraw(IDirectDraw** directDraw)
{
    // Loaded on first use: a program that never goes full screen does not need ddraw.dll.
    using CreateFn = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
    static HMODULE module = LoadLibraryA("ddraw.dll");
    FARPROC proc = module ? GetProcAddress(module, "DirectDrawCreate") : nullptr;
    if (!proc)
        return HRESULT_FROM_WIN32(GetLastError());
    return reinterpret_cast<CreateFn>(reinterpret_cast<void*>(proc))(nullptr, directDraw, nullptr);
}

void ShowDefaultErrorBox(const char* text, const char* caption)
{
    ShowTimedErrorBox(text, caption, kErrorBoxTimeoutMs);
}

const char* g_timedCaption = nullptr;

BOOL CALLBACK CloseIfTimedBox(HWND hwnd, LPARAM)
{
    char className[16] = {};
    char title[128] = {};
    GetClassNameA(hwnd, className, sizeof className);
    GetWindowTextA(hwnd, title, sizeof title);
    if (g_timedCaption && std::strcmp(className, "#32770") == 0 && std::strcmp(title, g_timedCaption) == 0)
        PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK OnTimedBoxTimeout(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    EnumThreadWindows(GetCurrentThreadId(), CloseIfTimedBox, 0);
}

} // namespace

DirectDrawSeam DefaultDirectDrawSeam()
{
    return DirectDrawSeam{CreateRealDirectDraw, ShowDefaultErrorBox};
}

DirectDrawSeam& GetDirectDrawSeam()
{
    static DirectDrawSeam seam = DefaultDirectDrawSeam();
    return seam;
}

void ShowTimedErrorBox(const char* text, const char* caption, UINT timeoutMs)
{
    // The box's modal loop dispatches the thread timer, which closes the box by its caption.
    g_timedCaption = caption;
    const UINT_PTR timer = SetTimer(nullptr, 0, timeoutMs, OnTimedBoxTimeout);
    MessageBoxA(nullptr, text, caption, MB_OK);
    if (timer)
        KillTimer(nullptr, timer);
    g_timedCaption = nullptr;
}

DirectXPage::DirectXPage()
{
    SharedDirectDraw& shared = Shared();
    if (shared.created)
        return;
    const HRESULT result = GetDirectDrawSeam().create(&shared.directDraw);
    if (FAILED(result)) {
        shared.directDraw = nullptr;
        LogMessage("Fehler: DirectXPage.DirectXPage DirectDrawCreate failed (%08lX).",
                   static_cast<unsigned long>(result));
        GetDirectDrawSeam().showError(kCreateFailedText, kCreateFailedCaption);
    }
    shared.created = 1;
}

DirectXPage::~DirectXPage()
{
    Destroy();
}

void DirectXPage::EndExclusive(HWND window, bool restoreMode)
{
    IDirectDraw* directDraw = Shared().directDraw;
    if (restoreMode)
        directDraw->RestoreDisplayMode();
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
}

void DirectXPage::ReleaseSurfaces()
{
    if (m_locked && m_back)
        m_back->Unlock(nullptr);
    m_locked = 0;
    m_pageLockState = 0;
    SetData(nullptr);
    if (m_ddPalette)
        m_ddPalette->Release();
    if (m_back)
        m_back->Release();
    if (m_front)
        m_front->Release();
    m_ddPalette = nullptr;
    m_back = nullptr;
    m_front = nullptr;
    if (Shared().holder == this)
        Shared().holder = nullptr;
}

bool DirectXPage::Create(HWND window, int32_t width, int32_t height, int32_t depth)
{
    if (!HasWordStore(depth)) {
        LogMessage("Fehler: DirectXPage.Create Unsupported Bit Depth.");
        return false;
    }
    SharedDirectDraw& shared = Shared();
    IDirectDraw* directDraw = shared.directDraw;
    if (!directDraw)
        return false;
    // Destroying a page ends the shared object, so a second page's surfaces would dangle.
    if (shared.holder && shared.holder != this) {
        LogMessage("Fehler: DirectXPage.Create Another page holds the display.");
        return false;
    }
    ReleaseSurfaces();

    if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return false;
    if (FAILED(directDraw->SetDisplayMode(width, height, depth))) {
        EndExclusive(window, false);
        return false;
    }
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc; // 108 bytes on i686, 120 on x86_64: DirectDraw checks it
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    if (FAILED(directDraw->CreateSurface(&desc, &m_front, nullptr))) {
        m_front = nullptr;
        EndExclusive(window, true);
        return false;
    }
    shared.holder = this;
    DDSCAPS backCaps = {DDSCAPS_BACKBUFFER};
    DDCAPS_DX3 caps = {};
    caps.dwSize = sizeof caps;
    // Every failure from here on gives the display back: surfaces, palette and the holder
    // mark go, so another page can take the display at once.
    if (FAILED(m_front->GetAttachedSurface(&backCaps, &m_back)) ||
        FAILED(directDraw->GetCaps(reinterpret_cast<DDCAPS*>(&caps), nullptr)) ||
        (depth == 8 && !AttachRampPalette(directDraw))) {
        ReleaseSurfaces();
        EndExclusive(window, true);
        return false;
    }

    uint32_t flags = kSurfaceLockRequired; // at every depth: the pixels exist only while locked
    if (depth == 15 || depth == 16) {
        DDSURFACEDESC mode = {};
        mode.dwSize = sizeof mode;
        directDraw->GetDisplayMode(&mode);
        const bool is565 = (mode.ddpfPixelFormat.dwFlags & DDPF_RGB) && mode.ddpfPixelFormat.dwGBitMask == 0x7E0;
        depth = is565 ? 16 : 15;
        flags |= is565 ? kSurface565 : kSurface555;
    }
    SetGeometry(window, width, height, depth);
    SetSurfaceFlags(flags);
    m_paletteChanged = 0;
    return true;
}

bool DirectXPage::AttachRampPalette(IDirectDraw* directDraw)
{
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, static_cast<BYTE>(i), 0};
    if (FAILED(directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &m_ddPalette, nullptr))) {
        m_ddPalette = nullptr;
        return false;
    }
    if (FAILED(m_front->SetPalette(m_ddPalette)))
        return false;
    for (int i = 0; i < 256; ++i) {
        m_colours[3 * i] = entries[i].peRed;
        m_colours[3 * i + 1] = entries[i].peGreen;
        m_colours[3 * i + 2] = entries[i].peBlue;
    }
    return true;
}

bool DirectXPage::Destroy()
{
    SharedDirectDraw& shared = Shared();
    // While another page holds surfaces the shared object stays, or they would dangle.
    if (!shared.holder || shared.holder == this) {
        ReleaseSurfaces(); // before the object they belong to
        if (shared.directDraw) {
            shared.directDraw->SetCooperativeLevel(PageWindow(), DDSCL_NORMAL);
            shared.directDraw->RestoreDisplayMode();
            shared.directDraw->Release();
            shared.directDraw = nullptr;
        }
        shared.created = 0;
    }
    m_paletteChanged = 0;
    ReleaseGdi();
    return true;
}

bool DirectXPage::RestoreSurfaces(const char* backFailureText)
{
    if (FAILED(m_front->Restore()))
        return false;
    if (FAILED(m_back->Restore())) {
        LogMessage("%s", backFailureText);
        return false;
    }
    return true;
}

template <typename Operation>
HRESULT DirectXPage::RetryLost(Operation operation, const char* backFailureText)
{
    for (;;) {
        const HRESULT result = operation();
        if (result == DDERR_WASSTILLDRAWING)
            continue;
        if (result != DDERR_SURFACELOST || !RestoreSurfaces(backFailureText))
            return result;
    }
}

bool DirectXPage::GFXBegin()
{
    if (m_locked)
        return true;
    if (!m_back)
        return false;
    // DirectDraw rectangles leave out their right and bottom edges.
    RECT whole = {0, 0, GetWidth(), GetHeight()};
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    const HRESULT result = RetryLost([&] { return m_back->Lock(&whole, &desc, 0, nullptr); }, kBeginRestoreText);
    if (result == DDERR_SURFACELOST)
        return false; // could not be restored
    if (FAILED(result)) {
        LogMessage("Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung.");
        return false;
    }
    SetData(static_cast<uint8_t*>(desc.lpSurface));
    SetPitch(desc.lPitch);
    m_locked = 1;
    return true;
}

bool DirectXPage::GFXEnd()
{
    if (m_locked) {
        m_back->Unlock(nullptr);
        m_locked = 0;
        SetData(nullptr); // no drawing into memory that is no longer ours
    }
    return true;
}

void DirectXPage::AcquireLock()
{
    if (m_locked) {
        m_pageLockState = 1;
        return;
    }
    (void)GFXBegin(); // IsLocked tells the caller whether the pixels are there
    m_pageLockState = 2;
}

void DirectXPage::ReleaseLock()
{
    if (m_pageLockState == 2)
        GFXEnd();
    m_pageLockState = 0;
}

bool DirectXPage::GFXUpdate()
{
    if (m_paletteChanged) {
        m_paletteChanged = 0;
        if (m_ddPalette) {
            PALETTEENTRY entries[256];
            for (int i = 0; i < 256; ++i)
                entries[i] = PALETTEENTRY{m_colours[3 * i], m_colours[3 * i + 1], m_colours[3 * i + 2], 0};
            m_ddPalette->SetEntries(0, 0, 256, entries);
        }
    }
    if (!m_front)
        return false;
    const HRESULT result = RetryLost([this] { return m_front->Flip(nullptr, 0); }, kUpdateRestoreText);
    if (SUCCEEDED(result))
        return true;
    if (result != DDERR_SURFACELOST) // a lost surface that could not be restored says nothing more
        LogMessage("Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung.");
    return false;
}

void DirectXPage::SetPalette(Palette* palette)
{
    if (!palette)
        return;
    const uint8_t* rgb = palette->GetData();
    const uint32_t count = rgb ? palette->GetCount() : 0;
    for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t c = 0; c < 3; ++c)
            m_colours[3 * i + c] = i < count ? rgb[3 * i + c] : 0;
    m_paletteChanged = 1;
}

void DirectXPage::GetPalette(Palette* palette)
{
    if (!palette || !palette->GetData())
        return;
    const uint32_t count = palette->GetCount() < 256 ? palette->GetCount() : 256;
    std::memcpy(palette->GetData(), m_colours, count * 3);
}

} // namespace KZ::Graphic
