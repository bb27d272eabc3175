#pragma once
// Windows file handles for the image loaders and savers: a scoped handle, whole reads
// and writes, and the byte sources that the own-format reader takes.

#include <windows.h>

#include <cstdint>

struct IIOStream;

namespace KZ::Graphic {

class ScopedFile
{
public:
    explicit ScopedFile(HANDLE file) : m_file(file) {}
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    bool IsValid() const { return m_file != INVALID_HANDLE_VALUE && m_file != nullptr; }
    HANDLE Get() const { return m_file; }

private:
    HANDLE m_file;
};

// An existing file, read access, shared for reading; flags are the access hints.
HANDLE OpenImageForReading(const char* path, DWORD flags);
// Created or truncated, write access, no sharing.
HANDLE CreateImageForWriting(const char* path);

// As many bytes as came; the rest of the buffer is left as it was.
uint64_t ReadFromFile(HANDLE file, void* buffer, uint64_t length);
// True only when every byte was written.
bool WriteToFile(HANDLE file, const void* data, uint64_t length);

// Little-endian fields of a header read in one block.
inline uint16_t LoadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t LoadLE32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void StoreLE16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    StoreLE16(p, v);
    StoreLE16(p + 2, v >> 16);
}

// Byte sources of the own-format reader: a file handle or a stream. Remaining is the
// number of bytes still to come, so that a size read from the header can be checked
// before a block of that size is allocated.
struct HandleSource
{
    HANDLE file;
    uint64_t Read(void* buffer, uint64_t length) { return ReadFromFile(file, buffer, length); }
    // A handle that is no disk file cannot tell: UINT64_MAX.
    uint64_t Remaining() const;
};

struct StreamSource
{
    IIOStream& stream;
    uint64_t Read(void* buffer, uint64_t length);
    uint64_t Remaining() const;
};

} // namespace KZ::Graphic
