/*
 * Registers a game executable with Windows Game Explorer through the IGameExplorer COM object,
 * adds shortcut tasks in an application-data folder named by the game's GUID, and removes both
 * again. When the COM object cannot be created, registering and removing fall back to GUID-named
 * subkeys of GamesToFindOnWindowsUpgrade, in HKCU or HKLM by scope. A game's GUID is looked up by
 * a WMI query on its GDF binary path first, then by scanning those subkeys. The ANSI entry points
 * convert their strings and forward to the wide ones.
 */
#include "core/GameExplorer.h"

#include "core/ByteBuffer.h"
#include "core/ComInit.h"
#include "core/FileUtil.h"
#include "core/GameuxDefs.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/Registry.h"
#include "core/StringUtil.h"

#include <objidl.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wbemcli.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr const wchar_t* kUserUpgradeKey =
    L"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";
constexpr const wchar_t* kMachineUpgradeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";

HKEY ScopeRoot(int scope)
{
    // Any scope other than GIS_CURRENT_USER maps to the machine hive.
    return scope == GIS_CURRENT_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

const wchar_t* ScopeUpgradeKey(int scope)
{
    return scope == GIS_CURRENT_USER ? kUserUpgradeKey : kMachineUpgradeKey;
}

class SysString
{
public:
    // SysAllocString gives null on failure; each use checks Get() before passing the string on.
    explicit SysString(const wchar_t* text) : m_text(SysAllocString(text)) {}
    ~SysString() { SysFreeString(m_text); }
    SysString(const SysString&) = delete;
    SysString& operator=(const SysString&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

bool GuidText(const GUID& guid, std::wstring& text)
{
    wchar_t buffer[256] = {};
    // Fails only when the buffer is too small; the braced text needs 39 units.
    if (StringFromGUID2(guid, buffer, 256) == 0)
        return false;
    text = buffer;
    return true;
}

std::wstring TasksRoot(const std::wstring& base, const std::wstring& guidText)
{
    return base + L"\\Microsoft\\Windows\\GameExplorer\\" + guidText;
}

// REG_SZ with its terminating zero in the data size, as GameUX itself writes these values.
void SetTerminatedString(HKEY key, const wchar_t* name, const wchar_t* text)
{
    // L"abc" is stored as 8 bytes, three units plus the zero; the result is not checked.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

HRESULT RegisterInUpgradeKey(const wchar_t* gdfBinaryPath, const wchar_t* installFolder, int scope, GUID* guid)
{
    RegKey upgrade;
    if (!upgrade.Create(ScopeRoot(scope), ScopeUpgradeKey(scope), nullptr, KEY_WRITE))
        return E_FAIL;
    // A GUID_NULL is replaced by a fresh GUID, which goes back to the caller through guid.
    if (IsEqualGUID(*guid, GUID_NULL))
        CoCreateGuid(guid);
    std::wstring name;
    RegKey game;
    // Only the upgrade key can fail the call; if the GUID text or its subkey cannot be made, S_OK
    // still comes back with nothing stored.
    if (GuidText(*guid, name) && game.Create(upgrade.Get(), name.c_str(), nullptr, KEY_WRITE)) {
        SetTerminatedString(game.Get(), L"GDFBinaryPath", gdfBinaryPath);
        SetTerminatedString(game.Get(), L"GameInstallPath", installFolder);
    }
    return S_OK;
}

// The WQL lookup; false when WMI has no Games namespace (as under Wine) or no match.
bool FindInWmi(const wchar_t* gdfBinaryPath, GUID* out)
{
    // A quote would end the string literal and change the query: such a path is not asked.
    if (wcschr(gdfBinaryPath, L'"'))
        return false;
    ComInit com;
    ComRef<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.PutVoid())))
        return false;
    SysString space(L"\\\\.\\root\\cimv2\\Applications\\Games");
    ComRef<IWbemServices> services;
    if (!space.Get() ||
        FAILED(locator->ConnectServer(space.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put())) ||
        !services)
        return false;
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    std::wstring doubled;
    // WQL string literals take a backslash as an escape, so each one is doubled: C:\G\a.gdf
    // becomes C:\\G\\a.gdf.
    for (const wchar_t* p = gdfBinaryPath; *p; ++p) {
        doubled += *p;
        if (*p == L'\\')
            doubled += L'\\';
    }
    SysString language(L"WQL");
    SysString query((L"SELECT * FROM GAME WHERE GDFBinaryPath = \"" + doubled + L"\"").c_str());
    ComRef<IEnumWbemClassObject> games;
    if (!language.Get() || !query.Get() ||
        FAILED(services->ExecQuery(language.Get(), query.Get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                   nullptr, games.Put())) ||
        !games)
        return false;
    ComRef<IWbemClassObject> game;
    ULONG count = 0;
    // Waits up to 5000 ms for one object; a timeout or no match leaves count at 0 and gives false.
    if (FAILED(games->Next(5000, 1, game.Put(), &count)) || count != 1 || !game)
        return false;
    VARIANT id;
    VariantInit(&id);
    bool found = false;
    // found needs only a string InstanceID, parsed or not; out may be null to test for presence.
    if (SUCCEEDED(game->Get(L"InstanceID", 0, &id, nullptr, nullptr)) && id.vt == VT_BSTR && id.bstrVal) {
        found = true;
        if (out)
            (void)ParseGuid(id.bstrVal, out);
    }
    VariantClear(&id);
    return found;
}

} // namespace

