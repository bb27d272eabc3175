// Child program for the process tests: writes what it was started with into probe.txt
// beside itself, optionally sleeps, and ends with the exit code it was asked for.
//   cmdline_probe [exit=<n>] [sleep=<ms>] [anything else is only reported]

#include "core/Process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    unsigned long exitCode = 0;
    unsigned long sleepMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "exit=", 5) == 0)
            exitCode = std::strtoul(argv[i] + 5, nullptr, 10);
        else if (std::strncmp(argv[i], "sleep=", 6) == 0)
            sleepMs = std::strtoul(argv[i] + 6, nullptr, 10);
    }
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string report(self);
    report.erase(report.rfind('\\') + 1);
    report += "probe.txt";
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);

    if (FILE* out = std::fopen(report.c_str(), "wb")) {
        std::fprintf(out, "cmd=%s\ncwd=%s\nlang=%04x\nadmin=%d\nstr16=%s\nstr17=%s\nstr17de=%s\nstr18=%s\n",
                     GetCommandLineA(), folder, static_cast<unsigned>(GetUserDefaultLangID()), IsUserAdmin() ? 1 : 0,
                     LoadResourceString(16).c_str(), LoadResourceString(17).c_str(),
                     LoadResourceString(17, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)).c_str(),
                     LoadResourceString(18).c_str());
        std::fclose(out);
    }
    if (sleepMs)
        Sleep(sleepMs);
    return static_cast<int>(exitCode);
}
