#pragma once
// Windows of another process, found by enumeration: shared by the test front-end, the
// wizard driver and the suites that drive the uninstaller.

#include <windows.h>

#include <cstring>

namespace KZ::Tools {

struct ProcessWindowQuery
{
    DWORD pid;
    const char* className;
    bool visibleOnly;
    HWND except;
    HWND found;
};

inline BOOL CALLBACK MatchProcessWindow(HWND hwnd, LPARAM lParam)
{
    auto* query = reinterpret_cast<ProcessWindowQuery*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (pid == query->pid && hwnd != query->except && (!query->visibleOnly || IsWindowVisible(hwnd)) &&
        std::strcmp(name, query->className) == 0) {
        query->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A top-level window of the process with that class, other than except; hidden ones too
// unless visibleOnly.
inline HWND FindProcessWindow(DWORD pid, const char* className, bool visibleOnly, HWND except = nullptr)
{
    ProcessWindowQuery query{pid, className, visibleOnly, except, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// A visible top-level window of the process with that class, polled until the time-out.
inline HWND WaitForProcessWindow(DWORD pid, const char* className, DWORD milliseconds, HWND except = nullptr)
{
    const DWORD start = GetTickCount();
    do {
        if (HWND found = FindProcessWindow(pid, className, true, except))
            return found;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

struct DescendantQuery
{
    int id;
    HWND found;
};

inline BOOL CALLBACK MatchDescendant(HWND hwnd, LPARAM lParam)
{
    auto* query = reinterpret_cast<DescendantQuery*>(lParam);
    if (LOWORD(GetDlgCtrlID(hwnd)) == LOWORD(query->id) && IsWindowVisible(hwnd)) {
        query->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible control anywhere below the window (pages are child dialogs of the frame),
// polled until the time-out.
inline HWND WaitForDescendant(HWND root, int id, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        DescendantQuery query{id, nullptr};
        EnumChildWindows(root, MatchDescendant, reinterpret_cast<LPARAM>(&query));
        if (query.found)
            return query.found;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

} // namespace KZ::Tools
