#pragma once
// The creation hook of the GUI thread: hands the first window created after a request to
// the object waiting in the creating-window slot.

#include <windows.h>

class CWndHook
{
public:
    CWndHook();
    ~CWndHook();
    CWndHook(const CWndHook&) = delete;
    CWndHook& operator=(const CWndHook&) = delete;

    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hHook = nullptr;
};

// Constructs the hook once for the calling (GUI) thread; it is removed at exit. Programs call
// it from a static initialiser that runs after their application object was built.
CWndHook& InitWndHook();