bool GameGuidFromText(const std::string& text, GUID& guid)
{
    ByteBuffer bytes;
    // Braces and dashes are dropped and the rest is read as hex, which must come to exactly 16
    // bytes.
    if (!bytes.AppendHex(RemoveChars(text, "{-}")) || bytes.Size() != 16)
        return false;
    // Bytes 0-3 fill Data1, 4-5 Data2, 6-7 Data3 and 8-15 Data4, each multi-byte field in whatever
    // order ByteBuffer's readers use.
    guid.Data1 = bytes.U32At(0);
    guid.Data2 = bytes.U16At(4);
    guid.Data3 = bytes.U16At(6);
    for (unsigned i = 0; i < 8; ++i)
        guid.Data4[i] = bytes.ByteAt(8 + i);
    return true;
}

HRESULT ParseGuid(const wchar_t* text, GUID* out)
{
    if (!out)
        return E_INVALIDARG;
    unsigned long data1 = 0;
    unsigned data2 = 0, data3 = 0, b[8] = {};
    const int fields = text ? swscanf(text, L"{%8lX-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}", &data1, &data2, &data3, &b[0],
                                      &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7])
                            : 0;
    // All 11 conversions must succeed, and a null text counts as none; on a shortfall out is set
    // to GUID_NULL.
    if (fields != 11) {
        *out = GUID_NULL;
        return E_FAIL;
    }
    out->Data1 = static_cast<unsigned long>(data1);
    out->Data2 = static_cast<unsigned short>(data2);
    out->Data3 = static_cast<unsigned short>(data3);
    for (int i = 0; i < 8; ++i)
        out->Data4[i] = static_cast<unsigned char>(b[i]);
    return S_OK;
}

bool RegisterGameWithGameExplorer(const std::string& executable, const std::string& parameters, bool perUser,
                                  GUID& guid)
{
    const std::string folder = GetDirectoryPart(executable, "\\/");
    const int scope = perUser ? GIS_CURRENT_USER : GIS_ALL_USERS;
    // The upgrade-key fallback also returns S_OK, so the play task is created in that case too.
    if (FAILED(AddToGameExplorerA(executable.c_str(), folder.c_str(), scope, &guid))) {
        LogMessage("AddToGameExplorerA failed");
        return false;
    }
    if (FAILED(CreateTaskA(scope, guid, false, 0, "Play Game", executable.c_str(), parameters.c_str()))) {
        LogMessage("CreateTaskA failed");
        return false;
    }
    return true;
}

HRESULT AddToGameExplorerA(const char* gdfBinaryPath, const char* installFolder, int scope, GUID* guid)
{
    if (!gdfBinaryPath || !installFolder)
        return AddToGameExplorerW(nullptr, nullptr, scope, guid);
    // The converted temporaries live until the call returns; nulls are forwarded so the wide
    // function reports them.
    return AddToGameExplorerW(AnsiToWide(gdfBinaryPath).c_str(), AnsiToWide(installFolder).c_str(), scope, guid);
}

