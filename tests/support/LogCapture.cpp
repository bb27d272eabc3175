/*
 * Receives WM_COPYDATA messages on a hidden window owned by a thread of its own, and keeps each
 * message as a record. The constructor starts that thread and waits up to ten seconds for it to
 * create the window and store this object in the window's user data. WndProc then appends each
 * message's bytes under m_lock, so Records, Lines, Contains and CountStartingWith can read copies
 * from any thread. The destructor posts WM_CLOSE, whose DestroyWindow and PostQuitMessage end the
 * pump, and then joins the thread.
 */
#include "tests/support/LogCapture.h"

#include <algorithm>

std::string CapturedLog::Text() const
{
    // When there is no zero byte, find returns npos and substr keeps the whole buffer; only one
    // trailing line feed goes, so "ab\n\0" gives "ab".
    std::string text = bytes.substr(0, bytes.find('\0'));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

LogCapture::LogCapture(const char* title)
{
    // The event is manual-reset, so one SetEvent releases the wait whether the thread gets there
    // before or after the wait starts.
    m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread(&LogCapture::ThreadMain, this, std::string(title));
    // If window creation failed, m_hwnd stays null and the destructor only joins the thread, which
    // has already returned.
    WaitForSingleObject(m_ready, 10000);
}

LogCapture::~LogCapture()
{
    if (m_hwnd)
        PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
    if (m_thread.joinable())
        m_thread.join();
    CloseHandle(m_ready);
}

void LogCapture::ThreadMain(std::string title)
{
    static const char* kClass = "KZTestLogCapture";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &LogCapture::WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc); // a second capture in the same process finds it registered

    m_hwnd =
        CreateWindowExA(0, kClass, title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    // WndProc finds the capture through this pointer; a message that arrives before it is set sees
    // null and records nothing.
    if (m_hwnd)
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(m_ready);
    if (!m_hwnd)
        return;

    MSG msg;
    // GetMessageA returns 0 after PostQuitMessage and -1 on error; either one ends the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK LogCapture::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<LogCapture*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COPYDATA:
        if (self) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            CapturedLog record;
            record.wParam = wParam;
            record.dwData = cds->dwData;
            // A null pointer or a zero size leaves bytes empty, so Text() of that record is empty.
            if (cds->lpData && cds->cbData)
                record.bytes.assign(static_cast<const char*>(cds->lpData), cds->cbData);
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_records.push_back(std::move(record));
        }
        // TRUE is returned even when no capture is attached yet.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

std::vector<CapturedLog> LogCapture::Records() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so callers iterate without holding the lock while new records keep arriving.
    return m_records;
}

std::vector<std::string> LogCapture::Lines() const
{
    std::vector<std::string> lines;
    for (const CapturedLog& record : Records())
        lines.push_back(record.Text());
    return lines;
}

bool LogCapture::Contains(const std::string& text) const
{
    std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.clear();
}

size_t LogCapture::CountStartingWith(const std::string& prefix) const
{
    size_t n = 0;
    // When the line is shorter than prefix, compare looks only at the shorter tail, so it does not
    // match; an empty prefix counts every line.
    for (const std::string& line : Lines())
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}
