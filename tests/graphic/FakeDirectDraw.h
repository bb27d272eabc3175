/*
 * Provides fake DirectDraw, surface and palette objects that implement a few methods and return
 * DDERR_UNSUPPORTED for all the others. Each implemented method appends a line to the CallList
 * owned by FakeDirectDraw, so a test reads one ordered log of calls across all three objects, and
 * a Script per method supplies the results. Reference counts start at zero and Release never frees
 * anything, because the surfaces and palette are plain members of FakeDirectDraw; refs therefore
 * shows how many references are still held. FakeSeam installs a fake behind the DirectXPage seam
 * while it lives, counting creation attempts and recording message boxes.
 */
#pragma once
// Scripted stand-ins for the DirectDraw object, its surfaces and its palette, put behind
// the DirectXPage seam: each call is written to a shared call list, results come from
// per-method scripts, and reference counts show what was released.

#include "graphic/DirectXPage.h"

#include <ddraw.h>

#include <deque>
#include <string>
#include <vector>

namespace KZ::Graphic::Test {

// Results given out in order; once used up, the fallback.
struct Script
{
    // Results are handed out front first. For example, results {DDERR_SURFACELOST, DD_OK} with
    // fallback DD_OK give lost, then OK, then OK on every later call.
    std::deque<HRESULT> results;
    HRESULT fallback = DD_OK;
    HRESULT Next()
    {
        if (results.empty())
            return fallback;
        const HRESULT r = results.front();
        results.pop_front();
        return r;
    }
};

using CallList = std::vector<std::string>;

// Stubs a method from its parameter types alone and returns DDERR_UNSUPPORTED, without logging the
// call.
#define KZ_FAKE_UNSUPPORTED(name, ...)                                                                                 \
    STDMETHOD(name)(__VA_ARGS__) override                                                                              \
    {                                                                                                                  \
        return DDERR_UNSUPPORTED;                                                                                      \
    }

class FakePalette : public IDirectDrawPalette
{
public:
    explicit FakePalette(CallList& calls) : m_calls(calls) {}
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    // refs is the balance of AddRef and Release calls, not a lifetime: Release logs each call and
    // never deletes the object.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        m_calls.push_back("Release palette");
        return --refs;
    }
    KZ_FAKE_UNSUPPORTED(GetCaps, LPDWORD)
    KZ_FAKE_UNSUPPORTED(GetEntries, DWORD, DWORD, DWORD, LPPALETTEENTRY)
    KZ_FAKE_UNSUPPORTED(Initialize, LPDIRECTDRAW, DWORD, LPPALETTEENTRY)
    STDMETHOD(SetEntries)(DWORD flags, DWORD first, DWORD count, LPPALETTEENTRY entries) override
    {
        m_calls.push_back("SetEntries " + std::to_string(flags) + " " + std::to_string(first) + " " +
                          std::to_string(count));
        // Copies count entries, so entries must point at that many.
        this->entries.assign(entries, entries + count);
        return DD_OK;
    }

    ULONG refs = 0;
    std::vector<PALETTEENTRY> entries;

private:
    CallList& m_calls;
};

