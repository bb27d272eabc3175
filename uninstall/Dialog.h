/*
 * CDialog builds a window from a dialog template resource or an in-memory template and can run it
 * modally; SharedDlgProc only forwards WM_INITDIALOG to the object found for the window.
 */
#pragma once
// CDialog: a window from a dialog template with its own modal loop.

#include "uninstall/Wnd.h"

class CDialog : public CWnd
{
public:
    CDialog(UINT templateId, HWND parent);

    BOOL PreTranslateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL Attach(HWND hwnd) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int DoModal(HMODULE module);
    virtual void OnOK();
    virtual void OnCancel();

    BOOL CreateFromResource(HMODULE module, const char* name, HWND parent);
    BOOL CreateFromResourceData(HGLOBAL resource, HWND parent, HMODULE module);
    BOOL CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent, int ignored, HMODULE module);
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent, HMODULE module);
    HMODULE FindResourceModule(const char* name, const char* type);
    void EndDialog(int result);

    // Set only after CreateFromResource produced a window.
    bool m_bCreated;
    // Zero leaves DoModal with nothing to create, so it returns 0.
    UINT m_nTemplateId;
    HWND m_hWndParent;
};

INT_PTR CALLBACK SharedDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
