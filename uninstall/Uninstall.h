#pragma once
// The uninstaller's application object: texts from the Lua script in the resources, the
// removal record deinst.log, the removal pass and the self-deleting batch file.

#include "core/FileStream.h"
#include "core/Handles.h"
#include "core/RemovalRecord.h"
#include "uninstall/Controls.h"
#include "uninstall/DlgSetupMain.h"
#include "uninstall/Lua4.h"

#include <windows.h>

#include <list>
#include <string>

constexpr const char* kUninstallerName = "uninstall.exe";

// The installation folder from the program's own path: the path less the length of
// "uninstall.exe", whatever the file is called. False when the path filled the buffer
// (it may be cut) or could not be read.
[[nodiscard]] bool DestinationFromModulePath(const char* path, DWORD length, DWORD bufferSize,
                                             std::string& destination);

class CUninstall
{
public:
    CUninstall();

    virtual bool InitInstance();
    virtual void ExitInstance();
    virtual int Run();
    virtual LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR InfoPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR ProgressPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR DonePageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CUninstall();

    CUninstall(const CUninstall&) = delete;
    CUninstall& operator=(const CUninstall&) = delete;

    [[nodiscard]] bool LoadText();
    std::string GetText(const char* key);
    std::string ExpandPlaceholders(const std::string& text) const;
    // Steps of the start-up after the folders are known: reads deinst.log into m_listLines.
    [[nodiscard]] bool ReadRecord();

    void changeto(int page);
    void CreatePage(UINT templateId, DLGPROC procedure);
    void DestroyPage();

    [[nodiscard]] bool RemoveAll();
    // mayBeGone: a file that is not there is no failure.
    bool DeleteFileLogged(const std::string& path, bool mayBeGone = false);
    void EmptyFolder(const std::string& folder);
    void UnregisterGameEntry(const std::string& value);
    [[nodiscard]] bool ReleasePathReference(const std::string& folder);
    [[nodiscard]] bool WriteSelfDeleteBatch();
    // Starts the batch hidden and lets go of the file it kept locked until then.
    void StartSelfDeleteBatch();

    HWND m_hWndMain;
    HWND m_hWndPage;
    HINSTANCE m_hInstance;
    CDlgSetupMain m_dlgMain;
    CButton m_btnNext;
    CButton m_btnCancel;
    CStatic m_staticInfo;
    CStatic m_staticDone;
    CStatic m_staticProgress;
    int m_nPage;
    std::string m_strDestination;
    std::string m_strWindowsDir;
    std::string m_strAppName;
    std::string m_strCompany;
    std::list<std::string> m_listErrors;
    std::list<std::string> m_listLines;
    bool m_bTimerArmed;
    bool m_bShowCaption;
    KZ::IO::FileStream m_fileDeinstLog;
    Lua4::State* m_pLua;
    std::string m_strBatchPath;
    // Created exclusively and held without write or delete sharing until the batch starts,
    // so nobody can change what the elevated batch will run.
    KZ::FileHandle m_hBatchFile;
    // False when the removal pass stopped early: the done page then reports the failure.
    bool m_bRemovalSucceeded;
    // Set only while the progress page's own tick moves on to the done page: no other Next
    // (a second Enter queued behind the first) may leave the progress page before the removal.
    bool m_bProgressTick;
};

extern CUninstall* g_pApp;

INT_PTR CALLBACK InfoPageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProgressPageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DonePageDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
