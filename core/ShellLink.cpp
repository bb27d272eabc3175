/*
 * Looks up shell folders in the Shell Folders registry values and writes .lnk shortcuts there
 * through the shell's ShellLink COM object, saved through IPersistFile. The Programs and Desktop
 * helpers look up their folder and hand it to CreateShortcut, which sets target, working folder,
 * arguments and icon before saving.
 */
#include "core/ShellLink.h"

#include "core/ComInit.h"
#include "core/Registry.h"
#include "core/StringUtil.h"

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

namespace {

constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// One character is kept back for the terminator.
constexpr size_t kMaxPathChars = MAX_PATH - 1;
constexpr size_t kMaxTargetChars = 1023;

// Removes at least one character, then up to the last backslash, which stays.
std::string TargetFolder(const std::string& target)
{
    if (target.size() < 2)
        return std::string();
    // The search starts one before the end, so a trailing backslash is skipped: both
    // "C:\Game\run.exe" and "C:\Game\sub\" give "C:\Game\"; text without an earlier backslash
    // gives empty.
    const size_t last = target.rfind('\\', target.size() - 2);
    return last == std::string::npos ? std::string() : target.substr(0, last + 1);
}

} // namespace

std::string GetShellFolder(const char* valueName, bool perUser)
{
    // The all-users values live under HKLM with the "Common " prefix, as in "Common Programs".
    const std::string name = perUser ? std::string(valueName) : std::string("Common ") + valueName;
    char value[kRegTextBufferSize];
    if (!RegReadString(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, kShellFoldersKey, name.c_str(), value))
        return std::string();
    return value;
}

std::string GetWindowsSetting(const char* valueName)
{
    char value[kRegTextBufferSize];
    if (!RegReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", valueName, value))
        return std::string();
    std::string text(value);
    if (!text.empty() && text.back() != '\\')
        text += '\\';
    return text;
}

std::string GetProgramsFolder(bool perUser)
{
    return GetShellFolder("Programs", perUser);
}

bool CreateProgramGroupFolder(const char* groupName, bool perUser)
{
    const std::string path = GetProgramsFolder(perUser) + "\\" + groupName;
    if (path.size() > kMaxPathChars)
        return false;
    // Changing into the folder doubles as the existence test, and on success it stays the current
    // folder.
    if (SetCurrentDirectoryA(path.c_str()))
        return true;
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool CreateShortcut(const char* folder, const char* linkName, const char* target, const char* iconPath, int iconIndex,
                    const char* arguments)
{
    if (!folder || !linkName || !target || std::strlen(target) > kMaxTargetChars)
        return false;
    // COM stays initialised for this whole scope; both interface pointers are declared after it,
    // so they are released first.
    ComInit com;
    if (!com.Usable())
        return false;
    ComRef<IShellLinkA> link;
    ComRef<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.PutVoid())))
        return false;
    link->SetPath(target);
    link->SetWorkingDirectory(TargetFolder(target).c_str());
    if (arguments)
        link->SetArguments(arguments);
    if (iconPath)
        link->SetIconLocation(iconPath, iconIndex);

    std::string path(folder);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += std::string(linkName) + ".lnk";
    // Deleting first makes Save write a fresh file; a failed delete, as when no file exists, is
    // ignored.
    DeleteFileA(path.c_str());
    // Through the ANSI code page, so the file lands where the narrow calls will look for it.
    return SUCCEEDED(file->Save(AnsiToWide(path).c_str(), FALSE));
}

bool CreateProgramsShortcut(const char* linkName, const char* target, const char* arguments, const char* iconPath,
                            int iconIndex, bool perUser)
{
    const std::string folder = GetShellFolder("Programs", perUser);
    // An empty folder is refused, so the link is never written relative to the current folder.
    return !folder.empty() && CreateShortcut(folder.c_str(), linkName, target, iconPath, iconIndex, arguments);
}

bool CreateDesktopShortcut(const char* linkName, const char* target, const char* iconPath, int iconIndex, bool perUser)
{
    const std::string folder = GetShellFolder("Desktop", perUser);
    return !folder.empty() && CreateShortcut(folder.c_str(), linkName, target, iconPath, iconIndex, nullptr);
}
