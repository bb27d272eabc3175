#pragma once
// Small Windows file functions. The narrow (ANSI) and wide twins differ only in the
// A or W call they make. Only CreateSubDir logs.

#include "core/ByteBuffer.h"
#include "core/DateTime.h"

#include <list>
#include <string>

namespace Win {
namespace Util {

// False only for ERROR_FILE_NOT_FOUND: a missing folder on the way counts as existing.
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);
[[nodiscard]] bool RemoveFile(const std::string& path);
[[nodiscard]] bool RemoveFile(const std::wstring& path);
// Same volume only; an existing target stays.
[[nodiscard]] bool MoveFileTo(const std::string& from, const std::string& to);
[[nodiscard]] bool MoveFileTo(const std::wstring& from, const std::wstring& to);
// May copy across volumes.
[[nodiscard]] bool MoveFileReplace(const std::string& from, const std::string& to, bool replace);
[[nodiscard]] bool MoveFileReplace(const std::wstring& from, const std::wstring& to, bool replace);
[[nodiscard]] bool CopyFileTo(const std::string& from, const std::string& to, bool failIfExists);
[[nodiscard]] bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool failIfExists);

// One folder, not recursive; each entry as folder prefix + name, where the prefix is the
// pattern up to its last backslash or else the current folder.
void ListFiles(const std::string& pattern, std::list<std::string>& list, bool withFolders, bool clearFirst);
void ListFiles(const std::wstring& pattern, std::list<std::wstring>& list, bool withFolders, bool clearFirst);
void ListSubDirs(const std::string& pattern, std::list<std::string>& list);
void ListSubDirs(const std::wstring& pattern, std::list<std::wstring>& list);

// Enters or creates every folder of an absolute path (quotes around it are taken off) and
// sets the current folder back. Changes the process-wide current folder meanwhile.
[[nodiscard]] bool CreateSubDir(const std::string& path, const std::string& separators);
[[nodiscard]] bool CreateSubDir(const std::wstring& path, const std::wstring& separators);

// The creation time as a UTC value (fraction 0).
[[nodiscard]] bool GetFileCreationTime(const std::string& path, DateTime& out);
[[nodiscard]] bool GetFileCreationTime(const std::wstring& path, DateTime& out);

// Whole files below 4 GiB; empty when the file cannot be opened.
ByteBuffer ReadFileToBuffer(const char* path);
std::string ReadFileToString(const char* path);
// Creates or truncates; true when every byte was written.
[[nodiscard]] bool WriteStringToFile(const char* path, const std::string& text);
[[nodiscard]] bool WriteBufferToFile(const char* path, const ByteBuffer& data);

// Case-sensitive; "*" any run, "?" exactly one character.
bool WildcardMatch(const char* pattern, const char* text);

} // namespace Util
} // namespace Win
