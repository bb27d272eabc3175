#pragma once
// COM for the duration of one operation on the calling thread.

#include <objbase.h>

// CoInitialize now, CoUninitialize at the end when it succeeded. COM that this thread
// already runs in another apartment (RPC_E_CHANGED_MODE) is usable as it is.
class ComInit
{
public:
    ComInit() : m_result(CoInitialize(nullptr)) {}
    ~ComInit()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    HRESULT Result() const { return m_result; }
    bool Usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// Owns one interface pointer.
template <typename T>
class ComRef
{
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For the out parameter of the call that fills it.
    T** Put()
    {
        Reset();
        return &m_ptr;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }

private:
    T* m_ptr = nullptr;
};
