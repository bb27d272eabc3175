// Step 7: the programs of the entry list, each waited for.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/Process.h"

bool Stagehand::RunExecutes()
{
    for (const SetupEntry& entry : GetEntries()) {
        if (entry.m_nType != RunExecutable)
            continue;
        // Each program is started only after the previous one has finished, in list order.
        std::string command = ExpandPlaceholders(entry.m_strArg1);
        LogMessage("Setup::RunExecutes  Run %s", command.c_str());
        // The first program that fails ends the step with SETUPERR_RUN_EXECUTABLE. The programs
        // after it are not run, and nothing is recorded for any of them.
        if (!RunProcessAndWait(command.c_str(), nullptr, SW_SHOW)) {
            LogMessage("Setup::RunExecutes  Konnte Eintrag %s nicht ausf\xFChren", command.c_str());
            return Fail(SETUPERR_RUN_EXECUTABLE);
        }
    }
    SendToForeman("PROGRESS 80");
    return true;
}
