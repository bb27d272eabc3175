/*
 * CButton and CStatic extend CWnd: the first gets and sets the button check state, the second can
 * paint its own text in chosen colours.
 */
#pragma once
// The control classes of the window framework.

#include "uninstall/Wnd.h"

class CButton : public CWnd
{
public:
    ~CButton() override = default;
    virtual void SetCheck(int state);
    virtual int GetCheck();
};

class CStatic : public CWnd
{
public:
    CStatic();
    BOOL PreTranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    ~CStatic() override = default;
    virtual void Draw(HDC dc);

    bool m_bOwnerDraw;
    COLORREF m_crText;
    COLORREF m_crBack;
};
