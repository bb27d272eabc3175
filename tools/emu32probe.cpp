// Shows the limits of the user-mode emulator that runs the i686 programs, without any of the
// project's code (tools/emu32-probe runs it in both builds and compares).
//
// usage: emu32probe threads THREADS MS  THREADS threads keep waiting on fresh events for MS
//                                        milliseconds; prints how many waits they made
//        emu32probe spawn THREADS RUNS   starts RUNS children one after another while THREADS
//                                        other threads keep waiting on fresh events; prints
//                                        "N of RUNS children ran" and exits 0 when all did
//        emu32probe fault                reads address 0 under a vectored handler and prints
//                                        the exception code (c0000005 on Windows)
//        emu32probe child                exits with 7

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile LONG g_stop = 0;
volatile LONG g_waits = 0;

// Keeps its thread busy with the server, as a worker's sender or a log window's thread is.
DWORD WINAPI BusyThread(void*)
{
    while (!g_stop) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        WaitForSingleObject(event, 1);
        CloseHandle(event);
        InterlockedIncrement(&g_waits);
    }
    return 0;
}

void StartBusyThreads(int threads)
{
    for (int i = 0; i < threads; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, BusyThread, nullptr, 0, nullptr);
        if (thread)
            CloseHandle(thread);
    }
}

int Threads(int threads, int milliseconds)
{
    StartBusyThreads(threads);
    Sleep(milliseconds);
    g_stop = 1;
    Sleep(100);
    std::printf("%d threads made %ld waits\n", threads, g_waits);
    return 0;
}

int Spawn(int threads, int runs)
{
    StartBusyThreads(threads);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    int ran = 0;
    for (int i = 0; i < runs; ++i) {
        std::string command = std::string("\"") + self + "\" child";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            std::printf("run %d: CreateProcess failed (%lu)\n", i, GetLastError());
            continue;
        }
        DWORD code = 0;
        WaitForSingleObject(info.hProcess, 60000);
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        ran += code == 7 ? 1 : 0;
    }
    g_stop = 1;
    std::printf("%d of %d children ran\n", ran, runs);
    return ran == runs ? 0 : 1;
}

LONG CALLBACK ReportFault(EXCEPTION_POINTERS* info)
{
    std::printf("read of address 0 raised %08lx\n", info->ExceptionRecord->ExceptionCode);
    std::fflush(stdout);
    ExitProcess(0);
}

// Unchecked, so that the test build's undefined-behaviour trap does not stand in for the read.
__attribute__((no_sanitize("undefined"))) int Fault()
{
    AddVectoredExceptionHandler(1, ReportFault);
    volatile int* nowhere = nullptr;
    return *nowhere;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "child")
        return 7;
    if (mode == "threads" && argc == 4)
        return Threads(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "spawn" && argc == 4)
        return Spawn(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "fault")
        return Fault();
    std::fprintf(stderr, "usage: emu32probe threads THREADS MS | spawn THREADS RUNS | fault\n");
    return 2;
}
