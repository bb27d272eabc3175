// The removal pass over a record written here, the reference counts of shared folders and
// the self-deleting batch file (its bytes, its lock and a real run by cmd).

#include "core/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/uninstall/UninstallTestHelpers.h"
#include "uninstall/Uninstall.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <algorithm>

using namespace uninst_test;

namespace {
// The company that App sets; the reference-count key is built from it, so the counts these tests
// set stay under a key of their own.
const char* const kCompany = "KzUninstTestMaker";
const std::string kCountKey = std::string("Software\\") + kCompany + "Setup";

bool Contains(const std::list<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool AnyLineContains(const LogCapture& capture, const std::string& part)
{
    const std::vector<std::string> lines = capture.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Values are named PathReference plus the folder, so "C:\x" and "C:\x\" are two separate counts; a
// failed ASSERT here ends only this helper, not the test.
void SetCount(const std::string& folder, const char* count)
{
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, kCountKey.c_str(), ("PathReference" + folder).c_str(), count));
}

std::string ReadCount(const std::string& folder)
{
    char value[kRegTextBufferSize];
    if (!RegReadString(HKEY_LOCAL_MACHINE, kCountKey.c_str(), ("PathReference" + folder).c_str(), value))
        return "<none>";
    return value;
}

bool KeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Fills the fields the removal code reads: the destination, the Windows folder with a trailing
// backslash, and the company. Each test then only sets m_listLines.
struct App : CUninstall
{
    explicit App(const std::string& destination)
    {
        m_strDestination = destination;
        char windows[MAX_PATH] = {};
        GetWindowsDirectoryA(windows, MAX_PATH);
        m_strWindowsDir = std::string(windows) + "\\";
        m_strCompany = kCompany;
    }
    ~App() override
    {
        m_hBatchFile.Reset(); // the locked batch goes before its file is deleted
        // The batch path stays empty when no batch was written; otherwise the .bat and the file
        // named without ".bat" are both deleted.
        if (!m_strBatchPath.empty()) {
            DeleteFileA(m_strBatchPath.c_str());
            DeleteFileA(m_strBatchPath.substr(0, m_strBatchPath.size() - 4).c_str());
        }
    }
};
} // namespace

