/*
 * Builds paths beside the running program and formats texts into function-local static buffers.
 * Each MakeModulePath form formats the name with FormatName, then joins it to a folder that its
 * own ModulePathState finds once through ModuleFolder. The pointer forms copy the joined path
 * through ComposeFixed into a fixed result buffer, which is left empty when the path would not
 * fit. GetTimeStamp and FillBytes stand alone.
 */
#include "core/ModuleUtil.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// The narrow name buffer holds 2,999 bytes plus the terminator and the wide one 257 units; 260
// matches MAX_PATH, so a composed path holds at most 259 characters.
constexpr size_t kNameBufferSize = 3000;
constexpr size_t kWideNameBufferSize = 258;
constexpr size_t kPathBufferSize = 260;

template <class Char>
Char FoldUpper(Char c)
{
    return (c >= Char('a') && c <= Char('z')) ? Char(c - Char('a') + Char('A')) : c;
}

template <class Char>
void CutToLastBackslash(std::basic_string<Char>& s)
{
    // Keeps the text up to and including its last backslash; a text without any backslash becomes
    // empty.
    while (!s.empty() && s.back() != Char('\\'))
        s.pop_back();
}

// True when the last folder of a text that ends in a backslash ends in `name`.
template <class Char>
bool LastFolderEndsWith(const std::basic_string<Char>& s, const char* name)
{
    const size_t k = std::strlen(name);
    if (s.size() < k + 1 || s.back() != Char('\\'))
        return false;
    // start is where the name would begin just before the trailing backslash: for
    // "C:\Game\Release\" (16 characters) and RELEASE it is 16 - 1 - 7 = 8, the 'R'. A folder that
    // only ends in the name, such as "PreRelease", matches too.
    const size_t start = s.size() - 1 - k;
    for (size_t i = 0; i < k; ++i) {
        if (FoldUpper(s[start + i]) != Char(name[i]))
            return false;
    }
    return true;
}

// The program's folder with its trailing backslash, build folders left out.
template <class Char>
std::basic_string<Char> ModuleFolder()
{
    Char module[kPathBufferSize] = {};
    DWORD n;
    if constexpr (sizeof(Char) == 1)
        n = GetModuleFileNameA(nullptr, module, kPathBufferSize);
    else
        n = GetModuleFileNameW(nullptr, module, kPathBufferSize);
    // A result of 260 means the name was cut; the length is capped at 259 so the copy stays inside
    // the buffer.
    std::basic_string<Char> folder(module, n < kPathBufferSize ? n : kPathBufferSize - 1);
    // "C:\Game\Release\a.exe" becomes "C:\Game\Release\", and the loop below drops the backslash
    // and cuts again to "C:\Game\".
    CutToLastBackslash(folder);
    // RELEASE first: a DEBUG folder that holds a RELEASE folder loses both.
    for (const char* build : {"RELEASE", "DEBUG"}) {
        if (LastFolderEndsWith(folder, build)) {
            folder.pop_back();
            CutToLastBackslash(folder);
        }
    }
    return folder;
}

// Formats into a fixed buffer; false when the text does not fit whole.
KZ_PRINTF_FORMAT(3, 0) bool FormatName(char* buffer, size_t size, const char* format, va_list args);
bool FormatName(char* buffer, size_t size, const char* format, va_list args)
{
    int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    // n is the full length the text would need, so a value of size or more means it was cut and a
    // negative one means formatting failed.
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool FormatName(wchar_t* buffer, size_t size, const wchar_t* format, va_list args)
{
    int n = std::vswprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    return n >= 0 && static_cast<size_t>(n) < size;
}

template <class Char>
struct ModulePathState
{
    std::basic_string<Char> folder;
    bool computed = false;

    const std::basic_string<Char>& Folder()
    {
        // Computed on first use; each MakeModulePath overload has its own instance, so each form
        // looks up the folder once.
        if (!computed) {
            folder = ModuleFolder<Char>();
            computed = true;
        }
        return folder;
    }
};

// Folder + name into the fixed result buffer; empty when it does not fit whole.
template <class Char>
const Char* ComposeFixed(ModulePathState<Char>& state, const Char* name, Char (&result)[kPathBufferSize])
{
    std::basic_string<Char> path = state.Folder() + name;
    if (path.size() >= kPathBufferSize) {
        result[0] = 0;
        return result;
    }
    std::copy(path.begin(), path.end(), result);
    result[path.size()] = 0;
    return result;
}

} // namespace

const char* MakeModulePath(const char* format, ...)
{
    static char s_name[kNameBufferSize];
    static char s_result[kPathBufferSize];
    static ModulePathState<char> s_state;
    va_list args;
    va_start(args, format);
    bool whole = FormatName(s_name, sizeof(s_name), format, args);
    va_end(args);
    if (!whole) {
        s_result[0] = 0;
        return s_result;
    }
    return ComposeFixed(s_state, s_name, s_result);
}

const wchar_t* MakeModulePath(const wchar_t* format, ...)
{
    static wchar_t s_name[kWideNameBufferSize];
    static wchar_t s_result[kPathBufferSize];
    static ModulePathState<wchar_t> s_state;
    va_list args;
    va_start(args, format);
    bool whole = FormatName(s_name, kWideNameBufferSize, format, args);
    va_end(args);
    if (!whole) {
        s_result[0] = 0;
        return s_result;
    }
    return ComposeFixed(s_state, s_name, s_result);
}

std::string MakeModulePath(ModulePathString, const char* format, ...)
{
    static char s_name[kNameBufferSize];
    static ModulePathState<char> s_state;
    va_list args;
    va_start(args, format);
    bool whole = FormatName(s_name, sizeof(s_name), format, args);
    va_end(args);
    if (!whole)
        return std::string();
    // Unlike the pointer forms, the joined path has no length limit here; only the name is
    // bounded.
    return s_state.Folder() + s_name;
}

const char* FormatToStatic(const char* format, ...)
{
    static char s_text[kNameBufferSize];
    va_list args;
    va_start(args, format);
    // The result is ignored: a cut text is kept, since FormatName still terminates it.
    FormatName(s_text, sizeof(s_text), format, args);
    va_end(args);
    return s_text;
}

const char* GetTimeStamp()
{
    static char s_stamp[26];
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Each field is reduced to its width, so the text is 1 + 2+1+2+1+4 + 1 + 2+1+2+1+2+1+3 + 1 =
    // 25 characters, which with its terminator fills the 26-byte buffer exactly.
    std::snprintf(s_stamp, sizeof(s_stamp), "<%02u.%02u.%04u-%02u:%02u:%02u:%03u>", now.wDay % 100u, now.wMonth % 100u,
                  now.wYear % 10000u, now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u,
                  now.wMilliseconds % 1000u);
    return s_stamp;
}

void FillBytes(void* dest, size_t count, int value)
{
    // With count 0 memset is not called and dest is not used.
    if (count > 0)
        std::memset(dest, value & 0xFF, count);
}
