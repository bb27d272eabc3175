#include "tests/support/GuardedMemory.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

size_t RoundUp(size_t value, size_t to)
{
    return (value + to - 1) / to * to;
}

} // namespace

GuardedBytes::GuardedBytes(size_t size, Align align) : m_size(size)
{
    m_usable = RoundUp(size == 0 ? 1 : size, kPage);
    m_region =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, m_usable + 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_region == nullptr)
        return;
    DWORD old = 0;
    if (!VirtualProtect(m_region, kPage, PAGE_NOACCESS, &old) ||
        !VirtualProtect(m_region + kPage + m_usable, kPage, PAGE_NOACCESS, &old)) {
        VirtualFree(m_region, 0, MEM_RELEASE);
        m_region = nullptr;
        return;
    }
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

namespace {

// Three pages: whatever the neighbour's start, one whole page of it can be protected.
constexpr size_t kNeighbourBytes = 3 * GuardedBytes::kPage;
// The heap puts padding and a block header between two blocks; more means not adjacent.
constexpr size_t kMaxGap = 64;
constexpr int kAttempts = 200;

} // namespace

GuardedGlobalBlock::GuardedGlobalBlock(const void* bytes, size_t size)
{
    if (size == 0) {
        // A block of no bytes has no memory to read past: GlobalLock gives NULL.
        m_block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (m_block == nullptr)
            m_error = "GlobalAlloc of 0 bytes failed";
        return;
    }
    // Pairs that did not come out adjacent stay allocated until we are done, so the heap
    // has to hand out other places.
    std::vector<HGLOBAL> rejected;
    for (int attempt = 0; attempt < kAttempts && m_block == nullptr; ++attempt) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        HGLOBAL neighbour = GlobalAlloc(GMEM_FIXED, kNeighbourBytes);
        auto* start = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        const auto* next = static_cast<uint8_t*>(neighbour);
        const bool adjacent =
            start != nullptr && next != nullptr && next >= start + size && next - (start + size) <= ptrdiff_t(kMaxGap);
        if (adjacent) {
            if (size != 0)
                std::memcpy(start, bytes, size);
            m_block = block;
            m_neighbour = neighbour;
            m_blind = size_t(next - (start + size));
        } else {
            for (HGLOBAL h : {block, neighbour})
                if (h)
                    rejected.push_back(h);
        }
        if (start != nullptr)
            GlobalUnlock(block);
    }
    for (HGLOBAL h : rejected)
        GlobalFree(h);
    if (m_block == nullptr) {
        m_error = "no neighbour block right after a block of " + std::to_string(size) + " bytes";
        m_block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* p = m_block ? GlobalLock(m_block) : nullptr) {
            std::memcpy(p, bytes, size);
            GlobalUnlock(m_block);
        }
        return;
    }
    m_poison = static_cast<uint8_t*>(m_neighbour);
    m_guard = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(m_poison), GuardedBytes::kPage));
    m_poisonSize = size_t(m_guard - m_poison);
    if (!VirtualProtect(m_guard, GuardedBytes::kPage, PAGE_NOACCESS, &m_guardProtect)) {
        m_error = "VirtualProtect of the neighbour failed: " + std::to_string(GetLastError());
        m_guard = nullptr;
        GlobalFree(m_neighbour);
        m_neighbour = nullptr;
        m_poison = nullptr;
        return;
    }
    SetPoison(0);
}

GuardedGlobalBlock::~GuardedGlobalBlock()
{
    if (m_guard != nullptr) {
        DWORD old = 0;
        VirtualProtect(m_guard, GuardedBytes::kPage, m_guardProtect, &old);
    }
    if (m_block != nullptr)
        GlobalFree(m_block);
    if (m_neighbour != nullptr)
        GlobalFree(m_neighbour);
}

void GuardedGlobalBlock::SetPoison(uint8_t value)
{
    if (m_poison != nullptr)
        std::memset(m_poison, value, m_poisonSize);
}
