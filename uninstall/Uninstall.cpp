/*
 * CUninstall holds the uninstaller's state: the text script run in Lua, the Windows and
 * destination folders, and the lines of deinst.log. InitInstance starts Lua and runs the language
 * script, finds the Windows folder, derives the destination from the program's path, and reads the
 * record last. GetText looks texts up in the script and expands placeholders such as <AN> from
 * that state.
 */
#include "uninstall/Uninstall.h"

#include "core/Log.h"
#include "core/PathUtil.h"

#include <cctype>
#include <cstring>

CUninstall* g_pApp = nullptr;

bool DestinationFromModulePath(const char* path, DWORD length, DWORD bufferSize, std::string& destination)
{
    // A path that fills the buffer may have been cut: better no folder than a wrong one.
    if (length == 0 || length >= bufferSize)
        return false;
    const size_t nameLength = strlen(kUninstallerName);
    // The last strlen(kUninstallerName) characters are cut off whatever they are: a 30-character
    // path and a 12-character name leave the first 18. A path no longer than the name gives an
    // empty folder and still succeeds.
    destination = length > nameLength ? std::string(path, length - nameLength) : std::string();
    return true;
}

CUninstall::CUninstall()
    : m_hWndMain(nullptr), m_hWndPage(nullptr), m_hInstance(nullptr), m_nPage(0), m_bTimerArmed(false),
      m_bShowCaption(true), m_pLua(nullptr), m_bRemovalSucceeded(true), m_bProgressTick(false)
{
    // The destructor clears g_pApp only while it still points at this object.
    g_pApp = this;
}

CUninstall::~CUninstall()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

bool CUninstall::InitInstance()
{
    m_pLua = Lua4::Open(0);
    if (!LoadText()) {
        MessageBoxA(m_hWndMain, "Failed to load \"TEXTE\" from ressources.\n", "Error!", MB_OK);
        return false;
    }

    char folder[MAX_PATH] = {};
    const UINT folderLength = GetWindowsDirectoryA(folder, MAX_PATH);
    // Zero is failure, and a value above MAX_PATH is the buffer size the path would have needed.
    if (folderLength == 0 || folderLength > MAX_PATH) {
        LogMessage("CUninstall::InitInstance  GetWindowsDirectory failed");
        return false;
    }
    m_strWindowsDir = AddTrailingSeparator(folder, "\\/");

    char modulePath[MAX_PATH] = {};
    const DWORD pathLength = GetModuleFileNameA(m_hInstance, modulePath, MAX_PATH);
    if (!DestinationFromModulePath(modulePath, pathLength, MAX_PATH, m_strDestination)) {
        LogMessage("CUninstall::InitInstance  GetModuleFileName failed");
        return false;
    }

    // The record is read last so that the error texts can already expand <DP> and the other
    // placeholders.
    if (!ReadRecord()) {
        const std::string text = GetText("ErrorMissingLog");
        const std::string caption = GetText("ErrorTitle");
        MessageBoxA(m_hWndMain, text.c_str(), caption.c_str(), MB_OK);
        return false;
    }
    m_nPage = 0;
    return true;
}

bool CUninstall::ReadRecord()
{
    const std::string path = m_strDestination + "deinst.log";
    if (!m_fileDeinstLog.Open(path.c_str(), StreamMode::Read))
        return false;
    std::string line;
    while (m_fileDeinstLog.ReadLine(line)) {
        m_listLines.push_back(line);
        const std::string code = line.substr(0, 2);
        if (code == "PN") {
            // The value starts after the two-letter code and one separator character; a later PN
            // or CN line replaces an earlier one.
            m_strAppName = line.size() >= 4 ? line.substr(3) : std::string();
            if (m_hWndMain)
                InvalidateRect(m_hWndMain, nullptr, TRUE);
        } else if (code == "CN") {
            m_strCompany = line.size() >= 4 ? line.substr(3) : std::string();
        }
    }
    m_fileDeinstLog.Close();
    return true;
}

void CUninstall::ExitInstance()
{
    if (m_fileDeinstLog.IsGood())
        m_fileDeinstLog.Close();
    if (m_pLua)
        Lua4::Close(m_pLua);
    m_pLua = nullptr;
}