HRESULT AddToGameExplorerW(const wchar_t* gdfBinaryPath, const wchar_t* installFolder, int scope, GUID* guid)
{
    if (!gdfBinaryPath || !installFolder || !guid) {
        LogMessage("AddToGameExplorerW invalid arg");
        return E_INVALIDARG;
    }
    SysString path(gdfBinaryPath);
    SysString folder(installFolder);
    if (!path.Get() || !folder.Get()) {
        LogMessage("AddToGameExplorerW E_OUTOFMEMORY");
        return E_OUTOFMEMORY;
    }
    ComInit com;
    ComRef<IGameExplorer> explorer;
    HRESULT result =
        CoCreateInstance(kClsidGameExplorer, nullptr, CLSCTX_INPROC_SERVER, kIidGameExplorer, explorer.PutVoid());
    if (FAILED(result) || !explorer) {
        LogMessage("AddToGameExplorerW no game explorer found");
        // CoCreateInstance may succeed without a pointer, which is reported as E_NOINTERFACE; a
        // working fallback turns either error into S_OK.
        const HRESULT created = FAILED(result) ? result : E_NOINTERFACE;
        return FAILED(RegisterInUpgradeKey(gdfBinaryPath, installFolder, scope, guid)) ? created : S_OK;
    }
    BOOL hasAccess = FALSE;
    result = explorer->VerifyAccess(path.Get(), &hasAccess);
    if (FAILED(result) || !hasAccess) {
        LogMessage("AddToGameExplorerW have no access");
        // A check that answers "no access" is no success for the caller.
        return FAILED(result) ? result : E_ACCESSDENIED;
    }
    result = explorer->AddGame(path.Get(), folder.Get(), static_cast<GAME_INSTALL_SCOPE>(scope), guid);
    // On failure the GUID on record for this binary is looked up into guid, yet AddGame's failure
    // code is still returned.
    if (FAILED(result)) {
        LogMessage("addgame failed (%X)", static_cast<unsigned>(result));
        (void)FindGameInstanceGuid(gdfBinaryPath, guid);
    }
    return result;
}

HRESULT CreateTaskA(int scope, const GUID& guid, bool supportTask, int index, const char* taskName, const char* target,
                    const char* arguments)
{
    if (!taskName || !target)
        return E_INVALIDARG;
    // Held in a named string so its pointer outlives the call; a null stays null instead of
    // becoming empty.
    const std::wstring wideArguments = arguments ? AnsiToWide(arguments) : std::wstring();
    return CreateTaskW(scope, guid, supportTask, index, AnsiToWide(taskName).c_str(), AnsiToWide(target).c_str(),
                       arguments ? wideArguments.c_str() : nullptr);
}

HRESULT CreateTaskW(int scope, const GUID& guid, bool supportTask, int index, const wchar_t* taskName,
                    const wchar_t* target, const wchar_t* arguments)
{
    if (!taskName || !target)
        return E_INVALIDARG;
    // Per-user tasks go under local application data, all-users tasks under common application
    // data.
    const std::wstring base =
        GetSpecialFolderPath(scope == GIS_CURRENT_USER ? CSIDL_LOCAL_APPDATA : CSIDL_COMMON_APPDATA);
    std::wstring guidText;
    // Without its application-data folder the task would land in the drive's root.
    if (base.empty() || !GuidText(guid, guidText))
        return E_FAIL;
    // Index 0 as a play task gives ...\GameExplorer\{guid}\PlayTasks\0 and the link
    // ...\PlayTasks\0\Play Game.lnk. The folder result is not checked; the Save result is what
    // comes back.
    const std::wstring folder =
        TasksRoot(base, guidText) + (supportTask ? L"\\SupportTasks\\" : L"\\PlayTasks\\") + Int64ToStringW(index);
    (void)Win::Util::CreateSubDir(folder, L"\\/");
    return CreateShellLink(target, arguments, (folder + L"\\" + taskName + L".lnk").c_str());
}

HRESULT CreateShellLink(const wchar_t* target, const wchar_t* arguments, const wchar_t* linkPath)
{
    if (!target || !linkPath)
        return E_INVALIDARG;
    ComInit com;
    ComRef<IShellLinkW> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    if (FAILED(result))
        return result;
    // The SetPath and SetArguments results are not checked.
    link->SetPath(target);
    if (arguments)
        link->SetArguments(arguments);
    wchar_t full[512] = {};
    wchar_t* filePart = nullptr;
    // The working folder is the full path up to its file part, backslash kept: C:\Games\x.exe
    // gives C:\Games\. A result of 0 or of 512 units or more leaves it empty; with no file part
    // the whole path is used.
    const DWORD length = GetFullPathNameW(target, 512, full, &filePart);
    std::wstring folder;
    if (length > 0 && length < 512)
        folder.assign(full, filePart ? static_cast<size_t>(filePart - full) : length);
    link->SetWorkingDirectory(folder.c_str());
    ComRef<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, file.PutVoid());
    if (FAILED(result))
        return result;
    return file->Save(linkPath, TRUE);
}

std::wstring GetSpecialFolderPath(int csidl)
{
    LPITEMIDLIST items = nullptr;
    // The item list belongs to the shell allocator, so it is freed through SHGetMalloc's IMalloc
    // whether or not the path came out.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || !items)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(items, path) != FALSE;
    ComRef<IMalloc> allocator;
    if (SUCCEEDED(SHGetMalloc(allocator.Put())) && allocator)
        allocator->Free(items);
    return ok ? std::wstring(path) : std::wstring();
}

bool UnregisterGame(const GUID& guid)
{
    // Both steps always run; true only when both succeed.
    const HRESULT tasks = RemoveGameTasks(guid);
    const HRESULT entry = RemoveGameExplorerEntry(&guid);
    return SUCCEEDED(tasks) && SUCCEEDED(entry);
}

