// Step 8: uninstall.exe from the resource this program carries.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "worker/TestPause.h"

namespace {

constexpr WORD kUninstallerResource = 272;
constexpr unsigned kUninstallerPiece = 10000;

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

    std::string path = GetSetupString("DestinationPath") + "uninstall.exe";
    bool existed = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    KZ::IO::FileStream file;
    if (!file.Open(path.c_str(), StreamMode::Write)) {
        LogMessage("Setup::WriteUninstaller  Failed to create UNINSTALL.EXE.");
        return Fail(SETUPERR_CREATE_UNINSTALLER);
    }
    m_bWroteUninstaller = !existed;
    for (DWORD done = 0; done < size;) {
        unsigned piece = size - done < kUninstallerPiece ? size - done : kUninstallerPiece;
        // A cut uninstaller would only fail later, when the user needs it.
        if (file.Write(bytes + done, piece) != piece) {
            LogMessage("Setup::WriteUninstaller  Failed to create UNINSTALL.EXE.");
            return Fail(SETUPERR_CREATE_UNINSTALLER);
        }
        if (done == 0)
            TestPause("KZ_TEST_PAUSE_UNINSTALLER");
        done += piece;
    }
    file.Close();
    SendToForeman("PROGRESS 85");
    return true;
}
