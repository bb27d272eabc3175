/*
 * Declares CWnd: a set of virtual methods whose slot order is kept fixed, non-virtual wrappers
 * that apply User32 calls to the bound handle m_hWnd, and the fields that record the binding.
 * Every OverridableN slot has an empty body or returns a constant in Wnd.cpp. SharedWndProc,
 * PreTranslateChain and PumpMessage are the free functions that route messages to bound objects
 * and pump the queue.
 */
#pragma once
// CWnd: binds an object to a window and routes the window's messages to its virtual
// WindowProc. Windows are bound at creation (the thread's CBT hook hands the new window to
// the object in the creating-window slot) or afterwards by subclassing (Attach).

#include "core/Handles.h"

#include <windows.h>

#include <string>

class CWnd
{
public:
    CWnd();

    // Slot order matters to derived classes of other modules: keep it.
    virtual LONG GetStyle();
    virtual LONG GetExStyle();
    virtual BOOL ModifyStyle(LONG remove, LONG add, UINT swpFlags);
    virtual BOOL ModifyStyleEx(LONG remove, LONG add, UINT swpFlags);
    virtual HWND GetOwner();
    virtual void SetOwner(HWND owner);
    // Returning non-zero claims the message: PreTranslateChain stops, and PumpMessage neither
    // translates nor dispatches it. The base returns 0.
    virtual BOOL PreTranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL Attach(HWND hwnd);
    virtual void OnAttach();
    virtual HWND Detach();
    virtual BOOL Create(const char* className, const char* title, DWORD style, const RECT* rect, HWND parent,
                        HMENU menu, LPVOID parameter);
    virtual BOOL DestroyWindow();
    virtual void Overridable1(WPARAM, LPARAM);
    virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    virtual void Overridable2(WPARAM, LPARAM);
    virtual int Overridable3();
    virtual BOOL EndModalLoop(int result);
    virtual BOOL OnInitDialog();
    virtual void Overridable4();
    virtual void Overridable5();
    // An override that skips the base for WM_NCDESTROY leaves the object bound to a destroyed
    // handle, because the unbinding happens here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int Overridable6(WPARAM, WPARAM, LPARAM);
    virtual void Overridable7();
    virtual int Overridable8(WPARAM, WPARAM, WPARAM, LPARAM);
    // Its position is part of the slot order: moving it shifts every later virtual slot.
    virtual ~CWnd();
    virtual int Overridable9();
    virtual void Overridable10(WPARAM, WPARAM, LPARAM);
    virtual void Overridable11(WPARAM, WPARAM, LPARAM);
    virtual void Overridable12(WPARAM, WPARAM, LPARAM);
    virtual void Overridable13(WPARAM);
    virtual void Overridable14(WPARAM, WPARAM, LPARAM);
    virtual void Overridable15(WPARAM, WPARAM, LPARAM);
    virtual void Overridable16(WPARAM, WPARAM, LPARAM);
    virtual void Overridable17(WPARAM, WPARAM, LPARAM);
    virtual void Overridable18(WPARAM, WPARAM, LPARAM);
    virtual void Overridable19(WPARAM);
    virtual void Overridable20();
    virtual void Overridable21();
    virtual void Overridable22(WPARAM);

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    BOOL GetClientRect(RECT* rect) const;
    BOOL GetWindowRect(RECT* rect) const;
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL ValidateRect(const RECT* rect);
    void SetFont(HFONT font, BOOL redraw);
    HFONT GetFont();
    BOOL ShowWindow(int command);
    BOOL MoveTo(int x, int y, BOOL repaint);
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint);
    BOOL SetWindowText(const char* text);
    BOOL SetWindowTextStr(const std::string& text);
    int GetWindowText(char* buffer, int size) const;
    void GetWindowTextStr(std::string& text);
    void ScreenToClient(RECT* rect) const;
    bool IsWindow() const;
    HWND GetDlgItem(int id) const;
    int MessageBox(const char* text, const char* caption, UINT type);
    HWND GetParent() const;
    // Given back to this window when the holder ends.
    KZ::WindowDC GetDC();
    LONG_PTR SetWindowLong(int index, LONG_PTR value);
    LONG_PTR GetWindowLong(int index) const;
    BOOL CenterWindow(HWND target);

    // The bound window; null before creation and after WM_NCDESTROY or Detach.
    HWND m_hWnd;
    HWND m_hWndOwner;
    // True only for windows bound by Attach. Those get their procedure back instead of being
    // destroyed with the object.
    bool m_bAttached;
    // Cleared by EndModalLoop, which acts only while this is set and stores its result in
    // m_nModalResult.
    bool m_bModal;
    bool m_bFromTemplate;
    // The message SharedWndProc is dispatching, with time and point zeroed; m_msgPrevious is the
    // last one it finished.
    MSG m_msgCurrent;
    MSG m_msgPrevious;
    int m_nModalResult;
    // The window's procedure from before SharedWndProc replaced it; WindowProc forwards to it and
    // unbinding restores it.
    WNDPROC m_pfnSavedProc;
};

LRESULT CALLBACK SharedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PreTranslateChain(MSG* msg);
int PumpMessage();