HRESULT RemoveGameTasks(const GUID& guid)
{
    std::wstring guidText;
    if (!GuidText(guid, guidText))
        return E_FAIL;
    // Both task folders are tried whatever scope the game used; a missing application-data folder
    // is skipped.
    for (int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA}) {
        const std::wstring base = GetSpecialFolderPath(csidl);
        if (base.empty())
            continue;
        std::wstring from = TasksRoot(base, guidText);
        from += L'\0'; // the list ends with two zero units
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
        // No dialogs are shown and the result is ignored, so a folder that never existed does not
        // fail the call.
        SHFileOperationW(&operation);
    }
    return S_OK;
}

HRESULT RemoveGameExplorerEntry(const GUID* guid)
{
    ComInit com;
    ComRef<IGameExplorer> explorer;
    const HRESULT created =
        CoCreateInstance(kClsidGameExplorer, nullptr, CLSCTX_INPROC_SERVER, kIidGameExplorer, explorer.PutVoid());
    if (SUCCEEDED(created) && explorer)
        return guid ? explorer->RemoveGame(*guid) : E_INVALIDARG;
    std::wstring guidText;
    // A null GUID returns the creation error, or E_INVALIDARG if creation succeeded without a
    // pointer.
    if (!guid || !GuidText(*guid, guidText))
        return FAILED(created) ? created : E_INVALIDARG;
    // The subkey goes under both hives, and neither result is checked.
    DeleteKeyTree(HKEY_CURRENT_USER, (std::wstring(kUserUpgradeKey) + L"\\" + guidText).c_str());
    DeleteKeyTree(HKEY_LOCAL_MACHINE, (std::wstring(kMachineUpgradeKey) + L"\\" + guidText).c_str());
    return S_OK;
}

HRESULT FindGameInstanceGuid(const wchar_t* gdfBinaryPath, GUID* out)
{
    if (!gdfBinaryPath)
        return E_INVALIDARG;
    bool found = FindInWmi(gdfBinaryPath, out);
    // The registry is read only when WMI found nothing, HKCU before HKLM, stopping at the first
    // hive with a match.
    for (int scope : {GIS_CURRENT_USER, GIS_ALL_USERS}) {
        if (found)
            break;
        RegKey upgrade;
        if (upgrade.Create(ScopeRoot(scope), ScopeUpgradeKey(scope), nullptr, KEY_READ))
            found = FindGuidInUpgradeKey(upgrade.Get(), gdfBinaryPath, out);
    }
    return found ? S_OK : E_FAIL;
}

bool FindGuidInUpgradeKey(HKEY key, const wchar_t* gdfBinaryPath, GUID* out)
{
    // Walks the subkeys by index until enumeration fails, running out of keys included, so no
    // match gives false.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        RegKey game;
        if (!game.Open(key, name, KEY_READ))
            continue;
        // One unit more than the read may fill: a stored path need not end with a zero.
        wchar_t stored[261] = {};
        DWORD size = 520;
        // The comparison is exact and case-sensitive: c:\games and C:\Games differ.
        if (RegQueryValueExW(game.Get(), L"GDFBinaryPath", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size) ==
                ERROR_SUCCESS &&
            wcscmp(stored, gdfBinaryPath) == 0) {
            // The subkey name is parsed as the GUID; true does not depend on it parsing.
            if (out)
                (void)ParseGuid(name, out);
            return true;
        }
    }
}

int DeleteKeyTree(HKEY root, const wchar_t* path)
{
    if (!path)
        return 0;
    // A writable copy that the recursion extends with each child's name and trims again.
    std::wstring buffer(path);
    return DeleteKeyTreeRecursive(root, buffer);
}

int DeleteKeyTreeRecursive(HKEY root, std::wstring& path)
{
    // A key without subkeys goes at once; a key that is not there counts as deleted.
    if (RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS)
        return 1;
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
        return 1;
    if (status != ERROR_SUCCESS) {
        // Any other open error is reported on stdout and stops this branch.
        std::fputs("Error opening key.\n", stdout);
        return 0;
    }
    RegKey key(opened);
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    const size_t base = path.size();
    // Index 0 each time, because a deletion shifts the remaining subkeys down. The loop ends when
    // none remain or a child fails.
    for (;;) {
        wchar_t name[260] = {};
        DWORD length = 260;
        if (RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        path.resize(base);
        path += name;
        if (!DeleteKeyTreeRecursive(root, path))
            break;
    }
    // Drops the trailing separator, whether added or passed in; the handle is closed before the
    // key's own delete, which fails and returns 0 while a child is left.
    path.resize(base - 1);
    key.Close();
    return RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS;
}
