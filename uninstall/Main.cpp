#include "uninstall/Uninstall.h"
#include "uninstall/WndHook.h"

// Static start-up order matters: the application object first (it creates no window),
// then the creation hook of this GUI thread.
CUninstall theApp;
static CWndHook& theWndHook = InitWndHook();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    (void)theWndHook;
    return theApp.Run();
}
