// Step 6: INI entries and raw removal-record lines of the entry list.

#include "worker/Stagehand.h"

#include "core/Log.h"

bool Stagehand::AddINIEntries()
{
    SendToForeman("Display ProgressCreateRegistryEntries");
    // INI entries and raw record lines are handled in one pass, in list order, so their lines
    // reach the removal record interleaved.
    for (const SetupEntry& entry : GetEntries()) {
        if (entry.m_nType == IniEntry) {
            std::string file = ExpandPlaceholders(entry.m_strArg1);
            std::string section = ExpandPlaceholders(entry.m_strArg2);
            std::string key = ExpandPlaceholders(entry.m_strArg3);
            std::string value = ExpandPlaceholders(entry.m_strArg4);
            if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
                LogMessage("Setup::AddINIEntries  Konnte Eintrag %s = %s in Section %s in INI-File %s nicht anlegen.",
                           key.c_str(), value.c_str(), section.c_str(), file.c_str());
                // This returns false without calling Fail, which is the case the table lists as
                // code 0.
                return false;
            }
            // The line is recorded only after the INI write succeeded, and each line passes the
            // same check in WriteDeinstLogLine.
            if (!WriteDeinstLogLine("IN [" + file + "][" + section + "][" + key + "]"))
                return false;
        } else if (entry.m_nType == RawLogLine) {
            // The raw line is taken from m_strArg3 unexpanded.
            if (!WriteDeinstLogLine(entry.m_strArg3))
                return false;
        }
    }
    SendToForeman("PROGRESS 75");
    return true;
}
