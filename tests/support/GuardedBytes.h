#pragma once
// A copy of some bytes whose last byte is followed by a PAGE_NOACCESS page, so a reader
// that reads one byte past them faults at once instead of reading what lies beyond.

#include <windows.h>

#include <cstdint>
#include <cstring>

class GuardedBytes
{
public:
    GuardedBytes(const void* bytes, size_t size)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        const size_t page = si.dwPageSize;
        const size_t room = (size + page - 1) / page * page;
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, room + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (m_base == nullptr || !VirtualProtect(m_base + room, page, PAGE_NOACCESS, &old))
            return;
        m_data = m_base + room - size;
        std::memset(m_base, 0xA5, room - size);
        if (size != 0)
            std::memcpy(m_data, bytes, size);
    }
    ~GuardedBytes()
    {
        if (m_base != nullptr)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Null when the pages could not be had.
    uint8_t* Data() const { return m_data; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
};
