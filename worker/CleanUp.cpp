// Roll-back of this object's install by its removal record.

#include "worker/Stagehand.h"

#include "core/FileUtil.h"
#include "core/GameExplorer.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/Registry.h"
#include "core/Removal.h"

#include <cctype>
#include <list>
#include <set>

namespace {

// NC arguments are either names below the destination folder or full paths with a drive.
bool IsFullPath(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0])) &&
           static_cast<unsigned char>(path[0]) < 0x80;
}

} // namespace

bool Stagehand::CleanUp()
{
    if (m_bCompressedFilePresent) {
        DeleteFileA(GetSetupString("CompressedResourceFilename").c_str());
        m_bCompressedFilePresent = false;
    }
    if (!m_bDeinstLogOpen)
        return true;

    const std::string destination = GetSetupString("DestinationPath");
    const std::string recordPath = JoinPath(destination, "deinst.log", "\\/");
    if (!m_fileDeinstLog.Open(recordPath.c_str(), StreamMode::Read))
        return false;
    std::list<std::string> lines;
    std::set<std::string> earlier;
    std::string line;
    // After an update only this run's lines are undone, and none that the earlier install
    // recorded too (a file it replaced, the uninstall key it renewed): that install stays whole.
    while (m_fileDeinstLog.Tell() < m_nDeinstLogStart && m_fileDeinstLog.ReadLine(line))
        earlier.insert(line);
    while (m_fileDeinstLog.ReadLine(line)) {
        if (!earlier.count(line))
            lines.push_back(line);
    }
    m_fileDeinstLog.Close();

    // The process must not hold any of the folders it is about to remove.
    SetCurrentDirectoryA((destination.substr(0, 1) + ":\\").c_str());
    const std::string countKey = GetSetupString("CompanyName") + "Setup";
    for (const std::string& record : lines) {
        const std::string code = record.substr(0, 2);
        const std::string argument = record.size() > 5 ? record.substr(3) : std::string();
        if (code == "RK") {
            (void)RegistryRemoveUnInstall(argument);
        } else if (code == "NC") {
            if (IsFullPath(argument))
                DeleteFileA(argument.c_str());
            else if (IsSafeRelativePath(argument))
                DeleteFileA(JoinPath(destination, argument, "\\/").c_str());
        } else if (code == "WC") {
            if (IsSafeRelativePath(argument) && argument.find_first_of("\\/") == std::string::npos)
                DeleteFileA((m_strWindowsDir + argument).c_str());
        } else if (code == "SD") {
            // Counted down as an uninstall would, so another product's count is kept.
            if (DecrementUsageCount(countKey.c_str(), ("PathReference" + argument).c_str(), false))
                RemoveDirectoryA(argument.c_str());
        } else if (code == "CI") {
            RemoveDirectoryA(argument.c_str());
        } else if (code == "CL") {
            if (IsSafeRelativePath(argument))
                DeleteFileA(JoinPath(destination, argument, "\\/").c_str());
        } else if (code == "IS") {
            (void)ResetScreenSaver();
        } else if (code == "IN") {
            if (!RemoveINIEntry(argument, false))
                return false;
        } else if (code == "GE") {
            GUID guid;
            if (GameGuidFromText(argument, guid))
                (void)UnregisterGame(guid);
        }
    }

    if (m_nDeinstLogStart == 0) {
        DeleteFileA(recordPath.c_str());
    } else {
        std::string whole = Win::Util::ReadFileToString(recordPath.c_str());
        if (whole.size() > m_nDeinstLogStart)
            whole.resize(static_cast<size_t>(m_nDeinstLogStart));
        (void)Win::Util::WriteStringToFile(recordPath.c_str(), whole);
    }
    if (m_bWroteVersionFile)
        DeleteFileA(JoinPath(destination, "deinst.ver", "\\/").c_str());
    if (m_bWroteUninstaller)
        DeleteFileA((destination + "uninstall.exe").c_str());

    bool removed = true;
    while (removed && !m_createdDirs.empty()) {
        removed = false;
        for (auto it = m_createdDirs.rbegin(); it != m_createdDirs.rend(); ++it) {
            // A folder that is gone already went with its SD line.
            if (RemoveDirectoryA(it->c_str()) || GetFileAttributesA(it->c_str()) == INVALID_FILE_ATTRIBUTES) {
                m_createdDirs.erase(std::next(it).base());
                removed = true;
                break;
            }
        }
    }
    if (!m_createdDirs.empty())
        LogMessage("CleanUp: Failed to remove all directories");
    return true;
}
