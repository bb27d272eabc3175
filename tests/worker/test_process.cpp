// The worker process in-process: command line, hidden window, messages both ways.

#include "worker/StagehandProbe.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Turns the integer handle from a test table into an HWND, so it can be compared with what the
// worker parsed.
HWND HandleOf(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

TEST(WorkerCommandLine, SplitsAtTheFirstBlank)
{
    // The first token is read as hex, with or without a 0x prefix, so 1F4 and 0x1F4 both give 500.
    // An empty token, or one like zz that is not a number, gives a null foreman handle. Everything
    // after the first blank is the path, inner blanks included.
    struct Case
    {
        const char* line;
        uintptr_t foreman;
        const char* path; // as the install thread left it (quotes gone)
    };
    const Case cases[] = {
        {"1F4 C:\\setup\\info.txt", 0x1F4, "C:\\setup\\info.txt"},
        {"0x1F4 C:\\My Setup\\info.txt", 0x1F4, "C:\\My Setup\\info.txt"},
        {" C:\\setup\\info.txt", 0, "C:\\setup\\info.txt"},
        {"zz \"C:\\quoted path\\info.txt\"", 0, "C:\\quoted path\\info.txt"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        // A fresh worker for each case, so no window, error or path carries over from the previous
        // line.
        StagehandProbe worker;
        // The setup info does not exist: the thread reports 20 and closes the window.
        EXPECT_EQ(worker.RunApp(c.line), 0);
        EXPECT_EQ(worker.GetForemanWindow(), HandleOf(c.foreman));
        EXPECT_EQ(worker.GetSetupInfoPath(), c.path);
        EXPECT_EQ(worker.GetError(), SETUPERR_READ_SETUPINFO);
        char foremanLine[32];
        // The worker logs the handle in lowercase hex without padding: 0x1F4 gives "Foreman 1f4",
        // and a null handle gives "Foreman 0".
        snprintf(foremanLine, sizeof(foremanLine), "Foreman %x", static_cast<unsigned>(c.foreman));
        EXPECT_TRUE(log.Contains(foremanLine));
        EXPECT_TRUE(log.Contains("RunApp left"));
    }
}

TEST(WorkerCommandLine, NoBlankEndsAtOnce)
{
    LogCapture log;
    StagehandProbe worker;
    // Without a blank the worker returns -1 before any window exists and logs exactly one line.
    EXPECT_EQ(worker.RunApp("1F4"), -1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"No space in cmdline (1F4)"});
    EXPECT_EQ(worker.GetWindow(), nullptr);
}

TEST(WorkerCommandLine, RunsAgainstARealFrontEndWindow)
{
    // Giving LogCapture a title makes a real top-level window, so the WM_COPYDATA texts the worker
    // sends to the foreman are captured as records.
    LogCapture foreman("KZ Test Foreman");
    ScratchDir dir;
    char line[MAX_PATH + 32];
    // The handle is written in uppercase hex without a prefix, one of the forms the worker's
    // parser accepts.
    snprintf(line, sizeof(line), "%lX %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(foreman.Window())),
             (dir / "missing.txt").c_str());
    StagehandProbe worker;
    ASSERT_EQ(worker.RunApp(line), 0);

    char workerText[32];
    // The worker announces its own window zero-padded to eight hex digits, so a handle of 0x3A0B2
    // reads "WORKER 0003A0B2".
    snprintf(workerText, sizeof(workerText), "WORKER %08lX",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(worker.GetWindow())));
    // The announcement comes first, then error 20 for the missing setup info, and PROGRESS 100 is
    // still sent last even though the run failed.
    EXPECT_EQ(foreman.Lines(), (std::vector<std::string>{workerText, "ERROR 20", "PROGRESS 100"}));
    for (const CapturedLog& record : foreman.Records()) {
        EXPECT_EQ(record.wParam, COPYDATA_FOREMAN_TEXT);
        EXPECT_EQ(record.dwData, 0u);
        // No terminating zero travels with the text.
        EXPECT_EQ(record.bytes.find('\0'), std::string::npos);
    }
    // The window is gone once the loop has ended.
    EXPECT_FALSE(IsWindow(worker.GetWindow()));
}

