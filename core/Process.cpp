/*
 * Starts child processes and waits for them while pumping window messages, and reads version data
 * from files, resources, the registry and the running system. CreateFromCommandLine splits the
 * executable out of the command line, uses its folder as the working folder and fills a
 * ProcessHandles pair that StartProcess drops and RunProcessAndWait polls. Versions share the
 * packed layout of PackVersion, one 16-bit part per field with the major part on top, which
 * GetDirectXVersion builds from file version words and checks row by row against kDirectXChecks.
 */
#include "core/Process.h"

#include "core/Handles.h"
#include "core/MemoryStream.h"
#include "core/Registry.h"
#include "core/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <vector>

std::string CommandLineExecutable(const std::string& commandLine)
{
    // A quoted executable runs to the next quote, or to the end when none follows: "\"C:\Tools
    // Dir\x.exe\" -a" gives "C:\Tools Dir\x.exe"; an unquoted one runs to the first blank.
    if (!commandLine.empty() && commandLine[0] == '"') {
        const size_t end = commandLine.find('"', 1);
        return commandLine.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    const size_t blank = commandLine.find(' ');
    return blank == std::string::npos ? commandLine : commandLine.substr(0, blank);
}

std::string ExecutableWorkingFolder(const std::string& executable)
{
    // Only backslashes split; without one there is no folder.
    const size_t slash = executable.rfind('\\');
    if (slash == std::string::npos)
        return std::string();
    std::string folder = executable.substr(0, slash);
    // A drive alone gets its backslash back, so "C:\x.exe" gives "C:\" rather than the
    // drive-relative "C:".
    if (folder.size() == 2)
        folder += '\\';
    return folder;
}

namespace {

// The thread handle goes first, then the process handle.
struct ProcessHandles
{
    KZ::Handle process;
    KZ::Handle thread;
};

bool CreateFromCommandLine(const char* commandLine, int show, DWORD flags, ProcessHandles& process)
{
    if (!commandLine)
        return false;
    const std::string executable = CommandLineExecutable(commandLine);
    const std::string folder = ExecutableWorkingFolder(executable);
    // CreateProcessA may write into its command-line buffer, so the text is copied with its
    // terminator.
    std::vector<char> writable(commandLine, commandLine + std::strlen(commandLine) + 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    // An empty folder text makes CreateProcessA fail (ERROR_DIRECTORY): no folder means the caller's.
    PROCESS_INFORMATION info = {};
    // The executable split out above goes in as the application name, and the full text,
    // executable included, as the command line.
    const bool created = CreateProcessA(executable.c_str(), writable.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &info) != FALSE;
    // Both handles are taken over whatever CreateProcessA returned.
    process.process.Reset(info.hProcess);
    process.thread.Reset(info.hThread);
    return created;
}

bool HasEnded(HANDLE process, DWORD& exitCode)
{
    // A child may itself exit with 259, so the handle decides, not the code.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    // An exit code that cannot be read is reported as kStillActive.
    if (!GetExitCodeProcess(process, &exitCode))
        exitCode = kStillActive;
    return ended;
}

} // namespace

bool StartProcess(const char* commandLine, int show)
{
    ProcessHandles process;
    // No creation flags; the handles are dropped on return, so the caller learns only whether the
    // process started.
    return CreateFromCommandLine(commandLine, show, 0, process);
}

bool RunProcessAndWait(const char* commandLine, DWORD* exitCode, int show)
{
    ProcessHandles process;
    // The child gets its own console and its own process group.
    if (!CreateFromCommandLine(commandLine, show, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, process))
        return false;
    DWORD code = kStillActive;
    bool ended = false;
    while (!ended) {
        // Polls every 20 ms and handles at most one message per round.
        Sleep(20);
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessageA(&msg, nullptr, 0, 0);
            HWND parent = msg.hwnd ? GetParent(msg.hwnd) : nullptr;
            // A message for a child window goes to its parent's dialog handling first; one handled
            // there is not dispatched again.
            if (parent && IsDialogMessageA(parent, &msg))
                continue;
            // A session that is ending stops the wait without reading the exit code; the code
            // stays kStillActive and the function still returns true.
            if (msg.message == WM_ENDSESSION && msg.wParam != 0) {
                code = kStillActive;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ended = HasEnded(process.process.Get(), code);
    }
    if (exitCode)
        *exitCode = code;
    // True means the process was started, not that it ended.
    return true;
}

bool WaitPumpingMessages(unsigned milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap; 0
        // milliseconds returns true at once.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            return true;
        // Wakes on any input or when the remaining time runs out; a timeout goes round the loop
        // and returns at the elapsed check.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT) != WAIT_OBJECT_0)
            continue;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // WM_QUIT is posted again so the caller's own loop still sees it, and the wait
                // reports false.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            // Message-filter hooks see each message first; one they handle is not dispatched.
            if (!CallMsgFilterA(&msg, -1)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
}

uint64_t PackVersion(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // Each part keeps its low 16 bits: PackVersion(4, 8, 1, 881) equals V(4, 8, 1, 881) below, a
    // in the top 16 bits and d in the bottom.
    const uint64_t high = (uint64_t(a & 0xFFFF) << 16) | (b & 0xFFFF);
    const uint64_t low = (uint64_t(c & 0xFFFF) << 16) | (d & 0xFFFF);
    return high << 32 | low;
}

int CompareVersion(uint64_t x, uint64_t y)
{
    return x > y ? 1 : (x < y ? -1 : 0);
}

HRESULT GetFileVersion(const char* path, uint32_t* words)
{
    if (!path || !words)
        return E_INVALIDARG;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return E_FAIL;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data()))
        return E_FAIL;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueA takes a non-const text, hence the writable array; "\" selects the fixed-size
    // block.
    char root[] = "\\";
    if (!VerQueryValueA(data.data(), root, reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return E_FAIL;
    // words[1] holds major and minor and words[0] build and revision, each as two 16-bit halves,
    // so (words[1] << 32) | words[0] matches PackVersion.
    words[1] = fixed->dwFileVersionMS;
    words[0] = fixed->dwFileVersionLS;
    return S_OK;
}

int GetIEVersion()
{
    static const char kKey[] = "SOFTWARE\\Microsoft\\Internet Explorer";
    char value[kRegTextBufferSize];
    if (RegReadString(HKEY_LOCAL_MACHINE, kKey, "Version", value))
        return ParseInt(value, 10);
    // Only without a Version value is IVer read and mapped: 100 gives 1, 101 and 102 give 2, 103
    // gives 3, anything else 0.
    if (!RegReadString(HKEY_LOCAL_MACHINE, kKey, "IVer", value) || value[0] == '\0')
        return 0;
    switch (StringToInt(value, 10)) {
    case 100:
        return 1;
    case 101:
    case 102:
        return 2;
    case 103:
        return 3;
    default:
        return 0;
    }
}

namespace {

struct DirectXCheck
{
    const char* file;
    uint64_t minimum;     // any major version at or above it passes, unless gated
    uint64_t minimumFor5; // major 5 at or above it passes; 0 = not asked
    bool gated;           // only major 4 at or above `minimum` (and major 5 as above) pass
    // The code reported when this row is the last one to pass.
    int result;
};

constexpr uint64_t V(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // Unlike PackVersion the parts are not masked; every row uses parts below 65,536.
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | d;
}

// In this order; the last check that passes decides.
const DirectXCheck kDirectXChecks[] = {
    {"ddraw.dll", V(4, 2, 0, 95), 0, false, 0x100},
    {"ddraw.dll", V(4, 3, 0, 1096), 0, false, 0x200},
    {"ddraw.dll", V(4, 4, 0, 68), 0, false, 0x300},
    {"d3drg8x.dll", V(4, 4, 0, 70), 0, false, 0x301},
    {"ddraw.dll", V(4, 5, 0, 155), 0, false, 0x500},
    {"ddraw.dll", V(4, 6, 0, 318), 0, false, 0x600},
    {"ddraw.dll", V(4, 6, 0, 436), 0, false, 0x601},
    {"dplayx.dll", V(4, 6, 3, 518), 0, false, 0x602},
    {"ddraw.dll", V(4, 7, 0, 700), V(5, 0, 2180, 1), false, 0x700},
    {"dinput.dll", V(4, 7, 0, 716), 0, false, 0x701},
    {"ddraw.dll", V(4, 8, 0, 400), V(5, 1, 2258, 400), true, 0x800},
    {"d3d8.dll", V(4, 8, 1, 881), V(5, 1, 2600, 881), true, 0x801},
    {"d3d8.dll", V(4, 8, 1, 901), V(5, 1, 2600, 901), true, 0x802},
    {"mpg2splt.ax", V(6, 3, 1, 885), 0, false, 0x803},
    {"dpnet.dll", V(4, 9, 0, 134), V(5, 2, 3677, 134), true, 0x804},
    {"d3d9.dll", 0, 0, false, 0x900},
};

bool Passes(const DirectXCheck& check, uint64_t version)
{
    const uint64_t major = version >> 48;
    const bool as5 = check.minimumFor5 && major == 5 && CompareVersion(version, check.minimumFor5) >= 0;
    if (check.gated)
        return (major == 4 && CompareVersion(version, check.minimum) >= 0) || as5;
    return CompareVersion(version, check.minimum) >= 0 || as5;
}

} // namespace

int DirectXVersionFrom(const FileVersionLookup& lookup)
{
    int result = 0;
    // Every row is looked up and later rows overwrite earlier results; a readable d3d9.dll always
    // ends at 0x900, since a minimum of 0 passes any version.
    for (const DirectXCheck& check : kDirectXChecks) {
        uint64_t version = 0;
        if (lookup(check.file, version) && Passes(check, version))
            result = check.result;
    }
    return result;
}

int GetDirectXVersion()
{
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    // A zero length means failure and MAX_PATH or more means the folder did not fit; both give 0.
    if (length == 0 || length >= MAX_PATH)
        return 0;
    const std::string folder(system);
    return DirectXVersionFrom([&folder](const char* file, uint64_t& version) {
        uint32_t words[2] = {};
        if (FAILED(GetFileVersion((folder + "\\" + file).c_str(), words)))
            return false;
        // Same layout as PackVersion, so the rows compare directly.
        version = (uint64_t(words[1]) << 32) | words[0];
        return true;
    });
}

int WindowsVersionCode(DWORD platformId, DWORD major, DWORD minor)
{
    switch (platformId) {
    case VER_PLATFORM_WIN32s:
        return 1;
    case VER_PLATFORM_WIN32_WINDOWS:
        // Only 4.10 and 4.90 map on this platform; 4.0 gives 0.
        if (major == 4 && minor == 10)
            return 3;
        if (major == 4 && minor == 90)
            return 4;
        return 0;
    case VER_PLATFORM_WIN32_NT:
        if (major == 3 && minor == 51)
            return 5;
        if (major == 4 && minor == 0)
            return 6;
        // NT 5.0, 5.1 and 5.2 give 7, 8 and 9; 6.0 and 6.1 give 10 and 11; any later version gives
        // 12.
        if (major == 5 && minor <= 2)
            return 7 + static_cast<int>(minor);
        if (major == 6 && minor <= 1)
            return 10 + static_cast<int>(minor);
        if (major > 6 || (major == 6 && minor > 1))
            return 12;
        return 0;
    default:
        return 0;
    }
}

int GetWindowsVersion()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return 0;
    return WindowsVersionCode(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

bool GetVersionFromResource(HMODULE module, WORD id, int* a, int* b, int* c, int* d)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(16) /* RT_VERSION */);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    const DWORD size = SizeofResource(module, found);
    // VerQueryValueA needs room behind the block for its narrow copies.
    std::vector<BYTE> copy(size_t(size) * 2, 0);
    std::memcpy(copy.data(), bytes, size);

    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    Translation* table = nullptr;
    UINT tableBytes = 0;
    char translationPath[] = "\\VarFileInfo\\Translation";
    // Without a translation table the loop does not run and the outputs stay as they were, yet the
    // function still returns true.
    if (!VerQueryValueA(copy.data(), translationPath, reinterpret_cast<void**>(&table), &tableBytes) || !table)
        tableBytes = 0;
    int* const leading[3] = {a, b, c};
    // Each translation is parsed in turn and overwrites what earlier ones set, so the last one
    // with a readable FileVersion decides; a missing text parses as empty and sets nothing.
    for (UINT i = 0; i < tableBytes / sizeof(Translation); ++i) {
        char query[64];
        // The key names language then code page, four hex digits each.
        snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\FileVersion", table[i].language, table[i].codePage);
        char* value = nullptr;
        UINT length = 0;
        std::string text;
        if (VerQueryValueA(copy.data(), query, reinterpret_cast<void**>(&value), &length) && value)
            text.assign(value, length);
        // Blanks and embedded NULs go first: "1, 2, 3, 4" becomes "1,2,3,4", which splits on ','
        // into a=1, b=2, c=3 and d=4.
        text = RemoveCharacter(RemoveCharacter(text, ' '), '\0');
        const char separator = text.find('.') != std::string::npos ? '.' : ',';
        // Up to three leading parts, one per separator; a short text such as "1.2" sets a to 1 and
        // then d to 2, leaving b and c as they were.
        for (int* part : leading) {
            const size_t at = text.find(separator);
            if (at == std::string::npos)
                break;
            // A null pointer skips the store but still uses up its part.
            if (part)
                *part = ParseInt(text.substr(0, at), 10);
            text.erase(0, at + 1);
        }
        if (!text.empty() && d)
            *d = ParseInt(text, 10);
    }
    return true;
}

namespace {

struct Sid
{
    PSID sid = nullptr;
    ~Sid()
    {
        if (sid)
            FreeSid(sid);
    }
};

} // namespace

bool IsUserAdmin()
{
    // A set top bit of GetVersion marks a non-NT platform, where every user counts as admin here.
    if (GetVersion() & 0x80000000)
        return true;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    Sid admins;
    // The built-in Administrators group; Sid frees it on every return below.
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &admins.sid))
        return false;
    KZ::Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        return false;
    // A first try with 1,024 bytes, then one retry with the size the system asks for.
    std::vector<BYTE> buffer(1024);
    DWORD needed = 0;
    if (!GetTokenInformation(token.Get(), TokenGroups, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        buffer.resize(needed);
        if (!GetTokenInformation(token.Get(), TokenGroups, buffer.data(), needed, &needed))
            return false;
    }
    const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const DWORD attributes = groups->Groups[i].Attributes;
        // Only a membership that is enabled and not deny-only counts, so a deny-only admin group
        // does not.
        if ((attributes & SE_GROUP_ENABLED) && !(attributes & SE_GROUP_USE_FOR_DENY_ONLY) &&
            EqualSid(groups->Groups[i].Sid, admins.sid))
            return true;
    }
    return false;
}

std::string LoadResourceString(unsigned id, LANGID language)
{
    HMODULE module = GetModuleHandleA(nullptr);
    // String resources come in blocks of 16, block id / 16 + 1: id 35 lies in block 3 at entry 35
    // % 16 = 3.
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(6) /* RT_STRING */, MAKEINTRESOURCEA(id / 16 + 1), language);
    if (!found)
        return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const WCHAR* units = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!units)
        return std::string();
    const WCHAR* const end = units + SizeofResource(module, found) / sizeof(WCHAR);
    // Each entry is a count followed by that many UTF-16 units, so skipping one moves 1 + count
    // units; the walk stops at the block's end.
    for (unsigned skip = id % 16; skip > 0 && units < end; --skip)
        units += 1 + *units;
    // A missing, empty or overrunning entry gives an empty text.
    if (units >= end || *units == 0 || units + 1 + *units > end)
        return std::string();
    return WideToAnsi(std::wstring(units + 1, units + 1 + *units));
}

std::string LoadResourceString(unsigned id)
{
    std::string text = LoadResourceString(id, GetUserDefaultLangID());
    // An empty text in the user's language, missing or truly empty, falls back to language 0.
    return text.empty() ? LoadResourceString(id, 0) : text;
}

MemoryStream OpenResourceStream(HMODULE module, const char* name, const char* type)
{
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // Failure gives a default-constructed stream.
    if (!bytes)
        return MemoryStream();
    // The stream reads the resource bytes in place, so the module must stay loaded while the
    // stream is used.
    return MemoryStream(bytes, SizeofResource(module, found), StreamMode::Read);
}

std::string RemoveCharacter(const std::string& text, char c)
{
    return RemoveChars(text, std::string(1, c));
}
