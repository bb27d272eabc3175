// Runs one program and reports how long it lived and its peak working set, for the
// benchmark. Can stand in for the worker behind the test front-end (frontend --worker),
// since everything after "--" reaches the program unchanged, %HWND% already replaced.
//
// usage: procstat --out FILE --exe PROGRAM [--poll MS] -- COMMAND-LINE TAIL
// FILE gets one line: "PROCSTAT elapsed_ms=... peak_ws=... peak_pagefile=... exit=...".
// Exit code: the program's own, or 250 for bad arguments, 251 when it cannot be started.

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The raw text after the program name of our own command line.
std::string CommandTail()
{
    const char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    return p;
}

// Splits off one blank-separated word, double quotes allowed around it.
std::string NextWord(std::string& text)
{
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        text.clear();
        return std::string();
    }
    std::string word;
    if (text[i] == '"') {
        size_t end = text.find('"', i + 1);
        word = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    } else {
        size_t end = text.find_first_of(" \t", i);
        word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        text = end == std::string::npos ? std::string() : text.substr(end);
    }
    return word;
}

void Sample(HANDLE process, SIZE_T& peakWs, SIZE_T& peakPagefile)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters)))
        return;
    if (counters.PeakWorkingSetSize > peakWs)
        peakWs = counters.PeakWorkingSetSize;
    if (counters.PeakPagefileUsage > peakPagefile)
        peakPagefile = counters.PeakPagefileUsage;
}

} // namespace

int main()
{
    std::string rest = CommandTail();
    std::string out;
    std::string exe;
    DWORD pollMs = 10;
    for (;;) {
        std::string word = NextWord(rest);
        if (word == "--") {
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
            break;
        }
        if (word == "--out") {
            out = NextWord(rest);
        } else if (word == "--exe") {
            exe = NextWord(rest);
        } else if (word == "--poll") {
            pollMs = static_cast<DWORD>(strtoul(NextWord(rest).c_str(), nullptr, 10));
        } else {
            fprintf(stderr, "usage: procstat --out FILE --exe PROGRAM [--poll MS] -- TAIL\n");
            return 250;
        }
    }
    if (out.empty() || exe.empty()) {
        fprintf(stderr, "usage: procstat --out FILE --exe PROGRAM [--poll MS] -- TAIL\n");
        return 250;
    }

    std::string commandLine = "\"" + exe + "\" " + rest;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "procstat: cannot start %s (%lu)\n", exe.c_str(), GetLastError());
        return 251;
    }
    CloseHandle(pi.hThread);
    SIZE_T peakWs = 0;
    SIZE_T peakPagefile = 0;
    // The counters go with the process, so they are sampled while it runs; a peak only grows.
    while (WaitForSingleObject(pi.hProcess, pollMs) == WAIT_TIMEOUT)
        Sample(pi.hProcess, peakWs, peakPagefile);
    QueryPerformanceCounter(&end);
    Sample(pi.hProcess, peakWs, peakPagefile);
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);

    double elapsedMs = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
    FILE* f = fopen(out.c_str(), "wb");
    if (f) {
        fprintf(f, "PROCSTAT elapsed_ms=%.1f peak_ws=%llu peak_pagefile=%llu exit=%ld\n", elapsedMs,
                static_cast<unsigned long long>(peakWs), static_cast<unsigned long long>(peakPagefile),
                static_cast<long>(exitCode));
        fclose(f);
    }
    return static_cast<int>(exitCode);
}
