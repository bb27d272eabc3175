// Test stand-in for the setup front-end: starts the install worker with this program's window
// handle and a setup-info path, records every text the worker sends, can answer the WORKER
// text with setup-info lines, shows the progress as a bar and ends the worker on a time-out.
// It can also play a slow front-end, to show what the worker does while its texts queue up.
//
// usage: frontend [--worker EXE] [--args TEXT] [--out FILE] [--script FILE] [--timeout MS]
//                 [--answer-ms MS] [--watch-key KEY] [--quiet] SETUPINFO
//   --args    command-line tail for the worker; %HWND% becomes this window's handle in
//             hexadecimal (default: "%HWND% SETUPINFO")
//   --out     record file; one line per event, bytes below 32 and the backslash escaped:
//               T <text>     a text the worker sent (wParam 1718)
//               H <handle>   the worker's hidden window as found by its class, when WORKER came
//               W 0|1        after each T line with --watch-key: whether the key existed
//                            when the text came
//               X <code>     the worker's exit code, or X timeout
//             without --out the texts go to standard output
//   --script  file of setup-info lines (split at LF, nothing else removed), each sent as one
//             1717 message to the hidden window while the WORKER text is being handled
//   --answer-ms   handle every text this many milliseconds late, as a busy front-end would
//   --watch-key   a key below HKEY_LOCAL_MACHINE (for instance one the install writes last)
// Exit code: 0 when the worker ended by itself, 1 for bad arguments, 2 when the worker could
// not be started, 3 after a time-out.

#include "tools/ProcessWindows.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WPARAM kForemanText = 1718;
constexpr WPARAM kSetupInfoLine = 1717;
constexpr const char* kWorkerPrefix = "WORKER ";

struct Options
{
    std::string worker;
    std::string args;
    std::string out;
    std::string script;
    std::string setupInfo;
    std::string watchKey;
    DWORD timeoutMs = 60000;
    DWORD answerMs = 0;
    bool quiet = false;
};

struct State
{
    Options options;
    FILE* record = nullptr;
    std::vector<std::string> scriptLines;
    DWORD childPid = 0;
    int lastProgress = -1;
};

State g_state;

std::string Escape(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Record(char kind, const std::string& text)
{
    FILE* target = g_state.record ? g_state.record : stdout;
    fprintf(target, "%c %s\n", kind, Escape(text).c_str());
    // A flush per text to a record file would make the front-end, not the worker, the cost
    // of an install. Live output and the end flush.
    if (target == stdout || kind != 'T')
        fflush(target);
}

void ShowProgress(int value)
{
    if (g_state.options.quiet || value == g_state.lastProgress)
        return;
    g_state.lastProgress = value;
    int clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
    char bar[41];
    int filled = clamped * 40 / 100;
    for (int i = 0; i < 40; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[40] = '\0';
    printf("\r[%s] %3d%%", bar, value);
    fflush(stdout);
}

void AnswerWorker(const std::string& text)
{
    // Hidden windows count: the worker never shows its own.
    HWND found = KZ::Tools::FindProcessWindow(g_state.childPid, "KZSTAGEHANDCLASS", false);
    char hex[32];
    snprintf(hex, sizeof(hex), "%08" PRIXPTR, reinterpret_cast<uintptr_t>(found));
    Record('H', found ? hex : "none");

    HWND worker =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoull(text.c_str() + strlen(kWorkerPrefix), nullptr, 16)));
    for (const std::string& line : g_state.scriptLines) {
        COPYDATASTRUCT cds = {};
        cds.cbData = static_cast<DWORD>(line.size());
        cds.lpData = line.empty() ? nullptr : const_cast<char*>(line.data());
        SendMessageA(worker, WM_COPYDATA, kSetupInfoLine, reinterpret_cast<LPARAM>(&cds));
    }
}

bool KeyExists(const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA && wParam == kForemanText) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text;
        if (cds->lpData && cds->cbData)
            text.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        Record('T', text);
        if (!g_state.options.watchKey.empty())
            Record('W', KeyExists(g_state.options.watchKey) ? "1" : "0");
        if (g_state.options.answerMs)
            Sleep(g_state.options.answerMs);
        if (text.compare(0, 9, "PROGRESS ") == 0)
            ShowProgress(atoi(text.c_str() + 9));
        if (text.compare(0, strlen(kWorkerPrefix), kWorkerPrefix) == 0)
            AnswerWorker(text);
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool ReadScript(const std::string& path, std::vector<std::string>& lines)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string all;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        all.append(chunk, n);
    fclose(f);
    size_t start = 0;
    while (start < all.size()) {
        size_t lf = all.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, lf - start));
        start = lf + 1;
    }
    return true;
}

