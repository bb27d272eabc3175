/*
 * Implements ByteBuffer, a growable array of bytes in malloc storage with a size (bytes in use)
 * and a capacity (bytes allocated). The size never exceeds the capacity, and the data pointer is
 * null whenever the capacity is zero. Growth goes through Allocate and CheckedSum, which end the
 * process instead of returning on failure or on a total beyond 32 bits, so callers never see a
 * failed allocation. Shrinking only lowers the size. The typed readers and writers check their
 * range with CheckIndex, log, and fall back to 0 or to doing nothing. The Append family, the hex
 * and digit parsers and the operators all end in Append(const void*, unsigned).
 */
#include "core/ByteBuffer.h"

#include "core/Log.h"
#include "core/StringUtil.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Growth past 4 GiB is treated like the allocator failing: the process ends.
[[noreturn]] void OutOfMemory()
{
    // TerminateProcess ends the process at once with ERROR_NOT_ENOUGH_MEMORY as exit code,
    // skipping destructors; std::abort runs only should that call return, which keeps the
    // [[noreturn]] promise.
    TerminateProcess(GetCurrentProcess(), ERROR_NOT_ENOUGH_MEMORY);
    std::abort();
}

// Adds two sizes in 64 bits and ends the process instead of wrapping. Example: 0xFFFFFFF0 + 0x20
// is 0x100000010, which in 32 bits would wrap to 0x10 and yield a buffer far too small.
unsigned CheckedSum(unsigned a, unsigned b)
{
    uint64_t sum = uint64_t(a) + b;
    if (sum > 0xFFFFFFFFu)
        OutOfMemory();
    return static_cast<unsigned>(sum);
}

// Zero bytes gives null instead of a malloc(0) result, so an empty buffer holds no storage; a
// failed malloc ends the process, so a non-zero request never returns null.
unsigned char* Allocate(unsigned n)
{
    if (n == 0)
        return nullptr;
    void* p = std::malloc(n);
    if (!p)
        OutOfMemory();
    return static_cast<unsigned char*>(p);
}

// Value of one hex digit in either case, -1 for any other character; AppendHex rejects a pair on
// -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ByteBuffer::ByteBuffer() : m_pData(nullptr), m_nSize(0), m_nCapacity(0) {}

// Size and capacity both become n and every byte is zero; n 0 leaves the buffer without storage,
// and the memset is skipped because Allocate returned null.
ByteBuffer::ByteBuffer(unsigned n) : ByteBuffer()
{
    m_pData = Allocate(n);
    if (n)
        std::memset(m_pData, 0, n);
    m_nSize = m_nCapacity = n;
}

// An odd-length string leaves the buffer empty, and a bad digit keeps the bytes of the pairs
// before it: "0A1G" yields the single byte 0x0A.
ByteBuffer::ByteBuffer(const std::string& hex) : ByteBuffer()
{
    (void)AppendHex(hex);
}

ByteBuffer::ByteBuffer(const void* p, unsigned n) : ByteBuffer()
{
    Assign(p, n);
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : ByteBuffer()
{
    Assign(other.m_pData, other.m_nSize);
}

// The source is left with no storage and size and capacity 0, still usable and destructible.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nCapacity(other.m_nCapacity)
{
    other.m_pData = nullptr;
    other.m_nSize = other.m_nCapacity = 0;
}

// Copies through Assign, so the copy's capacity equals the source's size, not its capacity.
ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other)
        Assign(other.m_pData, other.m_nSize);
    return *this;
}

// Frees this buffer's storage before adopting the other's; the self check keeps a self-move from
// freeing the storage it is about to adopt.
ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(m_pData);
        m_pData = other.m_pData;
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        other.m_pData = nullptr;
        other.m_nSize = other.m_nCapacity = 0;
    }
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    std::free(m_pData);
}

// Null p or n 0 empties the buffer and frees its storage; otherwise the capacity becomes exactly
// n.
void ByteBuffer::Assign(const void* p, unsigned n)
{
    // Copy before freeing: p may point into the old storage.
    unsigned char* fresh = nullptr;
    if (p && n) {
        fresh = Allocate(n);
        std::memcpy(fresh, p, n);
    } else {
        n = 0;
    }
    std::free(m_pData);
    m_pData = fresh;
    m_nSize = m_nCapacity = n;
}

// Unlike Truncate or SetSize, which keep the allocation, this resets the capacity to 0, so the
// next Append allocates afresh.
void ByteBuffer::Clear()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = m_nCapacity = 0;
}

// Null for an offset at or past the size even when the capacity reaches further: size 4, capacity
// 16 gives null for offset 4.
unsigned char* ByteBuffer::DataAt(unsigned offset)
{
    return (m_pData && offset < m_nSize) ? m_pData + offset : nullptr;
}

