/*
 * Checks the helpers from core/Registry.h against the live Windows registry, under scratch keys
 * below Software\KZTest in HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. The fixtures wipe those keys
 * before and after every test. The local helpers ReadRaw, WriteRaw and KeyExists call Win32
 * directly, so the stored type, byte size and contents are checked without going through the code
 * under test. The tests cover text, expandable text, binary and double-word values, deleting keys
 * and values, file type registration, usage counters and uninstall entries.
 */
#include "core/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kBase = "Software\\KZTest\\Registry";

// Builds a path below kBase; Key("Text") gives "Software\\KZTest\\Registry\\Text".
std::string Key(const std::string& name)
{
    return std::string(kBase) + "\\" + name;
}

// Read through the wide call: the stored data size is what counts (the narrow call may
// add a terminator of its own).
struct RawValue
{
    bool found = false;
    DWORD type = 0;
    DWORD size = 0;    // stored bytes, UTF-16 for texts
    std::string bytes; // the stored units in the ANSI code page, zeros included
    // Stops at the first zero, so a stored terminating zero unit does not count when comparing
    // texts.
    std::string Text() const { return bytes.c_str(); }
};

// Asks for type and size first, then fetches the data into a buffer sized from that answer. found
// stays false when the key cannot be opened or the value is missing. For binary values only type
// and size are meaningful.
RawValue ReadRaw(HKEY root, const std::string& subkey, const char* name)
{
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    wchar_t wideName[256] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, 256);
    if (RegQueryValueExW(key, wideName, nullptr, &value.type, nullptr, &value.size) == ERROR_SUCCESS) {
        // One unit more than size / 2, so an odd byte count still fits: 3 stored bytes give 2
        // units, which is 4 bytes of room.
        std::wstring data(value.size / 2 + 1, L'\0');
        DWORD size = value.size;
        value.found = RegQueryValueExW(key, wideName, nullptr, &value.type, reinterpret_cast<BYTE*>(&data[0]), &size) ==
                      ERROR_SUCCESS;
        // Cuts the buffer back to the stored units; a zero unit that was stored stays in bytes,
        // and Text() drops it.
        data.resize(value.size / 2);
        char narrow[1024] = {};
        // The length is passed explicitly, so embedded zeros are converted too; a failed
        // conversion (n <= 0) leaves bytes empty.
        const int n = WideCharToMultiByte(CP_ACP, 0, data.data(), static_cast<int>(data.size()), narrow, sizeof(narrow),
                                          nullptr, nullptr);
        value.bytes.assign(narrow, n > 0 ? n : 0);
    }
    RegCloseKey(key);
    return value;
}

// Stores the bytes exactly as given, with no terminator added, so tests can plant unterminated,
// odd-sized or wrongly typed data. A failed ASSERT returns only from this helper, and the calling
// test goes on.
void WriteRaw(HKEY root, const std::string& subkey, const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class RegistryTest : public ::testing::Test
{
protected:
    // Clearing in SetUp as well removes keys left behind by an earlier run that stopped midway.
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KZTest");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\KZTest");
    }
};

TEST_F(RegistryTest, TextIsStoredWithoutTerminatorAndReadsBackInEveryForm)
{
    // A plain text, the empty text and a path that holds a byte above 0x7F in the ANSI code page.
    for (const char* text : {"abc", "", "C:\\Spiele\\\xE4"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, Key("Text").c_str(), "v", text));
        const RawValue raw = ReadRaw(HKEY_CURRENT_USER, Key("Text"), "v");
        ASSERT_TRUE(raw.found);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        // RegSetValueExA counts a zero that follows the given size in (Wine as NT does), so
        // only the empty text shows the size left out; others may carry one zero unit.
        const DWORD units = 2 * RegStringLength(text);
        // For "abc", units is 6, so 6 or 8 bytes pass; the empty text must be stored as 0 bytes.
        EXPECT_TRUE(*text ? (raw.size == units || raw.size == units + 2) : raw.size == 0) << raw.size;
        EXPECT_EQ(raw.Text(), text);
        EXPECT_EQ(RegStringLength(text), std::strlen(text));

        char fixed[kRegTextBufferSize];
        ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key("Text").c_str(), "v", fixed));
        EXPECT_STREQ(fixed, text);
        std::string narrow;
        ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key("Text"), std::string("v"), narrow));
        EXPECT_EQ(narrow, text);
    }
    std::wstring wide;
    // A null value name writes the key's default value, which the wide reader then finds under an
    // empty name.
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, Key("Text").c_str(), nullptr, "abc"));
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, L"Software\\KZTest\\Registry\\Text", std::wstring(), wide));
    EXPECT_EQ(wide, L"abc");
}