TEST(RemovalPass, DeletesWhatTheRecordListsAndNothingElse)
{
    ScratchDir product;
    ScratchDir outside;
    ASSERT_TRUE(CreateDirectoryA((product / "data").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((product / "saves").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((product / "saves\\slot1").c_str(), nullptr));
    for (const char* name :
         {"game.exe", "data\\level.dat", "cache.bin", "saves\\a.sav", "saves\\slot1\\b.sav", "stranger.txt"})
        ASSERT_TRUE(WriteBytes(product / name, "x"));
    ASSERT_TRUE(WriteBytes(outside / "link.lnk", "x"));
    ASSERT_TRUE(WriteBytes(outside / "victim.txt", "keep"));
    App app(product.Path());
    const std::string windowsFile = app.m_strWindowsDir + "kzuninst_test.scr";
    ASSERT_TRUE(WriteBytes(windowsFile, "x"));

    app.m_listLines = {
        "PN Game",
        "CN " + std::string(kCompany),
        "NC game.exe",
        "NC data\\level.dat",
        "NC missing.dll",
        "NC uninstall.tmp", // the worker's staging copy, gone after every whole step 8
        "NC " + outside / "link.lnk",
        "WC kzuninst_test.scr",
        "CL cache.bin",
        "KD " + product / "saves\\",
        "GE not-a-guid",
        "PG whatever",
        "NC ..\\" + outside.Path().substr(outside.Path().find_last_of('\\', outside.Path().size() - 2) + 1) +
            "victim.txt",
        "KD " + outside.Path(),
        "CL " + outside / "victim.txt",
        "WC ..\\win.ini",
    };
    // The record file is given content so the check below can show that the pass deletes it.
    ASSERT_TRUE(WriteBytes(product / "deinst.log", "PN Game\r\n"));

    LogCapture capture;
    EXPECT_TRUE(app.RemoveAll());

    // saves\slot1 is expected gone with its file, while saves and data stay; stranger.txt was
    // never listed.
    for (const char* name : {"game.exe", "data\\level.dat", "cache.bin", "saves\\a.sav", "saves\\slot1", "deinst.log"})
        EXPECT_FALSE(PathExists(product / name)) << name;
    EXPECT_TRUE(PathExists(product / "saves")) << "KD empties the folder, it stays";
    EXPECT_TRUE(PathExists(product / "data"));
    EXPECT_TRUE(PathExists(product / "stranger.txt"));
    EXPECT_FALSE(PathExists(outside / "link.lnk")) << "full NC paths are deleted where they are";
    EXPECT_FALSE(PathExists(windowsFile));
    EXPECT_TRUE(PathExists(outside / "victim.txt"));

    // Error 2 is the Windows code for a file not found, so the error text carries both the full
    // path and the code.
    EXPECT_TRUE(Contains(app.m_listErrors, "Failed to delete file (" + product / "missing.dll" + ",2)"));
    EXPECT_EQ(app.m_listErrors.size(), 1u) << "a staging copy that is gone is no failure";
    // The GE text is logged with its hyphens dropped, not-a-guid as notaguid.
    EXPECT_TRUE(capture.Contains("GE cleaned notaguid"));
    EXPECT_FALSE(AnyLineContains(capture, "GE unregister failed")) << "an invalid GUID text is skipped silently";
    EXPECT_TRUE(AnyLineContains(capture, "Refused NC line"));
    EXPECT_TRUE(AnyLineContains(capture, "Refused KD line"));
    EXPECT_TRUE(AnyLineContains(capture, "Refused CL line"));
    EXPECT_TRUE(AnyLineContains(capture, "Refused WC line"));

    // The check compares the first three characters of the product path, e.g. C:\, against the
    // current folder that RemoveAll leaves.
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_EQ(std::string(current), product.Path().substr(0, 3)) << "the batch starts at the drive root";
}

TEST(RemovalPass, KeepsOutOfJunctions)
{
    ScratchDir product;
    ScratchDir outside;
    ASSERT_TRUE(WriteBytes(outside / "precious.txt", "keep"));
    ASSERT_TRUE(CreateDirectoryA((product / "saves").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((product / "saves\\link").c_str(), nullptr));
    // A mount point (junction) inside the emptied folder pointing outside.
    HANDLE dir = CreateFileA((product / "saves\\link").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(dir, INVALID_HANDLE_VALUE);
    std::wstring target = L"\\??\\" + std::wstring(outside.Path().begin(), outside.Path().end());
    std::vector<BYTE> buffer(1024);
    auto* header = reinterpret_cast<DWORD*>(buffer.data());
    // The buffer follows the mount-point reparse layout: tag at 0, data length at 4, four WORDs at
    // 8 (substitute name offset and length, print name offset and length), and the names from 16.
    header[0] = IO_REPARSE_TAG_MOUNT_POINT;
    auto* words = reinterpret_cast<WORD*>(buffer.data() + 8);
    const WORD bytes = static_cast<WORD>(target.size() * 2);
    words[0] = 0;
    words[1] = bytes;
    // The empty print name starts just after the substitute name's terminating zero; the
    // zero-filled vector provides its own terminator.
    words[2] = static_cast<WORD>(bytes + 2);
    words[3] = 0;
    memcpy(buffer.data() + 16, target.c_str(), bytes + 2);
    // Data length counts the four WORDs, the substitute name with its zero, and the print name's
    // zero: a 20-character target gives bytes 40 and 8 + 40 + 2 + 2 = 52.
    reinterpret_cast<WORD*>(buffer.data() + 4)[0] = static_cast<WORD>(8 + bytes + 2 + 2);
    DWORD returned = 0;
    // The input size is the 8-byte header plus that data length, 60 bytes in the example above.
    const bool junction = DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, buffer.data(), 8 + 8 + bytes + 4, nullptr, 0,
                                          &returned, nullptr) != FALSE;
    // Read before CloseHandle, which may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(dir);
    ASSERT_TRUE(junction) << "no junction could be made (" << error << ")";

    App app(product.Path());
    app.m_listLines = {"KD " + product / "saves\\"};
    EXPECT_TRUE(app.RemoveAll());
    // saves is emptied while it holds a junction to outside; the file behind the junction must
    // survive.
    EXPECT_TRUE(PathExists(outside / "precious.txt"));
}

namespace {
// A symbolic link made on the Unix side, as Wine shows it: a reparse point that
// GetFinalPathNameByHandle resolves. Wine cannot make one from the Windows side
// (CreateSymbolicLinkW succeeds and makes nothing), so ln does it, started as a Unix program.
bool MakeUnixLink(const std::string& link, const std::string& target)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    // The export exists only under Wine; elsewhere the lookup gives null and the helper reports
    // false.
    const auto unixName =
        reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
    if (!unixName)
        return false;
    auto convert = [&](const std::string& path) {
        // A null result gives an empty path in the command.
        char* name = unixName(std::wstring(path.begin(), path.end()).c_str());
        std::string text = name ? name : "";
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    // The Unix names go to ln as target, then link, the order ln -s takes them.
    const std::string command = "Z:\\bin\\ln -s \"" + convert(target) + "\" \"" + convert(link) + "\"";
    ChildProcess ln;
    if (!ln.Start(command))
        return false;
    // The Unix program's handle is signalled at once; the link appears when ln has run.
    for (int i = 0; i < 100; ++i) {
        // Polls up to 100 times at 50 ms, about 5 s; the first attributes found decide, and a
        // plain file or folder there counts as failure.
        const DWORD attributes = GetFileAttributesA(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        Sleep(50);
    }
    return false;
}
} // namespace

TEST(RemovalPass, KeepsOutOfLinksAnywhereOnTheFolderPath)
{
    ScratchDir product;
    ScratchDir outside;
    ASSERT_TRUE(CreateDirectoryA((outside / "deep").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(outside / "deep\\precious.txt", "keep"));
    ASSERT_TRUE(WriteBytes(outside / "top.txt", "keep"));
    ASSERT_TRUE(CreateDirectoryA((product / "saves").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(product / "saves\\ours.sav", "x"));
    // The target loses its trailing backslash so ln gets a plain folder path.
    ASSERT_TRUE(MakeUnixLink(product / "saves\\mid", outside.Path().substr(0, outside.Path().size() - 1)));

    App app(product.Path());
    LogCapture capture;
    // The link is in the middle of the first path and at the end of the second.
    app.m_listLines = {"KD " + product / "saves\\mid\\deep\\", "KD " + product / "saves\\mid\\",
                       "KD " + product / "saves\\"};
    // Every KD line passes through mid or ends at it; saves itself is still emptied, and
    // precious.txt and top.txt behind the link must stay.
    EXPECT_TRUE(app.RemoveAll());
    EXPECT_TRUE(PathExists(outside / "deep\\precious.txt"));
    EXPECT_TRUE(PathExists(outside / "top.txt"));
    EXPECT_FALSE(PathExists(product / "saves\\ours.sav")) << "the product's own folder is still emptied";
    EXPECT_TRUE(AnyLineContains(capture, "Refused KD line (reparse point)"));
    // Both calls run because the link may show as a folder or as a file; the one that does not
    // match just fails.
    RemoveDirectoryA((product / "saves\\mid").c_str());
    DeleteFileA((product / "saves\\mid").c_str());
}

TEST(PathReference, CountsDownAndRemovesTheLastOne)
{
    // Each case sets a count text, then checks the result (true once the value is gone) and what
    // is left. " 4x" counts as 4 and leaves 3, while 1, 0 and non-numeric text remove the value.
    struct Case
    {
        const char* before;
        bool gone;
        const char* after;
    } cases[] = {{" 4x", false, "3"},   {"3", false, "2"},     {"2", false, "1"},
                 {"1", true, "<none>"}, {"0", true, "<none>"}, {"abc", true, "<none>"}};
    App app("C:\\Games\\Game\\");
    for (const Case& c : cases) {
        SetCount("C:\\Games\\Shared", c.before);
        EXPECT_EQ(app.ReleasePathReference("C:\\Games\\Shared"), c.gone) << c.before;
        EXPECT_EQ(ReadCount("C:\\Games\\Shared"), c.after) << c.before;
    }
    // After the last case the key holds no value and is expected gone; a folder never counted also
    // reports true.
    EXPECT_FALSE(KeyExists(kCountKey)) << "the emptied key goes too";
    EXPECT_TRUE(app.ReleasePathReference("C:\\Never\\Counted"));

    SetCount("C:\\Games\\Shared", "1");
    SetCount("C:\\Games\\Other", "1");
    EXPECT_TRUE(app.ReleasePathReference("C:\\Games\\Shared"));
    EXPECT_TRUE(KeyExists(kCountKey)) << "other values keep the key";
    EXPECT_TRUE(app.ReleasePathReference("C:\\Games\\Other"));
    EXPECT_FALSE(KeyExists(kCountKey));
}

TEST(SelfDeleteBatch, LinesInOrderWithSharedFoldersCountedDown)
{
    ScratchDir product;
    const std::string maker = product / "Maker";
    const std::string title = maker + "\\Title";
    const std::string percent = product / "100%done";
    for (const std::string& folder : {maker, title, percent})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    App app(title + "\\");
    // maker is counted twice, with and without a trailing backslash: the count at 2 drops to 1 and
    // stays, the one at 1 is released, and the expected bytes hold one rd line for maker.
    SetCount(maker, "2");
    SetCount(maker + "\\", "1");
    SetCount(title, "1");
    // Two SD lines name title; the second finds no count left and still gets an rd line, as the
    // expected bytes show.
    app.m_listLines = {"PN Game",  "SD " + maker,   "SD " + maker + "\\",     "SD " + title,
                       "NC x.dat", "CI " + percent, "CI C:\\x\" & calc & \"", "SD " + title};

    LogCapture capture;
    ASSERT_TRUE(app.WriteSelfDeleteBatch());
    const std::string& batch = app.m_strBatchPath;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The batch must sit directly in the temporary folder with a kzu*.tmp.bat name, the pattern
    // UninstallBatches searches for.
    EXPECT_EQ(batch.rfind(temp, 0), 0u);
    EXPECT_EQ(batch.substr(strlen(temp), 3), "kzu");
    EXPECT_EQ(batch.substr(batch.size() - 8), ".tmp.bat");
    EXPECT_TRUE(PathExists(batch.substr(0, batch.size() - 4))) << "the empty tmp file stays";
    EXPECT_TRUE(capture.Contains("Batch " + batch));
    EXPECT_TRUE(AnyLineContains(capture, "Refused CI line"));

    char shortTitle[MAX_PATH], shortMaker[MAX_PATH], shortPercent[MAX_PATH];
    GetShortPathNameA(title.c_str(), shortTitle, MAX_PATH);
    GetShortPathNameA((maker + "\\").c_str(), shortMaker, MAX_PATH);
    GetShortPathNameA(percent.c_str(), shortPercent, MAX_PATH);
    // Doubles each % as a batch file needs; after an insert the search resumes past the pair, so
    // 100%done becomes 100%%done.
    auto escape = [](std::string text) {
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
            text.insert(at, "%");
        return text;
    };
    const std::string expected = "@echo off\r\n"
                                 "del \"" +
                                 title +
                                 "\\uninstall.exe\"\r\n"
                                 "del \"" +
                                 title +
                                 "\\deinst.ver\"\r\n"
                                 "cd\\\r\n"
                                 "rd \"" +
                                 std::string(shortTitle) +
                                 "\"\r\n"
                                 "rd \"" +
                                 std::string(shortTitle) +
                                 "\"\r\n"
                                 "rd \"" +
                                 std::string(shortMaker) +
                                 "\"\r\n"
                                 "rd \"" +
                                 escape(shortPercent) +
                                 "\"\r\n"
                                 "del \"" +
                                 escape(batch) + "\"";
    std::string bytes;
    ASSERT_TRUE(ReadBytes(batch, bytes));
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(ReadCount(maker), "1") << "still used by another product: no rd line";
    EXPECT_EQ(ReadCount(title), "<none>");

    // Held against writers and deleters until it is started.
    HANDLE writer = CreateFileA(batch.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_FALSE(DeleteFileA(batch.c_str()));
    // The count key is removed by hand because maker's value of 1 is left over.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCountKey.c_str());
}

TEST(SelfDeleteBatch, RecordWithoutFoldersGivesFiveLines)
{
    App app("C:\\Games\\Game\\");
    app.m_listLines = {"PN Game", "NC a.exe"};
    // This batch is not deleted in the test; App's destructor removes it and its temp file.
    ASSERT_TRUE(app.WriteSelfDeleteBatch());
    std::string bytes;
    ASSERT_TRUE(ReadBytes(app.m_strBatchPath, bytes));
    EXPECT_EQ(bytes, "@echo off\r\ndel \"C:\\Games\\Game\\uninstall.exe\"\r\ndel \"C:\\Games\\Game\\deinst.ver\"\r\n"
                     "cd\\\r\ndel \"" +
                         app.m_strBatchPath + "\"");
}

TEST(SelfDeleteBatch, CmdRunsItAndItDeletesItself)
{
    ScratchDir root;
    const std::string company = root / "Co";
    // The % in the product name checks that cmd reads the doubled name literally.
    const std::string product = company + "\\Pro%duct";
    ASSERT_TRUE(CreateDirectoryA(company.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(product.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root / "Busy").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(product + "\\uninstall.exe", "x"));
    ASSERT_TRUE(WriteBytes(product + "\\deinst.ver", "x"));
    ASSERT_TRUE(WriteBytes(root / "Busy\\file.txt", "x"));
    App app(product + "\\");
    // Parent first, as the worker's sorted record has it: the batch still removes both.
    const std::string marker = root / "injected.txt";
    // Busy still holds a file; the second CI line closes the quote and chains commands, and is
    // expected refused.
    app.m_listLines = {"SD " + company, "SD " + product, "CI " + root / "Busy",
                       "CI " + root / "x\" & echo injected > \"" + marker + "\" & rem \""};
    LogCapture capture;
    ASSERT_TRUE(app.WriteSelfDeleteBatch());
    const std::string batch = app.m_strBatchPath;
    app.StartSelfDeleteBatch();
    // No log line from writing or starting the batch may mention a failure.
    for (const std::string& line : capture.Lines())
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;

    // The batch's last line deletes it, so its absence marks the end of the run; the loop waits up
    // to 20 s, then 300 ms more.
    const DWORD start = GetTickCount();
    while (PathExists(batch) && GetTickCount() - start < 20000)
        Sleep(100);
    Sleep(300);
    EXPECT_FALSE(PathExists(batch));
    EXPECT_FALSE(PathExists(product + "\\uninstall.exe"));
    EXPECT_FALSE(PathExists(product + "\\deinst.ver"));
    EXPECT_FALSE(PathExists(product));
    EXPECT_FALSE(PathExists(company));
    EXPECT_TRUE(PathExists(root / "Busy\\file.txt")) << "rd leaves folders that still hold files";
    EXPECT_FALSE(PathExists(marker)) << "a record line must never become a command";
    // The batch's lines delete only itself, not the file named without .bat (see the expected
    // bytes above), so the test removes that file.
    DeleteFileA(batch.substr(0, batch.size() - 4).c_str());
}

TEST(RemovalPass, IniUninstallKeyAndScreensaver)
{
    ScratchDir product;
    const std::string ini = product / "my.ini";
    // Both sections go into one file; the IN line names only Options.
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "Size", "3", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Keep", "Other", "1", ini.c_str()));
    const char* const uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KzUninstTestProduct";
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName", "Game"));
    // A profile name without a folder refers to the file in the Windows folder; the IS line is
    // expected to empty this value.
    ASSERT_TRUE(WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "kzsaver.scr", "system.ini"));

    App app(product.Path());
    // IN takes [file][section][key]; RK names a key under the Uninstall key written above.
    app.m_listLines = {"PN Game", "IN [" + ini + "][Options][Size]", "RK KzUninstTestProduct", "IS"};
    EXPECT_TRUE(app.RemoveAll());
    EXPECT_EQ(app.m_listLines.size(), 3u) << "the removed IN line leaves the list";

    char value[64] = {};
    GetPrivateProfileStringA("Options", "Size", "gone", value, sizeof(value), ini.c_str());
    EXPECT_STREQ(value, "gone");
    char sections[256] = {};
    GetPrivateProfileSectionNamesA(sections, sizeof(sections), ini.c_str());
    // Section names come back zero-separated, so EXPECT_STREQ sees only the first; Keep must be
    // it.
    EXPECT_STREQ(sections, "Keep") << "the emptied section went, the other stays";
    EXPECT_FALSE(KeyExists(uninstallKey));
    GetPrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "missing", value, sizeof(value), "system.ini");
    EXPECT_STREQ(value, "") << "emptied, not deleted";
}

TEST(RemovalPass, FailedIniRemovalStopsBeforeAnythingElse)
{
    ScratchDir product;
    ASSERT_TRUE(WriteBytes(product / "game.exe", "x"));
    ASSERT_TRUE(WriteBytes(product / "deinst.log", "x"));
    App app(product.Path());
    // The IN line has two bracketed parts, not three; its failure must leave game.exe and the
    // record in place even though NC comes first.
    app.m_listLines = {"NC game.exe", "IN [only.ini][two groups]", "SD C:\\Games\\Maker"};
    EXPECT_FALSE(app.RemoveAll());
    EXPECT_TRUE(Contains(app.m_listErrors, "Failed to remove INI entry ([only.ini][two groups])"));
    EXPECT_TRUE(PathExists(product / "game.exe"));
    EXPECT_TRUE(PathExists(product / "deinst.log")) << "the record stays for another try";
}