bool CUninstall::LoadText()
{
    // German user languages get TEXTE_DE, every other language TEXTE_ENG.
    const char* name = PRIMARYLANGID(GetUserDefaultLangID()) == LANG_GERMAN ? "TEXTE_DE" : "TEXTE_ENG";
    HMODULE module = m_hInstance ? m_hInstance : GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, name, "TEMPLATE");
    if (!info) {
        LogMessage("CUninstall::LoadText  \"TEXTE\" (TEMPLATE) not found");
        return false;
    }
    HGLOBAL resource = LoadResource(module, info);
    const char* bytes = resource ? static_cast<const char*>(LockResource(resource)) : nullptr;
    if (!bytes) {
        LogMessage("CUninstall::LoadText  Failed to load script.");
        return false;
    }
    // Copied with the exact resource size rather than relying on a terminating zero; the copy lets
    // the resource be freed before the script runs.
    const std::string script(bytes, SizeofResource(module, info));
    FreeResource(resource);
    if (!m_pLua)
        m_pLua = Lua4::Open(0);
    // A broken script only leaves keys undefined; they then read as "Invalid Text-Key!".
    Lua4::DoString(m_pLua, script.c_str());
    return true;
}

std::string CUninstall::GetText(const char* key)
{
    static const char* const kInvalid = "Invalid Text-Key!\n";
    if (!m_pLua)
        return kInvalid;
    Lua4::GetGlobal(m_pLua, key);
    std::string text;
    // A nil global, or a value lua_tostring cannot convert, gives the invalid-key text.
    const char* value = Lua4::IsNil(m_pLua, -1) ? nullptr : Lua4::ToString(m_pLua, -1);
    text = value ? ExpandPlaceholders(value) : kInvalid;
    // SetTop(-2) pops only the value pushed by GetGlobal, leaving the stack as before.
    Lua4::SetTop(m_pLua, -2);
    return text;
}

std::string CUninstall::ExpandPlaceholders(const std::string& text) const
{
    std::string result;
    std::string tag;
    bool inTag = false;
    for (char c : text) {
        // A '<' always starts a new tag and discards any open one; unknown tags vanish and text
        // after an unclosed '<' is dropped. With the name Foo, "<AN> Uninstall" becomes "Foo
        // Uninstall".
        if (c == '<') {
            inTag = true;
            tag.clear();
        } else if (inTag && c == '>') {
            inTag = false;
            if (tag == "AN")
                result += m_strAppName;
            else if (tag == "DP")
                result += m_strDestination;
            else if (tag == "DD") {
                if (!m_strDestination.empty())
                    result += static_cast<char>(toupper(static_cast<unsigned char>(m_strDestination[0])));
            } else if (tag == "WP")
                result += m_strWindowsDir;
        } else if (inTag)
            tag += c;
        else
            result += c;
    }
    return result;
}

LRESULT CUninstall::MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        HICON icon = LoadIconA(m_hInstance, MAKEINTRESOURCEA(kIconApp));
        SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        break;
    }
    case WM_PAINT: {
        KZ::PaintScope paint(hwnd);
        const HDC dc = paint.Get();
        RECT client{};
        GetClientRect(hwnd, &client);
        const int height = client.bottom > 0 ? client.bottom : 1;
        for (int row = 0; row < client.bottom; ++row) {
            // Blue fades from 255 at the top toward 0: with height 200, row 100 gets 255 - 127 =
            // 128. The divisor is kept at least 1 for an empty client.
            const KZ::GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0, 0, 255 - (255 * row / height))));
            RECT line{0, row, client.right, row + 1};
            FillRect(dc, &line, brush.Get());
        }
        const KZ::GdiObject<HFONT> font(CreateFontA(50, 30, 0, 0, 900, TRUE, FALSE, FALSE, DEFAULT_CHARSET,
                                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                    DEFAULT_PITCH, "Arial"));
        const KZ::Selection intoFont(dc, font.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(20, 20, 20));
        // The name is drawn dark at 25,25 and then white at 20,20, giving a shadow below and to
        // the right.
        TextOutA(dc, 25, 25, m_strAppName.c_str(), static_cast<int>(m_strAppName.size()));
        SetTextColor(dc, RGB(255, 255, 255));
        TextOutA(dc, 20, 20, m_strAppName.c_str(), static_cast<int>(m_strAppName.size()));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        ExitInstance();
        PostQuitMessage(0);
        break;
    case WM_ERASEBKGND:
        // No erase is needed because WM_PAINT fills every row of the client.
        return 1;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
