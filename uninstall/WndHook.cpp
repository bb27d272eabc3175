/*
 * Installs a CBT hook for the calling thread that binds windows to CWnd objects as they are
 * created. Create stores the object in the creating-window slot. At HCBT_CREATEWND the hook takes
 * the object out, clearing the slot so only the next window created is bound, maps the handle to
 * the object and subclasses the window with SharedWndProc.
 */
#include "uninstall/WndHook.h"

#include "core/Log.h"
#include "uninstall/Wnd.h"
#include "uninstall/WndMap.h"

namespace {
CWndHook* g_pWndHook = nullptr;
}

CWndHook::CWndHook()
{
    // Values inherited from a parent process must never be read as addresses.
    SetEnvironmentVariableA(kCreatingWndVariable, nullptr);
    SetEnvironmentVariableA(kWndHelperVariable, nullptr);
    // Scoped to the calling thread, so only windows created on this thread are seen.
    m_hHook = SetWindowsHookExA(WH_CBT, CbtProc, GetModuleHandleA(nullptr), GetCurrentThreadId());
}

CWndHook::~CWndHook()
{
    if (m_hHook)
        UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
}

LRESULT CALLBACK CWndHook::CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        CWnd** slot = GetCreatingWndSlot();
        CWnd* object = *slot;
        *slot = nullptr;
        if (object) {
            HWND hwnd = reinterpret_cast<HWND>(wParam);
            if (object->m_hWnd)
                LogMessage("OVERRIDE HWND!!!!");
            object->m_hWnd = hwnd;
            GetWndMap()->MapWindow(hwnd, object);
            auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
            // A procedure that already is SharedWndProc is not saved, so WindowProc never forwards
            // to itself.
            if (current != SharedWndProc) {
                object->m_pfnSavedProc = current;
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SharedWndProc));
            }
        }
    }
    return CallNextHookEx(g_pWndHook ? g_pWndHook->m_hHook : nullptr, code, wParam, lParam);
}

CWndHook& InitWndHook()
{
    static CWndHook s_theWndHook;
    g_pWndHook = &s_theWndHook;
    return s_theWndHook;
}
