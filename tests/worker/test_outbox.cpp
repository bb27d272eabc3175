// The outbox: the install thread hands its texts over and goes on; one sender delivers them
// in order, and the run ends only once the front-end has had every one of them.

#include "worker/Outbox.h"
#include "worker/StagehandProbe.h"

#include "tests/support/FrontEnd.h"
#include "tests/support/TestPaths.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr DWORD kHoldLimitMs = 30000;

struct Received
{
    WPARAM wParam;
    ULONG_PTR dwData;
    std::string bytes;
};

// A front-end window on its own thread that records every text and holds the text of one
// index inside its window procedure until the test lets it go, so the sender is held up
// there as by a front-end that is busy.
class HoldingFrontEnd
{
public:
    explicit HoldingFrontEnd(size_t holdAt) : m_holdAt(holdAt)
    {
        m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, ready] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = &HoldingFrontEnd::Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "KZOutboxFrontEnd";
            RegisterClassA(&wc); // a second registration fails harmlessly
            m_hwnd = CreateWindowExA(0, wc.lpszClassName, "KZ Outbox Front-End", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     wc.hInstance, nullptr);
            SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetEvent(ready);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~HoldingFrontEnd()
    {
        Release();
        PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
        CloseHandle(m_release);
        CloseHandle(m_held);
    }
    HoldingFrontEnd(const HoldingFrontEnd&) = delete;
    HoldingFrontEnd& operator=(const HoldingFrontEnd&) = delete;

