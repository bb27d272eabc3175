// Stand-alone "TraceDock V2" window: prints every log line it receives to standard output,
// so a person can watch a run's log. Ends on Ctrl-C or when its window is closed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds->lpData && cds->cbData) {
            std::string text(static_cast<const char*>(cds->lpData), cds->cbData);
            text = text.substr(0, text.find('\0'));
            fwrite(text.data(), 1, text.size(), stdout);
            if (text.empty() || text.back() != '\n')
                fputc('\n', stdout);
            fflush(stdout);
        }
        return TRUE;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int main()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KZTraceDockViewer";
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "TraceDock V2", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