TEST(WorkerMessages, SetupInfoLinesArriveOnlyWithTheirOwnCode)
{
    StagehandProbe worker;
    // The window procedure reaches the worker through this global. It is cleared at the end so
    // later tests never see a pointer to this destroyed worker.
    g_pStagehand = &worker;
    ASSERT_TRUE(worker.CreateHiddenWindow());
    HWND hidden = worker.GetWindow();
    char className[64] = {};
    GetClassNameA(hidden, className, sizeof(className));
    EXPECT_STREQ(className, "KZSTAGEHANDCLASS");
    char title[64] = {};
    GetWindowTextA(hidden, title, sizeof(title));
    EXPECT_STREQ(title, "KZ Stagehand");
    EXPECT_FALSE(IsWindowVisible(hidden));

    // dwData is set to 7 to show that the worker does not look at it. An empty payload goes out as
    // a null pointer with cbData 0.
    auto send = [&](WPARAM code, const std::string& bytes) {
        COPYDATASTRUCT cds = {};
        cds.dwData = 7;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.empty() ? nullptr : const_cast<char*>(bytes.data());
        return SendMessageA(hidden, WM_COPYDATA, code, reinterpret_cast<LPARAM>(&cds));
    };
    // A return of 1 means the worker handled the message. 1717 is the code for a setup-info line.
    EXPECT_EQ(send(1717, "DestinationPath C:\\Games\\Title\\"), 1);
    EXPECT_EQ(worker.GetSetupString("DestinationPath"), "C:\\Games\\Title\\");
    // A front-end that ends its lines with CR LF: one CR goes, as from a line of the file.
    EXPECT_EQ(send(1717, "ApplicationName Game\r"), 1);
    EXPECT_EQ(worker.GetSetupString("ApplicationName"), "Game");
    // Only one CR is removed, so "Game\r\r" is stored as "Game\r".
    EXPECT_EQ(send(1717, "ApplicationName Game\r\r"), 1);
    EXPECT_EQ(worker.GetSetupString("ApplicationName"), "Game\r");
    // The line is exactly cbData bytes: nothing behind them is read.
    std::string longer = "CompanyName MakerXYZ";
    // cbData 17 covers "CompanyName Maker" (11 + 1 + 5 bytes), so "XYZ", which lies in the buffer
    // just beyond, must not reach the store.
    COPYDATASTRUCT cut = {0, 17, &longer[0]};
    EXPECT_EQ(SendMessageA(hidden, WM_COPYDATA, 1717, reinterpret_cast<LPARAM>(&cut)), 1);
    EXPECT_EQ(worker.GetSetupString("CompanyName"), "Maker");

    // Codes 1718 and 0 are both ignored, so the earlier DestinationPath stays.
    send(1718, "DestinationPath C:\\Other\\");
    send(0, "DestinationPath C:\\Other\\");
    EXPECT_EQ(worker.GetSetupString("DestinationPath"), "C:\\Games\\Title\\");
    // A message without data stores nothing, not even the empty key.
    worker.StoreSetupInfoLine("Marker set");
    send(1717, "");
    EXPECT_EQ(worker.GetSetupString(""), "");
    EXPECT_EQ(worker.GetSetupString("Marker"), "set");

    // WM_CLOSE destroys the window, and its destruction posts WM_QUIT to this thread's queue,
    // which PeekMessage then removes.
    SendMessageA(hidden, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hidden));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    g_pStagehand = nullptr;
}

TEST(WorkerMessages, TextsGoOutWithoutTerminatorAndLogsArePrefixed)
{
    LogCapture foreman("KZ Test Foreman");
    StagehandProbe worker;
    // PrepareSteps gives the worker the foreman window, which SendToForeman and SendLogToForeman
    // need as their target.
    worker.PrepareSteps(foreman.Window());
    // An empty text still travels as a record of zero bytes and counts as sent.
    EXPECT_TRUE(worker.SendToForeman(""));
    worker.SendLogToForeman("CreateRegistryEntries");
    std::vector<CapturedLog> records = foreman.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes, "");
    EXPECT_EQ(records[1].bytes, "Log CreateRegistryEntries");
}

} // namespace
