#pragma once
// Memory for hostile inputs whose edges fault: a read or write one byte beyond them stops
// the process at the faulting instruction instead of passing unnoticed.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes whose last byte is followed by a PAGE_NOACCESS page; a second one lies in front of
// the page that holds the first byte. With AlignStart the first byte starts a page instead,
// so reads before the bytes fault right away (the slack then lies behind them).
class GuardedBytes
{
public:
    enum class Align
    {
        End,
        Start
    };
    GuardedBytes(const void* bytes, size_t size, Align align = Align::End);
    explicit GuardedBytes(size_t size, Align align = Align::End);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool IsValid() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // The accessible bytes around Data() that are not part of it (page slack).
    uint8_t* SlackBegin() const { return m_region + kPage; }
    size_t SlackBefore() const { return size_t(m_data - SlackBegin()); }
    size_t SlackAfter() const { return m_usable - SlackBefore() - m_size; }

    static constexpr size_t kPage = 4096;

private:
    uint8_t* m_region = nullptr;
    size_t m_usable = 0; // between the two guard pages
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// A packed DIB in a Windows global block of exactly its size, as the Windows heap gives it.
// No heap block can end at a page edge (blocks are 16-byte aligned and carry headers), so
// the block is followed, a few bytes of heap bookkeeping later, by a second block of our
// own: a run of poison bytes up to a page boundary and then a PAGE_NOACCESS page inside
// that second block. Far reads fault; near reads are caught by SetPoison: a reader that
// gives a different result for two poison values has read past its block.
class GuardedGlobalBlock
{
public:
    GuardedGlobalBlock(const void* bytes, size_t size);
    ~GuardedGlobalBlock();
    GuardedGlobalBlock(const GuardedGlobalBlock&) = delete;
    GuardedGlobalBlock& operator=(const GuardedGlobalBlock&) = delete;

    // Empty only when the block itself could not be allocated.
    bool IsValid() const { return m_block != nullptr; }
    // False when the heap put no block of ours right after it (then Error() says so):
    // the block is read without poison or guard behind it.
    bool HasNeighbour() const { return m_neighbour != nullptr; }
    HGLOBAL Handle() const { return m_block; }
    void SetPoison(uint8_t value);
    // Bytes between the block's end and the protected page that SetPoison does not reach
    // (the heap's own padding and header of the neighbour).
    size_t BlindBytes() const { return m_blind; }
    // Why the block or its neighbour is missing, for the test's message.
    const std::string& Error() const { return m_error; }

private:
    HGLOBAL m_block = nullptr;
    HGLOBAL m_neighbour = nullptr;
    uint8_t* m_poison = nullptr;
    size_t m_poisonSize = 0;
    uint8_t* m_guard = nullptr;
    DWORD m_guardProtect = 0;
    size_t m_blind = 0;
    std::string m_error;
};
