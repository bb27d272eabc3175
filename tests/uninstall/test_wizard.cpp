// The real uninstall.exe driven by control ids: the pages in the user's language, the removal
// between progress and done page, the batch after Done, cancelling, and a run without
// administrator rights.

#include "tests/uninstall/UninstallTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace uninst_test;

namespace {
// Drives the real uninstall.exe as a child process against a fake installation and checks its
// wizard by control ids and window texts. Installed builds the folders, copies the uninstaller
// from BinDir and writes a record; each test starts that copy in its game folder. The test then
// finds the frame as the process's #32770 window and waits for the info page 1014 or the done page
// 1019. Outcomes are read back from the file system and from UninstallBatches, compared with a
// snapshot taken before the start. Pick chooses the German or English text from ExpectGerman.
const wchar_t* Pick(const wchar_t* german, const wchar_t* english)
{
    return ExpectGerman() ? german : english;
}

// An installed product "Testgame" in <root>\Maker\Game with a stranger file beside it.
struct Installed
{
    ScratchDir root;
    // maker and game are initialised after root in declaration order, so root's path exists when
    // they are built. game keeps a trailing backslash so that file names can be appended directly.
    std::string maker = root / "Maker";
    std::string game = maker + "\\Game\\";

    // Folders are made parent first because CreateDirectoryA creates one level only, and data must
    // exist before data\level.dat is written.
    Installed()
    {
        CreateDirectoryA(maker.c_str(), nullptr);
        CreateDirectoryA(game.c_str(), nullptr);
        CreateDirectoryA((game + "data").c_str(), nullptr);
        CopyFileA((BinDir() + "uninstall.exe").c_str(), (game + "uninstall.exe").c_str(), FALSE);
        for (const char* name : {"game.exe", "data\\level.dat", "deinst.ver"})
            WriteBytes(game + name, "x");
        WriteBytes(maker + "\\stranger.txt", "keep");
        // The record names the two NC files, the data folder with its full path under CI, and the
        // game folder without its trailing backslash under SD. deinst.ver, uninstall.exe and
        // stranger.txt are not listed in it.
        WriteBytes(game + "deinst.log", "PN Testgame\r\nCN KzWizardTestMaker\r\nNC game.exe\r\nNC data\\level.dat\r\n"
                                        "CI " +
                                            game + "data\r\nSD " + game.substr(0, game.size() - 1) + "\r\n");
    }

    // The game folder is the working directory. A non-null token is passed on to
    // ChildProcess::Start for the run without administrator rights.
    bool Start(ChildProcess& child, HANDLE token = nullptr)
    {
        return child.Start("\"" + game + "uninstall.exe\"", game.c_str(), 0, token);
    }

    // Starts the uninstaller and waits for its wizard on the info page; call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartAtInfoPage(ChildProcess& child, HWND& frame)
    {
        ASSERT_TRUE(Start(child));
        frame = WaitForProcessWindow(child.Id(), "#32770", 20000);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(WaitForDescendant(frame, 1014, 10000), nullptr);
    }
};

// Copies the test's own token with the BUILTIN Administrators SID in CreateRestrictedToken's
// disable list, which makes that SID deny-only. A process started with the copy is then not
// treated as an administrator even when the test runs elevated. Returns null when the process
// token cannot be opened or the copy cannot be made, and the caller owns and closes the returned
// handle.
HANDLE RestrictedToken()
{
    HANDLE self = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &self))
        return nullptr;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins);
    SID_AND_ATTRIBUTES disable{admins, 0};
    HANDLE restricted = nullptr;
    if (!CreateRestrictedToken(self, 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted))
        restricted = nullptr;
    FreeSid(admins);
    CloseHandle(self);
    return restricted;
}
} // namespace

