#pragma once
// Reading back what an install left in the system, independently of the code under test:
// files, registry values, shell links.

#include "tests/support/ShellProbe.h"
#include "tests/support/TestPaths.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline std::string FileBytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadBytes(path, bytes)) << path;
    return bytes;
}

struct RegValue
{
    DWORD type = 0;
    std::string data; // the stored bytes
    bool operator==(const RegValue& other) const { return type == other.type && data == other.data; }
};

inline std::ostream& operator<<(std::ostream& os, const RegValue& v)
{
    return os << "{type " << v.type << ", \"" << v.data << "\"}";
}

// Every value of the key by name; empty when the key is missing. `view` may name a registry
// view (KEY_WOW64_32KEY, KEY_WOW64_64KEY); 0 reads the caller's own.
inline std::map<std::string, RegValue> RegValues(HKEY root, const std::string& subkey, REGSAM view = 0)
{
    std::map<std::string, RegValue> values;
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameSize = sizeof(name);
        BYTE data[4096];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        std::string bytes(reinterpret_cast<char*>(data), dataSize);
        // Windows adds the terminator that a writer left out of the size when one follows.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        values[std::string(name, nameSize)] = {type, bytes};
    }
    RegCloseKey(key);
    return values;
}

// The registry view a program's HKLM\SOFTWARE keys land in, from the machine field of its
// PE header: a 32-bit program on 64-bit Windows is redirected to the 32-bit view
// (WOW6432Node), a 64-bit one writes the 64-bit view.
inline REGSAM RegistryViewOf(const std::string& exe)
{
    std::string bytes;
    if (!ReadBytes(exe, bytes) || bytes.size() < 0x40)
        return 0;
    uint32_t peOffset = 0;
    memcpy(&peOffset, bytes.data() + 0x3C, sizeof(peOffset));
    uint16_t machine = 0;
    if (bytes.size() < size_t{peOffset} + 6 || bytes.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0)
        return 0;
    memcpy(&machine, bytes.data() + peOffset + 4, sizeof(machine));
    return machine == IMAGE_FILE_MACHINE_I386 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

inline REGSAM OtherRegistryView(REGSAM view)
{
    return view == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

inline void RegRemoveTree(HKEY root, const std::string& subkey)
{
    RegDeleteTreeA(root, subkey.c_str());
    RegDeleteKeyA(root, subkey.c_str());
}

inline std::string UninstallKey(const std::string& name)
{
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

// Where a maker's folder reference counts are kept.
inline std::string CountKey(const std::string& company)
{
    return "Software\\" + company + "Setup";
}

// Everything below a folder given with its trailing backslash, depth first, relative to it:
// files as "f name", folders as "d name\".
inline std::vector<std::string> TreeBelow(const std::string& folder, const std::string& prefix = "")
{
    std::vector<std::string> entries;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            entries.push_back("d " + prefix + name + "\\");
            for (const std::string& below : TreeBelow(folder + name + "\\", prefix + name + "\\"))
                entries.push_back(below);
        } else {
            entries.push_back("f " + prefix + name);
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return entries;
}

// The Programs folder of the shell as the registry names it, with a trailing backslash.
inline std::string ProgramsFolder(bool allUsers)
{
    char text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    RegGetValueA(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 allUsers ? "Common Programs" : "Programs", RRF_RT_REG_SZ, nullptr, text, &size);
    std::string folder = text;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

inline std::string IniValue(const std::string& file, const std::string& section, const std::string& key)
{
    char text[1024] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", text, sizeof(text), file.c_str());
    return text;
}
