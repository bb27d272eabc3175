#pragma once
// Helpers of the Game Explorer suites: GUID texts, shell folders, links read back through
// the shell, registry look-ups made independently of the code under test.

#include "tests/support/ShellProbe.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace gametest {

inline std::wstring GuidString(const GUID& guid)
{
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

inline std::string Narrow(const std::wstring& text)
{
    char buffer[2048] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof(buffer), nullptr, nullptr);
    return buffer;
}

inline std::wstring Wide(const std::string& text)
{
    wchar_t buffer[2048] = {};
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, 2048);
    return buffer;
}

inline std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

// The game's folder of tasks under the shell folder.
inline std::wstring GameTasksFolder(int csidl, const GUID& guid)
{
    return ShellFolder(csidl) + L"\\Microsoft\\Windows\\GameExplorer\\" + GuidString(guid);
}

inline std::wstring TaskLink(int csidl, const GUID& guid)
{
    return GameTasksFolder(csidl, guid) + L"\\PlayTasks\\0\\Play Game.lnk";
}

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline const GUID kSample = {0x33221100, 0x5544, 0x7766, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

// A copy of the test game in a folder of its own, removed with the scratch folder.
struct GameCopy
{
    ScratchDir scratch;
    std::string folder = scratch.Path() + "Test Game";
    std::string exe = folder + "\\testgame.exe";
    GameCopy()
    {
        CreateDirectoryA(folder.c_str(), nullptr);
        CopyFileA((BinDir() + "testgame.exe").c_str(), exe.c_str(), FALSE);
    }
};

// The game's play task: a link to its executable with the arguments, in its folder.
// Call through ASSERT_NO_FATAL_FAILURE: a missing link ends the check.
inline void ExpectPlayTask(int csidl, const GUID& guid, const GameCopy& game, const std::string& arguments)
{
    const LoadedLink link = LoadLink(TaskLink(csidl, guid));
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, game.exe);
    EXPECT_EQ(link.arguments, arguments);
    EXPECT_EQ(link.folder, game.folder + "\\");
}

inline std::wstring UpgradeKey(bool perUser, const GUID& guid)
{
    return std::wstring(perUser ? L"Software\\Classes\\" : L"") +
           L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\" + GuidString(guid);
}

struct StoredText
{
    DWORD type = 0;
    DWORD size = 0;
    std::wstring text;
};

inline StoredText ReadStored(HKEY root, const std::wstring& key, const wchar_t* name)
{
    StoredText stored;
    wchar_t data[1024] = {};
    stored.size = sizeof(data) - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &stored.type, data, &stored.size) !=
        ERROR_SUCCESS)
        stored.size = 0;
    stored.text = data;
    return stored;
}

} // namespace gametest
