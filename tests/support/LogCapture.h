#pragma once
// A "TraceDock V2" window on its own pumping thread that records every line it receives.

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CapturedLog
{
    WPARAM wParam = 0;
    ULONG_PTR dwData = 0;
    std::string bytes;        // exactly cbData bytes, terminating zero included
    std::string Text() const; // bytes up to the first zero, line feed cut
};

class LogCapture
{
public:
    explicit LogCapture(const char* title = "TraceDock V2");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLog> Records() const;
    std::vector<std::string> Lines() const; // Text() of each record
    bool Contains(const std::string& text) const;
    size_t CountStartingWith(const std::string& prefix) const; // lines that begin with prefix
    void Clear();
    HWND Window() const { return m_hwnd; }

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void ThreadMain(std::string title);

    mutable std::mutex m_lock;
    std::vector<CapturedLog> m_records;
    HWND m_hwnd = nullptr;
    HANDLE m_ready = nullptr;
    std::thread m_thread;
};
