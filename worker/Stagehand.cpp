#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/StringUtil.h"

Stagehand* g_pStagehand = nullptr;

namespace {

constexpr const char* kWindowClass = "KZSTAGEHANDCLASS";
constexpr const char* kWindowTitle = "KZ Stagehand";

// Handles cross the command line as 32-bit values; Windows sign-extends them on 64-bit.
HWND HandleFromText(const std::string& text)
{
    auto value = static_cast<uint32_t>(ParseInt64(text, 16));
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<int32_t>(value)));
}

// The one check for a front-end message: the line is its cbData bytes less one trailing
// CR; a message without data carries no line.
bool ReadSetupInfoMessage(LPARAM lParam, std::string& line)
{
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!cds || cds->cbData == 0 || !cds->lpData)
        return false;
    line.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    // A front-end that ends its lines with CR LF sends the CR along: it goes, as it does
    // from a line of the file.
    if (line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

Stagehand::Stagehand() = default;

Stagehand::~Stagehand()
{
    // Run uses our members: the thread must be gone before they are.
    StopThread(20);
}

bool Stagehand::Fail(int code)
{
    m_nError = code;
    return false;
}

int Stagehand::RunApp(const char* commandLine)
{
    g_pStagehand = this;
    std::string line = commandLine ? commandLine : "";

    size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        LogMessage("No space in cmdline (%s)", line.c_str());
        return -1;
    }
    m_hWndForeman = HandleFromText(line.substr(0, blank));
    m_strSetupInfoPath = line.substr(blank + 1);
    LogMessage("Foreman %x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hWndForeman)));

    if (!CreateHiddenWindow())
        return -1;
    if (!StartThread()) {
        DestroyWindow(m_hWnd);
        return -1;
    }

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    LogMessage("RunApp left");
    return 0;
}

bool Stagehand::CreateHiddenWindow()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC | CS_NOCLOSE;
    wc.lpfnWndProc = &Stagehand::WndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    // A second object in the same process finds the class already there.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        LogMessage("Stagehand::CreateHiddenWindow RegisterClass failed");
        return false;
    }
    m_hWnd = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (!m_hWnd) {
        LogMessage("Stagehand::CreateHiddenWindow CreateWindow failed");
        return false;
    }
    return true;
}

LRESULT CALLBACK Stagehand::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!g_pStagehand)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return g_pStagehand->HandleMessage(hwnd, msg, wParam, lParam);
}

LRESULT Stagehand::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_COPYDATA:
        if (wParam == COPYDATA_SETUPINFO_LINE) {
            std::string line;
            if (ReadSetupInfoMessage(lParam, line))
                StoreSetupInfoLine(line);
            return 1;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool Stagehand::SendToForeman(const std::string& text)
{
    if (!m_outbox.Put(text))
        Outbox::Deliver(m_hWndForeman, text);
    return true;
}

void Stagehand::SendLogToForeman(const std::string& text)
{
    SendToForeman("Log " + text);
}

void Stagehand::OpenOutbox()
{
    // Without a sender the texts still go out, each one waited for.
    (void)m_outbox.Open(m_hWndForeman);
}

void Stagehand::CloseOutbox()
{
    m_outbox.Close();
}
