#pragma once
// Debug log sink: printf-style lines sent to the "TraceDock V2" viewer window.

#include <windows.h>

#include <cstdint>
#include <string>

#ifdef __MINGW_PRINTF_FORMAT
#define KZ_PRINTF_FORMAT(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#else
#define KZ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

struct LogSettings
{
    int32_t m_flags = 11; // bit of value 8 switches logging on
    std::string m_prefix; // put in front of every line sent
};

// Constructed on first use and kept until exit, so destructors that log at exit still work.
LogSettings& GetLogSettings();

// Formats into a per-call buffer of 25,000 bytes (longer messages are cut), appends "\n"
// and sends the line to the viewer. False when logging is off or no viewer exists.
bool LogMessage(const char* format, ...) KZ_PRINTF_FORMAT(1, 2);

bool SendLogText(const std::string& text, WPARAM wParam, const char* windowName, const char* className);

constexpr size_t kLogBufferSize = 25000;
constexpr const char* kLogWindowName = "TraceDock V2";
