#pragma once
// The install worker: one object holds the whole state of an install. The GUI thread runs
// the hidden window through which the front-end reaches us; the install thread (Run) works
// through the steps in chain order and reports every stage to the front-end.

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/IOStream.h"
#include "core/ThreadBase.h"
#include "core/WADFile.h"
#include "worker/Outbox.h"
#include "worker/SetupError.h"
#include "worker/SetupInfo.h"
#include "worker/StepChain.h"

#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

constexpr WPARAM COPYDATA_FOREMAN_TEXT = 1718;   // worker to front-end: one protocol text
constexpr WPARAM COPYDATA_SETUPINFO_LINE = 1717; // front-end to worker: one setup-info line

class Stagehand : public CThreadBase
{
public:
    Stagehand();
    ~Stagehand() override;

    // 0 once the message loop has ended, -1 when the command line has no blank or the
    // window or the install thread cannot be set up.
    int RunApp(const char* commandLine);
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The install thread's body.
    int Run() override;

    // The code the run ended with (0: none), and the roll-back of this object's install by
    // its removal record.
    int GetError() const { return m_nError; }
    [[nodiscard]] bool CleanUp();

private:
    // The tests' seams (worker/StagehandProbe.h).
    friend class StagehandProbe;

    // The hidden window and the texts to the front-end.
    [[nodiscard]] bool CreateHiddenWindow();
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Hands the text to the outbox while it is open, else sends it and waits.
    bool SendToForeman(const std::string& text);
    void SendLogToForeman(const std::string& text);
    // Between these two the install thread does not wait for the front-end; closing
    // returns once every text has been delivered.
    void OpenOutbox();
    void CloseOutbox();

    // The chain: its table with the texts and codes of each step, and what runs around it.
    static const ChainStep kChain[12];
    bool StartRun();
    bool ReadSetupInfoFile();
    int FinishRun(bool failed, int result);
    // Closes deinst.log when it is open, as the end of every run does.
    void CloseRemovalRecord();
    bool Fail(int code);

    // The install steps in chain order; each sets m_nError right before it returns false.
    [[nodiscard]] bool CheckAndOpenResource();  // 1
    [[nodiscard]] bool DecompressPart();        // 2
    [[nodiscard]] bool WritePartOfUN2();        // 3
    [[nodiscard]] bool WriteSingleFiles();      // 4
    [[nodiscard]] bool WriteVersionFile();      // 5
    [[nodiscard]] bool AddINIEntries();         // 6
    [[nodiscard]] bool RunExecutes();           // 7
    [[nodiscard]] bool WriteUninstaller();      // 8
    [[nodiscard]] bool ImportSaver();           // 9
    [[nodiscard]] bool AddGameExplorerEntry();  // 10
    [[nodiscard]] bool CreateProgramGroups();   // 11
    [[nodiscard]] bool CreateRegistryEntries(); // 12

    // What the steps share.
    [[nodiscard]] bool CreateSubDir(const std::string& path);
    [[nodiscard]] bool WriteDeinstLogLine(const std::string& line);
    [[nodiscard]] bool CopyStream(IIOStream& source, IIOStream& target, unsigned count);
    [[nodiscard]] bool RegistryAddUnInstall(const std::string& key, const std::string& displayName,
                                            const std::string& command);
    bool AddPathReference(const std::string& folder);
    // Creates a file, making its folder (given back in `folder`) when it is missing.
    enum class TargetResult
    {
        Opened,
        NoFolder,
        NoFile
    };
    TargetResult OpenTarget(KZ::IO::FileStream& target, const std::string& path, bool noteFolder, std::string& folder);
    std::string ProgramsFolderText(bool perUser) const;

    // Setup info: every line goes through StoreSetupInfoLine, from the file or a message.
    void StoreSetupInfoText(const std::string& text);
    void StoreSetupInfoLine(const std::string& line);
    std::string ExpandPlaceholders(const std::string& text) const;
    std::string Placeholder(const std::string& name) const;
    // Locked views of the setup state, safe against lines arriving on the GUI thread.
    std::string GetSetupString(const std::string& key) const;
    int GetSetupInt(const std::string& key) const;
    std::list<SetupEntry> GetEntries() const;
    std::list<std::string> GetFilesToCopy() const;
    bool FindAppFolder(const std::string& name, std::string& folder) const;
    bool RemoveEntry(const SetupEntry& entry);

    HWND m_hWnd = nullptr;
    WADFile wadFile;
    KZ::IO::FileStream m_fileDeinstLog;
    ByteBuffer m_bufArchive;
    std::string m_strWindowsDir;
    std::string m_strScreenSaverName;
    std::set<std::string> m_referencedDirs;
    std::set<std::string> m_createdDirs;
    int m_nPR = 0;
    int m_nError = 0;
    std::string m_strSetupInfoPath;
    SetupInfo m_setupInfo;
    std::map<std::string, std::string> m_filesForAppFolder;
    std::list<std::string> m_filesToCopy;
    std::list<SetupEntry> m_entries;
    HWND m_hWndForeman = nullptr;
    bool m_bCompressedFilePresent = true;
    bool m_bDeinstLogOpen = false;
    Outbox m_outbox;

    // What the roll-back needs beyond the record: where this run's lines begin, and which
    // files of the destination folder this run put there first.
    uint64_t m_nDeinstLogStart = 0;
    bool m_bWroteVersionFile = false;
    bool m_bWroteUninstaller = false;
    HMODULE m_hResourceModule = GetModuleHandleA(nullptr);

    // Guards the setup info and the three lists: the GUI thread stores front-end lines
    // while the install thread reads. Never held across a message to the front-end.
    mutable std::recursive_mutex m_setupLock;
};

extern Stagehand* g_pStagehand;
