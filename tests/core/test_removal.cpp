/*
 * Checks the cleanup helpers from core/Removal.h: deleting an uninstall entry, resetting the
 * screen saver, and parsing and removing INI entries written as "[file][section][key]". The tests
 * work on the live HKEY_LOCAL_MACHINE registry, on win.ini and system.ini in the Windows folder,
 * and on scratch folders from TestPaths. The file checks compare the raw bytes on disk, so the
 * profile cache is flushed first where it matters. Two tests stand up real top-level windows that
 * the reset has to find by title, one of them on a thread that never answers.
 */
#include "core/Removal.h"

#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Ends with a backslash, so a file name can be appended directly.
std::string WindowsFolder()
{
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\";
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    ReadBytes(path, bytes);
    return bytes;
}

bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

constexpr const char* kEntry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KZTestRemoval";

// Removal succeeds both when the entry exists and when it does not, and the key is gone either
// way.
TEST(RegistryRemoveUnInstall, DeletesTheEntry)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEntry, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>("Demo"), 4);
    RegCloseKey(key);
    EXPECT_TRUE(RegistryRemoveUnInstall("KZTestRemoval"));
    EXPECT_FALSE(KeyExists(kEntry));
    // No entry: created and deleted again.
    EXPECT_TRUE(RegistryRemoveUnInstall("KZTestRemoval"));
    EXPECT_FALSE(KeyExists(kEntry));
}

// An entry that still has a subkey is kept, yet the call reports success; the test then removes
// the tree itself.
TEST(RegistryRemoveUnInstall, EntryWithSubkeyStays)
{
    const std::string sub = std::string(kEntry) + "\\Sub";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(RegistryRemoveUnInstall("KZTestRemoval"));
    EXPECT_TRUE(KeyExists(sub.c_str()));
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEntry);
}

TEST(RegistryRemoveUnInstall, RefusesNamesThatMissTheEntry)
{
    // With the Uninstall key left without subkeys, an empty name would delete it.
    const char* parent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, parent, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Refused, so the parent key, created above without subkeys, must still exist. A 490-character
    // name is refused as well.
    EXPECT_FALSE(RegistryRemoveUnInstall(""));
    EXPECT_TRUE(KeyExists(parent));
    EXPECT_FALSE(RegistryRemoveUnInstall(std::string(490, 'k')));
}

// A small top-level window standing in for the display properties dialog. Closed is one static
// flag shared by every instance and reset by the constructor after creation. WM_CLOSE sets the
// flag and destroys the window. A second instance's RegisterClassA fails because the class already
// exists, and the window is still created from it.
struct DialogWindow
{
    static bool& Closed()
    {
        static bool closed = false;
        return closed;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_CLOSE) {
            Closed() = true;
            DestroyWindow(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    HWND hwnd = nullptr;
    explicit DialogWindow(const char* title)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KZRemovalTestDialog";
        RegisterClassA(&wc);
        hwnd = CreateWindowA("KZRemovalTestDialog", title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                             nullptr);
        Closed() = false;
    }
    ~DialogWindow()
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
};

// Each title gets its own window, and the reset must close both. Afterwards both profile keys must
// still exist but be empty, which is why the reads return 0 and not the default "gone".
TEST(ResetScreenSaver, EmptiesBothValuesAndClosesTheDisplayDialog)
{
    ASSERT_TRUE(WritePrivateProfileStringA("windows", "ScreenSaverActive", "1", "win.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "C:\\WINDOWS\\demo.scr", "system.ini"));
    for (const char* title : {"Eigenschaften von Anzeige", "Display Properties"}) {
        SCOPED_TRACE(title);
        DialogWindow dialog(title);
        ASSERT_NE(dialog.hwnd, nullptr);
        EXPECT_TRUE(ResetScreenSaver());
        EXPECT_TRUE(DialogWindow::Closed());
    }
    char value[64];
    EXPECT_EQ(GetPrivateProfileStringA("windows", "ScreenSaverActive", "gone", value, sizeof(value), "win.ini"), 0u);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(GetPrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "gone", value, sizeof(value), "system.ini"), 0u);
    EXPECT_STREQ(value, "");
    // Flushes the cached profile so the file on disk holds the empty SCRNSAVE.EXE line.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");
    EXPECT_NE(FileBytes(WindowsFolder() + "system.ini").find("SCRNSAVE.EXE=\r\n"), std::string::npos);
    BOOL active = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_FALSE(active);
}

// A display dialog that never answers WM_CLOSE must not hang the reset.
TEST(ResetScreenSaver, HungDisplayDialogDoesNotHangTheReset)
{
    // Its WM_CLOSE handler blocks for up to 120 seconds on the event stored in the window's user
    // data, so closing the window cannot finish until the test signals it.
    struct Hung
    {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_CLOSE) {
                auto release = reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
                WaitForSingleObject(release, 120000);
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
    };
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND dialog = nullptr;
    DWORD ownerId = 0;
    std::thread owner([&] {
        ownerId = GetCurrentThreadId();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Hung::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KZRemovalHungDialog";
        RegisterClassA(&wc);
        dialog = CreateWindowA(wc.lpszClassName, "Display Properties", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
        SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(release));
        SetEvent(created);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    });
    // The reset must not start before the window exists on its own thread.
    ASSERT_EQ(WaitForSingleObject(created, 10000), WAIT_OBJECT_0);
    ASSERT_NE(dialog, nullptr);

    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool result = false;
    std::thread resetter([&] {
        result = ResetScreenSaver();
        SetEvent(done);
    });
    // The reset gets 60 seconds, half the time the window blocks. The release comes before the
    // joins so a reset still stuck in a send can return, and WM_QUIT then ends the owner's message
    // loop.
    DWORD waited = WaitForSingleObject(done, 60000);
    SetEvent(release);
    resetter.join();
    PostThreadMessageA(ownerId, WM_QUIT, 0, 0);
    owner.join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_TRUE(result);
    for (HANDLE h : {release, created, done})
        CloseHandle(h);
}

// Groups may have blanks between them, groups after the third are ignored, and a missing first
// bracket is accepted; fewer than three groups, or no text at all, fails. A section of 499
// characters is accepted and one of 500 is refused.
TEST(ParseINIEntry, FieldsFromBracketGroups)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* file;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"[my.ini][Options][Size]", true, "my.ini", "Options", "Size"},
        {"[a.ini] [S] [K]", true, "a.ini", "S", "K"},
        {"[a.ini][S][K][X]", true, "a.ini", "S", "K"},
        {"[C:\\Spiele\\demo.ini][Grafik Optionen][Breite]", true, "C:\\Spiele\\demo.ini", "Grafik Optionen", "Breite"},
        {"a.ini][S][K]", true, "a.ini", "S", "K"},
        {"[a.ini][S]", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file, section, key;
        ASSERT_EQ(ParseINIEntry(c.text, file, section, key), c.ok);
        if (c.ok) {
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(section, c.section);
            EXPECT_EQ(key, c.key);
        }
    }
    std::string file, section, key;
    EXPECT_TRUE(ParseINIEntry("[a.ini][" + std::string(499, 's') + "][K]", file, section, key));
    EXPECT_FALSE(ParseINIEntry("[a.ini][" + std::string(500, 's') + "][K]", file, section, key));
}

