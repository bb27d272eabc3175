/*
 * Implements CWnd, which binds an object to a window by entering it in the window map and routing
 * the window through SharedWndProc. SharedWndProc looks the object up by handle and calls its
 * virtual WindowProc. WindowProc forwards to the procedure saved at binding time, or to
 * DefWindowProcA, and unbinds the object at WM_NCDESTROY. Attach subclasses an existing window,
 * while Create arms the creating-window slot so the creation hook binds the new window.
 * PumpMessage fetches one message and offers it to PreTranslateMessage of each bound window from
 * the target up the parent chain before translating and dispatching it.
 */
#include "uninstall/Wnd.h"

#include "uninstall/WndMap.h"

namespace {
WNDPROC GetWindowProc(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
}

void SetWindowProc(HWND hwnd, WNDPROC proc)
{
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}
} // namespace

CWnd::CWnd()
    : m_hWnd(nullptr), m_hWndOwner(nullptr), m_bAttached(false), m_bModal(false), m_bFromTemplate(false),
      m_msgCurrent(), m_msgPrevious(), m_nModalResult(0), m_pfnSavedProc(nullptr)
{
}

// An object whose window was not bound by Attach destroys that window. An attached window survives
// and only gets its saved procedure back through Detach.
CWnd::~CWnd()
{
    if (!m_bAttached && m_hWnd)
        CWnd::DestroyWindow();
    if (HWND old = CWnd::Detach())
        GetWndMap()->UnmapWindow(old);
}

LONG CWnd::GetStyle()
{
    return ::GetWindowLongA(m_hWnd, GWL_STYLE);
}

LONG CWnd::GetExStyle()
{
    return ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
}

