#pragma once
// Texts for the front-end, delivered in the order they were put in by one sender thread.
// Under Wine a cross-process SendMessage costs about 0.4 ms, so the install thread hands its
// texts over and goes on; the sender waits for the front-end instead. Nothing is merged or
// left out: every text is one SendMessageA WM_COPYDATA 1718, as if the install thread had
// sent it itself.

#include "core/ThreadBase.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

class Outbox : public CThreadBase
{
public:
    Outbox() = default;
    ~Outbox() override;

    // Starts the sender for texts to `target`; false (logged) when it cannot run.
    [[nodiscard]] bool Open(HWND target);
    // Queues one text. False when the outbox is not open: the caller delivers it itself.
    bool Put(const std::string& text);
    // Returns once every text put in has been delivered, then ends the sender. A front-end
    // window that is gone answers at once; a hung one holds this up as it would the sender.
    void Close();
    bool IsOpen() const;

    // One text, synchronously: returns when the front-end's window procedure has handled it.
    static void Deliver(HWND target, const std::string& text);

protected:
    int Run() override;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;    // a text came, or the outbox is closing
    std::condition_variable m_drained; // the sender has delivered everything it was given
    std::deque<std::string> m_texts;
    HWND m_hTarget = nullptr;
    bool m_bOpen = false;
    bool m_bClosing = false;
    bool m_bSending = false; // the sender holds texts taken from m_texts
};