// With null text no value is written; only the key is created, and it stays empty.
TEST_F(RegistryTest, NullTextOnlyCreatesTheKey)
{
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, Key("Empty")));
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, Key("Empty").c_str(), "v", nullptr));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Key("Empty")));
    EXPECT_TRUE(RegIsKeyEmpty(HKEY_CURRENT_USER, Key("Empty").c_str()));
}

TEST_F(RegistryTest, ExpandableTextIsExpandedExactly)
{
    SetEnvironmentVariableA("KZ_REG_TEST", "C:\\Expanded");
    // 16 bytes are the 15 characters plus the literal's own zero. All three readers must replace
    // the variable with its value.
    WriteRaw(HKEY_CURRENT_USER, Key("Expand"), "v", REG_EXPAND_SZ, std::string("%KZ_REG_TEST%\\x", 16));
    char fixed[kRegTextBufferSize];
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key("Expand").c_str(), "v", fixed));
    EXPECT_STREQ(fixed, "C:\\Expanded\\x");
    std::string narrow;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key("Expand"), std::string("v"), narrow));
    EXPECT_EQ(narrow, "C:\\Expanded\\x");
    std::wstring wide;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, L"Software\\KZTest\\Registry\\Expand", L"v", wide));
    EXPECT_EQ(wide, L"C:\\Expanded\\x");
}

// One stored value, with the return value and buffer contents the fixed-buffer reader must give
// for it.
struct FixedReadCase
{
    const char* what;
    DWORD type;
    std::string stored;
    bool ok;
    std::string expected;
};

TEST_F(RegistryTest, FixedBufferReaderNeverLeavesTextUnterminated)
{
    // The cases put the limit at 259 characters: they fit with or without a stored zero, while 260
    // unterminated bytes are refused, for binary data too. An embedded zero ends the text.
    const FixedReadCase cases[] = {
        {"259 bytes, no zero", REG_SZ, std::string(259, 'a'), true, std::string(259, 'a')},
        {"259 bytes and zero", REG_SZ, std::string(259, 'a') + '\0', true, std::string(259, 'a')},
        {"260 bytes, no zero", REG_SZ, std::string(260, 'a'), false, ""},
        {"260 binary bytes", REG_BINARY, std::string(260, '\x7F'), false, ""},
        {"261 bytes", REG_SZ, std::string(261, 'a'), false, ""},
        {"embedded zero", REG_SZ, std::string("ab\0cd", 5), true, "ab"},
    };
    for (const FixedReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw(HKEY_CURRENT_USER, Key("Fixed"), "v", c.type, c.stored);
        char fixed[kRegTextBufferSize];
        // Filling with 'x' makes any missing terminator show up in the checks below.
        std::memset(fixed, 'x', sizeof(fixed));
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, Key("Fixed").c_str(), "v", fixed), c.ok);
        // The last byte must be zero whether the read succeeds or fails.
        EXPECT_EQ(fixed[kRegTextBufferSize - 1], '\0');
        EXPECT_EQ(std::string(fixed), c.expected);
    }
    // The whole-value reader takes an unterminated text as it is.
    WriteRaw(HKEY_CURRENT_USER, Key("Fixed"), "v", REG_SZ, std::string(300, 'b'));
    std::string whole;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key("Fixed"), std::string("v"), whole));
    EXPECT_EQ(whole, std::string(300, 'b'));
}

// A missing key must still reset every output: the buffer to an empty text, the string to empty,
// and the number from 7 to 0.
TEST_F(RegistryTest, MissingValuesGiveEmptyResults)
{
    char fixed[kRegTextBufferSize];
    std::memset(fixed, 'x', sizeof(fixed));
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, Key("Nowhere").c_str(), "v", fixed));
    EXPECT_EQ(fixed[0], '\0');
    std::string narrow = "old";
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, Key("Nowhere"), std::string("v"), narrow));
    EXPECT_TRUE(narrow.empty());
    DWORD number = 7;
    EXPECT_FALSE(RegReadDWord(HKEY_CURRENT_USER, Key("Nowhere").c_str(), "v", number));
    EXPECT_EQ(number, 0u);
}

