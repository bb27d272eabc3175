#pragma once
// Registration of an installed game with the Windows Game Explorer, its task links, and
// their removal. Without a Game Explorer object the GameUX "GamesToFindOnWindowsUpgrade"
// registry keys stand in. The wide functions do the work; the narrow ones convert
// through the ANSI code page and forward.

#include <windows.h>

#include <string>

// The game GUID text of the setup info and the removal record: braces and dashes dropped
// anywhere, 32 hexadecimal digits read as 16 bytes; Data1 to Data3 little-endian, so
// {00112233-4455-6677-...} gives Data1 0x33221100. False for any other text.
[[nodiscard]] bool GameGuidFromText(const std::string& text, GUID& guid);

// The usual GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" read as numbers; E_FAIL with
// a zeroed GUID when a field is missing.
[[nodiscard]] HRESULT ParseGuid(const wchar_t* text, GUID* out);

// Install scope 2 (GIS_CURRENT_USER) selects the current user, anything else all users.
[[nodiscard]] bool RegisterGameWithGameExplorer(const std::string& executable, const std::string& parameters,
                                                bool perUser, GUID& guid);
[[nodiscard]] HRESULT AddToGameExplorerA(const char* gdfBinaryPath, const char* installFolder, int scope, GUID* guid);
[[nodiscard]] HRESULT AddToGameExplorerW(const wchar_t* gdfBinaryPath, const wchar_t* installFolder, int scope,
                                         GUID* guid);
[[nodiscard]] HRESULT CreateTaskA(int scope, const GUID& guid, bool supportTask, int index, const char* taskName,
                                  const char* target, const char* arguments);
[[nodiscard]] HRESULT CreateTaskW(int scope, const GUID& guid, bool supportTask, int index, const wchar_t* taskName,
                                  const wchar_t* target, const wchar_t* arguments);
// Arguments may be null; the working folder is the target's folder.
[[nodiscard]] HRESULT CreateShellLink(const wchar_t* target, const wchar_t* arguments, const wchar_t* linkPath);
// Empty when the shell cannot name the folder.
std::wstring GetSpecialFolderPath(int csidl);

// Task folders of both scopes, then the registration (or the fallback keys of both roots).
[[nodiscard]] bool UnregisterGame(const GUID& guid);
[[nodiscard]] HRESULT RemoveGameTasks(const GUID& guid);
[[nodiscard]] HRESULT RemoveGameExplorerEntry(const GUID* guid);

// S_OK when a registration of exactly this path exists (WMI, then the upgrade keys of
// HKCU and HKLM); E_FAIL otherwise. `out` may be null.
[[nodiscard]] HRESULT FindGameInstanceGuid(const wchar_t* gdfBinaryPath, GUID* out);
[[nodiscard]] bool FindGuidInUpgradeKey(HKEY key, const wchar_t* gdfBinaryPath, GUID* out);

// Non-zero when the key and everything below it are gone (or never were).
int DeleteKeyTree(HKEY root, const wchar_t* path);
// The same, working in place on `path`, which ends as it came (without a trailing backslash).
int DeleteKeyTreeRecursive(HKEY root, std::wstring& path);
