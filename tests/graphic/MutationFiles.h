#pragma once
// The input of a mutation case as a file: a scratch folder shared by a suite's readers, and
// the bytes written there and opened at an offset, for the readers that take a path or a handle.

#include "tests/support/MutationRunner.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <string>

namespace MutationInputs {

inline const std::string kPrefix = "KZPRE"; // what lies before the input in the offset readers
inline const char* kNoFile = "the input could not be written";

struct Scratch
{
    ScratchDir dir;
    std::string input = dir / "input.bin";
    std::string saved = dir / "saved.bin";
};

inline Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

// The input as a file, opened for reading and moved past `skip` bytes.
struct InputFile
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    InputFile(const std::string& bytes, size_t skip)
    {
        if (!WriteBytes(TheScratch().input, bytes))
            return;
        handle =
            CreateFileA(TheScratch().input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            SetFilePointer(handle, LONG(skip), nullptr, FILE_BEGIN);
    }
    ~InputFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

// The input written to the scratch file and loaded by its path.
template <class Load>
std::string FromScratchFile(const std::string& bytes, Load load)
{
    if (!WriteBytes(TheScratch().input, bytes))
        return kNoFile;
    return load(TheScratch().input.c_str());
}

} // namespace MutationInputs
