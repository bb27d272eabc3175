// Step 10: the game in Game Explorer.

#include "worker/Stagehand.h"

#include "core/GameExplorer.h"
#include "core/Log.h"

bool Stagehand::AddGameExplorerEntry()
{
    if (GetSetupInt("CreateGameExplorerEntry") == 0)
        return true;
    std::string text = GetSetupString("GameExplorerGUID");
    GUID guid;
    // An unreadable GUID only skips the registration, and the step still succeeds without
    // recording anything.
    if (!GameGuidFromText(text, guid)) {
        LogMessage("Game Explorer Entry - invalid GUID");
        return true;
    }
    std::string executable = ExpandPlaceholders(GetSetupString("GameExplorerExecutable"));
    // The path goes into a WQL query between double quotes.
    if (executable.find('"') != std::string::npos) {
        LogMessage("Game Explorer Entry - invalid executable %s", executable.c_str());
        return true;
    }
    std::string parameters = ExpandPlaceholders(GetSetupString("GameExplorerExecutableParameters"));
    // A failed registration is only logged, and the GE line with the GUID text is still recorded.
    if (!RegisterGameWithGameExplorer(executable, parameters, false, guid))
        LogMessage("RegisterGameWithGameExplorer failed");
    // The step's result is the result of writing that record line.
    return WriteDeinstLogLine("GE " + text);
}
