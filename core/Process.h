#pragma once
// Process, version and small system helpers: start and wait while the caller's message
// queue keeps being served, version numbers, the administrator test, string resources.
// Stateless; nothing is logged.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

class MemoryStream;

constexpr DWORD kStillActive = 259; // what GetExitCodeProcess reports for a running process

// The executable named at the front of a command line: the quoted part when it starts
// with a double quote, else the text before the first blank.
std::string CommandLineExecutable(const std::string& commandLine);
// The executable's folder without its last backslash, "C:\" for a drive root; empty when
// the executable has no folder part.
std::string ExecutableWorkingFolder(const std::string& executable);

// Starts the command line in its executable's folder; the process is not waited for.
[[nodiscard]] bool StartProcess(const char* commandLine, int show);
// Starts the command line and waits for the process to end while serving this thread's
// messages; a WM_ENDSESSION that really ends the session stops the wait (exit code 259).
// False only when the process could not be created.
[[nodiscard]] bool RunProcessAndWait(const char* commandLine, DWORD* exitCode, int show);
// True when the time is up; false when WM_QUIT arrived (it is posted again).
bool WaitPumpingMessages(unsigned milliseconds);

// Four-part versions a.b.c.d packed into 64 bits, a in the top 16 bits.
uint64_t PackVersion(unsigned a, unsigned b, unsigned c, unsigned d);
int CompareVersion(uint64_t x, uint64_t y);

// words[0] = least, words[1] = most significant word of the file version.
[[nodiscard]] HRESULT GetFileVersion(const char* path, uint32_t* words);
int GetIEVersion();
// major << 8 | step of the installed DirectX, 0 when none is found.
int GetDirectXVersion();
// The same decision over a lookup of a system file's packed version (true: found).
using FileVersionLookup = std::function<bool(const char* fileName, uint64_t& version)>;
int DirectXVersionFrom(const FileVersionLookup& lookup);
// Code of the running Windows: 0 unknown or Windows 95, 8 XP, 11 Windows 7, 12 later.
int GetWindowsVersion();
int WindowsVersionCode(DWORD platformId, DWORD major, DWORD minor);

// FileVersion text of the module's version resource `id`, in parts a.b.c.d (or a,b,c,d).
// Parts the text does not give are left untouched. False when the resource is missing.
[[nodiscard]] bool GetVersionFromResource(HMODULE module, WORD id, int* a, int* b, int* c, int* d);

// Member of the built-in Administrators group, enabled in this process's token.
bool IsUserAdmin();

// String-table entry of the running program, converted to the ANSI code page.
std::string LoadResourceString(unsigned id, LANGID language);
// In the user's default language, else the neutral one.
std::string LoadResourceString(unsigned id);

// A read stream over the resource's bytes (no copy; valid while the module stays loaded).
MemoryStream OpenResourceStream(HMODULE module, const char* name, const char* type);

std::string RemoveCharacter(const std::string& text, char c);
