/*
 * Creates a real top-most popup and routes its messages to one object: the class is registered
 * once, the object's pointer goes into GWLP_USERDATA, and WndProc then counts each WM_PAINT and
 * passes it to the paint handler. Pump drains this thread's queue after creation, Redraw and
 * destruction, so paints finish before pixels are read back through the window's DC.
 */
#include "tests/support/TestWindow.h"

#include "tests/support/DibCanvas.h"

namespace {

constexpr const char* kClassName = "KZTestWindow";

void RegisterOnce()
{
    // The static initialiser runs the registration once per process; every later window reuses the
    // class, and a failed registration is not retried.
    static const bool registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA; // replaced per window once it exists
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

TestWindow::TestWindow(int clientWidth, int clientHeight, PaintHandler onPaint) : m_onPaint(std::move(onPaint))
{
    RegisterOnce();
    // WS_POPUP has no frame, so the window's size is the client size.
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, "KZ test window", WS_POPUP, 0, 0,
                             clientWidth, clientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!m_hwnd)
        return;
    // The pointer is stored before the procedure is swapped, so WndProc always finds its object;
    // the messages of creation went to DefWindowProcA.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestWindow::WndProc));
    // Not activated: winex11 then leaves the window unmanaged, and destroying a managed
    // window waits 2 s for a window manager that Xvfb does not have.
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hwnd);
    Pump();
}

TestWindow::~TestWindow()
{
    if (m_hwnd) {
        // Swapping DefWindowProcA back first keeps the messages of destruction from reaching
        // WndProc while its object is being destroyed.
        SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
        DestroyWindow(m_hwnd);
        Pump();
    }
}

LRESULT CALLBACK TestWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the test decides what the client area shows
    case WM_PAINT:
        if (self) {
            ++self->m_paints;
            if (self->m_onPaint) {
                self->m_onPaint(hwnd);
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void TestWindow::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void TestWindow::Redraw()
{
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
    Pump();
}

void TestWindow::Fill(COLORREF colour)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    HDC dc = GetDC(m_hwnd);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(m_hwnd, dc);
}

COLORREF TestWindow::PixelAt(int x, int y) const
{
    HDC dc = GetDC(m_hwnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(m_hwnd, dc);
    return colour;
}

std::vector<COLORREF> TestWindow::Capture(int width, int height) const
{
    std::vector<COLORREF> pixels;
    DibCanvas canvas(width, height);
    if (!canvas.pixels)
        return pixels;
    HDC dc = GetDC(m_hwnd);
    BitBlt(canvas.dc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(m_hwnd, dc);
    GdiFlush();
    // The DIB keeps blue in the low byte and COLORREF keeps red there; e.g. the word 0x00112233
    // becomes RGB(0x11, 0x22, 0x33).
    for (int i = 0; i < width * height; ++i) {
        const uint32_t bgra = canvas.pixels[i];
        pixels.push_back(RGB(bgra >> 16 & 0xFF, bgra >> 8 & 0xFF, bgra & 0xFF));
    }
    return pixels;
}
