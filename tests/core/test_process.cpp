/*
 * Tests the process, version and resource helpers. Most process tests copy a probe program into a
 * scratch folder with blanks in its path and run it with arguments that set its exit code, delay
 * or mode. They then read the key=value lines it writes to probe.txt beside itself. A window of
 * the test thread records which messages RunProcessAndWait dispatches while waiting. Version tests
 * read resources of testgame.exe loaded as a data file, or feed DirectXVersionFrom a table, and
 * the registry test saves and restores the values it overwrites.
 */
#include "core/MemoryStream.h"
#include "core/Process.h"
#include "core/Registry.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Report = std::map<std::string, std::string>;

// The probe writes probe.txt beside itself: one key=value line per fact.
Report ReadReport(const std::string& folder)
{
    // A missing file gives an empty map, which StartsWithoutWaiting polls for. Lines without = are
    // skipped, a later duplicate key overwrites an earlier one, and a \r before the line break
    // would stay in the value.
    Report report;
    std::string bytes;
    if (!ReadBytes(folder + "probe.txt", bytes))
        return report;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            report[line.substr(0, eq)] = line.substr(eq + 1);
        // end + 1 steps past the line break. On the last line end equals the size, so start passes
        // it and the loop stops.
        start = end + 1;
    }
    return report;
}