// Read-modify-write of a style long. Bits in remove are cleared before add is ORed in, so a bit in
// both ends up set: style 0x0F, remove 0x03, add 0x01 gives 0x0D. The SetWindowPos call moves,
// sizes and reorders nothing and only applies swpFlags; it is skipped for 0.
static BOOL ModifyLong(HWND hwnd, int index, LONG remove, LONG add, UINT swpFlags)
{
    LONG style = GetWindowLongA(hwnd, index);
    SetWindowLongA(hwnd, index, (style & ~remove) | add);
    if (swpFlags != 0)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

BOOL CWnd::ModifyStyle(LONG remove, LONG add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(LONG remove, LONG add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

HWND CWnd::GetOwner()
{
    // Falls back to the window's parent when no owner was set by SetOwner or by Create with a
    // parent.
    return m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
}

void CWnd::SetOwner(HWND owner)
{
    m_hWndOwner = owner;
}

BOOL CWnd::PreTranslateMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*)
{
    return 0;
}

// A window already in the map, bound to this or any other object, is stored in m_hWnd but not
// subclassed again. m_bAttached then stays false and Detach leaves it alone. An invalid handle is
// only stored. The method always returns 1.
BOOL CWnd::Attach(HWND hwnd)
{
    CWndMap* map = GetWndMap();
    // Rebinding: the previous attached window gets its saved procedure back and leaves the map
    // before the new handle is taken.
    if (::IsWindow(m_hWnd) && m_bAttached) {
        SetWindowProc(m_hWnd, m_pfnSavedProc);
        map->UnmapWindow(m_hWnd);
        // The old binding is gone: a later Detach must not touch the next window with it.
        m_bAttached = false;
        m_pfnSavedProc = nullptr;
    }
    m_hWnd = hwnd;
    if (!::IsWindow(hwnd))
        return 1;
    if (map->FindWindowObject(hwnd))
        return 1;
    // The procedure is saved before SharedWndProc replaces it, so WindowProc can forward to it.
    // OnAttach runs only once the binding is complete.
    m_pfnSavedProc = GetWindowProc(hwnd);
    SetWindowProc(hwnd, SharedWndProc);
    map->MapWindow(hwnd, this);
    m_bAttached = true;
    OnAttach();
    return 1;
}

void CWnd::OnAttach() {}

// Returns the handle that was attached, or null when nothing was attached. The saved procedure is
// put back only if the window still exists.
HWND CWnd::Detach()
{
    if (!m_hWnd || !m_bAttached)
        return nullptr;
    HWND old = m_hWnd;
    if (::IsWindow(old) && m_pfnSavedProc)
        SetWindowProc(old, m_pfnSavedProc);
    GetWndMap()->UnmapWindow(old);
    m_hWnd = nullptr;
    m_bAttached = false;
    return old;
}

// The slot must be armed before CreateWindowExA because the hook binds the window during creation,
// so messages sent while it is being created already reach WindowProc. A null rect passes
// CW_USEDEFAULT as the position.
BOOL CWnd::Create(const char* className, const char* title, DWORD style, const RECT* rect, HWND parent, HMENU menu,
                  LPVOID parameter)
{
    *GetCreatingWndSlot() = this;
    RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    HWND hwnd = CreateWindowExA(0, className, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                menu, GetModuleHandleA(nullptr), parameter);
    // The hook clears the slot; a failed creation must not leave it armed.
    *GetCreatingWndSlot() = nullptr;
    m_hWnd = hwnd;
    if (!hwnd)
        return 0;
    if (parent)
        m_hWndOwner = parent;
    return 1;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    return 1;
}

void CWnd::Overridable1(WPARAM, LPARAM) {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::Overridable2(WPARAM, LPARAM) {}
int CWnd::Overridable3()
{
    return 1;
}

// Does nothing and returns 0 unless m_bModal is set. Otherwise it stores the result, clears the
// flag and returns the PostMessageA result. The WM_NULL gives a loop blocked in GetMessageA a
// message to return with.
BOOL CWnd::EndModalLoop(int result)
{
    if (!m_bModal)
        return 0;
    m_nModalResult = result;
    m_bModal = false;
    return ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

BOOL CWnd::OnInitDialog()
{
    return 0;
}

void CWnd::Overridable4() {}
void CWnd::Overridable5() {}

// Forwards to the saved procedure unless it is missing, is DefWindowProcA, or is SharedWndProc
// itself, which would recurse. At WM_NCDESTROY, after the original procedure ran, the object is
// unbound: the map entry is removed, the saved procedure restored and m_hWnd cleared, so no dead
// handle is kept.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = m_hWnd;
    LRESULT result;
    if (m_pfnSavedProc && m_pfnSavedProc != SharedWndProc && m_pfnSavedProc != DefWindowProcA)
        result = CallWindowProcA(m_pfnSavedProc, hwnd, message, wParam, lParam);
    else
        result = DefWindowProcA(hwnd, message, wParam, lParam);
    if (hwnd && message == WM_NCDESTROY) {
        Detach();
        GetWndMap()->UnmapWindow(hwnd);
        if (m_pfnSavedProc) {
            SetWindowProc(hwnd, m_pfnSavedProc);
            m_pfnSavedProc = nullptr;
        }
    }
    if (message == WM_NCDESTROY)
        m_hWnd = nullptr;
    return result;
}

int CWnd::Overridable6(WPARAM, WPARAM, LPARAM)
{
    return 0;
}
void CWnd::Overridable7() {}
int CWnd::Overridable8(WPARAM, WPARAM, WPARAM, LPARAM)
{
    return 1;
}
int CWnd::Overridable9()
{
    return 1;
}
void CWnd::Overridable10(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable11(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable12(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable13(WPARAM) {}
void CWnd::Overridable14(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable15(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable16(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable17(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable18(WPARAM, WPARAM, LPARAM) {}
void CWnd::Overridable19(WPARAM) {}
void CWnd::Overridable20() {}
void CWnd::Overridable21() {}
void CWnd::Overridable22(WPARAM) {}

BOOL CWnd::GetClientRect(RECT* rect) const
{
    return ::GetClientRect(m_hWnd, rect);
}

BOOL CWnd::GetWindowRect(RECT* rect) const
{
    return ::GetWindowRect(m_hWnd, rect);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::ValidateRect(const RECT* rect)
{
    return ::ValidateRect(m_hWnd, rect);
}

void CWnd::SetFont(HFONT font, BOOL redraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), LOWORD(redraw));
}

HFONT CWnd::GetFont()
{
    return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::MoveTo(int x, int y, BOOL repaint)
{
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    return ::MoveWindow(m_hWnd, x, y, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

BOOL CWnd::SetWindowText(const char* text)
{
    return ::SetWindowTextA(m_hWnd, text);
}

BOOL CWnd::SetWindowTextStr(const std::string& text)
{
    return ::SetWindowTextA(m_hWnd, text.c_str());
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

// Sizes the buffer from WM_GETTEXTLENGTH with spare room, then trims it to the count
// GetWindowTextA really copied. A 5-character text gets an 8-byte buffer and a read limit of 6,
// and ends as 5 characters. A failed read leaves the text empty.
void CWnd::GetWindowTextStr(std::string& text)
{
    const int length = static_cast<int>(::SendMessageA(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::string buffer(static_cast<size_t>(length < 0 ? 0 : length) + 3, '\0');
    const int got = ::GetWindowTextA(m_hWnd, &buffer[0], length + 1);
    buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
    text = buffer;
}

// Converts both corners in place, since a RECT's left/top and right/bottom pairs are laid out like
// two POINTs.
void CWnd::ScreenToClient(RECT* rect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}

bool CWnd::IsWindow() const
{
    return ::IsWindow(m_hWnd) != FALSE;
}

HWND CWnd::GetDlgItem(int id) const
{
    return ::GetDlgItem(m_hWnd, id);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

HWND CWnd::GetParent() const
{
    return ::GetParent(m_hWnd);
}

KZ::WindowDC CWnd::GetDC()
{
    return KZ::WindowDC(m_hWnd);
}

LONG_PTR CWnd::SetWindowLong(int index, LONG_PTR value)
{
    return ::SetWindowLongPtrA(m_hWnd, index, value);
}

LONG_PTR CWnd::GetWindowLong(int index) const
{
    return ::GetWindowLongPtrA(m_hWnd, index);
}

// Centres on target, else on the parent, else on the screen when neither is a usable window. A
// 200-wide window over a parent spanning x 100 to 700 gets x = 100 + (600 - 200) / 2 = 300. MoveTo
// keeps the current size.
BOOL CWnd::CenterWindow(HWND target)
{
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    if (!target)
        target = ::GetParent(m_hWnd);
    int x, y;
    RECT area{};
    if (target && ::IsWindow(target) && ::GetWindowRect(target, &area)) {
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    } else {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    return MoveTo(x, y, TRUE);
}

// Windows without a map entry fall back to DefWindowProcA. A message for a handle the object no
// longer holds is answered with 0 without calling WindowProc. m_msgCurrent holds the message while
// it is handled and is copied to m_msgPrevious afterwards.
LRESULT CALLBACK SharedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = GetWndMap()->FindWindowObject(hwnd);
    if (!object)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (object->m_hWnd == hwnd) {
        object->m_msgCurrent = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
        result = object->WindowProc(message, wParam, lParam);
    }
    object->m_msgPrevious = object->m_msgCurrent;
    return result;
}

// Walks from the message's target up through its parents, skipping windows without a bound object.
// The first PreTranslateMessage returning non-zero ends the walk with 1.
BOOL PreTranslateChain(MSG* msg)
{
    CWndMap* map = GetWndMap();
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* object = map->FindWindowObject(hwnd);
        if (!object)
            continue;
        LRESULT result = 0;
        if (object->PreTranslateMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam, &result))
            return 1;
    }
    return 0;
}

// Returns 0 on WM_QUIT, -1 when GetMessageA fails, and otherwise GetMessageA's non-zero result, so
// a loop can run while the value is positive.
int PumpMessage()
{
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0)
        return 0;
    if (got == -1)
        return -1;
    if (!PreTranslateChain(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got;
}
