#include "worker/Outbox.h"

#include "worker/Stagehand.h"

namespace {

using Guard = std::unique_lock<std::mutex>;

} // namespace

Outbox::~Outbox()
{
    Close();
}

bool Outbox::Open(HWND target)
{
    Guard guard(m_lock);
    if (m_bOpen)
        return true;
    m_hTarget = target;
    m_bClosing = false;
    // The sender only starts taking texts once we let go of the lock.
    if (!StartThread())
        return false;
    m_bOpen = true;
    return true;
}

bool Outbox::Put(const std::string& text)
{
    {
        Guard guard(m_lock);
        if (!m_bOpen || m_bClosing)
            return false;
        m_texts.push_back(text);
    }
    m_wake.notify_one();
    return true;
}

bool Outbox::IsOpen() const
{
    Guard guard(m_lock);
    return m_bOpen;
}

void Outbox::Close()
{
    {
        Guard guard(m_lock);
        if (!m_bOpen)
            return;
        m_bClosing = true;
        m_wake.notify_one();
        m_drained.wait(guard, [this] { return m_texts.empty() && !m_bSending; });
    }
    // The sender has nothing left and leaves its loop; a short poll sees it gone.
    StopThread(1);
    Guard guard(m_lock);
    m_bOpen = false;
    m_bClosing = false;
}

int Outbox::Run()
{
    std::deque<std::string> batch;
    Guard guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return !m_texts.empty() || m_bClosing; });
        if (m_texts.empty())
            return 0;
        // Everything queued so far goes out in one go, without the lock: the install
        // thread keeps putting texts in while the front-end handles these.
        batch.swap(m_texts);
        m_bSending = true;
        HWND target = m_hTarget;
        guard.unlock();
        for (const std::string& text : batch)
            Deliver(target, text);
        batch.clear();
        guard.lock();
        m_bSending = false;
        if (m_texts.empty())
            m_drained.notify_all();
    }
}

void Outbox::Deliver(HWND target, const std::string& text)
{
    COPYDATASTRUCT cds;
    cds.dwData = 0;
    cds.cbData = static_cast<DWORD>(text.size());
    cds.lpData = const_cast<char*>(text.data());
    SendMessageA(target, WM_COPYDATA, COPYDATA_FOREMAN_TEXT, reinterpret_cast<LPARAM>(&cds));
}
