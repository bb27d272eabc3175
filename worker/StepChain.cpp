// The install thread: announce, read the setup info, run the steps, finish.

#include "worker/Stagehand.h"

#include "core/FileUtil.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringFormat.h"
#include "core/StringUtil.h"

namespace {

using Step = bool (Stagehand::*)();

// The chain in its order; the first step that returns false ends it.
constexpr Step kSteps[] = {
    &Stagehand::CheckAndOpenResource, &Stagehand::DecompressPart,   &Stagehand::WritePartOfUN2,
    &Stagehand::WriteSingleFiles,     &Stagehand::WriteVersionFile, &Stagehand::AddINIEntries,
    &Stagehand::RunExecutes,          &Stagehand::WriteUninstaller, &Stagehand::ImportSaver,
    &Stagehand::AddGameExplorerEntry, &Stagehand::CreateProgramGroups, &Stagehand::CreateRegistryEntries,
};

} // namespace

bool Stagehand::StartRun()
{
    m_bCompressedFilePresent = true;
    m_bDeinstLogOpen = false;
    m_nPR = 0;
    m_nError = 0;
    m_nDeinstLogStart = 0;
    m_bWroteVersionFile = false;
    m_bWroteUninstaller = false;

    char folder[MAX_PATH];
    UINT n = GetWindowsDirectoryA(folder, MAX_PATH);
    if (n == 0 || n > MAX_PATH) {
        LogMessage("GetWindowsDirectory failed");
        return Fail(SETUPERR_WINDOWS_DIRECTORY);
    }
    m_strWindowsDir = AddTrailingSeparator(std::string(folder, n), "\\/");
    return true;
}

bool Stagehand::ReadSetupInfoFile()
{
    m_strSetupInfoPath = Trim(m_strSetupInfoPath, '"');
    std::string text = Win::Util::ReadFileToString(m_strSetupInfoPath.c_str());
    if (text.empty()) {
        LogMessage("Failed to read SetupInfo from file %s (%x)", m_strSetupInfoPath.c_str(),
                   static_cast<unsigned>(GetLastError()));
        return Fail(SETUPERR_READ_SETUPINFO);
    }
    DeleteFileA(m_strSetupInfoPath.c_str());
    StoreSetupInfoText(text);
    return true;
}

int Stagehand::Run()
{
    bool ready = StartRun();
    // Sent and waited for: the front-end's answer lines must be stored before the file is read.
    SendToForeman((Format("WORKER %01x:8%") % HandleValue(m_hWnd)).Str());
    OpenOutbox();
    if (!ready || !ReadSetupInfoFile())
        return FinishRun(true, -1);

    SendToForeman("PROGRESS 0");
    bool failed = false;
    for (Step step : kSteps) {
        if (!(this->*step)()) {
            failed = true;
            break;
        }
    }
    return FinishRun(failed, 0);
}

int Stagehand::FinishRun(bool failed, int result)
{
    if (failed)
        SendToForeman((Format("ERROR %1%") % m_nError).Str());
    SendToForeman("PROGRESS 100");
    CloseOutbox();
    CloseRemovalRecord();
    if (m_hWnd)
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return result;
}

void Stagehand::CloseRemovalRecord()
{
    if (m_fileDeinstLog.IsGood())
        m_fileDeinstLog.Close();
}
