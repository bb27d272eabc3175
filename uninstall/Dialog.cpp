/*
 * CDialog creates a window from a dialog template, found in a registered module or the program,
 * and runs its own modal loop. DoModal creates the window on first use, disables the owner, and
 * pumps messages until EndDialog clears the modal state. It then re-enables the owner and destroys
 * the window. OK and Cancel reach OnOK and OnCancel through WindowProc, and keyboard and mouse
 * input passes through IsDialogMessageA for dialog navigation.
 */
#include "uninstall/Dialog.h"

#include "uninstall/WndMap.h"

CDialog::CDialog(UINT templateId, HWND parent) : m_bCreated(false), m_nTemplateId(templateId), m_hWndParent(parent) {}

BOOL CDialog::PreTranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CWnd::PreTranslateMessage(hwnd, message, wParam, lParam, result))
        return 1;
    // Only keyboard and mouse messages in these ranges are offered to IsDialogMessageA; anything
    // else goes on to normal dispatch.
    const bool keyboard = message >= WM_KEYFIRST && message <= 0x109;
    const bool mouse = message >= WM_MOUSEFIRST && message <= 0x209;
    if (!keyboard && !mouse)
        return 0;
    MSG msg{hwnd, message, wParam, lParam, 0, {0, 0}};
    return IsDialogMessageA(m_hWnd, &msg) ? 1 : 0;
}

BOOL CDialog::Attach(HWND hwnd)
{
    BOOL result = CWnd::Attach(hwnd);
    // The owner is taken from the attached window's parent, so DoModal knows which window to
    // disable.
    m_hWndOwner = ::GetParent(m_hWnd);
    return result;
}

BOOL CDialog::OnInitDialog()
{
    return 1;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Notification code 0 is a button click or menu command; the message is still forwarded to
    // CWnd afterwards.
    if (message == WM_COMMAND && HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            OnCancel();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CDialog::DoModal(HMODULE module)
{
    if (!::IsWindow(m_hWnd)) {
        if (m_nTemplateId == 0)
            return 0;
        const char* name = MAKEINTRESOURCEA(m_nTemplateId);
        if (!module)
            module = FindResourceModule(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
        if (!CreateFromResource(module, name, m_hWndParent))
            return 0;
    }
    // A dialog already running its loop is not entered twice; the call returns 0.
    if (m_bModal)
        return 0;
    if (m_hWndOwner)
        EnableWindow(m_hWndOwner, FALSE);
    ShowWindow(SW_SHOW);
    m_bModal = true;
    for (;;) {
        const int pumped = PumpMessage();
        if (pumped == 0 || pumped == -1 || !m_bModal || !m_hWnd)
            break;
    }
    // The owner is re-enabled before the window is destroyed, so activation can go back to it.
    if (m_hWndOwner)
        EnableWindow(m_hWndOwner, TRUE);
    CWnd::DestroyWindow();
    return m_nModalResult;
}

void CDialog::OnOK()
{
    if (m_bModal)
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    if (m_bModal)
        EndDialog(IDCANCEL);
}

BOOL CDialog::CreateFromResource(HMODULE module, const char* name, HWND parent)
{
    HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (!info)
        return 0;
    HGLOBAL resource = LoadResource(module, info);
    if (!resource)
        return 0;
    // A null parent keeps the owner set earlier, for example by Attach.
    if (parent)
        m_hWndOwner = parent;
    CreateFromResourceData(resource, parent, module);
    FreeResource(resource);
    const bool created = m_hWnd != nullptr;
    if (created)
        m_bCreated = true;
    return created ? 1 : 0;
}

BOOL CDialog::CreateFromResourceData(HGLOBAL resource, HWND parent, HMODULE module)
{
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(resource));
    if (!dialogTemplate)
        return 0;
    return CreateFromTemplate(dialogTemplate, parent, 0, module);
}

BOOL CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent, int, HMODULE module)
{
    return CreateIndirect(dialogTemplate, parent, module);
}

// Points the creating-window slot at this object only for the duration of the creation call, so
// code running during creation can find it.
BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent, HMODULE module)
{
    *GetCreatingWndSlot() = this;
    m_bFromTemplate = true;
    m_hWnd = CreateDialogIndirectParamA(module, dialogTemplate, parent, SharedDlgProc, 0);
    *GetCreatingWndSlot() = nullptr;
    return m_hWnd != nullptr;
}

HMODULE CDialog::FindResourceModule(const char* name, const char* type)
{
    // Registered modules are searched from the most recently added back to the first, then the
    // program itself; null means none has the resource.
    for (CHandleList::Node* node = GetWndMap()->Modules().Tail(); node; node = node->m_pPrev) {
        auto module = reinterpret_cast<HMODULE>(node->m_key);
        if (FindResourceA(module, name, type))
            return module;
    }
    HMODULE program = GetModuleHandleA(nullptr);
    return FindResourceA(program, name, type) ? program : nullptr;
}

void CDialog::EndDialog(int result)
{
    if (m_bModal)
        EndModalLoop(result);
    ::EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK SharedDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return 0;
    CWnd* object = GetWndMap()->FindWindowObject(hwnd);
    return object ? object->OnInitDialog() : 0;
}
