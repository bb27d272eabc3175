/*
 * Tests the module-path and formatting helpers. MakeModulePath builds a path in the running
 * program's folder from a format, leaving out a last folder whose name ends in Release or Debug in
 * any case, and gives an empty text rather than a cut one when a buffer limit would be passed.
 * FormatToStatic formats into one static buffer, and GetTimeStamp and FillBytes are checked for
 * layout and byte values. The folder rule depends on where the program lives, so a probe program
 * is copied into scratch folders and what it prints is compared.
 */
#include "core/ModuleUtil.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs a program with its standard output on a pipe; the output, or "" when it cannot start.
std::string RunAndRead(const std::string& exe, DWORD& exitCode)
{
    // The pipe handles are created inheritable so the child can receive the write end as its
    // output and error handles.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return std::string();
    // Only the write end should pass to the child, so the read end is made non-inheritable and
    // stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // Quoting keeps a scratch path that contains blanks together as a single argument.
    std::string commandLine = "\"" + exe + "\"";
    BOOL started = CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &si, &pi);
    // The parent's copy of the write end must be closed. Otherwise ReadFile would never see the
    // pipe end after the child exits, and the loop would block.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char chunk[512];
        DWORD got = 0;
        while (ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0)
            output.append(chunk, got);
        // The wait is bounded at 30 seconds. exitCode is written only when the process started, so
        // callers set it to a value beforehand (the test uses 1).
        WaitForSingleObject(pi.hProcess, 30000);
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(readEnd);
    return output;
}

TEST(MakeModulePath, BuildFoldersAreLeftOut)
{
    struct FolderCase
    {
        const char* folder; // where the program copy runs, below the scratch folder
        const char* used;   // the folder MakeModulePath must use
    };
    const FolderCase cases[] = {
        {"Demo\\", "Demo\\"},
        {"Demo\\Release\\", "Demo\\"},
        {"Demo\\release\\", "Demo\\"},
        {"Demo\\Debug\\", "Demo\\"},
        {"Demo\\DEBUG\\", "Demo\\"},
        {"Demo\\Debug\\Release\\", "Demo\\"},
        {"Demo\\Release\\Debug\\", "Demo\\Release\\"}, // RELEASE is looked for first
        {"Debug\\Demo\\", "Debug\\Demo\\"},            // only the last folder counts
        {"Demo\\PreRelease\\", "Demo\\"},
        {"Demo\\MyDebug\\", "Demo\\"},
        {"Demo\\Releases\\", "Demo\\Releases\\"},
    };
    ScratchDir scratch;
    const std::string probe = BinDir() + "modulepath_probe.exe";
    ASSERT_TRUE(PathExists(probe));
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string folder = scratch.Path();
        // Each backslash closes a level, so the chain is created one folder at a time as the text
        // grows.
        for (const char* p = c.folder; *p; ++p) {
            folder += *p;
            if (*p == '\\')
                CreateDirectoryA(folder.c_str(), nullptr);
        }
        const std::string exe = folder + "demo.exe";
        ASSERT_TRUE(CopyFileA(probe.c_str(), exe.c_str(), FALSE));

        DWORD exitCode = 1;
        const std::string output = RunAndRead(exe, exitCode);
        EXPECT_EQ(exitCode, 0u);
        const std::string used = scratch / c.used;
        const std::string level = used + "data\\level1.dat\r\n";
        // The expected output is three identical lines for data\level1.dat and one line for 2.txt,
        // all under the folder the row expects.
        EXPECT_EQ(output, level + level + level + used + "2.txt\r\n");
    }
}

