/*
 * Implements the registry helpers. Most public calls build a RegKey on the stack, open or create
 * one key through the narrow or wide wrappers, do one query, set or delete, and let RegKey close
 * the key on return. Readers clear their output before the first call, so a failure returns empty
 * text or zero bytes. The file-type, usage-counter and uninstall helpers are built only from these
 * primitives and RegisterUninstallEntry's own create-and-recreate step, so they share the same
 * open, act and close pattern.
 */
#include "core/Registry.h"

#include "core/StringUtil.h"

#include <mbstring.h>

#include <cstring>
#include <vector>

namespace {

// Narrow and wide twins of the calls that open and create a key.
LONG OpenKey(HKEY root, const char* subkey, REGSAM access, HKEY* key)
{
    return RegOpenKeyExA(root, subkey, 0, access, key);
}
LONG OpenKey(HKEY root, const wchar_t* subkey, REGSAM access, HKEY* key)
{
    return RegOpenKeyExW(root, subkey, 0, access, key);
}
LONG CreateKey(HKEY root, const char* subkey, REGSAM access, HKEY* key, DWORD* disposition)
{
    // RegCreateKeyExA takes its class argument as a non-const LPSTR, so the empty class is a
    // writable local array rather than a literal.
    char emptyClass[] = "";
    return RegCreateKeyExA(root, subkey, 0, emptyClass, REG_OPTION_NON_VOLATILE, access, nullptr, key, disposition);
}
LONG CreateKey(HKEY root, const wchar_t* subkey, REGSAM access, HKEY* key, DWORD* disposition)
{
    wchar_t emptyClass[] = L"";
    return RegCreateKeyExW(root, subkey, 0, emptyClass, REG_OPTION_NON_VOLATILE, access, nullptr, key, disposition);
}

// The key held goes first. A failed call may leave anything in its out parameter: only a
// success is kept.
template <typename Char>
bool OpenInto(KZ::KeyHandle& key, HKEY root, const Char* subkey, REGSAM access)
{
    key.Reset();
    HKEY opened = nullptr;
    if (OpenKey(root, subkey, access, &opened) == ERROR_SUCCESS)
        key.Reset(opened);
    // Success is read from the handle, not the return code, so an open that failed leaves the
    // RegKey invalid instead of holding the key it held before.
    return key.IsValid();
}

template <typename Char>
bool CreateInto(KZ::KeyHandle& key, HKEY root, const Char* subkey, bool* created, REGSAM access)
{
    key.Reset();
    HKEY opened = nullptr;
    DWORD disposition = 0;
    if (CreateKey(root, subkey, access, &opened, &disposition) != ERROR_SUCCESS)
        return false;
    key.Reset(opened);
    // Only REG_CREATED_NEW_KEY reports true; an existing key that was merely opened reports false,
    // which RegisterUninstallEntry uses to detect a leftover entry.
    if (created)
        *created = disposition == REG_CREATED_NEW_KEY;
    return true;
}

} // namespace

bool RegKey::Open(HKEY root, const char* subkey, REGSAM access)
{
    return OpenInto(m_key, root, subkey, access);
}

bool RegKey::Open(HKEY root, const wchar_t* subkey, REGSAM access)
{
    return OpenInto(m_key, root, subkey, access);
}

bool RegKey::Create(HKEY root, const char* subkey, bool* created, REGSAM access)
{
    return CreateInto(m_key, root, subkey, created, access);
}

bool RegKey::Create(HKEY root, const wchar_t* subkey, bool* created, REGSAM access)
{
    return CreateInto(m_key, root, subkey, created, access);
}

namespace {

bool OpenForWriting(RegKey& key, HKEY root, const char* subkey)
{
    // The cheap KEY_SET_VALUE open comes first; only a missing key falls through to Create, which
    // uses the KEY_ALL_ACCESS default and also makes any missing keys along the path.
    return key.Open(root, subkey, KEY_SET_VALUE) || key.Create(root, subkey);
}

bool SetStringValue(HKEY key, const char* valueName, const char* text)
{
    // The data size is the text length without its terminator, so a stored "abc" is 3 bytes; the
    // readers' zero-filled buffers supply the ending zero.
    return RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), RegStringLength(text)) ==
           ERROR_SUCCESS;
}

