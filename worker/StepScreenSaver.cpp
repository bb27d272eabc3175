// Step 9: the archive's screensaver becomes the active one.

#include "worker/Stagehand.h"

#include "core/Log.h"

bool Stagehand::ImportSaver()
{
    // When importing is switched off, the step succeeds without sending its Display text.
    if (GetSetupInt("ImportScreenSaver") == 0)
        return true;
    SendToForeman("Display ProgressImportScreensaver");

    if (m_strScreenSaverName.empty())
        return Fail(SETUPERR_SCREENSAVER_PATH);
    char shortPath[MAX_PATH];
    // This relies on the trailing separator added in StartRun. The short form is what gets written
    // into system.ini.
    DWORD n = GetShortPathNameA((m_strWindowsDir + m_strScreenSaverName).c_str(), shortPath, MAX_PATH);
    // A return value of MAX_PATH or more is the size the buffer would have needed.
    if (n == 0 || n >= MAX_PATH)
        return Fail(SETUPERR_SCREENSAVER_PATH);

    // Without a path, the INI file name refers to the file in the Windows folder.
    if (!WritePrivateProfileStringA("BOOT", "SCRNSAVE.EXE", shortPath, "system.ini")) {
        LogMessage("Setup::ImportSaver  Konnte SCRNSAVE.EXE in system.ini nicht anlegen.");
        return Fail(SETUPERR_SYSTEM_INI);
    }
    if (!WritePrivateProfileStringA("windows", "ScreenSaverActive", "1", "win.ini")) {
        LogMessage("Setup::ImportSaver  Konnte ScreenSaverActive in win.ini nicht anlegen.");
        return Fail(SETUPERR_WIN_INI);
    }
    // The first call updates the user's settings file, and the second broadcasts the change.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDCHANGE);
    // "IS" is recorded only after all the writes above have succeeded.
    return WriteDeinstLogLine("IS");
}