// The binary reader copies the 3 stored bytes and zeroes the rest of a 5-byte block. A 2-byte
// block is refused and still zeroed at the start.
TEST_F(RegistryTest, BinaryAndDoubleWordValues)
{
    const unsigned char bytes[] = {1, 2, 3};
    ASSERT_TRUE(RegWriteBinary(HKEY_CURRENT_USER, Key("Bin").c_str(), "b", bytes, sizeof(bytes)));
    const RawValue raw = ReadRaw(HKEY_CURRENT_USER, Key("Bin"), "b");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw.size, 3u);

    unsigned char block[5];
    std::memset(block, 0xEE, sizeof(block));
    ASSERT_TRUE(RegReadBinary(HKEY_CURRENT_USER, Key("Bin").c_str(), "b", block, sizeof(block)));
    const unsigned char expected[] = {1, 2, 3, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof(block)), 0);
    std::memset(block, 0xEE, sizeof(block));
    EXPECT_FALSE(RegReadBinary(HKEY_CURRENT_USER, Key("Bin").c_str(), "b", block, 2));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);

    DWORD number = 0;
    ASSERT_TRUE(RegReadDWord(HKEY_CURRENT_USER, Key("Bin").c_str(), "b", number));
    // Reading a double word from 3 binary bytes gives the little-endian 0x030201, with the missing
    // high byte zero.
    EXPECT_EQ(number, 0x030201u);
    const DWORD stored = 0x12345678;
    WriteRaw(HKEY_CURRENT_USER, Key("Bin"), "d", REG_DWORD, std::string(reinterpret_cast<const char*>(&stored), 4));
    ASSERT_TRUE(RegReadDWord(HKEY_CURRENT_USER, Key("Bin").c_str(), "d", number));
    EXPECT_EQ(number, stored);
}

// A key that holds a subkey or a value is not empty, and RegDeleteSubKey refuses it. Removing a
// value a second time fails, and a key that no longer exists counts as empty.
TEST_F(RegistryTest, DeletingKeysAndValues)
{
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str(), "v", "1"));
    EXPECT_FALSE(RegIsKeyEmpty(HKEY_CURRENT_USER, Key("Tree").c_str())); // a subkey
    EXPECT_FALSE(RegDeleteSubKey(HKEY_CURRENT_USER, Key("Tree").c_str()));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Key("Tree")));

    EXPECT_FALSE(RegIsKeyEmpty(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str())); // a value
    EXPECT_TRUE(RegRemoveValue(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str(), "v"));
    EXPECT_FALSE(RegRemoveValue(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str(), "v"));
    EXPECT_TRUE(RegIsKeyEmpty(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str()));
    EXPECT_TRUE(RegDeleteSubKey(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Key("Tree\\Leaf")));
    EXPECT_TRUE(RegIsKeyEmpty(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str()));
    EXPECT_FALSE(RegRemoveValue(HKEY_CURRENT_USER, Key("Tree\\Leaf").c_str(), "v"));

    // A root that cannot be opened counts as nothing to delete.
    HKEY stale = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Key("Tree").c_str(), 0, KEY_READ, &stale), ERROR_SUCCESS);
    RegCloseKey(stale);
    // The handle is already closed, so the key cannot be opened under it, and the call still
    // reports success.
    EXPECT_TRUE(RegDeleteSubKey(stale, "Anything"));
}

// Writes under HKEY_CLASSES_ROOT, which needs rights to change it. The type name is compared
// without regard to case, and a wrong type neither matches nor unregisters. Unregistering removes
// only the extension key, so the document key is deleted here by hand because the fixture does not
// touch it.
TEST_F(RegistryTest, FileTypeRegistration)
{
    ASSERT_TRUE(RegisterFileType(".kzt", "KZTestType", "C:\\Games\\icon.ico", "\"C:\\Games\\open.exe\" \"%1\""));
    char value[kRegTextBufferSize];
    ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, ".kzt", "", value));
    EXPECT_STREQ(value, "KZTestType.Document");
    ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "KZTestType.Document", "", value));
    EXPECT_STREQ(value, "KZTestType");
    ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "KZTestType.Document\\DefaultIcon", "", value));
    EXPECT_STREQ(value, "C:\\Games\\icon.ico");
    ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "KZTestType.Document\\shell\\open\\command", "", value));
    EXPECT_STREQ(value, "\"C:\\Games\\open.exe\" \"%1\"");

    EXPECT_TRUE(IsFileTypeRegistered(".kzt", "kztesttype"));
    EXPECT_FALSE(IsFileTypeRegistered(".kzt", "OtherType"));
    EXPECT_FALSE(UnregisterFileType(".kzt", "OtherType"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".kzt"));
    EXPECT_TRUE(UnregisterFileType(".kzt", "KZTestType"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".kzt"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "KZTestType.Document\\DefaultIcon"));
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "KZTestType.Document");
}

