// The window framework under a real message loop: binding by the creation hook, subclassing,
// the modal loop with dialog keys, and the process-wide map.

#include "tests/support/LogCapture.h"
#include "tests/uninstall/UninstallTestHelpers.h"
#include "uninstall/Controls.h"
#include "uninstall/Dialog.h"
#include "uninstall/WndHook.h"
#include "uninstall/WndMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <thread>

using namespace uninst_test;

namespace {
// Runs the uninstaller's CWnd, CDialog, creation hook and process-wide window map inside the test
// process with real message loops. A plain Win32 class answers kProbeMessage with 77 and counts it
// in g_originalHits, while ProbeWnd counts the same message in its WindowProc. Each test can
// therefore tell whether a message went through the object, the original procedure, or both.
// MappedObject asks the map which object a handle is bound to. g_hook is set at static
// initialisation, before any test creates a window.
CWndHook& g_hook = InitWndHook();

constexpr UINT kProbeMessage = WM_APP + 5;
int g_originalHits = 0;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProbeMessage) {
        ++g_originalHits;
        return 77;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* TargetClass()
{
    // Registers once per process. The name is returned even if RegisterClassA failed, so a failed
    // registration surfaces as a failed window creation.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KzProbeTarget";
        registered = RegisterClassA(&wc) != 0;
    }
    return "KzProbeTarget";
}

HWND CreateTarget()
{
    return CreateWindowExA(0, TargetClass(), "target", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

class ProbeWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbeMessage)
            ++m_hits;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_hits = 0;
};

CWnd* MappedObject(HWND hwnd)
{
    return GetWndMap()->FindWindowObject(hwnd);
}

// Ends a stuck modal loop so a broken build fails instead of hanging.
class Watchdog
{
public:
    // Records the constructing thread, the one that will run the modal loop. A worker then posts
    // WM_QUIT to that thread's queue unless the destructor signals the event first.
    explicit Watchdog(DWORD milliseconds) : m_thread(GetCurrentThreadId())
    {
        // The event must exist before the worker starts, since the lambda reads m_stop. It is
        // manual-reset and starts unset.
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_worker = std::thread([this, milliseconds] {
            if (WaitForSingleObject(m_stop, milliseconds) == WAIT_TIMEOUT)
                PostThreadMessageA(m_thread, WM_QUIT, 0, 0);
        });
    }
    // Setting the event before join lets the worker return at once instead of sitting out the
    // timeout. The handle is closed only after the worker can no longer wait on it.
    ~Watchdog()
    {
        SetEvent(m_stop);
        m_worker.join();
        CloseHandle(m_stop);
    }

private:
    DWORD m_thread;
    HANDLE m_stop;
    std::thread m_worker;
};

// The wizard frame template of the real uninstaller, run as a plain CDialog.
class ProbeDialog : public CDialog
{
public:
    explicit ProbeDialog(UINT key) : CDialog(181, nullptr), m_key(key) {}

    // Records, during initialisation, whether the map already binds this object to its handle and
    // whether either button is bound. It then posts kProbeMessage, so the nested checks only run
    // once the modal loop pumps messages.
    BOOL OnInitDialog() override
    {
        m_initSeen = true;
        m_selfMapped = MappedObject(m_hWnd) == this;
        m_controlMapped = MappedObject(GetDlgItem(IDOK)) != nullptr || MappedObject(GetDlgItem(IDCANCEL)) != nullptr;
        ::PostMessageA(m_hWnd, kProbeMessage, 0, 0);
        return CDialog::OnInitDialog();
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbeMessage) {
            // A DoModal on the same object while its own loop runs is expected to return 0 at
            // once, without a second dialog. The key posted next ends the outer loop.
            m_nestedResult = DoModal(UninstallerResources());
            // Keys go through the loop's pre-translation, as a user's would.
            ::PostMessageA(GetDlgItem(IDOK), WM_KEYDOWN, m_key, 0);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    UINT m_key;
    bool m_initSeen = false;
    bool m_selfMapped = false;
    // Starts true so that the expected false proves OnInitDialog ran the check. m_nestedResult
    // likewise starts at -5, so the expected 0 proves the nested DoModal was reached.
    bool m_controlMapped = true;
    int m_nestedResult = -5;
};
} // namespace

// Each key gets a new dialog under a 10-second watchdog. Afterwards the object must have dropped
// its handle and left the modal state.
TEST(WndFramework, ModalDialogFromTemplateBindsDialogNotControlsAndEndsByKeys)
{
    ASSERT_NE(UninstallerResources(), nullptr);
    struct Case
    {
        UINT key;
        int result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ProbeDialog dialog(c.key);
        Watchdog watchdog(10000);
        EXPECT_EQ(dialog.DoModal(UninstallerResources()), c.result);
        EXPECT_TRUE(dialog.m_initSeen);
        EXPECT_TRUE(dialog.m_selfMapped);
        EXPECT_FALSE(dialog.m_controlMapped);
        EXPECT_EQ(dialog.m_nestedResult, 0) << "a second DoModal while one runs";
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        EXPECT_FALSE(dialog.m_bModal);
    }
}