const unsigned char* ByteBuffer::DataAt(unsigned offset) const
{
    return (m_pData && offset < m_nSize) ? m_pData + offset : nullptr;
}

// New storage of exactly newCapacity bytes holding the first copyBytes of the content,
// zeros behind them.
void ByteBuffer::Reallocate(unsigned newCapacity, unsigned copyBytes)
{
    // Callers pass the current size as copyBytes and a newCapacity not below it (Reserve: n at
    // least the capacity; Grow: capacity plus n), so the zeroed tail length cannot underflow.
    unsigned char* fresh = Allocate(newCapacity);
    // A newCapacity of 0 gives null here, so the old storage is only freed and the buffer ends
    // with none.
    if (fresh) {
        if (copyBytes)
            std::memcpy(fresh, m_pData, copyBytes);
        std::memset(fresh + copyBytes, 0, newCapacity - copyBytes);
    }
    std::free(m_pData);
    m_pData = fresh;
    m_nCapacity = newCapacity;
}

// Never shrinks. Example: size 3, capacity 8, Reserve(8) allocates 8 bytes again, copying 3 and
// zeroing 5.
void ByteBuffer::Reserve(unsigned n)
{
    if (n < m_nCapacity || n == 0)
        return;
    Reallocate(n, m_nSize);
}

void ByteBuffer::SetSize(unsigned n)
{
    if (n == m_nSize)
        return;
    // Shrinking goes through Truncate and keeps the allocation.
    if (n < m_nSize) {
        (void)Truncate(m_nSize - n);
        return;
    }
    // Growing within the capacity does not reallocate, so the newly exposed bytes hold what was
    // stored there before, such as bytes dropped by an earlier Truncate; only growth past the
    // capacity yields zeros.
    Reserve(n);
    m_nSize = n;
}

// Adds n to the capacity, not the size: size 10, capacity 16, Grow(8, false) gives capacity 24 and
// size 10 with bytes 10 to 23 zeroed; with true the size becomes 24 too.
void ByteBuffer::Grow(unsigned n, bool setSizeToCapacity)
{
    Reallocate(CheckedSum(m_nCapacity, n), m_nSize);
    if (setSizeToCapacity)
        m_nSize = m_nCapacity;
}

bool ByteBuffer::Truncate(unsigned n)
{
    if (n > m_nSize) {
        LogMessage("ByteBuffer::Truncate Trying to trunc %d bytes of %d", int(n), int(m_nSize));
        return false;
    }
    // Only the size drops; the bytes stay in the allocation and the capacity is unchanged.
    m_nSize -= n;
    return true;
}

bool ByteBuffer::TruncateFront(unsigned n)
{
    if (n > m_nSize) {
        LogMessage("ByteBuffer::TruncateFront Trying to trunc %d bytes of %d", int(n), int(m_nSize));
        return false;
    }
    // When n equals the size nothing needs moving and the buffer just becomes empty; otherwise the
    // overlapping tail slides forward, e.g. size 10, n 3 moves bytes 3..9 to 0..6.
    if (n && n < m_nSize)
        std::memmove(m_pData, m_pData + n, m_nSize - n);
    m_nSize -= n;
    return true;
}

bool ByteBuffer::TruncateAt(unsigned n)
{
    if (n > m_nSize) {
        LogMessage("ByteBuffer::TruncateAt Trying to trunc %d to %d bytes", int(m_nSize), int(n));
        return false;
    }
    m_nSize = n;
    return true;
}

// The sum is taken in 64 bits so that offsets near 4 GiB cannot wrap into range.
bool ByteBuffer::CheckIndex(const char* method, unsigned offset, unsigned width) const
{
    // A width of 0 passes for any offset up to the size, so SetDataAt with n 0 at offset equal to
    // the size is accepted.
    if (uint64_t(offset) + width <= m_nSize)
        return true;
    LogMessage("ByteBuffer::%s Index zu hoch (%d > %d)", method, int(offset), int(m_nSize));
    return false;
}

uint8_t ByteBuffer::ByteAt(unsigned offset) const
{
    if (!CheckIndex("ByteAt", offset, 1))
        return 0;
    return m_pData[offset];
}

uint16_t ByteBuffer::U16At(unsigned offset) const
{
    if (!CheckIndex("U16At", offset, 2))
        return 0;
    const unsigned char* p = m_pData + offset;
    // Little-endian: bytes 34 12 read as 0x1234.
    return uint16_t(p[0] | (p[1] << 8));
}