TEST(MakeModulePath, LimitsRefuseInsteadOfCutting)
{
    const std::string folder = BinDir();
    // A folder under 200 characters leaves 259 minus its length large and positive for the limit
    // rows below.
    ASSERT_LT(folder.size(), 200u);
    EXPECT_EQ(std::string(MakeModulePath("data\\%s.dat", "level1")), folder + "data\\level1.dat");
    EXPECT_EQ(std::wstring(MakeModulePath(L"%ls-%d", L"x", 7)), std::wstring(folder.begin(), folder.end()) + L"x-7");
    EXPECT_EQ(MakeModulePath(kModulePathString, "%s", "y"), folder + "y");

    // Up to 259 characters of path fit the result buffer; one more gives an empty text.
    const std::string fits(259 - folder.size(), 'a');
    // fits brings folder plus name to exactly 259 characters and over to 260. For example, with a
    // 40-character folder these are 219 and 220 letters.
    const std::string over(260 - folder.size(), 'a');
    EXPECT_EQ(std::string(MakeModulePath("%s", fits.c_str())), folder + fits);
    EXPECT_EQ(std::string(MakeModulePath("%s", over.c_str())), "");
    const std::wstring wideFits(fits.begin(), fits.end());
    const std::wstring wideOver(over.begin(), over.end());
    EXPECT_EQ(std::wstring(MakeModulePath(L"%ls", wideFits.c_str())).size(), 259u);
    EXPECT_EQ(std::wstring(MakeModulePath(L"%ls", wideOver.c_str())), L"");

    // The names: 2,999 bytes (narrow) and 257 units (wide) fit the name buffers.
    const std::string name2999(2999, 'n');
    // The std::string form accepts a 2,999-byte name. One more character (the '!') makes it refuse
    // with an empty result, and the pointer form refuses the same way.
    EXPECT_EQ(MakeModulePath(kModulePathString, "%s", name2999.c_str()), folder + name2999);
    EXPECT_EQ(MakeModulePath(kModulePathString, "%s!", name2999.c_str()), "");
    EXPECT_EQ(std::string(MakeModulePath("%s!", name2999.c_str())), "");
    EXPECT_EQ(std::wstring(MakeModulePath(L"%ls", std::wstring(258, L'w').c_str())), L"");

    // A refused call leaves nothing behind for the next one.
    EXPECT_EQ(std::string(MakeModulePath("ok")), folder + "ok");
}

TEST(FormatToStatic, BoundedAndTerminated)
{
    EXPECT_STREQ(FormatToStatic("%s %d", "PROGRESS", 42), "PROGRESS 42");
    // Outside text with format characters stays text when passed as an argument.
    EXPECT_STREQ(FormatToStatic("%s", "%n%s%x"), "%n%s%x");

    // 5,000 characters are cut to the first 2,999 plus the terminator. Because the pointer
    // returned for "a" equals the earlier one, every call overwrites the previous text.
    const std::string longText(5000, 'z');
    const char* cut = FormatToStatic("%s", longText.c_str());
    EXPECT_EQ(std::strlen(cut), 2999u);
    EXPECT_EQ(std::string(cut), longText.substr(0, 2999));
    EXPECT_EQ(FormatToStatic("a"), cut); // one static buffer
}

TEST(GetTimeStamp, LocalTimeInItsLayout)
{
    SYSTEMTIME before;
    GetLocalTime(&before);
    const std::string stamp = GetTimeStamp();
    ASSERT_EQ(stamp.size(), 25u);
    const std::string layout = "<00.00.0000-00:00:00:000>";
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '0')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        else
            EXPECT_EQ(stamp[i], layout[i]) << stamp;
    }
    char date[16];
    // The stamp puts the day before the month, both zero-padded, so its first 11 characters read
    // <dd.mm.yyyy.
    std::snprintf(date, sizeof(date), "<%02u.%02u.%04u", before.wDay, before.wMonth, before.wYear);
    EXPECT_EQ(stamp.substr(0, 11), date);
}

TEST(FillBytes, LowByteOnly)
{
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // Only the low byte of the value is written: 0x1FF fills with 0xFF and -2 with 0xFE. A count
    // of zero leaves the buffer untouched.
    FillBytes(bytes + 1, 4, 0x1FF);
    const unsigned char expected[6] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 6};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(bytes)), 0);
    FillBytes(bytes, 0, 0);
    EXPECT_EQ(bytes[0], 1);
    FillBytes(bytes, 6, -2);
    EXPECT_EQ(bytes[5], 0xFE);
}

} // namespace
