/*
 * Entry point: one Stagehand runs the raw command line, and RunApp's result is the exit code.
 */
#include "worker/Stagehand.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    Stagehand stagehand;
    return stagehand.RunApp(commandLine);
}
