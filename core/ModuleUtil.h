#pragma once
// Files beside the running program, texts in static buffers, a time stamp and a byte fill.
// The pointer results live in static buffers that the next call of the same function
// overwrites; none of this is safe for two threads at once.

#include "core/Log.h" // KZ_PRINTF_FORMAT

#include <cstddef>
#include <string>

// The program's folder (with its trailing backslash) followed by the formatted name. A
// last folder ending in RELEASE, then one ending in DEBUG, is left out, so a program run
// from its build folder finds the data beside the build folders. The folder is found once
// per form. Empty when the name exceeds 2,999 bytes (narrow) or 257 units (wide) or the
// path 259 characters: a cut path would name another file.
const char* MakeModulePath(const char* format, ...) KZ_PRINTF_FORMAT(1, 2);
const wchar_t* MakeModulePath(const wchar_t* format, ...);

// Picks the form of MakeModulePath that returns a std::string. An enum, not an empty
// struct: gcc passes empty classes inconsistently before "...", which shifts the arguments.
enum class ModulePathString : int
{
};
constexpr ModulePathString kModulePathString{};
std::string MakeModulePath(ModulePathString, const char* format, ...) KZ_PRINTF_FORMAT(2, 3);

// Formats into a 3,000-byte static buffer; longer texts are cut, always zero-terminated.
// Text from outside belongs in the arguments, never in the format.
const char* FormatToStatic(const char* format, ...) KZ_PRINTF_FORMAT(1, 2);

// The current local time as "<DD.MM.YYYY-HH:MM:SS:mmm>".
const char* GetTimeStamp();

// Writes the low byte of value into count bytes.
void FillBytes(void* dest, size_t count, int value);