std::string DefaultWorker()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + "Stagehand.exe";
}

bool ParseArgs(int argc, char** argv, Options& options)
{
    bool haveArgs = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--worker") {
            if (!value(options.worker))
                return false;
        } else if (arg == "--args") {
            if (!value(options.args))
                return false;
            haveArgs = true;
        } else if (arg == "--out") {
            if (!value(options.out))
                return false;
        } else if (arg == "--script") {
            if (!value(options.script))
                return false;
        } else if (arg == "--timeout") {
            std::string ms;
            if (!value(ms))
                return false;
            options.timeoutMs = static_cast<DWORD>(strtoul(ms.c_str(), nullptr, 10));
        } else if (arg == "--answer-ms") {
            std::string ms;
            if (!value(ms))
                return false;
            options.answerMs = static_cast<DWORD>(strtoul(ms.c_str(), nullptr, 10));
        } else if (arg == "--watch-key") {
            if (!value(options.watchKey))
                return false;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (options.setupInfo.empty() && arg.compare(0, 2, "--") != 0) {
            options.setupInfo = arg;
        } else {
            return false;
        }
    }
    if (options.worker.empty())
        options.worker = DefaultWorker();
    if (!haveArgs) {
        if (options.setupInfo.empty())
            return false;
        options.args = "%HWND% " + options.setupInfo;
    }
    return true;
}

std::string ReplaceHandle(std::string args, HWND hwnd)
{
    char hex[32];
    snprintf(hex, sizeof(hex), "%" PRIXPTR, reinterpret_cast<uintptr_t>(hwnd));
    const std::string key = "%HWND%";
    for (size_t pos = args.find(key); pos != std::string::npos; pos = args.find(key, pos + strlen(hex)))
        args.replace(pos, key.size(), hex);
    return args;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!ParseArgs(argc, argv, g_state.options)) {
        fprintf(stderr, "usage: frontend [--worker EXE] [--args TEXT] [--out FILE] [--script FILE] "
                        "[--timeout MS] [--answer-ms MS] [--watch-key KEY] [--quiet] SETUPINFO\n");
        return 1;
    }
    const Options& options = g_state.options;
    if (!options.script.empty() && !ReadScript(options.script, g_state.scriptLines)) {
        fprintf(stderr, "frontend: cannot read script %s\n", options.script.c_str());
        return 1;
    }
    if (!options.out.empty()) {
        g_state.record = fopen(options.out.c_str(), "wb");
        if (g_state.record)
            setvbuf(g_state.record, nullptr, _IOFBF, 1 << 16);
        if (!g_state.record) {
            fprintf(stderr, "frontend: cannot write %s\n", options.out.c_str());
            return 1;
        }
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = &WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KZTestForeman";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "KZ Test Foreman", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (!hwnd) {
        fprintf(stderr, "frontend: cannot create window (%lu)\n", GetLastError());
        return 2;
    }

    std::string commandLine = "\"" + options.worker + "\" " + ReplaceHandle(options.args, hwnd);
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(options.worker.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        fprintf(stderr, "frontend: cannot start %s (%lu)\n", options.worker.c_str(), GetLastError());
        return 2;
    }
    g_state.childPid = pi.dwProcessId;
    CloseHandle(pi.hThread);

    DWORD start = GetTickCount();
    bool timedOut = false;
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= options.timeoutMs) {
            timedOut = true;
            break;
        }
        DWORD wait = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, options.timeoutMs - elapsed, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0)
            break;
        PumpMessages();
    }
    if (timedOut) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    PumpMessages();

    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    if (!options.quiet && g_state.lastProgress >= 0)
        printf("\n");
    if (timedOut) {
        Record('X', "timeout");
        printf("Worker timed out after %lu ms and was ended\n", options.timeoutMs);
    } else {
        Record('X', std::to_string(static_cast<int>(exitCode)));
        printf("Worker exit code %d\n", static_cast<int>(exitCode));
    }
    if (g_state.record)
        fclose(g_state.record);
    DestroyWindow(hwnd);
    return timedOut ? 3 : 0;
}
