#pragma once
// The fault suites' own front-end and uninstaller driver: the worker runs against a window
// of the test process, which can end it by its handle after its k-th text; the
// installed uninstaller is then driven through its wizard by control ids.

#include "tests/support/TestPaths.h"
#include "tests/uninstall/UninstallTestHelpers.h"

#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fault_test {
struct WorkerRun
{
    std::vector<std::string> texts; // every text the worker sent, in order
    bool killed = false;            // ended by the test after its k-th text
    bool timedOut = false;          // ended because it did not finish in time
    bool stillAlive = false;        // TerminateProcess did not end it within the wait
    DWORD exitCode = 0;
};

// The run's ERROR text, or "no error".
inline std::string ErrorText(const std::vector<std::string>& texts)
{
    const auto error =
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("ERROR ", 0) == 0; });
    return error == texts.end() ? "no error" : *error;
}

// A place where the test build of the worker waits (worker/TestPause.h), armed for the
// workers this process starts while the object lives.
class PausePoint
{
public:
    explicit PausePoint(const char* variable) : m_variable(variable)
    {
        static int serial = 0;
        const std::string name =
            "KZTestPause." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++serial);
        m_reached = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
        m_go = CreateEventA(nullptr, TRUE, FALSE, (name + ".go").c_str());
        SetEnvironmentVariableA(m_variable, name.c_str());
    }
    ~PausePoint()
    {
        SetEnvironmentVariableA(m_variable, nullptr);
        CloseHandle(m_go);
        CloseHandle(m_reached);
    }
    PausePoint(const PausePoint&) = delete;
    PausePoint& operator=(const PausePoint&) = delete;

    // Signalled once a worker waits there.
    HANDLE Reached() const { return m_reached; }
    bool WasReached() const { return WaitForSingleObject(m_reached, 0) == WAIT_OBJECT_0; }
    // Lets the waiting worker go on.
    void Go() const { SetEvent(m_go); }

private:
    const char* m_variable;
    HANDLE m_reached = nullptr;
    HANDLE m_go = nullptr;
};

class TestForeman
{
public:
    TestForeman()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &TestForeman::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KZFaultForeman";
        RegisterClassA(&wc); // a second registration fails harmlessly
        m_hwnd = CreateWindowExA(0, wc.lpszClassName, "KZ Fault Foreman", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TestForeman() { DestroyWindow(m_hwnd); }
    TestForeman(const TestForeman&) = delete;
    TestForeman& operator=(const TestForeman&) = delete;

    // During the next runs: once `event` is signalled, `action` is called (once a run).
    void OnEvent(HANDLE event, std::function<void()> action)
    {
        m_event = event;
        m_action = std::move(action);
    }

    // Ends the running worker, as the kill after a text does.
    void KillWorker()
    {
        Kill(m_worker, 77, m_run);
        m_run.killed = true;
    }

    // Runs the worker on the setup info; killAt > 0 ends it by TerminateProcess once its
    // killAt-th text has arrived. Every run is bounded by timeoutMs.
    // script lines go to the worker as 1717 messages while its WORKER text is handled.
    WorkerRun Run(const std::string& setupInfo, int killAt = 0, DWORD timeoutMs = 30000,
                  const std::vector<std::string>& script = {})
    {
        m_run = WorkerRun();
        m_script = script;
        m_killAt = killAt;
        m_textsSeen = 0;
        char hex[32];
        snprintf(hex, sizeof(hex), "%" PRIXPTR, reinterpret_cast<uintptr_t>(m_hwnd));
        const std::string exe = BinDir() + "Stagehand.exe";
        std::string line = "\"" + exe + "\" " + hex + " " + setupInfo;
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            m_run.exitCode = 0xFFFFFFFF;
            return m_run;
        }
        CloseHandle(pi.hThread);
        m_worker = pi.hProcess;
        const DWORD start = GetTickCount();
        HANDLE waits[2] = {m_worker, m_event};
        DWORD waitCount = m_event ? 2 : 1;
        for (;;) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) {
                m_run.timedOut = true;
                Kill(m_worker, 98, m_run);
                break;
            }
            const DWORD woke = MsgWaitForMultipleObjects(waitCount, waits, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0)
                break;
            if (woke == WAIT_OBJECT_0 + 1 && waitCount == 2) {
                waitCount = 1;
                m_action();
                continue;
            }
            Pump();
        }
        Pump();
        GetExitCodeProcess(m_worker, &m_run.exitCode);
        CloseHandle(m_worker);
        m_worker = nullptr;
        return m_run;
    }

private:
    // A killed worker must be gone before the test looks at what it left: a live one could
    // still write keys or hold its files open.
    static void Kill(HANDLE worker, UINT code, WorkerRun& run)
    {
        TerminateProcess(worker, code);
        run.stillAlive = WaitForSingleObject(worker, 30000) != WAIT_OBJECT_0;
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TestForeman*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (msg == WM_COPYDATA && wParam == 1718 && self) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            std::string text;
            if (cds->lpData && cds->cbData)
                text.assign(static_cast<const char*>(cds->lpData), cds->cbData);
            self->m_run.texts.push_back(text);
            if (text.rfind("WORKER ", 0) == 0)
                self->SendScript(text.substr(7));
            if (++self->m_textsSeen == self->m_killAt && self->m_worker) {
                // The worker dies somewhere after this text: inside a step or between two.
                Kill(self->m_worker, 77, self->m_run);
                self->m_run.killed = true;
            }
            return TRUE;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    void SendScript(const std::string& hexHandle)
    {
        HWND worker = reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoull(hexHandle.c_str(), nullptr, 16)));
        for (const std::string& line : m_script) {
            COPYDATASTRUCT cds{};
            cds.cbData = static_cast<DWORD>(line.size());
            cds.lpData = const_cast<char*>(line.data());
            SendMessageTimeoutA(worker, WM_COPYDATA, 1717, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 5000,
                                nullptr);
        }
    }

    HWND m_hwnd = nullptr;
    std::vector<std::string> m_script;
    HANDLE m_worker = nullptr;
    HANDLE m_event = nullptr;
    std::function<void()> m_action;
    WorkerRun m_run;
    int m_killAt = 0;
    int m_textsSeen = 0;
};

// Runs dest\uninstall.exe through info, progress and done page, then waits until its batch
// has run to its end. False with a reason when a page or the batch's end does not come in time.
inline bool RunUninstaller(const std::string& destination, std::string& failure)
{
    using namespace uninst_test;
    const std::vector<std::string> before = UninstallBatches();
    ChildProcess child;
    if (!child.Start("\"" + destination + "uninstall.exe\"", destination.c_str())) {
        failure = "uninstall.exe could not be started (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    HWND frame = WaitForProcessWindow(child.Id(), "#32770", 20000);
    if (!frame || !WaitForDescendant(frame, 1014, 10000)) {
        failure = "no info page";
        return false;
    }
    Click(frame, IDOK);
    if (!WaitForDescendant(frame, 1019, 30000)) {
        failure = "no done page";
        return false;
    }
    Click(frame, IDOK);
    if (child.Wait(20000) == STILL_ACTIVE) {
        failure = "the uninstaller did not end after Done";
        return false;
    }
    if (!WaitForNewBatches(before, 20000)) {
        failure = "the batch did not run to its end";
        return false;
    }
    if (PathExists(destination + "uninstall.exe")) {
        failure = "the batch did not remove uninstall.exe";
        return false;
    }
    return true;
}
} // namespace fault_test
