/*
 * Commits the data pages plus one no-access guard page on each side and places the bytes against
 * the trailing or the leading guard; any failure leaves Data() null and a message in Error().
 */
#include "tests/support/GuardedMemory.h"

#include <cstdint>
#include <cstring>

namespace {

size_t RoundUp(size_t value, size_t to)
{
    return (value + to - 1) / to * to;
}

} // namespace

GuardedBytes::GuardedBytes(size_t size, Align align) : m_size(size)
{
    // The pages and their two guards must be countable in size_t.
    if (size > SIZE_MAX - 3 * kPage) {
        m_error = "no guarded region holds " + std::to_string(size) + " bytes";
        return;
    }
    // Zero bytes still get one page; 5000 bytes round up to 8192.
    m_usable = RoundUp(size == 0 ? 1 : size, kPage);
    m_region =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, m_usable + 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_region == nullptr) {
        const DWORD error = GetLastError();
        m_error =
            "VirtualAlloc of " + std::to_string(m_usable + 2 * kPage) + " bytes failed: error " + std::to_string(error);
        return;
    }
    DWORD old = 0;
    if (!VirtualProtect(m_region, kPage, PAGE_NOACCESS, &old) ||
        !VirtualProtect(m_region + kPage + m_usable, kPage, PAGE_NOACCESS, &old)) {
        const DWORD error = GetLastError();
        m_error = "VirtualProtect of a guard page failed: error " + std::to_string(error);
        // m_region goes null after freeing, so the destructor does not free it a second time.
        VirtualFree(m_region, 0, MEM_RELEASE);
        m_region = nullptr;
        return;
    }
    // With End, 5000 bytes start at kPage + 3192, so the last byte touches the trailing guard.
    m_data = align == Align::End ? m_region + kPage + m_usable - size : m_region + kPage;
}

GuardedBytes::GuardedBytes(const void* bytes, size_t size, Align align) : GuardedBytes(size, align)
{
    if (m_data != nullptr && size != 0)
        std::memcpy(m_data, bytes, size);
}

GuardedBytes::~GuardedBytes()
{
    if (m_region != nullptr)
        VirtualFree(m_region, 0, MEM_RELEASE);
}