// Without a template or module, DoModal gives 0, the same value a nested call gives. EndModalLoop
// records no result unless a loop is running.
TEST(WndFramework, DoModalWithoutTemplateOrWindowCreatesNothing)
{
    CDialog dialog(0, nullptr);
    EXPECT_EQ(dialog.DoModal(nullptr), 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(dialog.m_bModal);
    EXPECT_EQ(dialog.EndModalLoop(5), 0) << "outside a modal loop";
    EXPECT_EQ(dialog.m_nModalResult, 0);
}

// Destroying the handle directly, not through the object, must still clear the object's handle and
// its map entry, so a lookup of the stale handle finds nothing.
TEST(WndFramework, DialogDestroyedFromOutsideLeavesNoMapEntry)
{
    CDialog dialog(181, nullptr);
    ASSERT_TRUE(dialog.CreateFromResource(UninstallerResources(), MAKEINTRESOURCEA(181), nullptr));
    HWND hwnd = dialog.m_hWnd;
    EXPECT_TRUE(dialog.m_bCreated);
    EXPECT_EQ(MappedObject(hwnd), &dialog);
    DestroyWindow(hwnd);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(MappedObject(hwnd), nullptr);
}

// After Attach, messages reach ProbeWnd's WindowProc and then the original procedure, which
// supplies the 77. Detach puts the saved procedure back and unmaps, so a later message raises only
// g_originalHits, to 2, while the object's count stays 1.
TEST(WndFramework, AttachSubclassesAndDetachRestoresTheOriginalProcedure)
{
    HWND hwnd = CreateTarget();
    ASSERT_NE(hwnd, nullptr);
    const LONG_PTR original = GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
    EXPECT_EQ(MappedObject(hwnd), nullptr) << "windows nobody asked for are not bound";

    ProbeWnd probe;
    g_originalHits = 0;
    EXPECT_EQ(probe.Attach(hwnd), 1);
    EXPECT_TRUE(probe.m_bAttached);
    EXPECT_EQ(MappedObject(hwnd), &probe);
    EXPECT_EQ(SendMessageA(hwnd, kProbeMessage, 0, 0), 77) << "the original procedure still answers";
    EXPECT_EQ(probe.m_hits, 1);
    EXPECT_EQ(g_originalHits, 1);

    ProbeWnd second;
    EXPECT_EQ(second.Attach(hwnd), 1) << "already mapped: nothing changes";
    EXPECT_FALSE(second.m_bAttached);
    EXPECT_EQ(MappedObject(hwnd), &probe);

    EXPECT_EQ(probe.Detach(), hwnd);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), original);
    EXPECT_EQ(MappedObject(hwnd), nullptr);
    SendMessageA(hwnd, kProbeMessage, 0, 0);
    EXPECT_EQ(probe.m_hits, 1);
    EXPECT_EQ(g_originalHits, 2);

    // An attached window survives its object.
    {
        // The destructor of an object that attached, rather than created, restores the procedure
        // and the map and leaves the window alive.
        ProbeWnd shortLived;
        shortLived.Attach(hwnd);
    }
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), original);
    EXPECT_EQ(MappedObject(hwnd), nullptr);
    DestroyWindow(hwnd);

    // A handle cast from a constant rather than created: Attach still returns 1 and keeps it in
    // m_hWnd, but neither sets m_bAttached nor maps it. m_hWnd is cleared by hand so the
    // destructor sees no window.
    const HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe1234));
    ProbeWnd unbound;
    EXPECT_EQ(unbound.Attach(bogus), 1);
    EXPECT_EQ(unbound.m_hWnd, bogus);
    EXPECT_FALSE(unbound.m_bAttached);
    EXPECT_EQ(MappedObject(bogus), nullptr);
    unbound.m_hWnd = nullptr;
}

// Create binds through the hook at creation, so m_bAttached stays false, which marks a window the
// object owns. A second Create on the same object replaces the handle and logs the override. The
// first window then answers 0 instead of 77.
TEST(WndFramework, CreateBindsThroughTheHookAndTheObjectOwnsItsWindow)
{
    LogCapture capture;
    HWND hwnd = nullptr;
    {
        ProbeWnd owner;
        RECT rect{10, 10, 210, 110};
        ASSERT_TRUE(owner.Create(TargetClass(), "owned", WS_POPUP, &rect, nullptr, nullptr, nullptr));
        hwnd = owner.m_hWnd;
        EXPECT_FALSE(owner.m_bAttached);
        EXPECT_EQ(MappedObject(hwnd), &owner);
        g_originalHits = 0;
        EXPECT_EQ(SendMessageA(hwnd, kProbeMessage, 0, 0), 77);
        EXPECT_EQ(owner.m_hits, 1);
        EXPECT_EQ(g_originalHits, 1);

        // A second window for the same object: the new one wins, and it says so.
        ASSERT_TRUE(owner.Create(TargetClass(), "again", WS_POPUP, &rect, nullptr, nullptr, nullptr));
        EXPECT_TRUE(capture.Contains("OVERRIDE HWND!!!!"));
        EXPECT_EQ(SendMessageA(hwnd, kProbeMessage, 0, 0), 0) << "the object holds another window";
        // The old window is destroyed by hand and hwnd switched to the second one, which the end
        // of the scope must destroy together with the object.
        DestroyWindow(hwnd);
        hwnd = owner.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hwnd)) << "a window bound at creation dies with its object";
    EXPECT_EQ(MappedObject(hwnd), nullptr);
}

