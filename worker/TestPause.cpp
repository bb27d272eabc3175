/*
 * Test builds only: takes an event name from the environment variable, signals it, then blocks
 * until "<name>.go" is set; an unset or overlong name or a missing event returns at once.
 */
#include "worker/TestPause.h"

#ifdef KZ_TEST_SEAMS

#include "core/Handles.h"

#include <windows.h>

#include <string>

void TestPause(const char* variable)
{
    char name[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(variable, name, sizeof(name));
    if (n == 0 || n >= sizeof(name))
        return;
    const KZ::Handle reached(OpenEventA(EVENT_MODIFY_STATE, FALSE, name));
    const KZ::Handle go(OpenEventA(SYNCHRONIZE, FALSE, (std::string(name) + ".go").c_str()));
    if (!reached.IsValid() || !go.IsValid())
        return;
    SetEvent(reached);
    WaitForSingleObject(go, INFINITE);
}

#endif