class FakeSurface : public IDirectDrawSurface
{
public:
    FakeSurface(CallList& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        m_calls.push_back("Release " + m_name);
        return --refs;
    }
    KZ_FAKE_UNSUPPORTED(AddAttachedSurface, LPDIRECTDRAWSURFACE)
    KZ_FAKE_UNSUPPORTED(AddOverlayDirtyRect, LPRECT)
    KZ_FAKE_UNSUPPORTED(Blt, LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDBLTFX)
    KZ_FAKE_UNSUPPORTED(BltBatch, LPDDBLTBATCH, DWORD, DWORD)
    KZ_FAKE_UNSUPPORTED(BltFast, DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD)
    KZ_FAKE_UNSUPPORTED(DeleteAttachedSurface, DWORD, LPDIRECTDRAWSURFACE)
    KZ_FAKE_UNSUPPORTED(EnumAttachedSurfaces, LPVOID, LPDDENUMSURFACESCALLBACK)
    KZ_FAKE_UNSUPPORTED(EnumOverlayZOrders, DWORD, LPVOID, LPDDENUMSURFACESCALLBACK)
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE, DWORD) override
    {
        m_calls.push_back("Flip " + m_name);
        return flip.Next();
    }
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* out) override
    {
        // caps and out must be valid. On a scripted success the attached surface is handed out
        // with a reference added, so attached must be set whenever the script succeeds.
        m_calls.push_back("GetAttachedSurface " + std::to_string(caps->dwCaps));
        const HRESULT r = getAttached.Next();
        if (SUCCEEDED(r)) {
            *out = attached;
            attached->AddRef();
        }
        return r;
    }
    KZ_FAKE_UNSUPPORTED(GetBltStatus, DWORD)
    KZ_FAKE_UNSUPPORTED(GetCaps, LPDDSCAPS)
    KZ_FAKE_UNSUPPORTED(GetClipper, LPDIRECTDRAWCLIPPER*)
    KZ_FAKE_UNSUPPORTED(GetColorKey, DWORD, LPDDCOLORKEY)
    KZ_FAKE_UNSUPPORTED(GetDC, HDC*)
    KZ_FAKE_UNSUPPORTED(GetFlipStatus, DWORD)
    KZ_FAKE_UNSUPPORTED(GetOverlayPosition, LPLONG, LPLONG)
    KZ_FAKE_UNSUPPORTED(GetPalette, LPDIRECTDRAWPALETTE*)
    KZ_FAKE_UNSUPPORTED(GetPixelFormat, LPDDPIXELFORMAT)
    KZ_FAKE_UNSUPPORTED(GetSurfaceDesc, LPDDSURFACEDESC)
    KZ_FAKE_UNSUPPORTED(Initialize, LPDIRECTDRAW, LPDDSURFACEDESC)
    KZ_FAKE_UNSUPPORTED(IsLost)
    STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override
    {
        m_calls.push_back("Lock " + m_name);
        // A null rect, meaning the whole surface, is recorded as all -1.
        lockRect = rect ? *rect : RECT{-1, -1, -1, -1};
        // A wrong dwSize fails before the script is consumed, so a scripted result is kept for the
        // next well-formed call; the call is logged either way.
        if (desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        const HRESULT r = lock.Next();
        if (SUCCEEDED(r)) {
            // Hands out memory as it stands; without GiveMemory the vector is empty and the
            // pointer may be null.
            desc->lpSurface = memory.data();
            desc->lPitch = pitch;
        }
        return r;
    }
    KZ_FAKE_UNSUPPORTED(ReleaseDC, HDC)
    STDMETHOD(Restore)() override
    {
        m_calls.push_back("Restore " + m_name);
        return restore.Next();
    }
    KZ_FAKE_UNSUPPORTED(SetClipper, LPDIRECTDRAWCLIPPER)
    KZ_FAKE_UNSUPPORTED(SetColorKey, DWORD, LPDDCOLORKEY)
    KZ_FAKE_UNSUPPORTED(SetOverlayPosition, LONG, LONG)
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE) override
    {
        m_calls.push_back("SetPalette " + m_name);
        return setPalette.Next();
    }
    // Unlock has no script: it is logged and always returns DD_OK.
    STDMETHOD(Unlock)(LPVOID) override
    {
        m_calls.push_back("Unlock " + m_name);
        return DD_OK;
    }
    KZ_FAKE_UNSUPPORTED(UpdateOverlay, LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDOVERLAYFX)
    KZ_FAKE_UNSUPPORTED(UpdateOverlayDisplay, DWORD)
    KZ_FAKE_UNSUPPORTED(UpdateOverlayZOrder, DWORD, LPDIRECTDRAWSURFACE)

    // The pixels a successful Lock hands out: rows of pitch bytes, each byte fill.
    void GiveMemory(size_t rows, LONG rowPitch, uint8_t fill = 0)
    {
        // For example, rows 4 and rowPitch 640 give 2560 bytes; pitch is reported exactly as
        // given.
        memory.assign(rows * static_cast<size_t>(rowPitch), fill);
        pitch = rowPitch;
    }

    ULONG refs = 0;
    // Each Script feeds the method of the same name; getAttached feeds GetAttachedSurface.
    Script lock, flip, restore, getAttached, setPalette;
    FakeSurface* attached = nullptr;
    std::vector<uint8_t> memory;
    LONG pitch = 0;
    RECT lockRect = {};

private:
    CallList& m_calls;
    std::string m_name;
};

