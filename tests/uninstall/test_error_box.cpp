// uninstall.exe started where there is no deinst.log: the error box in the user's language,
// read back from the real window, and exit code -1.

#include "tests/uninstall/UninstallTestHelpers.h"

#include <gtest/gtest.h>

using namespace uninst_test;

TEST(UninstallErrorBox, MissingRecordShowsTheBoxAndExitsWithMinusOne)
{
    ScratchDir dir;
    ASSERT_TRUE(CopyFileA((BinDir() + "uninstall.exe").c_str(), (dir / "uninstall.exe").c_str(), FALSE));
    ChildProcess child;
    ASSERT_TRUE(child.Start("\"" + dir / "uninstall.exe" + "\"", dir.Path().c_str()));

    HWND box = WaitForProcessWindow(child.Id(), "#32770", 20000);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    if (ExpectGerman()) {
        EXPECT_EQ(WindowTextW(box), L"Fehler!");
        EXPECT_EQ(ControlTextW(box, 0xFFFF), L"Die Datei DEINST.LOG wurde nicht gefunden!\nDie Deinstallation kann "
                                             L"nicht ordnungsgem\u00e4\u00df ausgef\u00fchrt werden!");
    } else {
        EXPECT_EQ(WindowTextW(box), L"Error!");
        EXPECT_EQ(ControlTextW(box, 0xFFFF), L"The file DEINST.LOG could not be found!\nRemove is not possible!");
    }
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(child.Wait(20000), static_cast<DWORD>(-1));
}
