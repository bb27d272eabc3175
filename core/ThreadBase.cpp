#include "core/ThreadBase.h"

#include "core/Log.h"

namespace {

class Lock
{
public:
    explicit Lock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~Lock() { LeaveCriticalSection(&m_cs); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

} // namespace

CThreadBase::CThreadBase() : m_bSuspended(false)
{
    InitializeCriticalSection(&m_csThread);
}

CThreadBase::~CThreadBase()
{
    StopThread(20);
    DeleteCriticalSection(&m_csThread);
}

int CThreadBase::Run()
{
    return 0;
}

bool CThreadBase::StartThread()
{
    bool alive;
    {
        Lock lock(m_csThread);
        alive = m_hThread.IsValid();
    }
    if (alive) {
        LogMessage("ThreadBase:StartThread - Thread is still alive");
        return false;
    }

    // No thread runs now, so nothing but this call touches the handles until the resume.
    m_hStopEvent.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!m_hStopEvent.IsValid()) {
        LogMessage("ThreadBase:StartThread - CreateEvent failed");
        return false;
    }

    // Suspended until the handle is stored: a Run that returns at once would otherwise
    // clear m_hThread before it is set, and StopThread would then wait for ever.
    HANDLE thread = CreateThread(nullptr, 0, &CThreadBase::ThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (thread) {
        {
            Lock lock(m_csThread);
            m_hThread.Reset(thread);
        }
        if (ResumeThread(thread) != static_cast<DWORD>(-1))
            return true;
        // It never ran, so nothing of the object is in use on that thread.
        TerminateThread(thread, 0);
        m_hThread.Reset();
    }
    LogMessage("ThreadBase:StartThread - CreateThread failed");
    m_hStopEvent.Reset();
    return false;
}

DWORD WINAPI CThreadBase::ThreadProc(LPVOID param)
{
    auto* self = static_cast<CThreadBase*>(param);
    int result = self->Run();

    // One locked section, and nothing of the object touched after it: the owner may free
    // the object as soon as it sees m_hThread cleared. Closing the event here too keeps
    // it from being closed while StopThread signals it (which happens under the lock).
    {
        Lock lock(self->m_csThread);
        self->m_hThread.Reset();
        self->m_hStopEvent.Reset();
    }
    return static_cast<DWORD>(result);
}

void CThreadBase::StopThread(int interval)
{
    {
        Lock lock(m_csThread);
        if (!m_hThread.IsValid()) {
            m_hStopEvent.Reset();
            return;
        }
        if (m_bSuspended)
            Resume();
        SetEvent(m_hStopEvent.Get());
    }

    for (;;) {
        Sleep(static_cast<DWORD>(interval));
        {
            Lock lock(m_csThread);
            if (!m_hThread.IsValid())
                return;
        }
        HandleOneMessage();
    }
}

void CThreadBase::HandleOneMessage()
{
    // PM_REMOVE takes the same message the peek would show and can never block.
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return;
    if (msg.message == WM_QUIT) {
        // The caller's own loop must still see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

bool CThreadBase::Resume()
{
    Lock lock(m_csThread);
    if (!m_hThread.IsValid() || !m_bSuspended)
        return false;
    DWORD previous = ResumeThread(m_hThread.Get());
    if (previous != static_cast<DWORD>(-1))
        m_bSuspended = false;
    return previous == 1;
}