// Narrow and wide twins of the calls the whole-value reader needs.
LONG QueryValue(HKEY key, const char* name, DWORD* type, void* data, DWORD* size)
{
    return RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
LONG QueryValue(HKEY key, const wchar_t* name, DWORD* type, void* data, DWORD* size)
{
    return RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
DWORD Expand(const char* text, char* out, DWORD size)
{
    return ExpandEnvironmentStringsA(text, out, size);
}
DWORD Expand(const wchar_t* text, wchar_t* out, DWORD size)
{
    return ExpandEnvironmentStringsW(text, out, size);
}

constexpr DWORD kExpandBufferChars = 32768;

template <typename Char>
bool ReadWholeString(HKEY root, const std::basic_string<Char>& subkey, const std::basic_string<Char>& valueName,
                     std::basic_string<Char>& out)
{
    out.clear();
    RegKey key;
    if (!key.Open(root, subkey.c_str(), KEY_QUERY_VALUE))
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // With null data the query only reports the value's size in bytes.
    if (QueryValue(key.Get(), valueName.c_str(), &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // One spare character: a stored text need not carry its terminator.
    std::vector<Char> data(size / sizeof(Char) + 2, Char(0));
    // The second query is capped at the first size, so a value that grew between the two calls
    // fails instead of overrunning. For example, a 10-byte wide value gets 5 + 2 = 7 characters.
    DWORD got = size;
    if (QueryValue(key.Get(), valueName.c_str(), &type, data.data(), &got) != ERROR_SUCCESS)
        return false;
    // Building the string stops at the first zero character, so only the first string of a
    // multi-string value is kept.
    std::basic_string<Char> text(data.data());
    if (type == REG_EXPAND_SZ) {
        std::vector<Char> expanded(kExpandBufferChars, Char(0));
        DWORD needed = Expand(text.c_str(), expanded.data(), kExpandBufferChars);
        // ExpandEnvironmentStrings returns the characters needed including the terminator; 0 means
        // it failed and anything above the buffer means the result did not fit.
        if (needed == 0 || needed > kExpandBufferChars)
            return false;
        text = expanded.data();
    }
    out = text;
    return true;
}

} // namespace

DWORD RegStringLength(const char* text)
{
    return text ? static_cast<DWORD>(std::strlen(text)) : 0;
}

bool RegWriteString(HKEY root, const char* subkey, const char* valueName, const char* text)
{
    RegKey key;
    if (!OpenForWriting(key, root, subkey))
        return false;
    return !text || SetStringValue(key.Get(), valueName, text);
}

bool RegWriteBinary(HKEY root, const char* subkey, const char* valueName, const void* data, DWORD size)
{
    RegKey key;
    if (!OpenForWriting(key, root, subkey))
        return false;
    return RegSetValueExA(key.Get(), valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool RegReadString(HKEY root, const char* subkey, const char* valueName, char (&buffer)[kRegTextBufferSize])
{
    std::memset(buffer, 0, sizeof(buffer));
    RegKey key;
    if (!key.Open(root, subkey, KEY_QUERY_VALUE))
        return false;
    char work[kRegTextBufferSize] = {};
    DWORD type = 0;
    // size goes in as the buffer capacity and comes back as the bytes actually stored.
    DWORD size = sizeof(work);
    if (QueryValue(key.Get(), valueName, &type, work, &size) != ERROR_SUCCESS)
        return false;
    // A value that fills all 260 bytes without a zero would leave the caller's text unterminated.
    if (strnlen(work, size) >= sizeof(work))
        return false;
    if (type == REG_EXPAND_SZ) {
        DWORD needed = Expand(work, buffer, sizeof(buffer));
        if (needed == 0 || needed > sizeof(buffer)) {
            std::memset(buffer, 0, sizeof(buffer));
            return false;
        }
        return true;
    }
    // Only the stored bytes are copied; because size is below 260 here and buffer was zero-filled,
    // a 3-byte "abc" ends with buffer[3] already zero.
    std::memcpy(buffer, work, size);
    return true;
}

bool RegReadString(HKEY root, const std::string& subkey, const std::string& valueName, std::string& out)
{
    return ReadWholeString(root, subkey, valueName, out);
}

bool RegReadString(HKEY root, const std::wstring& subkey, const std::wstring& valueName, std::wstring& out)
{
    return ReadWholeString(root, subkey, valueName, out);
}

bool RegReadDWord(HKEY root, const char* subkey, const char* valueName, DWORD& out)
{
    // The value's type is not checked: any value of at most 4 bytes is read, and a shorter one
    // leaves the remaining bytes zero.
    return RegReadBinary(root, subkey, valueName, &out, sizeof(out));
}

bool RegReadBinary(HKEY root, const char* subkey, const char* valueName, void* buffer, DWORD size)
{
    std::memset(buffer, 0, size);
    RegKey key;
    if (!key.Open(root, subkey, KEY_QUERY_VALUE))
        return false;
    DWORD got = size;
    if (QueryValue(key.Get(), valueName, nullptr, buffer, &got) != ERROR_SUCCESS) {
        // A failed query, such as one whose value is longer than the buffer, may still have
        // written into it, so the buffer is cleared again.
        std::memset(buffer, 0, size);
        return false;
    }
    return true;
}

bool RegDeleteSubKey(HKEY root, const char* subkey)
{
    RegKey parent;
    // The root itself is opened with an empty subkey so that RegDeleteKeyA can delete the named
    // child from it; that call fails when the child still has subkeys.
    if (!parent.Open(root, "", KEY_SET_VALUE))
        return true;
    return RegDeleteKeyA(parent.Get(), subkey) == ERROR_SUCCESS;
}

bool RegRemoveValue(HKEY root, const char* subkey, const char* valueName)
{
    RegKey key;
    if (!key.Open(root, subkey, KEY_SET_VALUE))
        return false;
    return RegDeleteValueA(key.Get(), valueName) == ERROR_SUCCESS;
}

bool RegIsKeyEmpty(HKEY root, const char* subkey)
{
    RegKey key;
    if (!key.Open(root, subkey, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS))
        return true;
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    // A failed info query counts as empty, just like a key that cannot be opened.
    return subkeys == 0 && values == 0;
}

namespace {
std::string DocumentKey(const char* typeName)
{
    return std::string(typeName) + ".Document";
}
} // namespace

bool RegisterFileType(const char* extension, const char* typeName, const char* iconPath, const char* openCommand)
{
    // Only the result of the last write is returned. For ".abc" and "Foo", ".abc" points to
    // "Foo.Document", whose default value is "Foo" and which holds DefaultIcon and
    // shell\open\command.
    const std::string document = DocumentKey(typeName);
    (void)RegWriteString(HKEY_CLASSES_ROOT, extension, "", document.c_str());
    (void)RegWriteString(HKEY_CLASSES_ROOT, document.c_str(), "", typeName);
    (void)RegWriteString(HKEY_CLASSES_ROOT, (document + "\\DefaultIcon").c_str(), "", iconPath);
    return RegWriteString(HKEY_CLASSES_ROOT, (document + "\\shell\\open\\command").c_str(), "", openCommand);
}

bool IsFileTypeRegistered(const char* extension, const char* typeName)
{
    char value[kRegTextBufferSize];
    if (!RegReadString(HKEY_CLASSES_ROOT, extension, "", value))
        return false;
    const std::string document = DocumentKey(typeName);
    // The comparison is case-insensitive and multibyte-aware, so "foo.document" matches
    // "Foo.Document".
    return _mbsicmp(reinterpret_cast<const unsigned char*>(value),
                    reinterpret_cast<const unsigned char*>(document.c_str())) == 0;
}

bool UnregisterFileType(const char* extension, const char* typeName)
{
    // Only the extension key is removed; the "<type>.Document" key and its subkeys stay in place.
    return IsFileTypeRegistered(extension, typeName) && RegDeleteSubKey(HKEY_CLASSES_ROOT, extension);
}

namespace {
std::string UsageKey(const char* appKey)
{
    return std::string("Software\\") + appKey;
}
} // namespace

int IncrementUsageCount(const char* appKey, const char* valueName, bool perUser)
{
    const std::string key = UsageKey(appKey);
    HKEY root = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    char text[kRegTextBufferSize];
    int count = 1;
    if (RegReadString(root, key.c_str(), valueName, text))
        count = StringToInt(text, 10) + 1;
    (void)RegWriteString(root, key.c_str(), valueName, Int64ToString(count).c_str());
    return count;
}

bool DecrementUsageCount(const char* appKey, const char* valueName, bool perUser)
{
    const std::string key = UsageKey(appKey);
    HKEY root = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    char text[kRegTextBufferSize];
    if (!RegReadString(root, key.c_str(), valueName, text))
        return true;
    // A stored "1" becomes 0, so the value is removed and the Software key is deleted when nothing
    // else is left in it. A stored "3" is rewritten as "2" and false is returned.
    const int count = StringToInt(text, 10) - 1;
    if (count > 0) {
        (void)RegWriteString(root, key.c_str(), valueName, Int64ToString(count).c_str());
        return false;
    }
    (void)RegRemoveValue(root, key.c_str(), valueName);
    if (RegIsKeyEmpty(root, key.c_str()))
        (void)RegDeleteSubKey(root, key.c_str());
    return true;
}

bool RegisterUninstallEntry(const char* keyName, const char* displayName, const char* uninstallCommand)
{
    // An empty name would make the Uninstall key itself the entry.
    if (!keyName || !*keyName || std::strlen(keyName) > kUninstallKeyNameMax)
        return false;
    RegKey parent;
    // The parent key is opened with read and write access because both creating and deleting the
    // child key go through it.
    if (!parent.Open(HKEY_LOCAL_MACHINE, kUninstallParentKey, KEY_READ | KEY_WRITE))
        return false;
    const std::string subkey = std::string("Uninstall\\") + keyName;
    RegKey entry;
    bool created = false;
    if (!entry.Create(parent.Get(), subkey.c_str(), &created))
        return false;
    if (!created) {
        // Recreated so that no value of the previous entry survives.
        entry.Close();
        // The old entry is deleted first. If it still has subkeys the delete fails, the next
        // Create reopens the old key with created false, and the call fails.
        RegDeleteKeyA(parent.Get(), subkey.c_str());
        if (!entry.Create(parent.Get(), subkey.c_str(), &created) || !created)
            return false;
    }
    const bool named = SetStringValue(entry.Get(), "DisplayName", displayName);
    const bool command = SetStringValue(entry.Get(), "UninstallString", uninstallCommand);
    // Both values are always attempted, even when the first write fails; the result is true only
    // when both were set.
    return named && command;
}
