/*
 * Carries out the uninstall from the lines read from deinst.log. RemoveAll first removes each INI
 * entry and returns false at the first failure, before the second pass. That pass runs every other
 * line through CheckRecordValue and acts on the accepted target by its code: registry key, screen
 * saver, file, folder contents or game entry. Failed file deletions are collected in m_listErrors,
 * while refused lines are only logged.
 */
#include "core/GameExplorer.h"
#include "core/Handles.h"
#include "core/Log.h"
#include "core/Removal.h"
#include "core/RemovalRecord.h"
#include "core/StringUtil.h"
#include "uninstall/Uninstall.h"

#include <cstdio>

bool CUninstall::DeleteFileLogged(const std::string& path, bool mayBeGone)
{
    if (DeleteFileA(path.c_str()))
        return true;
    // mayBeGone lets a file that no longer exists count as deleted.
    if (mayBeGone && GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    char text[MAX_PATH];
    // The message is cut to MAX_PATH characters if the path is long.
    snprintf(text, sizeof(text), "Failed to delete file (%s,%lx)", path.c_str(), GetLastError());
    m_listErrors.push_back(text);
    return false;
}

void CUninstall::EmptyFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found{};
    // folder must end with a separator for the pattern and the child paths to be formed correctly.
    const std::string pattern = folder + "*.*";
    const KZ::FindHandle search(FindFirstFileA(pattern.c_str(), &found));
    if (!search.IsValid())
        return;
    do {
        const std::string name = found.cFileName;
        const std::string path = folder + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name == "." || name == "..")
                continue;
            // A junction or link is removed itself; what it points to is not ours.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                EmptyFolder(path + "\\");
            // Subfolders are removed after being emptied, and a failure here is not recorded; the
            // folder passed in is only emptied.
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileLogged(path);
        }
    } while (FindNextFileA(search.Get(), &found));
}

bool CUninstall::RemoveAll()
{
    for (auto it = m_listLines.begin(); it != m_listLines.end();) {
        const RecordLine split = SplitRecordLine(*it);
        if (split.code != "IN") {
            ++it;
            continue;
        }
        const RecordCheck check = CheckRecordValue(split.code, split.value, m_strDestination, m_strWindowsDir);
        // Handled lines are erased, so the second pass sees no IN lines.
        const bool removed = check.accepted && RemoveINIEntry(check.target, true);
        if (!removed) {
            m_listErrors.push_back("Failed to remove INI entry (" + split.value + ")");
            return false;
        }
        it = m_listLines.erase(it);
    }

    for (const std::string& line : m_listLines) {
        const RecordLine split = SplitRecordLine(line);
        const std::string& code = split.code;
        // Lines with these codes are not acted on here.
        if (code == "PN" || code == "CN" || code == "PG" || code == "SD" || code == "CI")
            continue;
        const RecordCheck check = CheckRecordValue(code, split.value, m_strDestination, m_strWindowsDir);
        if (!check.accepted) {
            LogMessage("CUninstall::RemoveAll  Refused %s line (%s): %s", code.c_str(), check.reason,
                       split.value.c_str());
            continue;
        }
        if (code == "RK")
            (void)RegistryRemoveUnInstall(check.target);
        else if (code == "IS")
            (void)ResetScreenSaver();
        else if (code == "NC" || code == "WC" || code == "CL")
            DeleteFileLogged(check.target, code == "NC" && IsUninstallerStaging(check.target, m_strDestination));
        else if (code == "KD") {
            const char* reason = "";
            // The accepted folder is checked again with FolderStaysInside before emptying; a
            // refusal is logged with its reason.
            if (FolderStaysInside(m_strDestination, check.target, reason))
                EmptyFolder(check.target);
            else
                LogMessage("CUninstall::RemoveAll  Refused KD line (%s): %s", reason, check.target.c_str());
        } else if (code == "GE")
            UnregisterGameEntry(check.target);
    }

    DeleteFileLogged(m_strDestination + "deinst.log");
    if (!m_strDestination.empty()) {
        // Moves the current directory to the destination's drive root, off the destination folder.
        char root[4] = {m_strDestination[0], ':', '\\', '\0'};
        SetCurrentDirectoryA(root);
    }
    return true;
}

void CUninstall::UnregisterGameEntry(const std::string& value)
{
    const std::string cleaned = RemoveChars(value, "{-}");
    LogMessage("GE cleaned %s", cleaned.c_str());
    GUID guid{};
    if (!GameGuidFromText(cleaned, guid))
        return;
    if (!UnregisterGame(guid))
        LogMessage("GE unregister failed");
}
