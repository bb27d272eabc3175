#pragma once
// Owners of the Windows handles this code base opens: kernel objects, files, searches,
// registry keys, GDI objects and device contexts. Every release of such a handle happens
// here. The holders are move-only; a moved-from holder is empty.

#include <windows.h>

#include <utility>

namespace KZ {

// The release call of each kind, true when it worked.
struct Releases
{
    static bool Kernel(HANDLE handle) { return CloseHandle(handle) != FALSE; }
    static bool Find(HANDLE find) { return FindClose(find) != FALSE; }
    static bool Key(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
    static bool CreatedDC(HDC dc) { return DeleteDC(dc) != FALSE; }
    template <typename T>
    static bool Gdi(T object)
    {
        return DeleteObject(object) != FALSE;
    }
};

// Owns one handle of type T, which Free releases. An empty holder keeps NULL, or
// INVALID_HANDLE_VALUE where that is how the kind reports failure. Neither NULL nor
// INVALID_HANDLE_VALUE is ever released, whatever the kind.
template <typename T, bool (*Free)(T), bool EmptyIsInvalid = false>
class Holder
{
public:
    using Type = T;

    Holder() = default;
    explicit Holder(T value) : m_value(value) {}
    ~Holder() { Reset(); }
    Holder(Holder&& other) noexcept : m_value(other.Release()) {}
    Holder& operator=(Holder&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    static T Empty()
    {
        if constexpr (EmptyIsInvalid)
            return reinterpret_cast<T>(INVALID_HANDLE_VALUE);
        else
            return nullptr;
    }
    static bool IsUsable(T value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    bool IsValid() const { return IsUsable(m_value); }
    T Get() const { return m_value; }
    // Hands the handle over without releasing it.
    [[nodiscard]] T Release()
    {
        const T value = m_value;
        m_value = Empty();
        return value;
    }
    // Releases the handle held (unless it is `value` itself) and takes `value`. The new
    // value is made before the old one goes: where the old must go first, Reset() before.
    void Reset(T value = Empty())
    {
        const T old = m_value;
        m_value = value;
        if (IsUsable(old) && old != value)
            (void)Free(old);
    }
    // Releases now; false only when the release itself failed.
    [[nodiscard]] bool Close()
    {
        const T old = Release();
        return !IsUsable(old) || Free(old);
    }
    // The slot for an out parameter; what was held is released first.
    T* Put()
    {
        Reset();
        return &m_value;
    }

private:
    T m_value = Empty();
};

// A kernel handle reads as the HANDLE it holds, so it passes straight to the Win32 calls
// (and to the derived classes that read such members); IsValid is its check, not a test
// of the pointer.
template <bool EmptyIsInvalid>
class KernelHolder : public Holder<HANDLE, &Releases::Kernel, EmptyIsInvalid>
{
public:
    using Holder<HANDLE, &Releases::Kernel, EmptyIsInvalid>::Holder;
    operator HANDLE() const { return this->Get(); }
    KernelHolder& operator=(HANDLE value)
    {
        this->Reset(value);
        return *this;
    }
};

// Events, threads, processes, tokens, mappings: empty is NULL.
using Handle = KernelHolder<false>;
// Files: empty is INVALID_HANDLE_VALUE, as CreateFile reports failure.
using FileHandle = KernelHolder<true>;
// A FindFirstFile search.
using FindHandle = Holder<HANDLE, &Releases::Find, true>;
// A registry key this code opened or created (never one of the predefined roots).
using KeyHandle = Holder<HKEY, &Releases::Key>;
// A pen, brush, font, bitmap or region that this code created. Delete it only when no DC
// has it selected: a Selection declared after it puts the old object back first.
template <typename T = HGDIOBJ>
using GdiObject = Holder<T, &Releases::Gdi<T>>;
// A DC made by CreateCompatibleDC or CreateDC.
using MemoryDC = Holder<HDC, &Releases::CreatedDC>;

// A DC got from GetDC, given back to its window.
class WindowDC
{
public:
    WindowDC() = default;
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDC() { Reset(); }
    WindowDC(WindowDC&& other) noexcept : m_window(other.m_window), m_dc(std::exchange(other.m_dc, nullptr)) {}
    WindowDC& operator=(WindowDC&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_window = other.m_window;
            m_dc = std::exchange(other.m_dc, nullptr);
        }
        return *this;
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    bool IsValid() const { return m_dc != nullptr; }
    HDC Get() const { return m_dc; }
    void Reset()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
        m_dc = nullptr;
    }

private:
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
};

// BeginPaint for the holder's lifetime, EndPaint at its end.
class PaintScope
{
public:
    explicit PaintScope(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
    ~PaintScope() { EndPaint(m_window, &m_paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC Get() const { return m_dc; }
    const PAINTSTRUCT& Paint() const { return m_paint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint = {};
    HDC m_dc;
};

// Selects an object into a DC for the holder's lifetime and puts the old one back.
class Selection
{
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace KZ
