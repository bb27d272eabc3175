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

    // Without its guards the memory is not handed out at all; Error() says why.
    bool IsValid() const { return m_data != nullptr; }
    const std::string& Error() const { return m_error; }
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
    std::string m_error;
};
