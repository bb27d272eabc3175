// Step 5: deinst.ver with the installed version.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/PathUtil.h"

bool Stagehand::WriteVersionFile()
{
    std::string path = JoinPath(GetSetupString("DestinationPath"), "deinst.ver", "\\/");
    // Checked before opening, so m_bWroteVersionFile is set only when this run creates deinst.ver,
    // and it is set even if the write below then fails.
    bool existed = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    KZ::IO::FileStream file;
    if (!file.Open(path.c_str(), StreamMode::Write))
        return Fail(SETUPERR_CREATE_FILE);
    m_bWroteVersionFile = !existed;
    std::string version = GetSetupString("VersionToInstall");
    // Success needs the reported count to equal the version's length plus two.
    if (file.WriteLine(version) != version.size() + 2) {
        LogMessage("Setup::WriteVersionFile failed to write %s", path.c_str());
        return Fail(SETUPERR_CREATE_FILE);
    }
    file.Close();
    SendToForeman("PROGRESS 70");
    return true;
}
