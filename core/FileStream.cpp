/*
 * Implements FileStream, a Win32 file handle with a read-ahead block, for the modes Read, Write,
 * ReadWrite, Append and ReadShared. The state lives in a FileStreamImpl: the handle, a ByteBuffer
 * of bytes read ahead, the position inside it, the physical position where the file pointer stands
 * and the logical position the caller sees, which trails it by the unread part of the block.
 * Opening runs BeginOpen, which maps the mode to access, sharing and creation values, then Attach
 * with the CreateFile result. Read serves from the block and refills it, Seek moves the file
 * pointer and drops the block, and Write and SetBufferSize first bring the file pointer back under
 * the logical position.
 */
#include "core/FileStream.h"

#include <cstring>

namespace KZ {
namespace IO {

namespace {
// FILE_FLAG_SEQUENTIAL_SCAN hints front-to-back access, the pattern the read-ahead block serves.
constexpr DWORD kOpenFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
} // namespace

FileStream::FileStreamImpl::FileStreamImpl(HANDLE hFile) : m_hFile(hFile) {}

FileStream::FileStreamImpl::~FileStreamImpl()
{
    Close();
}

void FileStream::FileStreamImpl::Close()
{
    // An invalid handle returns before anything is reset.
    if (!IsValid())
        return;
    m_hFile.Reset();
    m_buffer.Clear();
    m_nBufferPos = m_nPhysicalPos = m_nLogicalPos = 0;
}

FileStream::FileStream() : m_impl(new FileStreamImpl(INVALID_HANDLE_VALUE)) {}

FileStream::FileStream(const char* path, int mode) : FileStream()
{
    (void)Open(path, mode);
}

FileStream::FileStream(const wchar_t* path, int mode) : FileStream()
{
    (void)Open(path, mode);
}

FileStream::~FileStream() = default;

bool FileStream::BeginOpen(bool havePath, int mode, OpenRow& row)
{
    // An open stream refuses a second Open; Close first.
    if (Impl().IsValid())
        return false;
    m_nMode = mode;
    // Write uses CREATE_ALWAYS and so empties an existing file; Append uses OPEN_ALWAYS, creating
    // a missing file, and Attach then seeks to its end; the other modes need an existing file.
    // Only ReadShared lets other handles write meanwhile.
    switch (mode) {
    case StreamMode::Read:
        row = {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
        break;
    case StreamMode::Write:
        row = {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS};
        break;
    case StreamMode::ReadWrite:
        row = {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING};
        break;
    case StreamMode::Append:
        row = {GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS};
        break;
    case StreamMode::ReadShared:
        row = {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING};
        break;
    default:
        m_dwLastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (!havePath) {
        m_dwLastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    return true;
}

bool FileStream::Attach(HANDLE hFile, int mode)
{
    if (hFile == INVALID_HANDLE_VALUE) {
        // GetLastError still holds the CreateFile result, because Open passes that result straight
        // in.
        m_dwLastError = ::GetLastError();
        return false;
    }
    // Each successful open gets a fresh implementation object.
    m_impl = KZ::CRefCountPtr<FileStreamImpl>(new FileStreamImpl(hFile));
    m_bOpen = true;
    // Origin 2 reaches SetFilePointer as FILE_END, so writes go after the existing content.
    if (mode == StreamMode::Append)
        (void)Seek(0, 2);
    return true;
}

bool FileStream::Open(const char* path, int mode)
{
    OpenRow row;
    if (!BeginOpen(path != nullptr, mode, row))
        return false;
    return Attach(CreateFileA(path, row.access, row.share, nullptr, row.creation, kOpenFlags, nullptr), mode);
}

bool FileStream::Open(const wchar_t* path, int mode)
{
    OpenRow row;
    if (!BeginOpen(path != nullptr, mode, row))
        return false;
    return Attach(CreateFileW(path, row.access, row.share, nullptr, row.creation, kOpenFlags, nullptr), mode);
}

void FileStream::Close()
{
    Impl().Close();
    m_bOpen = false;
    m_nMode = 0;
}

bool FileStream::Flush()
{
    return Impl().IsValid() && FlushFileBuffers(Impl().m_hFile.Get());
}

bool FileStream::IsGood() const
{
    return Impl().IsValid();
}

HANDLE FileStream::GetHandle() const
{
    return Impl().m_hFile.Get();
}

uint64_t FileStream::GetSize() const
{
    if (!Impl().IsValid())
        return 0xFFFFFFFFu;
    // Without a high-part pointer only the low 32 bits come back; an invalid stream yields
    // 0xFFFFFFFF, the value GetFileSize itself reports on failure.
    return GetFileSize(Impl().m_hFile.Get(), nullptr);
}

uint64_t FileStream::Tell() const
{
    return Impl().IsValid() ? Impl().m_nLogicalPos : ~uint64_t(0);
}

bool FileStream::ReadRaw(void* buffer, unsigned n, DWORD* got)
{
    DWORD read = 0;
    BOOL ok = ReadFile(Impl().m_hFile.Get(), buffer, n, &read, nullptr);
    if (got)
        *got = read;
    if (!ok) {
        m_dwLastError = ::GetLastError();
        return false;
    }
    // True only when all n bytes came; a short read at the end of the file gives false without
    // touching the stored error, and got tells how many arrived.
    return read == n;
}

void FileStream::DropReadAhead()
{
    Impl().m_buffer.Clear();
    Impl().m_nBufferPos = 0;
}

unsigned FileStream::Read(void* buffer, unsigned length)
{
    // Write and Append handles lack read access, so reads are refused up front and report end of
    // file.
    if (!m_bOpen || m_nMode == StreamMode::Write || m_nMode == StreamMode::Append) {
        m_bEof = true;
        return 0;
    }
    FileStreamImpl& impl = Impl();
    unsigned char* dest = static_cast<unsigned char*>(buffer);
    m_bEof = false;

    uint64_t available = impl.m_buffer.Size() - impl.m_nBufferPos;
    // Example with a 4096-byte block: 100 bytes left and a request for 300 copy the 100, refill,
    // take 200 and leave the position at 200; a request for 10000 skips the block and reads into
    // the caller's buffer.
    if (available >= length) {
        if (length)
            std::memcpy(dest, impl.m_buffer.Data() + impl.m_nBufferPos, length);
        impl.m_nBufferPos += length;
        impl.m_nLogicalPos += length;
        return length;
    }

    unsigned copied = 0;
    if (available > 0) {
        copied = static_cast<unsigned>(available);
        std::memcpy(dest, impl.m_buffer.Data() + impl.m_nBufferPos, copied);
        DropReadAhead();
        impl.m_nLogicalPos += copied;
    }
    unsigned remaining = length - copied;

    // Larger requests bypass the block and land in the caller's buffer directly.
    if (remaining > m_nReadAhead) {
        DWORD got = 0;
        if (!ReadRaw(dest + copied, remaining, &got))
            m_bEof = true;
        impl.m_nLogicalPos += got;
        impl.m_nPhysicalPos += got;
        copied += got;
        if (copied < length)
            m_bEof = true;
        return copied;
    }

    // The refill starts at the physical position, which equals the logical one here because the
    // block was just used up.
    impl.m_buffer.SetSize(m_nReadAhead);
    impl.m_nBufferPos = 0;
    DWORD got = 0;
    // A block cut short by the end of the file is no failure by itself.
    if (!ReadRaw(impl.m_buffer.Data(), m_nReadAhead, &got) && got == 0)
        m_bEof = true;
    impl.m_nPhysicalPos += got;
    // Shrinks to what arrived, keeping the allocation for the next refill.
    impl.m_buffer.SetSize(got);
    if (copied + got < length)
        m_bEof = true;

    // Fewer bytes than still needed means the file ended: all of them go to the caller and the
    // block is dropped.
    if (got < remaining) {
        if (got)
            std::memcpy(dest + copied, impl.m_buffer.Data(), got);
        DropReadAhead();
        impl.m_nLogicalPos += got;
        return copied + got;
    }
    std::memcpy(dest + copied, impl.m_buffer.Data(), remaining);
    impl.m_nBufferPos = remaining;
    impl.m_nLogicalPos += remaining;
    return length;
}

// Drops the read-ahead and puts the file pointer back under the logical position.
bool FileStream::SyncFilePointer()
{
    FileStreamImpl& impl = Impl();
    // Nothing to do when no bytes are read ahead and the file pointer already stands at the
    // logical position.
    if (impl.m_buffer.IsEmpty() && impl.m_nPhysicalPos == impl.m_nLogicalPos)
        return true;
    // An absolute Seek drops the block and sets both positions to the logical one.
    return Seek(static_cast<int64_t>(impl.m_nLogicalPos), 0) != kSeekFailed;
}

unsigned FileStream::Write(const void* data, unsigned length)
{
    if (!Impl().IsValid() || m_nMode == StreamMode::Read)
        return 0;
    // A write must land at the caller's position, not behind the bytes read ahead;
    // when the file pointer cannot be put there, nothing is written.
    if (!SyncFilePointer()) {
        m_dwLastError = ERROR_SEEK;
        return 0;
    }
    DWORD written = 0;
    // Cleared first so the stored error reflects this WriteFile alone; a successful call need not
    // reset it.
    SetLastError(ERROR_SUCCESS);
    WriteFile(Impl().m_hFile.Get(), data, length, &written, nullptr);
    m_dwLastError = ::GetLastError();
    // Both positions advance by what was actually written, even after a partial write.
    Impl().m_nPhysicalPos += written;
    Impl().m_nLogicalPos += written;
    return written;
}

uint32_t FileStream::Seek(int64_t offset, int origin)
{
    FileStreamImpl& impl = Impl();
    if (!impl.IsValid())
        return kSeekFailed;

    // Example: after reading 100 bytes with a 4096-byte block, the file pointer stands at 4096,
    // and Seek(10, 1) goes to 110 from the start, not 4106.
    int64_t distance = offset;
    DWORD method = static_cast<DWORD>(origin);
    if (origin == 1) {
        // A zero relative move answers from the logical position without touching the file or the
        // block.
        if (offset == 0)
            return static_cast<uint32_t>(impl.m_nLogicalPos);
        // Relative to what the caller sees, not to the file pointer, which stands ahead
        // by the bytes read ahead.
        distance = static_cast<int64_t>(impl.m_nLogicalPos) + offset;
        method = FILE_BEGIN;
    }
    // The distance is a signed 32-bit value with no high part: positioning works below
    // 2 GiB, and a target beyond 32 bits makes the call fail.
    DWORD result =
        SetFilePointer(impl.m_hFile.Get(), static_cast<LONG>(static_cast<uint32_t>(distance)), nullptr, method);
    if (result == INVALID_SET_FILE_POINTER)
        return kSeekFailed; // the file pointer did not move, so neither do the positions
    // Only a successful move drops the block; both positions become the absolute position the call
    // returned.
    DropReadAhead();
    impl.m_nLogicalPos = impl.m_nPhysicalPos = result;
    return result;
}

void FileStream::SetBufferSize(unsigned n)
{
    m_nReadAhead = n;
    // The block in memory was filled at the old size; syncing drops it so the next read uses the
    // new size, and a failed sync is ignored.
    if (Impl().IsValid())
        (void)SyncFilePointer();
}

} // namespace IO
} // namespace KZ
