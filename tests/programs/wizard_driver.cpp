// Drives a running uninstaller's wizard page by page for screenshots: prints the frame's
// screen rectangle for each page and waits for a line on standard input before it moves on.
// The progress page is held on screen by the cancel question, which is moved out of sight.
//
// usage: wizard_driver UNINSTALL_EXE
// prints: "<page> <x> <y> <width> <height>" for info, progress and done, then "exit <code>"

#include "tools/ProcessWindows.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
using KZ::Tools::WaitForDescendant;
using KZ::Tools::WaitForProcessWindow;

HWND WaitDialog(DWORD pid, HWND except)
{
    return WaitForProcessWindow(pid, "#32770", 20000, except);
}

bool WaitControl(HWND root, int id)
{
    return WaitForDescendant(root, id, 20000) != nullptr;
}

void Report(const char* page, HWND frame)
{
    Sleep(700); // let the page paint
    RECT rect{};
    GetWindowRect(frame, &rect);
    printf("%s %ld %ld %ld %ld\n", page, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fflush(stdout);
    char line[64];
    if (!fgets(line, sizeof(line), stdin))
        return;
}

int Fail(const char* what, HANDLE process)
{
    printf("error %s\n", what);
    fflush(stdout);
    TerminateProcess(process, 99);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::string exe = argv[1];
    std::string folder = exe.substr(0, exe.find_last_of('\\') + 1);
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
        return 2;

    HWND frame = WaitDialog(info.dwProcessId, nullptr);
    if (!frame || !WaitControl(frame, 1014))
        return Fail("no info page", info.hProcess);
    Report("info", frame);

    // Both clicks are queued before the page's first timer tick, so the question holds the
    // progress page until it is answered.
    PostMessageA(GetDlgItem(frame, IDOK), BM_CLICK, 0, 0);
    PostMessageA(GetDlgItem(frame, IDCANCEL), BM_CLICK, 0, 0);
    HWND question = WaitDialog(info.dwProcessId, frame);
    if (!question || !WaitControl(frame, 65535))
        return Fail("no progress page", info.hProcess);
    SetWindowPos(question, nullptr, -3000, -3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Report("progress", frame);

    PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
    if (!WaitControl(frame, 1019))
        return Fail("no done page", info.hProcess);
    Report("done", frame);

    PostMessageA(GetDlgItem(frame, IDOK), BM_CLICK, 0, 0);
    DWORD code = 99;
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 99);
    GetExitCodeProcess(info.hProcess, &code);
    printf("exit %ld\n", static_cast<long>(code));
    fflush(stdout);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
}
