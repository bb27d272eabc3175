// Step 8: uninstall.exe from the resource this program carries.
//
// The uninstaller is the player's only way out, so it is never written in place: the whole
// copy goes beside it first and one rename puts it there. Whatever stops us leaves no
// uninstall.exe, the one that was there, or the whole new one.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/RemovalRecord.h"
#include "core/StringUtil.h"
#include "worker/TestPause.h"

namespace {

constexpr WORD kUninstallerResource = 272;
constexpr unsigned kUninstallerPiece = 10000;

// The bytes in pieces, on the disk before the file may take another's place.
bool WriteStaging(const std::string& path, const unsigned char* bytes, DWORD size)
{
    KZ::IO::FileStream file;
    if (!file.Open(path.c_str(), StreamMode::Write))
        return false;
    for (DWORD done = 0; done < size;) {
        const unsigned piece = size - done < kUninstallerPiece ? size - done : kUninstallerPiece;
        if (file.Write(bytes + done, piece) != piece)
            return false;
        if (done == 0)
            TestPause("KZ_TEST_PAUSE_UNINSTALLER");
        done += piece;
    }
    const bool flushed = file.Flush();
    file.Close();
    return flushed;
}

// One rename on the same volume: a reader sees the old file or the new one, never a part.
bool MoveOver(const std::string& from, const std::string& to)
{
    if (MoveFileExW(AnsiToWide(from).c_str(), AnsiToWide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    LogMessage("Setup::WriteUninstaller  Failed to move %s over %s (%x)", from.c_str(), to.c_str(),
               static_cast<unsigned>(GetLastError()));
    return false;
}

} // namespace

bool Stagehand::WriteUninstaller()
{
    HRSRC resource = FindResourceA(m_hResourceModule, MAKEINTRESOURCEA(kUninstallerResource), "TEMPLATE");
    if (!resource) {
        LogMessage("Setup::WriteUninstaller IDR_UNINST_EXE not found.");
        return Fail(SETUPERR_UNINSTALLER_MISSING);
    }
    HGLOBAL loaded = LoadResource(m_hResourceModule, resource);
    if (!loaded) {
        LogMessage("Setup::WriteUninstaller  LoadResource failed.");
        return Fail(SETUPERR_UNINSTALLER_LOAD);
    }
    const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
    DWORD size = SizeofResource(m_hResourceModule, resource);
    if (size == 0 || !bytes) {
        LogMessage("Setup::WriteUninstaller  SizeofResource failed.");
        return Fail(SETUPERR_UNINSTALLER_SIZE);
    }

    const std::string destination = GetSetupString("DestinationPath");
    const std::string path = destination + "uninstall.exe";
    const std::string staging = destination + kUninstallerStaging;
    // Recorded before it exists, as every file is: a run killed while it is written leaves it
    // to the uninstaller.
    if (!WriteDeinstLogLine(MakeRecordLine(RecordCode::NewFile, kUninstallerStaging)))
        return false;
    const bool existed = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!WriteStaging(staging, bytes, size) || !MoveOver(staging, path)) {
        DeleteFileA(staging.c_str());
        LogMessage("Setup::WriteUninstaller  Failed to create UNINSTALL.EXE.");
        return Fail(SETUPERR_CREATE_UNINSTALLER);
    }
    m_bWroteUninstaller = !existed;
    SendToForeman("PROGRESS 85");
    return true;
}
