#pragma once
// IIOStream over memory: reads are views of someone else's bytes (a caller's block or a
// ByteBuffer, which must outlive the stream unchanged); writes append to a ByteBuffer,
// the stream's own or one the caller hands in.

#include "core/ByteBuffer.h"
#include "core/IOStream.h"

#include <cstdint>

class MemoryStream : public IIOStream
{
public:
    MemoryStream();
    MemoryStream(const void* data, unsigned size, int mode);
    MemoryStream(ByteBuffer* buffer, int mode);
    MemoryStream(const ByteBuffer& buffer, int mode);
    MemoryStream(ByteBuffer&&, int) = delete; // a view of a temporary would dangle
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = default;
    MemoryStream& operator=(const MemoryStream&) = default;

    void Close() override;
    bool Flush() override;
    bool IsGood() const override;
    uint64_t GetSize() const override;
    unsigned Read(void* buffer, unsigned length) override;
    unsigned Write(const void* data, unsigned length) override; // mode 2 only, appends
    uint32_t Seek(int64_t offset, int origin) override;         // origin 2: end - offset
    uint64_t Tell() const override;

    // Mode 1 reads the buffer's bytes (fails when it has no data block); mode 2 appends
    // to it, after the bytes it already holds.
    virtual bool OpenBuffer(ByteBuffer* buffer, int mode);
    // Modes 1 and 5 read the buffer's bytes.
    virtual bool OpenRead(const ByteBuffer& buffer, int mode);
    // Mode 1 reads the block (fails for null); mode 2 writes into the own buffer.
    virtual bool OpenMemory(const void* data, unsigned size, int mode);
    bool OpenRead(ByteBuffer&&, int) = delete;

    bool OpenWrite(int mode); // mode 2: the own buffer
    const unsigned char* GetData() const;
    const unsigned char* GetCurrentPointer() const;
    ByteBuffer GetContents() const;

private:
    bool IsWriting() const { return m_bOpen && m_nMode == StreamMode::Write; }
    const ByteBuffer& WriteTarget() const { return m_pWriteTarget ? *m_pWriteTarget : m_ownBuffer; }
    bool SetReadSource(const unsigned char* data, unsigned size);

    const unsigned char* m_pRead = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nPos = 0;
    ByteBuffer m_ownBuffer;
    ByteBuffer* m_pWriteTarget = nullptr;
};
