// Step 11: program-group folders, program links and .url files.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/RemovalRecord.h"
#include "core/ShellLink.h"

namespace {

// Puts the process's current folder back when it goes. Saving a link in the Start menu makes
// the shell start a helper program, which inherits the current folder and keeps it open, so
// a group folder left current could not be removed for a while.
class CurrentDirectoryKeeper
{
public:
    CurrentDirectoryKeeper()
    {
        DWORD n = GetCurrentDirectoryA(0, nullptr);
        if (n == 0)
            return;
        m_folder.resize(n);
        n = GetCurrentDirectoryA(n, &m_folder[0]);
        m_folder.resize(n);
    }
    ~CurrentDirectoryKeeper()
    {
        if (!m_folder.empty())
            SetCurrentDirectoryA(m_folder.c_str());
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

private:
    std::string m_folder;
};

} // namespace

std::string Stagehand::ProgramsFolderText(bool perUser) const
{
    std::string folder = GetProgramsFolder(perUser);
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

bool Stagehand::CreateProgramGroups()
{
    if (GetSetupInt("IgnoreProgramGroupCreation") != 0) {
        SendToForeman("PROGRESS 85");
        return true;
    }
    SendToForeman("Display ProgressCreateProgramGroups");
    const bool perUser = GetSetupInt("InstallForAllUsers") == 0;
    const std::list<SetupEntry> entries = GetEntries();

    // Every name is relative to the Programs folder and must stay inside it (no link in
    // Startup, no group in the drive's root when the folder is unknown).
    auto programsFolder = [&](int error, std::string& folder) {
        folder = ProgramsFolderText(perUser);
        if (!folder.empty())
            return true;
        LogMessage("CreateProgramGroups no Programs folder");
        return Fail(error);
    };
    for (const SetupEntry& entry : entries) {
        if (entry.m_nType != ProgramGroup)
            continue;
        CurrentDirectoryKeeper keeper;
        std::string programs;
        if (!programsFolder(SETUPERR_CREATE_DIRECTORY, programs))
            return false;
        std::string group = ExpandPlaceholders(entry.m_strArg1);
        // Counted and recorded as Windows resolves it ('/' becomes '\\').
        std::string folder = IsSafeRelativePath(group) ? CanonicalPath(programs + group) : std::string();
        if (folder.empty() || !CreateSubDir(folder)) {
            LogMessage("CreateProgramGroups failed (%s)", folder.c_str());
            return Fail(SETUPERR_CREATE_DIRECTORY);
        }
    }
    for (const SetupEntry& entry : entries) {
        if (entry.m_nType == ProgramLink) {
            std::string programs;
            if (!programsFolder(SETUPERR_CREATE_SHORTCUT, programs))
                return false;
            std::string name = ExpandPlaceholders(entry.m_strArg2);
            std::string target = GetSetupString("DestinationPath") + entry.m_strArg1;
            const std::string link = IsSafeRelativePath(name) ? CanonicalPath(programs + name + ".lnk") : std::string();
            // Recorded before it exists, so a run killed in between leaves nothing unlisted.
            if (link.empty() || !WriteDeinstLogLine("NC " + link) ||
                !CreateProgramsShortcut(name.c_str(), target.c_str(), entry.m_strArg3.c_str(), nullptr, 0, perUser)) {
                LogMessage("CreateProgramLink failed");
                return Fail(SETUPERR_CREATE_SHORTCUT);
            }
        } else if (entry.m_nType == UrlShortcut) {
            std::string programs;
            if (!programsFolder(SETUPERR_CREATE_SHORTCUT, programs))
                return false;
            std::string group = ExpandPlaceholders("<PG>");
            std::string name = ExpandPlaceholders(entry.m_strArg2);
            std::string path = programs + group + "\\" + name + ".url";
            LogMessage("CreateURL %s", path.c_str());
            const bool safe = IsSafeRelativePath(name) && (group.empty() || IsSafeRelativePath(group));
            if (safe)
                path = CanonicalPath(path);
            if (!safe || path.empty() || !WriteDeinstLogLine("NC " + path)) {
                LogMessage("CreateURL failed (could not open file %s)", path.c_str());
                return Fail(SETUPERR_CREATE_SHORTCUT);
            }
            KZ::IO::FileStream file;
            if (!file.Open(path.c_str(), StreamMode::Write)) {
                LogMessage("CreateURL failed (could not open file %s)", path.c_str());
                return Fail(SETUPERR_CREATE_SHORTCUT);
            }
            const std::string url = "URL=" + entry.m_strArg3;
            if (file.WriteLine("[InternetShortcut]") != 20 || file.WriteLine(url) != url.size() + 2) {
                LogMessage("CreateURL failed (could not write file %s)", path.c_str());
                return Fail(SETUPERR_CREATE_SHORTCUT);
            }
            file.Close();
        }
    }
    SendToForeman("PROGRESS 85");
    return true;
}