TEST(UninstallWizard, InfoProgressDoneThenTheBatchCleansUp)
{
    Installed product;
    const std::vector<std::string> before = UninstallBatches();
    ChildProcess child;
    ASSERT_TRUE(product.Start(child));

    HWND frame = WaitForProcessWindow(child.Id(), "#32770", 20000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(WindowTextW(frame), L"Testgame Uninstall");
    EXPECT_EQ(ControlTextW(frame, IDOK), Pick(L"&Weiter", L"&Next"));
    EXPECT_EQ(ControlTextW(frame, IDCANCEL), Pick(L"A&bbruch", L"Cancel"));
    EXPECT_EQ(ControlTextW(frame, 1045), L"Testgame");
    EXPECT_EQ(ControlTextW(frame, 1047), Pick(L"Testgame entfernen", L"Remove Testgame"));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame, 3))) << "Back stays hidden";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame, 1036))) << "Error stays hidden";
    HWND info = WaitForDescendant(frame, 1014, 10000);
    EXPECT_EQ(TextOfW(info), Pick(L"Dieses Programm entfernt Testgame von Ihrem Rechner.",
                                  L"This program removes Testgame from your PC."));
    // Skipped when the info page never appeared, so that failure is reported once. MapWindowPoints
    // from null treats the RECT as two screen POINTs and converts both corners to frame client
    // coordinates. The page must sit 20 pixels from the left and 22 below the bottom of control
    // 1044.
    if (info) {
        RECT page{}, line{};
        GetWindowRect(GetParent(info), &page);
        GetWindowRect(GetDlgItem(frame, 1044), &line);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&page), 2);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&line), 2);
        EXPECT_EQ(page.left, 20);
        EXPECT_EQ(page.top, line.bottom + 22);
    }

    Click(frame, IDOK);
    HWND done = WaitForDescendant(frame, 1019, 20000);
    ASSERT_NE(done, nullptr) << "the done page did not come";
    EXPECT_EQ(TextOfW(done), Pick(L"Testgame wurde erfolgreich entfernt!", L"Testgame was removed successfully!"));
    EXPECT_EQ(ControlTextW(frame, IDOK), Pick(L"Fertig", L"Done"));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame, IDCANCEL)));
    // On the done page Next takes Cancel's place, checked by equal top-left corners, while Cancel
    // itself is hidden.
    RECT next{}, cancel{};
    GetWindowRect(GetDlgItem(frame, IDOK), &next);
    GetWindowRect(GetDlgItem(frame, IDCANCEL), &cancel);
    EXPECT_EQ(next.left, cancel.left);
    EXPECT_EQ(next.top, cancel.top);

    // The pass ran before the done page showed: the record's files are gone, the rest waits.
    for (const char* name : {"game.exe", "data\\level.dat", "deinst.log"})
        EXPECT_FALSE(PathExists(product.game + name)) << name;
    EXPECT_TRUE(PathExists(product.game + "uninstall.exe"));
    // Exactly one new batch must exist at this point. uninstall.exe is still present because its
    // process is still running, and the batch's second line deletes it once the process has ended.
    const std::vector<std::string> added = NewBatches(before);
    ASSERT_EQ(added.size(), 1u);
    std::string batch;
    ASSERT_TRUE(ReadBytes(added[0], batch));
    // rfind from position 0 only tests for a prefix.
    EXPECT_EQ(batch.rfind("@echo off\r\ndel \"" + product.game + "uninstall.exe\"\r\n", 0), 0u) << batch;

    // Closing the finished wizard counts as Done.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // Exit code 0 is expected after WM_CLOSE. The batch then removes the uninstaller, deinst.ver
    // and the emptied game folder, but Maker stays because it still holds stranger.txt, which the
    // record never listed.
    EXPECT_EQ(child.Wait(20000), 0u);
    EXPECT_TRUE(WaitUntilGone(added[0], 20000)) << "the batch deletes itself";
    EXPECT_FALSE(PathExists(product.game + "uninstall.exe"));
    EXPECT_FALSE(PathExists(product.game + "deinst.ver"));
    EXPECT_FALSE(PathExists(product.game)) << "emptied folders go, children first";
    EXPECT_TRUE(PathExists(product.maker + "\\stranger.txt"));
    DeleteBatchTemp(added[0]);
}

