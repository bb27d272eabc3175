#include "core/ThreadBase.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

namespace {

// Ends the process with a message when a step does not finish in time, so a hang shows
// up as a failure naming the step instead of a suite time-out.
class Watchdog
{
public:
    Watchdog(DWORD ms, const char* what) : m_ms(ms), m_what(what)
    {
        m_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &Watchdog::Main, this, 0, nullptr);
    }
    ~Watchdog()
    {
        SetEvent(m_done);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_done);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI Main(LPVOID param)
    {
        auto* self = static_cast<Watchdog*>(param);
        if (WaitForSingleObject(self->m_done, self->m_ms) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "HANG: %s did not finish within %lu ms\n", self->m_what,
                         static_cast<unsigned long>(self->m_ms));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }

    DWORD m_ms;
    const char* m_what;
    HANDLE m_done;
    HANDLE m_thread;
};

// A thread object whose body the test supplies; it stops its thread in its own destructor
// because the body lives in the derived part.
class TestThread : public CThreadBase
{
public:
    using Body = std::function<int(TestThread&)>;
    explicit TestThread(Body body) : m_body(std::move(body)) {}
    ~TestThread() override
    {
        StopThread(20);
        if (m_self)
            CloseHandle(m_self);
    }

    HANDLE StopEvent() const { return m_hStopEvent; }
    HANDLE ThreadHandle()
    {
        EnterCriticalSection(&m_csThread);
        HANDLE h = m_hThread;
        LeaveCriticalSection(&m_csThread);
        return h;
    }
    bool SuspendWorker()
    {
        EnterCriticalSection(&m_csThread);
        bool ok = m_hThread && SuspendThread(m_hThread) != static_cast<DWORD>(-1);
        if (ok)
            m_bSuspended = true;
        LeaveCriticalSection(&m_csThread);
        return ok;
    }
    bool MarkedSuspended() const { return m_bSuspended; }

    // A handle of the running thread that outlives it, for its exit code.
    void KeepOwnHandle()
    {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    }
    DWORD ExitCode()
    {
        DWORD code = 0xDEADBEEF;
        if (m_self && WaitForSingleObject(m_self, 10000) == WAIT_OBJECT_0)
            GetExitCodeThread(m_self, &code);
        return code;
    }
    int BaseRun() { return CThreadBase::Run(); }

    // Waits on the stop request; a bound keeps a broken stop from hanging the suite.
    bool WaitForStop() { return WaitForSingleObject(m_hStopEvent, 10000) == WAIT_OBJECT_0; }

protected:
    int Run() override { return m_body(*this); }

private:
    Body m_body;
    HANDLE m_self = nullptr;
};

// Wipes the object's memory on delete, so a thread that touched it after the owner freed
// it would read garbage handles (and leak the real ones).
class WipedThread : public CThreadBase
{
public:
    explicit WipedThread(std::atomic<int>* runs) : m_runs(runs) {}
    ~WipedThread() override { StopThread(1); }
    static void operator delete(void* p, size_t size)
    {
        std::memset(p, 0xDD, size);
        ::operator delete(p);
    }

protected:
    int Run() override
    {
        m_runs->fetch_add(1);
        return 0;
    }

private:
    std::atomic<int>* m_runs;
};

bool IsIdle(TestThread& t)
{
    return t.ThreadHandle() == nullptr && t.StopEvent() == nullptr;
}

void WaitUntilIdle(TestThread& t)
{
    for (int i = 0; i < 10000 && !IsIdle(t); ++i)
        Sleep(1);
}