TEST(RemoveINIEntry, KeysAndEmptiedSectionsLeaveTheFile)
{
    struct Case
    {
        const char* what;
        std::string before;
        std::string entry; // %F stands for the file
        bool ok;
        std::string after;
    };
    // Removing the last key of a section also drops that section's header, and a refused entry
    // leaves the file unchanged byte for byte.
    const Case cases[] = {
        {"one of two keys", "[Options]\r\nSize=3\r\nColor=red\r\n", "[%F][Options][Size]", true,
         "[Options]\r\nColor=red\r\n"},
        {"last key drops its section", "[A]\r\nx=1\r\n[Options]\r\nSize=3\r\n", "[%F][Options][Size]", true,
         "[A]\r\nx=1\r\n"},
        {"blanks between groups", "[S]\r\nK=1\r\n[T]\r\nL=2\r\n", "[%F] [S] [K]", true, "[T]\r\nL=2\r\n"},
        {"fourth group ignored", "[S]\r\nK=1\r\nX=2\r\n", "[%F][S][K][X]", true, "[S]\r\nX=2\r\n"},
        {"too few groups", "[S]\r\nK=1\r\n", "[%F][S]", false, "[S]\r\nK=1\r\n"},
    };
    ScratchDir scratch;
    const std::string path = scratch / "demo.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(path, c.before));
        std::string entry = c.entry;
        // Puts the scratch file's full path in place of %F.
        entry.replace(entry.find("%F"), 2, path);
        EXPECT_EQ(RemoveINIEntry(entry, true), c.ok);
        EXPECT_EQ(FileBytes(path), c.after);
    }
}

// With false the change may stay in the Windows profile cache; the value is already gone when
// read, and the disk shows it only after the flush below.
TEST(RemoveINIEntry, WorkerVariantLeavesTheCacheToWindows)
{
    ScratchDir scratch;
    const std::string path = scratch / "demo.ini";
    ASSERT_TRUE(WriteBytes(path, "[S]\r\nK=1\r\nL=2\r\n"));
    ASSERT_TRUE(RemoveINIEntry("[" + path + "][S][K]", false));
    char value[16];
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", value, sizeof(value), path.c_str()), 0u);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    EXPECT_EQ(FileBytes(path), "[S]\r\nL=2\r\n");
}

// A bare file name is resolved in the Windows folder, and removing its only key leaves the file
// empty.
TEST(RemoveINIEntry, FileWithoutFolderIsInTheWindowsFolder)
{
    const std::string path = WindowsFolder() + "kztest_my.ini";
    ASSERT_TRUE(WriteBytes(path, "[Options]\r\nSize=3\r\n"));
    EXPECT_TRUE(RemoveINIEntry("[kztest_my.ini][Options][Size]", true));
    EXPECT_EQ(FileBytes(path), "");
    DeleteFileA(path.c_str());
}

} // namespace
