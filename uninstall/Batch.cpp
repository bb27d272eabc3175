#include "core/Log.h"
#include "core/Registry.h"
#include "core/RemovalRecord.h"
#include "uninstall/Uninstall.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// cmd expands %...% even inside double quotes.
std::string EscapePercent(const std::string& path)
{
    std::string escaped;
    for (char c : path) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

size_t Depth(const std::string& folder)
{
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/'))
        trimmed.pop_back();
    return static_cast<size_t>(
        std::count_if(trimmed.begin(), trimmed.end(), [](char c) { return c == '\\' || c == '/'; }));
}

std::string ShortPath(const std::string& folder)
{
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(folder.c_str(), shortPath, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(shortPath, length) : folder;
}

bool WriteAll(HANDLE file, const std::string& text)
{
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

bool HoldsExactly(HANDLE file, const std::string& text)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(text.size()))
        return false;
    std::string bytes(text.size(), '\0');
    DWORD got = 0;
    return ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size() &&
           bytes == text;
}

// One batch line: a command and a quoted path. Lines that would not fit the 520-byte line
// of the batch format are refused rather than cut.
bool FormatLine(const char* command, const std::string& path, bool lineEnd, std::string& line)
{
    line = std::string(command) + " \"" + EscapePercent(path) + "\"" + (lineEnd ? "\r\n" : "");
    return line.size() < 520;
}
} // namespace

bool CUninstall::ReleasePathReference(const std::string& folder)
{
    // True when the count is gone: then the folder may be removed.
    return DecrementUsageCount((m_strCompany + "Setup").c_str(), ("PathReference" + folder).c_str(), false);
}

bool CUninstall::WriteSelfDeleteBatch()
{
    char tempFolder[520] = {};
    const DWORD folderLength = GetTempPathA(sizeof(tempFolder), tempFolder);
    if (folderLength == 0 || folderLength >= sizeof(tempFolder))
        return false;
    char tempName[MAX_PATH] = {};
    if (!GetTempFileNameA(tempFolder, "kzuninst", 0, tempName))
        return false;
    m_strBatchPath = std::string(tempName) + ".bat";
    LogMessage("Batch %s", m_strBatchPath.c_str());

    // Exclusive and locked against writers until it runs: nobody swaps the elevated batch.
    m_hBatchFile.Reset(); // an earlier batch goes before the new one is made
    m_hBatchFile.Reset(CreateFileA(m_strBatchPath.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_hBatchFile.IsValid()) {
        LogMessage("CUninstall::WriteSelfDeleteBatch  Failed to create %s (%lx)", m_strBatchPath.c_str(),
                   GetLastError());
        return false;
    }

    std::string text = "@echo off\r\n";
    std::string line;
    for (const char* name : {"uninstall.exe", "deinst.ver"}) {
        if (FormatLine("del", m_strDestination + name, true, line))
            text += line;
        else
            LogMessage("CUninstall::WriteSelfDeleteBatch  Refused del line for %s%s", m_strDestination.c_str(), name);
    }
    text += "cd\\\r\n";

    std::vector<std::string> folders;
    for (const std::string& recordLine : m_listLines) {
        const RecordLine split = SplitRecordLine(recordLine);
        if (split.code != "SD" && split.code != "CI")
            continue;
        const RecordCheck check = CheckRecordValue(split.code, split.value, m_strDestination, m_strWindowsDir);
        if (!check.accepted) {
            LogMessage("CUninstall::WriteSelfDeleteBatch  Refused %s line (%s): %s", split.code.c_str(), check.reason,
                       split.value.c_str());
            continue;
        }
        if (split.code == "SD" && !ReleasePathReference(split.value))
            continue; // other installations still use the folder
        folders.push_back(check.target);
    }
    // Children before their parents: "rd" removes empty folders only.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    for (const std::string& folder : folders) {
        if (FormatLine("rd", ShortPath(folder), true, line))
            text += line;
        else
            LogMessage("CUninstall::WriteSelfDeleteBatch  Refused rd line for %s", folder.c_str());
    }
    if (FormatLine("del", m_strBatchPath, false, line))
        text += line;

    if (!WriteAll(m_hBatchFile.Get(), text)) {
        LogMessage("CUninstall::WriteSelfDeleteBatch  Failed to write %s (%lx)", m_strBatchPath.c_str(),
                   GetLastError());
        m_hBatchFile.Reset();
        DeleteFileA(m_strBatchPath.c_str());
        m_strBatchPath.clear();
        return false;
    }
    // Windows opens the batch for reading with read sharing only, so no handle may still
    // write when it starts. Lock it read-only and make sure nobody got in between. The
    // writing handle must be gone before the reopen, which shares reading only.
    m_hBatchFile.Reset();
    m_hBatchFile.Reset(CreateFileA(m_strBatchPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_hBatchFile.IsValid() || !HoldsExactly(m_hBatchFile.Get(), text)) {
        LogMessage("CUninstall::WriteSelfDeleteBatch  %s changed before it could be locked", m_strBatchPath.c_str());
        m_hBatchFile.Reset();
        m_strBatchPath.clear();
        return false;
    }
    return true;
}

void CUninstall::StartSelfDeleteBatch()
{
    if (m_strBatchPath.empty() || !m_hBatchFile.IsValid())
        return;
    const std::string command = "\"" + m_strBatchPath + "\"";
    const UINT started = WinExec(command.c_str(), SW_HIDE);
    if (started <= 31)
        LogMessage("CUninstall::StartSelfDeleteBatch  WinExec failed (%u)", started);
    m_hBatchFile.Reset();
}
