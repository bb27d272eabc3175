#pragma once
// Registry helpers: each call opens its key, does one thing and closes it again.
// Text values are written as REG_SZ without their terminating zero; the narrow readers
// zero their buffers first, so such values read back terminated. Nothing is logged.

#include "core/Handles.h"

#include <windows.h>

#include <string>

// Size of the fixed text buffer of the narrow reader (a limit of the callers' contract).
constexpr DWORD kRegTextBufferSize = MAX_PATH;

// Owns one registry key that this code opened or created.
class RegKey
{
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : m_key(key) {}
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    [[nodiscard]] bool Open(HKEY root, const char* subkey, REGSAM access);
    [[nodiscard]] bool Open(HKEY root, const wchar_t* subkey, REGSAM access);
    // Opens or creates (class "", non-volatile, KEY_ALL_ACCESS unless told otherwise).
    [[nodiscard]] bool Create(HKEY root, const char* subkey, bool* created = nullptr, REGSAM access = KEY_ALL_ACCESS);
    [[nodiscard]] bool Create(HKEY root, const wchar_t* subkey, bool* created = nullptr,
                              REGSAM access = KEY_ALL_ACCESS);
    void Close() { m_key.Reset(); }

    bool IsValid() const { return m_key.IsValid(); }
    HKEY Get() const { return m_key.Get(); }

private:
    KZ::KeyHandle m_key;
};

// Byte length of the text without its terminator: the data size of a written REG_SZ.
DWORD RegStringLength(const char* text);

// Opens the subkey for setting values, or creates it. A null text only makes sure the
// key exists.
[[nodiscard]] bool RegWriteString(HKEY root, const char* subkey, const char* valueName, const char* text);
[[nodiscard]] bool RegWriteBinary(HKEY root, const char* subkey, const char* valueName, const void* data, DWORD size);

// Fixed-buffer reader: the buffer is zero-filled first and always ends terminated; a value
// whose text does not fit (with its terminator) is a failure, not a cut. REG_EXPAND_SZ is
// expanded with the environment.
[[nodiscard]] bool RegReadString(HKEY root, const char* subkey, const char* valueName,
                                 char (&buffer)[kRegTextBufferSize]);
// Whole-value readers; the result holds the text up to its first zero character.
[[nodiscard]] bool RegReadString(HKEY root, const std::string& subkey, const std::string& valueName, std::string& out);
[[nodiscard]] bool RegReadString(HKEY root, const std::wstring& subkey, const std::wstring& valueName,
                                 std::wstring& out);

// The first four bytes of a value of any type.
[[nodiscard]] bool RegReadDWord(HKEY root, const char* subkey, const char* valueName, DWORD& out);
// Zero-fills `size` bytes, then reads; a longer value fails.
[[nodiscard]] bool RegReadBinary(HKEY root, const char* subkey, const char* valueName, void* buffer, DWORD size);

// Deletes a key without subkeys. True also when the root cannot be opened.
[[nodiscard]] bool RegDeleteSubKey(HKEY root, const char* subkey);
[[nodiscard]] bool RegRemoveValue(HKEY root, const char* subkey, const char* valueName);
// True when the key cannot be opened or has neither subkeys nor values.
[[nodiscard]] bool RegIsKeyEmpty(HKEY root, const char* subkey);

// File types under HKEY_CLASSES_ROOT: extension -> "<type>.Document" with icon and open command.
[[nodiscard]] bool RegisterFileType(const char* extension, const char* typeName, const char* iconPath,
                                    const char* openCommand);
[[nodiscard]] bool IsFileTypeRegistered(const char* extension, const char* typeName);
[[nodiscard]] bool UnregisterFileType(const char* extension, const char* typeName);

// Decimal REG_SZ counters under "Software\<appKey>" (HKCU when per user, else HKLM).
int IncrementUsageCount(const char* appKey, const char* valueName, bool perUser);
// True when the counter is gone (or never was), false while it stays above 0.
bool DecrementUsageCount(const char* appKey, const char* valueName, bool perUser);

// Longest key name the uninstall entry takes.
constexpr size_t kUninstallKeyNameMax = 500;
constexpr const char* kUninstallParentKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Writes HKLM\...\Uninstall\<keyName> anew with only "DisplayName" and "UninstallString".
[[nodiscard]] bool RegisterUninstallEntry(const char* keyName, const char* displayName, const char* uninstallCommand);
