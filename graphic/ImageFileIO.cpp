/*
 * Win32 file helpers for the image code: opening files for reading or writing, closing handles
 * through ScopedFile, and moving 64-bit lengths. Lengths are moved by repeating ReadFile,
 * WriteFile or a stream's Read in chunks that fit a DWORD. Two sources report the bytes left: a
 * handle source from the file size and current position, a stream source from its size and Tell.
 */
#include "graphic/ImageFileIO.h"

#include "core/IOStream.h"

#include <algorithm>

namespace KZ::Graphic {

namespace {
// ReadFile and WriteFile take 32-bit counts; stay well below that per call.
constexpr uint64_t kChunk = 1u << 30;

// Repeats step (bytes done, bytes wanted) -> bytes moved until length or a step moves none.
template <class Step>
uint64_t InChunks(uint64_t length, Step step)
{
    uint64_t done = 0;
    while (done < length) {
        // A chunk is at most 1 << 30, so the cast to DWORD never truncates.
        const DWORD moved = step(done, static_cast<DWORD>(std::min(length - done, kChunk)));
        // A step that moves nothing, by failure or end of input, ends the loop. The count so far
        // is returned, so a short result is all a caller sees of either case.
        if (moved == 0)
            break;
        done += moved;
    }
    return done;
}
} // namespace

ScopedFile::~ScopedFile()
{
    if (IsValid())
        CloseHandle(m_file);
}

HANDLE OpenImageForReading(const char* path, DWORD flags)
{
    // Others may read but not write while the file is open, and the file must already exist.
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
}

HANDLE CreateImageForWriting(const char* path)
{
    // CREATE_ALWAYS truncates an existing file, and no one else may open it meanwhile.
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

uint64_t ReadFromFile(HANDLE file, void* buffer, uint64_t length)
{
    uint8_t* p = static_cast<uint8_t*>(buffer);
    return InChunks(length, [&](uint64_t done, DWORD want) -> DWORD {
        DWORD got = 0;
        return ReadFile(file, p + done, want, &got, nullptr) ? got : 0;
    });
}

bool WriteToFile(HANDLE file, const void* data, uint64_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return InChunks(length, [&](uint64_t done, DWORD want) -> DWORD {
               DWORD put = 0;
               return WriteFile(file, p + done, want, &put, nullptr) ? put : 0;
           }) == length;
}

uint64_t StreamSource::Read(void* buffer, uint64_t length)
{
    uint8_t* p = static_cast<uint8_t*>(buffer);
    return InChunks(length, [&](uint64_t done, DWORD want) -> DWORD { return stream.Read(p + done, want); });
}

uint64_t HandleSource::Remaining() const
{
    LARGE_INTEGER size = {}, at = {};
    // Non-disk handles such as pipes have no size, so UINT64_MAX means unknown. Moving by 0 from
    // FILE_CURRENT reads the position without changing it.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) ||
        !SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT))
        return UINT64_MAX;
    // A position past the end gives 0 rather than a wrapped count.
    return size.QuadPart > at.QuadPart ? uint64_t(size.QuadPart - at.QuadPart) : 0;
}

uint64_t StreamSource::Remaining() const
{
    const uint64_t size = stream.GetSize(), at = stream.Tell();
    return size > at ? size - at : 0;
}

} // namespace KZ::Graphic