    HWND Window() const { return m_hwnd; }
    void Release() { SetEvent(m_release); }
    // True once the text to hold has come and is being held.
    bool WaitUntilHeld() const { return WaitForSingleObject(m_held, kHoldLimitMs) == WAIT_OBJECT_0; }
    bool HoldRanOut() const { return m_holdRanOut; }
    std::vector<Received> Records() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Received& r : Records())
            texts.push_back(r.bytes);
        return texts;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<HoldingFrontEnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (msg == WM_COPYDATA && self) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            size_t index;
            {
                std::lock_guard<std::mutex> lock(self->m_lock);
                index = self->m_records.size();
                self->m_records.push_back(
                    {wParam, cds->dwData, std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
            }
            if (index == self->m_holdAt) {
                SetEvent(self->m_held);
                // A sender that waited for us would stay stuck here; the limit turns that into a failure.
                if (WaitForSingleObject(self->m_release, kHoldLimitMs) != WAIT_OBJECT_0)
                    self->m_holdRanOut = true;
            }
            return TRUE;
        }
        if (msg == WM_CLOSE) {
            DestroyWindow(hwnd);
            return 0;
        }
        if (msg == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    size_t m_holdAt;
    HANDLE m_release = nullptr;
    HANDLE m_held = nullptr;
    std::atomic<bool> m_holdRanOut{false};
    mutable std::mutex m_lock;
    std::vector<Received> m_records;
    HWND m_hwnd = nullptr;
    std::thread m_thread;
};

bool WaitFor(const std::function<bool()>& condition, DWORD limitMs)
{
    for (DWORD waited = 0; waited < limitMs; waited += 10) {
        if (condition())
            return true;
        Sleep(10);
    }
    return condition();
}

// The worker holds deinst.log open for writing: a reader that allows no writer is refused.
bool HeldOpenForWriting(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The texts of a run after its archive entries: no screensaver, no groups, one uninstall entry.
std::vector<std::string> TailTexts(const std::string& key, const std::string& name)
{
    return {"PROGRESS 65",
            "PROGRESS 70",
            "Display ProgressCreateRegistryEntries",
            "PROGRESS 75",
            "PROGRESS 80",
            "PROGRESS 85",
            "PROGRESS 85",
            "Log CreateRegistryEntries",
            "Log RegistryAddUnInstall called",
            "Log RegistryAddUnInstall " + key + "/" + name + "/uninstall.exe",
            "PROGRESS 95",
            "PROGRESS 100"};
}

std::string SetupInfo(const std::string& dir, const std::string& key)
{
    return "DestinationPath " + dir +
           "dest\\\r\nApplicationName Outbox\r\nCompanyName KZTestOutboxMaker\r\n"
           "CompressedResourceFilename " +
           dir +
           "data.kzc\r\nIgnoreProgramGroupCreation 1\r\n"
           "AddUninstallEntry " +
           key + ",Outbox Title,uninstall.exe\r\n";
}

class OutboxRunTest : public ::testing::Test
{
protected:
    static constexpr const char* kKey = "KZTestOutbox";
    OutboxRunTest() { CleanSystem(); }
    ~OutboxRunTest() override { CleanSystem(); }
    static void CleanSystem()
    {
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(kKey));
        RegRemoveTree(HKEY_LOCAL_MACHINE, "Software\\KZTestOutboxMakerSetup");
    }
    ScratchDir m_dir;
};

TEST(Outbox, PutNeverWaitsAndCloseDeliversEveryTextInOrder)
{
    HoldingFrontEnd front(0);
    Outbox outbox;
    EXPECT_FALSE(outbox.Put("before")) << "a closed outbox leaves the sending to its caller";
    ASSERT_TRUE(outbox.Open(front.Window()));
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back("PROGRESS " + std::to_string(i / 3)); // each value three times
    texts.insert(texts.begin() + 7, "");
    texts.push_back("Log " + std::string(5000, 'x'));
    for (const std::string& text : texts)
        EXPECT_TRUE(outbox.Put(text));
    ASSERT_TRUE(front.WaitUntilHeld());
    // The front-end still sits on the first text: everything else waits in the outbox.
    EXPECT_EQ(front.Records().size(), 1u);

    front.Release();
    outbox.Close();
    EXPECT_FALSE(front.HoldRanOut());
    std::vector<Received> records = front.Records();
    EXPECT_EQ(front.Texts(), texts);
    for (const Received& r : records) {
        EXPECT_EQ(r.wParam, COPYDATA_FOREMAN_TEXT);
        EXPECT_EQ(r.dwData, 0u);
    }
    EXPECT_FALSE(outbox.Put("after"));
    EXPECT_EQ(front.Records().size(), records.size());
}

TEST(Outbox, FrontEndThatIsGoneDoesNotHoldCloseUp)
{
    HWND gone = CreateWindowExA(0, "STATIC", "KZ Gone", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    for (HWND target : {gone, static_cast<HWND>(nullptr)}) {
        Outbox outbox;
        ASSERT_TRUE(outbox.Open(target));
        for (int i = 0; i < 2000; ++i)
            outbox.Put("PROGRESS " + std::to_string(i % 101));
        outbox.Close(); // the suite's time-out would catch a wait for ever
        EXPECT_FALSE(outbox.IsOpen());
    }
}

// The install goes on while the front-end sits on "PROGRESS 0"; only the end of the run waits:
// deinst.log stays open and the hidden window stays until the last text has been handled.
TEST_F(OutboxRunTest, InstallFinishesWhileTheFrontEndHoldsItsTexts)
{
    ASSERT_TRUE(WriteBytes(
        m_dir / "data.kzc",
        CompressedArchive(BuildWad({{"a.txt", RandomBytes(100, 1)}, {"b\\b.bin", RandomBytes(300, 2)}}), 100000)));
    ASSERT_TRUE(WriteBytes(m_dir / "setup.txt", SetupInfo(m_dir.Path(), kKey)));
    HMODULE stagehand = LoadLibraryExA((BinDir() + "Stagehand.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(stagehand, nullptr);

    HoldingFrontEnd front(1);
    StagehandProbe worker;
    worker.SetResourceModule(stagehand);
    char line[MAX_PATH + 32];
    snprintf(line, sizeof(line), "%lX %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(front.Window())),
             (m_dir / "setup.txt").c_str());
    std::atomic<bool> returned{false};
    int exitCode = 1;
    std::thread gui([&] {
        exitCode = worker.RunApp(line);
        returned = true;
    });

    // No ASSERT until the run has been let go and joined.
    EXPECT_TRUE(front.WaitUntilHeld());
    // The uninstall key comes from the last step.
    EXPECT_TRUE(WaitFor([] { return RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(kKey)); }, 20000));
    EXPECT_TRUE(PathExists(m_dir / "dest\\b\\b.bin"));
    EXPECT_EQ(front.Records().size(), 2u);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(IsWindow(worker.GetWindow()));
    EXPECT_TRUE(HeldOpenForWriting(m_dir / "dest\\deinst.log"));

    front.Release();
    gui.join();
    FreeLibrary(stagehand);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(front.HoldRanOut());
    char workerText[32];
    snprintf(workerText, sizeof(workerText), "WORKER %08lX",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(worker.GetWindow())));
    std::vector<std::string> expected = {workerText,    "PROGRESS 0",  "Display ProgressDecompressFiles",
                                         "PROGRESS 13", "PROGRESS 20", "PROGRESS 30",
                                         "PROGRESS 60"};
    for (const std::string& text : TailTexts(kKey, "Outbox Title"))
        expected.push_back(text);
    EXPECT_EQ(front.Texts(), expected);
    EXPECT_FALSE(HeldOpenForWriting(m_dir / "dest\\deinst.log"));
    EXPECT_FALSE(IsWindow(worker.GetWindow()));
}

// The real programs: a front-end that takes 5 ms over each text still gets every one, in
// order, with "PROGRESS 100" last before the worker's exit, and the install itself is done
// while the texts of its archive entries are still on their way.
TEST_F(OutboxRunTest, SlowFrontEndGetsEveryTextAfterTheInstallIsDone)
{
    WadEntries entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({"d" + std::to_string(i % 10) + "\\f" + std::to_string(i) + ".bin", RandomBytes(100, i)});
    ASSERT_TRUE(WriteBytes(m_dir / "data.kzc", CompressedArchive(BuildWad(entries))));
    ASSERT_TRUE(WriteBytes(m_dir / "setup.txt", SetupInfo(m_dir.Path(), kKey)));

    FrontEndRun run;
    run.setupInfo = m_dir / "setup.txt";
    run.answerMs = 5;
    run.watchKey = UninstallKey(kKey);
    FrontEndResult result = RunFrontEnd(run);
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exit, "0");

    // Under 64 KiB packed: one step-2 value; then one value per entry of 100 bytes each.
    std::vector<std::string> expected = {"WORKER " + result.hiddenWindow, "PROGRESS 0",
                                         "Display ProgressDecompressFiles", "PROGRESS 20"};
    for (unsigned done = 1; done <= entries.size(); ++done)
        expected.push_back("PROGRESS " + std::to_string(done * 100 / entries.size() * 40 / 100 + 20));
    for (const std::string& text : TailTexts(kKey, "Outbox Title"))
        expected.push_back(text);
    EXPECT_EQ(result.texts, expected);

    ASSERT_EQ(result.watchSeen.size(), result.texts.size());
    size_t firstSeen = std::find(result.watchSeen.begin(), result.watchSeen.end(), true) - result.watchSeen.begin();
    size_t endOfEntries = std::find(result.texts.begin(), result.texts.end(), "PROGRESS 65") - result.texts.begin();
    EXPECT_LT(firstSeen, endOfEntries) << "the uninstall key of the last step came only with text " << firstSeen;
}

} // namespace
