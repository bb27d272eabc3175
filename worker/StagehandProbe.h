#pragma once
// The seams the tests reach through: single steps, the protocol senders, the setup store and
// the state the steps leave behind. Only tests use it; the program's surface is the public
// part of Stagehand.

#include "worker/Stagehand.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

class StagehandProbe : public Stagehand
{
public:
    static const auto& Chain() { return kChain; }

    // Sets up what Run and RunApp would, for driving single steps.
    void PrepareSteps(HWND foreman)
    {
        m_hWndForeman = foreman;
        (void)StartRun();
    }
    // Where the uninstaller resource is found: this program unless told otherwise.
    void SetResourceModule(HMODULE module) { m_hResourceModule = module; }

    using Stagehand::CreateHiddenWindow;
    using Stagehand::SendLogToForeman;
    using Stagehand::SendToForeman;

    // The steps and what they share.
    using Stagehand::AddGameExplorerEntry;
    using Stagehand::AddINIEntries;
    using Stagehand::CheckAndOpenResource;
    using Stagehand::CloseRemovalRecord;
    using Stagehand::CreateProgramGroups;
    using Stagehand::CreateRegistryEntries;
    using Stagehand::CreateSubDir;
    using Stagehand::DecompressPart;
    using Stagehand::ImportSaver;
    using Stagehand::RunExecutes;
    using Stagehand::WritePartOfUN2;
    using Stagehand::WriteSingleFiles;
    using Stagehand::WriteUninstaller;
    using Stagehand::WriteVersionFile;

    using Stagehand::ExpandPlaceholders;
    using Stagehand::GetEntries;
    using Stagehand::GetFilesToCopy;
    using Stagehand::GetSetupString;
    using Stagehand::StoreSetupInfoLine;
    using Stagehand::StoreSetupInfoText;

    void AddEntry(const SetupEntry& entry)
    {
        std::lock_guard<std::recursive_mutex> guard(m_setupLock);
        m_entries.push_back(entry);
    }
    std::map<std::string, std::string> GetFilesForAppFolder() const
    {
        std::lock_guard<std::recursive_mutex> guard(m_setupLock);
        return m_filesForAppFolder;
    }

    HWND GetWindow() const { return m_hWnd; }
    HWND GetForemanWindow() const { return m_hWndForeman; }
    const std::string& GetSetupInfoPath() const { return m_strSetupInfoPath; }
    const std::string& GetWindowsDir() const { return m_strWindowsDir; }
    const std::string& GetScreenSaverName() const { return m_strScreenSaverName; }
    const std::set<std::string>& GetReferencedDirs() const { return m_referencedDirs; }
    const std::set<std::string>& GetCreatedDirs() const { return m_createdDirs; }
    bool IsCompressedFilePresent() const { return m_bCompressedFilePresent; }
    bool IsDeinstLogOpen() const { return m_bDeinstLogOpen; }
};