class FakeDirectDraw : public IDirectDraw
{
public:
    // Links front to back, so GetAttachedSurface on the front surface returns the back one.
    FakeDirectDraw() { front.attached = &back; }
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        calls.push_back("Release directdraw");
        return --refs;
    }
    KZ_FAKE_UNSUPPORTED(Compact)
    KZ_FAKE_UNSUPPORTED(CreateClipper, DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*)
    STDMETHOD(CreatePalette)(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* out, IUnknown*) override
    {
        calls.push_back("CreatePalette " + std::to_string(flags));
        // Always copies 256 entries, so the caller's table must hold 256.
        createdEntries.assign(entries, entries + 256);
        const HRESULT r = createPalette.Next();
        if (SUCCEEDED(r)) {
            *out = &palette;
            palette.AddRef();
        }
        return r;
    }
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown*) override
    {
        calls.push_back("CreateSurface " + std::to_string(desc->dwFlags) + " " + std::to_string(desc->ddsCaps.dwCaps) +
                        " " + std::to_string(desc->dwBackBufferCount));
        // The description is logged before its size is checked, so a rejected one still appears in
        // calls. On success the front surface is always handed out, with a reference added.
        if (desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        const HRESULT r = createSurface.Next();
        if (SUCCEEDED(r)) {
            *out = &front;
            front.AddRef();
        }
        return r;
    }
    KZ_FAKE_UNSUPPORTED(DuplicateSurface, LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*)
    KZ_FAKE_UNSUPPORTED(EnumDisplayModes, DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK)
    KZ_FAKE_UNSUPPORTED(EnumSurfaces, DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMSURFACESCALLBACK)
    KZ_FAKE_UNSUPPORTED(FlipToGDISurface)
    STDMETHOD(GetCaps)(LPDDCAPS driver, LPDDCAPS) override
    {
        // driver must be non-null; only its dwSize is logged, and nothing is filled in.
        calls.push_back("GetCaps " + std::to_string(driver->dwSize));
        return caps.Next();
    }
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC desc) override
    {
        calls.push_back("GetDisplayMode");
        if (desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        // Only the RGB flag and the green mask are filled in; the rest of desc keeps what the
        // caller put there.
        desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc->ddpfPixelFormat.dwGBitMask = displayGreenMask;
        return DD_OK;
    }
    KZ_FAKE_UNSUPPORTED(GetFourCCCodes, LPDWORD, LPDWORD)
    KZ_FAKE_UNSUPPORTED(GetGDISurface, LPDIRECTDRAWSURFACE*)
    KZ_FAKE_UNSUPPORTED(GetMonitorFrequency, LPDWORD)
    KZ_FAKE_UNSUPPORTED(GetScanLine, LPDWORD)
    KZ_FAKE_UNSUPPORTED(GetVerticalBlankStatus, WINBOOL*)
    KZ_FAKE_UNSUPPORTED(Initialize, GUID*)
    STDMETHOD(RestoreDisplayMode)() override
    {
        // Always succeeds and has no script.
        calls.push_back("RestoreDisplayMode");
        return DD_OK;
    }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD flags) override
    {
        calls.push_back("SetCooperativeLevel " + std::to_string(flags));
        return cooperative.Next();
    }
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits) override
    {
        calls.push_back("SetDisplayMode " + std::to_string(width) + " " + std::to_string(height) + " " +
                        std::to_string(bits));
        return displayMode.Next();
    }
    KZ_FAKE_UNSUPPORTED(WaitForVerticalBlank, DWORD, HANDLE)

    ULONG refs = 0;
    // The fake, its surfaces and its palette share this one list by reference, so calls to all of
    // them interleave in order.
    CallList calls;
    Script cooperative, displayMode, createSurface, caps, createPalette;
    // 0x7E0 is the six-bit green mask of a 5-6-5 16-bit mode.
    DWORD displayGreenMask = 0x7E0;
    std::vector<PALETTEENTRY> createdEntries;
    FakeSurface front{calls, "front"};
    FakeSurface back{calls, "back"};
    FakePalette palette{calls};
};

#undef KZ_FAKE_UNSUPPORTED

// Puts a fake behind the DirectXPage seam while it lives and the default seam back
// afterwards. The seam takes plain functions, so what they serve is kept here for the
// process: the fake in use, the scripted creation result, the creations and boxes seen.
class FakeSeam
{
public:
    explicit FakeSeam(FakeDirectDraw& fake)
    {
        // The state is static, so counters and boxes left by an earlier seam are reset here.
        s_fake = &fake;
        s_createResult = DD_OK;
        s_creates = 0;
        s_boxes.clear();
        // The seam takes plain functions without context, so Create and RecordBox read the static
        // members below.
        GetDirectDrawSeam() = DirectDrawSeam{Create, RecordBox};
    }
    ~FakeSeam()
    {
        // Puts the default seam back and drops the fake, so a later test does not reach a
        // destroyed object through the seam.
        GetDirectDrawSeam() = DefaultDirectDrawSeam();
        s_fake = nullptr;
    }
    FakeSeam(const FakeSeam&) = delete;
    FakeSeam& operator=(const FakeSeam&) = delete;

    // Later creations hand out this fake instead, while the creation count and the boxes carry on.
    void Use(FakeDirectDraw& fake) { s_fake = &fake; }
    // The creations from now on give result (DD_OK hands out the fake again).
    void CreateResult(HRESULT result) { s_createResult = result; }
    int Creates() const { return s_creates; }
    // Each box as "caption|text".
    const std::vector<std::string>& Boxes() const { return s_boxes; }

private:
    static HRESULT Create(IDirectDraw** out)
    {
        // Every attempt is counted, failed ones too; a success adds a reference to the fake, which
        // the caller then owns.
        ++s_creates;
        if (FAILED(s_createResult))
            return s_createResult;
        *out = s_fake;
        s_fake->AddRef();
        return DD_OK;
    }
    static void RecordBox(const char* text, const char* caption)
    {
        // The arguments arrive as text then caption, but the record puts the caption first.
        s_boxes.push_back(std::string(caption) + "|" + text);
    }

    // These are shared by the whole process, so only one FakeSeam should be live at a time, and
    // the fake must outlive its use here.
    static inline FakeDirectDraw* s_fake = nullptr;
    static inline HRESULT s_createResult = DD_OK;
    static inline int s_creates = 0;
    static inline std::vector<std::string> s_boxes;
};

} // namespace KZ::Graphic::Test
