/*
 * Implements IIOStream over memory in two roles. It either reads a caller's byte range, keeping
 * only the pointer, so the data must outlive the stream, or it appends to a ByteBuffer, which is
 * its own or one the caller passes. A set m_pRead marks a read source and makes each open call
 * fail, so Close must come first. m_pWriteTarget picks the caller's buffer over the own one.
 * m_nSize and m_nPos track the read range and position, while Write refreshes m_nSize from the
 * target.
 */
#include "core/MemoryStream.h"

#include <cstring>

MemoryStream::MemoryStream() = default;

// The open result is discarded; check IsOpen afterwards.
MemoryStream::MemoryStream(const void* data, unsigned size, int mode) : MemoryStream()
{
    (void)OpenMemory(data, size, mode);
}

MemoryStream::MemoryStream(ByteBuffer* buffer, int mode) : MemoryStream()
{
    (void)OpenBuffer(buffer, mode);
}

MemoryStream::MemoryStream(const ByteBuffer& buffer, int mode) : MemoryStream()
{
    (void)OpenRead(buffer, mode);
}

MemoryStream::~MemoryStream() = default;

// A null pointer fails without changing any state. Otherwise any external write target is dropped
// and the position rewinds to 0.
bool MemoryStream::SetReadSource(const unsigned char* data, unsigned size)
{
    if (!data)
        return false;
    m_pRead = data;
    m_nSize = size;
    m_nPos = 0;
    m_pWriteTarget = nullptr;
    m_bOpen = true;
    return true;
}

bool MemoryStream::OpenMemory(const void* data, unsigned size, int mode)
{
    if (m_pRead)
        return false;
    m_nMode = mode;
    if (mode == StreamMode::Read)
        return SetReadSource(static_cast<const unsigned char*>(data), size);
    // In Write mode, data and size are ignored and the own buffer is emptied.
    if (mode == StreamMode::Write) {
        m_ownBuffer.Clear();
        m_pWriteTarget = nullptr;
        m_nSize = m_nPos = 0;
        m_bOpen = true;
        return true;
    }
    return false;
}

bool MemoryStream::OpenBuffer(ByteBuffer* buffer, int mode)
{
    if (m_pRead)
        return false;
    m_nMode = mode;
    // m_nMode is already changed when a null buffer makes this fail.
    if (!buffer)
        return false;
    if (mode == StreamMode::Read)
        return SetReadSource(buffer->Data(), buffer->Size());
    if (mode == StreamMode::Write) {
        m_pWriteTarget = buffer;
        m_nSize = m_nPos = 0;
        m_bOpen = true;
        return true;
    }
    return false;
}

bool MemoryStream::OpenRead(const ByteBuffer& buffer, int mode)
{
    // Only the two read modes are accepted.
    if (m_pRead || (mode != StreamMode::Read && mode != StreamMode::ReadShared))
        return false;
    m_nMode = mode;
    return SetReadSource(buffer.Data(), buffer.Size());
}

bool MemoryStream::OpenWrite(int mode)
{
    return mode == StreamMode::Write && OpenMemory(nullptr, 0, mode);
}

void MemoryStream::Close()
{
    m_pRead = nullptr;
    m_nSize = m_nPos = 0;
    m_pWriteTarget = nullptr;
    m_bOpen = false;
    m_nMode = 0;
}

bool MemoryStream::Flush()
{
    return true;
}

bool MemoryStream::IsGood() const
{
    return IsWriting() || m_nMode == StreamMode::Read || m_nMode == StreamMode::ReadShared || m_pRead || m_pWriteTarget;
}

uint64_t MemoryStream::GetSize() const
{
    return m_nSize;
}

unsigned MemoryStream::Read(void* buffer, unsigned length)
{
    if (!m_pRead || !m_bOpen) {
        m_bEof = true;
        return 0;
    }
    // left cannot underflow, because Seek and Read keep m_nPos within m_nSize.
    unsigned left = m_nSize - m_nPos;
    // A request past the end copies what remains, moves to the end and sets m_bEof: with 10 bytes
    // at position 8, a read of 4 copies 2 and returns 2.
    if (length > left) {
        if (left)
            std::memcpy(buffer, m_pRead + m_nPos, left);
        m_nPos = m_nSize;
        m_bEof = true;
        return left;
    }
    if (length)
        std::memcpy(buffer, m_pRead + m_nPos, length);
    m_nPos += length;
    // A read that ends exactly at the last byte clears m_bEof, so end of data is reported only by
    // the next read.
    m_bEof = false;
    return length;
}

unsigned MemoryStream::Write(const void* data, unsigned length)
{
    // Zero-length or null writes return 0 and leave the target untouched.
    if (!IsWriting() || !data || length == 0)
        return 0;
    ByteBuffer& target = m_pWriteTarget ? *m_pWriteTarget : m_ownBuffer;
    target.Append(data, length);
    m_nSize = target.Size();
    return length;
}

uint32_t MemoryStream::Seek(int64_t offset, int origin)
{
    if (!m_pRead)
        return kSeekFailed;
    // Every bound is within +-2^32, so the signed 64-bit arithmetic cannot overflow.
    int64_t low;  // smallest offset allowed
    int64_t high; // largest offset allowed
    int64_t base;
    int64_t sign = 1;
    // From the end, the offset counts backward: offset 3 with size 10 puts the position at 7.
    if (origin == 2) {
        base = m_nSize;
        sign = -1;
        low = 0;
        high = m_nSize;
    } else if (origin == 1) {
        base = m_nPos;
        low = -int64_t(m_nPos);
        high = int64_t(m_nSize) - m_nPos;
    } else {
        base = 0;
        low = 0;
        high = m_nSize;
    }
    // An out-of-range offset leaves the position unchanged.
    if (offset < low || offset > high)
        return kSeekFailed;
    m_nPos = static_cast<uint32_t>(base + sign * offset);
    return m_nPos;
}

uint64_t MemoryStream::Tell() const
{
    if (IsWriting())
        return WriteTarget().Size();
    // With no read source, this returns the same value as kSeekFailed.
    return m_pRead ? m_nPos : uint64_t(0xFFFFFFFFu);
}

const unsigned char* MemoryStream::GetData() const
{
    return IsWriting() ? WriteTarget().Data() : m_pRead;
}

const unsigned char* MemoryStream::GetCurrentPointer() const
{
    if (IsWriting() || !m_pRead)
        return nullptr;
    return m_pRead + m_nPos;
}

ByteBuffer MemoryStream::GetContents() const
{
    if (!m_bOpen)
        return ByteBuffer();
    if (IsWriting())
        return WriteTarget();
    // Covers the whole range from the start, whatever the current position.
    return ByteBuffer(m_pRead, m_nSize);
}