TEST(ThreadBaseTest, ExitCodeIsTheValueOfRun)
{
    struct Case
    {
        const char* name;
        TestThread::Body body;
        DWORD expected;
    };
    const Case cases[] = {
        {"base Run",
         [](TestThread& t) {
             t.KeepOwnHandle();
             return t.BaseRun();
         },
         0},
        {"1234",
         [](TestThread& t) {
             t.KeepOwnHandle();
             return 1234;
         },
         1234},
        {"-1",
         [](TestThread& t) {
             t.KeepOwnHandle();
             return -1;
         },
         0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestThread thread(c.body);
        ASSERT_TRUE(thread.StartThread());
        // Ended on its own: idle, and a stop returns without waiting.
        WaitUntilIdle(thread);
        EXPECT_TRUE(IsIdle(thread));
        EXPECT_EQ(thread.ExitCode(), c.expected);
        Watchdog watchdog(10000, "StopThread on an idle object");
        thread.StopThread(60000);
    }
}

TEST(ThreadBaseTest, SecondStartWhileRunningIsRefused)
{
    LogCapture capture;
    TestThread thread([](TestThread& t) {
        t.KeepOwnHandle();
        return t.WaitForStop() ? 5 : 6;
    });
    ASSERT_TRUE(thread.StartThread());
    HANDLE first = thread.ThreadHandle();

    EXPECT_FALSE(thread.StartThread());
    EXPECT_TRUE(capture.Contains("ThreadBase:StartThread - Thread is still alive"));
    EXPECT_EQ(thread.ThreadHandle(), first);

    {
        Watchdog watchdog(10000, "StopThread of a waiting Run");
        thread.StopThread(20);
    }
    EXPECT_EQ(thread.ExitCode(), 5u);
    EXPECT_TRUE(IsIdle(thread));

    // An ended thread can be started again.
    ASSERT_TRUE(thread.StartThread());
    thread.StopThread(20);
    EXPECT_TRUE(IsIdle(thread));
}

// Counts what the window procedure receives on the owner's thread.
std::atomic<int> g_posted{0};
std::atomic<int> g_sent{0};

LRESULT CALLBACK CountingWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP) {
        g_posted.fetch_add(1);
        return 0;
    }
    if (msg == WM_APP + 1) {
        g_sent.fetch_add(1);
        return 77;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class OwnerWindow
{
public:
    OwnerWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &CountingWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KZTestThreadOwner";
        RegisterClassA(&wc);
        m_hwnd = CreateWindowExA(0, wc.lpszClassName, "owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        g_posted = 0;
        g_sent = 0;
    }
    ~OwnerWindow()
    {
        DestroyWindow(m_hwnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

TEST(ThreadBaseTest, StopHandlesMessagesWhileWaiting)
{
    OwnerWindow owner;
    ASSERT_NE(owner.Handle(), nullptr);
    const int kPosted = 50;
    HWND hwnd = owner.Handle();
    LRESULT sentResult = 0;

    TestThread thread([&](TestThread& t) {
        if (!t.WaitForStop())
            return 1;
        // Would deadlock if the stopping thread did not handle messages.
        sentResult = SendMessageA(hwnd, WM_APP + 1, 0, 0);
        for (int i = 0; i < 10000 && g_posted < 3; ++i)
            Sleep(1);
        return 0;
    });
    ASSERT_TRUE(thread.StartThread());
    for (int i = 0; i < kPosted; ++i)
        PostMessageA(hwnd, WM_APP, 0, 0);

    {
        Watchdog watchdog(20000, "StopThread while Run talks to the owner");
        thread.StopThread(20);
    }
    EXPECT_EQ(sentResult, 77);
    EXPECT_EQ(g_sent, 1);
    // Posted messages are dispatched during the wait, one per poll, not drained at once.
    EXPECT_GE(g_posted, 3);
    EXPECT_LT(g_posted, kPosted);
    EXPECT_TRUE(IsIdle(thread));
}

TEST(ThreadBaseTest, QuitTakenWhileWaitingIsPostedAgain)
{
    TestThread thread([](TestThread& t) {
        t.WaitForStop();
        Sleep(200); // several polls happen while the quit request is queued
        return 0;
    });
    ASSERT_TRUE(thread.StartThread());
    PostQuitMessage(7);
    {
        Watchdog watchdog(10000, "StopThread with a queued WM_QUIT");
        thread.StopThread(20);
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(ThreadBaseTest, StopResumesASuspendedThread)
{
    TestThread thread([](TestThread& t) { return t.WaitForStop() ? 0 : 1; });
    EXPECT_FALSE(thread.Resume()); // nothing runs

    ASSERT_TRUE(thread.StartThread());
    EXPECT_FALSE(thread.Resume()); // running, not marked suspended

    ASSERT_TRUE(thread.SuspendWorker());
    EXPECT_TRUE(thread.Resume());
    EXPECT_FALSE(thread.MarkedSuspended());

    ASSERT_TRUE(thread.SuspendWorker());
    {
        Watchdog watchdog(10000, "StopThread of a suspended thread");
        thread.StopThread(20);
    }
    EXPECT_TRUE(IsIdle(thread));
    EXPECT_FALSE(thread.MarkedSuspended());
}

TEST(ThreadBaseTest, ManyShortCyclesNeitherHangNorLeakHandles)
{
    Watchdog watchdog(150000, "start/stop cycles");
    std::atomic<int> runs{0};
    TestThread reused([&](TestThread&) {
        runs.fetch_add(1);
        return 0;
    });
    // Settle one-time allocations before counting.
    ASSERT_TRUE(reused.StartThread());
    reused.StopThread(1);
    {
        WipedThread warm(&runs);
        (void)warm.StartThread();
    }

    DWORD before = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));

    const int kCycles = 2000;
    runs = 0;
    for (int i = 0; i < kCycles; ++i) {
        ASSERT_TRUE(reused.StartThread()) << "cycle " << i;
        // Every third cycle the thread has already ended by itself before the stop.
        if (i % 3 == 0)
            WaitUntilIdle(reused);
        reused.StopThread(1);
        ASSERT_TRUE(IsIdle(reused)) << "cycle " << i;
    }
    for (int i = 0; i < kCycles; ++i) {
        // Freed the moment the stop returns; the ending thread must be done with it.
        auto* wiped = new WipedThread(&runs);
        ASSERT_TRUE(wiped->StartThread()) << "cycle " << i;
        delete wiped;
    }
    EXPECT_EQ(runs, 2 * kCycles);

    DWORD after = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
    EXPECT_LE(after, before + 10) << "before " << before << ", after " << after;
}

} // namespace