// Each counter lives in Software\<name> under the root picked by perUser, is stored as text, and
// never touches the other root. Decrementing returns true once the count reaches zero or when
// there was no counter, and then removes the key.
TEST_F(RegistryTest, UsageCountersCountUpAndDisappear)
{
    for (bool perUser : {true, false}) {
        SCOPED_TRACE(perUser);
        const HKEY root = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const HKEY other = perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        EXPECT_TRUE(DecrementUsageCount("KZTest\\App", "Uses", perUser)); // never there
        EXPECT_FALSE(KeyExists(root, "Software\\KZTest\\App"));

        EXPECT_EQ(IncrementUsageCount("KZTest\\App", "Uses", perUser), 1);
        EXPECT_EQ(ReadRaw(root, "Software\\KZTest\\App", "Uses").Text(), "1");
        EXPECT_FALSE(KeyExists(other, "Software\\KZTest\\App"));
        EXPECT_EQ(IncrementUsageCount("KZTest\\App", "Uses", perUser), 2);
        EXPECT_EQ(ReadRaw(root, "Software\\KZTest\\App", "Uses").Text(), "2");

        EXPECT_FALSE(DecrementUsageCount("KZTest\\App", "Uses", perUser));
        EXPECT_EQ(ReadRaw(root, "Software\\KZTest\\App", "Uses").Text(), "1");
        EXPECT_TRUE(DecrementUsageCount("KZTest\\App", "Uses", perUser));
        EXPECT_FALSE(KeyExists(root, "Software\\KZTest\\App"));
    }
    // A key that still holds other values stays when its counter goes.
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\KZTest\\App", "Other", "x"));
    EXPECT_EQ(IncrementUsageCount("KZTest\\App", "Uses", true), 1);
    EXPECT_TRUE(DecrementUsageCount("KZTest\\App", "Uses", true));
    EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, "Software\\KZTest\\App", "Uses").found);
    EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, "Software\\KZTest\\App", "Other").found);
}

// The uninstall entry lies outside Software\KZTest, so this fixture cleans it up on its own.
class UninstallEntryTest : public ::testing::Test
{
protected:
    static constexpr const char* kEntry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KZTestEntry";
    void SetUp() override { TearDown(); }
    void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEntry); }
};

// Registering replaces the whole key: a value planted beforehand is gone, and a second call
// overwrites DisplayName.
TEST_F(UninstallEntryTest, WritesOnlyTheTwoValuesAnew)
{
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, kEntry, "Leftover", "old"));
    ASSERT_TRUE(RegisterUninstallEntry("KZTestEntry", "Demo Spiel", "C:\\Games\\Demo\\uninstall.exe"));
    const RawValue name = ReadRaw(HKEY_LOCAL_MACHINE, kEntry, "DisplayName");
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.Text(), "Demo Spiel");
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, "UninstallString").Text(), "C:\\Games\\Demo\\uninstall.exe");
    EXPECT_FALSE(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, "Leftover").found);

    ASSERT_TRUE(RegisterUninstallEntry("KZTestEntry", "Demo 2", "u.exe"));
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, "DisplayName").Text(), "Demo 2");
}

// An empty name would address the Uninstall key itself, so it must be refused, and nothing may be
// written there. A name one character over kUninstallKeyNameMax is refused as well.
TEST_F(UninstallEntryTest, RefusesNamesThatAreEmptyOrTooLong)
{
    const std::string parent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    EXPECT_FALSE(RegisterUninstallEntry("", "Demo", "u.exe"));
    EXPECT_FALSE(ReadRaw(HKEY_LOCAL_MACHINE, parent, "DisplayName").found);
    EXPECT_FALSE(RegisterUninstallEntry(std::string(kUninstallKeyNameMax + 1, 'k').c_str(), "Demo", "u.exe"));
}

} // namespace
