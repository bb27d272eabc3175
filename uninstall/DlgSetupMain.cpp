/*
 * Builds the uninstall wizard frame around a dialog template. On WM_INITDIALOG it attaches the
 * buttons and header statics, fills their texts from the script, optionally adds a caption, lays
 * the header out to the frame's width and switches to the first page. OK and Cancel go to
 * OnCommand, which moves between pages or ends the dialog.
 */
#include "uninstall/DlgSetupMain.h"

#include "core/Process.h"
#include "uninstall/Uninstall.h"

// Falls back to scanning direct children by the low 16 bits of their ids, so -1 and a control
// stored as 0xFFFF both give 0xFFFF and match.
HWND FindDialogControl(HWND parent, int id)
{
    if (HWND found = GetDlgItem(parent, id))
        return found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (LOWORD(GetDlgCtrlID(child)) == LOWORD(id))
            return child;
    return nullptr;
}

namespace {
RECT ClientRectOf(const CWnd& control, const CWnd& frame)
{
    RECT rect{};
    control.GetWindowRect(&rect);
    frame.ScreenToClient(&rect);
    return rect;
}
} // namespace

CDlgSetupMain::CDlgSetupMain() : CDialog(kDialogMain, nullptr), m_hFont(nullptr), m_nPageTop(0) {}

LRESULT CDlgSetupMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitFrame();
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
        // These are handled here and not forwarded, so CDialog's OnOK and OnCancel do not run for
        // them.
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            return OnCommand(LOWORD(wParam));
        break;
    case WM_CTLCOLORSTATIC: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id == kIdTitle || id == kIdSubtitle)
            return reinterpret_cast<LRESULT>(m_hBrushWhite.Get());
        break;
    }
    case WM_DESTROY:
        g_pApp->DestroyPage();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgSetupMain::OnInitFrame()
{
    CUninstall& app = *g_pApp;
    if (!m_hBrushWhite.IsValid())
        m_hBrushWhite.Reset(CreateSolidBrush(RGB(255, 255, 255)));
    m_hFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));

    app.m_btnNext.Attach(GetDlgItem(IDOK));
    app.m_btnNext.SetWindowTextStr(app.GetText("ButtonNext"));
    app.m_btnCancel.Attach(GetDlgItem(IDCANCEL));
    app.m_btnCancel.SetWindowTextStr(app.GetText("ButtonCancel"));

    if (app.m_bShowCaption) {
        RECT client{};
        GetClientRect(&client);
        // Adding a caption changes the frame size; the client rectangle is turned into a window
        // rectangle for the new style so the client area keeps its size.
        ModifyStyle(WS_DLGFRAME, WS_CAPTION | WS_SYSMENU, SWP_FRAMECHANGED);
        AdjustWindowRect(&client, WS_CAPTION | WS_SYSMENU, FALSE);
        SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowTextStr(app.ExpandPlaceholders("<AN> Uninstall"));
    }
    // Centred after the resize so that the final size is used.
    CenterWindow(GetDesktopWindow());

    m_staticHeader.Attach(GetDlgItem(kIdHeader));
    m_staticBitmap.Attach(GetDlgItem(kIdBitmap));
    m_staticTopLine.Attach(GetDlgItem(kIdTopLine));
    m_staticBottomLine.Attach(FindDialogControl(m_hWnd, -1));
    m_staticBottomLine.SetWindowText("Kayzet Installer 2.0");
    m_staticTitle.Attach(GetDlgItem(kIdTitle));
    m_staticTitle.SetFont(m_hFont, TRUE);
    m_staticTitle.SetWindowTextStr(app.ExpandPlaceholders("<AN>"));
    m_staticSubtitle.Attach(GetDlgItem(kIdSubtitle));
    m_staticSubtitle.SetWindowTextStr(app.GetText("UninstallInfoShort"));

    LayOutHeader();

    // Goes to page 1 for an administrator, otherwise straight to page 4.
    app.changeto(IsUserAdmin() ? 1 : 4);
}

void CDlgSetupMain::LayOutHeader()
{
    RECT client{};
    GetClientRect(&client);
    const int width = client.right;

    const RECT band = ClientRectOf(m_staticHeader, *this);
    m_staticHeader.MoveWindow(0, 0, width, band.bottom, TRUE);

    const RECT bitmap = ClientRectOf(m_staticBitmap, *this);
    // Centres the bitmap vertically in the header band: a band bottom of 60 and a bitmap height of
    // 40 give y = 10.
    m_staticBitmap.MoveTo(bitmap.left, (band.bottom - (bitmap.bottom - bitmap.top)) / 2, TRUE);

    const RECT top = ClientRectOf(m_staticTopLine, *this);
    m_staticTopLine.MoveWindow(0, top.top, width, top.bottom - top.top, TRUE);
    // Pages are placed from 22 pixels below the top line.
    m_nPageTop = top.bottom + 22;

    const RECT bottom = ClientRectOf(m_staticBottomLine, *this);
    m_staticBottomLine.MoveWindow(0, bottom.top, width, bottom.bottom - bottom.top, TRUE);
}

LRESULT CDlgSetupMain::OnCommand(WORD id)
{
    CUninstall& app = *g_pApp;
    if (id == IDOK) {
        // Next moves page 1 to 3, page 3 to 4 only once m_bProgressTick is set, and ends the
        // dialog on 4; on any other page it does nothing.
        if (app.m_nPage == 1)
            app.changeto(3);
        else if (app.m_nPage == 3 && app.m_bProgressTick)
            app.changeto(4);
        else if (app.m_nPage == 4)
            EndDialog(IDOK);
        return 1;
    }
    // On the done page everything is over: closing it is the same as Done.
    if (app.m_nPage == 4) {
        EndDialog(IDOK);
        return 1;
    }
    // The timer is disarmed while the confirmation box is open and re-armed only if the user
    // declines.
    app.m_bTimerArmed = false;
    const std::string text = app.GetText("CancelInfo");
    const std::string caption = app.GetText("CancelTitle");
    if (MessageBox(text.c_str(), caption.c_str(), MB_YESNO) == IDYES)
        EndDialog(IDCANCEL);
    else
        app.m_bTimerArmed = true;
    return 1;
}
