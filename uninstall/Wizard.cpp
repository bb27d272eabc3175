/*
 * Drives the uninstaller's wizard. Run initialises the application and shows the modal main
 * dialog; when the dialog closes with IDOK and a batch path was recorded, it starts the
 * self-deleting batch. Pages are child dialogs placed inside the main dialog: changeto maps page
 * numbers 1, 3 and 4 to the info, progress and done templates, and each static callback forwards
 * to the matching virtual method of g_pApp. The progress page arms a one-shot timer. Its first
 * tick sends IDOK to the frame so the done page appears, then runs the removal pass, logs the
 * errors, and either writes the batch or puts the failure text on the done page.
 */
#include "core/Log.h"
#include "core/Process.h"
#include "uninstall/Uninstall.h"

// Returns -1 when InitInstance fails and 0 otherwise. The batch is started only after DoModal has
// returned, never while the dialog is up.
int CUninstall::Run()
{
    m_hInstance = GetModuleHandleA(nullptr);
    LogMessage("for initinstance");
    if (!InitInstance()) {
        LogMessage("InitInstance failed");
        return -1;
    }
    if (m_dlgMain.DoModal(nullptr) == IDOK && !m_strBatchPath.empty())
        StartSelfDeleteBatch();
    return 0;
}

// Any other number, 2 for instance, leaves no page shown: the old page is destroyed first and no
// branch creates a new one, yet m_nPage still takes the number.
void CUninstall::changeto(int page)
{
    LogMessage("changeto called %d", page);
    DestroyPage();
    m_nPage = page;
    if (page == 1)
        CreatePage(kPageInfo, InfoPageDlgProc);
    else if (page == 3)
        CreatePage(kPageProgress, ProgressPageDlgProc);
    else if (page == 4)
        CreatePage(kPageDone, DonePageDlgProc);
}

void CUninstall::CreatePage(UINT templateId, DLGPROC procedure)
{
    DestroyPage();
    // Pages sit 20 pixels from the left at the frame's m_nPageTop and keep their template size.
    // CreatePage destroys any previous page itself, so a direct call never leaves two pages.
    m_hWndPage = CreateDialogParamA(m_hInstance, MAKEINTRESOURCEA(templateId), m_dlgMain.m_hWnd, procedure, 0);
    ::SetWindowPos(m_hWndPage, m_dlgMain.m_hWnd, 20, m_dlgMain.m_nPageTop, 0, 0,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOSIZE);
}

void CUninstall::DestroyPage()
{
    if (m_hWndPage)
        DestroyWindow(m_hWndPage);
    m_hWndPage = nullptr;
}

INT_PTR CUninstall::InfoPageProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        m_btnNext.SetWindowTextStr(GetText("ButtonNext"));
        m_btnCancel.SetWindowTextStr(GetText("ButtonCancel"));
        m_staticInfo.Attach(GetDlgItem(hwnd, kIdInfoText));
        m_staticInfo.SetWindowTextStr(GetText("UninstallInfo"));
    }
    return 0;
}

INT_PTR CUninstall::ProgressPageProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // Hidden is not enough: a hidden default button still takes Enter.
        m_btnNext.ShowWindow(SW_HIDE);
        ::EnableWindow(m_btnNext.m_hWnd, FALSE);
        m_staticProgress.Attach(FindDialogControl(hwnd, kIdProgressUpper));
        m_staticProgress.SetWindowTextStr(GetText("ProgressInfo"));
        m_staticProgress.Attach(GetDlgItem(hwnd, kIdProgressLower));
        m_staticProgress.SetWindowTextStr(GetText("ProgressDeleteFiles"));
        m_bTimerArmed = true;
        // Timer id 1 fires only once in effect: the first tick kills it before anything else runs.
        SetTimer(hwnd, 1, 50, nullptr);
    } else if (message == WM_TIMER && m_bTimerArmed) {
        KillTimer(hwnd, 1);
        // The frame switches to the done page now; this page is gone after the call.
        m_bProgressTick = true;
        // SendMessage, not PostMessage: the switch to the done page completes before RemoveAll
        // starts, and m_bProgressTick is true only for the span of this call.
        SendMessageA(m_dlgMain.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        m_bProgressTick = false;
        LogMessage("calling uninstall");
        // The done page's WM_INITDIALOG has run inside the SendMessage above, so m_staticDone is
        // attached here and the failure text below overwrites the done text.
        m_bRemovalSucceeded = RemoveAll();
        for (const std::string& error : m_listErrors)
            LogMessage("Error occurred: %s", error.c_str());
        if (m_bRemovalSucceeded) {
            if (!WriteSelfDeleteBatch())
                LogMessage("CUninstall::ProgressPageProc  No batch written");
        } else {
            // The record and the uninstaller stay for another try, so no batch either.
            m_staticDone.SetWindowTextStr(GetText("ResultFailed"));
        }
    }
    return 0;
}

INT_PTR CUninstall::DonePageProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        m_btnCancel.ShowWindow(SW_HIDE);
        RECT cancel{};
        m_btnCancel.GetWindowRect(&cancel);
        m_dlgMain.ScreenToClient(&cancel);
        // Next takes Cancel's place. Cancel's screen rectangle is converted to frame client
        // coordinates, and Next keeps its own size at that corner.
        m_btnNext.MoveTo(cancel.left, cancel.top, TRUE);
        ::EnableWindow(m_btnNext.m_hWnd, TRUE);
        m_btnNext.ShowWindow(SW_SHOW);
        m_btnNext.SetWindowTextStr(GetText("ButtonDone"));
        m_staticDone.Attach(GetDlgItem(hwnd, kIdDoneText));
        // The text depends on IsUserAdmin when the page opens, not on the removal's outcome; a
        // failed removal replaces it afterwards from ProgressPageProc.
        m_staticDone.SetWindowTextStr(GetText(IsUserAdmin() ? "UninstallDone" : "ErrorNotAdmin"));
    }
    return 0;
}

// All three callbacks need g_pApp set before any page is created. Each passes every message on and
// returns the member's result, which is 0 for every message.
INT_PTR CALLBACK InfoPageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_pApp->InfoPageProc(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK ProgressPageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_pApp->ProgressPageProc(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK DonePageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_pApp->DonePageProc(hwnd, message, wParam, lParam);
}
