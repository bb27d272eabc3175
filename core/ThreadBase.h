#pragma once
// Base class for an object that owns one worker thread running the virtual Run.
// StopThread signals m_hStopEvent and waits without limit, handling one message of the
// calling thread per poll, so a GUI thread can stop a worker that sends it messages.
// A derived class whose Run uses its own members must call StopThread in its destructor:
// the base destructor only runs after the derived part is gone.

#include "core/Handles.h"

#include <windows.h>

class CThreadBase
{
public:
    CThreadBase();
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;

    [[nodiscard]] bool StartThread();
    void StopThread(int interval);
    bool Resume();

protected:
    // The thread body; its value becomes the thread's exit code.
    virtual int Run();

    KZ::Handle m_hThread;
    KZ::Handle m_hStopEvent; // auto-reset; exists while a thread runs
    CRITICAL_SECTION m_csThread;
    bool m_bSuspended; // set by derived classes that suspend the thread

private:
    static DWORD WINAPI ThreadProc(LPVOID param);
    static void HandleOneMessage();
};
