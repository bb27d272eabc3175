// Prints what MakeModulePath makes of this program's own folder, one form per line.
#include "core/ModuleUtil.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    std::printf("%s\n", MakeModulePath("data\\%s.dat", "level1"));

    std::string wide;
    for (const wchar_t* p = MakeModulePath(L"data\\%ls.dat", L"level1"); *p; ++p)
        wide += static_cast<char>(*p);
    std::printf("%s\n", wide.c_str());

    std::printf("%s\n", MakeModulePath(kModulePathString, "data\\%s.dat", "level1").c_str());

    // The folder is found once: a later call elsewhere reuses it.
    SetCurrentDirectoryA("C:\\");
    std::printf("%s\n", MakeModulePath("%d.txt", 2));
    return 0;
}
