#pragma once
// Path texts taken apart and put together, narrow (ANSI bytes) and wide (UTF-16).
// Nothing here touches the file system. The caller passes the separator set; its
// first character is the one inserted (every caller passes "\\/").

#include <string>

// Containment check for every name that comes from outside (archive, setup info,
// removal record): true only for a relative name made of plain components, so
// joining it to a base folder can never leave that folder or reach a device.
[[nodiscard]] bool IsSafeRelativePath(const std::string& name);

std::string GetDirectoryPart(const std::string& path, const std::string& separators);
std::wstring GetDirectoryPart(const std::wstring& path, const std::wstring& separators);
std::string GetFilePart(const std::string& path, const std::string& separators);
std::wstring GetFilePart(const std::wstring& path, const std::wstring& separators);
std::string GetNamePart(const std::string& path, const std::string& separators);
std::wstring GetNamePart(const std::wstring& path, const std::wstring& separators);
std::string JoinPath(const std::string& base, const std::string& name, const std::string& separators);
std::wstring JoinPath(const std::wstring& base, const std::wstring& name, const std::wstring& separators);
std::string ReplaceFilePart(const std::string& path, const std::string& newName, const std::string& separators);
std::wstring ReplaceFilePart(const std::wstring& path, const std::wstring& newName, const std::wstring& separators);
std::string AddTrailingSeparator(const std::string& path, const std::string& separators);
std::wstring AddTrailingSeparator(const std::wstring& path, const std::wstring& separators);
std::string RemoveTrailingSeparator(const std::string& path, const std::string& separators);
std::wstring RemoveTrailingSeparator(const std::wstring& path, const std::wstring& separators);
std::string GetParentDirectory(const std::string& path, const std::string& separators);
std::wstring GetParentDirectory(const std::wstring& path, const std::wstring& separators);
std::string GetLastComponent(const std::string& path, const std::string& separators);
std::wstring GetLastComponent(const std::wstring& path, const std::wstring& separators);
std::string GetTitlePart(const std::string& path, const std::string& separators);
std::wstring GetTitlePart(const std::wstring& path, const std::wstring& separators);

bool IsSeparator(char c, const std::string& separators);
bool IsSeparator(wchar_t c, const std::wstring& separators);
// npos when there is none or when start is not below the length.
size_t FindFirstSeparator(const std::string& path, size_t start, const std::string& separators);
size_t FindFirstSeparator(const std::wstring& path, size_t start, const std::wstring& separators);
// A single leading separator still counts as relative; two, or a drive colon, do not.
bool IsRelativePath(const std::string& path, const std::string& separators);
bool IsRelativePath(const std::wstring& path, const std::wstring& separators);
// Refuses only / " : * ? (and the empty name).
bool IsValidFileName(const std::string& name);
bool IsValidFileName(const std::wstring& name);
bool StartsWith(const std::string& text, const std::string& prefix);
bool StartsWith(const std::wstring& text, const std::wstring& prefix);
// -1, 0 or 1; ASCII letters folded, bytes compared as signed values.
int CompareNoCase(const std::string& a, const std::string& b);

std::string StripExtension(const std::string& path);
std::wstring StripExtension(const std::wstring& path);
std::string GetExtension(const std::string& path);
std::wstring GetExtension(const std::wstring& path);
std::string ReplaceExtension(const std::string& path, const std::string& extension);
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension);

// Leading components shared by both paths; a drive root keeps its separator, deeper
// roots come without. Only the narrow form treats equal texts and '\' against '/' as equal.
std::string GetCommonRoot(const std::string& a, const std::string& b, const std::string& separators);
std::wstring GetCommonRoot(const std::wstring& a, const std::wstring& b, const std::wstring& separators);
std::string MakeRelativePath(const std::string& from, bool fromIsDirectory, const std::string& to, bool toIsDirectory,
                             const std::string& separators);
std::wstring MakeRelativePath(const std::wstring& from, bool fromIsDirectory, const std::wstring& to,
                              bool toIsDirectory, const std::wstring& separators);
// Resolves "." and ".." and drops empty components; in file mode the name stays as it is.
std::string NormalizePath(const std::string& path, bool isDirectory, const std::string& separators);
std::wstring NormalizePath(const std::wstring& path, bool isDirectory, const std::wstring& separators);
