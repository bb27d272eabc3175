/*
 * Thin wrappers over Win32 controls: CButton passes the check state through button messages, and
 * CStatic can take over painting of a static control when m_bOwnerDraw is set, drawing its window
 * text with its own colours and font.
 */
#include "uninstall/Controls.h"

void CButton::SetCheck(int state)
{
    ::SendMessageA(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int CButton::GetCheck()
{
    return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
}

// Defaults follow the system colours for window text and button face, so an owner-drawn static
// matches plain ones until they are changed.
CStatic::CStatic() : m_bOwnerDraw(false), m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBack(GetSysColor(COLOR_BTNFACE))
{
}

BOOL CStatic::PreTranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    if (hwnd != m_hWnd)
        return 0;
    if (message == WM_ERASEBKGND)
        return 1;
    // A non-null wParam is taken as the device context to draw on; otherwise the window's own DC
    // is fetched. Validating the whole client afterwards keeps WM_PAINT from arriving again for
    // the same area.
    if (message == WM_PAINT && m_bOwnerDraw) {
        if (HDC given = reinterpret_cast<HDC>(wParam)) {
            Draw(given);
        } else {
            const KZ::WindowDC own = GetDC();
            Draw(own.Get());
        }
        RECT client{};
        GetClientRect(&client);
        ValidateRect(&client);
        return 1;
    }
    return 0;
}

void CStatic::Draw(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    std::string text;
    GetWindowTextStr(text);
    UINT format = DT_WORDBREAK;
    if ((GetStyle() & SS_TYPEMASK) == SS_CENTER)
        format |= DT_CENTER;
    const KZ::Selection withFont(dc, GetFont());
    SetTextColor(dc, m_crText);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, m_crBack);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
}
