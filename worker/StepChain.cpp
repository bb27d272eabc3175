// The install thread: announce, read the setup info, run the steps, finish.

#include "worker/Stagehand.h"

#include "core/FileUtil.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringFormat.h"
#include "core/StringUtil.h"

// The chain in its order: the first step that returns false ends it. Around it Run sends
// "WORKER h", "PROGRESS 0", after a failure "ERROR n", and "PROGRESS 100".
// clang-format off
constexpr ChainStep Stagehand::kChain[12] = {
    // step                             texts it sends, in order                                  codes it ends with
    {&Stagehand::CheckAndOpenResource,  {},                                                       {10, 1}},
    {&Stagehand::DecompressPart,        {"Display ProgressDecompressFiles", "PROGRESS 0-20"},     {2, 3}},
    {&Stagehand::WritePartOfUN2,        {"PROGRESS 20-60"},                                       {4, 7, 10, 5, 1}},
    {&Stagehand::WriteSingleFiles,      {"PROGRESS 65"},                                          {11, 10, 12, 5, 1}},
    {&Stagehand::WriteVersionFile,      {"PROGRESS 70"},                                          {7}},
    {&Stagehand::AddINIEntries,         {"Display ProgressCreateRegistryEntries", "PROGRESS 75"}, {0, 1}},
    {&Stagehand::RunExecutes,           {"PROGRESS 80"},                                          {8}},
    {&Stagehand::WriteUninstaller,      {"PROGRESS 85"},                                          {15, 16, 17, 18, 1}},
    {&Stagehand::ImportSaver,           {"[Display ProgressImportScreensaver]"},                  {6, 13, 14, 1}},
    {&Stagehand::AddGameExplorerEntry,  {},                                                       {1}},
    {&Stagehand::CreateProgramGroups,   {"[Display ProgressCreateProgramGroups]", "PROGRESS 85"}, {10, 1631}},
    {&Stagehand::CreateRegistryEntries, {"Log CreateRegistryEntries", "Log RegistryAddUnInstall ...",
                                         "PROGRESS 95"},                                          {9, 1}},
};
// clang-format on

bool Stagehand::StartRun()
{
    // Each run starts from these values; m_bCompressedFilePresent stays true until DecompressPart
    // manages to delete the compressed file.
    m_bCompressedFilePresent = true;
    m_bDeinstLogOpen = false;
    m_nPR = 0;
    m_nError = 0;
    m_nDeinstLogStart = 0;
    m_bWroteVersionFile = false;
    m_bWroteUninstaller = false;

    char folder[MAX_PATH];
    UINT n = GetWindowsDirectoryA(folder, MAX_PATH);
    // On success GetWindowsDirectoryA returns the length without the terminator. A buffer that is
    // too small makes it return the size it needs, which is larger than MAX_PATH.
    if (n == 0 || n > MAX_PATH) {
        LogMessage("GetWindowsDirectory failed");
        return Fail(SETUPERR_WINDOWS_DIRECTORY);
    }
    // With the separator added, ImportSaver can append the screensaver file name straight onto
    // m_strWindowsDir.
    m_strWindowsDir = AddTrailingSeparator(std::string(folder, n), "\\/");
    return true;
}

bool Stagehand::ReadSetupInfoFile()
{
    // Double quotes around the path are removed before the file is opened.
    m_strSetupInfoPath = Trim(m_strSetupInfoPath, '"');
    std::string text = Win::Util::ReadFileToString(m_strSetupInfoPath.c_str());
    // An empty file counts as a read failure, the same as one that cannot be opened.
    if (text.empty()) {
        LogMessage("Failed to read SetupInfo from file %s (%x)", m_strSetupInfoPath.c_str(),
                   static_cast<unsigned>(GetLastError()));
        return Fail(SETUPERR_READ_SETUPINFO);
    }
    // The file is deleted once it has been read, whether or not the deletion succeeds, so the text
    // exists only in the stored setup info from here on.
    DeleteFileA(m_strSetupInfoPath.c_str());
    StoreSetupInfoText(text);
    return true;
}

int Stagehand::Run()
{
    // StartRun's result is kept, not acted on yet, so the WORKER line with the window handle
    // reaches the front-end even when StartRun failed.
    bool ready = StartRun();
    // Sent and waited for: the front-end's answer lines must be stored before the file is read.
    SendToForeman((Format("WORKER %01x:8%") % HandleValue(m_hWnd)).Str());
    OpenOutbox();
    // A failure here skips "PROGRESS 0" and the whole chain. FinishRun still sends "ERROR n" and
    // "PROGRESS 100" and returns -1.
    if (!ready || !ReadSetupInfoFile())
        return FinishRun(true, -1);

    SendToForeman("PROGRESS 0");
    bool failed = false;
    // The steps run in table order, and the first one that returns false stops the loop, so none
    // of the later steps run.
    for (const ChainStep& step : kChain) {
        if (!(this->*step.run)()) {
            failed = true;
            break;
        }
    }
    // The result is 0 whether or not a step failed; the failure reaches the front-end only through
    // the ERROR line.
    return FinishRun(failed, 0);
}

int Stagehand::FinishRun(bool failed, int result)
{
    // The code sent is whatever m_nError holds at this point, which stays 0 if nothing changed it
    // after StartRun.
    if (failed)
        SendToForeman((Format("ERROR %1%") % m_nError).Str());
    SendToForeman("PROGRESS 100");
    CloseOutbox();
    CloseRemovalRecord();
    // WM_CLOSE is posted to the worker's own window, and only when a handle is set.
    if (m_hWnd)
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return result;
}

void Stagehand::CloseRemovalRecord()
{
    // The removal record is closed only when its stream is still good; m_bDeinstLogOpen is left
    // unchanged.
    if (m_fileDeinstLog.IsGood())
        m_fileDeinstLog.Close();
}
