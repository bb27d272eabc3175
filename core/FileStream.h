#pragma once
// IIOStream over a Windows file handle. Small reads come from a read-ahead block; the
// stream keeps the caller's logical position apart from the file pointer and puts the
// file pointer back before it writes. Sizes and seek distances are 32-bit, positions
// are counted in 64 bits.

#include "core/ByteBuffer.h"
#include "core/Handles.h"
#include "core/IOStream.h"
#include "core/RefCount.h"

#include <windows.h>

#include <cstdint>

namespace KZ {
namespace IO {

class FileStream : public IIOStream
{
public:
    // Holds the handle; the file closes when the last holder lets go.
    class FileStreamImpl : public KZ::CRefCountObject
    {
    public:
        explicit FileStreamImpl(HANDLE hFile);
        ~FileStreamImpl() override;
        FileStreamImpl(const FileStreamImpl&) = delete;
        FileStreamImpl& operator=(const FileStreamImpl&) = delete;

        void Close();
        bool IsValid() const { return m_hFile.IsValid(); }

        ByteBuffer m_buffer;         // bytes read ahead and not yet handed out
        uint64_t m_nBufferPos = 0;   // next byte of m_buffer to hand out
        uint64_t m_nPhysicalPos = 0; // where the file pointer stands
        uint64_t m_nLogicalPos = 0;  // what the caller sees
        KZ::FileHandle m_hFile;
    };

    FileStream();
    FileStream(const char* path, int mode);
    FileStream(const wchar_t* path, int mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // False while a file is open; a failed open keeps the requested mode and the error.
    bool Open(const char* path, int mode) override;
    void Close() override;
    bool Flush() override;
    bool IsGood() const override;
    uint64_t GetSize() const override; // low 32 bits; 0xFFFFFFFF without a file
    unsigned Read(void* buffer, unsigned length) override;
    unsigned Write(const void* data, unsigned length) override;
    uint32_t Seek(int64_t offset, int origin) override; // origin 2: end + offset
    uint64_t Tell() const override;                     // all bits set without a file

    virtual bool Open(const wchar_t* path, int mode);
    virtual HANDLE GetHandle() const;

    // One ReadFile; true only when all n bytes came.
    bool ReadRaw(void* buffer, unsigned n, DWORD* got);
    void SetBufferSize(unsigned n);
    DWORD GetLastError() const { return m_dwLastError; }

private:
    struct OpenRow
    {
        DWORD access;
        DWORD share;
        DWORD creation;
    };

    FileStreamImpl& Impl() const { return *m_impl.Get(); }
    [[nodiscard]] bool BeginOpen(bool havePath, int mode, OpenRow& row);
    bool Attach(HANDLE hFile, int mode);
    void DropReadAhead();
    [[nodiscard]] bool SyncFilePointer();

    uint32_t m_nReadAhead = 256;
    DWORD m_dwLastError = 0;
    KZ::CRefCountPtr<FileStreamImpl> m_impl;
};

} // namespace IO
} // namespace KZ
