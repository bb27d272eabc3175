/*
 * Checks the shell-folder lookups and the shortcut helpers against the live registry and file
 * system. Folder lookups are compared with the Shell Folders values read directly from the
 * registry, and GetWindowsSetting is fed values the test writes itself. Shortcuts are made with
 * CreateShortcut in a scratch folder and loaded back with LoadLink to compare target, arguments,
 * working folder and icon. The settings test writes under HKEY_LOCAL_MACHINE and the last test
 * writes into the real per-user Programs folder and the common Desktop, so both need the rights to
 * do so and remove what they create.
 */
#include "core/ShellLink.h"
#include "tests/support/ShellProbe.h"

#include "tests/support/TestPaths.h"

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Under HKEY_CURRENT_USER this key holds the per-user folder values, and under HKEY_LOCAL_MACHINE
// the "Common" ones.
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string RawValue(HKEY root, const char* subkey, const char* name)
{
    char value[1024] = {};
    // The buffer starts zeroed and one byte is held back, so the result stays terminated even if
    // the stored string lacks a terminator. A failed open gives "" directly, and a failed query
    // leaves the zeros, which also gives "".
    DWORD size = sizeof(value) - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::string();
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
}

TEST(ShellFolders, ReadFromTheShellFoldersValues)
{
    // A perUser of true pairs with HKEY_CURRENT_USER, and false pairs with the "Common" value
    // under HKEY_LOCAL_MACHINE.
    struct Case
    {
        const char* name;
        bool perUser;
        HKEY root;
        const char* value;
    };
    const Case cases[] = {
        {"Programs", true, HKEY_CURRENT_USER, "Programs"},
        {"Programs", false, HKEY_LOCAL_MACHINE, "Common Programs"},
        {"Desktop", true, HKEY_CURRENT_USER, "Desktop"},
        {"Desktop", false, HKEY_LOCAL_MACHINE, "Common Desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string expected = RawValue(c.root, kShellFolders, c.value);
        // Without this check, a missing registry value would let the comparison pass as "" against
        // "".
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(GetShellFolder(c.name, c.perUser), expected);
    }
    EXPECT_EQ(GetProgramsFolder(false), RawValue(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs"));
    // An unknown folder name gives an empty string.
    EXPECT_EQ(GetShellFolder("KZ No Such Folder", true), "");
}

TEST(ShellFolders, WindowsSettingGetsOneTrailingBackslash)
{
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion";
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // A stored value comes back with exactly one trailing backslash, whether or not it had one; an
    // empty value stays empty instead of becoming "\\".
    const Case cases[] = {{"C:\\Spiele", "C:\\Spiele\\"}, {"C:\\Spiele\\", "C:\\Spiele\\"}, {"", ""}};
    HKEY settings = nullptr;
    // Opening this key for writing needs administrative rights, so the test fails here without
    // them.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &settings), ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The size passed counts the terminating zero.
        RegSetValueExA(settings, "KZTestSetting", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored),
                       static_cast<DWORD>(strlen(c.stored) + 1));
        EXPECT_EQ(GetWindowsSetting("KZTestSetting"), c.expected);
    }
    RegDeleteValueA(settings, "KZTestSetting");
    RegCloseKey(settings);
    // Once the value is deleted, the lookup gives an empty string again.
    EXPECT_EQ(GetWindowsSetting("KZTestSetting"), "");
}

class ShortcutTest : public ::testing::Test
{
protected:
    ScratchDir m_scratch;
    std::string m_target;
    // Each test gets a scratch folder holding Games\\Demo\\demo.exe and an empty Links folder,
    // with names appended straight onto Path().
    void SetUp() override
    {
        const std::string folder = m_scratch.Path() + "Games\\Demo\\";
        CreateDirectoryA((m_scratch.Path() + "Games").c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        m_target = folder + "demo.exe";
        // Two bytes are enough to give the links a real file to point to.
        ASSERT_TRUE(WriteBytes(m_target, "MZ"));
        CreateDirectoryA((m_scratch.Path() + "Links").c_str(), nullptr);
    }
};

TEST_F(ShortcutTest, TargetArgumentsFolderAndIconLoadBack)
{
    const std::string folder = m_scratch.Path() + "Links";
    ASSERT_TRUE(CreateShortcut(folder.c_str(), "Demo", m_target.c_str(), "C:\\icons\\demo.ico", 3, "-x \"a b\""));
    const LoadedLink link = LoadLink(folder + "\\Demo.lnk");
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, m_target);
    EXPECT_EQ(link.arguments, "-x \"a b\"");
    // The working folder is the target's own folder, ending in a backslash.
    EXPECT_EQ(link.folder, m_scratch.Path() + "Games\\Demo\\");
    EXPECT_EQ(link.icon, "C:\\icons\\demo.ico");
    EXPECT_EQ(link.iconIndex, 3);
}

TEST_F(ShortcutTest, FolderWithOrWithoutBackslashAndReplacement)
{
    const std::string file = m_scratch.Path() + "Links\\Demo.lnk";
    // A file that is not a link already sits at the name, and CreateShortcut replaces it. A second
    // call, with the folder ending in a backslash and a null icon and arguments, replaces the link
    // again and leaves both fields empty.
    ASSERT_TRUE(WriteBytes(file, "not a link"));
    ASSERT_TRUE(CreateShortcut((m_scratch.Path() + "Links").c_str(), "Demo", m_target.c_str(), nullptr, 0, "-one"));
    EXPECT_EQ(LoadLink(file).arguments, "-one");
    ASSERT_TRUE(CreateShortcut((m_scratch.Path() + "Links\\").c_str(), "Demo", m_target.c_str(), nullptr, 0, nullptr));
    const LoadedLink link = LoadLink(file);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(link.icon, "");
}

TEST_F(ShortcutTest, TargetWithoutFolderGetsNoWorkingFolder)
{
    // A bare file name has no folder part that could serve as the working folder.
    ASSERT_TRUE(CreateShortcut((m_scratch.Path() + "Links").c_str(), "Bare", "demo.exe", nullptr, 0, nullptr));
    const LoadedLink link = LoadLink(m_scratch.Path() + "Links\\Bare.lnk");
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.folder, "");
}

