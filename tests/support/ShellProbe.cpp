/*
 * Reads shell links back through the shell-link COM object, checks registry keys, and adds a
 * protocol handler key when it is missing. Each LoadLink call initializes COM on the calling
 * thread and uninitializes it before returning, so callers need no COM set-up of their own.
 */
#include "tests/support/ShellProbe.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cwchar>

bool RegKeyExists(HKEY root, const std::string& subkey, REGSAM view)
{
    HKEY key = nullptr;
    // The view flag is added to KEY_READ; a view of 0 keeps the caller's own registry view.
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool GameUxHasGame(const GUID& instance)
{
    wchar_t guid[64] = {};
    StringFromGUID2(instance, guid, 64);
    // Narrowed by copying each wide character.
    const std::string text(guid, guid + wcslen(guid)); // a GUID's text is ASCII
    return RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\GameUX\\Games\\" + text,
                        KEY_WOW64_64KEY);
}

LoadedLink LoadLink(const std::string& file)
{
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH * 2);
    return LoadLink(std::wstring(wide));
}

LoadedLink LoadLink(const std::wstring& file)
{
    LoadedLink result;
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* persist = nullptr;
    // The three calls are chained, so a failure at any point leaves loaded false and every string
    // empty; any interface already obtained is released below.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        result.loaded = true;
        char text[1024] = {};
        // SLGP_RAWPATH asks for the path as stored. The buffer is cleared between getters, so a
        // getter that fails leaves an empty field rather than the previous one's text.
        link->GetPath(text, sizeof(text), nullptr, SLGP_RAWPATH);
        result.target = text;
        text[0] = '\0';
        link->GetArguments(text, sizeof(text));
        result.arguments = text;
        text[0] = '\0';
        link->GetWorkingDirectory(text, sizeof(text));
        result.folder = text;
        text[0] = '\0';
        link->GetIconLocation(text, sizeof(text), &result.iconIndex);
        result.icon = text;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return result;
}

void EnsureResProtocolHandler()
{
    HKEY handler = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "PROTOCOLS\\Handler\\res", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handler,
                        &disposition) != ERROR_SUCCESS)
        return;
    const char clsid[] = "{3050F3BC-98B5-11CF-BB82-00AA00BDCE0B}";
    // The CLSID value is written only when this call created the key, so an existing key's value
    // stays as it is; sizeof counts the terminating zero.
    if (disposition == REG_CREATED_NEW_KEY)
        RegSetValueExA(handler, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof(clsid));
    RegCloseKey(handler);
}
