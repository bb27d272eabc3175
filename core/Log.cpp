#include "core/Log.h"

#include <cstdarg>
#include <cstdio>

LogSettings& GetLogSettings()
{
    // Never destroyed: static destructors and atexit handlers that run late still log.
    static LogSettings* settings = new LogSettings();
    return *settings;
}

bool LogMessage(const char* format, ...)
{
    const LogSettings& settings = GetLogSettings();
    if ((settings.m_flags & 8) == 0)
        return false;

    // A buffer per call keeps two logging threads apart; vsnprintf cuts what does not fit.
    char buffer[kLogBufferSize];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';

    std::string line(buffer);
    line += '\n';
    return SendLogText(line, 0, kLogWindowName, nullptr);
}

bool SendLogText(const std::string& text, WPARAM wParam, const char* windowName, const char* className)
{
    if (!windowName)
        return false;
    HWND viewer = FindWindowA(className, windowName);
    if (!viewer)
        return false;

    std::string data = GetLogSettings().m_prefix + text;
    COPYDATASTRUCT record;
    record.dwData = 0;
    record.cbData = static_cast<DWORD>(data.size() + 1);
    record.lpData = const_cast<char*>(data.c_str());
    SendMessageA(viewer, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&record));
    return true;
}