// A copy of the probe in a folder whose path has blanks.
struct ProbeFolder
{
    // Declared first, so it exists before the constructor body builds paths inside it.
    ScratchDir scratch;
    std::string folder;
    std::string exe;
    ProbeFolder()
    {
        // Program Files is created before its subfolder because CreateDirectoryA makes one level
        // per call.
        folder = scratch.Path() + "Program Files\\Demo Game\\";
        CreateDirectoryA((scratch.Path() + "Program Files").c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        exe = folder + "probe.exe";
        CopyFileA((BinDir() + "cmdline_probe.exe").c_str(), exe.c_str(), FALSE);
    }
    ~ProbeFolder()
    {
        // A probe that was left running keeps its file locked for a moment.
        for (int i = 0; i < 250 && PathExists(exe) && !DeleteFileA(exe.c_str()); ++i)
            Sleep(20);
    }
    // The exe path is quoted because it holds blanks. Tests compare this exact text with the cmd
    // line the probe reports.
    std::string Quoted(const std::string& arguments) const { return "\"" + exe + "\" " + arguments; }
};

struct SplitCase
{
    const char* commandLine;
    const char* executable;
    const char* folder;
};

TEST(ProcessCommandLine, ExecutableAndWorkingFolder)
{
    // A quoted path ends at its closing quote, or at the end of the text if the quote never
    // closes. An unquoted path ends at the first blank. The folder loses its trailing backslash
    // except at a drive root (C:\), and it is empty when the executable has no folder.
    const SplitCase cases[] = {
        {"\"C:\\Program Files\\Demo\\demo.exe\" -x", "C:\\Program Files\\Demo\\demo.exe", "C:\\Program Files\\Demo"},
        {"C:\\demo.exe -x", "C:\\demo.exe", "C:\\"},
        {"C:\\Games\\Demo\\run.exe", "C:\\Games\\Demo\\run.exe", "C:\\Games\\Demo"},
        {"\"C:\\Open Quote\\x.exe", "C:\\Open Quote\\x.exe", "C:\\Open Quote"},
        {"demo.exe -x", "demo.exe", ""},
        {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        const std::string executable = CommandLineExecutable(c.commandLine);
        EXPECT_EQ(executable, c.executable);
        EXPECT_EQ(ExecutableWorkingFolder(executable), c.folder);
    }
}

TEST(RunProcessAndWait, QuotedPathWithBlanksGetsItsCommandLineFolderAndExitCode)
{
    ProbeFolder probe;
    const std::string command = probe.Quoted("-x exit=7");
    DWORD code = 0;
    ASSERT_TRUE(RunProcessAndWait(command.c_str(), &code, SW_SHOW));
    EXPECT_EQ(code, 7u);
    Report report = ReadReport(probe.folder);
    EXPECT_EQ(report["cmd"], command);
    // The child runs in the executable's folder, which the probe reports without a trailing
    // backslash.
    EXPECT_EQ(report["cwd"], probe.folder.substr(0, probe.folder.size() - 1));
}

TEST(RunProcessAndWait, ExecutableWithoutFolderRunsInTheCurrentFolder)
{
    ProbeFolder probe;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    // With no folder in the command the child runs in this process's current folder. That folder
    // is restored before any assertion, so a failure does not leave it changed for later tests.
    ASSERT_TRUE(SetCurrentDirectoryA(probe.folder.c_str()));
    DWORD code = 0;
    const bool started = RunProcessAndWait("probe.exe exit=3", &code, SW_HIDE);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(ReadReport(probe.folder)["cmd"], "probe.exe exit=3");
}

TEST(RunProcessAndWait, MissingProgramFailsAndLeavesTheCode)
{
    // A failed start must leave the exit code at its preset 42.
    DWORD code = 42;
    EXPECT_FALSE(RunProcessAndWait("\"C:\\nowhere at all\\missing.exe\" -x", &code, SW_SHOW));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(StartProcess("C:\\nowhere\\missing.exe", SW_SHOW));
}

// A window of the waiting thread that records what reaches it.
struct MessageWindow
{
    // A function-local static, so the window procedure, which receives no object, can record into
    // it. Each new window clears it.
    static std::vector<UINT>& Seen()
    {
        static std::vector<UINT> seen;
        return seen;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Only application messages and WM_ENDSESSION are kept, so the ordinary messages of window
        // creation do not enter the expected list.
        if (msg >= WM_APP || msg == WM_ENDSESSION)
            Seen().push_back(msg);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    HWND hwnd = nullptr;
    MessageWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KZProcessTestWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowA("KZProcessTestWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                             nullptr);
        Seen().clear();
    }
    ~MessageWindow() { DestroyWindow(hwnd); }
};

TEST(RunProcessAndWait, ServesMessagesWhileWaiting)
{
    ProbeFolder probe;
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    // Posted before the call, these can reach the window only if RunProcessAndWait pumps the queue
    // while the 300 ms child runs. The final peek shows the quit message was consumed rather than
    // left behind.
    PostMessageA(window.hwnd, WM_APP + 1, 0, 0);
    PostMessageA(window.hwnd, WM_ENDSESSION, 0, 0); // no real log-off: dispatched, wait goes on
    PostQuitMessage(5);                             // taken and dispatched like any other
    DWORD code = 0;
    ASSERT_TRUE(RunProcessAndWait(probe.Quoted("sleep=300 exit=4").c_str(), &code, SW_HIDE));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(MessageWindow::Seen(), (std::vector<UINT>{WM_APP + 1, WM_ENDSESSION}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// The wait ends with the still-active code both when the child really ends with it and when
// a real end of session stops the wait on a child that runs on.
TEST(RunProcessAndWait, EndsWithTheStillActiveCode)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        bool endSession; // a real WM_ENDSESSION waits for a window of this thread
        DWORD within;    // milliseconds
    };
    const Case cases[] = {
        {"child ending with code 259", "exit=259", false, 20000},
        // The child outlives the bound by far: starting a process takes seconds under emulation.
        {"real end of session", "sleep=10000 exit=1", true, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeFolder probe;
        std::optional<MessageWindow> window;
        if (c.endSession) {
            // wParam TRUE marks a real end of session. It is queued before the call so the pump
            // meets it immediately.
            window.emplace();
            PostMessageA(window->hwnd, WM_ENDSESSION, TRUE, 0);
        }
        DWORD code = 0;
        const DWORD start = GetTickCount();
        ASSERT_TRUE(RunProcessAndWait(probe.Quoted(c.arguments).c_str(), &code, SW_HIDE));
        EXPECT_EQ(code, kStillActive);
        // A child that sleeps 10 seconds, with the wait ending within 8, shows the wait was cut
        // short rather than completed.
        EXPECT_LT(GetTickCount() - start, c.within);
    }
}

TEST(StartProcess, StartsWithoutWaiting)
{
    ProbeFolder probe;
    ASSERT_TRUE(StartProcess(probe.Quoted("started exit=0").c_str(), SW_HIDE));
    // StartProcess returns before the child writes, so this polls up to 500 times at 20 ms, about
    // 10 seconds, for probe.txt.
    for (int i = 0; i < 500 && ReadReport(probe.folder).empty(); ++i)
        Sleep(20);
    EXPECT_EQ(ReadReport(probe.folder)["cmd"], probe.Quoted("started exit=0"));
}

TEST(WaitPumpingMessages, TimeQuitAndDispatch)
{
    // A zero wait returns true at once.
    EXPECT_TRUE(WaitPumpingMessages(0));

    MessageWindow window;
    PostMessageA(window.hwnd, WM_APP + 2, 0, 0);
    const DWORD start = GetTickCount();
    // The full time passes while the posted message is dispatched. The check uses 90 ms rather
    // than 100 to allow for GetTickCount's coarse resolution.
    EXPECT_TRUE(WaitPumpingMessages(100));
    EXPECT_GE(GetTickCount() - start, 90u);
    EXPECT_EQ(MessageWindow::Seen(), std::vector<UINT>{WM_APP + 2});

    PostQuitMessage(9);
    // WM_QUIT ends the wait early with false and is posted again, so the caller's own loop still
    // receives it with exit code 9.
    EXPECT_FALSE(WaitPumpingMessages(5000));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)); // posted again
    EXPECT_EQ(msg.wParam, 9u);
}

TEST(IsUserAdmin, TrueHereFalseWithAdministratorsDenyOnly)
{
    // The test process itself is expected to run with administrator rights.
    EXPECT_TRUE(IsUserAdmin());

    ProbeFolder probe;
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &admins));
    SID_AND_ATTRIBUTES disable = {admins, 0};
    HANDLE restricted = nullptr;
    // The one SID in the disable list, the Administrators group, becomes deny-only. The probe
    // started with this token must report admin=0, while a plain start of the same probe reports
    // 1.
    ASSERT_TRUE(CreateRestrictedToken(token, 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted));
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string command = probe.Quoted("restricted");
    ASSERT_TRUE(CreateProcessAsUserA(restricted, probe.exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 20000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(restricted);
    CloseHandle(token);
    FreeSid(admins);
    EXPECT_EQ(ReadReport(probe.folder)["admin"], "0");

    // A null code pointer is accepted when the exit code is not needed.
    ASSERT_TRUE(RunProcessAndWait(probe.Quoted("plain").c_str(), nullptr, SW_HIDE));
    EXPECT_EQ(ReadReport(probe.folder)["admin"], "1");
}

TEST(LoadResourceString, EntriesOfTheRunningProgram)
{
    ProbeFolder probe;
    // The probe reports what LoadResourceString finds in its own string table, since this test
    // program has none.
    ASSERT_TRUE(RunProcessAndWait(probe.Quoted("strings").c_str(), nullptr, SW_HIDE));
    Report report = ReadReport(probe.folder);
    ASSERT_EQ(report["lang"], "0409"); // English user: no English table, so the neutral one
    EXPECT_EQ(report["str16"], "block two, entry zero");
    EXPECT_EQ(report["str17"], "neutral seventeen");
    EXPECT_EQ(report["str17de"], "deutsch siebzehn \xE4"); // through the ANSI code page
    EXPECT_EQ(report["str18"], "");                        // in the block, but no text
    // This test program has no string table at all.
    EXPECT_EQ(LoadResourceString(17), "");
}

struct ResourceModule
{
    // Loaded as a data file, so only the resources are used and no code of testgame.exe runs. The
    // destructor frees the module only when loading succeeded.
    HMODULE module = LoadLibraryExA((BinDir() + "testgame.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~ResourceModule()
    {
        if (module)
            FreeLibrary(module);
    }
};

TEST(VersionHelpers, FileVersionOfTheTestGame)
{
    uint32_t words[2] = {};
    ASSERT_EQ(GetFileVersion((BinDir() + "testgame.exe").c_str(), words), S_OK);
    EXPECT_EQ(words[1], 0x00010002u);
    EXPECT_EQ(words[0], 0x00030004u);
    // Null arguments give E_INVALIDARG, and a file that does not exist gives E_FAIL.
    EXPECT_EQ(GetFileVersion(nullptr, words), E_INVALIDARG);
    EXPECT_EQ(GetFileVersion("C:\\x.exe", nullptr), E_INVALIDARG);
    EXPECT_EQ(GetFileVersion((BinDir() + "no such file.dll").c_str(), words), E_FAIL);
}

TEST(VersionHelpers, VersionTextsFromResources)
{
    ResourceModule game;
    ASSERT_NE(game.module, nullptr);
    struct Case
    {
        WORD id;
        int expected[4];
    };
    const Case cases[] = {
        {1, {1, 2, 3, 4}},   // "1, 2, 3, 4": blanks dropped, comma separated
        {2, {7, -1, -1, 9}}, // "7.9": parts in between stay untouched
        {3, {9, 6, 7, 10}},  // "5.6.7.8", then "9,10" of the second translation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The outputs start at -1, so any part the text lacks stays visibly untouched.
        int a = -1, b = -1, cc = -1, d = -1;
        ASSERT_TRUE(GetVersionFromResource(game.module, c.id, &a, &b, &cc, &d));
        EXPECT_EQ(a, c.expected[0]);
        EXPECT_EQ(b, c.expected[1]);
        EXPECT_EQ(cc, c.expected[2]);
        EXPECT_EQ(d, c.expected[3]);
    }
    int a = -1;
    // An ID without version text returns false and writes none of the outputs.
    EXPECT_FALSE(GetVersionFromResource(game.module, 9, &a, &a, &a, &a));
    EXPECT_EQ(a, -1);
}

TEST(VersionHelpers, PackAndCompare)
{
    const uint64_t v = PackVersion(4, 7, 0, 700);
    EXPECT_EQ(v >> 32, (4u << 16) | 7u);
    EXPECT_EQ(v & 0xFFFFFFFFu, 700u);
    EXPECT_EQ(PackVersion(0x10004, 0, 0, 0) >> 48, 4u); // parts are 16 bits
    EXPECT_EQ(CompareVersion(v, PackVersion(4, 6, 0, 436)), 1);
    EXPECT_EQ(CompareVersion(PackVersion(4, 6, 0, 436), v), -1);
    EXPECT_EQ(CompareVersion(v, PackVersion(4, 7, 0, 700)), 0);
    // Comparison is by the packed value, so build 1 outweighs revision 65535.
    EXPECT_EQ(CompareVersion(PackVersion(4, 7, 1, 0), PackVersion(4, 7, 0, 65535)), 1);
}

TEST(VersionHelpers, DirectXFromSystemFileVersions)
{
    using Files = std::map<std::string, uint64_t>;
    struct Case
    {
        const char* what;
        Files files;
        int expected;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"ddraw 4.7.0.700 only", {{"ddraw.dll", PackVersion(4, 7, 0, 700)}}, 0x700},
        {"ddraw 4.6.0.436", {{"ddraw.dll", PackVersion(4, 6, 0, 436)}}, 0x601},
        {"dplayx on top", {{"ddraw.dll", PackVersion(4, 6, 0, 436)}, {"dplayx.dll", PackVersion(4, 6, 3, 518)}}, 0x602},
        {"ddraw 5.0.2180.1", {{"ddraw.dll", PackVersion(5, 0, 2180, 1)}}, 0x700},
        {"ddraw 5.1.2258.400", {{"ddraw.dll", PackVersion(5, 1, 2258, 400)}}, 0x800},
        {"ddraw 6.0 is not DirectX 8", {{"ddraw.dll", PackVersion(6, 0, 0, 0)}}, 0x700},
        {"d3d8 5.1.2600.901",
         {{"ddraw.dll", PackVersion(5, 1, 2258, 400)}, {"d3d8.dll", PackVersion(5, 1, 2600, 901)}},
         0x802},
        {"any d3d9", {{"d3d9.dll", PackVersion(0, 0, 0, 1)}}, 0x900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The version lookup is passed as a callback that answers only for files listed in the
        // row, so no system file is read. Any d3d9.dll gives 0x900 whatever its version, and ddraw
        // 6.0 gives 0x700, not the 0x800 of 5.1.2258.400.
        EXPECT_EQ(DirectXVersionFrom([&c](const char* file, uint64_t& version) {
                      auto it = c.files.find(file);
                      if (it == c.files.end())
                          return false;
                      version = it->second;
                      return true;
                  }),
                  c.expected);
    }
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    DWORD ignored = 0;
    // The real check runs only where the system folder holds a d3d9.dll that has version
    // information.
    if (GetFileVersionInfoSizeA((std::string(system) + "\\d3d9.dll").c_str(), &ignored) > 0) {
        EXPECT_EQ(GetDirectXVersion(), 0x900);
    }
}

TEST(VersionHelpers, WindowsVersionCodes)
{
    struct Case
    {
        DWORD platform, major, minor;
        int expected;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, 1},        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 3}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 4},
        {VER_PLATFORM_WIN32_NT, 3, 51, 5},      {VER_PLATFORM_WIN32_NT, 4, 0, 6},
        {VER_PLATFORM_WIN32_NT, 5, 0, 7},       {VER_PLATFORM_WIN32_NT, 5, 1, 8},
        {VER_PLATFORM_WIN32_NT, 5, 2, 9},       {VER_PLATFORM_WIN32_NT, 6, 0, 10},
        {VER_PLATFORM_WIN32_NT, 6, 1, 11},      {VER_PLATFORM_WIN32_NT, 6, 2, 12},
        {VER_PLATFORM_WIN32_NT, 10, 0, 12},     {VER_PLATFORM_WIN32_NT, 5, 3, 0},
        {VER_PLATFORM_WIN32_NT, 3, 1, 0},       {7, 6, 1, 0},
    };
    // Unknown combinations such as NT 5.3, NT 3.1 or platform 7 give 0, and NT 10.0 gives the same
    // code as 6.2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.major << "." << c.minor);
        EXPECT_EQ(WindowsVersionCode(c.platform, c.major, c.minor), c.expected);
    }
    EXPECT_GE(GetWindowsVersion(), 8); // an NT of this century
}

class InternetExplorerKey : public ::testing::Test
{
protected:
    static constexpr const char* kKey = "SOFTWARE\\Microsoft\\Internet Explorer";
    std::string m_version, m_iver;
    bool m_hadVersion = false, m_hadIVer = false;
    // Records whether each value exists and its text, so TearDown can bring back exactly that
    // state.
    void SetUp() override
    {
        m_hadVersion = RegReadString(HKEY_LOCAL_MACHINE, kKey, std::string("Version"), m_version);
        m_hadIVer = RegReadString(HKEY_LOCAL_MACHINE, kKey, std::string("IVer"), m_iver);
    }
    void TearDown() override
    {
        Restore("Version", m_hadVersion, m_version);
        Restore("IVer", m_hadIVer, m_iver);
    }
    static void Restore(const char* name, bool had, const std::string& text)
    {
        (void)RegRemoveValue(HKEY_LOCAL_MACHINE, kKey, name);
        if (had)
            (void)RegWriteString(HKEY_LOCAL_MACHINE, kKey, name, text.c_str());
    }
    static void Set(const char* name, const char* text)
    {
        (void)RegRemoveValue(HKEY_LOCAL_MACHINE, kKey, name);
        if (text) {
            ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, kKey, name, text));
        }
    }
};