// Guards the page order against presses that arrive while the progress page still waits for its
// timer: the done page must never come without the record's files being removed.
TEST(UninstallWizard, TwoQuickEntersStillRemoveBeforeTheDonePage)
{
    Installed product;
    const std::vector<std::string> before = UninstallBatches();
    ChildProcess child;
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(product.StartAtInfoPage(child, frame));
    // Both presses are queued before the progress page's first tick can come.
    HWND next = GetDlgItem(frame, IDOK);
    PostMessageA(next, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(next, WM_KEYDOWN, VK_RETURN, 0);
    HWND done = WaitForDescendant(frame, 1019, 20000);
    ASSERT_NE(done, nullptr) << "the done page did not come";
    EXPECT_EQ(TextOfW(done), Pick(L"Testgame wurde erfolgreich entfernt!", L"Testgame was removed successfully!"));
    // The pass runs in the tick that shows the done page, so it may still be at work.
    for (const char* name : {"game.exe", "data\\level.dat", "deinst.log"})
        EXPECT_TRUE(WaitUntilGone(product.game + name, 10000)) << name << ": the done page came without the removal";

    Click(frame, IDOK);
    EXPECT_EQ(child.Wait(20000), 0u);
    WaitForNewBatches(before, 20000);
}

// Runs the cancel question twice on the same info page. No has to close the box and leave the info
// page in place; Yes then ends the uninstaller with exit code 0 and nothing removed.
TEST(UninstallWizard, CancelAsksAndNoKeepsThePage)
{
    Installed product;
    ChildProcess child;
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(product.StartAtInfoPage(child, frame));

    for (int answer : {IDNO, IDYES}) {
        Click(frame, IDCANCEL);
        // frame is passed so that the window found is a dialog of the process other than the
        // wizard itself.
        HWND question = WaitForProcessWindow(child.Id(), "#32770", 10000, frame);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(WindowTextW(question), Pick(L"Setup abbrechen?", L"Cancel Uninstall?"));
        EXPECT_EQ(ControlTextW(question, 0xFFFF), Pick(L"Die Deinstallation wird abgebrochen. Sind Sie sicher?",
                                                       L"Uninstall will be cancelled. Are you sure?"));
        Click(question, answer);
        if (answer == IDNO) {
            // The box may take a moment to go after the click, so the loop waits at most 50 times
            // 50 ms, 2.5 seconds.
            for (int i = 0; i < 50 && IsWindow(question); ++i)
                Sleep(50);
            EXPECT_FALSE(IsWindow(question));
            EXPECT_NE(WaitForDescendant(frame, 1014, 2000), nullptr) << "the info page stays";
        }
    }
    EXPECT_EQ(child.Wait(20000), 0u);
    EXPECT_TRUE(PathExists(product.game + "game.exe"));
    EXPECT_TRUE(PathExists(product.game + "deinst.log"));
}

// Under the restricted token the uninstaller skips the info page and opens on the done page with
// the administrator text. It removes nothing and writes no batch.
TEST(UninstallWizard, WithoutAdministratorRightsOnlyTheDonePage)
{
    Installed product;
    HANDLE token = RestrictedToken();
    ASSERT_NE(token, nullptr);
    const std::vector<std::string> before = UninstallBatches();
    ChildProcess child;
    const bool started = product.Start(child, token);
    CloseHandle(token);
    ASSERT_TRUE(started);

    HWND frame = WaitForProcessWindow(child.Id(), "#32770", 20000);
    ASSERT_NE(frame, nullptr);
    HWND done = WaitForDescendant(frame, 1019, 10000);
    EXPECT_EQ(TextOfW(done), Pick(L"Bitte wiederholen Sie die Deinstallation mit Administratorrechten.",
                                  L"Please retry the uninstall with administrator rights."));
    EXPECT_EQ(ControlTextW(frame, IDOK), Pick(L"Fertig", L"Done"));
    // A timeout of zero checks that the info page is absent now, rather than waiting for it.
    EXPECT_EQ(WaitForDescendant(frame, 1014, 0), nullptr) << "no info page";
    Click(frame, IDOK);
    EXPECT_EQ(child.Wait(20000), 0u);
    EXPECT_TRUE(PathExists(product.game + "game.exe"));
    EXPECT_TRUE(PathExists(product.game + "uninstall.exe"));
    EXPECT_EQ(UninstallBatches(), before) << "no batch without a removal";
}

TEST(UninstallWizard, FailedRemovalSaysSoAndKeepsTheUninstaller)
{
    Installed product;
    std::string record;
    ASSERT_TRUE(ReadBytes(product.game + "deinst.log", record));
    // Appends an IN line that the pass cannot carry out. The expectations below show the whole
    // pass stops: even game.exe, listed earlier, stays, and no batch is written.
    ASSERT_TRUE(WriteBytes(product.game + "deinst.log", record + "IN [broken.ini][no key]\r\n"));
    const std::vector<std::string> before = UninstallBatches();
    ChildProcess child;
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(product.StartAtInfoPage(child, frame));
    Click(frame, IDOK);
    HWND done = WaitForDescendant(frame, 1019, 20000);
    ASSERT_NE(done, nullptr);
    // The done page can still carry a text naming Testgame when it appears, so this waits at most
    // 40 times 50 ms, two seconds, for that name to disappear.
    for (int i = 0; i < 40 && TextOfW(done).find(L"Testgame") != std::wstring::npos; ++i)
        Sleep(50);
    EXPECT_EQ(TextOfW(done), Pick(L"Die Deinstallation ist fehlgeschlagen.", L"Uninstall failed."));
    Click(frame, IDOK);
    EXPECT_EQ(child.Wait(20000), 0u);
    EXPECT_EQ(UninstallBatches(), before) << "no batch: the uninstaller stays for another try";
    EXPECT_TRUE(PathExists(product.game + "uninstall.exe"));
    EXPECT_TRUE(PathExists(product.game + "deinst.log"));
    EXPECT_TRUE(PathExists(product.game + "game.exe")) << "the pass stopped at the INI entry";
}
