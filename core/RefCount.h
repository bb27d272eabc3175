#pragma once
// Intrusive reference counting. The count is a plain integer: an object shared by
// several holders is shared within one thread.

#include <cstdint>

namespace KZ {

class CRefCountObject
{
public:
    CRefCountObject() = default;
    // A copy is a new object: nobody holds it yet.
    CRefCountObject(const CRefCountObject&) {}
    CRefCountObject& operator=(const CRefCountObject&) { return *this; }
    virtual ~CRefCountObject() = default;

    void AddRef() { ++m_nRefCount; }
    int Decrement() { return --m_nRefCount; } // never deletes
    int Release()
    {
        int count = --m_nRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int GetRefCount() const { return m_nRefCount; }

protected:
    int32_t m_nRefCount = 0;
};

template <class T>
class CRefCountPtr
{
public:
    CRefCountPtr() = default;
    explicit CRefCountPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    CRefCountPtr(const CRefCountPtr& other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ~CRefCountPtr()
    {
        if (m_p)
            m_p->Release();
    }
    // AddRef before Release keeps self-assignment safe.
    CRefCountPtr& operator=(const CRefCountPtr& other)
    {
        T* p = other.m_p;
        if (p)
            p->AddRef();
        if (m_p)
            m_p->Release();
        m_p = p;
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace KZ
