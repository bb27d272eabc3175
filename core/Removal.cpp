#include "core/Removal.h"

#include "core/Registry.h"

#include <windows.h>

namespace {
// The entry's subkey text has a 500-byte buffer in the removal record's contract.
constexpr size_t kUninstallSubkeyMax = 499;
constexpr UINT kMessageTimeoutMs = 5000;
} // namespace

bool RegistryRemoveUnInstall(const std::string& keyName)
{
    const std::string subkey = "Uninstall\\" + keyName;
    if (keyName.empty() || subkey.size() > kUninstallSubkeyMax)
        return false;
    RegKey parent;
    if (!parent.Open(HKEY_LOCAL_MACHINE, kUninstallParentKey, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE))
        return false;
    RegKey entry;
    if (!entry.Create(parent.Get(), subkey.c_str()))
        return false;
    entry.Close();
    RegDeleteKeyA(parent.Get(), subkey.c_str());
    return true;
}

bool ResetScreenSaver()
{
    HWND dialog = FindWindowA(nullptr, "Eigenschaften von Anzeige");
    if (!dialog)
        dialog = FindWindowA(nullptr, "Display Properties");
    // A hung display dialog must not hang the uninstaller with it.
    if (dialog) {
        DWORD_PTR closed = 0;
        SendMessageTimeoutA(dialog, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &closed);
    }
    const UINT update = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;
    if (!SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, update) ||
        !WritePrivateProfileStringA("windows", "ScreenSaverActive", "", "win.ini") ||
        !WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", "", "system.ini") ||
        !SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, update))
        return false;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
    return true;
}

bool ParseINIEntry(const std::string& entry, std::string& file, std::string& section, std::string& key)
{
    std::string* const fields[3] = {&file, &section, &key};
    size_t count = 0;
    size_t start = 0;
    for (size_t i = 0; i < entry.size() && count < 3; ++i) {
        if (entry[i] == '[')
            start = i + 1;
        else if (entry[i] == ']')
            *fields[count++] = entry.substr(start, i - start);
    }
    return count == 3 && file.size() <= kIniFieldMax && section.size() <= kIniFieldMax && key.size() <= kIniFieldMax;
}

bool RemoveINIEntry(const std::string& entry, bool flushProfileCache)
{
    std::string file, section, key;
    if (!ParseINIEntry(entry, file, section, key))
        return false;
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str()))
        return false;
    // Wine hands back the default text for a section whose keys are all gone, so the
    // default is empty: no key name is empty, and 0 means no key is left either way.
    char keys[MAX_PATH] = {};
    if (GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof(keys), file.c_str()) == 0 &&
        !WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str()))
        return false;
    if (flushProfileCache)
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    return true;
}
