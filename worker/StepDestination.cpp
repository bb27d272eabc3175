// Step 1: the destination folder and the removal record; the folder bookkeeping.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/PathUtil.h"

#include <cctype>

namespace {

// Everything is appended to the destination folder, so it must not be relative to
// whatever the current folder happens to be.
bool IsAbsoluteDrivePath(const std::string& path)
{
    return path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// A record line is one line: a line break would plant further records for the uninstaller.
bool IsRecordLine(const std::string& line)
{
    return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

} // namespace

bool Stagehand::CheckAndOpenResource()
{
    std::string destination = GetSetupString("DestinationPath");
    if (!IsAbsoluteDrivePath(destination)) {
        LogMessage("Setup::CheckAndOpenResource DestinationPath %s is no absolute path", destination.c_str());
        LogMessage("Setup::CheckAndOpenResource failed");
        return Fail(SETUPERR_CREATE_DIRECTORY);
    }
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
    if (!IsRecordLine(line)) {
        LogMessage("Setup::WriteDeinstLogLine refused a line with a line break (%s)", line.c_str());
        return Fail(SETUPERR_OPEN_DEINST_LOG);
    }
    if (m_fileDeinstLog.WriteLine(line) != line.size() + 2) {
        LogMessage("Setup::WriteDeinstLogLine failed to write %s", line.c_str());
        return Fail(SETUPERR_OPEN_DEINST_LOG);
    }
    return true;
}