TEST_F(ShortcutTest, MissingFolderFails)
{
    // A missing folder is refused, and so is a link name that reaches into a missing subfolder.
    EXPECT_FALSE(CreateShortcut((m_scratch.Path() + "Nowhere").c_str(), "Demo", m_target.c_str(), nullptr, 0, nullptr));
    EXPECT_FALSE(
        CreateShortcut((m_scratch.Path() + "Links").c_str(), "Sub\\Demo", m_target.c_str(), nullptr, 0, nullptr));
}

TEST_F(ShortcutTest, NonAsciiGroupIsSavedWhereNarrowCallsFindIt)
{
    // 0x80 is the euro sign in the ANSI code page, not U+0080.
    const std::string group = m_scratch.Path() + "Links\\Gruppe \x80 \xE4";
    // The group folder is made with the narrow API, so CreateShortcut must convert the link name
    // with the same code page for PathExists and LoadLink to find it at this path.
    ASSERT_TRUE(CreateDirectoryA(group.c_str(), nullptr));
    ASSERT_TRUE(CreateShortcut((m_scratch.Path() + "Links").c_str(), "Gruppe \x80 \xE4\\Demo", m_target.c_str(),
                               nullptr, 0, nullptr));
    EXPECT_TRUE(PathExists(group + "\\Demo.lnk"));
    EXPECT_EQ(LoadLink(group + "\\Demo.lnk").target, m_target);
}

TEST_F(ShortcutTest, ThreadAlreadyInTheMultithreadedApartment)
{
    bool saved = false;
    std::thread worker([&] {
        // The thread enters the multithreaded apartment before CreateShortcut runs, and the link
        // must still be saved there; CoUninitialize balances the thread's own call.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        saved = CreateShortcut((m_scratch.Path() + "Links").c_str(), "Mta", m_target.c_str(), nullptr, 0, nullptr);
        CoUninitialize();
    });
    worker.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(LoadLink(m_scratch.Path() + "Links\\Mta.lnk").target, m_target);
}

TEST_F(ShortcutTest, ProgramGroupAndProgramsAndDesktopLinks)
{
    const std::string programs = GetProgramsFolder(true);
    ASSERT_FALSE(programs.empty());
    const std::string group = programs + "\\KZTest Gruppe";
    // Clears whatever an earlier run may have left, so the first CreateProgramGroupFolder really
    // creates the group.
    RemoveTree(group);
    char previous[MAX_PATH];
    // The directory is saved because a call on an existing group changes into it, as the check
    // below shows, and it is restored before the test goes on.
    GetCurrentDirectoryA(MAX_PATH, previous);

    EXPECT_TRUE(CreateProgramGroupFolder("KZTest Gruppe", true));
    EXPECT_TRUE(PathExists(group));
    EXPECT_TRUE(CreateProgramGroupFolder("KZTest Gruppe", true)); // exists: entered
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_EQ(std::string(current), group);
    SetCurrentDirectoryA(previous);
    // A group whose parent group does not exist is refused.
    EXPECT_FALSE(CreateProgramGroupFolder("KZTest Missing\\Deeper", true));

    // The name is taken relative to the Programs folder, so the link lands inside the group made
    // above.
    ASSERT_TRUE(CreateProgramsShortcut("KZTest Gruppe\\Spiel", m_target.c_str(), "-p", nullptr, 0, true));
    const LoadedLink link = LoadLink(group + "\\Spiel.lnk");
    EXPECT_EQ(link.target, m_target);
    EXPECT_EQ(link.arguments, "-p");
    RemoveTree(group);

    const std::string desktop = GetShellFolder("Desktop", false);
    ASSERT_FALSE(desktop.empty());
    // The common Desktop folder is created if it is missing, and the link made in it is deleted at
    // the end.
    CreateDirectoryA(desktop.c_str(), nullptr);
    ASSERT_TRUE(CreateDesktopShortcut("KZTest Desktop", m_target.c_str(), nullptr, 0, false));
    EXPECT_EQ(LoadLink(desktop + "\\KZTest Desktop.lnk").target, m_target);
    DeleteFileA((desktop + "\\KZTest Desktop.lnk").c_str());
}

} // namespace
