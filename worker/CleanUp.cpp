// Roll-back of this object's install by its removal record.

#include "worker/Stagehand.h"

#include "core/FileUtil.h"
#include "core/GameExplorer.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/Registry.h"
#include "core/Removal.h"
#include "core/RemovalRecord.h"

#include <list>
#include <set>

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
    const std::string folder = AddTrailingSeparator(destination, "\\/");
    for (const std::string& record : lines) {
        const RecordLine split = SplitRecordLine(record);
        const std::string& code = split.code;
        // The record is read back as the uninstaller reads it, through the same check.
        const RecordCheck check = CheckRecordValue(code, split.value, folder, m_strWindowsDir);
        if (!check.accepted) {
            LogMessage("CleanUp: Refused %s line (%s): %s", code.c_str(), check.reason, split.value.c_str());
            continue;
        }
        if (code == RecordCode::UninstallKey) {
            (void)RegistryRemoveUnInstall(check.target);
        } else if (code == RecordCode::NewFile || code == RecordCode::WindowsFile || code == RecordCode::ExtraFile) {
            DeleteFileA(check.target.c_str());
        } else if (code == RecordCode::SharedFolder) {
            // Counted down as an uninstall would, so another product's count is kept.
            if (DecrementUsageCount(countKey.c_str(), ("PathReference" + split.value).c_str(), false))
                RemoveDirectoryA(check.target.c_str());
        } else if (code == RecordCode::RemoveFolder) {
            RemoveDirectoryA(check.target.c_str());
        } else if (code == RecordCode::ScreenSaver) {
            (void)ResetScreenSaver();
        } else if (code == RecordCode::IniEntry) {
            if (!RemoveINIEntry(check.target, false))
                return false;
        } else if (code == RecordCode::GameExplorer) {
            GUID guid;
            if (GameGuidFromText(check.target, guid))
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
