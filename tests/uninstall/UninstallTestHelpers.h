#pragma once
// Helpers of the uninstaller tests: the built uninstaller's resources, child processes that
// die with their holder, and windows of another process found and read back.

#include "tests/support/TestPaths.h"
#include "tools/ProcessWindows.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace uninst_test {
// The real uninstall.exe's resources (texts, dialogs, bitmap), loaded as data.
inline HMODULE UninstallerResources()
{
    static HMODULE module = LoadLibraryExA((BinDir() + "uninstall.exe").c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return module;
}

inline bool ExpectGerman()
{
    char value[16] = {};
    GetEnvironmentVariableA("KZ_EXPECT_LANG", value, sizeof(value));
    return std::string(value) == "de";
}

// A started process that is killed when the holder goes while it still runs.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess()
    {
        if (m_info.hProcess) {
            if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_info.hProcess, 99);
            CloseHandle(m_info.hProcess);
            CloseHandle(m_info.hThread);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& commandLine, const char* folder = nullptr, DWORD flags = 0, HANDLE token = nullptr)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        if (token)
            return CreateProcessAsUserA(token, nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder,
                                        &startup, &m_info) != FALSE;
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &startup,
                              &m_info) != FALSE;
    }

    // The exit code, or 259 (still active) when the time ran out; then the process is killed.
    DWORD Wait(DWORD milliseconds)
    {
        if (WaitForSingleObject(m_info.hProcess, milliseconds) != WAIT_OBJECT_0) {
            TerminateProcess(m_info.hProcess, 99);
            WaitForSingleObject(m_info.hProcess, 5000);
            return STILL_ACTIVE;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_info.hProcess, &code);
        return code;
    }

    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Process() const { return m_info.hProcess; }
    HANDLE Thread() const { return m_info.hThread; }

private:
    PROCESS_INFORMATION m_info{};
};

using KZ::Tools::WaitForDescendant;
using KZ::Tools::WaitForProcessWindow;

inline std::wstring WindowTextW(HWND hwnd)
{
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// The text of a control of another process's dialog; message boxes keep theirs in 0xFFFF.
inline std::wstring ControlTextW(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return L"<no control>";
    wchar_t text[1024] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

inline std::wstring TextOfW(HWND control)
{
    if (!control)
        return L"<no control>";
    wchar_t text[1024] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

inline void Click(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The batch files of the uninstaller now in the temporary folder.
inline std::vector<std::string> UninstallBatches()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA((std::string(temp) + "kzu*.tmp.bat").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do
        found.push_back(std::string(temp) + data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

inline bool WaitUntilGone(const std::string& path, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (PathExists(path) && GetTickCount() - start < milliseconds)
        Sleep(100);
    return !PathExists(path);
}

// The removal batches that were not there before.
inline std::vector<std::string> NewBatches(const std::vector<std::string>& before)
{
    std::vector<std::string> after = UninstallBatches(), earlier = before;
    std::sort(after.begin(), after.end());
    std::sort(earlier.begin(), earlier.end());
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), earlier.begin(), earlier.end(), std::back_inserter(added));
    return added;
}

// The batch's temporary file, named as the batch without ".bat".
inline void DeleteBatchTemp(const std::string& batch)
{
    DeleteFileA(batch.substr(0, batch.size() - 4).c_str());
}

// Waits until every batch that was not there before has run to its last line, which
// deletes the batch itself; only then is all that the batch removes gone.
inline bool WaitForNewBatches(const std::vector<std::string>& before, DWORD milliseconds)
{
    bool ended = true;
    for (const std::string& batch : NewBatches(before)) {
        ended = WaitUntilGone(batch, milliseconds) && ended;
        DeleteBatchTemp(batch);
    }
    return ended;
}
} // namespace uninst_test
