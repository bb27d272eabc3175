/*
 * Locates the test folders and offers file helpers on top of the ANSI file calls. ScratchDir picks
 * a fresh folder under the temp path, named by process id and a process-wide counter, and removes
 * it with RemoveTree on destruction. RemoveTree deletes a tree depth first and removes links
 * themselves without following them. ReadBytes and WriteBytes move a whole file to or from a
 * string.
 */
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

std::string BinDir()
{
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string dir(path, n);
    // Keeps the trailing separator so callers can append file names directly; without any
    // separator, npos+1 wraps to 0 and the result is empty.
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

std::string DeliverablesDir()
{
    char path[MAX_PATH * 4];
    const DWORD n = GetEnvironmentVariableA("KZ_DELIVERABLES", path, sizeof(path));
    // An unset, empty or over-long variable falls back to the executable's folder.
    if (n == 0 || n >= sizeof(path))
        return BinDir();
    std::string dir(path, n);
    if (dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    return dir;
}

ScratchDir::ScratchDir()
{
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // Process ids come back in a kept prefix: a folder an earlier run could not remove (a
    // Unix link inside stays) is passed over for the next name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[64];
        // The counter keeps names distinct within the process, and the trailing backslash lets
        // callers append names.
        snprintf(name, sizeof(name), "kztest_%lu_%u\\", GetCurrentProcessId(), counter++);
        m_path = std::string(temp) + name;
        // RemoveTree returns true only when nothing is left at the path, so a leftover folder is
        // cleared first; if it cannot be cleared, the next counter value is tried.
        if (RemoveTree(m_path) && CreateDirectoryA(m_path.c_str(), nullptr))
            return;
    }
}

ScratchDir::~ScratchDir()
{
    RemoveTree(m_path);
}

bool RemoveTree(const std::string& path)
{
    std::string dir = path;
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = dir + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link or junction goes, never what it points to.
                if (!RemoveDirectoryA(full.c_str()))
                    DeleteFileA(full.c_str());
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The subfolder's contents go first, and the RemoveDirectoryA at the end of that
                // call removes the subfolder itself.
                RemoveTree(full);
            } else {
                // Clearing the read-only attribute lets DeleteFileA remove such files.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
    // Success means the path no longer exists, so a path that never existed also returns true.
    return GetFileAttributesA(dir.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file, and success requires every byte to be written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    // The share flags let the file be read while another handle holds it open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char chunk[65536];
    DWORD got = 0;
    // Reads 64 KiB chunks until a read fails or returns zero bytes at end of file; once the file
    // opens, true is returned either way.
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return true;
}

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
