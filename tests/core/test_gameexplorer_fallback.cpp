/*
 * Runs registration in a process where the Game Explorer COM object cannot be created, and checks
 * the registry fallback under the upgrade keys, the play task link, lookup of a game by binary
 * path and unregistering. SetUp confirms before each test that creation really fails, so the
 * fallback branch is the one being tested. Per-user registration writes under HKEY_CURRENT_USER
 * and the local app data folder; all-users registration writes under HKEY_LOCAL_MACHINE and the
 * common app data folder.
 */
#include "core/GameExplorer.h"

#include "tests/core/GameExplorerTestUtil.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace gametest;

// This suite's process runs with gameux switched off (tests.cmake), so the Game Explorer
// object cannot be created and the registry keys stand in.
class GameExplorerFallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // COM is initialized only around this probe; any object that did get created is released
        // before failure is asserted.
        CoInitialize(nullptr);
        IUnknown* explorer = nullptr;
        const CLSID gameExplorer = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
        const HRESULT created = CoCreateInstance(gameExplorer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                 reinterpret_cast<void**>(&explorer));
        if (explorer)
            explorer->Release();
        CoUninitialize();
        ASSERT_TRUE(FAILED(created)) << "run with WINEDLLOVERRIDES disabling gameux";
    }
};

TEST_F(GameExplorerFallback, FallbackPerUserWritesTerminatedValuesAndLocalTask)
{
    GameCopy game;
    LogCapture log;
    GUID guid = GUID_NULL;
    // Registering per user with a GUID_NULL input makes the call generate a fresh GUID.
    ASSERT_TRUE(RegisterGameWithGameExplorer(game.exe, "-p", true, guid));
    EXPECT_TRUE(log.Contains("AddToGameExplorerW no game explorer found"));
    ASSERT_FALSE(IsEqualGUID(guid, GUID_NULL)); // a new one was made

    const std::wstring key = UpgradeKey(true, guid);
    const StoredText binary = ReadStored(HKEY_CURRENT_USER, key, L"GDFBinaryPath");
    EXPECT_EQ(binary.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Narrow(binary.text), game.exe);
    // The size counts two bytes per UTF-16 unit plus the terminator, so a 20-character path is
    // stored as 42 bytes.
    EXPECT_EQ(binary.size, 2 * (game.exe.size() + 1));
    const StoredText folder = ReadStored(HKEY_CURRENT_USER, key, L"GameInstallPath");
    EXPECT_EQ(Narrow(folder.text), game.folder);
    EXPECT_EQ(folder.size, 2 * (game.folder.size() + 1));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UpgradeKey(false, guid)));

    ASSERT_NO_FATAL_FAILURE(ExpectPlayTask(CSIDL_LOCAL_APPDATA, guid, game, "-p"));

    // The WMI namespace is missing here, so the search ends in the upgrade keys.
    GUID found = GUID_NULL;
    EXPECT_EQ(FindGameInstanceGuid(Wide(game.exe).c_str(), &found), S_OK);
    EXPECT_TRUE(IsEqualGUID(found, guid));
    std::wstring otherCase = Wide(game.exe);
    // With eight characters of the binary's name replaced by capitals, the lookup fails, so the
    // stored path is not matched ignoring case.
    otherCase.replace(otherCase.size() - 12, 8, L"TESTGAME");
    EXPECT_EQ(FindGameInstanceGuid(otherCase.c_str(), nullptr), E_FAIL);
    // A path holding quotes and an OR clause is simply not found; a null output pointer is
    // accepted.
    EXPECT_EQ(FindGameInstanceGuid(L"C:\\Games\\\" OR GDFBinaryPath <> \"\\x.exe", nullptr), E_FAIL);

    EXPECT_TRUE(UnregisterGame(guid));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
    EXPECT_FALSE(Exists(GameTasksFolder(CSIDL_LOCAL_APPDATA, guid)));
}

TEST_F(GameExplorerFallback, FallbackForAllUsersKeepsTheGivenGuid)
{
    GameCopy game;
    GUID guid = kSample;
    // Registering for all users with kSample keeps that GUID instead of making a new one.
    ASSERT_TRUE(RegisterGameWithGameExplorer(game.exe, "", false, guid));
    EXPECT_TRUE(IsEqualGUID(guid, kSample));
    EXPECT_EQ(Narrow(ReadStored(HKEY_LOCAL_MACHINE, UpgradeKey(false, guid), L"GDFBinaryPath").text), game.exe);
    EXPECT_TRUE(LoadLink(TaskLink(CSIDL_COMMON_APPDATA, guid)).loaded);

    // Removing a game that was never registered touches nothing else.
    GUID other = kSample;
    other.Data1 = 0x12345678;
    // Unregistering an unknown GUID still reports success and leaves the registered game's key in
    // place.
    EXPECT_TRUE(UnregisterGame(other));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UpgradeKey(false, guid)));

    EXPECT_TRUE(UnregisterGame(guid));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UpgradeKey(false, guid)));
    EXPECT_FALSE(Exists(TaskLink(CSIDL_COMMON_APPDATA, guid)));
}

} // namespace