uint16_t ByteBuffer::U16NetworkOrderAt(unsigned offset) const
{
    if (!CheckIndex("U16NetworkOrderAt", offset, 2))
        return 0;
    const unsigned char* p = m_pData + offset;
    // Big-endian: bytes 12 34 read as 0x1234.
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t ByteBuffer::U32At(unsigned offset) const
{
    if (!CheckIndex("U32At", offset, 4))
        return 0;
    const unsigned char* p = m_pData + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t ByteBuffer::U32NetworkOrderAt(unsigned offset) const
{
    if (!CheckIndex("U32At", offset, 4))
        return 0;
    const unsigned char* p = m_pData + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t ByteBuffer::U64At(unsigned offset) const
{
    if (!CheckIndex("U64At", offset, 8))
        return 0;
    uint64_t value = 0;
    // Walks from the highest byte down, shifting earlier results up, so byte offset+7 ends in the
    // top bits and offset+0 in the lowest, the same order as U32At.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | m_pData[offset + unsigned(i)];
    return value;
}

void ByteBuffer::SetByteAt(unsigned offset, int value)
{
    if (!CheckIndex("SetByteAt", offset, 1))
        return;
    // Only the low 8 bits are stored: 0x1FF writes 0xFF.
    m_pData[offset] = static_cast<unsigned char>(value);
}

void ByteBuffer::SetU16At(unsigned offset, int value)
{
    if (!CheckIndex("SetU16At", offset, 2))
        return;
    m_pData[offset] = static_cast<unsigned char>(value);
    m_pData[offset + 1] = static_cast<unsigned char>(value >> 8);
}

void ByteBuffer::SetU16NetworkOrderAt(unsigned offset, int value)
{
    if (!CheckIndex("SetU16At", offset, 2))
        return;
    m_pData[offset] = static_cast<unsigned char>(value >> 8);
    m_pData[offset + 1] = static_cast<unsigned char>(value);
}

void ByteBuffer::SetU32At(unsigned offset, int value)
{
    if (!CheckIndex("SetU32At", offset, 4))
        return;
    // The conversion keeps the two's-complement bits, so -1 is stored as FF FF FF FF, low byte
    // first.
    uint32_t v = static_cast<uint32_t>(value);
    for (unsigned i = 0; i < 4; ++i)
        m_pData[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

void ByteBuffer::SetDataAt(unsigned offset, const void* p, unsigned n)
{
    if (!CheckIndex("SetDataAt", offset, n))
        return;
    // memmove because p may point into this buffer's own storage.
    if (p && n)
        std::memmove(m_pData + offset, p, n);
}

void ByteBuffer::Append(const void* p, unsigned n)
{
    if (!p || n == 0)
        return;
    // Without room, the new storage is exactly the new size with no spare, so a run of small
    // appends reallocates on every call unless Reserve came first.
    if (m_nCapacity - m_nSize < n) {
        // p may point into the old storage, which stays alive until the copy is done.
        unsigned newSize = CheckedSum(m_nSize, n);
        unsigned char* fresh = Allocate(newSize);
        if (m_nSize)
            std::memcpy(fresh, m_pData, m_nSize);
        std::memcpy(fresh + m_nSize, p, n);
        std::free(m_pData);
        m_pData = fresh;
        m_nCapacity = newSize;
    } else {
        std::memmove(m_pData + m_nSize, p, n);
    }
    m_nSize += n;
}

void ByteBuffer::Append(const ByteBuffer& other)
{
    Append(other.m_pData, other.m_nSize);
}

void ByteBuffer::AppendByte(int value)
{
    unsigned char b = static_cast<unsigned char>(value);
    Append(&b, 1);
}

void ByteBuffer::AppendU16(int value)
{
    // Low byte first: 0x1234 appends 34 12.
    unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    Append(b, 2);
}

void ByteBuffer::AppendU16NetworkOrder(int value)
{
    // Reserving size plus 2 first means the Append below fits without another allocation.
    Reserve(CheckedSum(m_nSize, 2));
    unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    Append(b, 2);
}

void ByteBuffer::AppendU32(int value)
{
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char b[4];
    for (unsigned i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
    Append(b, 4);
}

void ByteBuffer::AppendI32(int value)
{
    AppendU32(value);
}

void ByteBuffer::AppendU32NetworkOrder(unsigned value)
{
    Reserve(CheckedSum(m_nSize, 4));
    unsigned char b[4];
    for (unsigned i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    Append(b, 4);
}

void ByteBuffer::AppendU64(uint64_t value)
{
    unsigned char b[8];
    for (unsigned i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    Append(b, 8);
}

void ByteBuffer::AppendString(const std::string& s)
{
    // The prefix is a little-endian u32: "ab" appends 02 00 00 00 61 62.
    AppendU32(static_cast<int>(s.size()));
    Append(s.data(), static_cast<unsigned>(s.size()));
}

void ByteBuffer::AppendWString(const std::wstring& s)
{
    AppendU32(static_cast<int>(s.size()));
    // Each wchar_t becomes two little-endian bytes; on Windows that is one UTF-16 unit, so the
    // prefix counts units, not characters.
    for (wchar_t unit : s)
        AppendU16(static_cast<int>(unit));
}

bool ByteBuffer::AppendText(const std::string& s)
{
    Append(s.data(), static_cast<unsigned>(s.size()));
    return true;
}

bool ByteBuffer::AppendHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return false;
    // On an empty buffer, as from the hex constructor, this sizes the storage for every pair so
    // the appends below do not reallocate one by one.
    Reserve(static_cast<unsigned>(hex.size() / 2));
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]);
        int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        AppendByte(high * 16 + low);
    }
    return true;
}

bool ByteBuffer::AppendDigits(const std::string& s)
{
    Reserve(static_cast<unsigned>(s.size()));
    for (char c : s)
        AppendByte((c >= '0' && c <= '9') ? c - '0' : 0);
    return true;
}

std::string ByteBuffer::ToString() const
{
    // A buffer without content gives an empty string without reading the data pointer, which may
    // be null.
    return m_nSize ? std::string(reinterpret_cast<const char*>(m_pData), m_nSize) : std::string();
}

std::string ByteBuffer::ToHexString(unsigned start, unsigned count) const
{
    if (start >= m_nSize)
        return std::string();
    // A count reaching past the end is cut to what remains, so the default means the rest: size
    // 10, start 4 gives 6 bytes.
    if (uint64_t(start) + count > m_nSize)
        count = m_nSize - start;
    return BytesToHex(m_pData + start, count);
}

std::string ByteBuffer::ToDigitString() const
{
    std::string text;
    text.reserve(size_t(m_nSize) * 2);
    for (unsigned i = 0; i < m_nSize; ++i) {
        // Each byte becomes two characters, '0' plus the high nibble, then '0' plus the low one:
        // 0x25 gives "25".
        text += char('0' + (m_pData[i] >> 4));
        text += char('0' + (m_pData[i] & 15));
    }
    return text;
}

int ByteBuffer::Compare(const void* p, unsigned n) const
{
    // Length decides before content: 3 bytes against 5 gives -1 whatever the bytes. Only equal
    // lengths reach memcmp, whose result may be any negative or positive number, not just -1 or 1.
    if (m_nSize == 0 && n == 0)
        return 0;
    if (m_nSize == 0)
        return -1;
    if (n == 0)
        return 1;
    if (m_nSize != n)
        return m_nSize < n ? -1 : 1;
    if (!p)
        return 1;
    return std::memcmp(m_pData, p, n);
}

int ByteBuffer::Compare(const ByteBuffer& other) const
{
    return Compare(other.m_pData, other.m_nSize);
}

int ByteBuffer::Find(unsigned char byte, unsigned start) const
{
    // The returned index counts from the buffer start, not from start.
    if (!m_pData || start >= m_nSize)
        return -1;
    const void* hit = std::memchr(m_pData + start, byte, m_nSize - start);
    return hit ? int(static_cast<const unsigned char*>(hit) - m_pData) : -1;
}

int ByteBuffer::Find(const ByteBuffer& pattern) const
{
    if (pattern.m_nSize > m_nSize)
        return -1;
    // An empty pattern matches at 0, even in an empty buffer; the loop bound cannot underflow
    // because the pattern is not longer than the buffer. Size 5, pattern 2 tries offsets 0 to 3.
    if (pattern.m_nSize == 0)
        return 0;
    for (unsigned i = 0; i <= m_nSize - pattern.m_nSize; ++i) {
        if (std::memcmp(m_pData + i, pattern.m_pData, pattern.m_nSize) == 0)
            return int(i);
    }
    return -1;
}

ByteBuffer ByteBuffer::Mid(unsigned start) const
{
    if (start >= m_nSize)
        return ByteBuffer();
    return ByteBuffer(m_pData + start, m_nSize - start);
}

ByteBuffer ByteBuffer::Mid(unsigned start, unsigned n) const
{
    // Unlike ToHexString, this does not clip: size 10, Mid(8, 4) is empty; n 0 also gives an empty
    // buffer, through Assign.
    if (start >= m_nSize || uint64_t(start) + n > m_nSize)
        return ByteBuffer();
    return ByteBuffer(m_pData + start, n);
}

ByteBuffer ByteBuffer::operator+(const ByteBuffer& other) const
{
    // The copy is sized exactly to this content, so the Append reallocates once to fit other.
    ByteBuffer sum(*this);
    sum.Append(other);
    return sum;
}

ByteBuffer& ByteBuffer::operator+=(const ByteBuffer& other)
{
    Append(other);
    return *this;
}