// With no parent the screen is the reference. On a 1024 by 768 screen the 200 by 100 window lands
// at left (1024-200)/2 = 412 and top (768-100)/2 = 334, and its width is kept.
TEST(WndFramework, CenterWindowWithoutParentUsesTheScreen)
{
    CWnd wnd;
    RECT rect{0, 0, 200, 100};
    ASSERT_TRUE(wnd.Create(TargetClass(), "centred", WS_POPUP, &rect, nullptr, nullptr, nullptr));
    wnd.CenterWindow(nullptr);
    RECT placed{};
    wnd.GetWindowRect(&placed);
    EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
    EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYSCREEN) - 100) / 2);
    EXPECT_EQ(placed.right - placed.left, 200);
}

// A locator built with false stands for a second module: it must find the map the first published
// and own none of its own. The creating-window slot returns one address on every call.
TEST(WndMap, SecondModuleFindsThePublishedMap)
{
    CWndMap* first = GetWndMap();
    ASSERT_NE(first, nullptr);
    CWndMapLocator otherModule(false);
    EXPECT_EQ(otherModule.Get(), first);
    EXPECT_EQ(otherModule.OwnMap(), nullptr);

    CWnd** slot = GetCreatingWndSlot();
    EXPECT_EQ(GetCreatingWndSlot(), slot) << "the slot is published once per process";
}

// Runs only as the child of the test below: the mapping name was taken by another
// process before this one could create it.
TEST(WndMap, ChildWithPlantedMapping)
{
    // Skips unless the parent put the planted value in the environment. GetWndMap must then not
    // return that value and must log that the mapping was not made here. It still has to yield a
    // working map that Create binds into.
    char planted[32] = {};
    if (!GetEnvironmentVariableA("KZ_PLANTED_MAP", planted, sizeof(planted)))
        GTEST_SKIP() << "started by PlantedMappingIsNeverTrusted";
    LogCapture capture;
    CWndMap* map = GetWndMap();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(reinterpret_cast<uintptr_t>(map), static_cast<uintptr_t>(_strtoui64(planted, nullptr, 10)));
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("was not created by this process") != std::string::npos;
    }));

    ProbeWnd probe;
    RECT rect{0, 0, 50, 50};
    ASSERT_TRUE(probe.Create(TargetClass(), "child", WS_POPUP, &rect, nullptr, nullptr, nullptr));
    EXPECT_EQ(map->FindWindowObject(probe.m_hWnd), &probe);
    EXPECT_EQ(SendMessageA(probe.m_hWnd, kProbeMessage, 0, 0), 77);
    EXPECT_EQ(probe.m_hits, 1);
}

// Starts this executable suspended, filtered to the child test, with the value in its environment
// only for the start. While the child is suspended, the parent creates a page-file-backed mapping
// named with the child's id in hex and writes the value into it. The name is thus taken before any
// child code runs, and ResumeThread then lets the child go.
TEST(WndMap, PlantedMappingIsNeverTrusted)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const uintptr_t bogus = UINTPTR_MAX / 0xFF * 0x41; // 0x41 in every byte, for both widths
    char value[32];
    snprintf(value, sizeof(value), "%" PRIuPTR, bogus);
    SetEnvironmentVariableA("KZ_PLANTED_MAP", value);
    ChildProcess child;
    const bool started = child.Start("\"" + std::string(self) + "\" --gtest_filter=WndMap.ChildWithPlantedMapping",
                                     nullptr, CREATE_SUSPENDED);
    SetEnvironmentVariableA("KZ_PLANTED_MAP", nullptr);
    ASSERT_TRUE(started);

    char name[64];
    snprintf(name, sizeof(name), "KZ_CWND_HELPER_%lx", child.Id());
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(uintptr_t), name);
    ASSERT_NE(mapping, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(uintptr_t));
    ASSERT_NE(view, nullptr);
    memcpy(view, &bogus, sizeof(bogus));
    UnmapViewOfFile(view);

    ResumeThread(child.Thread());
    EXPECT_EQ(child.Wait(60000), 0u) << "the child crashed or its checks failed";
    // The mapping stays open until the child has exited, so its name is taken for the child's
    // whole run.
    CloseHandle(mapping);
}
