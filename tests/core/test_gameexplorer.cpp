/*
 * Checks the GameExplorer parsing of GUID text, recursive deletion of registry keys and, in a
 * process where Game Explorer can be reached, the full registration and removal of a copied test
 * game. The gametest helpers inspect registry keys, task folders and links, and LogCapture
 * collects log lines so that failures can be tied to specific messages. The fixture installs the
 * res protocol handler once, before any of its tests run.
 */
#include "core/GameExplorer.h"

#include "tests/core/GameExplorerTestUtil.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace gametest;

TEST(GameGuidText, ReadsBytesLittleEndian)
{
    // Braces and dashes are skipped wherever they stand. The 32 hex digits become bytes in text
    // order, so the first group 00 11 22 33 lands in Data1 and reads little-endian as 0x33221100,
    // while Data4 keeps the text order.
    for (const char* text : {"00112233445566778899AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEFF}",
                             "00112233-4455-6677-8899-aabbccddeeff", "{0011}2233-44556677-8899AABBCCDDEEFF-"}) {
        SCOPED_TRACE(text);
        GUID guid = {};
        ASSERT_TRUE(GameGuidFromText(text, guid));
        EXPECT_EQ(GuidString(guid), L"{33221100-5544-7766-8899-AABBCCDDEEFF}");
    }
    // Rejected inputs: 31 digits, 33 digits, a non-hex G, 34 digits, empty text, and a space
    // inside the braces.
    for (const char* text :
         {"00112233445566778899AABBCCDDEEF", "00112233445566778899AABBCCDDEEFF0", "00112233445566778899AABBCCDDEEFG",
          "00112233445566778899AABBCCDDEEFF00", "", "{00112233 4455-6677-8899-AABBCCDDEEFF}"}) {
        SCOPED_TRACE(text);
        GUID guid = {};
        EXPECT_FALSE(GameGuidFromText(text, guid));
    }
}

TEST(GameGuidText, StandardTextParse)
{
    GUID guid = {};
    // Unlike GameGuidFromText, the standard form fills Data1 with the value as written,
    // 0x00112233.
    ASSERT_EQ(ParseGuid(L"{00112233-4455-6677-8899-AABBCCDDEEFF}", &guid), S_OK);
    EXPECT_EQ(guid.Data1, 0x00112233u);
    EXPECT_EQ(guid.Data2, 0x4455u);
    EXPECT_EQ(guid.Data3, 0x6677u);
    EXPECT_EQ(guid.Data4[7], 0xFFu);
    // The output is seeded with kSample so that its reset to GUID_NULL on failure becomes visible.
    guid = kSample;
    EXPECT_EQ(ParseGuid(L"00112233-4455-6677-8899-AABBCCDDEEFF", &guid), E_FAIL);
    EXPECT_TRUE(IsEqualGUID(guid, GUID_NULL));
    guid = kSample;
    EXPECT_EQ(ParseGuid(L"{00112233-4455-6677-8899-AABBCCDDEE}", &guid), E_FAIL);
    EXPECT_TRUE(IsEqualGUID(guid, GUID_NULL));
}

TEST(DeleteKeyTree, RemovesEverythingBelow)
{
    HKEY key = nullptr;
    for (const wchar_t* path :
         {L"Software\\KZTest\\Tree\\a\\b", L"Software\\KZTest\\Tree\\a\\c", L"Software\\KZTest\\Tree\\d"}) {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        RegCloseKey(key);
    }
    // Deleting Tree has to remove the nested a\b and a\c along with their values, while the parent
    // KZTest stays. A second call on the now missing key still returns nonzero.
    EXPECT_NE(DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\KZTest\\Tree"), 0);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\KZTest\\Tree"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\KZTest"));
    EXPECT_NE(DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\KZTest\\Tree"), 0); // never there
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KZTest");
}

// gameux reads the game definition through the res: protocol of mshtml, which this
// suite's process gets (tests.cmake); the protocol's handler key comes with mshtml's own
// registration, which the test prefix skipped.
class GameExplorerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureResProtocolHandler(); }
};

TEST_F(GameExplorerTest, RegistersTheTestGameWithItsTaskAndRemovesIt)
{
    GameCopy game;
    LogCapture log;
    GUID guid = GUID_NULL;
    // With the third argument false, registration is for all users, so the play task is expected
    // under the common app data folder.
    ASSERT_TRUE(RegisterGameWithGameExplorer(game.exe, "-play \"x y\"", false, guid))
        << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(IsEqualGUID(guid, GUID_NULL));
    EXPECT_TRUE(GameUxHasGame(guid)) << Narrow(GuidString(guid));
    // No registry fallback key is written while Game Explorer itself accepts the game.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UpgradeKey(false, guid)));

    ASSERT_NO_FATAL_FAILURE(ExpectPlayTask(CSIDL_COMMON_APPDATA, guid, game, "-play \"x y\""));

    // Windows refuses a second registration of the same binary (Wine registers it again).
    GUID again = GUID_NULL;
    log.Clear();
    const bool second = RegisterGameWithGameExplorer(game.exe, "", false, again);
    // Both outcomes of the second registration are accepted; only a refusal has to leave the named
    // log line.
    if (!second) {
        EXPECT_TRUE(log.Contains("AddToGameExplorerA failed"));
    }

    EXPECT_TRUE(UnregisterGame(guid));
    EXPECT_FALSE(GameUxHasGame(guid));
    EXPECT_FALSE(Exists(GameTasksFolder(CSIDL_COMMON_APPDATA, guid)));
    // The extra GUID is removed only when the second registration actually succeeded.
    if (second) {
        EXPECT_TRUE(UnregisterGame(again));
    }
}

TEST_F(GameExplorerTest, BinaryWithoutGameDefinitionIsRefused)
{
    LogCapture log;
    GUID guid = GUID_NULL;
    EXPECT_FALSE(RegisterGameWithGameExplorer(BinDir() + "cmdline_probe.exe", "", false, guid));
    EXPECT_TRUE(log.Contains("addgame failed (80004005)"));
    EXPECT_TRUE(log.Contains("AddToGameExplorerA failed"));
    EXPECT_FALSE(log.Contains("CreateTaskA failed"));
    // A null path on the wide entry point is rejected as an invalid argument and logs its own
    // line.
    EXPECT_EQ(AddToGameExplorerW(nullptr, L"C:\\", 3, &guid), E_INVALIDARG);
    EXPECT_TRUE(log.Contains("AddToGameExplorerW invalid arg"));
}

} // namespace