TEST_F(InternetExplorerKey, VersionThenIVer)
{
    struct Case
    {
        const char* version;
        const char* iver;
        int expected;
    };
    // A Version value takes precedence: with 6.0.2900.2180 present the IVer 103 is ignored and the
    // result is 6. Without it, IVer 100 to 103 give 1, 2, 2 and 3, and any other, empty or missing
    // IVer gives 0.
    const Case cases[] = {
        {"6.0.2900.2180", "103", 6}, {nullptr, "100", 1}, {nullptr, "101", 2}, {nullptr, "102", 2},
        {nullptr, "103", 3},         {nullptr, "104", 0}, {nullptr, "", 0},    {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.version ? c.version : "-") << " / " << (c.iver ? c.iver : "-"));
        Set("Version", c.version);
        Set("IVer", c.iver);
        EXPECT_EQ(GetIEVersion(), c.expected);
    }
}

TEST(ResourceStream, ViewsTheResourceBytes)
{
    ResourceModule game;
    ASSERT_NE(game.module, nullptr);
    MemoryStream stream = OpenResourceStream(game.module, "__GDF_XML", "DATA");
    ASSERT_TRUE(stream.IsGood());
    ASSERT_GT(stream.GetSize(), 5u);
    char head[6] = {};
    // The first five bytes of the resource are checked; the sixth byte of head stays zero as the
    // terminator.
    EXPECT_EQ(stream.Read(head, 5), 5u);
    EXPECT_STREQ(head, "<?xml");

    // A missing resource gives a stream that is not good and has size 0, rather than an error.
    MemoryStream missing = OpenResourceStream(game.module, "NOT_THERE", "DATA");
    EXPECT_FALSE(missing.IsGood());
    EXPECT_EQ(missing.GetSize(), 0u);
}

TEST(RemoveCharacter, DropsEveryOccurrence)
{
    EXPECT_EQ(RemoveCharacter("1, 2, 3, 4", ' '), "1,2,3,4");
    EXPECT_EQ(RemoveCharacter("M\xE4rz \xE4", '\xE4'), "Mrz ");
    // The length passed to std::string keeps the zero bytes in the text, and every one of them is
    // removed.
    EXPECT_EQ(RemoveCharacter(std::string("a\0b\0", 4), '\0'), "ab");
    EXPECT_EQ(RemoveCharacter("", 'x'), "");
}

} // namespace
