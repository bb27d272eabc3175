// Step 1: the destination folder and the removal record; the folder bookkeeping.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/RemovalRecord.h"

bool Stagehand::CheckAndOpenResource()
{
    // File names are appended to the destination as they stand, and the uninstaller finds
    // its record in the folder it runs from: only a full folder path with its separator
    // keeps both in one place. It is recorded and counted in the form Windows resolves.
    const std::string given = GetSetupString("DestinationPath");
    const std::string destination = CanonicalPath(given);
    if (destination.empty() || !IsSeparator(given.back(), "\\/") || !IsSafeAbsolutePath(destination)) {
        LogMessage("Setup::CheckAndOpenResource DestinationPath %s is no full folder path ending in a separator",
                   given.c_str());
        LogMessage("Setup::CheckAndOpenResource failed");
        return Fail(SETUPERR_CREATE_DIRECTORY);
    }
    if (destination != given)
        StoreSetupInfoLine("DestinationPath " + destination);
    if (!CreateSubDir(destination)) {
        LogMessage("Setup::CheckAndOpenResource failed");
        return Fail(SETUPERR_CREATE_DIRECTORY);
    }

    int mode = GetSetupInt("UpdateMode") != 0 ? StreamMode::Append : StreamMode::Write;
    if (!m_fileDeinstLog.Open(JoinPath(destination, "deinst.log", "\\/").c_str(), mode))
        return Fail(SETUPERR_OPEN_DEINST_LOG);
    m_bDeinstLogOpen = true;
    // An update appends: a roll-back undoes only what comes after this point.
    m_nDeinstLogStart = m_fileDeinstLog.Tell();

    if (!WriteDeinstLogLine("PN " + GetSetupString("ApplicationName")) ||
        !WriteDeinstLogLine("CN " + GetSetupString("CompanyName")))
        return false;
    return true;
}

bool Stagehand::CreateSubDir(const std::string& path)
{
    bool update = GetSetupInt("UpdateMode") != 0;
    std::string prefix;
    for (size_t i = 0; i < path.size(); ++i) {
        prefix += path[i];
        if (i < 3 || (i + 1 < path.size() && path[i + 1] != '\\'))
            continue;
        bool created = false;
        if (!SetCurrentDirectoryA(prefix.c_str())) {
            if (!CreateDirectoryA(prefix.c_str(), nullptr)) {
                LogMessage("Setup::CreateSubDir  Failed to create directory %s (%x)", prefix.c_str(),
                           static_cast<unsigned>(GetLastError()));
                return Fail(SETUPERR_CREATE_DIRECTORY);
            }
            m_createdDirs.insert(prefix);
            created = true;
        }
        if (!update || created)
            m_referencedDirs.insert(prefix);
    }
    return true;
}

bool Stagehand::WriteDeinstLogLine(const std::string& line)
{
    // Only lines that the uninstaller acts on: a line break would plant further records,
    // a path it refuses would leave its file for ever.
    const RecordCheck check = CheckLineToWrite(line, GetSetupString("DestinationPath"), m_strWindowsDir);
    if (!check.accepted) {
        LogMessage("Setup::WriteDeinstLogLine refused %s (%s)", line.c_str(), check.reason);
        return Fail(SETUPERR_OPEN_DEINST_LOG);
    }
    if (m_fileDeinstLog.WriteLine(line) != line.size() + 2) {
        LogMessage("Setup::WriteDeinstLogLine failed to write %s", line.c_str());
        return Fail(SETUPERR_OPEN_DEINST_LOG);
    }
    return true;
}
